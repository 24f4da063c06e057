/*
 * Builds, fills and reads the editor's parameter dialogs from a DialogDescription: fields, an
 * optional layer list, a model button, extra controls or a layout of the dialog's own. Each
 * control is registered under the handle "<dialog handle>_<word>", and each field is bound to a
 * ParamRecord that is looked up again by key on every load and store. Dialog_load copies the
 * records' text into the fields and remembers it, Dialog_store enters the active fields one by one
 * and then refuses the whole store if it causes a new device rule breach, and after each store
 * Dialogs_followChanges brings the other open dialogs up to date. DialogEdit guards, counted by
 * depth, record the device edits of each open dialog, so that closing without storing undoes them
 * back to the baseline set by the last commit (on opening, Apply, OK or rebinding). A replaceable
 * host table supplies the main window's layer, layer display and saving.
 */
#include "DialogFrame.h"

#include "App.h"
#include "FileNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device.h"
#include "deviceEdits.h"
#include "deviceRules.h"
#include "docHooks.h"
#include "document.h"
#include "kovAlloyKeys.h"
#include "kovbase.h"
#include "layer.h"
#include "param.h"
#include "kovraHandles.h"

namespace {

const char* const PROGRAM_TITLE = "KovraDevice";
// The attribute on each dialog that holds its description pointer, so that any control's callback
// can reach the description through IupGetDialog (see descriptionOf).
const char* const DESCRIPTION_ATTRIBUTE = KOV_DialogDescription;

// ---- host -------------------------------------------------------------------
int lonelyCurrentLayer = 1;
// The defaults used until Dialogs_setHost gives others: the current layer is the number kept just
// above, showLayer goes to the document hooks, and saveDocument returns 0, so chooseFile gives up
// on an unsaved document.
DialogHost host = {
    .currentLayer = []() { return lonelyCurrentLayer; },
    .selectLayer = [](int number) { lonelyCurrentLayer = number; },
    .showLayer = []() { Doc_hooks().showLayer(); },
    .saveDocument = []() { return 0; },
};

// Dialogs open now, in the order they opened.
std::vector<const DialogDescription*> openDialogs;

// What an open dialog has done to the document, to be taken back.
struct DialogEdits {
    // The device changes recorded between the outermost DialogEdit's begin and end, which
    // Dialog_undoEdits takes back.
    DeviceEdits edits;
    DeviceState baseline;  // the device when the dialog opened or last applied
    int modified = 0;      // the document's mark then
    long long fileTime = 0;
    std::string filename;
    int depth = 0;  // actions under way (one inside another counts once)
    // Set when a commit is asked for while an action is under way; the outermost DialogEdit's
    // destructor then runs the commit once its edits are ended.
    bool commitPending = false;
};
// Keyed by the description pointer. Dialog_show and Dialog_close erase the entry, so each opening
// starts with no edits, and operator[] in DialogEdit and Dialog_commitEdits creates the entry
// again.
std::map<const DialogDescription*, DialogEdits> dialogEdits;

// The description's handle also names the dialog itself in IUP's handle table, which is how
// Dialog_isOpen and Dialog_show find it.
std::string dialogName(const DialogDescription* description) { return description->handle; }

std::string controlName(const DialogDescription* description, const char* word)
{
    // For example, a dialog whose handle is "D" registers its OK button as "D_OK" and a field with
    // the word "Phi" as "D_Phi".
    return dialogName(description) + "_" + word;
}

Ihandle* control(const DialogDescription* description, const char* word)
{
    return IupGetHandle(controlName(description, word).c_str());
}

// The layer list attribute that holds the layer number the fields are bound to. While
// onSelectLayer runs it still holds the old number, even though VALUE already shows the new one.
std::string layerSelectedAttribute(const DialogDescription* description)
{
    return dialogName(description) + "_LayerSelected";
}

const DialogDescription* descriptionOf(Ihandle* ih)
{
    // IupGetDialog climbs from any control to its enclosing dialog, where build stored the
    // description pointer.
    Ihandle* dialog = IupGetDialog(ih);
    if (dialog == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const DialogDescription*>(
        IupGetAttribute(dialog, DESCRIPTION_ATTRIBUTE));
}

Device* currentDevice()
{
    Document* document = Doc_document();
    return document != nullptr ? document->device : nullptr;
}

// The layer a layer dialog is bound to, or null when its number no longer
// names a layer of the current device.
Layer* selectedLayer(const DialogDescription* description)
{
    Device* device = currentDevice();
    Ihandle* list = control(description, "LayerList");
    if (device == nullptr || list == nullptr) {
        return nullptr;
    }
    // The number is 1-based: 3 names layers[2]. An unset attribute reads as 0 and gives null, as
    // does a number past the last layer after layers were removed.
    const int number = IupGetInt(list, layerSelectedAttribute(description).c_str());
    if (number < 1 || number > device->layerCount) {
        return nullptr;
    }
    return device->layers[number - 1];
}

// The record a field is bound to, found by key in the current document.
ParamRecord* findRecord(const DialogDescription* description, DialogSource source, const char* key)
{
    Device* device = currentDevice();
    if (device == nullptr) {
        return nullptr;
    }
    // Each source has its own lookup; a layer field needs a valid bound layer, and a contact field
    // needs the contact list's selected number.
    switch (source) {
    case DIALOG_FROM_LAYER: {
        Layer* layer = selectedLayer(description);
        return layer != nullptr ? Params_find(layer->records, layer->count, key) : nullptr;
    }
    case DIALOG_FROM_DEVICE: return Params_find(device->records, device->recordCount, key);
    case DIALOG_FROM_VOLTAGE: return Device_findVoltageParam(device, key);
    case DIALOG_FROM_LIGHT: return Device_findLightParam(device, key);
    case DIALOG_FROM_NUMERIC: return Device_findNumericParam(device, key);
    case DIALOG_FROM_CONTACT: {
        Ihandle* list = control(description, "ContactList");
        const int number = list != nullptr ? IupGetInt(list, KOV_WindowContact_Selected) : 0;
        Contact* contact = number == 1 ? device->anode : number == 2 ? device->cathode : nullptr;
        if (contact == nullptr) {
            return nullptr;
        }
        // The contact's records carry the contact's prefix, so the key "Thickness" on the anode is
        // looked up as "Anode.Thickness".
        const std::string full = std::string(number == 1 ? "Anode." : "Cathode.") + key;
        return Contact_findParam(contact, full.c_str());
    }
    }
    // Reached only when the source is none of the cases above.
    return nullptr;
}

// An alloy's run takes the keys of kovAlloyKeys.h from its end members,
// whatever the layer's records hold: their fields show what the run takes,
// cannot be typed into (the store skips them), and say why in their tip. A
// field a Lua model governs keeps showing "Model".
void showAlloyDerived(const DialogDescription* description)
{
    // Only a layer dialog can show derived values; any other dialog gets alloy false, which only
    // clears earlier marks.
    Layer* layer = description->layerList ? selectedLayer(description) : nullptr;
    double values[KOV_ALLOY_DERIVED_KEY_COUNT];
    // Layer_alloyValues fills values in the order kov_alloyDerivedKeyIndex gives, and a nonzero
    // return is taken to mean the layer is an alloy.
    const bool alloy = layer != nullptr && Layer_alloyValues(layer, values) != 0;
    std::string why;
    if (alloy) {
        char material[PARAM_VALUE_SIZE] = "";
        char x[PARAM_VALUE_SIZE] = "";
        char first[16] = "";
        char second[16] = "";
        Layer_getValueText(layer, "Material", material);
        Layer_getValueText(layer, "Composition.x", x);
        Material_getBinaries(material, first, second);
        // The tip reads like "M takes it from A and B at x = 0.3", with the layer's material, its
        // two end members and its composition text.
        why = std::string(material) + " takes it from " + first + " and " + second + " at x = " + x;
    }
    for (const DialogField& field : description->fields) {
        Ihandle* ctl = control(description, field.word);
        if (ctl == nullptr) {
            continue;
        }
        // Only fields bound to layer records can be derived; every other field gets -1 and is left
        // as it is.
        const int index =
            field.source == DIALOG_FROM_LAYER ? kov_alloyDerivedKeyIndex(field.key) : -1;
        const char* shown = IupGetAttribute(ctl, "VALUE");
        // A field that Dialog_load has locked and filled with "Model" is governed by a Lua model,
        // and the derived value does not replace it.
        const bool modelShown =
            IupGetInt(ctl, "ACTIVE") == 0 && shown != nullptr && std::strcmp(shown, "Model") == 0;
        if (!alloy || index < 0 || modelShown) {
            // Only the tip and the flag this function set are cleared. ACTIVE is not restored
            // here, because Dialog_load makes every bound field active before it calls this.
            if (IupGetAttribute(ctl, KOV_AlloyDerived) != nullptr) {
                IupSetAttribute(ctl, KOV_AlloyDerived, nullptr);
                IupSetAttribute(ctl, "TIP", nullptr);
            }
            continue;
        }
        char text[64];
        kov_reformatAuto(values[index], text, 31, 6);
        // The field is locked, so Dialog_store skips it, and the flag lets showsAlloyDerived and
        // followChanges notice it later.
        IupSetStrAttribute(ctl, "VALUE", text);
        IupSetAttribute(ctl, "ACTIVE", "NO");
        IupSetStrAttribute(ctl, "TIP", why.c_str());
        IupSetAttribute(ctl, KOV_AlloyDerived, "YES");
    }
}

// Used by followChanges to reload a dialog that still shows derived values, even after its layer
// has stopped being an alloy.
bool showsAlloyDerived(const DialogDescription* description)
{
    for (const DialogField& field : description->fields) {
        Ihandle* ctl = control(description, field.word);
        if (ctl != nullptr && IupGetAttribute(ctl, KOV_AlloyDerived) != nullptr) {
            return true;
        }
    }
    return false;
}

ParamRecord* modelRecord(const DialogDescription* description)
{
    // Null when the dialog has no model button, or when the model's record cannot be found (for
    // example, when no layer is bound).
    return description->model != nullptr
               ? findRecord(description, description->model->source, description->model->key)
               : nullptr;
}

bool isLuaModel(const ParamRecord* record)
{
    if (record == nullptr) {
        return false;
    }
    char text[PARAM_VALUE_SIZE];
    Param_valueText(record, text, sizeof text);
    // A value such as "None", or a file FileNames_namesLua does not accept, counts as no Lua
    // model.
    return FileNames_namesLua(text);
}

void showMessage(const DialogDescription* description, const char* text)
{
    // Does nothing once the dialog is closed and its message label is no longer registered; an
    // empty text clears the line.
    if (Ihandle* line = control(description, "Message")) {
        IupSetStrAttribute(line, "TITLE", text != nullptr ? text : "");
        // A long reason wraps onto more lines: the dialog makes room for
        // all of them rather than cutting the text.
        IupRefresh(line);
    }
}

void reportEntryRefusal(const DialogDescription* description, const char* caption,
                        const ParamRecord* record, const char* text);

// The refusal of a value in words: the value entry's message without its
// console tag, after the field's caption.
std::string refusalWords(const ParamRecord* record, const char* text)
{
    // For example, "[ERROR] out of range\n" becomes "out of range": the 7-character tag, the
    // leading blanks and the trailing newlines and spaces are removed.
    std::string reason = record->message.c_str();
    if (reason.rfind("[ERROR]", 0) == 0) {
        reason.erase(0, 7);
    }
    // For an all-blank reason find_first_not_of returns npos, so the whole string is erased and
    // the fallback text below is used.
    reason.erase(0, reason.find_first_not_of(" \t"));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        // With no message from the record, the typed text is quoted instead, as in "value not
        // accepted: 12abc".
        reason = std::string("value not accepted: ") + (text != nullptr ? text : "");
    }
    return reason;
}

void reportEntryRefusal(const DialogDescription* description, const char* caption,
                        const ParamRecord* record, const char* text)
{
    showMessage(description, (std::string(caption) + ": " + refusalWords(record, text)).c_str());
}

void reportRefusal(const DialogDescription* description, const DialogField& field, Ihandle* ctl,
                   const ParamRecord* record)
{
    reportEntryRefusal(description, field.caption, record, IupGetAttribute(ctl, "VALUE"));
    // Focus goes to the refused field so that it can be corrected straight away.
    IupSetFocus(ctl);
}

// A value the record took at the nearest limit: the field shows the value
// in force, so that the next store does not enter (and warn about) the
// typed one again. Returns the warning for the message line ("" when the
// value was taken as typed).
std::string showValueInForce(const char* caption, Ihandle* ctl, const ParamRecord* record)
{
    // Only a value taken at a limit has the PARAM_CLAMPED bit; a value taken as typed leaves the
    // field and the note untouched.
    if ((record->status & PARAM_CLAMPED) == 0) {
        return {};
    }
    char text[PARAM_VALUE_SIZE];
    Param_valueText(record, text, sizeof text);
    IupSetStrAttribute(ctl, "VALUE", text);
    std::string warning = record->message.c_str();
    if (warning.rfind("[WARNING]", 0) == 0) {
        // The 9-character "[WARNING]" tag is dropped in the same way refusalWords drops "[ERROR]".
        warning.erase(0, 9);
    }
    warning.erase(0, warning.find_first_not_of(" \t"));
    while (!warning.empty() && (warning.back() == '\n' || warning.back() == ' ')) {
        warning.pop_back();
    }
    return std::string(caption) + ": " + warning;
}

// Fills a layer dialog's layer list and chooses the main window's layer.
void fillLayerList(const DialogDescription* description, int choose)
{
    Ihandle* list = control(description, "LayerList");
    Device* device = currentDevice();
    if (list == nullptr || device == nullptr) {
        return;
    }
    // The list is rebuilt from scratch, so labels and dopant marks changed by a store show at
    // once.
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    for (int i = 0; i < device->layerCount; ++i) {
        Layer* layer = device->layers[i];
        char name[PARAM_VALUE_SIZE] = "";
        // The label is used when it exists and is not empty; otherwise the material names the
        // layer.
        if (Layer_getValueText(layer, "Label", name) == 0 || name[0] == '\0') {
            Layer_getValueText(layer, "Material", name);
        }
        const int type = Layer_getDopantType(layer);
        const char* mark = type == DOPANT_ACCEPTOR    ? " (P)"
                           : type == DOPANT_DONOR     ? " (N)"
                           : type == DOPANT_INTRINSIC ? " (I)"
                                                      : "";
        char item[PARAM_VALUE_SIZE + 16];
        // For example, layer 2 labelled "Emitter" with donor doping becomes the item "2 Emitter
        // (N)".
        std::snprintf(item, sizeof item, "%d %s%s", i + 1, name, mark);
        IupSetStrAttribute(list, "APPENDITEM", item);
    }
    // A choice out of range, such as 0 or a layer number past the end after layers were removed,
    // falls back to the first layer.
    if (choose < 1 || choose > device->layerCount) {
        choose = 1;
    }
    IupSetInt(list, "VALUE", choose);
    // VALUE and the bound attribute are set together, so the layer shown is the layer the next
    // store writes to.
    IupSetInt(list, layerSelectedAttribute(description).c_str(), choose);
}

// ---- callbacks -------------------------------------------------------------
int onFocus(Ihandle* ih)
{
    const DialogDescription* description = descriptionOf(ih);
    if (description == nullptr || !Dialog_isOpen(description)) {
        return IUP_DEFAULT;
    }
    std::string title = description->title;
    const char* tip = IupGetAttribute(ih, "PARAMTIP");
    if (tip != nullptr && tip[0] != '\0') {
        // For example, the title "Contacts" becomes "Contacts - Phi (eV)" while the Phi field has
        // focus, because makeField stores the caption as PARAMTIP.
        title += std::string(" - ") + tip;
    }
    IupSetStrAttribute(IupGetDialog(ih), "TITLE", title.c_str());
    return IUP_DEFAULT;
}

int onFocusLost(Ihandle* ih)
{
    const DialogDescription* description = descriptionOf(ih);
    if (description != nullptr && Dialog_isOpen(description)) {
        IupSetStrAttribute(IupGetDialog(ih), "TITLE", description->title);
    }
    return IUP_DEFAULT;
}

int onShow(Ihandle* ih, int state)
{
    const DialogDescription* description = descriptionOf(ih);
    // Only a show is handled; hiding, minimising and restoring leave the fields as they are.
    if (description == nullptr || state != IUP_SHOW || currentDevice() == nullptr) {
        return IUP_DEFAULT;
    }
    if (description->layerList) {
        // Each time the dialog is shown, a layer dialog opens on the main window's current layer.
        fillLayerList(description, host.currentLayer());
    }
    Dialog_load(description);
    return IUP_DEFAULT;
}

// A store that takes every value makes what the dialog did the document's
// own; one refused leaves it to be taken back.
int storeAndCommit(const DialogDescription* description)
{
    // The guard records the store's device edits. Dialog_commitEdits, called inside it, is only
    // marked pending, and it runs when the guard ends, so the baseline becomes the device after
    // this store.
    const DialogEdit edit(description);
    const int taken = Dialog_store(description);
    if (taken) {
        Dialog_commitEdits(description);
    }
    return taken;
}

int onApply(Ihandle* ih)
{
    if (const DialogDescription* description = descriptionOf(ih)) {
        storeAndCommit(description);
    }
    return IUP_DEFAULT;
}

int onOk(Ihandle* ih)
{
    const DialogDescription* description = descriptionOf(ih);
    // A refused store leaves the dialog open, showing the refused value and its reason.
    if (description == nullptr || storeAndCommit(description) == 0) {
        return IUP_DEFAULT;
    }
    Dialog_close(description);
    return IUP_IGNORE;
}

// Escape comes here too.
int onCloseBox(Ihandle* ih)
{
    const DialogDescription* description = descriptionOf(ih);
    if (description == nullptr) {
        return IUP_DEFAULT;
    }
    // A dialog with storeOnClose keeps what was typed when it closes; any other dialog takes back
    // everything done since the last Apply or opening.
    if (description->storeOnClose) {
        if (storeAndCommit(description) == 0) {
            return IUP_IGNORE;  // stays open: the refused value and its reason are shown
        }
    } else {
        Dialog_undoEdits(description);
    }
    Dialog_close(description);
    // The main window and the other open dialogs are shown again after the store or the undo.
    Dialog_refreshMain();
    // IUP_IGNORE keeps IUP from closing a dialog that Dialog_close has already destroyed, or one
    // left open by a refusal.
    return IUP_IGNORE;
}

// Layer change: the fields go to the layer they were loaded from first; a
// refused value keeps the dialog on that layer.
int onSelectLayer(Ihandle* ih, char* /*text*/, int item, int state)
{
    const DialogDescription* description = descriptionOf(ih);
    // IUP calls ACTION with state 0 for the item being left and state 1 for the one chosen; only
    // the choice is handled.
    if (description == nullptr || state != 1 || currentDevice() == nullptr) {
        return IUP_DEFAULT;
    }
    const std::string attribute = layerSelectedAttribute(description);
    // The old number is read from the bound attribute, because VALUE already shows the new item.
    const int old = IupGetInt(ih, attribute.c_str());
    if (item == old) {
        return IUP_DEFAULT;
    }
    const DialogEdit edit(description);
    if (Dialog_store(description) == 0) {
        // The list goes back to the layer that still holds the refused value.
        IupSetInt(ih, "VALUE", old);
        return IUP_DEFAULT;
    }
    // The store may have rebuilt the list on the layer it stored (a new
    // label, a new dopant mark): the list is set to the chosen layer again,
    // so that it names the layer the fields now show and the next store
    // changes.
    IupSetInt(ih, attribute.c_str(), item);
    IupSetInt(ih, "VALUE", item);
    Dialog_load(description);
    // The main window follows the layer chosen here.
    host.selectLayer(item);
    return IUP_DEFAULT;
}

// 3 yes, 4 no, 5 cancel (a closed question counts as cancel).
int askQuestion(const char* question)
{
    const int answer = IupAlarm(PROGRAM_TITLE, question, "Yes", "No", "Cancel");
    // IupAlarm returns the 1-based number of the button pressed: "No" gives 2, which maps to 4.
    return answer == 1 ? 3 : answer == 2 ? 4 : 5;
}

// Asks for a model file: the stored text (a bare name when the file lies in
// the document's folder), or empty when the choice was cancelled or the
// document could not be saved first.
std::string chooseFile(const DialogDescription* description, const char* title, const char* filter)
{
    Document* document = Doc_document();
    if (document == nullptr) {
        return {};
    }
    if (document->filename[0] == '\0') {
        // An unsaved document has no folder to hold the model file. Only "Yes", followed by a
        // successful save that leaves a filename, goes on; with the default host the save returns
        // 0, so the choice ends here.
        if (askQuestion("Save the device before setting the model file?") != 3 ||
            host.saveDocument() == 0 || document->filename[0] == '\0') {
            return {};
        }
    }
    // The chooser starts in the document's folder, which is also the folder a bare name is
    // relative to.
    const std::string folder = FileNames_folder(document->filename);
    Ihandle* chooser = IupFileDlg();
    IupSetAttribute(chooser, "DIALOGTYPE", "OPEN");
    IupSetStrAttribute(chooser, "TITLE", title);
    IupSetStrAttribute(chooser, "EXTFILTER", filter);
    IupSetStrAttribute(chooser, "DIRECTORY", folder.c_str());
    IupSetStrAttribute(chooser, "PARENTDIALOG", dialogName(description).c_str());
    IupPopup(chooser, IUP_CENTER, IUP_CENTER);
    std::string chosen;
    // A STATUS of -1 means the file dialog was cancelled, which leaves chosen empty.
    if (IupGetInt(chooser, "STATUS") != -1 && IupGetAttribute(chooser, "VALUE") != nullptr) {
        chosen = IupGetAttribute(chooser, "VALUE");
    }
    IupDestroy(chooser);
    // The document's name is a full path; the chooser's may take another
    // way to the same folder.
    if (!chosen.empty() && !folder.empty() &&
        Document_fullPath(FileNames_folder(chosen).c_str()) == folder) {
        // For example, "<folder>/model.lua" is stored as just "model.lua" when its folder resolves
        // to the document's folder.
        chosen = FileNames_fileName(chosen);
    }
    return chosen;
}

int onModel(Ihandle* ih)
{
    const DialogDescription* description = descriptionOf(ih);
    if (description == nullptr || description->model == nullptr || currentDevice() == nullptr) {
        return IUP_DEFAULT;
    }
    // "Yes" chooses a file, "No" keeps "None" and so drops the model, and "Cancel" changes
    // nothing.
    const int answer = askQuestion(description->model->question);
    if (answer == 5) {
        return IUP_DEFAULT;
    }
    std::string file = "None";
    if (answer == 3) {
        file = chooseFile(description, description->model->caption, description->model->filter);
        if (file.empty()) {
            return IUP_DEFAULT;  // a cancelled choice changes nothing
        }
    }
    // The record is found after the choice: saving the document first may
    // have replaced nothing, but nothing found before a question is kept.
    ParamRecord* record = modelRecord(description);
    if (record == nullptr) {
        return IUP_DEFAULT;
    }
    const DialogEdit edit(description);
    bool changed = false;
    // The file name is stored in quotes by Dialog_setFileRecord; changed tells whether the
    // record's revision moved.
    const int taken = Dialog_setFileRecord(record, file, &changed);
    // The reload comes before the report because Dialog_load clears the message line. It also
    // updates the button's title and tip and locks or frees the governed fields for the new model.
    Dialog_load(description);
    if (!taken) {
        reportEntryRefusal(description, description->model->caption, record, file.c_str());
        return IUP_DEFAULT;
    }
    host.showLayer();
    if (changed) {
        // The document is marked modified only when the record really changed, so choosing the
        // same file again leaves the mark alone.
        Document_setModified(Doc_document(), 1);
    }
    return IUP_DEFAULT;
}

Ihandle* caption(const char* text)
{
    Ihandle* label = IupLabel(text);
    // The 80-unit width matches the fields, so each caption sits centred above its field.
    IupSetAttributes(label, "ALIGNMENT=ACENTER:ABOTTOM, SIZE=80x");
    return label;
}

Ihandle* makeButton(const DialogDescription* description, const char* title, const char* word,
                    int (*action)(Ihandle*))
{
    Ihandle* b = IupButton(title, nullptr);
    IupSetAttributes(b, "ALIGNMENT=ACENTER, SIZE=80x");
    // The handle lets DEFAULTENTER, Dialog_control and the layouts find the button by its word.
    IupSetHandle(controlName(description, word).c_str(), b);
    IupSetCallback(b, "ACTION", action);
    return b;
}

Ihandle* box(Ihandle* (*make)(Ihandle*, ...), const std::vector<Ihandle*>& children)
{
    // make is IupHbox or IupVbox; calling it with null gives an empty box that the children are
    // appended to.
    Ihandle* b = make(nullptr);
    for (Ihandle* child : children) {
        IupAppend(b, child);
    }
    IupSetAttributes(b, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=5");
    return b;
}

Ihandle* makeField(const DialogDescription* description, const char* word, const char* caption)
{
    Ihandle* text = IupText(nullptr);
    IupSetAttributes(text, "ALIGNMENT=ACENTER, SIZE=80x");
    // Sets the field's NC attribute to DEVICE_LINE_MAX through Dialog_takeWholeLines.
    Dialog_takeWholeLines(text);
    // PARAMTIP holds the caption for onFocus to put in the dialog title.
    IupSetStrAttribute(text, "PARAMTIP", caption);
    IupSetHandle(controlName(description, word).c_str(), text);
    IupSetCallback(text, "GETFOCUS_CB", onFocus);
    IupSetCallback(text, "KILLFOCUS_CB", onFocusLost);
    return text;
}

Ihandle* makeLayerList(const DialogDescription* description)
{
    // The list starts empty; onShow and Dialogs_rebindAll fill it through fillLayerList.
    Ihandle* list = IupList(nullptr);
    IupSetAttributes(list, "ALIGNMENT=ACENTER, SIZE=80x, SHOWIMAGE=NO, DROPDOWN=YES, SORT=NO");
    IupSetHandle(controlName(description, "LayerList").c_str(), list);
    IupSetCallback(list, "ACTION", onSelectLayer);
    IupSetCallback(list, "GETFOCUS_CB", onFocus);
    return list;
}

// A dialog with a layout of its own: the frame's controls under their
// handles, placed by the layout.
Ihandle* buildLaidOut(const DialogDescription* description)
{
    // Every control is created and registered before the layout runs, so the layout can fetch each
    // one by its word through Dialog_control and place it.
    if (description->layerList) {
        makeLayerList(description);
    }
    for (const DialogField& field : description->fields) {
        makeField(description, field.word, field.caption);
    }
    if (description->model != nullptr) {
        makeButton(description, "Model...", "Model", onModel);
    }
    makeButton(description, "Apply", "Apply", onApply);
    makeButton(description, "OK", "OK", onOk);
    return description->layout(description);
}

Ihandle* build(const DialogDescription* description)
{
    struct Cell {
        const char* caption;
        Ihandle* control;
    };
    std::vector<Cell> cells;
    std::vector<Ihandle*> rows;
    // A dialog with its own layout gets it as a single row; otherwise fields become grid cells in
    // the description's order, after the layer list if there is one.
    if (description->layout != nullptr) {
        rows.push_back(buildLaidOut(description));
    } else {
        if (description->layerList) {
            cells.push_back({"Layer", makeLayerList(description)});
        }
        for (const DialogField& field : description->fields) {
            cells.push_back({field.caption, makeField(description, field.word, field.caption)});
        }
    }
    // A layer dialog's own control stands beside the layer list (its
    // caption in "KOV_Caption"); any other dialog's is a row above the fields.
    if (description->buildExtra != nullptr && description->layerList &&
        description->layout == nullptr) {
        Ihandle* extra = description->buildExtra(description);
        const char* text = IupGetAttribute(extra, KOV_Caption);
        // Position 1 is right after the layer list, which layerList guarantees is cells[0]. With
        // two columns, the list and the extra control share the first row.
        cells.insert(cells.begin() + 1, Cell{text != nullptr ? text : "", extra});
    } else if (description->buildExtra != nullptr && description->layout == nullptr) {
        rows.push_back(description->buildExtra(description));
    }
    // A columns value of 0 or less is treated as one column.
    const int columns = std::max(1, description->columns);
    // For example, five cells in two columns make rows of 2, 2 and 1. The last row is padded with
    // an empty caption and a blank, so its field stays under the first column.
    for (size_t first = 0; first < cells.size(); first += columns) {
        std::vector<Ihandle*> labels, controls;
        for (size_t i = first; i < first + columns; ++i) {
            if (i < cells.size()) {
                labels.push_back(caption(cells[i].caption));
                controls.push_back(cells[i].control);
            } else if (first > 0) {
                // A short last row keeps its fields under the columns above.
                labels.push_back(caption(""));
                Ihandle* blank = IupLabel("");
                IupSetAttribute(blank, "SIZE", "80x");
                controls.push_back(blank);
            }
        }
        // With captions, each row is a box of captions stacked above a box of controls; without
        // them, only the controls.
        if (description->captions) {
            rows.push_back(box(IupVbox, {box(IupHbox, labels), box(IupHbox, controls)}));
        } else {
            rows.push_back(box(IupHbox, controls));
        }
    }
    if (description->model != nullptr && description->layout == nullptr) {
        rows.push_back(
            box(IupHbox, {IupFill(), makeButton(description, "Model...", "Model", onModel)}));
    }
    // A dialog without fields lays out its own controls and buttons.
    if (!description->fields.empty() && description->layout == nullptr) {
        Ihandle* separator = IupLabel(nullptr);
        IupSetAttributes(separator, "SEPARATOR=HORIZONTAL, EXPAND=HORIZONTAL");
        rows.push_back(separator);
        Ihandle* apply = makeButton(description, "Apply", "Apply", onApply);
        Ihandle* ok = makeButton(description, "OK", "OK", onOk);
        // Under two columns the buttons fill the row exactly; a fill before
        // them would widen the dialog and push them past the fields.
        rows.push_back(columns == 2 ? box(IupHbox, {apply, ok})
                                    : box(IupHbox, {IupFill(), apply, ok}));
    }
    // The reason a value was refused, in words, until the next load or store.
    Ihandle* message = IupLabel("");
    IupSetAttributes(message, "EXPAND=HORIZONTAL, WORDWRAP=YES, FGCOLOR=\"180 0 0\"");
    // Registered so that showMessage can find the line by the word "Message".
    IupSetHandle(controlName(description, "Message").c_str(), message);
    rows.push_back(message);

    Ihandle* outer = IupVbox(nullptr);
    for (Ihandle* row : rows) {
        IupAppend(outer, row);
    }
    IupSetAttributes(outer, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=10x10, GAP=10");
    // The outer box is registered under the word "LayerBox".
    IupSetHandle(controlName(description, "LayerBox").c_str(), outer);

    Ihandle* dialog = IupDialog(outer);
    // RESIZE=NO: the dialog's size follows its contents, as showMessage's refresh relies on.
    IupSetAttributes(dialog, "EXPAND=YES, RESIZE=NO, MAXBOX=NO, MINBOX=NO, MINSIZE=120x80");
    IupSetStrAttribute(dialog, "TITLE", description->title);
    // The pointer is stored as the attribute's raw value; descriptionOf reads it back the same
    // way.
    IupSetAttribute(dialog, DESCRIPTION_ATTRIBUTE, reinterpret_cast<const char*>(description));
    IupSetCallback(dialog, "SHOW_CB", onShow);
    IupSetCallback(dialog, "CLOSE_CB", onCloseBox);
    return dialog;
}

}  // namespace

void Dialogs_setHost(const DialogHost* routines)
{
    // The copy is taken on the first call, while host still holds the built-in routines, since no
    // other code here assigns to host.
    static const DialogHost defaults = host;
    if (routines == nullptr) {
        host = defaults;
        return;
    }
    // Each routine left null falls back to its default on its own, so a host can replace just one
    // of them.
    host.currentLayer = routines->currentLayer ? routines->currentLayer : defaults.currentLayer;
    host.selectLayer = routines->selectLayer ? routines->selectLayer : defaults.selectLayer;
    host.showLayer = routines->showLayer ? routines->showLayer : defaults.showLayer;
    host.saveDocument = routines->saveDocument ? routines->saveDocument : defaults.saveDocument;
}

const char* Dialog_controlName(const DialogDescription* description, const char* word, char* out,
                               int size)
{
    // Copies the name into out, limited by size, so callers that need a C string can use it.
    kov_copyA(out, static_cast<size_t>(size), controlName(description, word).c_str());
    return out;
}

int Dialog_isOpen(const DialogDescription* description)
{
    // A dialog counts as open while its name is registered; Dialog_close unregisters it before
    // destroying it.
    return IupGetHandle(dialogName(description).c_str()) != nullptr ? 1 : 0;
}

int Dialogs_openCount() { return IupGetInt(nullptr, KOV_WindowInput_Shown); }

void Dialog_show(const DialogDescription* description)
{
    // An open dialog is only raised and focused, keeping its fields, layer and edits as they are.
    if (Ihandle* open = IupGetHandle(dialogName(description).c_str())) {
        IupShow(open);
        IupSetFocus(open);
        return;
    }
    Ihandle* dialog = build(description);
    Dialog_register(dialogName(description).c_str(), dialog);
    openDialogs.push_back(description);
    // Drops any edits left over from an earlier opening of the same description.
    dialogEdits.erase(description);
    if (IupGetHandle(KOV_WindowMain) != nullptr) {
        IupSetAttribute(dialog, "PARENTDIALOG", KOV_WindowMain);
    }
    // Enter presses OK, found by its registered handle name.
    IupSetStrAttribute(dialog, "DEFAULTENTER", controlName(description, "OK").c_str());
    IupShow(dialog);
    // What the dialog shows once open is where Escape comes back to.
    Dialog_commitEdits(description);
}

void Dialog_close(const DialogDescription* description)
{
    Ihandle* dialog = IupGetHandle(dialogName(description).c_str());
    // The lists are cleaned even when the dialog is no longer registered, so a stale entry cannot
    // outlive the window.
    openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), description),
                      openDialogs.end());
    dialogEdits.erase(description);
    if (dialog == nullptr) {
        return;
    }
    // Unregistering first makes Dialog_isOpen false before the handles go away.
    Dialog_register(dialogName(description).c_str(), nullptr);
    IupDestroy(dialog);
}

