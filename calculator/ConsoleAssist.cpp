// The console's helpers while typing: the autocompletion lists of function
// and command words, matching parentheses, and the right-button menu.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Actionbar.h"
#include "Console.h"
#include "CalcState.h"
#include "WindowMain.h"
#include "guiCommon.h"
#include "kovbase.h"
#include "kovraHandles.h"
#include "iupScintillaMessages.h"

namespace {

// Set by a change of the text, taken by the next caret move.
bool textChanged = false;

// A group of completion words offered together; the same '|'-separated string is cut into words by
// split and handed unchanged to the control when the list is shown.
struct CompletionList {
    int minimum;  // characters typed before the list is offered
    const char* words;
};

// offerList walks this table while minimum is at least 1, so the final {0, nullptr} entry ends the
// walk. Every list here asks for 2 characters. Lists are tried in this order and the first match
// wins, so an earlier list hides a later one that shares the typed prefix.
const CompletionList COMPLETION_LISTS[] = {
    {2, "acos()|acosh()|asin()|asinh()|atan()|atanh()|cos()|cosh()|sin()|sinh()|tan()|tanh()"},
    {2, "ceil()|fabs()|floor()|fmod()|min()|max()|rand()|round()|sign()"},
    {2, "exp()|ln()|log()|log2()|log10()|pow(,)|sqrt()"},
    {2, "bern()|beta(,)|dbern(,)|erf()|erfc()|fact()|gammaln()|gauss(,,)|j0()|j1()|jn(,)|y0()|y1()|"
        "yn(,)|lorentz(,,)"},
    {2, "solve(,,)"},
    {2, "author|copyright|name|release|version"},
    {2, "format:real|format:int|format:dec|format:bin|format:oct|format:hex"},
    {2, "unit:degree|unit:grad|unit:radian"},
    {2, "iter:|tol:"},
    {2, "cls|reset|unset:|unset:all"},
    {0, nullptr},
};

// A negative position reads as 0, which isWordChar rejects, so looking behind the first character
// acts like looking at a separator. Positions past the end go to Editor_getCharAt unchanged.
int charAt(Ihandle* c, sptr_t p) { return p < 0 ? 0 : Editor_getCharAt(c, p); }

// The text from start to end, clipped to the text.
std::string range(Ihandle* c, sptr_t start, sptr_t end)
{
    // start is clipped to 0 and end to the text length, so the result is empty when nothing is
    // left; for "sin", range(-1, 2) gives "si".
    const sptr_t length = Editor_send(c, SCI_GETLENGTH);
    std::string text;
    for (sptr_t p = start < 0 ? 0 : start; p < end && p < length; ++p) {
        text.push_back(static_cast<char>(charAt(c, p)));
    }
    return text;
}

// Empty words are dropped, so "||" or a trailing '|' adds nothing, and each word is cut to 63
// characters; "iter:|tol:" gives {"iter:", "tol:"}.
std::vector<std::string> split(const char* words)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* p = words;; ++p) {
        if (*p == '|' || *p == '\0') {
            if (!word.empty()) {
                out.push_back(word.substr(0, 63));
            }
            word.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            word.push_back(*p);
        }
    }
    return out;
}

// Only letters and digits count here; '_' and '.' do not, unlike the wordChar of Console_numberAt.
bool isWordChar(int c) { return c != 0 && std::isalnum(static_cast<unsigned char>(c)) != 0; }

void cancelList(Ihandle* c)
{
    Editor_send(c, SCI_CALLTIPCANCEL);
    Editor_send(c, SCI_AUTOCCANCEL);
}

// entered is how many characters before the caret the control replaces when an item is accepted.
// Any list or call tip already showing is closed first.
void showList(Ihandle* c, sptr_t entered, const char* words)
{
    cancelList(c);
    Editor_send(c, SCI_AUTOCSHOW, static_cast<uptr_t>(entered), reinterpret_cast<sptr_t>(words));
}

