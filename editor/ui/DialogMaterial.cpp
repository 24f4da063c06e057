// Material dialog: changes the material of one layer, the one the main
// window showed when the dialog opened. The user picks a material (the
// database's names, else the built-in ones); for an alloy sets its
// composition x and the bowing of bandgap and affinity. The dialog works on
// a scratch copy of the layer and shows the resulting bandgap, affinity and
// permittivity; Apply or OK writes the material's values into the layer,
// keeping its doping and thickness. "Default" makes the chosen built-in
// material the one new layers take.
#include <cstdlib>
#include <cstring>
#include <string>

#include "App.h"
#include "Dialogs.h"
#include "ParamControls.h"
#include "device.h"
#include "deviceEdits.h"
#include "deviceRules.h"
#include "docHooks.h"
#include "document.h"
#include "kovAlloyKeys.h"
#include "kovKeyRules.h"
#include "kovbase.h"
#include "kovragui.h"
#include "layer.h"
#include "materials.h"
#include "param.h"
#include "settings.h"
#include "kovraHandles.h"

namespace {

const char* const CURRENT_MARK = " <";

// The layer the dialog was opened for (1-based), kept while it is open:
// layer commands are refused meanwhile, so the number keeps naming it.
int targetNumber = 0;
// The scratch layer when the program has no application record (the
// dialog then runs alone, as in its tests).
Layer* ownScratch = nullptr;

const ControlRow AlloyTable[] = {
    {KOV_WindowMaterial_CompositionX, "Composition.x"},
    {KOV_WindowMaterial_BandgapBowing, "Bandgap.Bowing"},
    {KOV_WindowMaterial_AffinityBowing, "Affinity.Bowing"},
    {nullptr, nullptr},
};

const ControlRow DerivedTable[] = {
    {KOV_WindowMaterial_Bandgap, "Bandgap"},
    {KOV_WindowMaterial_Affinity, "Affinity"},
    {KOV_WindowMaterial_Permittivity, "Permittivity"},
    {nullptr, nullptr},
};

struct Range {
    const char* word;
    double low, high;
};
const Range EditableRanges[] = {
    {"CompositionX", 0.0, 1.0}, {"BandgapBowing", -20.0, 20.0}, {"AffinityBowing", -20.0, 20.0}};

Layer* scratch()
{
    if (Layer* layer = App_getScratchLayer()) {
        return layer;
    }
    if (ownScratch == nullptr) {
        ownScratch = Layer_create();
    }
    return ownScratch;
}

void freshScratch()
{
    App_freeScratchLayer();
    if (ownScratch != nullptr) {
        Layer_free(&ownScratch);
    }
    ownScratch = nullptr;
}

Layer* targetLayer()
{
    Device* device = Dialog_device();
    if (device == nullptr || targetNumber < 1 || targetNumber > device->layerCount) {
        return nullptr;
    }
    return device->layers[targetNumber - 1];
}

std::string layerText(Layer* layer, const char* key)
{
    char text[PARAM_VALUE_SIZE] = "";
    if (layer != nullptr) {
        Layer_getValueText(layer, key, text);
    }
    return text;
}

double layerValue(Layer* layer, const char* key)
{
    ParamRecord* record = layer != nullptr ? Layer_findParam(layer, key) : nullptr;
    return record != nullptr && record->type == PARAM_REAL ? record->value.real : 0.0;
}

std::string formatted(double value)
{
    char text[64];
    kov_reformatAuto(value, text, 31, 6);
    return text;
}

bool endsInMark(const std::string& text)
{
    return text.size() >= 2 && text.compare(text.size() - 2, 2, CURRENT_MARK) == 0;
}

void bind(const char* word, ParamRecord* record)
{
    char name[96];
    if (Ihandle* control =
            IupGetHandle(Dialog_controlName(&MaterialDialog, word, name, sizeof name))) {
        ParamControl_bind(control, record);
    }
}

Ihandle* control(const char* word) { return Dialog_control(&MaterialDialog, word); }

// The bandgap, affinity and permittivity fields show what the layer would
// receive: for an alloy the values mixed from its end members at the
// scratch layer's composition and bowings, else the scratch layer's own.
void showDerived()
{
    Layer* s = scratch();
    bind("Bandgap", Layer_findParam(s, "Bandgap"));
    bind("Affinity", Layer_findParam(s, "Affinity"));
    bind("Permittivity", Layer_findParam(s, "Permittivity"));
    std::string bandgap, affinity, permittivity;
    double firsts[KOV_ALLOY_DERIVED_KEY_COUNT];
    double seconds[KOV_ALLOY_DERIVED_KEY_COUNT];
    // The scratch layer holds the material the dialog shows (the current
    // mark stands for the layer's own, which the scratch copied).
    const bool alloy = Layer_alloyEnds(s, firsts, seconds) != 0;
    if (alloy) {
        const double x = layerValue(s, "Composition.x");
        auto mix = [&](const char* key) {
            const int at = kov_alloyDerivedKeyIndex(key);
            return formatted(kov_alloyMix(firsts[at], seconds[at], x, Layer_alloyBowing(s, key)));
        };
        bandgap = mix("Bandgap");
        affinity = mix("Affinity");
        permittivity = mix("Permittivity");
    } else {
        bandgap = layerText(s, "Bandgap");
        affinity = layerText(s, "Affinity");
        permittivity = layerText(s, "Permittivity");
    }
    IupSetStrAttribute(control("Bandgap"), "VALUE", bandgap.c_str());
    IupSetStrAttribute(control("Affinity"), "VALUE", affinity.c_str());
    IupSetStrAttribute(control("Permittivity"), "VALUE", permittivity.c_str());
}

// The scratch layer takes the chosen material (item) and the fields show
// what the layer would receive; a null item recomputes the derived values
// after the composition or a bowing changed.
void update(const char* item)
{
    Layer* s = scratch();
    if (!Dialog_isOpen(&MaterialDialog) || s == nullptr) {
        return;
    }
    const std::string chosen = item != nullptr ? item : layerText(s, "Material");
    const bool current = endsInMark(chosen);
    if (item != nullptr && !current) {
        Layer_setMaterial(s, chosen.c_str(), s->label, DOPANT_INTRINSIC);
    }
    const std::string material = current ? layerText(targetLayer(), "Material") : chosen;
    const bool alloy = Material_getBinaries(material.c_str(), nullptr, nullptr) != 0;
    if (item != nullptr) {
        for (const ControlRow* row = AlloyTable; row->handleName != nullptr; ++row) {
            Ihandle* field = IupGetHandle(row->handleName);
            ParamRecord* record = Layer_findParam(s, row->key);
            if (field == nullptr || record == nullptr) {
                continue;
            }
            IupSetAttribute(field, "ACTIVE", alloy ? "YES" : "NO");
            // A newly chosen alloy's are live, so that the layer and its
            // file receive them; the layer's own stay as they are.
            if (alloy && !current) {
                record->revision = 2;
            }
            ParamControl_bind(field, record);
            IupSetStrAttribute(field, "VALUE", Dialog_valueText(record).c_str());
        }
    }
    showDerived();
}

// Applies a table of controls to their records; on a refusal the field is
// focused and the reason shown.
int applyTable(const ControlRow* table, int* changed)
{
    if (Params_applyControls(table, changed, 1)) {
        return 1;
    }
    for (const ControlRow* row = table; row->handleName != nullptr; ++row) {
        Ihandle* field = IupGetHandle(row->handleName);
        ParamRecord* record = ParamControl_record(field);
        if (field == nullptr || record == nullptr || IupGetInt(field, "ACTIVE") == 0) {
            continue;
        }
        if (!Dialog_testText(&MaterialDialog, field, record, IupGetAttribute(field, "PARAMTIP"))) {
            return 0;
        }
    }
    Dialog_showMessage(&MaterialDialog, "Material: a value was not accepted");
    return 0;
}

// A composition or bowing that bows the alloy's bandgap or affinity out of
// its range is refused by the field it came from, unless the layer broke
// the same rule before the dialog changed it.
bool refuseAlloyBreach(Layer* layer, Layer* s)
{
    const std::vector<DeviceRuleBreach> before = Layer_ruleBreaches(layer, targetNumber);
    const std::vector<DeviceRuleBreach> after = Layer_ruleBreaches(s, targetNumber);
    const DeviceRuleBreach* broken = Device_newBreach(before, after);
    if (broken == nullptr) {
        return true;
    }
    const char* word = broken->breach.key == "Bandgap.Bowing"    ? "BandgapBowing"
                       : broken->breach.key == "Affinity.Bowing" ? "AffinityBowing"
                                                                 : nullptr;
    if (Ihandle* field = word != nullptr ? control(word) : nullptr) {
        IupSetFocus(field);
    }
    Dialog_showMessage(
        &MaterialDialog,
        ("Not taken: " + Device_messageReason(Device_ruleBreachText(*broken))).c_str());
    return false;
}

// How a record reads to the user: the variable or expression it was
// given, else its value.
std::string givenText(const ParamRecord* record)
{
    if (record->variableRef[0] != '\0' && record->expression.empty()) {
        return std::string("$") +
               (record->variableRef[0] == '$' ? record->variableRef + 1 : record->variableRef);
    }
    if (!record->expression.empty()) {
        return std::string(record->expression);
    }
    return Dialog_valueText(record);
}

bool isModelKey(const char* key)
{
    for (const char* const* model = LayerModelKeys; *model != nullptr; ++model) {
        if (std::strcmp(key, *model) == 0) {
            return true;
        }
    }
    return false;
}

// A trap record the user gave (the new material brings its own trap
// proposal, which would otherwise quietly take its place).
bool userTrapRecord(const ParamRecord* record)
{
    return std::strncmp(record->key, "Trap", 4) == 0 && !isModelKey(record->key) &&
           (record->revision != 0 || record->variableRef[0] != '\0' || !record->expression.empty());
}

// Another material replaces the layer's Lua models (written for the
// material it had) and the traps the user gave: every such record that
// would change is named with the value it has now, and only a Yes takes
// the change.
bool confirmReplacedRecords(Layer* layer, Layer* s)
{
    Layer* after = Layer_create();
    if (after == nullptr) {
        return false;
    }
    Layer_copyKeepingModels(layer, after, 0, 0, nullptr);
    Layer_copy(s, after, 1, 1, nullptr);
    std::string listed;
    auto name = [&](const ParamRecord* was, const ParamRecord* becomes) {
        if (was != nullptr && becomes != nullptr && givenText(was) != givenText(becomes)) {
            listed += "\n    " + std::string(was->key) + " = " + givenText(was);
        }
    };
    // The models first, in their own order, then the traps as the layer
    // holds them.
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        name(Layer_findParam(layer, *key), Layer_findParam(after, *key));
    }
    for (int i = 0; i < layer->count && i < after->count; ++i) {
        const ParamRecord* was = layer->records[i];
        if (was != nullptr && userTrapRecord(was)) {
            name(was, after->records[i]);
        }
    }
    Layer_free(&after);
    if (listed.empty()) {
        return true;
    }
    const std::string question = "Layer " + std::to_string(targetNumber) + " becomes " +
                                 layerText(s, "Material") + ": these records of " +
                                 layerText(layer, "Material") + " are replaced:" + listed +
                                 "\nChange the material?";
    // Enter and Escape keep the layer: only a Yes replaces them.
    if (kovraAskQuestion(question.c_str(), "KovraDevice", 4, KOV_WindowMain) == 3) {
        return true;
    }
    Dialog_showMessage(&MaterialDialog, "Material not changed: the layer keeps its records");
    return false;
}

