// The calculator's console.
#include "Console.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Actionbar.h"
#include "CalcLexer.h"
#include "CalcState.h"
#include "WindowMain.h"
#include "textPrefs.h"
#include "guiCommon.h"
#include "kovbase.h"
#include "kovraHandles.h"
#include "iupScintillaMessages.h"

namespace {

// The lexer's style for each preference slot (-1: the slot drives none).
struct SlotStyle {
    int slot;
    int style;
};
const SlotStyle LEXER_STYLES[] = {{1, 1},  {2, 2},  {4, 4},  {5, 5}, {6, 7},
                                  {9, 10}, {10, 8}, {11, 9}, {16, 6}};

}  // namespace

// Slots 1 and 10 drive styles the lexer never gives, 12 to 15 and 17 to 19
// none, the white space is never shown, and an error answer takes the
// console's own orange on the text's background whatever slot 2 holds
// (Console_setLexerStyles): the dialog offers the others under the names
// of what they colour.
const WindowColorSlot CONSOLE_COLOR_SLOTS[] = {
    {0, "Default"},     {5, "Function or constant"},
    {16, "Command"},    {4, "Number"},
    {11, "Name"},       {9, "Operator"},
    {6, "Answer"},      {20, "Matching parenthesis"},
    {21, "Caret line"}, {22, "Selection"},
};
const int CONSOLE_COLOR_SLOT_COUNT =
    static_cast<int>(sizeof CONSOLE_COLOR_SLOTS / sizeof CONSOLE_COLOR_SLOTS[0]);

int Console_styleOfSlot(int slot)
{
    for (const SlotStyle& s : LEXER_STYLES) {
        if (s.slot == slot) {
            return s.style;
        }
    }
    return slot == 0 ? 0 : -1;
}

namespace {

// The Ctrl key commands the control must not run itself: the program's
// menus and the console's own cut, copy and paste own them.
const char CLEARED_CTRL_KEYS[] = "mMnNoOsSpPzZyYxXcCvV0+-fFhHrRgG";

sptr_t lastLineStart(Ihandle* c)
{
    const sptr_t lines = Editor_send(c, SCI_GETLINECOUNT);
    return Editor_send(c, SCI_POSITIONFROMLINE, static_cast<uptr_t>(lines - 1));
}

sptr_t caretLine(Ihandle* c)
{
    return Editor_send(c, SCI_LINEFROMPOSITION,
                       static_cast<uptr_t>(Editor_send(c, SCI_GETCURRENTPOS)));
}

void markLine(Ihandle* c, sptr_t line)
{
    const sptr_t bits = Editor_send(c, SCI_MARKERGET, static_cast<uptr_t>(line));
    if ((bits & (1 << CONSOLE_PROMPT_MARKER)) == 0) {
        Editor_send(c, SCI_MARKERADD, static_cast<uptr_t>(line), CONSOLE_PROMPT_MARKER);
    }
}

void markCaretLine(Ihandle* c) { markLine(c, caretLine(c)); }

std::string lineText(Ihandle* c, sptr_t line)
{
    const sptr_t start = Editor_send(c, SCI_POSITIONFROMLINE, static_cast<uptr_t>(line));
    const sptr_t end = Editor_send(c, SCI_GETLINEENDPOSITION, static_cast<uptr_t>(line));
    std::string text;
    for (sptr_t p = start; p < end; ++p) {
        text.push_back(static_cast<char>(Editor_getCharAt(c, p)));
    }
    return text;
}

// After text was appended at the end: no undo into the transcript, and the
// caret at the end when the appended text began a new line.
void endRule(Ihandle* c)
{
    Editor_send(c, SCI_EMPTYUNDOBUFFER);
    Console_gotoEnd(c);
    // A fresh prompt shows from its first column, even after a long line.
    Editor_send(c, SCI_SETXOFFSET, 0);
    Editor_send(c, SCI_SCROLLCARET);
}

void appendAtEnd(Ihandle* c, const std::string& text)
{
    Editor_appendText(c, text);
    endRule(c);
}

bool isEnter(int key) { return iup_XkeyBase(key) == K_CR || key == K_F12; }

// Keys that move the caret or the selection (with or without a modifier)
// or copy: they change no text, so a selection reaching into the transcript
// may stay as it is for them.
bool changesNoText(int key)
{
    const int base = iup_XkeyBase(key);
    return key == K_cC || key == iup_XkeyCtrl(K_INS) || base == K_LEFT || base == K_RIGHT ||
           base == K_UP || base == K_DOWN || base == K_HOME || base == K_END || base == K_PGUP ||
           base == K_PGDN;
}

// Keys the main window handles itself (help, about, closing with Alt+F4,
// the clipboard and zoom keys, opening and saving sessions, which the
// control no longer knows): passed
// on from anywhere in the console, the transcript included.
bool isWindowKey(int key)
{
    const int base = iup_XkeyBase(key);
    return (base >= K_F1 && base < K_F12) || key == K_cV || key == K_cX || key == K_cPlus ||
           key == K_cMinus || key == K_c0 || key == K_cO || key == K_cS;
}

// A selection that reaches from the prompt line up into the transcript is
// cut back to the prompt line before anything replaces it: what is typed,
// cut or pasted over it never takes transcript lines with it.
void keepSelectionOnPromptLine(Ihandle* c)
{
    const sptr_t start = lastLineStart(c);
    const sptr_t anchor = Editor_send(c, SCI_GETANCHOR);
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    if (anchor < start || caret < start) {
        Editor_send(c, SCI_SETSEL, static_cast<uptr_t>(std::max(anchor, start)),
                    std::max(caret, start));
    }
}

bool isTypedCharacter(int key)
{
    if (key != iup_XkeyBase(key) && !iup_isShiftXkey(key)) {
        return false;
    }
    const int c = iup_XkeyBase(key);
    return c == '%' || (c >= '(' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '^' ||
           (c >= 'a' && c <= 'z');
}

std::string withoutBlanks(std::string text)
{
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out.push_back(c);
        }
    }
    return out;
}