// 1 when a list was shown or its choice moved; -1 when the word is glued
// to a name before it (no list at all); 0 when nothing matched.
int offerList(Ihandle* c, sptr_t caret, bool open)
{
    for (const CompletionList* list = COMPLETION_LISTS; list->minimum >= 1; ++list) {
        const sptr_t m = list->minimum;
        // Fewer than minimum characters stand before the caret, so this list cannot match.
        if (caret - m < 0) {
            continue;
        }
        const std::vector<std::string> words = split(list->words);
        // With a list already open, the typed text is searched for with a lookbehind k that grows
        // from 1 up to the word's length minus 1.
        if (open) {
            for (const std::string& word : words) {
                if (word.size() < 2) {
                    continue;
                }
                for (sptr_t k = 1; k < static_cast<sptr_t>(word.size()); ++k) {
                    // The text from k characters before the caret through the character at it,
                    // clipped at the end. For "si" with the caret at 2, k = 1 gives "i", which
                    // fails "sin()", and k = 2 gives "si", which matches.
                    const std::string typed = range(c, caret - k, caret + 1);
                    // Lengthening stops at an empty range or at one that begins with anything but
                    // a letter, digit or '.'.
                    if (typed.empty() || !(isWordChar(typed[0]) || typed[0] == '.')) {
                        break;
                    }
                    if (!kov_startsWith(word, typed)) {
                        continue;
                    }
                    // The match is glued to a name, as in "xsi" where 'x' precedes "si": the
                    // result is -1 and no list is shown.
                    if (isWordChar(charAt(c, caret - k - 1))) {
                        return -1;
                    }
                    // An exact match only moves the open list's choice to that word; a partial
                    // match shows the list again with k entered characters.
                    if (typed == word) {
                        Editor_send(c, SCI_AUTOCSELECT, 0, reinterpret_cast<sptr_t>(word.c_str()));
                    } else {
                        showList(c, k, list->words);
                    }
                    return 1;
                }
            }
        } else {
            // With no list open, exactly m characters before the caret plus the one at it are
            // used; "co" with the caret at 2 gives "co", which starts "cos()", so showList(c, 2,
            // ...) runs and "co" is selected.
            const std::string typed = range(c, caret - m, caret + 1);
            if (typed.empty()) {
                continue;  // nothing typed offers nothing
            }
            for (const std::string& word : words) {
                if (!kov_startsWith(word, typed)) {
                    continue;
                }
                // Same glue test as above: "aco" does not offer "cos()".
                if (isWordChar(charAt(c, caret - m - 1))) {
                    return -1;
                }
                showList(c, m, list->words);
                Editor_send(c, SCI_AUTOCSELECT, 0, reinterpret_cast<sptr_t>(typed.c_str()));
                return 1;
            }
        }
    }
    // No list matched the text before the caret; Console_autocomplete then does brace matching.
    return 0;
}

// Each menu handler acts on Console_get(), not on the item it receives, and returns IUP_IGNORE.
int onMenuCut(Ihandle*)
{
    Console_cut(Console_get());
    return IUP_IGNORE;
}
int onMenuCopy(Ihandle*)
{
    Editor_copy(Console_get());
    return IUP_IGNORE;
}
int onMenuPaste(Ihandle*)
{
    Console_paste(Console_get());
    return IUP_IGNORE;
}
int onMenuSelectAll(Ihandle*)
{
    Editor_send(Console_get(), SCI_SELECTALL);
    return IUP_IGNORE;
}
int onMenuClear(Ihandle*)
{
    Console_clear(Console_get());
    return IUP_IGNORE;
}
int onMenuZoomIn(Ihandle*)
{
    Editor_zoomIn(Console_get());
    return IUP_IGNORE;
}
int onMenuZoomOut(Ihandle*)
{
    Editor_zoomOut(Console_get());
    return IUP_IGNORE;
}
int onMenuZoomNormal(Ihandle*)
{
    Editor_zoomReset(Console_get());
    return IUP_IGNORE;
}

void addItem(Ihandle* menu, Ihandle* console, const char* title, int (*action)(Ihandle*))
{
    Ihandle* item = IupItem(title, nullptr);
    // The console handle is stored on the item under CONSOLE_HANDLE, although the handlers here
    // reach the console through Console_get().
    IupSetAttribute(item, CONSOLE_HANDLE, reinterpret_cast<char*>(console));
    IupSetCallback(item, "ACTION", action);
    IupAppend(menu, item);
}

}  // namespace