// The composition and bowings go into the scratch layer only: the
// document changes at Apply.
int storeAlloy()
{
    if (Dialog_device() == nullptr) {
        return 0;
    }
    int changed = 0;
    return applyTable(AlloyTable, &changed);
}

// The dialog names the layer it changes, as the layer dialogs' lists do,
// also after the layer was renamed elsewhere while the dialog is open.
void nameLayer(const DialogDescription* description)
{
    Layer* layer = targetLayer();
    Ihandle* name = Dialog_control(description, "LayerName");
    if (layer == nullptr || name == nullptr) {
        return;
    }
    // The label the layer lists show (its Label key), else its material.
    const std::string label = layerText(layer, "Label");
    const std::string text = "Layer " + std::to_string(targetNumber) + ": " +
                             (label.empty() ? layerText(layer, "Material") : label);
    IupSetStrAttribute(name, "TITLE", text.c_str());
}

// Show and every rebinding: the scratch layer starts again as a copy of
// the layer, the list offers the materials after the layer's own.
void load(const DialogDescription* description)
{
    if (targetLayer() == nullptr) {
        targetNumber = Dialog_mainLayer();
    }
    Layer* layer = targetLayer();
    Layer* s = scratch();
    Ihandle* list = Dialog_control(description, "MaterialList");
    if (layer == nullptr || s == nullptr || list == nullptr) {
        return;
    }
    Layer_copyKeepingModels(layer, s, 0, 0, nullptr);
    const std::string current = layerText(layer, "Material") + CURRENT_MARK;
    IupSetAttribute(list, "REMOVEITEM", "ALL");
    IupSetStrAttribute(list, "APPENDITEM", current.c_str());
    Material_listNames(
        [](const char* name, void* context) {
            IupSetStrAttribute(static_cast<Ihandle*>(context), "APPENDITEM", name);
        },
        list);
    IupSetAttribute(list, "VALUE", "1");
    update(current.c_str());
    nameLayer(description);
}