// The lines of a pasted text: CR LF, CR and LF each end one; text that is
// not UTF-8 is made text the control holds.
std::vector<std::string> pastedLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find_first_of("\r\n", from);
        lines.push_back(Editor_validText(
            text.substr(from, end == std::string::npos ? std::string::npos : end - from)));
        if (end == std::string::npos) {
            return lines;
        }
        from = end + 1;
        if (text[end] == '\r' && from < text.size() && text[from] == '\n') {
            ++from;  // CR LF is one line break
        }
    }
}

// What the status line says when text would make the prompt longer than a
// line: the limit, named.
void sayNotInserted(sptr_t lineLength)
{
    WindowMain_showStatus(("Not inserted: the line would be " + std::to_string(lineLength) +
                           " characters long; a line holds at most " +
                           std::to_string(KOV_PARSER_MAXLINE))
                              .c_str());
}

// Lines that an action of the control's own (Shift+Insert, a drop, the
// middle button, the input method) put on the prompt, and where: pasted
// once the action is over.
std::string pendingPaste;
sptr_t pendingPosition = 0;

void historyStep(Ihandle* c, kov_Parser* parser, int direction)
{
    int h = parser->current;
    const sptr_t caretOffset =
        Editor_send(c, SCI_GETCURRENTPOS) -
        Editor_send(c, SCI_POSITIONFROMLINE, static_cast<uptr_t>(caretLine(c)));
    // With the caret at the start of a fresh prompt the entry last
    // recorded is shown first; after that each key moves one entry.
    if (caretOffset > 0) {
        h += direction;
    }
    if (h < 0) {
        h = 0;
    }
    if (h >= parser->count) {
        h = parser->count - 1;
    }
    parser->current = h;
    Console_replaceLine(c, parser->history[h]);
}

}  // namespace

void Console_onPrefsChanged(EditorPrefs*) { Console_setup(Console_get()); }

void Console_markCaretLine(Ihandle* c)
{
    if (c != nullptr) {
        markCaretLine(c);
    }
}

Ihandle* Console_get() { return IupGetHandle(CONSOLE_HANDLE); }