void Console_autocomplete(Ihandle* c)
{
    // A null console does nothing, and a missing parser only writes an error line to the console.
    if (c == nullptr) {
        return;
    }
    if (App_getParser() == nullptr) {
        Console_appendText(c, "[ERROR]   Fatal error: parser not loaded");
        return;
    }
    const EditorPrefs* prefs = App_getEditorPrefs();
    // Lists are offered only while the console's own lexer is the active one.
    if (prefs == nullptr || prefs->lexerId != CONSOLE_LEXER_ID) {
        return;
    }
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    bool open = Editor_send(c, SCI_AUTOCACTIVE) != 0;
    const int before = charAt(c, caret - 1);
    // at is 0 when the caret stands at the end of the text.
    const int at = caret < Editor_send(c, SCI_GETLENGTH) ? charAt(c, caret) : 0;
    // An open list is dropped when the caret stands before '.', at the start of the text, or after
    // whitespace. offerList then takes its closed-list path and may offer a fresh list.
    if (open && (at == '.' || before == 0 || std::isspace(static_cast<unsigned char>(before)))) {
        cancelList(c);
        open = false;
    }
    const int offered = offerList(c, caret, open);
    // Braces are matched only for 0; a glued word (-1) skips it as well as a shown list does.
    // force is needed because Console_onCaret records the new caret position only after this call
    // returns.
    if (offered == 0 && prefs->syntaxEnabled) {
        Console_matchBrace(c, true);
    }
}

int Console_acceptCompletion(Ihandle* c)
{
    // Zero-filled, so item stays "" when the control has no current item. It is read before
    // SCI_AUTOCCOMPLETE closes the list.
    char item[256] = "";
    Editor_send(c, SCI_AUTOCGETCURRENTTEXT, 0, reinterpret_cast<sptr_t>(item));
    Editor_send(c, SCI_AUTOCCOMPLETE);
    const size_t length = std::strlen(item);
    const char last = length > 0 ? item[length - 1] : ' ';
    int evaluate = 1;
    // evaluate is 1 for items such as "cls" or "format:hex", and 0 for empty or over-long items
    // and for those ending in ' ', ')' or ':', such as "sin()" or "unset:".
    if (length == 0 || length > 62 || last == ' ' || last == ')' || last == ':') {
        evaluate = 0;
    }
    if (length >= 2 && length <= 62 && last == ')') {
        // "pow(,)" leaves the caret between "(" and ",".
        const char* open = std::strrchr(item, '(');
        // The caret goes back to just after the later of the last '(' and the last ':'. A null
        // colon compares below any '(', so '(' is taken when there is no ':'.
        const char* colon = std::strrchr(item, ':');
        const char* mark = open > colon ? open : colon;
        if (mark != nullptr) {
            // For "pow(,)" the length is 6 and '(' sits at index 3, so back = 6 - 3 - 1 = 2. For
            // "gauss(,,)" the length is 9, '(' is at 5, and back = 3.
            const sptr_t back = static_cast<sptr_t>(length) - static_cast<sptr_t>(mark - item) - 1;
            Editor_send(c, SCI_GOTOPOS,
                        static_cast<uptr_t>(Editor_send(c, SCI_GETCURRENTPOS) - back));
        }
    }
    Console_markCaretLine(c);
    return evaluate;
}

void Console_matchBrace(Ihandle* c, bool force)
{
    // Nothing is highlighted while text is selected.
    if (c == nullptr || Console_hasSelection(c)) {
        return;
    }
    const sptr_t caret = Editor_send(c, SCI_GETCURRENTPOS);
    // Without force, an unmoved caret (equal to the position Console_onCaret stored last) leaves
    // the highlight as it is.
    if (!force && caret == IupGetInt(nullptr, KOV_PreviousCaretPos)) {
        return;
    }
    sptr_t brace = -1;
    // A brace just before the caret wins over one at the caret: in "(1+2)" with the caret at the
    // end, ')' at caret - 1 is used.
    const int before = caret > 0 ? charAt(c, caret - 1) : 0;
    if (before == '(' || before == ')') {
        brace = caret - 1;
    } else {
        const int at = charAt(c, caret);
        if (at == '(' || at == ')') {
            brace = caret;
        }
    }
    if (brace < 0) {
        // No brace beside the caret: -1, -1 removes any highlight.
        Editor_send(c, SCI_BRACEHIGHLIGHT, static_cast<uptr_t>(-1), -1);
        return;
    }
    // SCI_BRACEMATCH gives -1 for an unmatched brace, which is then shown in the bad-brace style.
    const sptr_t match = Editor_send(c, SCI_BRACEMATCH, static_cast<uptr_t>(brace), 0);
    if (match >= 0) {
        Editor_send(c, SCI_BRACEHIGHLIGHT, static_cast<uptr_t>(brace), match);
    } else {
        Editor_send(c, SCI_BRACEBADLIGHT, static_cast<uptr_t>(brace));
    }
}

