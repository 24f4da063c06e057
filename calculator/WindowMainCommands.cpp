// The commands of the calculator's menus, keys and action bar: edit, run,
// view and options, sessions, help and the title.
#include <cstring>
#include <string>
#include <vector>

#include "Console.h"
#include "Numpad.h"
#include "CalcSession.h"
#include "CalcState.h"
#include "WindowMain.h"
#include "guiCommon.h"
#include "kovragui.h"
#include "libkovra.h"
#include "kovraHandles.h"

namespace {

// True only when a parser exists and its busy flag is zero. Reset, save and open check this first,
// so they never act before a parser exists or while an evaluation runs.
bool parserIdle()
{
    const kov_Parser* parser = App_getParser();
    return parser != nullptr && parser->busy == 0;
}

// A menu item or an action-bar button works on the console wherever the
// focus was: the console takes it first.
Ihandle* focusedConsole()
{
    Ihandle* console = Console_get();
    if (console != nullptr) {
        IupSetFocus(console);
    }
    return console;
}

// Shows a modal file dialog over the main window, filtered to .kovracalc files. It returns the
// chosen path, or an empty string when the dialog was cancelled (STATUS -1) or gave no value.
std::string chooseFile(const char* type, const char* title)
{
    Ihandle* chooser = IupFileDlg();
    IupSetStrAttribute(chooser, "DIALOGTYPE", type);
    IupSetStrAttribute(chooser, "TITLE", title);
    IupSetAttribute(chooser, "EXTFILTER", "KovraCalc files|*.kovracalc|");
    IupSetAttribute(chooser, "PARENTDIALOG", KOV_WindowMain);
    IupPopup(chooser, IUP_CURRENT, IUP_CURRENT);
    const char* value = IupGetAttribute(chooser, "VALUE");
    // The path is copied into a std::string here because the dialog, with its attributes, is
    // destroyed on the next line.
    const std::string name = IupGetInt(chooser, "STATUS") != -1 && value != nullptr ? value : "";
    IupDestroy(chooser);
    return name;
}

}  // namespace

// A null text clears the status line. Nothing happens when no status label is registered under its
// handle name.
void WindowMain_showStatus(const char* text)
{
    if (Ihandle* status = IupGetHandle(KOV_WindowMain_Status)) {
        IupSetStrAttribute(status, "TITLE", text != nullptr ? text : "");
    }
}

// Sets the title to "KovraCalc - " followed by the parser's info, which is copied through a
// 64-byte buffer. It leaves the title alone while either the dialog or the parser is missing.
void WindowMain_updateTitle()
{
    Ihandle* dialog = IupGetHandle(KOV_WindowMain);
    kov_Parser* parser = App_getParser();
    if (dialog == nullptr || parser == nullptr) {
        return;
    }
    char info[64];
    kov_copyA(info, sizeof info, kov_ParserGetInfo(parser));
    IupSetStrAttribute(dialog, "TITLE", (std::string("KovraCalc - ") + info).c_str());
}