void Dialog_load(const DialogDescription* description)
{
    if (!Dialog_isOpen(description) || currentDevice() == nullptr) {
        return;
    }
    // A layer dialog with no valid bound layer keeps whatever its fields show.
    if (description->layerList && selectedLayer(description) == nullptr) {
        return;
    }
    for (const DialogField& field : description->fields) {
        Ihandle* ctl = control(description, field.word);
        ParamRecord* record = findRecord(description, field.source, field.key);
        if (ctl == nullptr) {
            continue;
        }
        // The binding is replaced even with null, so a field never keeps a record from an earlier
        // device or layer.
        IupSetAttribute(ctl, KOV_Record, reinterpret_cast<const char*>(record));
        if (record == nullptr) {
            continue;
        }
        char text[PARAM_VALUE_SIZE];
        Param_valueText(record, text, sizeof text);
        // Reactivated here so that a lock from an earlier model or alloy does not outlast them;
        // the model and alloy steps below lock the fields again where they still apply.
        IupSetAttribute(ctl, "ACTIVE", "YES");
        IupSetStrAttribute(ctl, "VALUE", text);
        IupSetAttribute(ctl, "CARET", "64");
        // The text shown is remembered so that followChanges can tell when the record is changed
        // elsewhere.
        Dialog_rememberLoaded(ctl, record);
    }
    if (description->model != nullptr) {
        Ihandle* model = control(description, "Model");
        ParamRecord* record = modelRecord(description);
        if (model != nullptr && record != nullptr) {
            char text[PARAM_VALUE_SIZE];
            Param_valueText(record, text, sizeof text);
            const bool lua = isLuaModel(record);
            IupSetAttribute(model, KOV_Record, reinterpret_cast<const char*>(record));
            IupSetStrAttribute(model, "TIP", text);
            // A trailing asterisk on the button shows that a Lua model is in force; its tip holds
            // the model's text.
            IupSetAttribute(model, "TITLE", lua ? "Model*..." : "Model...");
            Dialog_rememberLoaded(model, record);
            for (const DialogField& field : description->fields) {
                if (!field.governed) {
                    continue;
                }
                Ihandle* ctl = control(description, field.word);
                if (ctl == nullptr) {
                    continue;
                }
                // Under a Lua model each governed field shows "Model" and is locked; otherwise it
                // is freed and keeps the record's text loaded above.
                if (lua) {
                    IupSetAttribute(ctl, "VALUE", "Model");
                }
                IupSetAttribute(ctl, "ACTIVE", lua ? "NO" : "YES");
            }
        }
    }
    if (description->loadExtra != nullptr) {
        description->loadExtra(description);
    }
    // This runs last, so derived alloy values replace whatever the records or loadExtra put in
    // those fields.
    showAlloyDerived(description);
    // Loading clears any earlier refusal or note.
    showMessage(description, "");
}

