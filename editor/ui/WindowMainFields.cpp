// The right side of the main window: the selected layer's thickness, doping
// and bandgap, the voltage sweep and the light source, committed field by
// field while typing and all at once before any command that needs a
// consistent device; the status text of the focused parameter; the file
// chooser of the dialogs' model and data files.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "App.h"
#include "DeviceCanvas.h"
#include "DialogFrame.h"
#include "FileNames.h"
#include "ParamControls.h"
#include "WindowMain.h"
#include "kovAlloyKeys.h"
#include "device.h"
#include "deviceRules.h"
#include "docHooks.h"
#include "document.h"
#include "kovbase.h"
#include "kovragui.h"
#include "kovraHandles.h"
#include "sourceRules.h"
#include "words.h"

namespace {

const ControlRow layerFields[] = {{KOV_WindowMain_Thickness, "Thickness"},
                                  {KOV_WindowMain_Doping, "Dopant.N"},
                                  {KOV_WindowMain_Bandgap, "Bandgap"},
                                  {nullptr, nullptr}};
const ControlRow voltageFields[] = {{KOV_WindowMain_VoltageStart, "Voltage.Start"},
                                    {KOV_WindowMain_VoltageEnd, "Voltage.End"},
                                    {KOV_WindowMain_VoltageStep, "Voltage.Step"},
                                    {nullptr, nullptr}};
const char* const lightToggles[] = {KOV_WindowMain_LightMono, KOV_WindowMain_LightAM15,
                                    KOV_WindowMain_LightSweep};
const char* const lightWords[] = {"Mono", "AM1.5", "Sweep"};

Device* currentDevice()
{
    Document* document = App_getDocument();
    return document ? document->device : nullptr;
}

bool isValueField(Ihandle* control)
{
    for (const ControlRow* table : {layerFields, voltageFields}) {
        for (const ControlRow* row = table; row->handleName; ++row) {
            if (IupGetHandle(row->handleName) == control) {
                return true;
            }
        }
    }
    return false;
}

std::string layerValue(Layer* layer, const char* key)
{
    char text[PARAM_VALUE_SIZE] = {};
    Layer_getValueText(layer, key, text);
    return text;
}

void setActive(const char* name, bool active)
{
    if (Ihandle* ih = IupGetHandle(name)) {
        IupSetAttribute(ih, "ACTIVE", active ? "YES" : "NO");
    }
}

void voltageFieldsActive(bool active)
{
    for (const ControlRow* row = voltageFields; row->handleName; ++row) {
        setActive(row->handleName, active);
    }
}

void fillVoltageFields(Device* device)
{
    ParamRecord** records = device->voltage ? device->voltage->records : nullptr;
    int count = device->voltage ? device->voltage->count : 0;
    Params_fillControls(voltageFields, records, count);
}

void showFileInVoltageFields()
{
    for (const ControlRow* row = voltageFields; row->handleName; ++row) {
        if (Ihandle* ih = IupGetHandle(row->handleName)) {
            IupSetAttribute(ih, "VALUE", "File");
        }
    }
}

// A model button shows a star while a Lua model file is set.
void showModelButton(const char* name, const char* title, ParamRecord* record)
{
    Ihandle* button = IupGetHandle(name);
    if (button == nullptr) {
        return;
    }
    ParamControl_bind(button, record);
    std::string value = record && record->type == PARAM_TEXT ? record->value.text.c_str() : "";
    if (FileNames_namesLua(value)) {
        IupSetStrAttribute(button, "TITLE", (std::string(title) + "*...").c_str());
        IupSetStrAttribute(button, "TIP", value.c_str());
    } else {
        IupSetStrAttribute(button, "TITLE", (std::string(title) + "...").c_str());
        IupSetAttribute(button, "TIP", "");
    }
}

// A quantum-efficiency sweep at a voltage sweep runs at its Start alone:
// End and Step show the single bias it is saved as and are not typed into.
// The QE toggle's tip says which bias the sweep runs at.
void showQeBias(Device* device)
{
    if (Ihandle* toggle = IupGetHandle(KOV_WindowMain_LightSweep)) {
        IupSetStrAttribute(toggle, "TIP", Document_qeBiasText(App_getDocument()).c_str());
    }
    Ihandle* start = IupGetHandle(KOV_WindowMain_VoltageStart);
    if (!Device_qeAtStart(device) || start == nullptr) {
        return;
    }
    const std::string startText = IupGetAttribute(start, "VALUE") != nullptr
                                      ? IupGetAttribute(start, "VALUE")
                                      : std::string();
    for (auto [name, text] : {std::pair{KOV_WindowMain_VoltageEnd, startText.c_str()},
                              std::pair{KOV_WindowMain_VoltageStep, "0"}}) {
        if (Ihandle* field = IupGetHandle(name)) {
            IupSetStrAttribute(field, "VALUE", text);
            IupSetAttribute(field, "ACTIVE", "NO");
        }
    }
}

// Said in the status line when a choice makes or changes a
// quantum-efficiency sweep's bias.
void sayQeBias(Device* device)
{
    const std::string text = Document_qeBiasText(App_getDocument());
    if (!text.empty()) {
        kovraShowInfo(text.c_str(), 0, 0);
    }
}

void redrawCanvas(Layer* layer)
{
    if (layer != nullptr) {
        Layer_updateColors(layer);
    }
    DeviceCanvas_redraw();
}

}  // namespace

