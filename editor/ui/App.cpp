/*
 * Keeps the editor's single AppRecord behind a file-level pointer; App_create allocates it once
 * and App_free releases it, and each accessor gives null, 0 or nothing while there is no record.
 * App_create also passes a table of editor routines to Doc_setHooks, so the document layer reaches
 * windows, settings and file paths through those hooks; App_free clears the table last.
 * Settings_init publishes folders and settings-file names as IUP globals and then reads the
 * settings into the record. A byte copy in `written` lets Settings_changed write the file only
 * when the record differs. Dialog_register keeps a count of open dialogs in a global attribute,
 * which the canvas handlers read through Dialog_isShown.
 */
#include "App.h"

#include <cstring>
#include <string>

#include "appFolders.h"
#include "Dialogs.h"
#include "FileNames.h"
#include "Output.h"
#include "WindowMain.h"
#include "document.h"
#include "docHooks.h"
#include "kovbase.h"
#include "kovragui.h"
#include "layer.h"
#include "libkovra.h"
#include "settings.h"
#include "kovraHandles.h"

namespace {

// Null before App_create and once App_free has run. Every accessor below tests it first.
AppRecord* app = nullptr;
// The settings as the file holds them, to tell whether they changed since.
Settings written{};

// Callers pass a null buffer when there is no record, so the test is on app rather than on buffer.
// A null path zeroes all APP_PATH_SIZE bytes. Any other path is copied with the buffer size as its
// bound.
void setPath(char* buffer, const char* path)
{
    if (app == nullptr) {
        return;
    }
    if (path == nullptr) {
        std::memset(buffer, 0, APP_PATH_SIZE);
        return;
    }
    kov_copyA(buffer, APP_PATH_SIZE, path);
}

void showInfo(const char* text, int kind) { kovraShowInfo(text, 0, kind); }
void prepareMain() { WindowMain_prepare(); }
void updateTitle() { WindowMain_updateTitle(); }
void updateActionbar() { WindowMain_updateActionbar(); }
void updateSaveButton() { WindowMain_updateSaveButton(App_getDocument()); }
void fillLayerList() { WindowMain_fillLayerList(); }
void showLayer() { WindowMain_showLayer(); }
const char* appDir() { return IupGetGlobal(KOV_AppDir); }
// A null control never counts as focused.
int hasFocus(void* control) { return control != nullptr && IupGetFocus() == control; }
void showValue(void* control, const char* text)
{
    Ihandle* ih = static_cast<Ihandle*>(control);
    IupSetStrAttribute(ih, "VALUE", text);
    IupSetAttribute(ih, "CARET", "64");
}
void printColored(const char* text) { Output_printColored(text); }
// Does nothing unless the main window has a runner table with an end routine.
void endRun(Document* document, int kill)
{
    const RunnerCalls* runner = WindowMain_runner();
    if (runner != nullptr && runner->end != nullptr) {
        runner->end(document, kill);
    }
}

void installDocumentHooks()
{
    // Any hook not assigned below keeps its DocHooks{} value.
    DocHooks hooks{};
    // Every line the document library prints starts with its tag, and a
    // refused or clamped value must stand out like the engine's own errors.
    hooks.print = printColored;
    hooks.printColored = printColored;
    hooks.showInfo = showInfo;
    hooks.getDocument = App_getDocument;
    hooks.getSettings = App_getSettings;
    hooks.setDocument = App_setDocument;
    hooks.setVoltageFile = App_setVoltageFile;
    hooks.setLightFile = App_setLightFile;
    hooks.appDir = appDir;
    hooks.nextDocumentNumber = App_nextDocumentNumber;
    hooks.screenSize = getScreenSize;
    hooks.prepareMain = prepareMain;
    hooks.updateTitle = updateTitle;
    hooks.updateActionbar = updateActionbar;
    hooks.updateSaveButton = updateSaveButton;
    hooks.fillLayerList = fillLayerList;
    hooks.showLayer = showLayer;
    hooks.hasFocus = hasFocus;
    hooks.showValue = showValue;
    hooks.endRun = endRun;
    // The lambdas adapt the editor's routines to the hook signatures. voltageFile and lightFile,
    // for example, hand out the record's char buffers as const char*.
    hooks.applyTrapModel = [](Layer* layer) { WindowTrap_applyModel(layer); };
    hooks.deviceReplaced = Dialogs_rebindAll;
    hooks.voltageFile = []() -> const char* { return App_getVoltageFile(); };
    hooks.lightFile = []() -> const char* { return App_getLightFile(); };
    Doc_setHooks(&hooks);
}

}  // namespace

