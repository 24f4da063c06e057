// The handlers behind the Run, Options and Help menus, the action bar and
// the function keys: run, stop and plot, the output options kept in the
// device, the canvas colour mode, the console keys, help, the built-in
// examples, the About box and the sibling tools.
#include <cstring>
#include <string>

#include "App.h"
#include "ChildReaper.h"
#include "guiCommon.h"
#include "DeviceCanvas.h"
#include "EditorLaunch.h"
#include "FileNames.h"
#include "Output.h"
#include "WindowMain.h"
#include "device.h"
#include "document.h"
#include "iupScintillaMessages.h"
#include "kovbase.h"
#include "kovProcess.h"
#include "kovragui.h"
#include "settings.h"
#include "kovraHandles.h"
#include "sourceRules.h"
#include "words.h"

namespace {

// Returns the open document's device, or null when no document is open or it has no device. Each
// option handler below tests this result, so a missing document and a missing device are handled
// the same way.
Device* currentDevice()
{
    Document* document = App_getDocument();
    return document ? document->device : nullptr;
}

// The zero-filled buffer means the returned string is empty whenever Device_getCommandValueText
// writes nothing into it.
std::string commandValue(Device* device, const char* key)
{
    char text[PARAM_VALUE_SIZE] = {};
    Device_getCommandValueText(device, key, text);
    return text;
}

// Works the same way as commandValue, but reads the Numeric section of the device.
std::string numericValue(Device* device, const char* key)
{
    char text[PARAM_VALUE_SIZE] = {};
    Device_getNumericValueText(device, key, text);
    return text;
}

// What a switch of the Command or Numeric section means to the simulator:
// "Yes", "No", or "" for a word it does not take.
std::string switchMeaning(const char* key, const std::string& value)
{
    return Word_meaningOf(key, value.c_str());
}

// Stores a value of the device's Command or Numeric section and marks the
// document modified when the record changed.
void storeOption(bool numeric, const char* key, const char* value)
{
    // Every caller in this file has already found a device before calling here, so the device is
    // not tested for null again.
    Device* device = currentDevice();
    int changed = 0;
    if (numeric) {
        Device_setNumericParam(device, key, value, nullptr, &changed, 0);
    } else {
        Device_setCommandParam(device, key, value, nullptr, &changed, 0);
    }
    // The modified mark is set only when the setter reports a change. Storing the value the record
    // already holds therefore leaves the mark as it was.
    if (changed) {
        Document_setModified(App_getDocument(), 1);
    }
}

bool consoleFocused()
{
    // The null test matters because IupGetHandle also gives null for an unregistered console.
    // Without it, no focus at all would count as the console being focused.
    return IupGetFocus() != nullptr && IupGetFocus() == IupGetHandle(KOV_Output);
}

// When the console lacks focus, IUP_CONTINUE lets the key go on to its other handlers. Otherwise
// the action runs on the console and IUP_IGNORE stops the key there.
int onConsole(void (*action)(Ihandle*))
{
    if (!consoleFocused()) {
        return IUP_CONTINUE;
    }
    action(IupGetHandle(KOV_Output));
    return IUP_IGNORE;
}

void setCheck(const char* name, bool on)
{
    // A menu item whose handle is not registered is skipped without notice.
    if (Ihandle* ih = IupGetHandle(name)) {
        IupSetAttribute(ih, "VALUE", on ? "ON" : "OFF");
    }
}

}  // namespace

namespace {
// This is a copy of the installed calls. runnerInstalled is true only when all four of start,
// stop, plot and isRunning were given, so no handler ever calls through an empty pointer.
RunnerCalls installedRunner{};
bool runnerInstalled = false;
}  // namespace

// A null pointer, or a set missing any of the four calls, uninstalls the runner and empties the
// copy. For example, calls with plot null give runnerInstalled false, WindowMain_runner returns
// null, and Run and Plot go inactive in the Run menu.
void WindowMain_setRunner(const RunnerCalls* calls)
{
    runnerInstalled =
        calls != nullptr && calls->start && calls->stop && calls->plot && calls->isRunning;
    installedRunner = runnerInstalled ? *calls : RunnerCalls{};
}

