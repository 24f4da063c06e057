// Session files of the calculator.
#include "CalcSession.h"

#include <cstdio>
#include <cstring>

#include "CalcFiles.h"

std::string CalcSession_fileName(const char* chosen)
{
    if (chosen == nullptr || chosen[0] == '\0') {
        return "";
    }
    std::string name = chosen;
    // kov_endwith gives 0 when chosen lacks the extension, so "calc" becomes "calc.kovracalc"
    // while "calc.kovracalc" is kept as it is.
    if (kov_endwith(chosen, CALC_SESSION_EXTENSION, 0) == 0) {
        name += CALC_SESSION_EXTENSION;
    }
    return name;
}

int CalcSession_save(const char* fileName, const kov_Parser* parser, std::string* reason)
{
    std::string why;
    // No history is not reported as a failure: 0 is returned and *reason is left untouched.
    if (fileName == nullptr || parser == nullptr || parser->count < 1) {
        return 0;
    }
    std::string text;
    // Entries are joined with LF and no line end follows the last; the loop also stops at
    // KOV_PARSER_HISTORY, whatever count says.
    for (int i = 0; i < parser->count && i < KOV_PARSER_HISTORY; ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += parser->history[i];
    }
    // Replaced whole, through the safe replace: a save that fails (a full
    // disk, a read-only file or folder) leaves the session saved before.
    why = CalcFile_refusal(fileName);
    // kov_replaceFileA writes its failure text here, and that text becomes the reason on a failed
    // replace.
    char replaceFailure[256] = "";
    if (why.empty()) {
        if (kov_replaceFileA(fileName, text.data(), text.size(), replaceFailure,
                             sizeof replaceFailure) == 1) {
            return 1;
        }
        why = replaceFailure;
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return 0;
}

int CalcSession_read(const char* fileName, std::vector<std::string>* lines, std::string* reason)
{
    CalcFileRead read;
    if (fileName != nullptr) {
        read = CalcFile_read(fileName, CALC_EXPRESSION_LIMITS);
    } else {
        read.stop = CalcFileStop::UNREADABLE;
        read.reason = "no file name";
    }
    if (reason != nullptr) {
        *reason = read.stop == CalcFileStop::END ? "" : read.reason;
    }
    // A read cut short by a limit other than LINES gives no lines at all: the caller's vector is
    // emptied. A LINES stop still succeeds, and its reason names what was left out.
    if (!read.whole()) {
        lines->clear();
        return 0;
    }
    *lines = std::move(read.lines);
    return 1;
}