int Dialog_store(const DialogDescription* description)
{
    Document* document = Doc_document();
    if (!Dialog_isOpen(description) || currentDevice() == nullptr) {
        return 0;
    }
    if (description->layerList && selectedLayer(description) == nullptr) {
        return 0;
    }
    int changed = 0;
    int taken = 1;
    std::string note;  // a value taken at its limit, said after the store
    // Fields are taken one by one; the rules that tie keys together are
    // checked once all are in, so that two fields changed together (a
    // sweep's start and end) are judged as the pair they make.
    const DeviceSnapshot snapshot(currentDevice());
    // The breaches that already exist before this store, so that only a breach the store adds is
    // refused.
    const std::vector<DeviceRuleBreach> breaches = Device_ruleBreaches(currentDevice());
    for (const DialogField& field : description->fields) {
        // The loop stops at the first refused field. Fields entered before it keep their new
        // values, which is why changed may still be above zero.
        if (!taken) {
            break;
        }
        Ihandle* ctl = control(description, field.word);
        // Locked fields, whether governed by a model or derived for an alloy, are never entered.
        if (ctl == nullptr || IupGetInt(ctl, "ACTIVE") == 0) {
            continue;
        }
        // Bound again by key: the record the field showed may belong to a
        // device that has since been replaced.
        ParamRecord* record = findRecord(description, field.source, field.key);
        IupSetAttribute(ctl, KOV_Record, reinterpret_cast<const char*>(record));
        const char* value = IupGetAttribute(ctl, "VALUE");
        // An empty field leaves its record unchanged rather than being entered as an empty value.
        if (record == nullptr || value == nullptr || value[0] == '\0') {
            continue;
        }
        // A change is counted by the record's revision, so entering the value it already holds
        // counts as no change.
        const int revision = record->revision;
        record->control = ctl;
        const std::string text = value;
        taken = Param_enterField(record, text.c_str(), 1);
        if (record->revision != revision) {
            ++changed;
        }
        if (taken) {
            // Only the last clamping warning is kept for the message line.
            const std::string warning = showValueInForce(field.caption, ctl, record);
            if (!warning.empty()) {
                note = warning;
            }
            Dialog_rememberLoaded(ctl, record);
        } else {
            reportRefusal(description, field, ctl, record);
        }
    }
    if (taken && description->storeExtra != nullptr) {
        taken = description->storeExtra(description, &changed);
    }
    if (taken) {
        // A non-empty result names the new breach; otherwise the store stands.
        const std::string broken = Device_refuseNewBreach(currentDevice(), snapshot, breaches, 1);
        if (!broken.empty()) {
            // Nothing of this store stays; the fields keep what was typed.
            taken = 0;
            changed = 0;
            // The fields keep what was typed against the records as they are
            // again, so that following other changes does not overwrite it.
            for (const DialogField& field : description->fields) {
                Ihandle* ctl = control(description, field.word);
                ParamRecord* record = findRecord(description, field.source, field.key);
                if (ctl != nullptr && record != nullptr) {
                    Dialog_rememberLoaded(ctl, record);
                }
            }
            showMessage(description, ("Not taken: " + Device_messageReason(broken)).c_str());
        }
    }
    // The refresh runs even after a refusal, because the values taken before it are already in the
    // document.
    Dialog_refreshMain();
    // Every value taken before a refusal is in the document: it is modified.
    if (changed > 0) {
        Document_setModified(document, 1);
    }
    // A refusal keeps its own message on the line instead of the note.
    if (taken) {
        showMessage(description, note.c_str());
    }
    return taken;
}

