// The layer stack in the main window: selection, the layer list and the
// dialogs' layer lists, the layer commands (refused while a dialog is open),
// the window title, the action bar, the status bar and the recent-file list.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "App.h"
#include "CanvasState.h"
#include "DeviceCanvas.h"
#include "FileNames.h"
#include "LayerStack.h"
#include "WindowMain.h"
#include "device.h"
#include "deviceRules.h"
#include "document.h"
#include "kovbase.h"
#include "kovragui.h"
#include "settings.h"
#include "kovraHandles.h"

namespace {

// Null both when no document is open and when the document holds no device; the callers here treat
// the two cases alike.
Device* currentDevice()
{
    Document* document = App_getDocument();
    return document ? document->device : nullptr;
}

// Looked up by handle name on each call, so this is null before the list exists or after it is
// gone; the callers here check for that.
Ihandle* layerList() { return IupGetHandle(KOV_WindowMain_LayerList); }

// Moves only the highlight of the main layer list. The document's selection in canvasState is set
// separately by WindowMain_setSelection, so callers usually do both.
void setListValue(int n)
{
    if (Ihandle* list = layerList()) {
        IupSetInt(list, "VALUE", n);
    }
}

// Shown by commandLayerNumber when an open dialog blocks a layer command.
const char* const LAYERS_LOCKED =
    "Layers are not inserted, moved or deleted while a parameter dialog is open: close it first";

// All three must hold: no dialog shown, a device loaded and the main layer list present.
bool layerCommandsAllowed()
{
    return !Dialog_isShown() && currentDevice() != nullptr && layerList() != nullptr;
}

// One action-bar entry: an image number for Images_get, the handle name the button is registered
// under, and its ACTION callback. An image below 0 marks a vertical separator, whose handle and
// action are null.
struct ActionButton {
    int image;
    const char* handle;
    Icallback action;
};

// Dialog buttons carry the dialog's name in KOV_Dialog, set by WindowMain_createActionbar from
// dialogOfButton. A button without that attribute does nothing.
int openDialogButton(Ihandle* ih)
{
    const char* dialog = IupGetAttribute(ih, KOV_Dialog);
    return dialog ? WindowMain_openDialog(dialog) : IUP_DEFAULT;
}

// The confirmation and the checks are in WindowMain_deleteLayer. Its return value is dropped, and
// IUP_DEFAULT is returned either way.
int deleteButton(Ihandle*)
{
    if (App_getDocument() != nullptr) {
        WindowMain_deleteLayer();
    }
    return IUP_DEFAULT;
}
int insertButton(Ihandle*) { return WindowMain_insertLayer(); }

// Finds the dialog for a button handle by a linear string comparison over the eight rows. It
// returns null for buttons that open no dialog, such as New, Insert or Run. The handle must not be
// null; createActionbar calls this only for real buttons.
const char* dialogOfButton(const char* handle)
{
    static const struct {
        const char* handle;
        const char* dialog;
    } table[] = {{KOV_Actionbar_Btn_Doping, KOV_WindowDoping},
                 {KOV_Actionbar_Btn_Trap, KOV_WindowTrap},
                 {KOV_Actionbar_Btn_Mobility, KOV_WindowMobility},
                 {KOV_Actionbar_Btn_Index, KOV_WindowIndex},
                 {KOV_Actionbar_Btn_Contact, KOV_WindowContact},
                 {KOV_Actionbar_Btn_Voltage, KOV_WindowVoltage},
                 {KOV_Actionbar_Btn_Light, KOV_WindowLight},
                 {KOV_Actionbar_Btn_Variable, KOV_WindowVariable}};
    for (const auto& row : table) {
        if (std::strcmp(row.handle, handle) == 0) {
            return row.dialog;
        }
    }
    return nullptr;
}

// The row order is the left-to-right order on the bar. The {-1, nullptr, nullptr} rows become
// separators, and WindowMain_onViewActionbar skips them when clearing handles because their handle
// is null.
const ActionButton actionButtons[] = {
    {2, KOV_Actionbar_Btn_New, WindowMain_onFileNew},
    {3, KOV_Actionbar_Btn_Open, WindowMain_onFileOpen},
    {4, KOV_Actionbar_Btn_Save, WindowMain_onFileSave},
    {-1, nullptr, nullptr},
    {121, KOV_Actionbar_Btn_Insert, insertButton},
    {122, KOV_Actionbar_Btn_Delete, deleteButton},
    {-1, nullptr, nullptr},
    {124, KOV_Actionbar_Btn_Doping, openDialogButton},
    {125, KOV_Actionbar_Btn_Trap, openDialogButton},
    {128, KOV_Actionbar_Btn_Mobility, openDialogButton},
    {127, KOV_Actionbar_Btn_Index, openDialogButton},
    {-1, nullptr, nullptr},
    {130, KOV_Actionbar_Btn_Contact, openDialogButton},
    {135, KOV_Actionbar_Btn_Voltage, openDialogButton},
    {136, KOV_Actionbar_Btn_Light, openDialogButton},
    {-1, nullptr, nullptr},
    {131, KOV_Actionbar_Btn_Variable, openDialogButton},
    {-1, nullptr, nullptr},
    {51, KOV_Actionbar_Btn_Run, WindowMain_onRun},
    {52, KOV_Actionbar_Btn_Stop, WindowMain_onStop},
    {-1, nullptr, nullptr},
    {151, KOV_Actionbar_Btn_Plot, WindowMain_onPlot},
};

// Read-only by its permission bits too, so that a file the user marked
// read-only shows so even to an administrator who could write it.
bool isReadOnly(const char* path)
{
    struct stat info {};
    // A path that cannot be stat'ed, such as a file deleted since it was opened, counts as
    // writable, so no read-only marker is shown for it.
    if (stat(path, &info) != 0) {
        return false;
    }
    // Either test marks the file read-only: a cleared owner write bit, or access() refusing write
    // to this process. A mode of 0444 gives true even where access would allow writing.
    return (info.st_mode & S_IWUSR) == 0 || access(path, W_OK) != 0;
}

bool runLive(Document* document) { return WindowMain_isRunLive(document); }

// A plot is offered only for a document that is not running and already has results; a null
// document gives false.
bool plotReady(Document* document)
{
    return document != nullptr && !runLive(document) && WindowMain_hasResults(document);
}

// The layer a layer command acts on (1-based), or 0 when commands are
// refused now or no layer is selected.
int commandLayerNumber(const Device* device)
{
    if (!layerCommandsAllowed()) {
        // A dialog open holds a layer's records: said, not done silently.
        if (Dialog_isShown()) {
            kovraShowInfo(LAYERS_LOCKED, 0, 1);
        }
        return 0;
    }
    // A stored selection outside 1..layerCount, such as 0 with nothing selected, gives 0, so the
    // command is refused without a message.
    int selected = WindowMain_selectedLayerNumber();
    return selected >= 1 && selected <= device->layerCount ? selected : 0;
}

// After a layer was inserted, moved or removed: the list is rebuilt, the
// target layer selected and shown, and the document marked modified.
void showChangedStack(int target)
{
    // The list is rebuilt first because fillLayerList resets the selection to its kept value. The
    // target must be written after that, or the kept value would win.
    WindowMain_fillLayerList();
    setListValue(target);
    WindowMain_setSelection(target, -1);
    WindowMain_showLayer();
    Document_setModified(App_getDocument(), 1);
}

}  // namespace