int store(const DialogDescription* description, int* changed)
{
    Layer* layer = targetLayer();
    Layer* s = scratch();
    if (layer == nullptr || s == nullptr) {
        return 0;
    }
    if (!storeAlloy()) {
        return 0;
    }
    // The derived fields follow only complete numbers as they are typed;
    // an expression or a $variable is taken here, so they are made again.
    showDerived();
    if (!refuseAlloyBreach(layer, s)) {
        return 0;
    }
    int scratchChanges = 0;
    if (!applyTable(DerivedTable, &scratchChanges)) {
        return 0;
    }
    // The layer keeps its name and label; it is changed when it holds
    // anything else than before (the scratch layer's own differences, its
    // place on the canvas, are none of the document's).
    const bool newMaterial = layerText(s, "Material") != layerText(layer, "Material");
    if (newMaterial && !confirmReplacedRecords(layer, s)) {
        return 0;
    }
    const DeviceState before(Dialog_device());
    kov_copyA(s->name, sizeof s->name, layer->name);
    kov_copyA(s->label, sizeof s->label, layer->label);
    // The layer's Lua models hold for its own material: they stay unless
    // another material was chosen (and the user agreed to lose them).
    if (newMaterial) {
        Layer_copy(s, layer, 1, 1, &scratchChanges);
    } else {
        Layer_copyKeepingModels(s, layer, 1, 1, &scratchChanges);
    }
    if (!DeviceState_matches(before, Dialog_device())) {
        ++*changed;
    }
    Layer_updateColors(layer);
    Doc_hooks().fillLayerList();
    Doc_hooks().updateActionbar();
    Doc_hooks().updateTitle();
    Dialog_redrawCanvas();
    (void)description;
    return 1;
}