Ihandle* Dialog_control(const DialogDescription* description, const char* word)
{
    return control(description, word);
}

Ihandle* Dialog_button(const DialogDescription* description, const char* title, const char* word,
                       int (*action)(Ihandle*))
{
    return makeButton(description, title, word, action);
}

int Dialog_onApply(Ihandle* ih) { return onApply(ih); }

int Dialog_onOk(Ihandle* ih) { return onOk(ih); }

int Dialog_onFocus(Ihandle* ih) { return onFocus(ih); }

int Dialog_onFocusLost(Ihandle* ih) { return onFocusLost(ih); }

const DialogDescription* Dialog_descriptionOf(Ihandle* ih) { return descriptionOf(ih); }

ParamRecord* Dialog_findRecord(const DialogDescription* description, DialogSource source,
                               const char* key)
{
    return findRecord(description, source, key);
}

int Dialog_ask(const char* question) { return askQuestion(question); }

std::string Dialog_chooseFile(const DialogDescription* description, const char* caption,
                              const char* filter)
{
    return chooseFile(description, caption, filter);
}

int Dialog_setFileRecord(ParamRecord* record, const std::string& file, bool* changed)
{
    if (record == nullptr) {
        return 0;
    }
    const int revision = record->revision;
    // The comment is given apart (empty) so that a '#' or ';' in a path is
    // never taken for a comment mark.
    const std::string text = "\"" + file + "\"";
    const int taken = Param_setValueText(record, text.c_str(), "", 1);
    if (changed != nullptr) {
        *changed = record->revision != revision;
    }
    return taken;
}