void WindowMain_updateVoltageControls()
{
    Device* device = currentDevice();
    Ihandle* list = IupGetHandle(KOV_WindowMain_VoltageSweep);
    if (device == nullptr || list == nullptr) {
        return;
    }
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    IupSetAttribute(list, "APPENDITEM", "Voltage, Sweep: ");
    IupSetAttribute(list, "APPENDITEM", "Voltage, None");
    char source[PARAM_VALUE_SIZE] = {};
    Device_getVoltageValueText(device, "Voltage.Source", source);
    const char* kept = App_getVoltageFile();
    const bool sweep = Word_meaningOf("Voltage.Source", source) == "Sweep";
    if (Word_namesFileOf("Voltage.Source", source)) {
        ParamControl_bind(list, Device_findVoltageParam(device, "Voltage.Source"));
        IupSetAttribute(list, "APPENDITEM", "Voltage, File");
        IupSetStrAttribute(list, "TIP", source);
        IupSetAttribute(list, "VALUE", "3");
        fillVoltageFields(device);
        showFileInVoltageFields();
    } else if (kept != nullptr && Word_namesFileOf("Voltage.Source", kept)) {
        IupSetAttribute(list, "APPENDITEM", "Voltage, File");
        IupSetAttribute(list, "TIP", "");
        fillVoltageFields(device);
        IupSetAttribute(list, "VALUE", sweep ? "1" : "2");
    } else {
        IupSetAttribute(list, "TIP", "");
        IupSetAttribute(list, "ACTIVE", "YES");
        IupSetAttribute(list, "VALUE", sweep ? "1" : "2");
        fillVoltageFields(device);
    }
    ParamControl_bind(list, Device_findVoltageParam(device, "Voltage.Source"));
    voltageFieldsActive(sweep && !Word_namesFileOf("Voltage.Source", source));
    showQeBias(device);
}