// Reads the layer kept in the document's canvas state, which is 1-based, not the list's VALUE.
// Returns -1 when no document is open.
int WindowMain_selectedLayerNumber()
{
    Document* document = App_getDocument();
    return document ? document->canvasState[CS_SELECTED_LAYER] : -1;
}

int WindowMain_selectedContact()
{
    Document* document = App_getDocument();
    return document ? document->canvasState[CS_SELECTED_CONTACT] : -1;
}

// Writes layer and contact together. A contact of -1 means a layer with no contact, which
// WindowMain_onLayerMenuOpen reads as being on a layer. The call is ignored without a document.
void WindowMain_setSelection(int layer, int contact)
{
    if (Document* document = App_getDocument()) {
        document->canvasState[CS_SELECTED_LAYER] = layer;
        document->canvasState[CS_SELECTED_CONTACT] = contact;
    }
}

// Returns 0 with no device, -1 for a null buffer or an index outside 0..layerCount-1, and
// otherwise the text length. The buffer must hold 512 bytes: kov_copyA is given that size, and the
// callers here pass char[512]. LayerStack_itemText builds the text from the 1-based number, label,
// material and dopant type.
int WindowMain_formatLayerItem(int index0, char* buffer)
{
    Device* device = currentDevice();
    if (App_getDocument() == nullptr || device == nullptr) {
        return 0;
    }
    if (buffer == nullptr || index0 < 0 || index0 >= device->layerCount) {
        return -1;
    }
    Layer* layer = device->layers[index0];
    char material[PARAM_VALUE_SIZE] = {};
    char dopant[PARAM_VALUE_SIZE] = {};
    Layer_getValueText(layer, "Material", material);
    Layer_getValueText(layer, "Dopant.Type", dopant);
    char label[PARAM_VALUE_SIZE] = {};
    Layer_getValueText(layer, "Label", label);
    std::string text = LayerStack_itemText(index0 + 1, label, material, dopant);
    kov_copyA(buffer, 512, text.c_str());
    return static_cast<int>(std::strlen(buffer));
}

