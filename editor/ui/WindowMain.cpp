// Construction of the main dialog: its controls with their handle names and
// callbacks, the menu bar, the layer context menu and the 18 key bindings.
#include "WindowMain.h"

#include <cstdio>
#include <map>
#include <string>

#include "App.h"
#include "DeviceCanvas.h"
#include "DialogFrame.h"
#include "Output.h"
#include "document.h"
#include "kovbase.h"
#include "kovragui.h"
#include "settings.h"
#include "FileNames.h"
#include "RecentFiles.h"
#include "kovraHandles.h"

namespace {

// Function-local static map from dialog name to opener, created on first use. Registrations must
// happen before the window and menus are built: dialogItem and layerButton check it only at build
// time, and nothing in this file makes an inactive item active again.
std::map<std::string, DialogOpener>& openers()
{
    static std::map<std::string, DialogOpener> table;
    return table;
}

// Registers ih under a global handle name and returns it, so a control can be named inside a
// nested constructor call.
Ihandle* named(Ihandle* ih, const char* name)
{
    IupSetHandle(name, ih);
    return ih;
}

// Both handle and action are optional; a null value skips that step, which separators of behaviour
// like placeholders rely on.
Ihandle* item(const char* title, const char* handle, Icallback action)
{
    Ihandle* ih = IupItem(title, nullptr);
    if (handle != nullptr) {
        IupSetHandle(handle, ih);
    }
    if (action != nullptr) {
        IupSetCallback(ih, "ACTION", action);
    }
    return ih;
}

// An item, button or key that opens a parameter dialog carries the dialog's
// name; the one routine below opens it.
int openNamedDialog(Ihandle* ih)
{
    // An item without a KOV_Dialog attribute does nothing. The return is IUP_DEFAULT whether or
    // not a dialog opened.
    const char* dialog = IupGetAttribute(ih, KOV_Dialog);
    if (dialog != nullptr) {
        WindowMain_openDialog(dialog);
    }
    return IUP_DEFAULT;
}

// IupSetStrAttribute copies the dialog name, so a temporary string would be fine. The item is
// inactive when no opener is registered for the dialog at this moment.
Ihandle* dialogItem(const char* title, const char* handle, const char* dialog)
{
    Ihandle* ih = item(title, handle, openNamedDialog);
    IupSetStrAttribute(ih, KOV_Dialog, dialog);
    if (!WindowMain_hasDialog(dialog)) {
        IupSetAttribute(ih, "ACTIVE", "NO");
    }
    return ih;
}

// Only deletion checks for an open document here. Insert and move pass straight through, so those
// routines must cope with no document themselves.
int deleteLayerItem(Ihandle*)
{
    if (App_getDocument() != nullptr) {
        WindowMain_deleteLayer();
    }
    return IUP_DEFAULT;
}
int insertLayerItem(Ihandle*) { return WindowMain_insertLayer(); }
// Direction -1 moves the selected layer up the list and +1 moves it down; the sign is passed
// unchanged to WindowMain_moveLayer.
int moveUpItem(Ihandle*) { return WindowMain_moveLayer(-1); }
int moveDownItem(Ihandle*) { return WindowMain_moveLayer(+1); }

Ihandle* label(const char* title, const char* attributes)
{
    Ihandle* ih = IupLabel(title);
    IupSetAttributes(ih, attributes);
    return ih;
}

// Numeric text field of the right column. PARAMTIP holds the copied tip text that
// WindowMain_onParamFocus can read. Enter, via K_ANY, and losing focus are the two paths to
// WindowMain_onFieldKey and WindowMain_onFieldLeave.
Ihandle* valueField(const char* handle, const char* tip)
{
    Ihandle* ih = named(IupText(nullptr), handle);
    IupSetAttributes(ih, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, SIZE=84x");
    Dialog_takeWholeLines(ih);
    IupSetStrAttribute(ih, "PARAMTIP", tip);
    IupSetCallback(ih, "GETFOCUS_CB", WindowMain_onParamFocus);
    IupSetCallback(ih, "KILLFOCUS_CB", WindowMain_onFieldLeave);
    IupSetCallback(ih, "K_ANY", WindowMain_onFieldKey);
    return ih;
}

// SORT=NO keeps entries in the order they are added, so a list position matches the fill order,
// not alphabetical order.
Ihandle* dropdown(const char* handle)
{
    Ihandle* ih = named(IupList(nullptr), handle);
    IupSetAttributes(
        ih, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, SIZE=84x, SHOWIMAGE=NO, DROPDOWN=YES, SORT=NO");
    return ih;
}

// Always four children. The trailing nullptr ends IupHbox's variadic list, and GAP=20 with the
// same SIZE=84x on every child lines the label rows up with the field rows below.
Ihandle* row(Ihandle* a, Ihandle* b, Ihandle* c, Ihandle* d)
{
    Ihandle* box = IupHbox(a, b, c, d, nullptr);
    IupSetAttributes(box, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=20");
    return box;
}

// Same activation rule as dialogItem but as a push button. The handle name is optional, while the
// dialog name is always set.
Ihandle* layerButton(const char* title, const char* handle, const char* dialog)
{
    Ihandle* ih = IupButton(title, nullptr);
    if (handle != nullptr) {
        IupSetHandle(handle, ih);
    }
    IupSetAttributes(ih, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, SIZE=84x");
    IupSetStrAttribute(ih, KOV_Dialog, dialog);
    IupSetCallback(ih, "ACTION", openNamedDialog);
    if (!WindowMain_hasDialog(dialog)) {
        IupSetAttribute(ih, "ACTIVE", "NO");
    }
    return ih;
}

// All four source toggles share WindowMain_onLightSource, which must tell them apart by the toggle
// it receives.
Ihandle* lightToggle(const char* title, const char* handle)
{
    Ihandle* ih = named(IupToggle(title, nullptr), handle);
    IupSetAttributes(ih, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, SIZE=84x");
    IupSetCallback(ih, "ACTION", WindowMain_onLightSource);
    return ih;
}

// Stacks five blocks top to bottom: layer labels and fields, the four layer buttons, voltage
// labels and fields, the four light toggles, and the output area. Each label row sits directly
// over a field row of the same four widths.
Ihandle* buildRightColumn()
{
    const char* columnLabel = "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER:ABOTTOM, SIZE=84x";
    // The first label is blank so that the three captions sit over the value fields and not over
    // the layer dropdown.
    Ihandle* layerLabels =
        row(label("  ", columnLabel), label("Doping (1/cm3)", columnLabel),
            label("Thickness (um)", columnLabel), label("Bandgap (eV)", columnLabel));
    Ihandle* layerList = dropdown(KOV_WindowMain_LayerList);
    IupSetCallback(layerList, "ACTION", WindowMain_onLayerListAction);
    IupSetStrAttribute(layerList, "PARAMTIP", "Layer");
    IupSetCallback(layerList, "GETFOCUS_CB", WindowMain_onParamFocus);
    Ihandle* doping = valueField(KOV_WindowMain_Doping, "Doping (1/cm3)");
    // The cue text shows only while the doping field is empty, so an empty field reads as
    // intrinsic.
    IupSetAttribute(doping, "CUEBANNER", "Intrinsic");
    Ihandle* layerFields =
        row(layerList, doping, valueField(KOV_WindowMain_Thickness, "Thickness (um)"),
            valueField(KOV_WindowMain_Bandgap, "Bandgap (eV)"));
    Ihandle* layerBox = IupVbox(layerLabels, layerFields, nullptr);
    IupSetAttributes(layerBox, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=5");

    Ihandle* buttons =
        row(layerButton("Parameters...", KOV_WindowMain_LayerParam, KOV_WindowParam),
            layerButton("Doping...", KOV_WindowMain_LayerDoping, KOV_WindowDoping),
            layerButton("Mobility...", KOV_WindowMain_LayerMobility, KOV_WindowMobility),
            layerButton("Index...", KOV_WindowMain_LayerIndex, KOV_WindowIndex));

    Ihandle* voltageLabels = row(label(" ", columnLabel), label("Start (V)", columnLabel),
                                 label("End (V)", columnLabel), label("Step (V)", columnLabel));
    // The sweep dropdown takes the first column of the voltage row, like the layer list above it,
    // and reports choices to WindowMain_onVoltageSweep.
    Ihandle* sweep = dropdown(KOV_WindowMain_VoltageSweep);
    IupSetCallback(sweep, "ACTION", WindowMain_onVoltageSweep);
    Ihandle* voltageFields = row(sweep, valueField(KOV_WindowMain_VoltageStart, "Init (V)"),
                                 valueField(KOV_WindowMain_VoltageEnd, "End (V)"),
                                 valueField(KOV_WindowMain_VoltageStep, "Step (V)"));
    Ihandle* voltageBox = IupVbox(voltageLabels, voltageFields, nullptr);
    IupSetAttributes(voltageBox, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=5");

    Ihandle* light = row(lightToggle("Light, Mono", KOV_WindowMain_LightMono),
                         lightToggle("AM1.5", KOV_WindowMain_LightAM15),
                         lightToggle("Sweep <QE>", KOV_WindowMain_LightSweep),
                         lightToggle("File", KOV_WindowMain_LightFile));

    // Output_create runs here, inside WindowMain_create. Anything it registers exists only after
    // the main dialog has been built, which WindowMain_createMenubar depends on when it reads
    // KOV_Output.
    Ihandle* right = named(IupVbox(layerBox, buttons, voltageBox, light, Output_create(), nullptr),
                           KOV_RightBox);
    IupSetAttributes(right, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=5x10, GAP=16");
    return right;
}

// Device name field above the device canvas. EXPAND=VERTICAL keeps this column at its own width
// while the right column takes the spare horizontal space.
Ihandle* buildLeftColumn()
{
    Ihandle* name = named(IupText(nullptr), KOV_DeviceName);
    // RASTERSIZE is in pixels, unlike the SIZE values of the right column.
    IupSetAttributes(name, "RASTERSIZE=250x, ALIGNMENT=ACENTER");
    Dialog_takeWholeLines(name);
    IupSetAttribute(name, "PARAMTIP", "Device Name");
    IupSetAttribute(name, "CUEBANNER", "Device Name");
    IupSetCallback(name, "GETFOCUS_CB", WindowMain_onParamFocus);
    IupSetCallback(name, "KILLFOCUS_CB", WindowMain_onNameLeave);
    IupSetCallback(name, "K_ANY", WindowMain_onNameKey);
    Ihandle* left = IupVbox(name, DeviceCanvas_create(), nullptr);
    IupSetAttributes(left, "EXPAND=VERTICAL, ALIGNMENT=ACENTER, MARGIN=5x10, GAP=10");
    return left;
}

// ---- key bindings ---------------------------------------------------------------------
int keyNew(Ihandle* ih) { return WindowMain_onFileNew(ih); }
int keyOpen(Ihandle* ih) { return WindowMain_onFileOpen(ih); }
int keySave(Ihandle* ih) { return WindowMain_onFileSave(ih); }
// Shared by the six function-key handlers. It ignores the pressed control and always returns
// IUP_DEFAULT, whatever openDialog did.
int keyDialog(const char* name)
{
    WindowMain_openDialog(name);
    return IUP_DEFAULT;
}
int keyParam(Ihandle*) { return keyDialog(KOV_WindowParam); }
int keyDoping(Ihandle*) { return keyDialog(KOV_WindowDoping); }
int keyMobility(Ihandle*) { return keyDialog(KOV_WindowMobility); }
int keyIndex(Ihandle*) { return keyDialog(KOV_WindowIndex); }
int keyLight(Ihandle*) { return keyDialog(KOV_WindowLight); }
int keyVoltage(Ihandle*) { return keyDialog(KOV_WindowVoltage); }

// Exactly 18 bindings on the dialog itself. K_c is Ctrl and K_m is Alt, matching the "Ctrl+N" and
// "Alt+F4" hints in the menu titles. Keys for dialogs go through openDialog, so a dialog without
// an opener ignores its key.
void bindKeys(Ihandle* dialog)
{
    IupSetCallback(dialog, "K_cN", keyNew);
    IupSetCallback(dialog, "K_cO", keyOpen);
    IupSetCallback(dialog, "K_cS", keySave);
    IupSetCallback(dialog, "K_mF4", WindowMain_onClose);
    IupSetCallback(dialog, "K_F12", WindowMain_onRun);
    IupSetCallback(dialog, "K_mF12", WindowMain_onStop);
    IupSetCallback(dialog, "K_F1", WindowMain_onHelp);
    IupSetCallback(dialog, "K_mF1", WindowAbout_show);
    IupSetCallback(dialog, "K_F5", keyParam);
    IupSetCallback(dialog, "K_F6", keyDoping);
    IupSetCallback(dialog, "K_F7", keyMobility);
    IupSetCallback(dialog, "K_F8", keyIndex);
    IupSetCallback(dialog, "K_F10", keyLight);
    IupSetCallback(dialog, "K_F11", keyVoltage);
    // Ctrl+C is bound at dialog level to copy the console, not to a text field.
    IupSetCallback(dialog, "K_cC", WindowMain_onConsoleCopy);
    IupSetCallback(dialog, "K_cPlus", WindowMain_onConsoleZoomIn);
    IupSetCallback(dialog, "K_cMinus", WindowMain_onConsoleZoomOut);
    IupSetCallback(dialog, "K_c0", WindowMain_onConsoleZoomReset);
}

// ---- menus ----------------------------------------------------------------------------
Ihandle* recentMenu()
{
    Settings* settings = App_getSettings();
    Ihandle* menu = IupMenu(nullptr);
    Ihandle* lastOpen =
        item("Load last opened device at startup", KOV_FileRecent00, WindowMain_onFileRecent);
    // This toggle carries a fixed marker in KOV_RecentFilename in place of a path, which lets it
    // share WindowMain_onFileRecent with the file entries.
    IupSetAttribute(lastOpen, KOV_RecentFilename, "__File_Last_Open_Enable__");
    // The toggle is ON only when settings exist and the flag equals 1; any other value, or missing
    // settings, gives OFF.
    IupSetAttribute(lastOpen, "VALUE",
                    settings && settings->FileLastOpenEnable == 1 ? "ON" : "OFF");
    IupAppend(menu, lastOpen);
    IupAppend(menu, IupSeparator());
    // The number counts handle names from 1. For example, if three slots hold existing files, they
    // get handles 1 to 3 and the loop after them fills 4 up to SETTINGS_RECENT. With no settings,
    // every entry is a placeholder.
    int number = 1;
    if (settings != nullptr) {
        // Vanished files leave the list now, so the settings file forgets them too.
        // Files of the same name are told apart by their folders.
        const std::vector<std::string> titles = RecentFiles_listTitles(
            settings->FileRecent, [](const char* p) { return kov_fileExistsA(p) == 1; });
        for (int i = 0; i < SETTINGS_RECENT; ++i) {
            const char* path = settings->FileRecent[i];
            // Empty and vanished paths are skipped without using up a number, so the handle
            // numbers stay consecutive.
            if (path[0] == '\0' || kov_fileExistsA(path) != 1) {
                continue;
            }
            // snprintf bounds the name to 32 bytes and truncates rather than overflows.
            char handle[32];
            std::snprintf(handle, sizeof handle, KOV_FileRecent_FORMAT, number++);
            Ihandle* entry = item(titles[i].c_str(), handle, WindowMain_onFileRecent);
            IupSetStrAttribute(entry, KOV_RecentFilename, path);
            IupAppend(menu, entry);
        }
        // Pruning comes after the loop because both titles and the loop index the slots as they
        // were before any were removed.
        RecentFiles_prune(settings->FileRecent,
                          [](const char* p) { return kov_fileExistsA(p) == 1; });
    }
    for (; number <= SETTINGS_RECENT; ++number) {
        char handle[32];
        std::snprintf(handle, sizeof handle, KOV_FileRecent_FORMAT, number);
        Ihandle* entry = item("Recent Device", handle, WindowMain_onFileRecent);
        // Placeholders get a null file name and are inactive, so they cannot be chosen until a
        // later rebuild fills them.
        IupSetAttribute(entry, KOV_RecentFilename, nullptr);
        IupSetAttribute(entry, "ACTIVE", "NO");
        IupAppend(menu, entry);
    }
    IupSetCallback(menu, "OPEN_CB", WindowMain_onRecentMenuOpen);
    return menu;
}

// At most four templates; the loop stops early at the first entry whose id is negative. The loop
// index, not TemplateTable[id].id, is stored as KOV_TemplateId and used in the handle name.
Ihandle* templateMenu()
{
    Ihandle* menu = IupMenu(nullptr);
    for (int id = 0; id < 4 && TemplateTable[id].id >= 0; ++id) {
        char handle[32];
        std::snprintf(handle, sizeof handle, KOV_Template_FORMAT, id);
        Ihandle* entry = item(TemplateTable[id].name, handle, WindowMain_onFileNewTemplate);
        IupSetInt(entry, KOV_TemplateId, id);
        IupAppend(menu, entry);
    }
    return menu;
}

// Shared by the layer context menu and the Device menu. Each call registers the same handle names
// again, and IupSetHandle then points each name at the most recently created item.
void appendLayerItems(Ihandle* menu)
{
    IupAppend(menu, item("Insert Layer", KOV_DeviceLayerInsert, insertLayerItem));
    IupAppend(menu, item("Move Layer Up", KOV_DeviceLayerMoveUp, moveUpItem));
    IupAppend(menu, item("Move Layer Down", KOV_DeviceLayerMoveDown, moveDownItem));
    IupAppend(menu, item("Delete Layer", KOV_DeviceLayerDelete, deleteLayerItem));
    // Text after the tab shows as the right-aligned shortcut. The F5 to F8 hints match bindKeys.
    IupAppend(menu, dialogItem("Layer Parameters...\tF5", KOV_DeviceLayerParam, KOV_WindowParam));
    IupAppend(menu, dialogItem("Material...", KOV_DeviceLayerMaterial, KOV_WindowMaterial));
    IupAppend(menu, dialogItem("Lattice...", KOV_DeviceLayerLattice, KOV_WindowLattice));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, dialogItem("Variables...", KOV_DeviceLayerVariable, KOV_WindowVariable));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, dialogItem("Doping...\tF6", KOV_DeviceLayerDoping, KOV_WindowDoping));
    IupAppend(menu, dialogItem("Traps...", KOV_DeviceLayerTrap, KOV_WindowTrap));
    IupAppend(menu, dialogItem("Urbach Tail...", KOV_DeviceLayerUrbach, KOV_WindowUrbach));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, dialogItem("Mobility...\tF7", KOV_DeviceLayerMobility, KOV_WindowMobility));
    IupAppend(menu, dialogItem("Index...\tF8", KOV_DeviceLayerIndex, KOV_WindowIndex));
}

// The OPEN_CB goes on the inner menu, not the submenu element. A null callback leaves the menu
// without one.
Ihandle* submenu(const char* title, Ihandle* menu, Icallback open)
{
    if (open != nullptr) {
        IupSetCallback(menu, "OPEN_CB", open);
    }
    return IupSubmenu(title, menu);
}

}  // namespace

// A null name is ignored. Registering a name again replaces its opener, and a null opener makes
// the dialog count as absent.
void WindowMain_setDialogOpener(const char* dialogName, DialogOpener opener)
{
    if (dialogName != nullptr) {
        openers()[dialogName] = opener;
    }
}

int WindowMain_hasDialog(const char* dialogName)
{
    // A null name is treated as not found, so hasDialog returns 0 for it.
    auto found = dialogName ? openers().find(dialogName) : openers().end();
    return found != openers().end() && found->second != nullptr;
}

// std::map iterates in key order, so the names come out sorted by byte comparison. Names
// registered with a null opener are left out.
std::vector<std::string> WindowMain_dialogNames()
{
    std::vector<std::string> names;
    for (const auto& [name, opener] : openers()) {
        if (opener != nullptr) {
            names.push_back(name);
        }
    }
    return names;
}

int WindowMain_openDialog(const char* dialogName)
{
    if (!WindowMain_hasDialog(dialogName)) {
        return IUP_DEFAULT;
    }
    // Checking hasDialog first guarantees dialogName is not null before it is turned into a
    // std::string. The numeric dialog additionally needs an open document.
    if (std::string(dialogName) == KOV_WindowNumeric && App_getDocument() == nullptr) {
        return IUP_DEFAULT;
    }
    // operator[] only finds the existing entry here, since hasDialog confirmed it exists with a
    // non-null opener.
    openers()[dialogName]();
    return IUP_DEFAULT;
}

// Nests the left and right columns in a horizontal box, inside a vertical box, inside the dialog,
// naming each level. The window starts at the given pixel size and cannot shrink below 720x480.
Ihandle* WindowMain_create(int width, int height)
{
    Ihandle* split =
        named(IupHbox(buildLeftColumn(), buildRightColumn(), nullptr), KOV_CentralSplitBox);
    IupSetAttributes(split, "EXPAND=YES, ALIGNMENT=ATOP, MARGIN=10x6, GAP=10");
    Ihandle* mainBox = named(IupVbox(split, nullptr), KOV_WindowMainBox);
    IupSetAttributes(mainBox, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=0x2, GAP=0");
    Ihandle* dialog = named(IupDialog(mainBox), KOV_WindowMain);
    IupSetAttributes(
        dialog,
        "ALIGNMENT=CENTER, MARGIN=0x0, GAP=0, EXPAND=YES, RESIZE=YES, SHRINK=YES, MAXBOX=YES, "
        "MINSIZE=720x480");
    IupSetAttribute(dialog, "TITLE", "KovraDevice");
    // For example, width 1024 and height 768 give RASTERSIZE "1024x768".
    IupSetfAttribute(dialog, "RASTERSIZE", "%dx%d", width, height);
    IupSetStrAttribute(dialog, "ICON", Images_getName(180));
    // Closing the window, Alt+F4 and File > Exit all reach WindowMain_onClose.
    IupSetCallback(dialog, "CLOSE_CB", WindowMain_onClose);
    bindKeys(dialog);
    return dialog;
}

void WindowMain_createFileMenu(Ihandle* menu)
{
    IupAppend(menu, item("&New\tCtrl+N", KOV_FileNew, WindowMain_onFileNew));
    IupAppend(menu, IupSubmenu("New <Template>", templateMenu()));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, item("&Open\tCtrl+O", KOV_FileOpen, WindowMain_onFileOpen));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, item("&Save\tCtrl+S", KOV_FileSave, WindowMain_onFileSave));
    IupAppend(menu, item("Save As...", KOV_FileSaveAs, WindowMain_onFileSaveAs));
    IupAppend(menu, item("Reload", KOV_FileReload, WindowMain_onFileReload));
    Ihandle* setDefault = item("Set As &Default", KOV_FileDefault, WindowMain_onFileSetDefault);
    // HIGHLIGHT_CB runs when the pointer rests on the item, separately from ACTION.
    IupSetCallback(setDefault, "HIGHLIGHT_CB", WindowMain_onFileDefaultHighlight);
    IupAppend(menu, setDefault);
    IupAppend(menu, item("Reset Default", KOV_FileDefaultReset, WindowMain_onFileResetDefault));
    IupAppend(menu, item("Open With KovraEdit", KOV_FileReopen, WindowMain_onFileOpenInEditor));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, IupSubmenu("&Recent Files", recentMenu()));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, item("E&xit\tAlt+F4", KOV_FileExit, WindowMain_onClose));
}

// Returns null until the main dialog is registered and settings exist, so callers must check the
// result. Each call builds a new menu.
Ihandle* WindowMain_createLayerMenu()
{
    if (IupGetHandle(KOV_WindowMain) == nullptr || App_getSettings() == nullptr) {
        return nullptr;
    }
    Ihandle* menu = IupMenu(nullptr);
    appendLayerItems(menu);
    IupSetCallback(menu, "OPEN_CB", WindowMain_onLayerMenuOpen);
    return menu;
}

void WindowMain_createOptionsMenu(Ihandle* menu)
{
    Ihandle* outDir = item("Output &Directory...", KOV_OptionsOutDir, WindowMain_onOptionsOutDir);
    IupSetCallback(outDir, "HIGHLIGHT_CB", WindowMain_onOutDirHighlight);
    IupAppend(menu, outDir);
    IupAppend(menu, item("Save All Output", KOV_OptionsSaveFull, WindowMain_onOptionsSaveFull));
    IupAppend(menu,
              item("Recreate Output Directory", KOV_OptionsDirDate, WindowMain_onOptionsDirDate));
    IupAppend(menu, item("Plot Simulation Results", KOV_OptionsPlot, WindowMain_onOptionsPlot));
    IupAppend(menu, IupSeparator());
    // All four colorize items share WindowMain_onColorize, which must tell them apart by the item
    // it receives.
    Ihandle* colorize =
        IupMenu(item("Doping", KOV_OptionsColorizeN, WindowMain_onColorize),
                item("Bandgap", KOV_OptionsColorizeEg, WindowMain_onColorize),
                item("Mesh", KOV_OptionsColorizeMesh, WindowMain_onColorize),
                item("None", KOV_OptionsColorizeNone, WindowMain_onColorize), nullptr);
    IupAppend(menu, submenu("&Colorize using", colorize, WindowMain_onColorizeMenuOpen));
    IupAppend(menu, IupSeparator());
    // Even while active, this item opens nothing without a document, because openDialog refuses
    // the numeric dialog then.
    IupAppend(menu, dialogItem("Numeric...", KOV_OptionsNumeric, KOV_WindowNumeric));
}

void WindowMain_createToolsMenu(Ihandle* menu)
{
    IupAppend(menu, item("&Contents (PDF)\tF1", KOV_HelpContents, WindowMain_onHelp));
    Ihandle* examples = IupMenu(nullptr);
    // Same pattern as the template menu: at most four examples, stopping at the first negative id,
    // with the loop index stored as KOV_ExampleId.
    for (int id = 0; id < 4 && ExampleTable[id].id >= 0; ++id) {
        char handle[32];
        std::snprintf(handle, sizeof handle, KOV_Example_FORMAT, id);
        Ihandle* entry = item(ExampleTable[id].name, handle, WindowMain_onExample);
        IupSetInt(entry, KOV_ExampleId, id);
        IupAppend(examples, entry);
    }
    IupAppend(menu, IupSubmenu("&Examples", examples));
    IupAppend(menu, IupSeparator());
    Ihandle* tools =
        IupMenu(item("KovraEdit", KOV_KovraTool_KovraEdit, WindowMain_onTool),
                item("KovraCalc", KOV_KovraTool_KovraCalc, WindowMain_onTool),
                item("KovraPlot", KOV_KovraTool_KovraPlot, WindowMain_onTool),
                item("KovraDatabase", KOV_KovraTool_KovraDatabase, WindowMain_onTool), nullptr);
    IupAppend(menu, IupSubmenu("&Kovra Tools", tools));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, item("&Check for Update...", KOV_HelpUpdate, WindowMain_onCheckUpdate));
    IupAppend(menu, IupSeparator());
    IupAppend(menu, item("&About...\tAlt+F1", KOV_HelpAbout, WindowAbout_show));
}

// Does nothing unless the menu, its name, the main dialog and the settings all exist. It then
// names the menu and appends File, View, Device, Excitation, Run, Options and Help in that order.
// Only Excitation and Help get no open callback.
void WindowMain_createMenubar(Ihandle* menu, const char* name)
{
    if (menu == nullptr || name == nullptr || IupGetHandle(KOV_WindowMain) == nullptr ||
        App_getSettings() == nullptr) {
        return;
    }
    IupSetHandle(name, menu);

    Ihandle* file = IupMenu(nullptr);
    WindowMain_createFileMenu(file);
    IupAppend(menu, submenu("&File", file, WindowMain_onFileMenuOpen));

    Ihandle* statusbar = item("Statusbar", KOV_ViewStatusbar, WindowMain_onViewStatusbar);
    Ihandle* actionbar = item("Actionbar", KOV_ViewActionbar, WindowMain_onViewActionbar);
    IupAppend(menu,
              submenu("&View", IupMenu(statusbar, actionbar, nullptr), WindowMain_onViewMenuOpen));

    Ihandle* device = IupMenu(nullptr);
    // The Device menu reuses the layer items, so its handles replace those of a context menu built
    // earlier, and the same open callback serves both menus.
    appendLayerItems(device);
    IupAppend(device, IupSeparator());
    IupAppend(device, dialogItem("Temperature...", KOV_DeviceTemperature, KOV_WindowTemperature));
    IupAppend(device, dialogItem("Contacts...", KOV_DeviceContact, KOV_WindowContact));
    IupAppend(menu, submenu("&Device", device, WindowMain_onLayerMenuOpen));

    IupAppend(
        menu,
        IupSubmenu("&Excitation",
                   IupMenu(dialogItem("Light...\tF10", KOV_ExcitationLight, KOV_WindowLight),
                           dialogItem("Voltage...\tF11", KOV_ExcitationVoltage, KOV_WindowVoltage),
                           nullptr)));

    Ihandle* clear = item("&Clear Output", KOV_RunClear, Output_onClear);
    // The handle pointer itself is stored, not a copy of a string. It is read now, so
    // Output_onClear receives whatever is registered as KOV_Output when the menu bar is built, or
    // null if nothing is.
    IupSetAttribute(clear, KOV_Output, reinterpret_cast<char*>(IupGetHandle(KOV_Output)));
    Ihandle* run =
        IupMenu(item("&Run\tF12", KOV_RunRun, WindowMain_onRun),
                item("&Stop\tAlt+F12", KOV_RunStop, WindowMain_onStop), IupSeparator(),
                item("&Plot", KOV_RunPlot, WindowMain_onPlot), IupSeparator(), clear, nullptr);
    IupAppend(menu, submenu("&Run", run, WindowMain_onRunMenuOpen));

    Ihandle* options = IupMenu(nullptr);
    WindowMain_createOptionsMenu(options);
    IupAppend(menu, submenu("&Options", options, WindowMain_onOptionsMenuOpen));

    Ihandle* help = IupMenu(nullptr);
    WindowMain_createToolsMenu(help);
    IupAppend(menu, IupSubmenu("&Help", help));
}
