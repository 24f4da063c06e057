// The rules that tie keys of the device file together (a voltage limit set
// by the first layer's bandgap, the Urbach tails' products, the orders of a
// sweep's ends): each is refused from either of its keys in the dialogs,
// naming the key blamed and its limit, with the device left as it was; a
// device that breaks one (as a file can) is neither saved nor opened
// without a word. Every rule of the table is checked against the engine's
// definition of it (kovKeyRules.h), so a rule the editor forgot fails here.
#include "DialogTestSupport.h"

#include <cstdio>
#include <set>

#include "deviceRules.h"
#include "kovKeyRules.h"
#include "kovraHandles.h"
#include "tempFolder.h"

namespace {

struct Setting {
    const char* section;  // "Device", "Voltage", "Light", "Layer1"
    const char* key;
    const char* text;
};

struct RuleSide {
    const char* name;
    KovRule rule;
    std::vector<Setting> before;  // taken first, breaking nothing
    const DialogDescription* dialog;
    const char* word;  // the field typed into
    const char* key;   // its key
    const char* section;
    const char* text;      // the value that breaks the rule
    const char* blamed;    // the key the refusal names
    const char* accepted;  // what it accepts, as the engine says it
};

// Layer1 of silicon (1.12 eV) at 300 K, a voltage sweep from 0 to 1 V in
// 0.01 V, currents from -1000 to 1000 A/cm2.
const std::vector<Setting> SILICON = {
    {"Layer1", "Bandgap", "1.12"},          {"Device", "Temperature", "300"},
    {"Voltage", "Voltage.Source", "Sweep"}, {"Voltage", "Voltage.Start", "0"},
    {"Voltage", "Voltage.End", "1"},        {"Voltage", "Voltage.Step", "0.01"},
    {"Voltage", "Voltage.Jinf", "-1000"},   {"Voltage", "Voltage.Jsup", "1000"}};
const std::vector<Setting> LIGHT_SWEEP = {{"Light", "Light.Source", "Sweep"},
                                          {"Light", "Light.Start", "0.3"},
                                          {"Light", "Light.End", "0.9"},
                                          {"Light", "Light.Step", "0.01"}};

// A whole acceptor trap in Layer1, 0.1 eV from the intrinsic level, each
// value other than a new trap's, so that every key is written.
const std::vector<Setting> TRAP = {
    {"Layer1", "Trap1.Type", "Acceptor"}, {"Layer1", "Trap1.N", "3e15"},
    {"Layer1", "Trap1.Nr", "3e19"},       {"Layer1", "Trap1.E", "0.1"},
    {"Layer1", "Trap1.Taun", "3e-8"},     {"Layer1", "Trap1.Taup", "3e-8"}};

std::vector<Setting> with(std::vector<Setting> a, const std::vector<Setting>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RuleSide SIDES[] = {
    {"EndBeyondTwentyBandgaps", KovRule::BIAS_ENDS_WITHIN_GAP, SILICON, &VoltageDialog, "End",
     "Voltage.End", "Voltage", "30", "Voltage.End",
     "from -22.4 to 22.4 V, 20 times the bandgap of Layer1, 1.12 eV"},
    {"BandgapBelowTheSweepsEnd", KovRule::BIAS_ENDS_WITHIN_GAP,
     with(SILICON, {{"Voltage", "Voltage.Step", "0.002"}}), &ParamDialog, "Bandgap", "Bandgap",
     "Layer1", "0.04", "Voltage.End",
     "from -0.8 to 0.8 V, 20 times the bandgap of Layer1, 0.04 eV"},
    {"StartAboveEnd", KovRule::BIAS_UPWARDS, SILICON, &VoltageDialog, "Start", "Voltage.Start",
     "Voltage", "1.5", "Voltage.End", "at least Voltage.Start, 1.5 V"},
    {"EndBelowStart", KovRule::BIAS_UPWARDS, SILICON, &VoltageDialog, "End", "Voltage.End",
     "Voltage", "-0.5", "Voltage.End", "at least Voltage.Start, 0 V"},
    {"StartOnEndWithAStep", KovRule::BIAS_SINGLE_POINT, SILICON, &VoltageDialog, "Start",
     "Voltage.Start", "Voltage", "1", "Voltage.Step", "0 when Voltage.Start equals Voltage.End"},
    {"EndOnStartWithAStep", KovRule::BIAS_SINGLE_POINT, SILICON, &VoltageDialog, "End",
     "Voltage.End", "Voltage", "0", "Voltage.Step", "0 when Voltage.Start equals Voltage.End"},
    {"StepBelowAThousandthOfKT", KovRule::BIAS_STEP_MIN, SILICON, &VoltageDialog, "Step",
     "Voltage.Step", "Voltage", "1e-6", "Voltage.Step",
     "from 2.5852e-05 V, a thousandth of the thermal voltage kT/q at 300 K"},
    {"TemperatureRaisingTheSmallestStep", KovRule::BIAS_STEP_MIN,
     with(SILICON, {{"Voltage", "Voltage.Step", "3e-5"}}), &TemperatureDialog, "T", "Temperature",
     "Device", "2000", "Voltage.Step",
     "from 0.000172347 V, a thousandth of the thermal voltage kT/q at 2000 K"},
    {"StepBeyondTheSweep", KovRule::BIAS_STEP_SPAN, with(SILICON, {{"Layer1", "Bandgap", "10"}}),
     &VoltageDialog, "Step", "Voltage.Step", "Voltage", "1.5", "Voltage.Step",
     "at most End - Start, 1 V"},
    {"EndInsideTheStep", KovRule::BIAS_STEP_SPAN, SILICON, &VoltageDialog, "End", "Voltage.End",
     "Voltage", "0.005", "Voltage.Step", "at most End - Start, 0.005 V"},
    {"StepAboveAFifthOfTheBandgap", KovRule::BIAS_STEP_GAP, SILICON, &VoltageDialog, "Step",
     "Voltage.Step", "Voltage", "0.28", "Voltage.Step",
     "at most 0.224 V, a fifth of the bandgap of Layer1, 1.12 eV"},
    {"BandgapBelowFiveSteps", KovRule::BIAS_STEP_GAP,
     with({{"Layer1", "Bandgap", "1.5"}},
          with(SILICON, {{"Layer1", "Bandgap", "1.5"}, {"Voltage", "Voltage.Step", "0.28"}})),
     &ParamDialog, "Bandgap", "Bandgap", "Layer1", "1.12", "Voltage.Step",
     "at most 0.224 V, a fifth of the bandgap of Layer1, 1.12 eV"},
    {"JinfAboveJsup", KovRule::CURRENT_ORDER, SILICON, &VoltageDialog, "Jinf", "Voltage.Jinf",
     "Voltage", "2000", "Voltage.Jsup", "above Voltage.Jinf, 2000 A/cm2"},
    {"JsupBelowJinf", KovRule::CURRENT_ORDER, SILICON, &VoltageDialog, "Jsup", "Voltage.Jsup",
     "Voltage", "-2000", "Voltage.Jsup", "above Voltage.Jinf, -1000 A/cm2"},
    {"AcceptorTailEnergyTimesDensity", KovRule::URBACH_ACCEPTOR,
     with(SILICON, {{"Layer1", "Urbach.GA", "1e24"}}), &UrbachDialog, "EA", "Urbach.EA", "Layer1",
     "5", "Urbach.GA", "at most 4e+23 1/cm3/eV with Urbach.EA = 5 eV"},
    {"AcceptorTailDensityTimesEnergy", KovRule::URBACH_ACCEPTOR,
     with(SILICON, {{"Layer1", "Urbach.EA", "5"}}), &UrbachDialog, "GA", "Urbach.GA", "Layer1",
     "1e24", "Urbach.GA", "at most 4e+23 1/cm3/eV with Urbach.EA = 5 eV"},
    {"DonorTailEnergyTimesDensity", KovRule::URBACH_DONOR,
     with(SILICON, {{"Layer1", "Urbach.GD", "1e24"}}), &UrbachDialog, "ED", "Urbach.ED", "Layer1",
     "4", "Urbach.GD", "at most 5e+23 1/cm3/eV with Urbach.ED = 4 eV"},
    {"DonorTailDensityTimesEnergy", KovRule::URBACH_DONOR,
     with(SILICON, {{"Layer1", "Urbach.ED", "4"}}), &UrbachDialog, "GD", "Urbach.GD", "Layer1",
     "1e24", "Urbach.GD", "at most 5e+23 1/cm3/eV with Urbach.ED = 4 eV"},
    {"WavelengthStartAboveEnd", KovRule::LIGHT_UPWARDS, with(SILICON, LIGHT_SWEEP), &LightDialog,
     "LambdaStart", "Light.Start", "Light", "1.5", "Light.End", "at least Light.Start, 1.5 um"},
    {"WavelengthEndBelowStart", KovRule::LIGHT_UPWARDS, with(SILICON, LIGHT_SWEEP), &LightDialog,
     "LambdaEnd", "Light.End", "Light", "0.2", "Light.End", "at least Light.Start, 0.3 um"},
    {"WavelengthStepBeyondTheSweep", KovRule::LIGHT_STEP_SPAN, with(SILICON, LIGHT_SWEEP),
     &LightDialog, "LambdaStep", "Light.Step", "Light", "0.7", "Light.Step",
     "at most End - Start, 0.6 um"},
    {"WavelengthEndInsideTheStep", KovRule::LIGHT_STEP_SPAN,
     with(SILICON, with(LIGHT_SWEEP, {{"Light", "Light.Step", "0.1"}})), &LightDialog, "LambdaEnd",
     "Light.End", "Light", "0.35", "Light.Step", "at most End - Start, 0.05 um"},
    {"BandgapNarrowedUnderTheDopantLevel", KovRule::LEVEL_IN_GAP,
     with(SILICON, {{"Layer1", "Dopant.E", "0.5"}}), &ParamDialog, "Bandgap", "Bandgap", "Layer1",
     "0.9", "Dopant.E", "at most 0.45 eV, half the bandgap of Layer1, 0.9 eV, from its band edge"},
    {"TrapLevelDeeperThanHalfTheGap", KovRule::LEVEL_IN_GAP, with(SILICON, TRAP), &TrapDialog, "E",
     "Trap1.E", "Layer1", "0.7", "Trap1.E",
     "at most 0.56 eV, half the bandgap of Layer1, 1.12 eV, from the intrinsic level"},
    {"SchottkyAnodeLosingItsBarrier", KovRule::CONTACT_BARRIER,
     with(SILICON, {{"Anode", "Anode.Type", "Schottky"}, {"Anode", "Anode.Phi", "0.8"}}),
     &ContactDialog, "Phi", "Anode.Phi", "Anode", "0", "Anode.Phi",
     "from 0.00861734 to 5 eV for a Schottky contact: a lower barrier, kT at 100 K, is none, and "
     "the run makes the contact ohmic"},
    {"OhmicCathodeGivenABarrier", KovRule::CONTACT_BARRIER, SILICON, &ContactDialog, "Phi",
     "Cathode.Phi", "Cathode", "0.5", "Cathode.Phi",
     "below 0.00861733 eV for an ohmic cathode: a barrier of at least 0.00861734 eV makes the "
     "cathode Schottky"},
};

// A side is named by its name in a failure's report.
void PrintTo(const RuleSide& side, std::ostream* out) { *out << side.name; }

class RuleTest : public DialogTest {
protected:
    ParamRecord* find(const char* section, const char* key)
    {
        const std::string s = section;
        if (s == "Device") {
            return Params_find(device()->records, device()->recordCount, key);
        }
        if (s == "Voltage") {
            return Device_findVoltageParam(device(), key);
        }
        if (s == "Light") {
            return Device_findLightParam(device(), key);
        }
        if (s == "Anode" || s == "Cathode") {
            return Contact_findParam(s == "Anode" ? device()->anode : device()->cathode, key);
        }
        return Layer_findParam(layer(s[5] - '0'), key);
    }
    // Sets a value straight into its record, as a file read does.
    void set(const Setting& s)
    {
        ParamRecord* record = find(s.section, s.key);
        ASSERT_NE(record, nullptr) << s.key;
        ASSERT_EQ(Param_setValueText(record, s.text, nullptr, 0), 1) << s.key << " = " << s.text;
    }
    void setAll(const std::vector<Setting>& settings)
    {
        for (const Setting& s : settings) {
            set(s);
        }
        ASSERT_TRUE(Device_ruleBreaches(device()).empty())
            << Device_ruleBreachText(Device_ruleBreaches(device()).front());
    }
    // Every number of the device as text, to tell that nothing changed.
    std::string values()
    {
        std::string all;
        for (const char* section : {"Device", "Voltage", "Light", "Layer1", "Anode", "Cathode"}) {
            for (const char* key :
                 {"Temperature",    "Voltage.Start",   "Voltage.End", "Voltage.Step",
                  "Voltage.Jinf",   "Voltage.Jsup",    "Light.Start", "Light.End",
                  "Light.Step",     "Bandgap",         "Urbach.EA",   "Urbach.GA",
                  "Urbach.ED",      "Urbach.GD",       "Material",    "Composition.x",
                  "Bandgap.Bowing", "Affinity.Bowing", "Anode.Type",  "Anode.Phi",
                  "Cathode.Type",   "Cathode.Phi",     "Dopant.E",    "Trap1.E"}) {
                if (ParamRecord* record = find(section, key)) {
                    all += std::string(key) + "=" + recordText(record) + ";" +
                           std::to_string(record->revision) + " ";
                }
            }
        }
        return all;
    }
    // The device's file refuses to be written for the breach and says so
    // when it is read.
    void expectNeitherSavedNorOpenedWithoutAWord(const char* blamed, const char* accepted)
    {
        TempFolder folder;
        const std::string file = folder.file("broken.kovra");
        EXPECT_EQ(Device_save(document(), file.c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(file));
        const std::string why = document()->saveError;
        EXPECT_NE(why.find("invalid value for " + std::string(blamed)), std::string::npos) << why;
        EXPECT_NE(why.find(accepted), std::string::npos) << why;

        std::string text;
        ASSERT_TRUE(Device_text(document(), &text));
        folder.write("broken.kovra", text);
        recorder.console.clear();
        ASSERT_EQ(Device_load(document(), file.c_str()), 1);
        std::string printed;
        for (const std::string& line : recorder.console) {
            printed += line;
        }
        EXPECT_NE(printed.find("invalid value for " + std::string(blamed)), std::string::npos)
            << printed;
        EXPECT_NE(printed.find(accepted), std::string::npos) << printed;
        EXPECT_NE(printed.find("until it is mended"), std::string::npos) << printed;
    }
    // The key bound to a variable $k holding its value, then $k set to the
    // breaking text in the Variables dialog: refused, nothing changes.
    void expectVariableRefused(const Setting& breaking, const char* blamed, const char* accepted)
    {
        ParamRecord* record = find(breaking.section, breaking.key);
        ASSERT_NE(record, nullptr);
        const std::string old = recordText(record);
        ASSERT_EQ(Device_setVariable(device(), "$k", old.c_str()), 1);
        set({breaking.section, breaking.key, "$k"});
        ASSERT_TRUE(Device_ruleBreaches(device()).empty());
        const std::string before = values();
        Document_setModified(document(), 0);
        WindowVariable_show();
        type(VariableDialog, "VariableName", "$k");
        type(VariableDialog, "VariableValue", breaking.text);
        click(VariableDialog, "Apply");
        const std::string shown = message(VariableDialog);
        EXPECT_NE(shown.find("invalid value for " + std::string(blamed)), std::string::npos)
            << shown;
        EXPECT_NE(shown.find(accepted), std::string::npos) << shown;
        EXPECT_EQ(std::string(Device_variableText(device(), "$k")), old);
        EXPECT_EQ(values(), before) << "the device changed";
        EXPECT_FALSE(Document_isModified(document()));
        Dialog_close(&VariableDialog);
    }
};

class KeyRules : public RuleTest, public ::testing::WithParamInterface<RuleSide> {
protected:
    void setUpSide(const RuleSide& side) { setAll(side.before); }
};

TEST_P(KeyRules, AnEditFromEitherKeyIsRefusedNamingTheKeyAndItsLimit)
{
    const RuleSide& side = GetParam();
    setUpSide(side);
    const std::string before = values();
    Document_setModified(document(), 0);
    // The Contacts dialog opens on the contact of the side.
    IupSetInt(nullptr, KOV_WindowContact_Selected, std::string(side.section) == "Cathode" ? 2 : 1);
    Dialog_show(side.dialog);
    type(*side.dialog, side.word, side.text);
    click(*side.dialog, "OK");
    EXPECT_TRUE(Dialog_isOpen(side.dialog)) << "a breaking value closed the dialog";
    EXPECT_EQ(values(), before) << "the device changed";
    EXPECT_FALSE(Document_isModified(document()));
    const std::string shown = message(*side.dialog);
    EXPECT_NE(shown.find("invalid value for " + std::string(side.blamed)), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(side.accepted), std::string::npos) << shown;
    EXPECT_EQ(value(ctl(*side.dialog, side.word)), side.text) << "the typed text was dropped";
    Dialog_close(side.dialog);
}

TEST_P(KeyRules, ADeviceBreakingTheRuleIsNeitherSavedNorOpenedWithoutAWord)
{
    const RuleSide& side = GetParam();
    setUpSide(side);
    // As a file written by hand can: the value set without the dialogs.
    set({side.section, side.key, side.text});
    const auto breaches = Device_ruleBreaches(device());
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].breach.rule, side.rule);
    EXPECT_EQ(breaches[0].breach.key, side.blamed);

    expectNeitherSavedNorOpenedWithoutAWord(side.blamed, side.accepted);
}

// The Variables dialog reaches every key: a variable the key follows,
// changed to the breaking value, is refused by the rule.
TEST_P(KeyRules, AVariableThatWouldBreakTheRuleIsRefused)
{
    const RuleSide& side = GetParam();
    setUpSide(side);
    expectVariableRefused({side.section, side.key, side.text}, side.blamed, side.accepted);
}

INSTANTIATE_TEST_SUITE_P(EverySide, KeyRules, ::testing::ValuesIn(SIDES),
                         [](const auto& info) { return std::string(info.param.name); });

// The Material dialog changes what the run takes as Layer1's bandgap (the
// material, an alloy's composition) and an alloy's bowings. InGaAs mixes
// InAs (0.354 eV, 4.9 eV) and GaAs (1.42 eV, 4.07 eV): at x = 0.8 its gap
// is 0.5672 eV, at x = 0.5 0.887 eV and its affinity 4.485 eV, and a
// bowing b takes b / 4 off each at x = 0.5.
struct Typed {
    const char* word;  // a field of the Material dialog
    const char* key;   // its record
    const char* text;
};

struct MaterialSide {
    const char* name;
    KovRule rule;
    const char* material;  // Layer1's material before, or null for its default
    std::vector<Setting> before;
    const char* chosen;  // the material chosen in the dialog, or null
    std::vector<Typed> typed;
    const char* blamed;
    const char* accepted;
};

void PrintTo(const MaterialSide& side, std::ostream* out) { *out << side.name; }

const std::vector<Setting> GALLIUM_END = {{"Layer1", "Composition.x", "0"}};
const std::vector<Setting> HALF_ALLOY = {{"Layer1", "Composition.x", "0.5"}};

const MaterialSide MATERIAL_SIDES[] = {
    {"CompositionNarrowingTheGapBelowFiveSteps",
     KovRule::BIAS_STEP_GAP,
     "InGaAs",
     with(SILICON, with(GALLIUM_END, {{"Voltage", "Voltage.Step", "0.2"}})),
     nullptr,
     {{"CompositionX", "Composition.x", "0.8"}},
     "Voltage.Step",
     // A fifth of 0.5672 is just below 0.11344 in binary: the bound shown
     // is one that is accepted.
     "at most 0.113439 V, a fifth of the bandgap of Layer1, 0.5672 eV"},
    {"MaterialNarrowingTheGapBelowFiveSteps",
     KovRule::BIAS_STEP_GAP,
     nullptr,
     with(SILICON, {{"Voltage", "Voltage.Step", "0.2"}}),
     "InAs",
     {},
     "Voltage.Step",
     "at most 0.0708 V, a fifth of the bandgap of Layer1, 0.354 eV"},
    {"CompositionNarrowingTheGapUnderTheSweepsEnd",
     KovRule::BIAS_ENDS_WITHIN_GAP,
     "InGaAs",
     with(SILICON, with(GALLIUM_END, {{"Voltage", "Voltage.End", "10"}})),
     nullptr,
     {{"CompositionX", "Composition.x", "1"}},
     "Voltage.End",
     "from -7.08 to 7.08 V, 20 times the bandgap of Layer1, 0.354 eV"},
    {"BowingTakingTheBandgapBelowItsRange",
     KovRule::ALLOY_BANDGAP,
     "InGaAs",
     with(SILICON, HALF_ALLOY),
     nullptr,
     {{"BandgapBowing", "Bandgap.Bowing", "20"}},
     "Bandgap.Bowing",
     "from -20 to 3.544 eV with Composition.x = 0.5"},
    {"CompositionBowingTheBandgapBelowItsRange",
     KovRule::ALLOY_BANDGAP,
     "InGaAs",
     with(SILICON, with(GALLIUM_END, {{"Layer1", "Bandgap.Bowing", "20"}})),
     nullptr,
     {{"CompositionX", "Composition.x", "0.5"}},
     "Bandgap.Bowing",
     "from -20 to 3.544 eV with Composition.x = 0.5"},
    {"BowingTakingTheAffinityBelowItsRange",
     KovRule::ALLOY_AFFINITY,
     "InGaAs",
     with(SILICON, HALF_ALLOY),
     nullptr,
     {{"AffinityBowing", "Affinity.Bowing", "18"}},
     "Affinity.Bowing",
     "from -20 to 17.936 eV with Composition.x = 0.5"},
    {"CompositionBowingTheAffinityBelowItsRange",
     KovRule::ALLOY_AFFINITY,
     "InGaAs",
     with(SILICON, with(GALLIUM_END, {{"Layer1", "Affinity.Bowing", "18"}})),
     nullptr,
     {{"CompositionX", "Composition.x", "0.5"}},
     "Affinity.Bowing",
     "from -20 to 17.936 eV with Composition.x = 0.5"},
};

class MaterialRules : public RuleTest, public ::testing::WithParamInterface<MaterialSide> {
protected:
    void setUpSide(const MaterialSide& side)
    {
        if (side.material != nullptr) {
            ASSERT_EQ(Layer_setMaterial(layer(1), side.material, layer(1)->label, DOPANT_DONOR), 1);
        }
        setAll(side.before);
    }
    static void choose(const char* name)
    {
        Ihandle* list = ctl(MaterialDialog, "MaterialList");
        int item = 0;
        for (int i = 1; i <= IupGetInt(list, "COUNT") && item == 0; ++i) {
            item = std::string(IupGetAttribute(list, std::to_string(i).c_str())) == name ? i : 0;
        }
        ASSERT_GT(item, 0) << name << " is not offered";
        IupSetInt(list, "VALUE", item);
        auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
        action(list, IupGetAttribute(list, std::to_string(item).c_str()), item, 1);
    }
};

// The value is set into the field whole, as a paste or an expression is,
// without the keystrokes that refresh the derived fields on the way.
TEST_P(MaterialRules, AnEditInTheMaterialDialogIsRefusedNamingTheKeyAndItsLimit)
{
    const MaterialSide& side = GetParam();
    setUpSide(side);
    const std::string before = values();
    Document_setModified(document(), 0);
    recorder.mainLayer = 1;
    WindowMaterial_show();
    if (side.chosen != nullptr) {
        choose(side.chosen);
    }
    for (const Typed& t : side.typed) {
        type(MaterialDialog, t.word, t.text);
    }
    click(MaterialDialog, "OK");
    EXPECT_TRUE(Dialog_isOpen(&MaterialDialog)) << "a breaking value closed the dialog";
    EXPECT_EQ(values(), before) << "the device changed";
    EXPECT_FALSE(Document_isModified(document()));
    const std::string shown = message(MaterialDialog);
    EXPECT_NE(shown.find("invalid value for " + std::string(side.blamed)), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(side.accepted), std::string::npos) << shown;
    for (const Typed& t : side.typed) {
        EXPECT_EQ(value(ctl(MaterialDialog, t.word)), t.text) << "the typed text was dropped";
    }
    Dialog_close(&MaterialDialog);
}

// The same values read from a file: Layer1's records of an alloy hold its
// second end member's values, the run the mixed ones, which the rules take.
TEST_P(MaterialRules, ADeviceBreakingTheRuleIsNeitherSavedNorOpenedWithoutAWord)
{
    const MaterialSide& side = GetParam();
    setUpSide(side);
    if (side.chosen != nullptr) {
        ASSERT_EQ(Layer_setMaterial(layer(1), side.chosen, layer(1)->label, DOPANT_DONOR), 1);
    }
    for (const Typed& t : side.typed) {
        set({"Layer1", t.key, t.text});
    }
    const auto breaches = Device_ruleBreaches(device());
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].breach.rule, side.rule);
    EXPECT_EQ(breaches[0].breach.key, side.blamed);
    expectNeitherSavedNorOpenedWithoutAWord(side.blamed, side.accepted);
}