int Console_onCaret(Ihandle* c, int, int, int position)
{
    const EditorPrefs* prefs = App_getEditorPrefs();
    // Order matters: Console_matchBrace compares with KOV_PreviousCaretPos, so the position is
    // stored only after the lists or braces are handled; stored first, the unforced match would
    // always return early.
    if (textChanged) {
        // The change is complete now and the caret stands after it.
        textChanged = false;
        Console_autocomplete(c);
    } else if (prefs != nullptr && prefs->syntaxEnabled) {
        Console_matchBrace(c, false);
    }
    // The stored position is what Console_matchBrace compares the caret against on the next move.
    IupSetInt(nullptr, KOV_PreviousCaretPos, position);
    Actionbar_update();
    return IUP_DEFAULT;
}

int Console_onValueChanged(Ihandle* c)
{
    // The control reports the change while making it, before the caret
    // moves past the typed character: the lists are offered from the caret
    // callback that follows.
    if (!Console_hasSelection(c)) {
        // Changes made while a selection exists never set the flag, so they offer no list.
        textChanged = true;
    }
    return IUP_DEFAULT;
}

// Returns true with [start, end) of the number token that holds at, or that ends exactly at it
// when no digit follows. Returns false for a name, another character, an empty line, or at past
// every token.
bool Console_numberAt(std::string_view line, size_t at, size_t* start, size_t* end)
{
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto wordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    // Tokens from the start of the line, so that "x2" is a name and "2" in
    // it no number, and an exponent's sign belongs to its number.
    size_t i = 0;
    // Each pass reads one token, from from to i: a prefixed number, a decimal number, a name, or
    // any other single character.
    while (i < line.size()) {
        const size_t from = i;
        bool number = false;
        // A prefix counts only with a hex digit after it, so "0x" alone is the number "0" followed
        // by the name "x". Hex digits are taken after any of the prefixes.
        const bool based = line[i] == '0' && i + 2 < line.size() &&
                           std::strchr("xXbBoO", line[i + 1]) != nullptr &&
                           std::isxdigit(static_cast<unsigned char>(line[i + 2])) != 0;
        if (based) {
            i += 2;
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) != 0) {
                ++i;
            }
            number = true;
        } else if (digit(line[i]) ||
                   (line[i] == '.' && i + 1 < line.size() && digit(line[i + 1]))) {
            // Digits, then an optional '.' with digits, so ".5" and "2." are whole numbers.
            while (i < line.size() && digit(line[i])) {
                ++i;
            }
            if (i < line.size() && line[i] == '.') {
                ++i;
                while (i < line.size() && digit(line[i])) {
                    ++i;
                }
            }
            // The exponent joins the number only when a digit follows 'e' and its optional sign:
            // "1.5e-3" is one token, while in "2e" the number is "2" and "e" is a name.
            if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
                size_t k = i + 1;
                if (k < line.size() && (line[k] == '+' || line[k] == '-')) {
                    ++k;
                }
                if (k < line.size() && digit(line[k])) {
                    i = k;
                    while (i < line.size() && digit(line[i])) {
                        ++i;
                    }
                }
            }
            number = true;
        } else if (wordChar(line[i])) {
            // Names take '_' as well, so "x_2" is skipped whole.
            while (i < line.size() && wordChar(line[i])) {
                ++i;
            }
        } else {
            ++i;
        }
        // A click just after a number's last digit still finds it: in "12+3", at = 2 ends the
        // token [0, 2), and line[2] is '+', so 0..2 is returned.
        if (at >= from &&
            (at < i || (at == i && number && (i == line.size() || !digit(line[i]))))) {
            if (!number) {
                return false;
            }
            *start = from;
            *end = i;
            return true;
        }
    }
    return false;
}