int onListAction(Ihandle* /*list*/, char* text, int /*item*/, int state)
{
    if (state != 1) {
        return IUP_DEFAULT;
    }
    storeAlloy();
    Dialog_showMessage(&MaterialDialog, "");
    update(text);
    return IUP_DEFAULT;
}

// A complete number: not empty, at most 63 characters, ending in a digit,
// and nothing but blanks after it.
bool completeNumber(const char* text, double* value)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0 || length > 63 || text[length - 1] < '0' || text[length - 1] > '9') {
        return false;
    }
    char* end = nullptr;
    *value = kov_strtod(text, &end);
    return end != text && (*end == '\0' || *end == ' ');
}

// The derived values follow each keystroke that makes a number within the
// field's range; anything else stays in the field untaken.
int onValueChanged(Ihandle* field)
{
    Layer* s = scratch();
    if (!Dialog_isOpen(&MaterialDialog) || s == nullptr ||
        Material_getBinaries(layerText(s, "Material").c_str(), nullptr, nullptr) == 0) {
        return IUP_DEFAULT;
    }
    for (const Range& range : EditableRanges) {
        if (field != control(range.word)) {
            continue;
        }
        double value = 0.0;
        if (completeNumber(IupGetAttribute(field, "VALUE"), &value) && value >= range.low &&
            value <= range.high && storeAlloy()) {
            update(nullptr);
        }
    }
    return IUP_DEFAULT;
}