void WindowMain_fillLayerList()
{
    Device* device = currentDevice();
    Ihandle* list = layerList();
    if (device == nullptr || list == nullptr) {
        return;
    }
    // The old selection is read while the list still holds its items. LayerStack_keptSelection
    // turns that VALUE text and the new layer count into the number to select afterwards.
    int kept = LayerStack_keptSelection(IupGetAttribute(list, "VALUE"), device->layerCount);
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    for (int i = 0; i < device->layerCount; ++i) {
        char text[512];
        WindowMain_formatLayerItem(i, text);
        IupSetStrAttribute(list, "APPENDITEM", text);
    }
    IupSetInt(list, "VALUE", kept);
    // The document's selection follows the rebuilt list, with no contact.
    WindowMain_setSelection(kept, -1);
}

// Fills a dialog's list with the same item texts as the main list. Returns -1 when the list or
// device is missing, 1 when no attribute name is given, and otherwise the selected number.
int WindowMain_fillDialogLayerList(Ihandle* list, const char* attributeName)
{
    Device* device = currentDevice();
    if (list == nullptr || device == nullptr) {
        return -1;
    }
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    for (int i = 0; i < device->layerCount; ++i) {
        char text[512];
        WindowMain_formatLayerItem(i, text);
        IupSetStrAttribute(list, "APPENDITEM", text);
    }
    if (attributeName == nullptr) {
        return 1;
    }
    Ihandle* main = layerList();
    // The dialog starts at the main list's selection, or at layer 1 when the main list is missing
    // or has VALUE 0. For example, a main VALUE of 3 sets both VALUE and attributeName to 3 on the
    // dialog list.
    int value = main ? IupGetInt(main, "VALUE") : 1;
    if (value < 1) {
        value = 1;
    }
    IupSetInt(list, "VALUE", value);
    IupSetInt(list, attributeName, value);
    return value;
}

Layer* WindowMain_getSelectedLayer()
{
    Device* device = currentDevice();
    int n = WindowMain_selectedLayerNumber();
    // Null unless the stored selection is a valid 1-based number. It is also null when the layer
    // list is gone, even though the selection lives in the document.
    if (device == nullptr || layerList() == nullptr || n < 1 || n > device->layerCount) {
        return nullptr;
    }
    return device->layers[n - 1];
}

void WindowMain_selectLayer(int n)
{
    // Selecting the layer that is already selected does nothing, so WindowMain_showLayer is not
    // called again. Unlike a list click, this path does not apply the fields first.
    if (n == WindowMain_selectedLayerNumber()) {
        return;
    }
    setListValue(n);
    WindowMain_setSelection(n, -1);
    WindowMain_showLayer();
}