Ihandle* Console_create()
{
    if (Ihandle* existing = Console_get()) {
        return existing;
    }
    Ihandle* c = IupScintilla();
    IupSetAttributes(c, "EXPAND=YES, BORDER=NO, VISIBLECOLUMNS=80, RASTERSIZE=100x100");
    IupSetHandle(CONSOLE_HANDLE, c);
    IupSetCallback(c, "K_ANY", Console_onKey);
    IupSetCallback(c, "BUTTON_CB", Console_onButton);
    IupSetCallback(c, "CARET_CB", Console_onCaret);
    IupSetCallback(c, "VALUECHANGED_CB", Console_onValueChanged);
    // The one guard in front of every change the user makes.
    IupSetCallback(c, "ACTION", Console_onAction);
    IupSetCallback(c, "ACTIONEND_CB", Console_onActionEnd);
    return c;
}

void Console_destroy() { Iup_destroyNamed(CONSOLE_HANDLE); }

const ConsoleLexer ConsoleLexerTable = {
    "kovra",
    "*.kovra",
    CONSOLE_LEXER_ID,
    {
        {0, 5,
         "INFO WARNING ERROR exp ln log log2 log10 pow sinh cosh tanh asinh acosh atanh abs fabs "
         "sqrt ceil floor fmod "
         "erf erfc j0 j1 jn y0 y1 yn bern dbern gauss lorentz hypot min max rand time sign gammaln "
         "beta fact trunc "
         "round rint sin cos tan asin acos atan pi _m _q _k _h _c _e _n "},
        {1, 6,
         "author version release copyright format real dec bin hex oct iter tol int auto radian "
         "rad degree deg unit "
         "grad gon all unset set reset name solve cls "},
        {-1, 0, nullptr},
    },
};

void Console_setLexerStyles(EditorPrefs* prefs)
{
    if (prefs == nullptr) {
        return;
    }
    // The default slot reaches every style first and is no lexer style of
    // its own.
    for (int slot = 0; slot < 20; ++slot) {
        prefs->styles[slot].styleId = -1;
    }
    for (const SlotStyle& s : LEXER_STYLES) {
        prefs->styles[s.slot].styleId = s.style;
    }
    prefs->styles[2].fore = 0x1988DD;  // errors stand out in orange
    // on the text's own background, whatever colour the user gave it
    prefs->styles[2].back = prefs->styles[0].back;
    prefs->styles[2].fontStyle = prefs->styles[5].fontStyle;
    prefs->styles[9].fontStyle = prefs->styles[5].fontStyle;
}

int Console_setup(Ihandle* c)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    if (c == nullptr || prefs == nullptr) {
        return -2;
    }
    prefs->lexerId = CONSOLE_LEXER_ID;
    Editor_send(c, SCI_SETVIEWWS, 0);
    Editor_send(c, SCI_SETWRAPMODE, 0);
    Editor_send(c, SCI_SETMARGINLEFT, 0, 4);
    Editor_send(c, SCI_SETMARGINRIGHT, 0, 0);
    Editor_send(c, SCI_SETTABWIDTH, 3);
    Editor_send(c, SCI_SETUSETABS, 0);
    Editor_send(c, SCI_SETINDENTATIONGUIDES, 0);
    if (prefs->promptMarginWidth < 16) {
        prefs->promptMarginWidth = 16;
    }
    if (prefs->promptMarginWidth > 80) {
        prefs->promptMarginWidth = 80;
    }
    Editor_send(c, SCI_SETMARGINTYPEN, 3, SC_MARGIN_COLOUR);
    Editor_send(c, SCI_SETMARGINMASKN, 3, 1 << CONSOLE_PROMPT_MARKER);
    Editor_send(c, SCI_SETMARGINWIDTHN, 3, prefs->promptMarginWidth);
    Editor_send(c, SCI_SETMARGINSENSITIVEN, 3, prefs->promptMarginWidth > 0 ? 1 : 0);
    Console_setLexerStyles(prefs);
    Editor_send(c, SCI_SETLEXERLANGUAGE, 0, reinterpret_cast<sptr_t>(ConsoleLexerTable.name));
    for (int k = 0; k < 20; ++k) {
        const ConsoleKeywords& words = ConsoleLexerTable.keywords[k];
        if (words.set < 0 || words.words == nullptr) {
            break;
        }
        Editor_send(c, SCI_SETKEYWORDS, static_cast<uptr_t>(words.set),
                    reinterpret_cast<sptr_t>(words.words));
    }
    // The marker after the lexer: choosing a lexer resets the markers.
    Editor_send(c, SCI_MARKERDEFINE, CONSOLE_PROMPT_MARKER, SC_MARK_CHARACTER + '>');
    // The error mark only tells the lexer which answers are errors: a mark
    // shown in no margin would otherwise paint its line in the marker's
    // own (white) background, across the user's.
    Editor_send(c, SCI_MARKERDEFINE, CALC_ERROR_MARKER, SC_MARK_EMPTY);
    Console_applyStyles(c, prefs, prefs->syntaxEnabled, 1);
    prefs->lineNumbers = 0;
    for (int m = 0; m < 3; ++m) {
        Editor_send(c, SCI_SETMARGINWIDTHN, static_cast<uptr_t>(m), 0);
        Editor_send(c, SCI_SETMARGINSENSITIVEN, static_cast<uptr_t>(m), 0);
    }
    Editor_send(c, SCI_AUTOCSETSEPARATOR, '|');
    Editor_send(c, SCI_AUTOCSETCHOOSESINGLE, 0);
    Editor_send(c, SCI_AUTOCSETAUTOHIDE, 1);
    Editor_send(c, SCI_AUTOCSETCANCELATSTART, 0);
    Editor_send(c, SCI_AUTOCSETIGNORECASE, 1);
    Editor_send(c, SCI_SETEXTRAASCENT, static_cast<uptr_t>(prefs->lineSpacing));
    Editor_send(c, SCI_SETEXTRADESCENT, static_cast<uptr_t>(prefs->lineSpacing));
    return 1;
}