void WindowMain_showLayer()
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    Layer* layer = WindowMain_getSelectedLayer();
    if (document == nullptr || device == nullptr || layer == nullptr) {
        return;
    }
    if (Ihandle* name = IupGetHandle(KOV_DeviceName)) {
        char text[PARAM_VALUE_SIZE] = {};
        Params_getValueText(device->records, device->recordCount, "Name", text);
        IupSetStrAttribute(name, "VALUE", text);
        ParamControl_bind(name, Params_find(device->records, device->recordCount, "Name"));
    }
    Params_fillControls(layerFields, layer->records, layer->count);
    if (Layer_getDopantType(layer) == DOPANT_INTRINSIC) {
        if (Ihandle* doping = IupGetHandle(KOV_WindowMain_Doping)) {
            IupSetAttribute(doping, "VALUE", "");
        }
    }
    // An alloy's run takes its bandgap from the end members: the field shows
    // that value and cannot be typed into.
    double alloy[KOV_ALLOY_DERIVED_KEY_COUNT];
    if (Ihandle* bandgap = IupGetHandle(KOV_WindowMain_Bandgap)) {
        if (Layer_alloyValues(layer, alloy)) {
            char text[64];
            kov_reformatAuto(alloy[kov_alloyDerivedKeyIndex("Bandgap")], text, 31, 6);
            IupSetStrAttribute(bandgap, "VALUE", text);
            IupSetAttribute(bandgap, "ACTIVE", "NO");
        }
    }
    for (auto [field, modelKey] : {std::pair{KOV_WindowMain_Bandgap, "Bandgap.Model"},
                                   std::pair{KOV_WindowMain_Doping, "Dopant.Model"}}) {
        if (FileNames_namesLua(layerValue(layer, modelKey))) {
            Ihandle* ih = IupGetHandle(field);
            IupSetAttribute(ih, "VALUE", "Model");
            IupSetAttribute(ih, "ACTIVE", "NO");
        }
    }
    WindowMain_updateVoltageControls();

    char source[PARAM_VALUE_SIZE] = {};
    if (Device_getLightValueText(device, "Light.Source", source)) {
        ParamRecord* record = Device_findLightParam(device, "Light.Source");
        Ihandle* fileToggle = IupGetHandle(KOV_WindowMain_LightFile);
        for (const char* name : lightToggles) {
            ParamControl_bind(IupGetHandle(name), record);
        }
        ParamControl_bind(fileToggle, record);
        const bool file = Word_namesFileOf("Light.Source", source);
        if (fileToggle != nullptr) {
            IupSetStrAttribute(fileToggle, "TIP", file ? source : "");
            IupSetAttribute(fileToggle, "ACTIVE", file ? "YES" : "NO");
            IupSetAttribute(fileToggle, "VALUE", file ? "ON" : "OFF");
        }
        bool taken = file;
        for (int i = 0; i < 3; ++i) {
            Ihandle* toggle = IupGetHandle(lightToggles[i]);
            bool on = !taken && Word_meaningOf("Light.Source", source) == lightWords[i];
            taken = taken || on;
            if (toggle != nullptr) {
                IupSetAttribute(toggle, "VALUE", on ? "ON" : "OFF");
            }
        }
    }
    showModelButton(KOV_WindowMain_LayerMobility, "Mobility",
                    Layer_findParam(layer, "Mobility.Model"));
    showModelButton(KOV_WindowMain_LayerIndex, "Index", Layer_findParam(layer, "Index.Model"));
    showModelButton(KOV_WindowMain_LayerDoping, "Doping", Layer_findParam(layer, "Dopant.Model"));
    redrawCanvas(layer);
    WindowMain_restoreCaret();
}

int WindowMain_commitField(Ihandle* control)
{
    kovraShowInfo("", 0, 9);
    if (control == nullptr || !isValueField(control)) {
        return IUP_DEFAULT;
    }
    ParamRecord* record = ParamControl_record(control);
    const char* value = IupGetAttribute(control, "VALUE");
    const char* active = IupGetAttribute(control, "ACTIVE");
    if (record == nullptr || record->type != PARAM_REAL || value == nullptr ||
        (active != nullptr && std::strcmp(active, "NO") == 0)) {
        return IUP_DEFAULT;
    }
    int revision = record->revision;
    record->control = control;
    std::string text = value;
    Device* device = currentDevice();
    const DeviceSnapshot snapshot(device);
    const std::vector<DeviceRuleBreach> breaches = Device_ruleBreaches(device);
    // Every refusal is one whole line in the console, said once: Enter
    // again on the same text, or leaving the field, repeats nothing.
    const bool refusedBefore = (record->status & PARAM_REFUSED) != 0;
    const std::string saidBefore = record->message.c_str();
    auto sayRefusal = [&]() {
        if (!refusedBefore || saidBefore != record->message.c_str()) {
            Doc_print(record->message.c_str());
        }
    };
    if (!Param_setValueText(record, text.c_str(), nullptr, 0)) {
        sayRefusal();
        return IUP_DEFAULT;
    }
    // A value that breaks a rule tying it to other keys is refused like
    // one out of range: the record keeps its value, the field the text.
    const std::string broken = Device_refuseNewBreach(device, snapshot, breaches, 0);
    if (!broken.empty()) {
        record->status |= PARAM_REFUSED;
        record->message.assign(broken.c_str(), PARAM_MESSAGE_SIZE - 1);
        sayRefusal();
        return IUP_DEFAULT;
    }
    if (Layer* layer = WindowMain_getSelectedLayer()) {
        redrawCanvas(layer);
    }
    if (record->revision != 0 && record->revision != revision) {
        Document_setModified(App_getDocument(), 1);
    }
    showQeBias(device);
    // A new Start is a new bias of a quantum-efficiency sweep: said.
    if (Device_qeAtStart(device) && std::strcmp(record->key, "Voltage.Start") == 0) {
        sayQeBias(device);
    }
    Dialogs_followChanges();
    return IUP_DEFAULT;
}