// Cut, copy, paste and the three zoom commands each focus the console and act on it. They return
// IUP_IGNORE, where the other commands return IUP_DEFAULT.
int WindowMain_onEditCut(Ihandle*)
{
    Console_cut(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onEditCopy(Ihandle*)
{
    Editor_copy(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onEditPaste(Ihandle*)
{
    Console_paste(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onZoomIn(Ihandle*)
{
    Editor_zoomIn(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onZoomOut(Ihandle*)
{
    Editor_zoomOut(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onZoomNormal(Ihandle*)
{
    Editor_zoomReset(focusedConsole());
    return IUP_IGNORE;
}

int WindowMain_onEditReset(Ihandle*)
{
    if (!parserIdle()) {
        return IUP_DEFAULT;
    }
    // The reset goes ahead only when the four-button question returns 3, the same answer
    // openSession takes as consent. The title is refreshed afterwards because it shows the
    // parser's info.
    if (kovraAskQuestion("Reset the calculations history and settings?", "KovraCalc", 4,
                         KOV_WindowMain) == 3) {
        kov_ParserReset(App_getParser());
        Console_clear(Console_get());
        WindowMain_updateTitle();
    }
    return IUP_DEFAULT;
}

int WindowMain_onRun(Ihandle*)
{
    Console_run(Console_get());
    return IUP_DEFAULT;
}

int WindowMain_onViewNumpad(Ihandle*)
{
    CalcSettings* settings = App_getSettings();
    if (settings == nullptr || IupGetHandle(KOV_WindowMainBox) == nullptr) {
        return IUP_DEFAULT;
    }
    // The keypad's registered handle is the only test of whether it is shown. The setting first
    // takes the wished state, then is overwritten with what happened: if Numpad_create leaves no
    // handle, viewNumpad ends at 0.
    const bool present = IupGetHandle(KOV_Numpad) != nullptr;
    settings->viewNumpad = present ? 0 : 1;
    if (present) {
        Numpad_destroy();
    } else {
        Numpad_create();
    }
    settings->viewNumpad = IupGetHandle(KOV_Numpad) != nullptr ? 1 : 0;
    // The minimum window size is recomputed because adding or removing the keypad changes what the
    // window must hold.
    WindowMain_updateMinimumSize();
    return IUP_DEFAULT;
}

int WindowMain_onViewTop(Ihandle*)
{
    Ihandle* dialog = IupGetHandle(KOV_WindowMain);
    CalcSettings* settings = App_getSettings();
    if (dialog == nullptr || settings == nullptr) {
        return IUP_DEFAULT;
    }
    const char* now = IupGetAttribute(dialog, "TOPMOST");
    const bool on = !(now != nullptr && std::strcmp(now, "YES") == 0);
    IupSetAttribute(dialog, "TOPMOST", on ? "YES" : "NO");
    // TOPMOST is read back after it is set, so the stored setting follows what the dialog reports
    // rather than what was asked. A null value counts as off.
    now = IupGetAttribute(dialog, "TOPMOST");
    settings->alwaysOnTop = now != nullptr && std::strcmp(now, "YES") == 0 ? 1 : 0;
    return IUP_DEFAULT;
}

int WindowMain_onOptionsColors(Ihandle*)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    if (prefs == nullptr) {
        return IUP_DEFAULT;
    }
    // The dialog's changes come back through the preferences' callbacks
    // (Console_setup); the keypad follows the default font's style.
    WindowColor_show(prefs, KOV_WindowMain, CONSOLE_COLOR_SLOTS, CONSOLE_COLOR_SLOT_COUNT);
    Numpad_update();
    Settings_publishColors(prefs);
    return IUP_DEFAULT;
}

int WindowMain_onOptionsSyntax(Ihandle*)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    if (prefs == nullptr) {
        return IUP_DEFAULT;
    }
    // Asks the console for the opposite of the current syntaxEnabled flag.
    Console_applyStyles(Console_get(), prefs, prefs->syntaxEnabled ? 0 : 1, 1);
    return IUP_DEFAULT;
}

// Returns 1 only when a file was written. A busy parser, an empty history, a cancelled dialog or a
// failed write each return 0; all but the first and the cancel leave a status message.
int WindowMain_saveSession()
{
    const kov_Parser* parser = App_getParser();
    if (!parserIdle()) {
        return 0;
    }
    // The parser is known to be non-null here, because parserIdle returned true.
    if (parser->count < 1) {
        WindowMain_showStatus("Nothing to save: no line has been evaluated yet");
        return 0;
    }
    const std::string name = CalcSession_fileName(chooseFile("SAVE", "Save file").c_str());
    if (name.empty()) {
        return 0;
    }
    std::string reason;
    if (!CalcSession_save(name.c_str(), parser, &reason)) {
        WindowMain_showStatus(("Cannot save the session to '" + name + "': " + reason).c_str());
        return 0;
    }
    WindowMain_showStatus(("Session saved: '" + name + "'").c_str());
    return 1;
}

int WindowMain_openSession()
{
    kov_Parser* parser = App_getParser();
    if (!parserIdle()) {
        return 0;
    }
    // The question is asked only when lines have already been evaluated. With an empty history,
    // opening goes straight to the file dialog.
    if (parser->count > 0 &&
        kovraAskQuestion("Opening new session will reset history and settings.\nProceed anyway?",
                         "KovraCalc", 4, KOV_WindowMain) != 3) {
        return 0;
    }
    const std::string name = chooseFile("OPEN", "Open file");
    if (name.empty()) {
        return 0;
    }
    std::vector<std::string> lines;
    std::string reason;
    if (!CalcSession_read(name.c_str(), &lines, &reason)) {
        WindowMain_showStatus(("Cannot open the session '" + name + "': " + reason).c_str());
        return 0;
    }
    // As the question says: a session starts from a reset parser (no
    // variables, format real, radians), so its answers are the same
    // whatever was typed before it. Replayed into a cleared console, every
    // line and its answer appear in order, whatever the caret stood on.
    IupSetInt(nullptr, KOV_WindowMainFileOpening, 1);
    Ihandle* console = Console_get();
    Console_clear(console);
    kov_ParserReset(parser);
    size_t replayed = 0;
    for (const std::string& line : lines) {
        if (Console_execute(line.c_str(), console, parser, 0) != 1) {
            reason = "line " + std::to_string(replayed + 1) + " failed";
            break;
        }
        ++replayed;
    }
    IupSetInt(nullptr, KOV_WindowMainFileOpening, 0);
    WindowMain_updateTitle();
    // For example, "Session opened: 'a.kovracalc': 1 line replayed". The function returns 1 even
    // when a line failed, since the session was read and the console holds what replayed.
    std::string said = "Session opened: '" + name + "': " + std::to_string(replayed) +
                       (replayed == 1 ? " line" : " lines") + " replayed";
    if (!reason.empty()) {
        said += "; " + reason;  // a failing line, or the lines left out
    }
    WindowMain_showStatus(said.c_str());
    return 1;
}

int WindowMain_onHelpContents()
{
    const char* help = IupGetGlobal(KOV_HelpFilenameLua);
    // The help path comes from a global attribute. A missing, empty or nonexistent path gives a
    // status message instead of a call to IupHelp.
    if (help == nullptr || help[0] == '\0' || kov_fileExistsA(help) != 1) {
        WindowMain_showStatus("Cannot show help contents: PDF file not found");
        return 0;
    }
    // A result below 1 from IupHelp is reported as no PDF viewer. Only a result of 1 or more makes
    // the function return 1.
    if (IupHelp(help) < 1) {
        WindowMain_showStatus((std::string("No PDF viewer to open '") + help + "'").c_str());
        return 0;
    }
    return 1;
}