const RunnerCalls* WindowMain_runner() { return runnerInstalled ? &installedRunner : nullptr; }

bool WindowMain_isRunLive(Document* document)
{
    // Gives false when no runner is installed, without calling isRunning.
    return document != nullptr && runnerInstalled && installedRunner.isRunning(document) != 0;
}

// Results count only when all of these hold: the lowest bit of results.flags is set, there is at
// least one mesh point, the document has a file name, and runDocumentPath equals that name.
// Results run under one path no longer count once the file is saved under another.
bool WindowMain_hasResults(const Document* document)
{
    return document != nullptr && (document->results.flags & 0x01) != 0 &&
           document->results.meshPoints > 0 && document->filename[0] != '\0' &&
           std::strcmp(document->runDocumentPath, document->filename) == 0;
}

int WindowMain_onRun(Ihandle*)
{
    Document* document = App_getDocument();
    if (document == nullptr) {
        return IUP_DEFAULT;
    }
    kovraShowInfo("", 0, 9);
    // The fields are committed first, with redraw and report set. A refused value or a broken rule
    // makes applyFields return 0, so no run starts and the refusal stays shown.
    if (WindowMain_applyFields(1, 1)) {
        // The engine would refuse the device's sources: said before a run,
        // also for a file saved so by another program.
        if (const std::string conflict = Device_sourceConflict(document->device);
            !conflict.empty()) {
            // The conflict is shown in the status line and also printed to the console as one line
            // prefixed with [ERROR].
            const std::string text = "Cannot run: " + conflict;
            kovraShowInfo(text.c_str(), 0, 1);
            Output_printColored(("[ERROR]   " + text + "\n").c_str());
            return IUP_DEFAULT;
        }
        // Without a runner, a click only applies the fields.
        if (const RunnerCalls* runner = WindowMain_runner()) {
            runner->start(document);
        }
    }
    return IUP_DEFAULT;
}

int WindowMain_onStop(Ihandle*)
{
    Document* document = App_getDocument();
    // Without a document or a runner the click does nothing, and nothing is said.
    if (document == nullptr || WindowMain_runner() == nullptr) {
        return IUP_DEFAULT;
    }
    // A request that cannot be made is said: without a run, or before the
    // simulator has named the file that carries the request.
    if (!WindowMain_isRunLive(document)) {
        kovraShowInfo("Nothing to stop: no simulation is running", 0, 0);
    } else if (!WindowMain_runner()->stop(document)) {
        kovraShowInfo("Cannot stop yet: the simulator is still starting; try again in a moment", 0,
                      1);
    }
    return IUP_DEFAULT;
}

int WindowMain_onPlot(Ihandle*)
{
    Document* document = App_getDocument();
    if (document != nullptr && WindowMain_runner() != nullptr) {
        // This handler does not test WindowMain_hasResults itself. Only onRunMenuOpen deactivates
        // the menu item when there are no results.
        WindowMain_runner()->plot(document, 0);
    }
    return IUP_DEFAULT;
}

int WindowMain_onRunMenuOpen(Ihandle*)
{
    Document* document = App_getDocument();
    if (document == nullptr) {
        return IUP_DEFAULT;
    }
    // Busy counts a live run, and also any global IDLE_ACTION set in IUP. Plot is offered only
    // when the program is not busy and results match the current file.
    bool busy = WindowMain_isRunLive(document) || IupGetFunction("IDLE_ACTION") != nullptr;
    bool plot = !busy && WindowMain_hasResults(document);
    auto active = [](const char* name, bool on) {
        if (Ihandle* ih = IupGetHandle(name)) {
            IupSetAttribute(ih, "ACTIVE", on ? "YES" : "NO");
        }
    };
    // Run needs a runner and no busy state. Stop is active whenever the program is busy.
    const bool runner = WindowMain_runner() != nullptr;
    active(KOV_RunRun, runner && !busy);
    active(KOV_RunStop, busy);
    active(KOV_RunPlot, runner && plot);
    Ihandle* console = IupGetHandle(KOV_Output);
    if (Ihandle* clear = IupGetHandle(KOV_RunClear)) {
        // The console's Ihandle pointer is stored on the Clear item, under the attribute named
        // KOV_Output, each time the menu opens.
        IupSetAttribute(clear, KOV_Output, reinterpret_cast<char*>(console));
    }
    // Clear is active only while the console holds text, measured with Scintilla's SCI_GETLENGTH.
    active(KOV_RunClear,
           console != nullptr && IupScintillaSendMessage(console, SCI_GETLENGTH, 0, 0) > 0);
    return IUP_DEFAULT;
}