int Console_onButton(Ihandle* c, int button, int pressed, int x, int y, char* status)
{
    if (button == IUP_BUTTON3 && pressed == 0) {
        // Releasing the right button opens the console's menu, and IUP_IGNORE keeps the control
        // from handling the click.
        Console_showContextMenu();
        return IUP_IGNORE;
    }
    // A double click on a number selects it whole (the control's words end
    // at '.' and at an exponent's sign: 1.414213562373095 gave 414213562373095).
    if (c != nullptr && button == IUP_BUTTON1 && pressed == 1 && status != nullptr &&
        std::strlen(status) > 5 && status[5] == 'D') {
        // IUP's status string marks a double click with 'D' at index 5. SCI_POSITIONFROMPOINTCLOSE
        // gives -1 when the point is not near any text.
        const sptr_t position =
            Editor_send(c, SCI_POSITIONFROMPOINTCLOSE, static_cast<uptr_t>(x), y);
        if (position < 0) {
            return IUP_DEFAULT;
        }
        const sptr_t line = Editor_send(c, SCI_LINEFROMPOSITION, static_cast<uptr_t>(position));
        const sptr_t lineStart = Editor_send(c, SCI_POSITIONFROMLINE, static_cast<uptr_t>(line));
        const sptr_t lineEnd = Editor_send(c, SCI_GETLINEENDPOSITION, static_cast<uptr_t>(line));
        // The line's text without its line end, read one character at a time.
        std::string text(static_cast<size_t>(lineEnd - lineStart), '\0');
        for (sptr_t p = lineStart; p < lineEnd; ++p) {
            text[static_cast<size_t>(p - lineStart)] = static_cast<char>(Editor_getCharAt(c, p));
        }
        size_t start = 0, end = 0;
        if (Console_numberAt(text, static_cast<size_t>(position - lineStart), &start, &end)) {
            // The selection is set to the number, and IUP_IGNORE keeps the control's own word
            // selection from replacing it.
            Editor_send(c, SCI_SETSEL, static_cast<uptr_t>(lineStart + static_cast<sptr_t>(start)),
                        lineStart + static_cast<sptr_t>(end));
            return IUP_IGNORE;
        }
    }
    return IUP_DEFAULT;
}

void Console_showContextMenu()
{
    // A menu left under the name from an earlier popup is destroyed first. No menu appears for an
    // empty console with nothing to paste.
    Iup_destroyNamed(KOV_WindowMain_Menu);
    Ihandle* c = Console_get();
    if (c == nullptr) {
        return;
    }
    const bool hasText = Editor_send(c, SCI_GETLENGTH) > 0;
    if (!hasText && !Console_canPaste(c)) {
        return;
    }
    Ihandle* menu = IupMenu(nullptr);
    if (Console_hasSelection(c)) {
        // Cut is offered only while the caret is on the last line.
        if (Console_caretOnLastLine(c)) {
            addItem(menu, c, "&Cut\tCtrl+X", onMenuCut);
        }
        addItem(menu, c, "&Copy\tCtrl+C", onMenuCopy);
    }
    if (Console_canPaste(c)) {
        addItem(menu, c, "&Paste\tCtrl+V", onMenuPaste);
    }
    if (hasText) {
        addItem(menu, c, "Select &All\tCtrl+A", onMenuSelectAll);
        IupAppend(menu, IupSeparator());
        addItem(menu, c, "&Clear", onMenuClear);
        IupAppend(menu, IupSeparator());
        addItem(menu, c, "Zoom In\tCtrl++", onMenuZoomIn);
        addItem(menu, c, "Zoom Out\tCtrl+-", onMenuZoomOut);
        addItem(menu, c, "Normal Viewing\tCtrl+0", onMenuZoomNormal);
    }
    // Named so that this function and WindowMain_close can find and destroy it. IupPopup returns
    // once the menu closes, and the menu is destroyed right after.
    IupSetHandle(KOV_WindowMain_Menu, menu);
    IupSetAttribute(menu, "PARENTDIALOG", KOV_WindowMain);
    IupPopup(menu, IUP_MOUSEPOS, IUP_MOUSEPOS);
    Iup_destroyNamed(KOV_WindowMain_Menu);
}