// Only a built-in material can be the default of new layers: the name
// shown at the chosen position is taken when it is one.
int onDefault(Ihandle* /*button*/)
{
    Settings* settings = Doc_settings();
    Ihandle* list = control("MaterialList");
    if (settings == nullptr || list == nullptr) {
        return IUP_DEFAULT;
    }
    const int position = IupGetInt(list, "VALUE");
    if (position < 2) {
        return IUP_DEFAULT;
    }
    const char* name = IupGetAttribute(list, std::to_string(position).c_str());
    if (name == nullptr) {
        return IUP_DEFAULT;
    }
    if (Material_isKnown(name) == 0) {
        Dialog_showMessage(&MaterialDialog, (std::string("Default: ") + name +
                                             " is not a built-in material; new layers keep " +
                                             settings->DefaultMaterial)
                                                .c_str());
        return IUP_DEFAULT;
    }
    kov_copyA(settings->DefaultMaterial, sizeof settings->DefaultMaterial, name);
    Settings_changed();
    Dialog_showMessage(&MaterialDialog, (std::string("New layers are made of ") + name).c_str());
    return IUP_DEFAULT;
}

Ihandle* field(const DialogDescription* description, const char* word, const char* caption,
               bool editable)
{
    Ihandle* text = Dialog_field(description, word, caption);
    IupSetAttribute(text, "READONLY", editable ? "NO" : "YES");
    if (editable) {
        IupSetCallback(text, "VALUECHANGED_CB", onValueChanged);
    }
    return text;
}

Ihandle* pair(const char* a, const char* b, Ihandle* first, Ihandle* second)
{
    return Dialog_vbox(
        {Dialog_hbox({Dialog_caption(a), Dialog_caption(b)}), Dialog_hbox({first, second})});
}

Ihandle* layout(const DialogDescription* description)
{
    Ihandle* list = Dialog_list(description, "MaterialList", {});
    IupSetCallback(list, "ACTION", onListAction);
    Ihandle* defaultButton = IupButton("Default", nullptr);
    IupSetAttributes(defaultButton, "ALIGNMENT=ACENTER, SIZE=80x");
    IupSetCallback(defaultButton, "ACTION", onDefault);
    Ihandle* layerName = IupLabel("");
    IupSetAttributes(layerName, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER");
    char name[96];
    IupSetHandle(Dialog_controlName(description, "LayerName", name, sizeof name), layerName);
    return Dialog_vbox({
        layerName,
        Dialog_hbox({list, defaultButton}),
        pair("Bandgap (eV)", "Affinity (eV)", field(description, "Bandgap", "Bandgap (eV)", false),
             field(description, "Affinity", "Affinity (eV)", false)),
        pair("Bg. Bowing (eV)", "Aff. Bowing (eV)",
             field(description, "BandgapBowing", "Bandgap Bowing (eV)", true),
             field(description, "AffinityBowing", "Affinity Bowing (eV)", true)),
        pair("Permittivity", "Composition x",
             field(description, "Permittivity", "Permittivity", false),
             field(description, "CompositionX", "Composition x", true)),
        Dialog_separator(),
        Dialog_hbox({Dialog_control(description, "Apply"), Dialog_control(description, "OK")}),
    });
}

}  // namespace

const DialogDescription MaterialDialog = {
    .handle = KOV_WindowMaterial,
    .title = "Material",
    .columns = 2,
    .captions = true,
    .loadExtra = load,
    .storeExtra = store,
    .layout = layout,
    .followExtra = nameLayer,
};

void WindowMaterial_show()
{
    if (Dialog_isOpen(&MaterialDialog)) {
        Dialog_show(&MaterialDialog);
        return;
    }
    freshScratch();
    targetNumber = Dialog_mainLayer();
    if (scratch() == nullptr || targetLayer() == nullptr) {
        return;
    }
    Dialog_show(&MaterialDialog);
}