void Console_applyScrollWidth(Ihandle* c)
{
    if (c == nullptr) {
        return;
    }
    int width = 0, height = 0;
    const char* size = IupGetAttribute(c, "RASTERSIZE");
    if (size != nullptr) {
        std::sscanf(size, "%dx%d", &width, &height);
    }
    Editor_send(c, SCI_SETSCROLLWIDTH, static_cast<uptr_t>(width - 64 < 64 ? 64 : width - 64));
}

void Console_prepare()
{
    Ihandle* c = Console_get();
    if (c == nullptr) {
        return;
    }
    const EditorPrefs* prefs = App_getEditorPrefs();
    Editor_send(c, SCI_SETBUFFEREDDRAW, 1);
    Editor_send(c, SCI_SETLAYOUTCACHE,
                prefs != nullptr && prefs->layoutCache == 1 ? SC_CACHE_DOCUMENT : SC_CACHE_PAGE);
    Editor_send(c, SCI_SETTWOPHASEDRAW, 1);
    Editor_send(c, SCI_SETHSCROLLBAR, 1);
    Editor_send(c, SCI_SETSCROLLWIDTHTRACKING, 1);
    Console_applyScrollWidth(c);
    Editor_send(c, SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    Editor_send(c, SCI_SETCODEPAGE, 65001);
    Editor_send(c, SCI_USEPOPUP, 0);
    for (const char* k = CLEARED_CTRL_KEYS; *k != '\0'; ++k) {
        Editor_send(c, SCI_CLEARCMDKEY, static_cast<uptr_t>(*k + (SCMOD_CTRL << 16)));
    }
    markLine(c, 0);
    Ihandle* dialog = IupGetHandle(KOV_WindowMain);
    if (dialog == nullptr) {
        return;
    }
    // The character width of the dialog's font, for sizes given in
    // characters; an implausible one falls back to 6.
    int charWidth = 0, charHeight = 0;
    const char* charSize = IupGetAttribute(dialog, "CHARSIZE");
    if (charSize == nullptr || std::sscanf(charSize, "%dx%d", &charWidth, &charHeight) != 2 ||
        charWidth < 3 || charWidth > 48) {
        charWidth = 6;
    }
    IupSetInt(nullptr, KOV_WindowMain_CharSize, charWidth);
    if (App_getSettings() == nullptr) {
        return;
    }
    Console_setup(c);
    WindowMain_updateTitle();
    Actionbar_update();
}

void Console_applyStyles(Ihandle* c, EditorPrefs* prefs, int syntax, int resetAll)
{
    if (prefs == nullptr) {
        prefs = App_getEditorPrefs();
    }
    if (c == nullptr || prefs == nullptr) {
        return;
    }
    TextPrefs_applyStyles(c, prefs, syntax, resetAll);
    const EditorStyle& text = prefs->styles[0];
    Editor_send(c, SCI_SETMARGINBACKN, 3, text.back);
    Editor_send(c, SCI_MARKERSETFORE, CONSOLE_PROMPT_MARKER,
                normalizeColor(text.fore, -80, -80, -80));
    Editor_send(c, SCI_MARKERSETBACK, CONSOLE_PROMPT_MARKER, text.back);
    Editor_send(c, SCI_COLOURISE, 0, -1);
}

int Console_caretOnLastLine(Ihandle* c)
{
    return c != nullptr && Editor_send(c, SCI_GETCURRENTPOS) >= lastLineStart(c) ? 1 : 0;
}

int Console_editsPromptLine(Ihandle* c)
{
    if (c == nullptr) {
        return 0;
    }
    const sptr_t start = lastLineStart(c);
    return Editor_send(c, SCI_GETCURRENTPOS) >= start || Editor_send(c, SCI_GETANCHOR) >= start ? 1
                                                                                                : 0;
}

int Console_execute(const char* text, Ihandle* console, kov_Parser* parser, int interactive)
{
    Ihandle* c = console != nullptr ? console : Console_get();
    if (c == nullptr) {
        return 0;
    }
    if (parser == nullptr) {
        parser = App_getParser();
    }
    if (parser == nullptr || parser->busy == 1) {
        if (Console_caretOnLastLine(c)) {
            appendAtEnd(c, parser == nullptr ? "[ERROR]   Fatal error: parser not loaded"
                                             : "[ERROR]   Parser running");
        }
        return 0;
    }
    const sptr_t firstLine = caretLine(c);
    if (text != nullptr) {
        Console_replaceLine(c, text);
    }
    const std::string typed = lineText(c, caretLine(c));
    if (withoutBlanks(typed).empty()) {
        return 0;
    }
    if (interactive == 1) {
        const std::string word = withoutBlanks(typed);
        if (kov_equalsNoCase(word, "cls")) {
            Console_clear(c);
            return 1;
        }
        if (kov_equalsNoCase(word, "reset")) {
            if (kovraAskQuestion("Reset the calculations history and settings?", "KovraCalc", 4,
                                 KOV_WindowMain) != 3) {
                return 0;
            }
            kov_ParserReset(parser);
            Console_clear(c);
            WindowMain_updateTitle();  // the format and unit are reset too
            return 1;
        }
    }
    const bool quiet = kov_endwith(typed.c_str(), ";", 0) != 0;
    char work[4096];
    kov_copyA(work, sizeof work, typed.c_str());  // whole: a long line is refused, not cut
    kov_ParserRemSpace(work, 0);
    if (work[0] == '\0') {
        return 0;
    }
    char answer[KOV_PARSER_LINE];
    const int r = kov_ParserRun(work, answer, parser);
    if (r == 1) {
        kov_ParserHistory(parser, typed.c_str());
        WindowMain_updateTitle();
    }
    if (Console_caretOnLastLine(c)) {
        if (!(r == 1 && quiet) && answer[0] != '\0') {
            appendAtEnd(c, std::string("\n") + answer);
            if (r != 1) {
                // The answer line is an error: the lexer colours it so.
                const sptr_t answerLine = Editor_send(c, SCI_GETLINECOUNT) - 1;
                Editor_send(c, SCI_MARKERADD, static_cast<uptr_t>(answerLine), CALC_ERROR_MARKER);
                Editor_send(c, SCI_COLOURISE,
                            static_cast<uptr_t>(Editor_send(c, SCI_POSITIONFROMLINE,
                                                            static_cast<uptr_t>(answerLine))),
                            -1);
            }
        }
        appendAtEnd(c, "\n");
    }
    markLine(c, firstLine);
    markCaretLine(c);
    parser->busy = 0;
    return r;
}

int Console_onEnter()
{
    Ihandle* c = Console_get();
    if (c == nullptr) {
        return IUP_IGNORE;
    }
    // A word taken from the open list is evaluated at once only when it
    // needs no arguments; the control never breaks the line itself.
    if (Editor_send(c, SCI_AUTOCACTIVE) && !Console_acceptCompletion(c)) {
        return IUP_IGNORE;
    }
    Console_execute(nullptr, c, nullptr, 1);
    return IUP_IGNORE;
}

void Console_gotoEnd(Ihandle* c)
{
    if (c == nullptr) {
        return;
    }
    const sptr_t end = Editor_send(c, SCI_GETLINESELENDPOSITION,
                                   static_cast<uptr_t>(Editor_send(c, SCI_GETLINECOUNT) - 1));
    Editor_send(c, SCI_SETEMPTYSELECTION,
                static_cast<uptr_t>(end < 0 ? Editor_send(c, SCI_GETLENGTH) : end));
}

void Console_run(Ihandle* console) { Console_execute(nullptr, console, nullptr, 1); }

int Console_canEdit(Ihandle* c, int key)
{
    if (c == nullptr) {
        return 0;
    }
    if (!Console_caretOnLastLine(c)) {
        return 0;
    }
    const sptr_t start = lastLineStart(c);
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    if (key == K_BS && caret == start) {
        return 0;
    }
    if (isTypedCharacter(key) && caret - start >= CONSOLE_TYPING_LIMIT) {
        return 0;
    }
    return 1;
}

int Console_onKey(Ihandle* c, int key)
{
    if (c == nullptr) {
        return IUP_CONTINUE;
    }
    const int base = iup_XkeyBase(key);
    if (Editor_send(c, SCI_AUTOCACTIVE) &&
        (base == K_UP || base == K_DOWN || base == K_PGUP || base == K_PGDN)) {
        return IUP_CONTINUE;
    }
    const sptr_t start = lastLineStart(c);
    // A selection from the transcript down to the prompt line with the
    // caret at its top (Select All leaves it so) is typed over as any
    // selection reaching into the transcript: on its prompt line part.
    if (!changesNoText(key) && !isWindowKey(key) && Console_editsPromptLine(c)) {
        keepSelectionOnPromptLine(c);
    }
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    if (caret >= start) {
        if (!changesNoText(key)) {
            keepSelectionOnPromptLine(c);
        }
        if (caret == start && key == K_LEFT) {
            return IUP_CONTINUE;
        }
        if (caret == start && key == K_BS && !Console_hasSelection(c)) {
            return IUP_IGNORE;  // lines are never joined (a selection is only deleted)
        }
        if (Editor_send(c, SCI_GETLINECOUNT) == 1 && caret == start + 1 && key == K_BS) {
            Console_clear(c);
            return IUP_IGNORE;
        }
        if (isEnter(key)) {
            return Console_onEnter();
        }
        if (key == iup_XkeyShift(K_INS)) {
            // The control's other paste key goes the way Ctrl+V goes.
            Console_paste(c);
            return IUP_IGNORE;
        }
        if (key == K_UP || key == K_PGUP || key == K_DOWN || key == K_PGDN) {
            kov_Parser* parser = App_getParser();
            if (parser == nullptr || parser->count < 1) {
                return IUP_CONTINUE;
            }
            historyStep(c, parser, key == K_UP || key == K_PGUP ? -1 : 1);
            return IUP_IGNORE;
        }
        if (isTypedCharacter(key)) {
            return caret - start >= CONSOLE_TYPING_LIMIT ? IUP_IGNORE : IUP_CONTINUE;
        }
        return IUP_CONTINUE;
    }
    // In the transcript: look, select and copy, never change; the window's
    // own keys (Alt+F4 among them) still reach it. Up and Down alone move by
    // lines below; with a modifier they select as elsewhere.
    const bool lineStep = key == K_UP || key == K_PGUP || key == K_DOWN || key == K_PGDN;
    if ((changesNoText(key) && !lineStep) || isWindowKey(key)) {
        return IUP_CONTINUE;
    }
    if (key == K_UP || key == K_PGUP) {
        const sptr_t line = caretLine(c);
        if (line > 0) {
            Editor_send(c, SCI_GOTOLINE, static_cast<uptr_t>(line - 1));
        }
    } else if (key == K_DOWN || key == K_PGDN) {
        Editor_send(c, SCI_GOTOLINE, static_cast<uptr_t>(caretLine(c) + 1));
    }
    return IUP_IGNORE;
}

void Console_clear(Ihandle* c)
{
    if (c == nullptr) {
        return;
    }
    Editor_send(c, SCI_CLEARALL);
    Editor_send(c, SCI_MARKERDELETEALL, static_cast<uptr_t>(-1));
    Editor_send(c, SCI_EMPTYUNDOBUFFER);
    markLine(c, 0);
    Console_applyScrollWidth(c);
}

void Console_clearLine(Ihandle* c) { Console_replaceLine(c, ""); }

void Console_replaceLine(Ihandle* c, const char* text)
{
    if (c == nullptr) {
        return;
    }
    // Only the prompt line is ever replaced: with the caret in the
    // transcript (a line clicked to read it), the keypad's C or a replayed
    // line goes to the prompt, and the transcript stays as written.
    if (!Console_caretOnLastLine(c)) {
        Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(Editor_send(c, SCI_GETLENGTH)));
    }
    const sptr_t line = caretLine(c);
    const sptr_t start = Editor_send(c, SCI_POSITIONFROMLINE, static_cast<uptr_t>(line));
    const sptr_t end = Editor_send(c, SCI_GETLINEENDPOSITION, static_cast<uptr_t>(line));
    // History entries and session lines come from files: the helper makes
    // them text the control can hold.
    const long length = Editor_replaceRange(c, start, end, text != nullptr ? text : "");
    Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(start + length));
    markCaretLine(c);
}