Ihandle* Dialog_caption(const char* text) { return caption(text); }

// A field can hold as many characters as a whole device line.
void Dialog_takeWholeLines(Ihandle* field) { IupSetInt(field, "NC", DEVICE_LINE_MAX); }

Ihandle* Dialog_field(const DialogDescription* description, const char* word, const char* caption)
{
    return makeField(description, word, caption);
}

Ihandle* Dialog_hbox(std::initializer_list<Ihandle*> children) { return box(IupHbox, children); }

Ihandle* Dialog_vbox(std::initializer_list<Ihandle*> children) { return box(IupVbox, children); }

Ihandle* Dialog_separator()
{
    Ihandle* separator = IupLabel(nullptr);
    IupSetAttributes(separator, "SEPARATOR=HORIZONTAL, EXPAND=HORIZONTAL");
    return separator;
}

// Items are set through the numbered attributes "1", "2" and so on, and the first is selected. No
// ACTION callback is set; callers add their own, as the contacts dialog does.
Ihandle* Dialog_list(const DialogDescription* description, const char* word,
                     std::initializer_list<const char*> items)
{
    Ihandle* list = IupList(nullptr);
    IupSetAttributes(list, "ALIGNMENT=ACENTER, SIZE=80x, SHOWIMAGE=NO, DROPDOWN=YES, SORT=NO");
    int position = 0;
    for (const char* item : items) {
        IupSetStrAttribute(list, std::to_string(++position).c_str(), item);
    }
    IupSetAttribute(list, "VALUE", "1");
    IupSetHandle(controlName(description, word).c_str(), list);
    IupSetCallback(list, "GETFOCUS_CB", onFocus);
    return list;
}