int WindowMain_onFieldKey(Ihandle* control, int key)
{
    if (App_getDocument() == nullptr) {
        return IUP_CONTINUE;
    }
    if (iup_XkeyBase(key) == K_CR) {
        WindowMain_commitField(control);
    }
    return IUP_CONTINUE;
}

namespace {

// The device name as the field holds it, entered into its record. A
// refused name is said where the user looks, once: in the status line and
// as one console line, also when nothing asked for a report (a click on the
// canvas, a save); the record keeps its value, the field the text.
int enterName(Device* device, Ihandle* control, int* changed)
{
    ParamRecord* record = Params_find(device->records, device->recordCount, "Name");
    const char* value = IupGetAttribute(control, "VALUE");
    if (record == nullptr || value == nullptr || value[0] == '\0') {
        return 1;
    }
    const bool refusedBefore = (record->status & PARAM_REFUSED) != 0;
    const std::string saidBefore = record->message.c_str();
    // The name is taken whole: a '#' or ';' in it is no comment, blanks
    // around it stay.
    const std::string text = Param_fieldText(record, value);
    if (Device_setDeviceParam(device->records, "Name", text.c_str(), "", changed, 0)) {
        return 1;
    }
    kovraShowInfo(record->message.c_str(), 0, 1);
    if (!refusedBefore || saidBefore != record->message.c_str()) {
        Doc_print(record->message.c_str());
    }
    return 0;
}

}  // namespace

int WindowMain_commitName(Ihandle* control)
{
    Device* device = currentDevice();
    if (device == nullptr || control == nullptr) {
        return IUP_DEFAULT;
    }
    int changed = 0;
    if (enterName(device, control, &changed) && changed) {
        Document_setModified(App_getDocument(), 1);
    }
    return IUP_DEFAULT;
}

int WindowMain_onNameKey(Ihandle* control, int key)
{
    if (App_getDocument() != nullptr && iup_XkeyBase(key) == K_CR) {
        WindowMain_commitName(control);
    }
    return IUP_CONTINUE;
}

int WindowMain_onNameLeave(Ihandle* control)
{
    WindowMain_clearStatusPane();
    return WindowMain_commitName(control);
}

int WindowMain_onFieldLeave(Ihandle* control)
{
    WindowMain_clearStatusPane();
    return WindowMain_commitField(control);
}

