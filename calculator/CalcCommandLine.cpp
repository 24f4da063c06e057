// The command-line modes of KovraCalc.
#include "CalcCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CalcFiles.h"
#include "kovbase.h"
#include "kovParser.h"
#include "kovraVersion.h"

namespace {

// One evaluation: the line with its blanks removed, and the answer block
// printed after it ("\n   answer\n", or "\n" when the parser wrote nothing).
struct Evaluation {
    std::string line;
    std::string block;
    int result = 0;
};

Evaluation evaluate(const std::string& text, kov_Parser* parser)
{
    Evaluation e;
    std::string work = text;
    kov_ParserRemSpace(work.data(), 0);
    e.line = work.c_str();
    char answer[KOV_PARSER_LINE];
    e.result = kov_ParserRun(e.line.c_str(), answer, parser);
    e.block = answer[0] != '\0' ? std::string("\n   ") + answer + "\n" : "\n";
    return e;
}

// The output file of "-out": written beside the file through the safe
// replace and renamed over it once every answer is in, so that a run whose
// file the disk does not take (full) leaves the file of an earlier run
// whole, and says so.
class OutputFile {
public:
    explicit OutputFile(const char* name) : fileName(name)
    {
        openFailure = CalcFile_refusal(name);
        if (openFailure.empty()) {
            char reason[256] = "";
            replacement = kov_replaceBeginA(name, 0, reason, sizeof reason);
            openFailure = reason;
        }
    }
    ~OutputFile() { kov_replaceAbandon(replacement); }
    bool opened() const { return replacement != nullptr; }
    void write(const std::string& text)
    {
        std::fwrite(text.data(), 1, text.size(), kov_replaceStream(replacement));
    }
    // True when every byte reached the file; else why not in failure().
    bool close()
    {
        char reason[256] = "";
        const bool written = kov_replaceCommit(replacement, reason, sizeof reason) == 1;
        replacement = nullptr;
        closeFailure = reason;
        return written;
    }
    const char* name() const { return fileName; }
    // Why the file could not be opened, or written at the close.
    const std::string& refusal() const { return openFailure; }
    const std::string& failure() const { return closeFailure; }

private:
    const char* fileName;
    std::string openFailure;
    std::string closeFailure;
    kov_Replacement* replacement = nullptr;
};

// The options the program knows, as they are written.
const char* const OPTIONS[] = {"-run", "-out", "-test", "--version", "--help"};

bool isOption(const std::string& word)
{
    for (const char* option : OPTIONS) {
        if (word == option) {
            return true;
        }
    }
    return false;
}

// A word that looks like an option the user meant to write ("-r", "--run",
// "-RUN", "-v", "-h"): the known option it abbreviates or misspells in
// letter case, or "" when it is none of them.
std::string meantOption(const std::string& word)
{
    const size_t dashes = std::min(word.find_first_not_of('-'), word.size());
    std::string bare;
    for (char c : word.substr(dashes)) {
        bare.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const char* option : OPTIONS) {
        const std::string name = std::string(option).substr(std::string(option).rfind('-') + 1);
        if (!bare.empty() && name.compare(0, bare.size(), bare) == 0) {
            return option;
        }
    }
    return "";
}

constexpr const char* RUN_USAGE = "-run EXPRESSION|FILE [-out OUTPUT]";
constexpr const char* TEST_USAGE = "-test FILE";
constexpr const char* ANY_USAGE = "-run EXPRESSION|FILE [-out OUTPUT] | -test FILE";

// What is wrong with a word that stands where no argument may: after the
// arguments of a mode (after: what it follows), or first.
std::string misplaced(const std::string& word, const std::string& after, const char* usage)
{
    if (word == "-out" && after.empty()) {
        return std::string("-out goes after -run EXPRESSION|FILE: ") + RUN_USAGE;
    }
    if (isOption(word)) {
        return word + " cannot follow " + after + ": " + usage;
    }
    if (!word.empty() && word[0] == '-') {
        const std::string meant = meantOption(word);
        return "unknown option '" + word + "'" +
               (meant.empty() ? "" : " (did you mean " + meant + "?)") + ": " + usage;
    }
    return "unexpected argument '" + word + "'" + (after.empty() ? "" : " after " + after) + ": " +
           usage;
}

}  // namespace

