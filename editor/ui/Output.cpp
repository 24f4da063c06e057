/*
 * Builds and drives the read-only Scintilla console that shows simulation output. Output_create
 * makes the view and its action bar once and registers them as named handles; Output_setup then
 * configures the view, and every later call finds it again through the CONSOLE handle. All text
 * passes through appendText, which lifts read-only for the write, halves an oversized buffer,
 * writes the prepared bytes, resizes the line-number margin, scrolls to the end and refreshes the
 * reset button. The print functions then style exactly the appended range, and menu callbacks pick
 * their target view through consoleOf.
 */
#include "App.h"
#include "document.h"
#include "kovragui.h"
#include "libkovra.h"
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "OutputText.h"
#include "guiCommon.h"
#include "kovraHandles.h"
#include "iupScintillaMessages.h"

namespace {

constexpr const char* CONSOLE = KOV_Output;

Ihandle* console() { return IupGetHandle(CONSOLE); }

// Counts decimal digits: 12345 gives 5, and any value below 10, including zero or a negative,
// gives 1.
int digitCount(long n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// Margin 0 wide enough for the line numbers (plus one digit of room).
void sizeNumberMargin(Ihandle* view)
{
    long lines = Editor_send(view, SCI_GETLINECOUNT, 0, 0);
    int width = 0;
    // The sample is a string of '0's one digit longer than the line count needs, clamped to 2..15
    // (999 lines measure "0000"). Style 33 is Scintilla's line-number style, and the width never
    // falls below 10 pixels. Outside this line range the width stays 0 and the margin is hidden.
    if (lines >= 1 && lines <= 0x40000) {
        std::string sample(std::clamp(digitCount(lines) + 1, 2, 15), '0');
        const sptr_t sampleWidth =
            Editor_send(view, SCI_TEXTWIDTH, 33, reinterpret_cast<sptr_t>(sample.c_str()));
        width = std::max<int>(10, sampleWidth);
    }
    Editor_send(view, SCI_SETMARGINWIDTHN, 0, width);
    // The margin reacts to clicks only while it is visible; Output_onMarginClick relies on this to
    // select lines.
    Editor_send(view, SCI_SETMARGINSENSITIVEN, 0, width > 0);
}

bool lineNumbersShown()
{
    const EditorPrefs* prefs = App_getEditorPrefs();
    // Missing preferences count as showing line numbers.
    return prefs == nullptr || prefs->lineNumbers != 0;
}

// The start and length of the bytes one append added.
struct Appended {
    long start = 0;
    long length = 0;
};

// Mode 1 appends and any other mode replaces the whole text. Null or empty text clears the console
// in mode 0 and does nothing in the other modes.
Appended appendText(Ihandle* view, const char* text, int mode)
{
    Appended added;
    if (view == nullptr) {
        return added;
    }
    if (text == nullptr || *text == '\0') {
        if (mode == 0) {
            Output_clear();
        }
        return added;
    }
    long length = Editor_send(view, SCI_GETLENGTH, 0, 0);
    if (static_cast<size_t>(length) >= OUTPUT_SIZE_CAP) {
        // Drop the older half up to the start of the line after the middle,
        // so that what stays begins at a line start and no character is cut.
        long line = Editor_send(view, SCI_LINEFROMPOSITION, length / 2, 0);
        long cut = Editor_send(view, SCI_POSITIONFROMLINE, line + 1, 0);
        // When no later line start is found (a non-positive result), the whole text is dropped
        // instead.
        if (cut <= 0) {
            cut = length;
        }
        Editor_send(view, SCI_SETREADONLY, 0, 0);
        Editor_send(view, SCI_DELETERANGE, 0, cut);
        Editor_send(view, SCI_SETREADONLY, 1, 0);
    }
    const long lines0 = Editor_send(view, SCI_GETLINECOUNT, 0, 0);
    // This records whether the text ends in a line break, so the last line is empty;
    // OutputText_prepare is told so before the bytes are built.
    const bool endsEmptyLine = lines0 > 1 && Editor_send(view, SCI_LINELENGTH, lines0 - 1, 0) < 1;
    const std::string bytes = OutputText_prepare(text, endsEmptyLine).text();

    // The text helpers turn broken UTF-8 (8-bit pipe lines, foreign device
    // files) into '?', so the view shows what it is given.
    Editor_send(view, SCI_SETREADONLY, 0, 0);
    if (mode == 1) {
        // The start is read before the write, so it equals the old length and the later styling
        // covers only the new bytes.
        added.start = Editor_send(view, SCI_GETLENGTH, 0, 0);
        added.length = Editor_appendText(view, bytes);
    } else {
        added.start = 0;
        added.length = Editor_setText(view, bytes);
    }
    Editor_send(view, SCI_SETREADONLY, 1, 0);

    const long lines = Editor_send(view, SCI_GETLINECOUNT, 0, 0);
    // When nothing was written and the line count is unchanged, the margin, scroll position and
    // button are left alone.
    if (added.length == 0 && lines == lines0) {
        return added;
    }
    // The margin is remeasured only when the number of digits changes (99 to 100 lines) or the
    // console held at most one line before.
    if (lineNumbersShown() && (digitCount(lines) != digitCount(lines0) || lines0 <= 1)) {
        sizeNumberMargin(view);
    }
    Editor_send(view, SCI_GOTOLINE, lines - 1, 0);
    Output_updateResetButton();
    return added;
}

void style(Ihandle* view, const Appended& added, int styleNumber)
{
    if (added.length > 0) {
        Editor_send(view, SCI_STARTSTYLING, added.start, 0);
        Editor_send(view, SCI_SETSTYLING, added.length, styleNumber);
    }
}

// A menu item can carry the view pointer in its KOV_Output attribute; without one, or for a null
// item, the named console is used.
Ihandle* consoleOf(Ihandle* item)
{
    Ihandle* view = item ? reinterpret_cast<Ihandle*>(IupGetAttribute(item, KOV_Output)) : nullptr;
    return view ? view : console();
}

}  // namespace

Ihandle* Output_create()
{
    // A second call makes nothing new and returns the registered view.
    if (Ihandle* existing = console()) {
        return existing;
    }
    Output_setDefaultPrefs(App_getEditorPrefs());
    Ihandle* view = IupScintilla();
    IupSetHandle(CONSOLE, view);
    IupSetAttributes(
        view, "EXPAND=YES, BORDER=NO, VISIBLECOLUMNS=80, SCROLLWIDTH=100, RASTERSIZE=100x100");
    IupSetCallback(view, "BUTTON_CB", Output_onButton);
    IupSetCallback(view, "MARGINCLICK_CB", Output_onMarginClick);

    char tip[256] = {};
    Ihandle* reset = IupButton(nullptr, nullptr);
    IupSetHandle(KOV_OutputReset, reset);
    IupSetAttributes(reset, "FLAT=YES, CANFOCUS=NO");
    // Images_get fills tip; the tooltip is set only when it came back non-empty.
    IupSetStrAttribute(reset, "IMAGE", Images_get(159, tip));
    if (tip[0] != '\0') {
        IupSetStrAttribute(reset, "TIP", tip);
    }
    // The reset button carries its view so that Output_onClear, through consoleOf, reaches this
    // console.
    IupSetAttribute(reset, KOV_Output, reinterpret_cast<char*>(view));
    IupSetAttribute(reset, "VALUE", "OFF");
    IupSetCallback(reset, "ACTION", Output_onClear);

    Ihandle* title = IupLabel("Simulation Output");
    Ihandle* separator = IupLabel(nullptr);
    IupSetAttribute(separator, "SEPARATOR", "VERTICAL");
    Ihandle* bar = IupHbox(title, separator, reset, IupFill(), nullptr);
    IupSetHandle(KOV_OutputActionbar, bar);
    IupSetAttributes(
        bar, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, MARGIN=0x4, GAP=10, NORMALIZESIZE=VERTICAL");
    Ihandle* viewBox = IupHbox(view, nullptr);
    IupSetHandle(KOV_OutputHbox, viewBox);
    IupSetAttributes(viewBox, "EXPAND=YES, ALIGNMENT=ALEFT, MARGIN=0x0, GAP=0");
    Ihandle* box = IupVbox(bar, viewBox, nullptr);
    IupSetHandle(KOV_OutputVbox, box);
    IupSetAttributes(box, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=0");
    return box;
}

void Output_setup()
{
    Ihandle* view = console();
    if (view == nullptr) {
        return;
    }
    // Code page 65001 puts the view in UTF-8 mode.
    Editor_send(view, SCI_SETCODEPAGE, 65001, 0);
    Editor_send(view, SCI_SETEOLMODE, SC_EOL_CRLF, 0);
    Editor_send(view, SCI_SETVIEWWS, 0, 0);
    // Long lines (paths, the engine's advice) wrap at the window's edge
    // between words, continued one step in, so that every line can be read
    // without scrolling sideways.
    Editor_send(view, SCI_SETWRAPMODE, SC_WRAP_WORD, 0);
    Editor_send(view, SCI_SETWRAPINDENTMODE, SC_WRAPINDENT_INDENT, 0);
    Editor_send(view, SCI_SETMARGINLEFT, 0, 10);
    Editor_send(view, SCI_SETMARGINRIGHT, 0, 10);
    Editor_send(view, SCI_SETTABWIDTH, 3, 0);
    Editor_send(view, SCI_SETUSETABS, 0, 0);
    Editor_send(view, SCI_SETINDENTATIONGUIDES, 0, 0);

    EditorPrefs* prefs = App_getEditorPrefs();
    Editor_applyStyle(view, prefs, 1, 1);
    if (lineNumbersShown()) {
        sizeNumberMargin(view);
    } else {
        Editor_send(view, SCI_SETMARGINWIDTHN, 0, 0);
        Editor_send(view, SCI_SETMARGINSENSITIVEN, 0, 0);
    }
    if (prefs != nullptr) {
        prefs->lineNumberWidth = static_cast<int>(Editor_send(view, SCI_GETMARGINWIDTHN, 0, 0));
    }

    // Wrapped lines never reach past the edge: no sideways scroll bar.
    Editor_send(view, SCI_SETHSCROLLBAR, 0, 0);
    Editor_send(view, SCI_USEPOPUP, 0, 0);
    // The main window's own Ctrl keys (file commands, copy, zoom) must reach
    // it while the console has the focus.
    for (const char* keys : {"mMnNoOsSpPzZyYxX", "cCvV0+-fFhHrRgG"}) {
        for (const char* k = keys; *k; ++k) {
            // Scintilla key definitions hold the key in the low word and the modifiers shifted
            // left by 16.
            Editor_send(view, SCI_CLEARCMDKEY, static_cast<uptr_t>(*k) + (SCMOD_CTRL << 16), 0);
        }
    }
    // The log keeps no undo history, so its growth is not duplicated in an undo buffer.
    Editor_send(view, SCI_EMPTYUNDOBUFFER, 0, 0);
    Editor_send(view, SCI_SETUNDOCOLLECTION, 0, 0);
    // Nothing watches the log's changes, and each change notification makes
    // the text control count the characters from the start of the text up
    // to the change (for accessibility): appends would grow slower with
    // every line the console holds. The log asks for no notifications.
    Editor_send(view, SCI_SETMODEVENTMASK, 0, 0);
    // Every write path in this file lifts read-only around its change and sets it again
    // afterwards.
    Editor_send(view, SCI_SETREADONLY, 1, 0);
}

void Output_appendText(Ihandle* view, const char* text, int mode) { appendText(view, text, mode); }

void Output_print(const char* text)
{
    Ihandle* view = console();
    if (view != nullptr) {
        style(view, appendText(view, text, 1), OutputStylePlain);
    }
}

int Output_printColored(const char* text)
{
    Ihandle* view = console();
    if (view == nullptr || text == nullptr) {
        return OutputStylePlain;
    }
    // Text made only of line breaks adds nothing and is reported as plain.
    const char* start = text + std::strspn(text, "\r\n");
    if (*start == '\0') {
        return OutputStylePlain;
    }
    // The style is chosen from the whole text, including any leading line breaks.
    int chosen = OutputText_styleOf(text);
    style(view, appendText(view, text, 1), chosen);
    return chosen;
}

void Output_clear()
{
    Ihandle* view = console();
    if (view == nullptr) {
        return;
    }
    Editor_send(view, SCI_SETREADONLY, 0, 0);
    Editor_send(view, SCI_CLEARALL, 0, 0);
    Editor_send(view, SCI_SETREADONLY, 1, 0);
    Output_updateResetButton();
}

long Output_getLength() { return static_cast<long>(Editor_send(console(), SCI_GETLENGTH, 0, 0)); }

void Output_updateResetButton()
{
    Ihandle* reset = IupGetHandle(KOV_OutputReset);
    if (console() == nullptr || reset == nullptr || IupGetHandle(KOV_OutputActionbar) == nullptr) {
        return;
    }
    // The button shows ON exactly while the console holds any text.
    const char* wanted = Output_getLength() > 0 ? "ON" : "OFF";
    const char* current = IupGetAttribute(reset, "VALUE");
    // The attribute is written only when the state changes.
    if (current == nullptr || std::strcmp(current, wanted) != 0) {
        IupSetAttribute(reset, "VALUE", wanted);
    }
}

int Output_onClear(Ihandle* item)
{
    // A null text in mode 0 takes appendText's clearing path, which calls Output_clear.
    appendText(consoleOf(item), nullptr, 0);
    return IUP_IGNORE;
}

int Output_onCopy(Ihandle* item)
{
    Ihandle* view = consoleOf(item);
    if (view && !Editor_send(view, SCI_GETSELECTIONEMPTY, 0, 0)) {
        Editor_send(view, SCI_COPY, 0, 0);
    }
    return IUP_IGNORE;
}

int Output_onSelectAll(Ihandle* item)
{
    Editor_send(consoleOf(item), SCI_SELECTALL, 0, 0);
    return IUP_IGNORE;
}

int Output_onZoomIn(Ihandle* item)
{
    Editor_send(consoleOf(item), SCI_ZOOMIN, 0, 0);
    return IUP_DEFAULT;
}

int Output_onZoomOut(Ihandle* item)
{
    Editor_send(consoleOf(item), SCI_ZOOMOUT, 0, 0);
    return IUP_DEFAULT;
}

int Output_onZoomReset(Ihandle* item)
{
    Editor_send(consoleOf(item), SCI_SETZOOM, 0, 0);
    return IUP_DEFAULT;
}

int Output_onButton(Ihandle* view, int button, int pressed, int x, int y, char* status)
{
    // Only the right button is handled: the menu opens on release, and both press and release
    // return IUP_IGNORE so the control does not act on them itself.
    if (button != IUP_BUTTON3) {
        return IUP_DEFAULT;
    }
    if (!pressed) {
        Output_contextMenu();
    }
    return IUP_IGNORE;
}

int Output_onMarginClick(Ihandle* view, int margin, int line, char* status)
{
    Document* document = App_getDocument();
    // Clicks with no open document or an empty console are ignored.
    if (view != console() || document == nullptr || Output_getLength() <= 0) {
        return IUP_IGNORE;
    }
    // In IUP's status string the third character is '1' while the left button is down, so only
    // left clicks select a line.
    if (status == nullptr || std::strlen(status) < 3 || status[2] != '1') {
        return IUP_DEFAULT;
    }
    if (margin == 0 && line >= 0 && line < Editor_send(view, SCI_GETLINECOUNT, 0, 0)) {
        long start = Editor_send(view, SCI_POSITIONFROMLINE, line, 0);
        long end = Editor_send(view, SCI_POSITIONFROMLINE, line + 1, 0);
        // The last line has no following line start, so its selection ends at the line's end
        // instead.
        if (end <= start) {
            end = Editor_send(view, SCI_GETLINEENDPOSITION, line, 0);
        }
        Editor_send(view, SCI_SETSELECTIONSTART, start, 0);
        Editor_send(view, SCI_SETSELECTIONEND, end, 0);
    }
    return IUP_DEFAULT;
}