namespace {

// The sweep list's choice into the voltage source record: 1 taken.
int storeVoltageSweep(int report, int* changed)
{
    Ihandle* list = IupGetHandle(KOV_WindowMain_VoltageSweep);
    ParamRecord* record = list != nullptr ? ParamControl_record(list) : nullptr;
    if (record == nullptr) {
        return 1;
    }
    int revision = record->revision;
    int result = 1;
    int item = IupGetInt(list, "VALUE");
    // "None" shown is "None" saved, also in place of a bias file: the file
    // stays known, and the list's third item brings it back.
    if (item == 1) {
        result = Word_store(record, "Sweep", nullptr, report);
    } else if (item == 2) {
        result = Word_store(record, "None", nullptr, report);
    }
    *changed += record->revision != revision;
    return result;
}

// What the voltage fields hold is taken before they are filled again from
// the device (a source chosen), judged together as a save judges them: a
// single bias typed as End, then Step, is not lost to the sweep before it.
void takeVoltageFields()
{
    Device* device = currentDevice();
    if (device == nullptr) {
        return;
    }
    const DeviceSnapshot snapshot(device);
    const std::vector<DeviceRuleBreach> breaches = Device_ruleBreaches(device);
    int changed = 0;
    if (!Params_applyControls(voltageFields, &changed, 0) ||
        !Device_refuseNewBreach(device, snapshot, breaches, 0).empty()) {
        return;
    }
    if (changed > 0) {
        // The refusals of these values at their Enter no longer stand.
        kovraShowInfo("", 0, 9);
        Document_setModified(App_getDocument(), 1);
    }
}

// The light toggles' choice into the light source record: 1 taken.
int storeLightSource(int report, int* changed)
{
    ParamRecord* record = ParamControl_record(IupGetHandle(KOV_WindowMain_LightMono));
    if (record == nullptr) {
        return 1;
    }
    const int revision = record->revision;
    Ihandle* fileToggle = IupGetHandle(KOV_WindowMain_LightFile);
    const bool fileChosen = fileToggle != nullptr && IupGetInt(fileToggle, "VALUE");
    const char* kept = App_getLightFile();
    int result = 1;
    if (fileChosen && kept != nullptr && kept[0] != '\0') {
        result = Param_enterField(record, kept, report);
    } else if (!fileChosen || !Word_namesFile(record)) {
        // A light word, in the device's own spelling while it means the
        // same; the file the device names stays.
        const char* word = "None";
        for (int i = 0; i < 3; ++i) {
            if (IupGetInt(IupGetHandle(lightToggles[i]), "VALUE")) {
                word = lightWords[i];
                break;
            }
        }
        result = Word_store(record, word, nullptr, report);
    }
    *changed += record->revision != revision;
    return result;
}

}  // namespace

int WindowMain_applyFields(int redraw, int report)
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    if (device == nullptr) {
        return 0;
    }
    int changed = 0;
    // The rules tying keys together are judged once every field is in.
    const DeviceSnapshot snapshot(device);
    const std::vector<DeviceRuleBreach> breaches = Device_ruleBreaches(device);
    if (Ihandle* name = IupGetHandle(KOV_DeviceName)) {
        int nameChanged = 0;
        if (!enterName(device, name, &nameChanged)) {
            return 0;
        }
        changed += nameChanged ? 1 : 0;
    }
    if (!Params_applyControls(layerFields, &changed, report) ||
        !Params_applyControls(voltageFields, &changed, report)) {
        return 0;
    }
    if (!storeVoltageSweep(report, &changed) || !storeLightSource(report, &changed)) {
        return 0;
    }
    std::vector<ParamRecord*> edited;
    const std::string broken = Device_refuseNewBreach(device, snapshot, breaches, report, &edited);
    if (!broken.empty()) {
        // The fields that made the breach hold the refusal, so that a save
        // names them; their records keep their values.
        for (ParamRecord* record : edited) {
            record->status |= PARAM_REFUSED;
            record->message.assign(broken.c_str(), PARAM_MESSAGE_SIZE - 1);
        }
        return 0;
    }
    int result = 1;
    if (redraw == 1) {
        if (Layer* layer = WindowMain_getSelectedLayer()) {
            redrawCanvas(layer);
        }
    }
    if (changed > 0) {
        Document_setModified(document, 1);
        Dialogs_followChanges();
    }
    return result;
}