// Enters one field the way Dialog_store does, but an empty field is entered too rather than
// skipped. changed is incremented only when the record's revision moves.
int Dialog_takeText(const DialogDescription* description, Ihandle* field, ParamRecord* record,
                    const char* caption, int* changed)
{
    if (field == nullptr || record == nullptr) {
        return 0;
    }
    const char* value = IupGetAttribute(field, "VALUE");
    const std::string text = value != nullptr ? value : "";
    const int revision = record->revision;
    record->control = field;
    const int taken = Param_enterField(record, text.c_str(), 1);
    if (changed != nullptr && record->revision != revision) {
        ++*changed;
    }
    if (!taken) {
        reportEntryRefusal(description, caption, record, text.c_str());
        IupSetFocus(field);
    } else {
        // The returned warning is dropped: the clamped value shows in the field, but no note
        // appears.
        showValueInForce(caption, field, record);
    }
    return taken;
}

// Checks a value without changing the record: the copy is entered with the flag 0 and then
// discarded, and only a refusal is reported.
int Dialog_testText(const DialogDescription* description, Ihandle* field, const ParamRecord* record,
                    const char* caption)
{
    if (field == nullptr || record == nullptr) {
        return 0;
    }
    const char* value = IupGetAttribute(field, "VALUE");
    const std::string text = value != nullptr ? value : "";
    // A copy that hands nothing on: no alias, no control to show a value in.
    ParamRecord trial = *record;
    trial.alias = nullptr;
    trial.control = nullptr;
    trial.message.clear();
    if (Param_enterField(&trial, text.c_str(), 0)) {
        return 1;
    }
    reportEntryRefusal(description, caption, &trial, text.c_str());
    IupSetFocus(field);
    return 0;
}