void Console_insertText(Ihandle* c, const char* text)
{
    if (c == nullptr || text == nullptr || !Console_caretOnLastLine(c)) {
        return;
    }
    // The program's insertions stop where typing and pasting do: a line
    // longer than the console takes would only be refused when entered.
    const sptr_t lineLength =
        Editor_send(c, SCI_GETLENGTH) - lastLineStart(c) + static_cast<sptr_t>(std::strlen(text));
    if (lineLength > KOV_PARSER_MAXLINE) {
        sayNotInserted(lineLength);
        return;
    }
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    Editor_insertText(c, caret, text);
    const char* paren = std::strrchr(text, '(');
    const size_t offset =
        paren != nullptr ? static_cast<size_t>(paren - text) + 1 : std::strlen(text);
    Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(caret + static_cast<sptr_t>(offset)));
    IupSetFocus(c);
}

void Console_appendText(Ihandle* c, const char* text)
{
    if (c == nullptr || !Console_caretOnLastLine(c)) {
        return;
    }
    if (text == nullptr) {
        appendAtEnd(c, "\n");
    } else if (text[0] != '\0') {
        appendAtEnd(c, text);
    }
}

int Console_hasSelection(Ihandle* c)
{
    return c != nullptr && Editor_send(c, SCI_GETSELECTIONEMPTY) == 0 ? 1 : 0;
}