std::string WindowMain_refusedField()
{
    std::vector<const char*> names = {KOV_DeviceName};
    for (const ControlRow* table : {layerFields, voltageFields}) {
        for (const ControlRow* row = table; row->handleName; ++row) {
            names.push_back(row->handleName);
        }
    }
    for (const char* name : names) {
        Ihandle* control = IupGetHandle(name);
        ParamRecord* record = control != nullptr ? ParamControl_record(control) : nullptr;
        Device* device = currentDevice();
        if (std::strcmp(name, KOV_DeviceName) == 0 && device != nullptr) {
            record = Params_find(device->records, device->recordCount, "Name");
        }
        if (record == nullptr || (record->status & PARAM_REFUSED) == 0) {
            continue;
        }
        const char* tip = IupGetAttribute(control, "PARAMTIP");
        std::string why = record->message.c_str();
        const std::string mark = "[ERROR]";
        if (why.rfind(mark, 0) == 0) {
            why = why.substr(why.find_first_not_of(' ', mark.size()));
        }
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) {
            why.pop_back();
        }
        return std::string(tip != nullptr ? tip : record->key) + (why.empty() ? "" : ": " + why);
    }
    return {};
}

int WindowMain_onParamFocus(Ihandle* control)
{
    Ihandle* pane = IupGetHandle(KOV_Statusbar_Pane1);
    if (pane == nullptr || control == nullptr) {
        return IUP_DEFAULT;
    }
    const char* tip = IupGetAttribute(control, "PARAMTIP");
    if (tip == nullptr) {
        IupSetAttribute(pane, "TITLE", "");
        return IUP_DEFAULT;
    }
    std::string text = tip;
    ParamRecord* record = ParamControl_record(control);
    const char* followed = Param_followedText(record);
    if (record != nullptr && record->type == PARAM_REAL && followed != nullptr) {
        char value[64];
        kov_reformatAuto(record->value.real, value, 31, 6);
        text = std::string(tip) + ": " + followed + " = " + value;
        text = text.substr(0, 255);
    }
    IupSetAttribute(pane, "ELLIPSIS", "YES");
    IupSetStrAttribute(pane, "TITLE", text.c_str());
    // A refused value shows why; otherwise the last command's message stays.
    if (record != nullptr && (record->status & PARAM_REFUSED)) {
        kovraShowInfo(record->message, 0, 1);
    }
    return IUP_DEFAULT;
}

int WindowMain_onVoltageSweep(Ihandle* list, char* text, int item, int state)
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    if (list != IupGetHandle(KOV_WindowMain_VoltageSweep) || device == nullptr || text == nullptr ||
        state != 1) {
        return IUP_DEFAULT;
    }
    takeVoltageFields();
    int stored = 0;
    if (item == 3) {
        stored = Device_setSourceFile(App_getDocument(), "Voltage.Source");
        ParamRecord* record = Device_findVoltageParam(device, "Voltage.Source");
        ParamControl_bind(list, record);
        IupSetStrAttribute(list, "TIP", stored == 1 && record ? record->value.text : "");
        if (stored == 0) {
            IupSetAttribute(list, "VALUE", "1");
            item = 1;
        }
    }
    if (stored != 1) {
        fillVoltageFields(device);
    }
    voltageFieldsActive(item == 1);
    if (stored == 1) {
        showFileInVoltageFields();
    } else {
        // Taken at once, so that an open voltage dialog shows it and its
        // next Apply does not put the old source back.
        int changed = 0;
        storeVoltageSweep(0, &changed);
    }
    showQeBias(device);
    // Said at once: the device cannot be saved or run this way; a
    // quantum-efficiency sweep says the bias it now runs at.
    const std::string conflict = Device_sourceConflict(device);
    if (!conflict.empty()) {
        kovraShowInfo(conflict.c_str(), 0, 1);
    } else {
        sayQeBias(device);
    }
    Document_setModified(document, 1);
    Dialogs_followChanges();
    return IUP_DEFAULT;
}