std::string Dialog_valueText(const ParamRecord* record)
{
    char text[PARAM_VALUE_SIZE] = "";
    if (record != nullptr) {
        Param_valueText(record, text, sizeof text);
    }
    // A null record gives an empty string.
    return text;
}

void Dialog_redrawCanvas()
{
    if (Ihandle* canvas = IupGetHandle(KOV_DeviceCanvas)) {
        IupUpdate(canvas);
    }
}

void Dialog_showMessage(const DialogDescription* description, const char* text)
{
    showMessage(description, text);
}

Device* Dialog_device() { return currentDevice(); }

void Dialog_refillLayerList(const DialogDescription* description)
{
    Ihandle* list = control(description, "LayerList");
    if (list != nullptr) {
        // Refills the list while keeping the layer the fields are bound to, or the first layer
        // when that number no longer fits.
        fillLayerList(description, IupGetInt(list, layerSelectedAttribute(description).c_str()));
    }
}

Layer* Dialog_selectedLayer(const DialogDescription* description)
{
    return selectedLayer(description);
}

void Dialog_refreshMain()
{
    host.showLayer();
    // Another open dialog showing a record that changed shows the new value.
    Dialogs_followChanges();
}

int Dialog_mainLayer() { return host.currentLayer(); }

// A replaced or closed document makes every open dialog follow it: with no device all of them
// close.
void Dialogs_rebindAll()
{
    Device* device = currentDevice();
    // A copy is walked because Dialog_close erases from openDialogs.
    for (const DialogDescription* description :
         std::vector<const DialogDescription*>(openDialogs)) {
        if (device == nullptr) {
            Dialog_close(description);
            continue;
        }
        // What the dialog did was done to a device that is gone.
        dialogEdits.erase(description);
        // The baseline becomes the new device, so Escape cannot take back edits made to the old
        // one.
        Dialog_commitEdits(description);
        if (description->layerList) {
            Ihandle* list = control(description, "LayerList");
            const int number =
                list != nullptr ? IupGetInt(list, layerSelectedAttribute(description).c_str()) : 0;
            // The bound layer is kept while the new device still has it; otherwise the main
            // window's layer is used.
            fillLayerList(description, number >= 1 && number <= device->layerCount
                                           ? number
                                           : host.currentLayer());
        }
        Dialog_load(description);
    }
}

