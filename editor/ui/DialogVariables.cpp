// Variables dialog: the device's named values that other parameters
// reference with a leading '$'. No records: a name and a value at a time go
// to the device's variable routines.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "Dialogs.h"
#include "device.h"
#include "deviceRules.h"
#include "docHooks.h"
#include "document.h"
#include "kovraHandles.h"

namespace {

// Lists the device's variables, shows the selected one in a name field and a value field, and
// hands edits to the device one name and value at a time. fillList rebuilds the list from the
// device and calls showSelected, which clamps the remembered selection and fills the fields and
// button states. Add, Delete, a change of list item and Apply or OK all go through define with
// their own mode. The list's KOV_WindowVariable_Selected attribute holds the 1-based selection
// they share. VARIABLES_MAX is the count at which Add is greyed.
constexpr int VARIABLES_MAX = 64;

// Tells define which action called it: only DELETE ignores the value field and needs an existing
// variable, and only SELECT, APPLY and OK accept two empty fields without storing anything.
enum DefineMode {
    DEFINE_SELECT = 1,
    DEFINE_ADD = 2,
    DEFINE_DELETE = 3,
    DEFINE_APPLY = 8,
    DEFINE_OK = 9
};

// Returns the field's text with spaces and tabs cut from both ends, so "  $a1 " gives "$a1"; a
// missing control, a null value or all-blank text gives an empty string.
std::string fieldText(const DialogDescription* description, const char* word)
{
    Ihandle* field = Dialog_control(description, word);
    const char* value = field != nullptr ? IupGetAttribute(field, "VALUE") : nullptr;
    std::string text = value != nullptr ? value : "";
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Adds '$' unless the name already starts with one, so "x" and "$x" both show and compare as "$x".
std::string shownName(const char* name)
{
    return name[0] == '$' ? std::string(name) : std::string("$") + name;
}

// A name the device accepts: '$' or a letter first, then letters and
// digits; "pi" is the parser's constant and never a variable.
const char* nameRefusal(const std::string& name)
{
    // The leading '$' is optional and the rules apply to what follows it, so "$" alone leaves an
    // empty name and is refused, as is "$1a".
    const std::string bare = !name.empty() && name[0] == '$' ? name.substr(1) : name;
    if (bare.empty() || !std::isalpha(static_cast<unsigned char>(bare[0]))) {
        return "invalid variable name";
    }
    for (char c : bare) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return "invalid variable name";
        }
    }
    // Compared without case, so "PI" and "$Pi" are refused as well.
    if (strcasecmp(bare.c_str(), "pi") == 0) {
        return "reserved variable name: pi is a constant";
    }
    // Null means accepted; callers only test the pointer.
    return nullptr;
}

// Declared ahead because fillList, defined first, ends by calling it.
void showSelected(const DialogDescription* description);

// Does nothing without a device or a list control. Otherwise every variable is appended in device
// order, so list item i+1 is device index i. All later selection arithmetic relies on that.
void fillList(const DialogDescription* description)
{
    Device* device = Dialog_device();
    Ihandle* list = Dialog_control(description, "VariableList");
    if (device == nullptr || list == nullptr) {
        return;
    }
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    const int count = Device_variableCount(device);
    for (int i = 0; i < count; ++i) {
        IupSetStrAttribute(list, "APPENDITEM", shownName(Device_variableName(device, i)).c_str());
    }
    showSelected(description);
}

void showSelected(const DialogDescription* description)
{
    Device* device = Dialog_device();
    Ihandle* list = Dialog_control(description, "VariableList");
    Ihandle* name = Dialog_control(description, "VariableName");
    Ihandle* value = Dialog_control(description, "VariableValue");
    // With no parser or a missing control, the fields and buttons keep whatever they showed
    // before.
    if (!Device_hasParser(device) || list == nullptr || name == nullptr || value == nullptr) {
        return;
    }
    const int count = Device_variableCount(device);
    int selected = IupGetInt(list, KOV_WindowVariable_Selected);
    // Clamps the remembered 1-based selection into 1..count. With 3 variables a stored 5 becomes 3
    // and a 0 becomes 1. With none it becomes 1 but is not written back, and both fields are
    // emptied.
    selected = std::max(1, std::min(selected, count));
    if (count == 0) {
        IupSetAttribute(name, "VALUE", "");
        IupSetAttribute(value, "VALUE", "");
    } else {
        IupSetInt(list, "VALUE", selected);
        IupSetInt(list, KOV_WindowVariable_Selected, selected);
        IupSetStrAttribute(name, "VALUE",
                           shownName(Device_variableName(device, selected - 1)).c_str());
        IupSetStrAttribute(value, "VALUE", Device_variableValue(device, selected - 1));
    }
    // Add is offered only below VARIABLES_MAX, so with 64 variables it is greyed. Delete is
    // offered only when there is something to delete.
    IupSetAttribute(Dialog_control(description, "Add"), "ACTIVE",
                    count < VARIABLES_MAX ? "YES" : "NO");
    IupSetAttribute(Dialog_control(description, "Delete"), "ACTIVE", count > 0 ? "YES" : "NO");
    IupSetAttribute(name, "CARET", "64");
}