int WindowMain_onLayerListAction(Ihandle* list, char* text, int item, int state)
{
    // IUP calls this for each item whose state changes; state 1 is the newly selected item, and
    // the deselection calls are ignored. The item number is 1-based, like the stored selection.
    if (currentDevice() == nullptr || state != 1) {
        return IUP_DEFAULT;
    }
    // While a dialog is open the click is undone: the highlight returns to the stored selection.
    if (Dialog_isShown()) {
        setListValue(WindowMain_selectedLayerNumber());
        return IUP_DEFAULT;
    }
    // Pending field edits are applied while the old layer is still the selected one, before the
    // selection moves.
    WindowMain_applyFields(0, 0);
    WindowMain_setSelection(item, -1);
    WindowMain_showLayer();
    return IUP_DEFAULT;
}

void WindowMain_stepSelection(int index0, int direction)
{
    Device* device = currentDevice();
    if (device == nullptr) {
        return;
    }
    StackSelection current{WindowMain_selectedLayerNumber(), WindowMain_selectedContact()};
    StackSelection target;
    // LayerStack_step picks the target from the current layer and contact; false means there is
    // nothing to step to.
    if (!LayerStack_step(current, device->layerCount, index0, direction, target)) {
        return;
    }
    // A step onto a contact keeps the current layer, changes only the contact and applies no
    // fields.
    if (target.contact > 0) {
        WindowMain_setSelection(current.layer, target.contact);
        WindowMain_showLayer();
        return;
    }
    // A step to another layer, or from a contact back onto its layer, applies the fields and moves
    // the list. A step that lands on the same layer with no contact changes nothing.
    if (target.layer != current.layer || current.contact > 0) {
        WindowMain_applyFields(0, 0);
        setListValue(target.layer);
        WindowMain_setSelection(target.layer, -1);
        WindowMain_showLayer();
    }
}

// The layer commands change the stack as a typed value changes a field:
// one whose stack would break a rule tying keys together (a layer of a
// smaller bandgap moved on top of a sweep stepped for a larger one) is
// undone, and the status line and the console say why.
int WindowMain_moveLayer(int direction)
{
    Device* device = currentDevice();
    int selected = commandLayerNumber(device);
    if (selected == 0) {
        return IUP_DEFAULT;
    }
    // Fields first: they belong to the layer at its old place.
    WindowMain_applyFields(0, 0);
    const int from = selected - 1;
    // A direction of -1 moves the layer up; any other value moves it down. For example, layer 3
    // moved up gives from 2 and to 1, and afterwards the list selects 2.
    const int to = from + (direction == -1 ? -1 : 1);
    const std::string refused =
        "Layer " + std::to_string(selected) + " not moved " + (direction == -1 ? "up" : "down");
    // Device_checkedStackEdit gets the edit and the undo as two lambdas; the second lambda, called
    // with to and from, is the undo. Only a result of 1 counts as done.
    const int done = Device_checkedStackEdit(
        device, refused,
        [&] {
            return (direction == -1 ? Device_moveLayerUp(device, from)
                                    : Device_moveLayerDown(device, from)) != nullptr;
        },
        [&] { Device_moveLayer(device, to, from); });
    if (done != 1) {
        return IUP_DEFAULT;
    }
    setListValue(to + 1);
    showChangedStack(to + 1);
    return IUP_DEFAULT;
}

int WindowMain_insertLayer()
{
    Device* device = currentDevice();
    int selected = commandLayerNumber(device);
    if (selected == 0) {
        return IUP_DEFAULT;
    }
    WindowMain_applyFields(0, 0);
    Layer* inserted = nullptr;
    const int done = Device_checkedStackEdit(
        device, "Layer not inserted",
        [&] {
            // The new layer's pointer is kept so that the undo can find it by identity, wherever
            // it ended up in the stack.
            inserted = Device_insertLayer(device, selected - 1);
            return inserted != nullptr;
        },
        [&] {
            for (int i = 0; i < device->layerCount; ++i) {
                if (device->layers[i] == inserted) {
                    Device_removeLayer(device, i);
                    return;
                }
            }
        });
    if (done != 1) {
        return IUP_DEFAULT;
    }
    // Afterwards selected + 1 is selected, capped at the new layer count. For example, with layer
    // 2 selected, layer 3 is selected after the insert.
    showChangedStack(std::min(selected + 1, device->layerCount));
    return IUP_DEFAULT;
}