namespace {
const char* const LOADED_ATTRIBUTE = KOV_LoadedText;

bool modelChangedSinceLoad(const DialogDescription* description)
{
    Ihandle* model = description->model != nullptr ? control(description, "Model") : nullptr;
    ParamRecord* record = modelRecord(description);
    // True when the model record's text differs from what the Model button last showed.
    return model != nullptr && record != nullptr && Dialog_changedSinceLoad(model, record);
}

void followChanges(const DialogDescription* description)
{
    if (currentDevice() == nullptr ||
        (description->layerList && selectedLayer(description) == nullptr)) {
        return;
    }
    // A model set or dropped elsewhere changes which fields are locked, and
    // so does a material, a composition or a bowing for an alloy's fields.
    if (modelChangedSinceLoad(description) || showsAlloyDerived(description) ||
        (description->layerList && Layer_isAlloy(selectedLayer(description)))) {
        Dialog_load(description);
        return;
    }
    for (const DialogField& field : description->fields) {
        Ihandle* ctl = control(description, field.word);
        ParamRecord* record = findRecord(description, field.source, field.key);
        // Only fields whose record text differs from what was last shown are touched, so text
        // being typed into other fields is kept.
        if (ctl == nullptr || record == nullptr || !Dialog_changedSinceLoad(ctl, record)) {
            continue;
        }
        IupSetAttribute(ctl, KOV_Record, reinterpret_cast<const char*>(record));
        // A governed field locked under a model keeps showing "Model"; any other field takes the
        // record's new text.
        if (IupGetInt(ctl, "ACTIVE") != 0 || !field.governed) {
            IupSetStrAttribute(ctl, "VALUE", Dialog_valueText(record).c_str());
        }
        Dialog_rememberLoaded(ctl, record);
    }
    if (description->followExtra != nullptr) {
        description->followExtra(description);
    }
}
}  // namespace

void Dialog_rememberLoaded(Ihandle* ctl, const ParamRecord* record)
{
    if (ctl != nullptr) {
        // A null record is remembered as an empty text.
        IupSetStrAttribute(ctl, LOADED_ATTRIBUTE, Dialog_valueText(record).c_str());
    }
}

bool Dialog_changedSinceLoad(Ihandle* ctl, const ParamRecord* record)
{
    if (ctl == nullptr || record == nullptr) {
        return false;
    }
    const char* loaded = IupGetAttribute(ctl, LOADED_ATTRIBUTE);
    // A control with nothing remembered compares as "", so a record whose text is empty reads as
    // unchanged.
    return Dialog_valueText(record) != (loaded != nullptr ? loaded : "");
}

void Dialogs_followChanges()
{
    for (const DialogDescription* description :
         std::vector<const DialogDescription*>(openDialogs)) {
        followChanges(description);
    }
}

void Dialogs_closeAll()
{
    // Walks a copy, since Dialog_close erases each description from openDialogs.
    for (const DialogDescription* description :
         std::vector<const DialogDescription*>(openDialogs)) {
        Dialog_close(description);
    }
}

// ---- taking back what a dialog did -----------------------------------------

DialogEdit::DialogEdit(const DialogDescription* d) : description(d)
{
    // A null description or a closed dialog makes a guard that does nothing, in both construction
    // and destruction.
    if (description == nullptr || !Dialog_isOpen(description)) {
        description = nullptr;
        return;
    }
    DialogEdits& e = dialogEdits[description];
    // Only the outermost guard starts recording; a guard nested inside, such as a store inside a
    // layer change, adds to the same edits.
    if (e.depth++ == 0) {
        e.edits.begin(currentDevice());
    }
}

DialogEdit::DialogEdit(Ihandle* control) : DialogEdit(descriptionOf(control)) {}

DialogEdit::~DialogEdit()
{
    auto found = description != nullptr ? dialogEdits.find(description) : dialogEdits.end();
    // Only the outermost guard ends the recording. For Apply, for example, the guard reaches depth
    // 1, the store's commit is marked pending, and here the edits end and the commit runs, making
    // the applied device the new baseline.
    if (found == dialogEdits.end() || --found->second.depth > 0) {
        return;
    }
    found->second.edits.end(currentDevice());
    if (found->second.commitPending) {
        Dialog_commitEdits(description);
    }
}

void Dialog_commitEdits(const DialogDescription* description)
{
    DialogEdits& e = dialogEdits[description];
    // During an action the commit waits for the guard's end, so the edits being recorded are ended
    // first and then discarded together.
    if (e.depth > 0) {
        e.commitPending = true;
        return;
    }
    Document* document = Doc_document();
    // Drops the recorded edits and records the device, the modified mark and the file's time and
    // name as the point that Dialog_undoEdits returns to.
    e.edits.clear();
    e.baseline = DeviceState(currentDevice());
    e.modified = Document_isModified(document);
    e.fileTime = document != nullptr ? document->fileTime : 0;
    e.filename = document != nullptr ? document->filename : "";
    e.commitPending = false;
}

void Dialog_undoEdits(const DialogDescription* description)
{
    auto found = dialogEdits.find(description);
    Document* document = Doc_document();
    Device* device = currentDevice();
    if (found == dialogEdits.end() || device == nullptr) {
        return;
    }
    DialogEdits& e = found->second;
    // A true result means something was taken back, so colours, source file choices, the layer
    // list and the canvas are brought up to date.
    if (e.edits.undo(device)) {
        for (int i = 0; i < device->layerCount; ++i) {
            Layer_updateColors(device->layers[i]);
        }
        // The file choosers show the source files the device names again.
        Device_getSourceFile(document, "Voltage.Source");
        Device_getSourceFile(document, "Light.Source");
        Doc_hooks().fillLayerList();
        Dialog_redrawCanvas();
    }
    // Back where it was, and not saved since: the mark it had then.
    const bool saved = document->fileTime != e.fileTime || e.filename != document->filename;
    // For example, a dialog opened on an unmodified document, with a thickness changed and then
    // Escape pressed, returns the document's mark to unmodified. If the document was saved
    // meanwhile, the mark is left as it is.
    if (!saved && DeviceState_matches(e.baseline, device)) {
        Document_setModified(document, e.modified);
    }
    // The restored state becomes the new baseline for the next undo.
    Dialog_commitEdits(description);
}