// Defines, changes or deletes the variable named in the name field: 1 when
// the device took it (or there was nothing to take), 0 with the reason in
// the message line and the offending field focused.
int define(const DialogDescription* description, int mode)
{
    Device* device = Dialog_device();
    // Without a parser nothing is stored and the caller gets 0, which makes onSelect put the old
    // item back.
    if (!Device_hasParser(device)) {
        return 0;
    }
    const std::string name = fieldText(description, "VariableName");
    // Delete never reads the value field; its empty value later reaches Device_setVariable as
    // null.
    const std::string value =
        mode == DEFINE_DELETE ? std::string() : fieldText(description, "VariableValue");
    // Leaving the dialog or the item with both fields empty stores nothing.
    if (name.empty() && value.empty() &&
        (mode == DEFINE_OK || mode == DEFINE_SELECT || mode == DEFINE_APPLY)) {
        return 1;
    }
    // A value typed with an empty name also ends here, as an invalid name, and focus goes back to
    // the name field.
    if (const char* refusal = nameRefusal(name)) {
        Dialog_showMessage(description, ("Name: " + std::string(refusal) + ": " + name).c_str());
        IupSetFocus(Dialog_control(description, "VariableName"));
        return 0;
    }
    // The key always carries '$', whatever the user typed.
    const std::string key = name[0] == '$' ? name : "$" + name;
    // Finds the variable by comparing '$'-prefixed names without case, so "$Ab" matches a stored
    // "ab". The result is -1 when none matches, which means define is adding a new variable.
    const int index = [&] {
        const int count = Device_variableCount(device);
        for (int i = 0; i < count; ++i) {
            if (strcasecmp(shownName(Device_variableName(device, i)).c_str(), key.c_str()) == 0) {
                return i;
            }
        }
        return -1;
    }();
    if (mode == DEFINE_DELETE && index < 0) {
        Dialog_showMessage(description, ("Name: no such variable: " + name).c_str());
        return 0;
    }
    // Re-entering a variable's own value changes nothing in the document.
    if (mode != DEFINE_DELETE && index >= 0 && value == Device_variableValue(device, index)) {
        return 1;
    }
    // An empty value is handed over as null; the Delete path makes only this call. A return of 0
    // is a refusal, and its reason is read from Device_variableRefusal.
    if (Device_setVariable(device, key.c_str(), value.empty() ? nullptr : value.c_str()) == 0) {
        // The reason in words, as every dialog shows it: the console's tag
        // stays in the console.
        const std::string why = Device_messageReason(Device_variableRefusal());
        Dialog_showMessage(
            description,
            why.empty() ? ("Value: not accepted for " + key + ": " + value).c_str() : why.c_str());
        // Focus goes to the name field when the value was empty, and to the value field otherwise.
        IupSetFocus(Dialog_control(description, value.empty() ? "VariableName" : "VariableValue"));
        return 0;
    }
    // Reached only when the device took the change: the document becomes modified, the main window
    // and device canvas are redrawn, and the message line is cleared.
    Document_setModified(Doc_document(), 1);
    Dialog_refreshMain();
    if (Ihandle* canvas = IupGetHandle(KOV_DeviceCanvas)) {
        IupUpdate(canvas);
    }
    Dialog_showMessage(description, "");
    return 1;
}

const DialogDescription* descriptionOf(Ihandle* ih) { return Dialog_descriptionOf(ih); }

int onAdd(Ihandle* ih)
{
    if (const DialogDescription* description = descriptionOf(ih)) {
        const DialogEdit edit(description);
        if (define(description, DEFINE_ADD) == 1) {
            // The new or changed variable stays selected.
            Device* device = Dialog_device();
            // The name is read again from the field and '$'-prefixed so that it matches the list.
            // Its 1-based position is stored before fillList, which then selects and shows it. If
            // several names match without case, the last one wins.
            const std::string key = shownName(fieldText(description, "VariableName").c_str());
            for (int i = 0; i < Device_variableCount(device); ++i) {
                if (strcasecmp(shownName(Device_variableName(device, i)).c_str(), key.c_str()) ==
                    0) {
                    IupSetInt(Dialog_control(description, "VariableList"),
                              KOV_WindowVariable_Selected, i + 1);
                }
            }
            fillList(description);
        }
    }
    return IUP_DEFAULT;
}

int onDelete(Ihandle* ih)
{
    if (const DialogDescription* description = descriptionOf(ih)) {
        const DialogEdit edit(description);
        // After a delete, fillList's clamp keeps the selection in range; deleting the last item
        // selects the one before it.
        if (define(description, DEFINE_DELETE) == 1) {
            fillList(description);
        }
    }
    return IUP_DEFAULT;
}