int Console_canPaste(Ihandle* c)
{
    return c != nullptr && Console_editsPromptLine(c) && Editor_send(c, SCI_CANPASTE) != 0 ? 1 : 0;
}

void Console_cut(Ihandle* c)
{
    if (c == nullptr || !Console_editsPromptLine(c)) {
        return;
    }
    keepSelectionOnPromptLine(c);
    if (!Console_hasSelection(c)) {
        return;
    }
    Editor_send(c, SCI_CUT);
    markLine(c, 0);
}

void Console_paste(Ihandle* c)
{
    if (!Console_canPaste(c)) {
        return;
    }
    Ihandle* clipboard = IupClipboard();
    const char* text = IupGetAttribute(clipboard, "TEXT");
    const std::string pasted = text != nullptr ? text : "";
    IupDestroy(clipboard);
    if (text != nullptr) {
        Console_pasteText(c, pasted.c_str());
    }
}

void Console_pasteText(Ihandle* c, const char* text)
{
    if (c == nullptr || text == nullptr || !Console_editsPromptLine(c)) {
        return;
    }
    keepSelectionOnPromptLine(c);
    const std::vector<std::string> pieces = pastedLines(text);
    // A line longer than the console takes is refused before anything is
    // pasted: cut short it would be answered as a line nobody wrote. The
    // first piece joins what the prompt line holds around the selection.
    const sptr_t promptLength = Editor_send(c, SCI_GETLENGTH) - lastLineStart(c);
    const sptr_t selected =
        Editor_send(c, SCI_GETSELECTIONEND) - Editor_send(c, SCI_GETSELECTIONSTART);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t length =
            pieces[i].size() + (i == 0 ? static_cast<size_t>(promptLength - selected) : 0);
        if (length > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
            WindowMain_showStatus(("Not pasted: line " + std::to_string(i + 1) + " would be " +
                                   std::to_string(length) +
                                   " characters long; a line holds at most " +
                                   std::to_string(KOV_PARSER_MAXLINE))
                                      .c_str());
            return;
        }
    }
    // Pasted lines are taken as if typed: each line that ends in a line
    // break is evaluated in turn, as Enter would (stopping at the first that
    // fails), and the last piece stays on the prompt. Nothing enters the
    // transcript unevaluated.
    for (size_t i = 0; i < pieces.size(); ++i) {
        Editor_replaceSelection(c, pieces[i]);
        markLine(c, 0);
        if (i + 1 == pieces.size()) {
            break;
        }
        if (!withoutBlanks(lineText(c, caretLine(c))).empty() &&
            Console_execute(nullptr, c, nullptr, 1) != 1) {
            // The lines after a failing one are not run: said, as a replayed
            // session says where it stopped, so none is lost without a word.
            size_t notRun = 0;
            for (size_t k = i + 1; k < pieces.size(); ++k) {
                notRun += withoutBlanks(pieces[k]).empty() ? 0 : 1;
            }
            if (notRun > 0) {
                WindowMain_showStatus(
                    ("Pasted line " + std::to_string(i + 1) + " failed: the " +
                     std::to_string(notRun) +
                     (notRun == 1 ? " line after it was" : " lines after it were") + " not run")
                        .c_str());
            }
            break;
        }
    }
}