int WindowMain_deleteLayer()
{
    Device* device = currentDevice();
    int selected = commandLayerNumber(device);
    if (selected == 0) {
        return IUP_DEFAULT;
    }
    // Only a reply of 3 from kovraAskQuestion goes on; any other reply leaves the stack untouched.
    if (kovraAskQuestion("Delete the selected layer?", "KovraDevice", 4, KOV_WindowMain) != 3) {
        return IUP_DEFAULT;
    }
    WindowMain_applyFields(0, 0);
    Layer* taken = nullptr;
    const int done = Device_checkedStackEdit(
        device, "Layer " + std::to_string(selected) + " not deleted",
        [&] {
            // The layer is detached, not freed, so that the undo can put the same object back.
            taken = Device_takeLayer(device, selected - 1);
            return taken != nullptr;
        },
        [&] {
            // Putting the layer back clears taken, so the Layer_free below frees the layer only
            // when the deletion stood.
            Device_putLayer(device, selected - 1, taken);
            taken = nullptr;
        });
    Layer_free(&taken);
    if (done != 1) {
        return IUP_DEFAULT;
    }
    // The layer above the deleted one is selected, or layer 1 when the first was deleted. Deleting
    // 1 selects 1, and deleting 4 selects 3.
    int target = selected - 1 < 1 ? 1 : selected - 1;
    setListValue(target);
    showChangedStack(target);
    return IUP_DEFAULT;
}

int WindowMain_onLayerMenuOpen(Ihandle* menu)
{
    if (App_getDocument() == nullptr || layerList() == nullptr) {
        return IUP_DEFAULT;
    }
    // Layer items apply only to a layer with no contact selected. A selected contact (1 or more)
    // or no selected layer greys all of them.
    const bool onLayer = WindowMain_selectedContact() < 1 && WindowMain_selectedLayerNumber() >= 1;
    static const char* const layerItems[] = {
        KOV_DeviceLayerInsert,   KOV_DeviceLayerMoveUp, KOV_DeviceLayerMoveDown,
        KOV_DeviceLayerDelete,   KOV_DeviceLayerParam,  KOV_DeviceLayerMaterial,
        KOV_DeviceLayerDoping,   KOV_DeviceLayerTrap,   KOV_DeviceLayerUrbach,
        KOV_DeviceLayerMobility, KOV_DeviceLayerIndex};
    for (const char* name : layerItems) {
        Ihandle* ih = IupGetHandle(name);
        if (ih == nullptr) {
            continue;
        }
        // Items with a KOV_Dialog attribute open a dialog and are active when WindowMain_hasDialog
        // reports it.
        const char* dialog = IupGetAttribute(ih, KOV_Dialog);
        // The layer commands wait while a dialog is open; its items are greyed.
        bool available = dialog == nullptr ? !Dialog_isShown() : WindowMain_hasDialog(dialog);
        IupSetAttribute(ih, "ACTIVE", onLayer && available ? "YES" : "NO");
    }
    return IUP_DEFAULT;
}

void WindowMain_updateTitle()
{
    Ihandle* dialog = IupGetHandle(KOV_WindowMain);
    if (dialog == nullptr) {
        return;
    }
    Document* document = App_getDocument();
    // Without a device the title is the bare name. With a file on disk, the title carries the full
    // path, and the info label gets the file name cut to 48 characters plus at most one state
    // marker.
    std::string title = "KovraDevice";
    if (document != nullptr && document->device != nullptr) {
        if (Document_fileExists(document)) {
            title = std::string(document->filename) + " - KovraDevice";
            if (IupGetHandle(KOV_Actionbar_Info) != nullptr) {
                std::string info = FileNames_fileName(document->filename).substr(0, 48);
                std::string marker;
                // Only the first marker that applies is shown, in this order: running, then
                // read-only, then changed outside.
                if (runLive(document)) {
                    marker = "  [running] ";
                } else if (isReadOnly(document->filename)) {
                    marker = "  [readonly] ";
                } else if (Document_isChangedOnDisk(document)) {
                    marker = " *[outside] ";
                }
                // Unsaved changes are said whatever else is: a read-only or
                // running device can still be saved under another name.
                if (Document_isModified(document) && marker.find('*') == std::string::npos) {
                    // A modified document adds a star. An empty marker becomes " * ", and "
                    // [readonly] " becomes " * [readonly] ". The outside marker already has one,
                    // so it is left as it is.
                    marker = marker.empty() ? " * " : " *" + marker.substr(1);
                }
                info += marker;
                // Any marker switches the label to the second colour; no marker keeps the first.
                kovraShowActionbarInfo(info.c_str(), marker.empty() ? "60 100 170" : "180 100 10");
            }
        } else {
            // A document not yet on disk shows only the star in the title, and the info label is
            // emptied.
            if (Document_isModified(document)) {
                title += " *";
            }
            kovraShowActionbarInfo("", "60 100 170");
        }
    }
    const char* current = IupGetAttribute(dialog, "TITLE");
    // TITLE is written only when it differs, so repeated calls with no change leave the window
    // alone.
    if (current == nullptr || title != current) {
        IupSetStrAttribute(dialog, "TITLE", title.c_str());
    }
}