int WindowMain_onOptionsOutDir(Ihandle*)
{
    Device* device = currentDevice();
    kovraShowInfo("", 0, 9);
    // The question is asked only when the device already has a Command.OutDir record. Otherwise
    // the handler returns without asking.
    if (device == nullptr || Device_findCommandParam(device, "Command.OutDir") == nullptr) {
        return IUP_DEFAULT;
    }
    int answer = kovraAskQuestion("Manually select the output directory?", "Output Directory", 5,
                                  KOV_WindowMain);
    // Answer 5 leaves the setting unchanged and answer 4 stores an empty OutDir. Any other answer
    // opens the folder chooser.
    if (answer == 5) {
        return IUP_DEFAULT;
    }
    if (answer == 4) {
        storeOption(false, "Command.OutDir", "");
        return IUP_DEFAULT;
    }
    Ihandle* chooser = IupFileDlg();
    IupSetAttribute(chooser, "PARENTDIALOG", KOV_WindowMain);
    IupSetAttribute(chooser, "DIALOGTYPE", "DIR");
    IupSetAttribute(chooser, "TITLE", "Select Output Directory");
    // The chooser starts in the folder currently stored in the device.
    IupSetStrAttribute(chooser, "DIRECTORY", commandValue(device, "Command.OutDir").c_str());
    IupPopup(chooser, IUP_CENTERPARENT, IUP_CENTERPARENT);
    // A cancelled chooser gives STATUS -1 and stores nothing.
    if (IupGetInt(chooser, "STATUS") != -1 && IupGetAttribute(chooser, "VALUE") != nullptr) {
        std::string folder = IupGetAttribute(chooser, "VALUE");
        storeOption(false, "Command.OutDir", folder.c_str());
    }
    // The chooser is created on each call and destroyed here after it closes.
    IupDestroy(chooser);
    return IUP_DEFAULT;
}

int WindowMain_onOutDirHighlight(Ihandle*)
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    // currentDevice is null whenever the document is null, so this one test also covers the
    // document used below.
    if (device == nullptr) {
        return IUP_DEFAULT;
    }
    std::string outDir =
        FileNames_folderBesideDocument(commandValue(device, "Command.OutDir"), document->filename);
    // An empty path is never looked up and counts as a folder that does not exist.
    std::string text =
        FileNames_outputFolderText(outDir, !outDir.empty() && kov_dirExistsA(outDir.c_str()) == 1,
                                   document->filename, Document_fileExists(document) == 1);
    kovraShowInfo(text.c_str(), 0, 0);
    return IUP_DEFAULT;
}

int WindowMain_onOptionsSaveFull(Ihandle*)
{
    if (Device* device = currentDevice()) {
        // Stores "No" when the simulator reads the current value as Yes, and "Yes" otherwise. So a
        // value it does not take, whose meaning is "", becomes Yes. The date option below instead
        // leaves such a value alone.
        storeOption(
            true, "Numeric.SaveFull",
            switchMeaning("Numeric.SaveFull", numericValue(device, "Numeric.SaveFull")) == "Yes"
                ? "No"
                : "Yes");
    }
    // The checks are refreshed even when there is no device.
    WindowMain_updateOptionChecks();
    return IUP_DEFAULT;
}