int Console_onAction(Ihandle* c, int insert, int position, int length, char* text)
{
    if (c == nullptr || text == nullptr) {
        return IUP_DEFAULT;
    }
    if (insert != 0) {
        const std::string added(text, static_cast<size_t>(length));
        if (added.find_first_of("\r\n") != std::string::npos) {
            // A line break would leave a line above the prompt that was never
            // evaluated. Lines put on the prompt by a drop, the middle button
            // or the input method are taken back and pasted as Ctrl+V pastes
            // them once this action is over, each evaluated in turn; the
            // control's key commands (a duplicated or swapped line) and
            // anything put into the transcript are refused. The insertion is
            // in already: the prompt line is the one its breaks came after.
            const char* source = IupGetAttribute(c, "ACTIONSOURCE");
            const bool fromKey = source != nullptr && std::strcmp(source, "KEY") == 0;
            const sptr_t breaks = static_cast<sptr_t>(pastedLines(added).size()) - 1;
            const sptr_t promptLine = Editor_send(c, SCI_GETLINECOUNT) - 1 - breaks;
            if (!fromKey &&
                Editor_send(c, SCI_LINEFROMPOSITION, static_cast<uptr_t>(position)) == promptLine) {
                pendingPaste = added;
                pendingPosition = position;
            }
            return IUP_IGNORE;
        }
    }
    // Asked for a deletion before it happens and for an insertion (of one
    // line's text) just after: either way, text before the start of the last
    // line is transcript.
    const sptr_t start = lastLineStart(c);
    if (position < start) {
        return IUP_IGNORE;
    }
    const sptr_t lineLength = Editor_send(c, SCI_GETLENGTH) - start;
    if (insert != 0 && lineLength > KOV_PARSER_MAXLINE) {
        sayNotInserted(lineLength);
        return IUP_IGNORE;
    }
    return IUP_DEFAULT;
}

int Console_onActionEnd(Ihandle* c)
{
    if (!pendingPaste.empty()) {
        const std::string text = std::move(pendingPaste);
        pendingPaste.clear();
        // Where the lines were put: a drop or a middle click at a point of
        // the prompt other than the caret. A selection the paste replaces
        // (Shift+Insert over it) begins there and stays.
        const sptr_t start = lastLineStart(c);
        if (pendingPosition >= start && pendingPosition <= Editor_send(c, SCI_GETLENGTH) &&
            pendingPosition != Editor_send(c, SCI_GETSELECTIONSTART)) {
            Editor_send(c, SCI_SETEMPTYSELECTION, static_cast<uptr_t>(pendingPosition));
        }
        Console_pasteText(c, text.c_str());
    }
    return IUP_DEFAULT;
}

std::string Console_text(Ihandle* c)
{
    std::string text;
    if (c == nullptr) {
        return text;
    }
    const sptr_t length = Editor_send(c, SCI_GETLENGTH);
    for (sptr_t p = 0; p < length; ++p) {
        text.push_back(static_cast<char>(Editor_getCharAt(c, p)));
    }
    return text;
}