// A changed item is stored before another is shown; a refusal stays.
int onSelect(Ihandle* ih, char* /*text*/, int item, int state)
{
    const DialogDescription* description = descriptionOf(ih);
    // Only the selection event (state 1) acts; the deselect event the list sends for the old item
    // is ignored.
    if (description == nullptr || state != 1 || Dialog_device() == nullptr) {
        return IUP_DEFAULT;
    }
    const int old = IupGetInt(ih, KOV_WindowVariable_Selected);
    // Clicking the item already shown changes nothing.
    if (item == old) {
        return IUP_DEFAULT;
    }
    const DialogEdit edit(description);
    // The fields still hold the old item, so define stores them first. On refusal, the list's
    // highlight returns to the old item and the rejected text stays in the fields for correction.
    if (define(description, DEFINE_SELECT) == 0) {
        IupSetInt(ih, "VALUE", old);
        return IUP_DEFAULT;
    }
    IupSetInt(ih, KOV_WindowVariable_Selected, item);
    fillList(description);
    return IUP_DEFAULT;
}

// Registers the text under the dialog's control name for word, which is how Dialog_control finds
// it later, and gives it the focus callbacks shared by all dialogs.
Ihandle* field(const DialogDescription* description, const char* word, const char* tip)
{
    Ihandle* text = IupText(nullptr);
    IupSetAttributes(text, "ALIGNMENT=ALEFT, SIZE=96x");
    Dialog_takeWholeLines(text);
    IupSetStrAttribute(text, "PARAMTIP", tip);
    char name[96];
    IupSetHandle(Dialog_controlName(description, word, name, sizeof name), text);
    IupSetCallback(text, "GETFOCUS_CB", Dialog_onFocus);
    IupSetCallback(text, "KILLFOCUS_CB", Dialog_onFocusLost);
    return text;
}

Ihandle* caption(const char* text)
{
    Ihandle* label = IupLabel(text);
    IupSetAttributes(label, "ALIGNMENT=ALEFT:ABOTTOM, SIZE=96x");
    return label;
}

Ihandle* buildContent(const DialogDescription* description)
{
    Ihandle* list = IupList(nullptr);
    IupSetAttributes(
        list, "EXPAND=VERTICAL, ALIGNMENT=ACENTER, SIZE=96x96, SHOWIMAGE=NO, DROPDOWN=NO, SORT=NO");
    char name[96];
    IupSetHandle(Dialog_controlName(description, "VariableList", name, sizeof name), list);
    IupSetCallback(list, "ACTION", onSelect);
    // The selection starts at the first item; showSelected clamps it once the list is filled.
    IupSetInt(list, KOV_WindowVariable_Selected, 1);

    Ihandle* add = Dialog_button(description, "Add", "Add", onAdd);
    Ihandle* remove = Dialog_button(description, "Delete", "Delete", onDelete);
    Ihandle* apply = Dialog_button(description, "Apply", "Apply", Dialog_onApply);
    Ihandle* ok = Dialog_button(description, "OK", "OK", Dialog_onOk);
    // Two buttons side by side as wide as a field.
    for (Ihandle* b : {add, remove, apply, ok}) {
        // Two buttons of 46 plus the box gap of 4 make 96, the width set on each field.
        IupSetAttribute(b, "SIZE", "46x");
    }
    Ihandle* upper = IupHbox(add, remove, nullptr);
    Ihandle* lower = IupHbox(apply, ok, nullptr);
    for (Ihandle* b : {upper, lower}) {
        IupSetAttributes(b, "MARGIN=0x0, GAP=4");
    }
    // The IupFill pushes Apply and OK to the bottom of the column, under the list's full height.
    Ihandle* right =
        IupVbox(caption("Name"), field(description, "VariableName", "Name"), caption("Value"),
                field(description, "VariableValue", "Value"), upper, IupFill(), lower, nullptr);
    IupSetAttributes(right, "EXPAND=VERTICAL, MARGIN=0x0, GAP=5");
    Ihandle* row = IupHbox(list, right, nullptr);
    IupSetAttributes(row, "EXPAND=YES, MARGIN=0x0, GAP=10");
    return row;
}

// Apply and OK: the fields as they stand.
int store(const DialogDescription* description, int* /*changed*/)
{
    // The changed count stays untouched because define marks the document modified itself.
    return define(description, DEFINE_APPLY);
}

}  // namespace

// It has no .fields, so everything the dialog shows is built, loaded and stored by the three extra
// callbacks.
const DialogDescription VariableDialog = {
    .handle = KOV_WindowVariable,
    .title = "Variables",
    .columns = 1,
    .buildExtra = buildContent,
    .loadExtra = fillList,
    .storeExtra = store,
};

void WindowVariable_show()
{
    // Read before Dialog_show, because after it the dialog is always open.
    const bool wasOpen = Dialog_isOpen(&VariableDialog) != 0;
    Dialog_show(&VariableDialog);
    // Enter adds (or changes) the variable named in the name field.
    if (!wasOpen) {
        // DEFAULTENTER is set only on the first show; showing a dialog that is already open leaves
        // it as it is.
        if (Ihandle* dialog = IupGetHandle(KOV_WindowVariable)) {
            IupSetAttribute(dialog, "DEFAULTENTER", KOV_WindowVariable_Add);
        }
    }
}
