// A source or contact kind the user switches on is saved with the values
// its fields show, and the engine runs the saved file: a voltage sweep,
// monochromatic light, a wavelength sweep and a Schottky contact chosen in
// a device whose file left those values out.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docTestSupport.h"
#include "kovKeyWords.h"
#include "sourceRules.h"

namespace fs = std::filesystem;

namespace {

std::string shown(const ParamRecord* record)
{
    char text[PARAM_VALUE_SIZE];
    Param_valueText(record, text, sizeof text);
    return text;
}

struct SwitchCase {
    const char* name;
    const char* example;
    // What the user switches on, as the window stores it.
    std::function<void(Device*)> choose;
    // The records the switched-on source shows, by key; each must be saved
    // with the value shown.
    std::vector<std::function<ParamRecord*(Device*)>> shownRecords;
};

ParamRecord* voltage(Device* d, const char* key) { return Device_findVoltageParam(d, key); }
ParamRecord* light(Device* d, const char* key) { return Device_findLightParam(d, key); }

class SourceRecords : public DocTest {};

TEST_F(SourceRecords, WhatASwitchedOnSourceShowsIsSavedAndRuns)
{
    const SwitchCase cases[] = {
        {"voltage sweep",
         "silicon-pn.kovra",
         [](Device* d) {
             ASSERT_EQ(Param_setValueText(voltage(d, "Voltage.Source"), "Sweep", nullptr, 0), 1);
             // The user confirms the end the field shows: nothing changes.
             ASSERT_EQ(Param_setValueText(voltage(d, "Voltage.End"), "1", nullptr, 0), 1);
         },
         {[](Device* d) { return voltage(d, "Voltage.Start"); },
          [](Device* d) { return voltage(d, "Voltage.End"); },
          [](Device* d) { return voltage(d, "Voltage.Step"); }}},
        {"wavelength sweep",
         "variables.kovra",
         [](Device* d) {
             ASSERT_EQ(Param_setValueText(light(d, "Light.Source"), "Sweep", nullptr, 0), 1);
             // A quantum-efficiency sweep runs at one voltage.
             ASSERT_EQ(Param_setValueText(voltage(d, "Voltage.Source"), "None", nullptr, 0), 1);
         },
         {[](Device* d) { return light(d, "Light.Start"); },
          [](Device* d) { return light(d, "Light.End"); },
          [](Device* d) { return light(d, "Light.Step"); },
          [](Device* d) { return light(d, "Light.Flux"); }}},
        {"monochromatic light",
         "variables.kovra",
         [](Device* d) {
             ASSERT_EQ(Param_setValueText(light(d, "Light.Source"), "Mono", nullptr, 0), 1);
         },
         {[](Device* d) { return light(d, "Light.Start"); },
          [](Device* d) { return light(d, "Light.Flux"); }}},
        {"Schottky cathode",
         "silicon-pn.kovra",
         [](Device* d) {
             ASSERT_EQ(Device_setCathodeItem(d, "Cathode.Type", "Schottky", nullptr, nullptr, 0),
                       1);
             // A barrier: with Phi 0 the run would make the cathode ohmic.
             ASSERT_EQ(Param_setValueText(Contact_findParam(d->cathode, "Cathode.Phi"), "0.9",
                                          nullptr, 0),
                       1);
         },
         {[](Device* d) { return Contact_findParam(d->cathode, "Cathode.Phi"); }}},
        {"Schottky anode",
         "silicon-pn.kovra",
         [](Device* d) {
             ASSERT_EQ(Device_setAnodeItem(d, "Anode.Type", "Schottky", nullptr, nullptr, 0), 1);
             // With a barrier: without one the run makes the anode ohmic.
             ASSERT_EQ(Device_setAnodeItem(d, "Anode.Phi", "0.8", nullptr, nullptr, 0), 1);
         },
         {[](Device* d) { return Contact_findParam(d->anode, "Anode.Phi"); }}},
    };
    int number = 0;
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string run = folder.path() + "case" + std::to_string(number++) + "/";
        fs::create_directories(run);
        fs::copy_file(std::string(KOVRA_SOURCE_DIR) + "/examples/" + c.example,
                      run + "device.kovra");
        ASSERT_EQ(Device_load(document(), (run + "device.kovra").c_str()), 1) << recorder.console();
        Device* d = device();
        c.choose(d);
        std::vector<std::string> lines;
        for (const auto& find : c.shownRecords) {
            const ParamRecord* record = find(d);
            ASSERT_NE(record, nullptr);
            lines.push_back("    " + std::string(record->key) + "=" + shown(record) + "\n");
        }
        ASSERT_EQ(Device_save(document(), (run + "device.kovra").c_str()), 1);
        const std::string saved = readText(run + "device.kovra");
        for (const std::string& line : lines) {
            EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
        }
        EXPECT_EQ(runDriver(run, "device.kovra"), 0) << readText(run + "run.log") << saved;
        const std::string log = readText(run + "run.log");
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
    }
}