// A second call returns the existing record and does not install the hooks again.
AppRecord* App_create()
{
    if (app != nullptr) {
        return app;
    }
    app = static_cast<AppRecord*>(kov_MemoryAlloc(sizeof(AppRecord)));
    if (app == nullptr) {
        return nullptr;
    }
    // Zeroing leaves every pointer null and every path buffer an empty string. Only the counter
    // starts at 1.
    std::memset(app, 0, sizeof(AppRecord));
    app->documentCounter = 1;
    installDocumentHooks();
    return app;
}

// The settings and the scratch layer must be freed while app is still set, because both routines
// reach their pointers through it.
void App_free()
{
    if (app == nullptr) {
        return;
    }
    Settings_free();
    App_freeScratchLayer();
    kov_MemoryFreeT(&app);
    Doc_setHooks(nullptr);
}

Document* App_getDocument() { return app ? app->document : nullptr; }
Document* App_currentDocument() { return App_getDocument(); }
// Setting the document that is already current keeps its dialogs open. Any other document, null
// included, closes them first.
void App_setDocument(Document* document)
{
    if (app) {
        // Dialogs of a document that goes away close with it.
        if (app->document != document) {
            Dialogs_closeAll();
        }
        app->document = document;
    }
}
// Pre-increment: the counter starts at 1, so the first number handed out is 2.
// App_getDocumentNumber then reports the last number given, or 1 before any.
int App_nextDocumentNumber() { return app ? ++app->documentCounter : 0; }
int App_getDocumentNumber() { return app ? app->documentCounter : 0; }
Settings* App_getSettings() { return app ? app->settings : nullptr; }
EditorPrefs* App_getEditorPrefs() { return app ? app->editorPrefs : nullptr; }
// The run record belongs to the current document, not to the application record.
Runner* App_getRunRecord()
{
    Document* document = App_getDocument();
    return document ? document->runner : nullptr;
}

// Created on first use. If Layer_create fails, the pointer stays null and the next call tries
// again.
Layer* App_getScratchLayer()
{
    if (app == nullptr) {
        return nullptr;
    }
    if (app->scratchLayer == nullptr) {
        app->scratchLayer = Layer_create();
    }
    return app->scratchLayer;
}

// The pointer is set to null here whatever Layer_free does with it, so App_getScratchLayer makes a
// new layer next time.
void App_freeScratchLayer()
{
    if (app && app->scratchLayer) {
        Layer_free(&app->scratchLayer);
        app->scratchLayer = nullptr;
    }
}

// The getters return the record's own writable buffers, which stay valid until App_free.
char* App_getVoltageFile() { return app ? app->voltageFile : nullptr; }
char* App_getLightFile() { return app ? app->lightFile : nullptr; }
char* App_getMeshFile() { return app ? app->meshFile : nullptr; }
char* App_getGuessFile() { return app ? app->guessFile : nullptr; }
// With no record these pass a null buffer, and setPath returns before it would use it.
void App_setVoltageFile(const char* path) { setPath(app ? app->voltageFile : nullptr, path); }
void App_setLightFile(const char* path) { setPath(app ? app->lightFile : nullptr, path); }
void App_setMeshFile(const char* path) { setPath(app ? app->meshFile : nullptr, path); }
void App_setGuessFile(const char* path) { setPath(app ? app->guessFile : nullptr, path); }

// The path is the bin folder with "kovraedit" appended and no separator added, so the published
// folder must already end in one. A path of 1024 or more characters is refused rather than cut.
// The buffer is returned only when kov_fileExistsA gives exactly 1.
char* App_getEditorPath(char* buffer)
{
    const char* binDir = IupGetGlobal(KOV_BinDir);
    if (buffer == nullptr || binDir == nullptr || binDir[0] == '\0') {
        return nullptr;
    }
    std::string path = std::string(binDir) + "kovraedit";
    if (path.size() >= APP_PATH_SIZE) {
        return nullptr;
    }
    kov_copyA(buffer, APP_PATH_SIZE, path.c_str());
    return kov_fileExistsA(buffer) == 1 ? buffer : nullptr;
}