int WindowMain_onLightSource(Ihandle* toggle, int state)
{
    Document* document = App_getDocument();
    Device* device = currentDevice();
    if (device == nullptr || toggle == nullptr) {
        return IUP_DEFAULT;
    }
    takeVoltageFields();
    Ihandle* fileToggle = IupGetHandle(KOV_WindowMain_LightFile);
    if (IupGetInt(toggle, "VALUE")) {
        for (const char* name : {KOV_WindowMain_LightMono, KOV_WindowMain_LightAM15,
                                 KOV_WindowMain_LightSweep, KOV_WindowMain_LightFile}) {
            Ihandle* other = IupGetHandle(name);
            if (other != nullptr && other != toggle) {
                IupSetAttribute(other, "VALUE", "OFF");
            }
        }
    }
    if (toggle == fileToggle) {
        int stored = IupGetInt(toggle, "VALUE")
                         ? Device_setSourceFile(App_getDocument(), "Light.Source")
                         : 0;
        ParamRecord* record = Device_findLightParam(device, "Light.Source");
        ParamControl_bind(toggle, record);
        IupSetStrAttribute(toggle, "TIP", stored == 1 && record ? record->value.text : "");
        WindowMain_updateVoltageControls();
    } else if (toggle == IupGetHandle(KOV_WindowMain_LightSweep) && IupGetInt(toggle, "VALUE")) {
        // A quantum-efficiency sweep runs at one voltage.
        if (Ihandle* list = IupGetHandle(KOV_WindowMain_VoltageSweep)) {
            IupSetAttribute(list, "VALUE", "2");
        }
        voltageFieldsActive(false);
    } else {
        WindowMain_updateVoltageControls();
    }
    if (toggle != fileToggle) {
        // Taken at once, so that an open light dialog shows it and its next
        // Apply does not put the old source back. (A file is taken when
        // chosen; a cancelled choice changes nothing.)
        int changed = 0;
        storeVoltageSweep(0, &changed);
        storeLightSource(0, &changed);
        // AM1.5 and Mono are simulated along a bias: one comes back.
        const std::string restored = Device_restoreBiasForLight(device, &changed);
        if (!restored.empty()) {
            WindowMain_updateVoltageControls();
            kovraShowInfo(restored.c_str(), 0, 0);
        } else {
            sayQeBias(device);
        }
    }
    showQeBias(device);
    Document_setModified(document, 1);
    Dialogs_followChanges();
    return IUP_DEFAULT;
}

int WindowMain_chooseParamFile(const char* controlName, const char* extFilter,
                               const char* parentName, int* changed)
{
    Document* document = App_getDocument();
    if (changed != nullptr) {
        *changed = 0;
    }
    if (document == nullptr) {
        return IUP_DEFAULT;
    }
    if (!Document_fileExists(document)) {
        if (kovraAskQuestion("Save the device before setting the model file?", "KovraDevice", 3,
                             KOV_WindowMain) != 3 ||
            !Document_save(document, nullptr)) {
            return IUP_DEFAULT;
        }
    }
    Ihandle* chooser = IupFileDlg();
    IupSetStrAttribute(chooser, "PARENTDIALOG", parentName ? parentName : KOV_WindowMain);
    IupSetAttribute(chooser, "DIALOGTYPE", "OPEN");
    IupSetAttribute(chooser, "TITLE", "Open file");
    IupSetStrAttribute(chooser, "EXTFILTER", extFilter);
    std::string folder = FileNames_folder(document->filename);
    IupSetStrAttribute(chooser, "DIRECTORY", folder.c_str());
    IupPopup(chooser, IUP_CENTERPARENT, IUP_CENTERPARENT);
    std::string chosen = IupGetInt(chooser, "STATUS") != -1 && IupGetAttribute(chooser, "VALUE")
                             ? IupGetAttribute(chooser, "VALUE")
                             : "";
    IupDestroy(chooser);
    if (chosen.empty()) {
        return IUP_DEFAULT;
    }
    ParamRecord* record = ParamControl_record(IupGetHandle(controlName));
    if (record == nullptr) {
        return IUP_DEFAULT;
    }
    int revision = record->revision;
    // A file of the same name beside the device is named bare, so the device
    // file stays movable with its folder.
    std::string bare = FileNames_fileName(chosen);
    std::string name = chosen;
    if (!FileNames_folder(chosen).empty() && kov_fileExistsA((folder + bare).c_str()) == 1) {
        name = bare;
    }
    Param_enterField(record, name.c_str(), 0);
    if (changed != nullptr) {
        *changed = record->revision != revision ? 1 : 0;
    }
    return IUP_DEFAULT;
}