int WindowMain_onOptionsDirDate(Ihandle*)
{
    // A value the simulator takes for neither is left for the user to mend.
    if (Device* device = currentDevice()) {
        // For example, a meaning of "" matches neither branch, so nothing is stored and the check
        // is refreshed as off.
        const std::string meaning =
            switchMeaning("Command.OutDirDate", commandValue(device, "Command.OutDirDate"));
        if (meaning == "Yes") {
            storeOption(false, "Command.OutDirDate", "No");
        } else if (meaning == "No") {
            storeOption(false, "Command.OutDirDate", "Yes");
        }
    }
    WindowMain_updateOptionChecks();
    return IUP_DEFAULT;
}

int WindowMain_onOptionsPlot(Ihandle*)
{
    if (Document* document = App_getDocument()) {
        // Any value other than 1 becomes 1, so after one toggle plotAfterRun holds only 0 or 1.
        document->plotAfterRun = document->plotAfterRun == 1 ? 0 : 1;
    }
    WindowMain_updateOptionChecks();
    return IUP_DEFAULT;
}

void WindowMain_updateOptionChecks()
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    // A non-null device implies a document, so document is not tested again before plotAfterRun is
    // read below.
    if (device == nullptr) {
        return;
    }
    // On as the simulator reads the value.
    setCheck(
        KOV_OptionsDirDate,
        switchMeaning("Command.OutDirDate", commandValue(device, "Command.OutDirDate")) == "Yes");
    setCheck(KOV_OptionsSaveFull,
             switchMeaning("Numeric.SaveFull", numericValue(device, "Numeric.SaveFull")) == "Yes");
    setCheck(KOV_OptionsPlot, document->plotAfterRun == 1);
}

int WindowMain_onOptionsMenuOpen(Ihandle*)
{
    // Refreshing on each opening keeps the checks in step with values changed since the menu was
    // last shown.
    WindowMain_updateOptionChecks();
    return IUP_DEFAULT;
}

int WindowMain_onColorize(Ihandle* item)
{
    Settings* settings = App_getSettings();
    if (settings == nullptr || item == nullptr) {
        return IUP_DEFAULT;
    }
    // mode is a reference, so the assignments below write straight into the settings.
    int& mode = settings->DeviceColorize;
    // Choosing the mode that is on already goes back to doping colours.
    if (item == IupGetHandle(KOV_OptionsColorizeN)) {
        mode = COLORIZE_DOPING;
    } else if (item == IupGetHandle(KOV_OptionsColorizeEg)) {
        // For example, with the mode at bandgap, Eg gives doping and a second Eg gives bandgap
        // again. The doping item does not toggle: it always sets doping.
        mode = mode == COLORIZE_BANDGAP ? COLORIZE_DOPING : COLORIZE_BANDGAP;
    } else if (item == IupGetHandle(KOV_OptionsColorizeMesh)) {
        mode = mode == COLORIZE_MESH ? COLORIZE_DOPING : COLORIZE_MESH;
    } else if (item == IupGetHandle(KOV_OptionsColorizeNone)) {
        mode = mode == COLORIZE_NONE ? COLORIZE_DOPING : COLORIZE_NONE;
    }
    // An item matching none of the four leaves the mode as it was, but the settings are still
    // marked changed and the canvas redrawn.
    Settings_changed();
    DeviceCanvas_redraw();
    return IUP_DEFAULT;
}

int WindowMain_onColorizeMenuOpen(Ihandle*)
{
    Settings* settings = App_getSettings();
    if (settings == nullptr) {
        return IUP_DEFAULT;
    }
    // Exactly one check is on for each of the four modes. A mode outside them leaves all four off.
    setCheck(KOV_OptionsColorizeN, settings->DeviceColorize == COLORIZE_DOPING);
    setCheck(KOV_OptionsColorizeEg, settings->DeviceColorize == COLORIZE_BANDGAP);
    setCheck(KOV_OptionsColorizeMesh, settings->DeviceColorize == COLORIZE_MESH);
    setCheck(KOV_OptionsColorizeNone, settings->DeviceColorize == COLORIZE_NONE);
    return IUP_DEFAULT;
}