void WindowMain_setButtonActive(const char* name, int active)
{
    // A missing handle, or a control with no ACTIVE value, is skipped. Only an active value of
    // exactly 1 counts as on, and the attribute is written only when the state changes.
    Ihandle* ih = IupGetHandle(name);
    const char* current = ih ? IupGetAttribute(ih, "ACTIVE") : nullptr;
    if (current == nullptr) {
        return;
    }
    bool isActive = std::strcmp(current, "YES") == 0;
    if (isActive != (active == 1)) {
        IupSetAttribute(ih, "ACTIVE", active == 1 ? "YES" : "NO");
    }
}

void WindowMain_updateSaveButton(Document* document)
{
    if (document != nullptr) {
        WindowMain_setButtonActive(KOV_Actionbar_Btn_Save, Document_isModified(document) ? 1 : 0);
    }
}

void WindowMain_updateRunButtons(Document* document)
{
    if (document == nullptr) {
        return;
    }
    // Run needs a runner and no live run. Stop needs only a live run. Plot needs a runner and
    // plotReady.
    bool live = runLive(document);
    const bool runner = WindowMain_runner() != nullptr;
    WindowMain_setButtonActive(KOV_Actionbar_Btn_Run, runner && !live ? 1 : 0);
    WindowMain_setButtonActive(KOV_Actionbar_Btn_Stop, live ? 1 : 0);
    WindowMain_setButtonActive(KOV_Actionbar_Btn_Plot, runner && plotReady(document) ? 1 : 0);
}

void WindowMain_updateActionbar()
{
    // A null document passes through; the save and run updates then do nothing.
    Document* document = App_getDocument();
    WindowMain_updateSaveButton(document);
    WindowMain_updateRunButtons(document);
    WindowMain_updateOptionChecks();
}