CalcMode CalcCommandLine_mode(int argc, char** argv, std::string* problem)
{
    if (argc <= 1) {
        return CalcMode::WINDOW;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string words;  // what is wrong, when something is
    // The argument an option takes at args[at]; missing, empty or another
    // option is said as such (an expression may begin with '-', as "-5"
    // does, but is never an option's name).
    const auto taken = [&](size_t at, const std::string& needs, const char* usage) {
        if (at < args.size() && !args[at].empty() && !isOption(args[at])) {
            return true;
        }
        words = needs + (at < args.size() && isOption(args[at]) ? ", not " + args[at] : "") + ": " +
                usage;
        return false;
    };
    // Nothing may follow the arguments of a mode: the same option again,
    // the other mode or a word too many is said as such.
    const auto nothingAfter = [&](size_t at, const std::string& after, const char* usage) {
        if (at >= args.size()) {
            return true;
        }
        const std::string& word = args[at];
        bool twice = false;
        for (size_t i = 0; i < at; ++i) {
            twice = twice || (isOption(word) && args[i] == word);
        }
        if (twice) {
            words = word + " is given twice: " + usage;
        } else if ((word == "-test" && args[0] == "-run") ||
                   (word == "-run" && args[0] == "-test")) {
            words = std::string("-run and -test cannot be used together: ") + ANY_USAGE;
        } else {
            words = misplaced(word, after, usage);
        }
        return false;
    };
    CalcMode mode = CalcMode::WRONG;
    const std::string& first = args[0];
    if (first == "--version" || first == "--help") {
        if (nothingAfter(1, first, (first + " alone").c_str())) {
            mode = first == "--version" ? CalcMode::VERSION : CalcMode::HELP;
        }
    } else if (first == "-test") {
        if (taken(1, "-test needs the self-test file", TEST_USAGE) &&
            nothingAfter(2, "-test " + args[1], TEST_USAGE)) {
            mode = CalcMode::TEST;
        }
    } else if (first == "-run") {
        if (!taken(1, "-run needs an expression or a file", RUN_USAGE)) {
            // said
        } else if (args[1].size() > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
            words = "the expression after -run has " + std::to_string(args[1].size()) +
                    " characters; a line holds at most " + std::to_string(KOV_PARSER_MAXLINE);
        } else if (args.size() == 2) {
            mode = CalcMode::RUN;
        } else if (args[2] != "-out") {
            nothingAfter(2, "-run " + args[1], RUN_USAGE);
        } else if (taken(3, "-out needs the name of the file to write",
                         "-run EXPRESSION|FILE -out OUTPUT") &&
                   nothingAfter(4, "-out " + args[3], RUN_USAGE)) {
            mode = CalcMode::RUN;
        }
    } else {
        words = misplaced(first, "", ANY_USAGE);
    }
    if (mode == CalcMode::WRONG && problem != nullptr) {
        *problem = words;
    }
    return mode;
}

int CalcCommandLine_wrong(const std::string& problem)
{
    kov_printf("\n! %s\n  (KovraCalc --help lists the command lines)\n", problem.c_str());
    return 1;
}

int CalcCommandLine_version()
{
    kov_printf("KovraCalc %s\n", KOVRA_VERSION_TEXT);
    return 0;
}

int CalcCommandLine_help()
{
    kov_printf(
        "Usage: KovraCalc [-run EXPRESSION|FILE [-out OUTPUT] | -test FILE | --version | --help]\n"
        "  (no arguments)    opens the calculator window\n"
        "  -run EXPRESSION   evaluates the expression and prints it with its answer\n"
        "  -run FILE         evaluates the lines of the file (at most 32, blank lines\n"
        "                    skipped, stopping at the first that fails)\n"
        "  -out OUTPUT       also writes what -run prints into OUTPUT (never the input file)\n"
        "  -test FILE        runs the expression parser's self-test FILE\n"
        "  --version         prints the version\n"
        "  --help            prints this help\n"
        "The exit status is 0 when the last evaluation succeeded (or the self-test passed), else "
        "1.\n");
    return 0;
}

int CalcCommandLine_test(const char* fileName)
{
    const size_t length = fileName != nullptr ? std::strlen(fileName) : 0;
    if (length < 4 || length > 1023) {
        kov_printf("Cannot run the self-test: the file name '%s' is %s\n",
                   fileName != nullptr ? fileName : "",
                   length < 4 ? "shorter than 4 characters" : "longer than 1023 characters");
        return 1;
    }
    const std::string refusal = CalcFile_refusal(fileName);
    if (!refusal.empty()) {
        kov_printf("Cannot open the self-test file '%s': %s\n", fileName, refusal.c_str());
        return 1;
    }
    return kov_ParserTest(fileName) == 1 ? 0 : 1;
}

int CalcCommandLine_run(int argc, char** argv)
{
    const char* input = argv[2];
    const char* outputName = argc == 5 ? argv[4] : nullptr;  // "-out OUTPUT", as the mode says
    // The input is read before the output is opened: opening it empties
    // the file, and the two may be one. A FIFO, a device or a socket is
    // refused, not taken for an expression or waited on; a folder's name
    // is an expression as any other word ("pi" may name one), and said to
    // be a folder when it fails as one.
    const std::string kind = CalcFile_refusal(input);
    const bool fromFile =
        kov_fileExistsA(input) == 1 || (!kind.empty() && kov_dirExistsA(input) != 1);
    CalcFileRead read;
    if (fromFile) {
        read = CalcFile_read(input, CALC_EXPRESSION_LIMITS);
        if (read.lines.empty()) {
            kov_printf("\n! Cannot open file '%s': %s\n", input, read.reason.c_str());
            return 1;
        }
    }
    const std::vector<std::string>& lines = read.lines;
    if (fromFile && outputName != nullptr && kov_sameFileA(input, outputName) == 1) {
        kov_printf("\n! Cannot write the results into the input file '%s'\n", outputName);
        return 1;
    }
    kov_Parser* parser = kov_ParserCreate();
    if (parser == nullptr) {
        kov_printf("\n! Cannot perform calculations: %s\n", KOV_NO_MEMORY);
        return 1;
    }
    std::unique_ptr<OutputFile> out;
    if (outputName != nullptr) {
        out = std::make_unique<OutputFile>(outputName);
        if (!out->opened()) {
            kov_ParserDelete(&parser);
            kov_printf("\n! Cannot create file '%s': %s\n", outputName, out->refusal().c_str());
            return 1;
        }
    }
    int last = 0;
    if (fromFile) {
        for (const std::string& line : lines) {
            const Evaluation e = evaluate(line, parser);
            last = e.result;
            const std::string block = ">> " + e.line + e.block;
            kov_printf("%s", block.c_str());
            if (out) {
                out->write(block);
            }
            if (e.result == 0) {
                break;
            }
        }
        if (last == 1 && (read.stop == CalcFileStop::LINES || read.stop == CalcFileStop::SIZE)) {
            // A limit, of lines or of bytes, is no failure: the lines it
            // takes were evaluated, the status is that of the last of them,
            // and what was left out is said.
            kov_printf(
                "\n! File '%s': %s%s\n", input, read.reason.c_str(),
                read.stop == CalcFileStop::SIZE ? "; the lines beyond that are left out" : "");
        } else if (last == 1 && !read.whole()) {
            // The lines before the one refused were evaluated; the rest of
            // the file is not. Said here, as every failure is: the output
            // file holds answer blocks only.
            kov_printf("\n! Cannot read file '%s' further: %s\n", input, read.reason.c_str());
            last = 0;
        }
    } else {
        const Evaluation e = evaluate(input, parser);
        last = e.result;
        const std::string block = ">> " + e.line + e.block;
        kov_printf("\n%s", block.c_str());
        if (out) {
            out->write(block);
        }
        if (last != 1 && kov_dirExistsA(input) == 1) {
            // Meant as a file, most likely: the parser's words alone would
            // speak of an operator or a variable.
            kov_printf("\n! '%s' is a folder: -run reads the lines of a regular file only\n",
                       input);
        }
    }
    kov_ParserDelete(&parser);
    if (out && !out->close()) {
        kov_printf("\n! Cannot write file '%s': %s\n", out->name(), out->failure().c_str());
        return 1;
    }
    return last == 1 ? 0 : 1;
}