INSTANTIATE_TEST_SUITE_P(EverySide, MaterialRules, ::testing::ValuesIn(MATERIAL_SIDES),
                         [](const auto& info) { return std::string(info.param.name); });

// The sides that type a number, which a variable can hold as well (a
// material chosen from the list cannot).
class MaterialVariableRules : public MaterialRules {};

std::vector<MaterialSide> typedSides()
{
    std::vector<MaterialSide> out;
    for (const MaterialSide& side : MATERIAL_SIDES) {
        if (!side.typed.empty()) {
            out.push_back(side);
        }
    }
    return out;
}

TEST_P(MaterialVariableRules, AVariableThatWouldBreakTheRuleIsRefused)
{
    const MaterialSide& side = GetParam();
    setUpSide(side);
    const Typed& t = side.typed.front();
    expectVariableRefused({"Layer1", t.key, t.text}, side.blamed, side.accepted);
}

INSTANTIATE_TEST_SUITE_P(TypedSides, MaterialVariableRules, ::testing::ValuesIn(typedSides()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each rule of the shared table is met by the table above, from two sides
// (each of its keys, or a key and what sets its limit).
TEST(KeyRulesTable, EveryRuleButTheTrapPairIsDrivenFromTwoSides)
{
    for (KovRule rule : KOV_RULES) {
        int sides = 0;
        for (const RuleSide& side : SIDES) {
            sides += side.rule == rule ? 1 : 0;
        }
        for (const MaterialSide& side : MATERIAL_SIDES) {
            sides += side.rule == rule ? 1 : 0;
        }
        // The trap pair has no typed field on either side: its count is
        // driven from a variable and the count list
        // (ATrapCountOfZeroBesideATrapModelIsRefusedNotRewritten,
        // dialog_traps_test).
        if (rule == KovRule::TRAP_COUNT_MODEL) {
            EXPECT_EQ(sides, 0);
            continue;
        }
        EXPECT_GE(sides, 2) << static_cast<int>(rule);
    }
}

// Trap.Count = $k beside a trap model: a $k of 0 would leave the model
// without traps, which the run refuses. The change is refused naming the
// count and the rule; a device that holds the pair (as a file can) keeps
// its count of 0, is not saved, and is not opened without a word - the
// count is never made 1 behind the user's back.
TEST_F(RuleTest, ATrapCountOfZeroBesideATrapModelIsRefusedNotRewritten)
{
    const char* accepted = "from 1 to 5 with a Trap.Model: a trap model makes Trap.Count traps";
    setAll(with(SILICON, {{"Layer1", "Trap.Model", "deep.lua"}, {"Layer1", "Trap.Count", "2"}}));
    expectVariableRefused({"Layer1", "Trap.Count", "0"}, "Trap.Count", accepted);
    EXPECT_EQ(find("Layer1", "Trap.Count")->value.integer, 2);

    set({"Layer1", "Trap.Count", "0"});
    ASSERT_EQ(Device_ruleBreaches(device()).size(), 1u);
    expectNeitherSavedNorOpenedWithoutAWord("Trap.Count", accepted);
    EXPECT_EQ(recordText(find("Layer1", "Trap.Count")), "0") << "the count was rewritten";
}

// The contact's kind chosen from its list is the other key of the barrier
// rule: Schottky over no barrier is refused, and the canvas keeps drawing
// the contact as the ohmic one it still is.
TEST_F(DialogTest, ASchottkyTypeWithoutABarrierIsRefusedFromTheTypeList)
{
    ASSERT_EQ(recordText(Contact_findParam(device()->anode, "Anode.Phi")), "0");
    IupSetInt(nullptr, KOV_WindowContact_Selected, 1);
    Document_setModified(document(), 0);
    Dialog_show(&ContactDialog);
    type(ContactDialog, "TypeList", "2");
    click(ContactDialog, "OK");
    EXPECT_TRUE(Dialog_isOpen(&ContactDialog));
    EXPECT_NE(message(ContactDialog).find("invalid value for Anode.Phi"), std::string::npos)
        << message(ContactDialog);
    EXPECT_EQ(recordText(Contact_findParam(device()->anode, "Anode.Type")), "Ohmic");
    EXPECT_EQ(device()->anode->schottky, 0) << "the canvas would draw a Schottky contact";
    EXPECT_FALSE(Document_isModified(document()));
    // With a barrier typed in the same store the pair is taken.
    type(ContactDialog, "Phi", "0.7");
    click(ContactDialog, "OK");
    EXPECT_FALSE(Dialog_isOpen(&ContactDialog)) << message(ContactDialog);
    EXPECT_EQ(recordText(Contact_findParam(device()->anode, "Anode.Type")), "Schottky");
    EXPECT_NE(device()->anode->schottky, 0);
}

// A change that mends a rule the device already broke is taken, and so is
// one elsewhere: only a new breach is refused.
TEST_F(DialogTest, AnEditBesideABreachTheDeviceHoldsIsTaken)
{
    ASSERT_EQ(Param_setValueText(Layer_findParam(layer(1), "Bandgap"), "1.12", nullptr, 0), 1);
    ASSERT_EQ(
        Param_setValueText(Device_findVoltageParam(device(), "Voltage.Step"), "0.28", nullptr, 0),
        1);
    ASSERT_EQ(Device_ruleBreaches(device()).size(), 1u);
    Dialog_show(&TemperatureDialog);
    type(TemperatureDialog, "T", "310");
    click(TemperatureDialog, "OK");
    EXPECT_FALSE(Dialog_isOpen(&TemperatureDialog)) << message(TemperatureDialog);
    EXPECT_EQ(recordText(Params_find(device()->records, device()->recordCount, "Temperature")),
              "310");
    Dialog_show(&VoltageDialog);
    type(VoltageDialog, "Step", "0.2");
    click(VoltageDialog, "OK");
    EXPECT_FALSE(Dialog_isOpen(&VoltageDialog)) << message(VoltageDialog);
    EXPECT_TRUE(Device_ruleBreaches(device()).empty());
}

// Two fields of one dialog changed together are judged as the pair they
// make: a sweep moved above its old end in one Apply is taken.
TEST_F(DialogTest, FieldsOfOneStoreAreJudgedTogether)
{
    ASSERT_EQ(Param_setValueText(Layer_findParam(layer(1), "Bandgap"), "1.12", nullptr, 0), 1);
    Dialog_show(&VoltageDialog);
    type(VoltageDialog, "Start", "2");
    type(VoltageDialog, "End", "3");
    click(VoltageDialog, "Apply");
    EXPECT_EQ(recordText(Device_findVoltageParam(device(), "Voltage.Start")), "2")
        << message(VoltageDialog);
    EXPECT_EQ(recordText(Device_findVoltageParam(device(), "Voltage.End")), "3");
    Dialog_close(&VoltageDialog);
}

}  // namespace