// Each console key acts only while the console has focus. Elsewhere the key passes on unchanged.
int WindowMain_onConsoleCopy(Ihandle*) { return onConsole(Editor_copy); }
int WindowMain_onConsoleZoomIn(Ihandle*) { return onConsole(Editor_zoomIn); }
int WindowMain_onConsoleZoomOut(Ihandle*) { return onConsole(Editor_zoomOut); }
int WindowMain_onConsoleZoomReset(Ihandle*) { return onConsole(Editor_zoomReset); }

int WindowMain_onHelp(Ihandle*)
{
    const char* help = IupGetGlobal(KOV_HelpFilenameSimulator);
    // A missing or empty help global gives a message box. A missing file or a failed viewer is
    // said only in the status line.
    if (help == nullptr || help[0] == '\0') {
        kovraShowMessage("Cannot show help contents: PDF file not found", "KovraDevice", 2,
                         KOV_WindowMain);
        return IUP_DEFAULT;
    }
    if (kov_fileExistsA(help) != 1) {
        std::string text = std::string("Cannot show help contents: ") + help + " not found";
        kovraShowInfo(text.c_str(), 0, 1);
        return IUP_DEFAULT;
    }
    if (IupHelp(help) < 0) {
        std::string text = std::string("Cannot show help contents: no viewer opens ") + help;
        kovraShowInfo(text.c_str(), 0, 1);
    }
    return IUP_DEFAULT;
}

int WindowMain_onExample(Ihandle* item)
{
    const char* attribute = item ? IupGetAttribute(item, KOV_ExampleId) : nullptr;
    int id = -1;
    // Only ids 0 to 3 are taken. For example, "2" opens example 2, while "7", a non-number or a
    // missing attribute does nothing.
    if (attribute == nullptr || std::sscanf(attribute, "%d", &id) != 1 || id < 0 || id > 3) {
        return IUP_DEFAULT;
    }
    kovraShowInfo("", 0, 9);
    // Document_canClose is given two messages: one for a running simulation and one for unsaved
    // changes.
    if (Document_canClose("Cannot create document while simulation is running...",
                          "Device modified. Proceed anyway?", "KovraDevice")) {
        // KOV_WindowMainFileOpening is 1 only while Document_create runs, and it is reset to 0
        // right after.
        IupSetInt(nullptr, KOV_WindowMainFileOpening, 1);
        Document_create(nullptr, ExampleTable, id);
        IupSetInt(nullptr, KOV_WindowMainFileOpening, 0);
    }
    return IUP_DEFAULT;
}

int WindowAbout_show(Ihandle*)
{
    // Only one About box exists at a time. A registered one is shown again rather than built anew.
    if (Ihandle* existing = IupGetHandle(KOV_WindowAbout)) {
        IupShow(existing);
        return IUP_DEFAULT;
    }
    Ihandle* name = IupLabel("KovraDevice");
    IupSetAttribute(name, "FONTSTYLE", "Bold");
    std::string versionText =
        std::string("Version ") + KOVRA_GUI_VERSION + " Build " + KOVRA_GUI_BUILD + KOVRA_RELEASE;
    Ihandle* version = IupLabel(versionText.c_str());
    Ihandle* about = IupLabel("The device editor of the Kovra suite: one-dimensional simulation\n"
                              "of solar cells and photodetectors (drift-diffusion, Poisson).");
    Ihandle* terms =
        IupLabel("Provided as it is, without warranty of any kind. Results are for study and\n"
                 "design work and must be checked before any use that depends on them.");
    Ihandle* ok = IupButton("OK", nullptr);
    // The OK button gets a handle name so that DEFAULTENTER below can refer to it.
    IupSetHandle(KOV_WindowAbout_OK, ok);
    IupSetAttributes(ok, "ALIGNMENT=ACENTER, SIZE=48x");
    IupSetCallback(ok, "ACTION", WindowAbout_close);
    Ihandle* buttons = IupHbox(IupFill(), ok, nullptr);
    Ihandle* box = IupVbox(name, version, about, terms, buttons, nullptr);
    IupSetAttributes(box, "MARGIN=16x12, GAP=8");
    Ihandle* dialog = IupDialog(box);
    IupSetAttributes(dialog, "RESIZE=NO, MAXBOX=NO, MINBOX=NO, MINSIZE=120x80");
    IupSetAttribute(dialog, "TITLE", "About KovraDevice");
    if (Ihandle* main = IupGetHandle(KOV_WindowMain)) {
        IupSetStrAttribute(dialog, "ICON", IupGetAttribute(main, "ICON"));
    }
    IupSetAttribute(dialog, "PARENTDIALOG", KOV_WindowMain);
    // Enter presses OK; Escape is the close box (both close the box).
    IupSetAttribute(dialog, "DEFAULTENTER", KOV_WindowAbout_OK);
    IupSetCallback(dialog, "CLOSE_CB", WindowAbout_close);
    // This registration is what the test at the top finds, and WindowAbout_close removes it again.
    Dialog_register(KOV_WindowAbout, dialog);
    IupShowXY(dialog, IUP_CENTERPARENT, IUP_CENTERPARENT);
    return IUP_DEFAULT;
}

