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
};

class KeyRules : public DialogTest, public ::testing::WithParamInterface<RuleSide> {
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
        return Layer_findParam(layer(s[5] - '0'), key);
    }
    // Sets a value straight into its record, as a file read does.
    void set(const Setting& s)
    {
        ParamRecord* record = find(s.section, s.key);
        ASSERT_NE(record, nullptr) << s.key;
        ASSERT_EQ(Param_setValueText(record, s.text, nullptr, 0), 1) << s.key << " = " << s.text;
    }
    void setUpSide(const RuleSide& side)
    {
        for (const Setting& s : side.before) {
            set(s);
        }
        ASSERT_TRUE(Device_ruleBreaches(device()).empty())
            << Device_ruleBreachText(Device_ruleBreaches(device()).front());
    }
    // Every number of the device as text, to tell that nothing changed.
    std::string values()
    {
        std::string all;
        for (const char* section : {"Device", "Voltage", "Light", "Layer1"}) {
            for (const char* key :
                 {"Temperature", "Voltage.Start", "Voltage.End", "Voltage.Step", "Voltage.Jinf",
                  "Voltage.Jsup", "Light.Start", "Light.End", "Light.Step", "Bandgap", "Urbach.EA",
                  "Urbach.GA", "Urbach.ED", "Urbach.GD"}) {
                if (ParamRecord* record = find(section, key)) {
                    all += std::string(key) + "=" + recordText(record) + ";" +
                           std::to_string(record->revision) + " ";
                }
            }
        }
        return all;
    }
};

TEST_P(KeyRules, AnEditFromEitherKeyIsRefusedNamingTheKeyAndItsLimit)
{
    const RuleSide& side = GetParam();
    setUpSide(side);
    const std::string before = values();
    Document_setModified(document(), 0);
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

    TempFolder folder;
    const std::string file = folder.file("broken.kovra");
    EXPECT_EQ(Device_save(document(), file.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::string why = document()->saveError;
    EXPECT_NE(why.find("invalid value for " + std::string(side.blamed)), std::string::npos) << why;
    EXPECT_NE(why.find(side.accepted), std::string::npos) << why;

    std::string text;
    ASSERT_TRUE(Device_text(document(), &text));
    folder.write("broken.kovra", text);
    recorder.console.clear();
    ASSERT_EQ(Device_load(document(), file.c_str()), 1);
    std::string printed;
    for (const std::string& line : recorder.console) {
        printed += line;
    }
    EXPECT_NE(printed.find("invalid value for " + std::string(side.blamed)), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("the simulator refuses this device"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(EverySide, KeyRules, ::testing::ValuesIn(SIDES),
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
        // The traps dialog and the writer keep Trap.Count and Trap.Model
        // together by themselves (dialog_traps_test).
        if (rule == KovRule::TRAP_COUNT_MODEL) {
            EXPECT_EQ(sides, 0);
            continue;
        }
        EXPECT_GE(sides, 2) << static_cast<int>(rule);
    }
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