Ihandle* WindowMain_createActionbar()
{
    Settings* settings = App_getSettings();
    Ihandle* mainBox = IupGetHandle(KOV_WindowMainBox);
    // Returns null when the setting hides the bar or the main box is missing. If a bar is already
    // registered, that bar is returned, so a second call builds nothing new.
    if (settings == nullptr || mainBox == nullptr || settings->ViewActionbar == 0) {
        return nullptr;
    }
    if (Ihandle* existing = IupGetHandle(KOV_Actionbar)) {
        return existing;
    }
    Ihandle* buttons = IupHbox(nullptr);
    IupSetAttributes(
        buttons, "MARGIN=4x2, GAP=5, NORMALIZESIZE=VERTICAL, EXPAND=HORIZONTAL, ALIGNMENT=ACENTER");
    for (const ActionButton& b : actionButtons) {
        if (b.image < 0) {
            Ihandle* separator = IupLabel(nullptr);
            IupSetAttribute(separator, "SEPARATOR", "VERTICAL");
            IupAppend(buttons, separator);
            continue;
        }
        char tip[256] = {};
        Ihandle* button = IupButton(nullptr, nullptr);
        // Each button is registered under its handle name; this is how setButtonActive and the
        // dialog checks find it later.
        IupSetHandle(b.handle, button);
        IupSetAttributes(button, "FLAT=YES, CANFOCUS=NO, PADDING=0x0");
        // Images_get also writes into tip; if it leaves tip empty, TIP stays unset.
        IupSetStrAttribute(button, "IMAGE", Images_get(b.image, tip));
        if (tip[0] != '\0') {
            IupSetStrAttribute(button, "TIP", tip);
        }
        IupSetCallback(button, "ACTION", b.action);
        if (const char* dialog = dialogOfButton(b.handle)) {
            IupSetStrAttribute(button, KOV_Dialog, dialog);
            // A dialog button starts greyed when WindowMain_hasDialog does not report its dialog.
            IupSetAttribute(button, "ACTIVE", WindowMain_hasDialog(dialog) ? "YES" : "NO");
        } else {
            IupSetAttribute(button, "ACTIVE", "YES");
        }
        IupAppend(buttons, button);
    }
    Ihandle* info = IupLabel("");
    IupSetHandle(KOV_Actionbar_Info, info);
    IupSetAttributes(info,
                     "EXPAND=HORIZONTAL, ALIGNMENT=ARIGHT, PADDING=2x0, SHRINK=YES, ELLIPSIS=YES");
    IupAppend(buttons, info);
    Ihandle* line = IupLabel(nullptr);
    IupSetAttribute(line, "SEPARATOR", "HORIZONTAL");
    IupSetAttribute(line, "EXPAND", "HORIZONTAL");
    Ihandle* bar = IupVbox(buttons, line, nullptr);
    IupSetAttributes(bar, "EXPAND=HORIZONTAL, MARGIN=0x0, GAP=0");
    IupSetHandle(KOV_Actionbar, bar);
    // Inserted before the first child, so the bar sits at the top of the main box; the status bar
    // is appended at the bottom.
    IupInsert(mainBox, IupGetChild(mainBox, 0), bar);
    IupMap(bar);
    IupRefresh(mainBox);
    // The button size defaults to 22x22. It is replaced by the mapped New button's RASTERSIZE when
    // both values read are between 1 and 64: "24x24" gives 24 and 24, while "0x0" or a failed read
    // keeps 22.
    IupSetInt(nullptr, KOV_MainButtonW, 22);
    IupSetInt(nullptr, KOV_MainButtonH, 22);
    int w = 0, h = 0;
    if (IupGetIntInt(IupGetHandle(KOV_Actionbar_Btn_New), "RASTERSIZE", &w, &h) == 2 && w >= 1 &&
        w <= 64 && h >= 1 && h <= 64) {
        IupSetInt(nullptr, KOV_MainButtonW, w);
        IupSetInt(nullptr, KOV_MainButtonH, h);
    }
    return bar;
}

Ihandle* WindowMain_createStatusbar()
{
    Settings* settings = App_getSettings();
    Ihandle* mainBox = IupGetHandle(KOV_WindowMainBox);
    // Same guards as the action bar: no bar while the setting is 0, and an existing bar is
    // returned as it is.
    if (settings == nullptr || mainBox == nullptr || settings->ViewStatusbar == 0) {
        return nullptr;
    }
    if (Ihandle* existing = IupGetHandle(KOV_Statusbar)) {
        return existing;
    }
    Ihandle* pane0 = IupLabel("Ready");
    IupSetHandle(KOV_Statusbar_Pane0, pane0);
    IupSetAttributes(pane0, "EXPAND=HORIZONTAL, ALIGNMENT=ALEFT, PADDING=2x0, ELLIPSIS=YES");
    Ihandle* pane1 = IupLabel(" ");
    IupSetHandle(KOV_Statusbar_Pane1, pane1);
    // The caption of the focused parameter takes the room it needs, at most
    // 220 units; the messages beside it get the rest of the line.
    IupSetAttributes(pane1, "ALIGNMENT=ARIGHT, PADDING=2x0, ELLIPSIS=YES");
    const int charWidth = std::max(1, IupGetInt(nullptr, KOV_WindowMain_CharSize));
    // MAXSIZE is in pixels: 220 units at charWidth/4 pixels each, with no height limit. A char
    // width of 8 gives "440x", and the floor of 1 gives at least "55x".
    IupSetStrAttribute(pane1, "MAXSIZE", (std::to_string(220 * charWidth / 4) + "x").c_str());
    Ihandle* panes = IupHbox(pane0, pane1, nullptr);
    IupSetAttributes(panes, "EXPAND=HORIZONTAL, MARGIN=2x2, GAP=6");
    Ihandle* line = IupLabel(nullptr);
    IupSetAttribute(line, "SEPARATOR", "HORIZONTAL");
    IupSetAttribute(line, "EXPAND", "HORIZONTAL");
    Ihandle* bar = IupVbox(line, panes, nullptr);
    IupSetAttributes(bar, "EXPAND=HORIZONTAL, MARGIN=0x0, GAP=0");
    IupSetHandle(KOV_Statusbar, bar);
    IupAppend(mainBox, bar);
    IupMap(bar);
    IupRefresh(mainBox);
    return bar;
}