int WindowAbout_close(Ihandle*)
{
    Ihandle* dialog = IupGetHandle(KOV_WindowAbout);
    if (dialog == nullptr) {
        return IUP_DEFAULT;
    }
    // The handle is unregistered before the dialog is destroyed, so KOV_WindowAbout never names a
    // destroyed dialog.
    Dialog_register(KOV_WindowAbout, nullptr);
    IupDestroy(dialog);
    // Returning IUP_IGNORE from CLOSE_CB keeps IUP from closing the dialog itself, since it is
    // already destroyed.
    return IUP_IGNORE;
}

int WindowMain_onTool(Ihandle* item)
{
    static const struct {
        const char* handle;
        const char* program;
    } tools[] = {{KOV_KovraTool_KovraEdit, "kovraedit"},
                 {KOV_KovraTool_KovraCalc, "KovraCalc"},
                 {KOV_KovraTool_KovraPlot, "kovraplot"},
                 {KOV_KovraTool_KovraDatabase, "kovradatabase"}};
    const char* binDir = IupGetGlobal(KOV_BinDir);
    kovraShowInfo("", 0, 9);  // an earlier refusal is not this start's
    for (const auto& tool : tools) {
        // Only the row whose handle is the clicked item is started. A null or unknown item starts
        // nothing.
        if (item == nullptr || item != IupGetHandle(tool.handle)) {
            continue;
        }
        // The bin directory and the program name are joined with no separator added between them.
        // Without a bin directory the path is empty, the file test below fails, and the refusal is
        // shown.
        std::string program = binDir ? std::string(binDir) + tool.program : std::string();
        std::string command = FileNames_toolCommand(binDir ? binDir : "", tool.program);
        const std::string refusal = std::string("Cannot start ") + tool.program;
        int pid = -1;
        if (command.empty() || kov_fileExistsA(program.c_str()) != 1) {
            kovraShowInfo(refusal.c_str(), 0, 1);
        } else if (std::strcmp(tool.handle, KOV_KovraTool_KovraEdit) == 0) {
            // kovraedit ends at once when it finds no text editor; the
            // launch watch reports that.
            EditorLaunch_open(program, "");
        } else if (!kov_spawnProcess(nullptr, 0, command.c_str(), &pid, nullptr, 0)) {
            kovraShowInfo(refusal.c_str(), 0, 1);
        } else {
            // After a successful spawn, ChildReaper_watch is called.
            ChildReaper_watch();
        }
        // At most one row matches, so the loop ends after handling it.
        break;
    }
    return IUP_DEFAULT;
}

// The name passed is the same one shown in this program's own titles and messages.
int WindowMain_onCheckUpdate(Ihandle* item) { return WindowMain_checkUpdate(item, "KovraDevice"); }