// A second call frees the earlier settings first. When AppFolders_get fails, nothing is published
// and configName stays empty.
void Settings_init()
{
    if (app == nullptr) {
        return;
    }
    Settings_free();
    AppFolders folders;
    std::string configName;
    if (AppFolders_get("KovraDevice", folders)) {
        IupSetStrGlobal(KOV_AppDir, folders.app.c_str());
        IupSetStrGlobal(KOV_BinDir, folders.bin.c_str());
        IupSetStrGlobal(KOV_DocDir, folders.doc.c_str());
        IupSetStrGlobal(KOV_ExpDir, folders.examples.c_str());
        // One settings file per user: read from and written to the same place.
        configName = folders.config + "kovradevice.kovr";
        IupSetStrGlobal(KOV_ConfigFilename, configName.c_str());
        IupSetStrGlobal(KOV_ConfigFilenameLocal, configName.c_str());
        IupSetStrGlobal(KOV_HelpFilenameSimulator, (folders.doc + "kovra_simulator.pdf").c_str());
        IupSetStrGlobal(KOV_HelpFilenameLua, (folders.doc + "kovra_lua.pdf").c_str());
    }
    // Both blocks are allocated before either is checked. If one fails, Settings_free releases
    // whichever was allocated and no file is read.
    app->settings = static_cast<Settings*>(kov_MemoryAlloc(sizeof(Settings)));
    app->editorPrefs = static_cast<EditorPrefs*>(kov_MemoryAlloc(sizeof(EditorPrefs)));
    if (app->editorPrefs != nullptr) {
        EditorPrefs_init(app->editorPrefs, 0);
    }
    if (app->settings == nullptr || app->editorPrefs == nullptr) {
        Settings_free();
        return;
    }
    // Zeroed, then defaults, then the file: values in the file override the defaults, and anything
    // it lacks keeps its default.
    std::memset(app->settings, 0, sizeof(Settings));
    Settings_setDefaults(app->settings);
    Config* config = Config_create();
    Settings_readConfig(config, configName.c_str(), app->settings);
    Config_destroy(&config);
    // The copy is taken after the read, so settings just loaded do not count as changed.
    std::memcpy(&written, app->settings, sizeof written);
}

// The file is written under both published names. The copy taken afterwards makes Settings_changed
// see no difference until the next edit.
void Settings_save()
{
    if (app == nullptr || app->settings == nullptr) {
        return;
    }
    Config* config = Config_create();
    Settings_writeConfig(config, IupGetGlobal(KOV_ConfigFilename),
                         IupGetGlobal(KOV_ConfigFilenameLocal), app->settings);
    Config_destroy(&config);
    std::memcpy(&written, app->settings, sizeof written);
}

// memcmp compares raw bytes, so any byte that differs from the last read or save causes a write.
void Settings_changed()
{
    if (app != nullptr && app->settings != nullptr &&
        std::memcmp(&written, app->settings, sizeof written) != 0) {
        Settings_save();
    }
}

void Settings_free()
{
    if (app == nullptr) {
        return;
    }
    kov_MemoryFreeT(&app->settings);
    kov_MemoryFreeT(&app->editorPrefs);
}

Ihandle* Iup_getHandle(const char* name) { return name ? IupGetHandle(name) : nullptr; }

// Returns 1 whenever the named handle exists. Focus is set only when focus is exactly 1.
int Iup_focusNamed(const char* name, int focus)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    Ihandle* ih = IupGetHandle(name);
    if (ih == nullptr) {
        return 0;
    }
    if (focus == 1) {
        IupSetFocus(ih);
    }
    return 1;
}

void Dialog_register(const char* name, Ihandle* dialog)
{
    // Open dialogs are counted, not flagged: with two open, closing one
    // keeps layer moves refused under the other.
    const bool known = name != nullptr && IupGetHandle(name) != nullptr;
    // The count is read before the handle changes. Re-registering a known name keeps the count.
    // Forgetting lowers it only for a known name with a positive count. Example: open A (0→1),
    // open B (1→2), register A again (2), forget A (1), forget A again (still 1, since A is no
    // longer known).
    int shown = IupGetInt(nullptr, KOV_WindowInput_Shown);
    IupSetHandle(name, dialog);
    if (dialog != nullptr) {
        IupSetInt(nullptr, KOV_WindowInput_Shown, known ? shown : shown + 1);
        // Opening a dialog stores the main window's fields first. Closing one restores the caret
        // of the focused text field.
        WindowMain_applyFields(0, 0);
    } else {
        IupSetInt(nullptr, KOV_WindowInput_Shown, known && shown > 0 ? shown - 1 : shown);
        WindowMain_restoreCaret();
    }
}

int Dialog_isShown() { return IupGetInt(nullptr, KOV_WindowInput_Shown); }

void WindowMain_restoreCaret()
{
    Ihandle* focus = IupGetFocus();
    // The output control is skipped; only other text controls get the caret set.
    if (focus != nullptr && focus != IupGetHandle(KOV_Output)) {
        const char* cls = IupGetClassName(focus);
        if (cls != nullptr && std::strcmp(cls, "text") == 0) {
            IupSetAttribute(focus, "CARET", "64");
        }
    }
}