void WindowMain_destroyStatusbar()
{
    Ihandle* bar = IupGetHandle(KOV_Statusbar);
    if (bar == nullptr) {
        return;
    }
    // The handles are cleared so that later IupGetHandle lookups in clearStatusPane and
    // onViewStatusbar find null rather than the destroyed controls.
    IupSetHandle(KOV_Statusbar, nullptr);
    IupSetHandle(KOV_Statusbar_Pane0, nullptr);
    IupSetHandle(KOV_Statusbar_Pane1, nullptr);
    IupDestroy(bar);
    if (Ihandle* mainBox = IupGetHandle(KOV_WindowMainBox)) {
        IupRefresh(mainBox);
    }
}

void WindowMain_clearStatusPane()
{
    // Only the right pane, the parameter caption, is cleared; the left pane keeps its message.
    if (Ihandle* pane = IupGetHandle(KOV_Statusbar_Pane1)) {
        IupSetAttribute(pane, "TITLE", "");
    }
}

int WindowMain_onViewStatusbar(Ihandle*)
{
    Settings* settings = App_getSettings();
    if (settings == nullptr) {
        return IUP_DEFAULT;
    }
    // Toggles by whether the bar exists, not by the setting. ViewStatusbar is set to 1 first
    // because createStatusbar returns null while it is 0. It is then rewritten from the result, so
    // a failed build stores 0.
    if (IupGetHandle(KOV_Statusbar) != nullptr) {
        WindowMain_destroyStatusbar();
    } else {
        settings->ViewStatusbar = 1;
        WindowMain_createStatusbar();
    }
    settings->ViewStatusbar = IupGetHandle(KOV_Statusbar) != nullptr ? 1 : 0;
    Settings_changed();
    return IUP_DEFAULT;
}

int WindowMain_onViewActionbar(Ihandle*)
{
    Settings* settings = App_getSettings();
    if (settings == nullptr) {
        return IUP_DEFAULT;
    }
    if (Ihandle* bar = IupGetHandle(KOV_Actionbar)) {
        // Every button handle is cleared along with the bar, skipping separator rows, so
        // setButtonActive finds none while the bar is hidden.
        for (const ActionButton& b : actionButtons) {
            if (b.handle != nullptr) {
                IupSetHandle(b.handle, nullptr);
            }
        }
        IupSetHandle(KOV_Actionbar_Info, nullptr);
        IupSetHandle(KOV_Actionbar, nullptr);
        IupDestroy(bar);
        IupRefresh(IupGetHandle(KOV_WindowMainBox));
    } else {
        settings->ViewActionbar = 1;
        WindowMain_createActionbar();
        // The new buttons and info label start from defaults, so their states and the marker are
        // set again at once.
        WindowMain_updateActionbar();
        WindowMain_updateTitle();
    }
    settings->ViewActionbar = IupGetHandle(KOV_Actionbar) != nullptr ? 1 : 0;
    Settings_changed();
    return IUP_DEFAULT;
}

int WindowMain_onViewMenuOpen(Ihandle*)
{
    // The checks follow whether the bars exist, not the stored settings.
    if (Ihandle* item = IupGetHandle(KOV_ViewStatusbar)) {
        IupSetAttribute(item, "VALUE", IupGetHandle(KOV_Statusbar) ? "ON" : "OFF");
    }
    if (Ihandle* item = IupGetHandle(KOV_ViewActionbar)) {
        IupSetAttribute(item, "VALUE", IupGetHandle(KOV_Actionbar) ? "ON" : "OFF");
    }
    return IUP_DEFAULT;
}