// Records a source does not use stay out of the file: an ohmic cathode has
// no barrier height written (the engine would take one as a Schottky
// contact), a voltage that is off no sweep values.
TEST_F(SourceRecords, ASourceThatIsOffAddsNothing)
{
    const std::string path = folder.file("device.kovra");
    fs::copy_file(std::string(KOVRA_SOURCE_DIR) + "/examples/silicon-pn.kovra", path);
    ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
    ASSERT_EQ(Device_save(document(), path.c_str()), 1);
    const std::string saved = readText(path);
    for (const char* key : {"Cathode.Phi", "Anode.Phi", "Voltage.Start", "Voltage.Step",
                            "Light.Start", "Light.Flux"}) {
        EXPECT_EQ(saved.find(key), std::string::npos) << key << saved;
    }
}

// Which light runs a quantum-efficiency sweep, and so at one bias, is the
// engine's reading of Light.Source: every spelling of its wavelength
// sweep, and a spectrum file of any name once no voltage source is set
// (the run then sweeps the file wavelength by wavelength); its other words
// never. The window's statement of the bias follows that.
TEST_F(SourceRecords, TheQuantumEfficiencySweepIsTheLightTheEngineSweeps)
{
    struct Case {
        std::string light;
        std::string voltage;
        bool qe;
    };
    std::vector<Case> cases;
    const KovKeyWords* words = kov_findKeyWords("Light", "Light.Source");
    ASSERT_NE(words, nullptr);
    for (const KovWord& word : words->words) {
        const bool sweep = std::string(word.meaning) == "Sweep";
        cases.push_back({word.spelling, "None", sweep});
        cases.push_back({word.spelling, "Sweep", sweep});
    }
    for (const char* spectrum : {"sun.csv", "SUN.TXT", "spectrum.dat", "lamp"}) {
        folder.write(spectrum, "0.4 1e15\n0.6 1e15\n");
        cases.push_back({spectrum, "None", true});
        cases.push_back({spectrum, "NONE", true});
        cases.push_back({spectrum, "Sweep", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light + " / " + c.voltage);
        const std::string text = "# Kovra <SL>\n[Device]\n[Layer1]\n    Thickness=1\n"
                                 "[Voltage]\n    Voltage.Source=\"" +
                                 c.voltage +
                                 "\"\n    Voltage.Start=0.25\n    Voltage.End=0.5\n"
                                 "    Voltage.Step=0.25\n[Light]\n    Light.Source=\"" +
                                 c.light + "\"\n";
        ASSERT_EQ(Device_load(document(), folder.write("cell.kovra", text).c_str()), 1)
            << recorder.console();
        EXPECT_EQ(Device_isQeSweep(device()), c.qe);
        const std::string said = Document_qeBiasText(document());
        if (!c.qe) {
            EXPECT_EQ(said, "");
        } else if (c.voltage == "Sweep") {
            EXPECT_EQ(said.rfind("The QE sweep runs at one bias: Start = 0.25 V", 0), 0u) << said;
        } else {
            EXPECT_EQ(said.rfind("The QE sweep runs at 0 V", 0), 0u) << said;
        }
    }
}

}  // namespace
