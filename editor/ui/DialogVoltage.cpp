// Voltage dialog: the sweep of the applied voltage, the current limits and
// the voltage source (a sweep, a voltage file, or none).
#include <cstring>

#include "Dialogs.h"
#include "device.h"
#include "docHooks.h"
#include "document.h"
#include "kovbase.h"
#include "param.h"
#include "kovraHandles.h"
#include "sourceRules.h"
#include "words.h"

namespace {

// Edits the sweep's start, end and step and the current limits as ordinary dialog fields, all read
// from the voltage source, and adds a source row with a Sweep toggle and a File button. Both
// controls are bound to the Voltage.Source record. showSource fills the row from that record on
// load, followSource does it again when the record changed since that load, and storeSource writes
// the toggle back as Sweep or None unless the record names a file. The File button changes the
// record at once, while the toggle only greys the sweep fields until the next store.
const DialogField VoltageFields[] = {
    {.word = "Start",
     .key = "Voltage.Start",
     .caption = "Start (V)",
     .source = DIALOG_FROM_VOLTAGE},
    {.word = "End", .key = "Voltage.End", .caption = "End (V)", .source = DIALOG_FROM_VOLTAGE},
    {.word = "Step", .key = "Voltage.Step", .caption = "Step (V)", .source = DIALOG_FROM_VOLTAGE},
    {.word = "Jinf",
     .key = "Voltage.Jinf",
     .caption = "Jinf (A/cm2)",
     .source = DIALOG_FROM_VOLTAGE},
    {.word = "Jsup",
     .key = "Voltage.Jsup",
     .caption = "Jsup (A/cm2)",
     .source = DIALOG_FROM_VOLTAGE},
};

// The controls greyed when the source is not a sweep; Jinf and Jsup stay active for every source.
const char* const SweepFields[] = {"Start", "End", "Step"};

ParamRecord* source(const DialogDescription* description)
{
    return Dialog_findRecord(description, DIALOG_FROM_VOLTAGE, "Voltage.Source");
}

std::string sourceText(const ParamRecord* record)
{
    // The record's value text is copied through a PARAM_VALUE_SIZE buffer.
    char text[PARAM_VALUE_SIZE];
    Param_valueText(record, text, sizeof text);
    return text;
}

bool isSweep(const ParamRecord* record) { return Word_means(record, "Sweep"); }

// Any name that is no source word names a bias file, as the engine reads it.
bool isFile(const ParamRecord* record) { return Word_namesFile(record); }

void setSweepFieldsActive(const DialogDescription* description, bool active)
{
    for (const char* word : SweepFields) {
        // A control that is not found is skipped.
        if (Ihandle* field = Dialog_control(description, word)) {
            IupSetAttribute(field, "ACTIVE", active ? "YES" : "NO");
        }
    }
}

// Toggle, button and sweep fields from the source record.
void showSource(const DialogDescription* description)
{
    ParamRecord* record = source(description);
    Ihandle* toggle = Dialog_control(description, "Sweep");
    Ihandle* file = Dialog_control(description, "FileBtn");
    if (record == nullptr || toggle == nullptr || file == nullptr) {
        return;
    }
    // With a file source the toggle is greyed, so only the File button can change the source. The
    // button's tip shows the file name, and its title gains an asterisk.
    const bool fromFile = isFile(record);
    IupSetAttribute(toggle, KOV_Record, reinterpret_cast<const char*>(record));
    IupSetAttribute(toggle, "VALUE", isSweep(record) ? "ON" : "OFF");
    IupSetAttribute(toggle, "ACTIVE", fromFile ? "NO" : "YES");
    IupSetAttribute(file, KOV_Record, reinterpret_cast<const char*>(record));
    IupSetStrAttribute(file, "TIP", fromFile ? sourceText(record).c_str() : "");
    IupSetAttribute(file, "TITLE", fromFile ? "File*..." : "File...");
    setSweepFieldsActive(description, isSweep(record));
    // This is the state that followSource later compares the record against.
    Dialog_rememberLoaded(file, record);
}

// The source changed elsewhere (the main window's sweep list, the light
// dialog's quantum-efficiency sweep): the toggle shows it.
void followSource(const DialogDescription* description)
{
    // Only an actual change since the last load or store rebuilds the row, so an unsaved toggle is
    // not overwritten by every follow call.
    if (Dialog_changedSinceLoad(Dialog_control(description, "FileBtn"), source(description))) {
        showSource(description);
    }
}

int onSweepToggle(Ihandle* ih, int state)
{
    const DialogDescription* description = Dialog_descriptionOf(ih);
    if (description == nullptr || Dialog_device() == nullptr) {
        return IUP_DEFAULT;
    }
    // The source itself changes at the next store, which marks the
    // document modified when it did.
    setSweepFieldsActive(description, state != 0);
    return IUP_DEFAULT;
}

int onFile(Ihandle* ih)
{
    const DialogDescription* description = Dialog_descriptionOf(ih);
    if (description == nullptr || Dialog_device() == nullptr || source(description) == nullptr) {
        return IUP_DEFAULT;
    }
    const int answer = Dialog_ask("Select custom voltage file?");
    // Answer 5 leaves everything as it was, answer 3 opens the file chooser, and any other answer
    // sets the source to None.
    if (answer == 5) {
        return IUP_DEFAULT;
    }
    const DialogEdit edit(description);
    bool changed = false;
    int taken = 1;
    if (answer == 3) {
        const std::string file = Dialog_chooseFile(
            description, "Voltage file", "Kovra voltage files|*.txt;*.dat;*.voltage|All files|*||");
        if (file.empty()) {
            return IUP_DEFAULT;  // a cancelled choice keeps the source
        }
        taken = Dialog_setFileRecord(source(description), file, &changed);
    } else {
        ParamRecord* record = source(description);
        // The document counts as changed only when the record's revision moved, so choosing None
        // when the record is already None may not mark it modified.
        const int revision = record->revision;
        taken = Param_setValueText(record, "None", "", 1);
        changed = record->revision != revision;
    }
    // A refusal is only reported. The row, the main window and the source file are still refreshed
    // from whatever the record now holds.
    if (!taken) {
        Dialog_showMessage(description, "Voltage file: not accepted");
    }
    showSource(description);
    Device_getSourceFile(Doc_document(), "Voltage.Source");
    Dialog_refreshMain();
    if (changed) {
        Document_setModified(Doc_document(), 1);
    }
    return IUP_DEFAULT;
}

Ihandle* buildSourceRow(const DialogDescription* description)
{
    Ihandle* toggle = IupToggle("Sweep", nullptr);
    IupSetAttributes(toggle, "ALIGNMENT=ACENTER, SIZE=80x");
    char name[96];
    IupSetHandle(Dialog_controlName(description, "Sweep", name, sizeof name), toggle);
    IupSetCallback(toggle, "ACTION", onSweepToggle);
    // An empty label as wide as the toggle keeps the File button in the third column, under the
    // third field.
    Ihandle* blank = IupLabel(" ");
    IupSetAttribute(blank, "SIZE", "80x");
    Ihandle* row =
        IupHbox(toggle, blank, Dialog_button(description, "File...", "FileBtn", onFile), nullptr);
    IupSetAttributes(row, "EXPAND=YES, ALIGNMENT=ACENTER, MARGIN=0x0, GAP=5");
    return row;
}

// A file source stays as it is; otherwise the toggle says sweep or none.
int storeSource(const DialogDescription* description, int* changed)
{
    ParamRecord* record = source(description);
    Ihandle* toggle = Dialog_control(description, "Sweep");
    // A file source is left to the File button, and the store reports success without touching the
    // record.
    if (record == nullptr || toggle == nullptr || isFile(record)) {
        return 1;
    }
    const int taken = Word_store(record, IupGetInt(toggle, "VALUE") ? "Sweep" : "None", changed);
    // Remembered again after its own store, so the next followSource does not take this change for
    // one made elsewhere.
    Dialog_rememberLoaded(Dialog_control(description, "FileBtn"), record);
    // Said at once: the device cannot be saved or run this way.
    if (const std::string conflict = Device_sourceConflict(Dialog_device()); !conflict.empty()) {
        Doc_hooks().showInfo(conflict.c_str(), 1);
    }
    return taken;
}

}  // namespace

const DialogDescription VoltageDialog = {
    .handle = KOV_WindowVoltage,
    .title = "Voltage",
    .fields = VoltageFields,
    .columns = 3,
    .captions = true,
    .buildExtra = buildSourceRow,
    .loadExtra = showSource,
    .storeExtra = storeSource,
    .followExtra = followSource,
};

void WindowVoltage_show()
{
    const bool wasOpen = Dialog_isOpen(&VoltageDialog) != 0;
    Dialog_show(&VoltageDialog);
    // The source file is read on the first show only, and only when a device exists.
    if (!wasOpen && Dialog_device() != nullptr) {
        Device_getSourceFile(Doc_document(), "Voltage.Source");
    }
}
