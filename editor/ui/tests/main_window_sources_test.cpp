// Every voltage source and light source the main window offers, chosen in
// either order through the window's own controls and saved with Ctrl+S:
// each saved device runs in the engine's driver without an error, and each
// combination the engine refuses is not saved, the status line naming the
// conflict.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "driverRun.h"
#include "kovbase.h"
#include "kovragui.h"
#include "kovraHandles.h"

namespace {

// A small cell whose voltage comes from a bias file and whose light from a
// spectrum file, so that the window offers every source; the sweeps'
// values are the device's own.
const char* const BASE_DEVICE = R"(# Kovra <SL>
[Device]
    Name="combination"
    Temperature=300
[Layer1]
    Material="Si"
    Thickness=0.5
    Dopant.Type="N"
    Dopant.N=1e18
    Mesh.Points=40
[Layer2]
    Material="Si"
    Thickness=5
    Dopant.Type="P"
    Dopant.N=1e16
    Mesh.Points=60
[Voltage]
    Voltage.Source="bias.voltage"
[Light]
    Light.Source="spectrum.light"
    Light.Start=0.5
    Light.End=0.7
    Light.Step=0.1
    Light.Flux=1e15
[Numeric]
    Numeric.Method="Newton"
    Numeric.Mesh="Layer"
[Command]
    Command.OutDir="."
)";

enum class Voltage { None, SingleBias, Sweep, File };
enum class Light { None, AM15, Mono, SweepQE, File };

const char* name(Voltage v)
{
    switch (v) {
    case Voltage::None: return "voltage None";
    case Voltage::SingleBias: return "single bias";
    case Voltage::Sweep: return "voltage sweep";
    case Voltage::File: return "bias file";
    }
    return "";
}

const char* name(Light l)
{
    switch (l) {
    case Light::None: return "no light";
    case Light::AM15: return "AM1.5";
    case Light::Mono: return "Mono";
    case Light::SweepQE: return "Sweep <QE>";
    case Light::File: return "spectrum file";
    }
    return "";
}

// The words a saved file holds for each choice.
const char* word(Voltage v)
{
    return v == Voltage::None ? "None" : v == Voltage::File ? "bias.voltage" : "Sweep";
}

const char* word(Light l)
{
    switch (l) {
    case Light::None: return "None";
    case Light::AM15: return "AM1.5";
    case Light::Mono: return "Mono";
    case Light::SweepQE: return "Sweep";
    case Light::File: return "spectrum.light";
    }
    return "";
}

// The value a device file gives a key, without its quotes; "" when absent.
std::string savedValue(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key + "=");
    if (at == std::string::npos) {
        return {};
    }
    std::string value = text.substr(at + key.size() + 1, text.find('\n', at) - at - key.size() - 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

class SourcesTest : public MainWindowTest {
protected:
    // The base device in a folder of its own, with its two data files.
    std::string prepare(const std::string& sub)
    {
        std::filesystem::create_directories(folder.file(sub));
        folder.write(sub + "/bias.voltage", "0\n0.1\n0.2\n");
        folder.write(sub + "/spectrum.light", "0.5\t1e15\n0.6\t1e15\n0.7\t1e15\n");
        return folder.write(sub + "/device.kovra", BASE_DEVICE);
    }
    void clickToggle(const char* toggle, bool on)
    {
        IupSetAttribute(h(toggle), "VALUE", on ? "ON" : "OFF");
        auto action = reinterpret_cast<int (*)(Ihandle*, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(h(toggle), "ACTION")));
        action(h(toggle), on ? 1 : 0);
    }
    void choose(Voltage v)
    {
        switch (v) {
        case Voltage::None: chooseVoltageItem(2); break;
        case Voltage::SingleBias:
        case Voltage::Sweep:
            chooseVoltageItem(1);
            type(KOV_WindowMain_VoltageStart, "0");
            type(KOV_WindowMain_VoltageEnd, v == Voltage::Sweep ? "0.2" : "0");
            type(KOV_WindowMain_VoltageStep, v == Voltage::Sweep ? "0.1" : "0");
            break;
        case Voltage::File: chooseVoltageItem(3); break;
        }
    }
    void choose(Light l)
    {
        switch (l) {
        case Light::None:
            // Whatever is on is switched off.
            for (const char* t : {KOV_WindowMain_LightFile, KOV_WindowMain_LightMono,
                                  KOV_WindowMain_LightAM15, KOV_WindowMain_LightSweep}) {
                if (attr(t, "VALUE") == "ON") {
                    clickToggle(t, false);
                }
            }
            break;
        case Light::AM15: clickToggle(KOV_WindowMain_LightAM15, true); break;
        case Light::Mono: clickToggle(KOV_WindowMain_LightMono, true); break;
        case Light::SweepQE: clickToggle(KOV_WindowMain_LightSweep, true); break;
        case Light::File: break;  // the device's own spectrum file stays
        }
    }
    // The driver on a saved file in its folder: exit status, log in *log.
    static int run(const std::string& file, std::string* log)
    {
        const std::string dir = std::filesystem::path(file).parent_path().string();
        const int status = runDriver(dir, file);
        *log = readAll(dir + "/run.log");
        return status;
    }
};

TEST_F(SourcesTest, EveryCombinationTheWindowOffersIsSavedRunnableOrRefusedWithItsReason)
{
    const std::string first = prepare("start");
    start({first});
    struct Saved {
        std::string what, file;
    };
    std::vector<Saved> saved;
    int refused = 0;
    int n = 0;
    for (Voltage v : {Voltage::None, Voltage::SingleBias, Voltage::Sweep, Voltage::File}) {
        for (Light l : {Light::None, Light::AM15, Light::Mono, Light::SweepQE, Light::File}) {
            for (bool voltageFirst : {true, false}) {
                const std::string what =
                    std::string(name(v)) + " and " + name(l) +
                    (voltageFirst ? ", voltage chosen first" : ", light first");
                const std::string file = prepare("c" + std::to_string(n++));
                ASSERT_EQ(Document_open(file.c_str(), 0, 1), 1) << what;
                if (voltageFirst) {
                    choose(v);
                    choose(l);
                } else {
                    choose(l);
                    choose(v);
                }
                const std::string said = status();
                key(K_cS);
                if (!Document_isModified(doc()) && status().find("saved") != std::string::npos) {
                    // Saved as chosen, or with the voltage a light needs,
                    // said when it was changed.
                    const std::string text = readAll(file);
                    std::string voltage = word(v);
                    if (voltageFirst && l == Light::SweepQE) {
                        voltage = "None";
                    } else if (voltageFirst && v == Voltage::None &&
                               (l == Light::AM15 || l == Light::Mono)) {
                        voltage = "Sweep";
                        EXPECT_EQ(said.rfind("Voltage set to ", 0), 0u) << what << ": " << said;
                    }
                    EXPECT_EQ(savedValue(text, "Voltage.Source"), voltage) << what << "\n" << text;
                    EXPECT_EQ(savedValue(text, "Light.Source"), word(l)) << what << "\n" << text;
                    if (v == Voltage::SingleBias && voltage == "Sweep") {
                        EXPECT_EQ(savedValue(text, "Voltage.Start"), "0") << what;
                        EXPECT_EQ(savedValue(text, "Voltage.End"), "0") << what;
                    }
                    saved.push_back({what, file});
                    continue;
                }
                // Refused: the status line names the conflict.
                ++refused;
                const std::string why = status();
                EXPECT_NE(why.find("Not saved"), std::string::npos) << what << ": " << why;
                EXPECT_NE(why.find(name(l) == std::string("Mono") ? "Mono" : name(l)),
                          std::string::npos)
                    << what << ": " << why;
                EXPECT_NE(why.find("voltage"), std::string::npos) << what << ": " << why;
            }
        }
    }
    // Ticking a light that needs a bias brings one back, so only a voltage
    // set to None after such a light is refused.
    EXPECT_EQ(refused, 2);
    for (const Saved& s : saved) {
        std::string log;
        const int status = run(s.file, &log);
        EXPECT_EQ(status, 0) << s.what << "\n" << log << readAll(s.file);
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << s.what << "\n" << log;
    }
}

// The Light and Voltage dialogs follow the same rule: AM1.5 or Mono applied
// while the voltage is None brings the sweep back, said in the status line; a sweep switched off
// under AM1.5 is said at once, and Ctrl+S then writes nothing.
TEST_F(SourcesTest, TheLightAndVoltageDialogsKeepTheSameRule)
{
    const std::string file = prepare("dialogs");
    start({file});
    choose(Light::None);  // the spectrum file would lock the dialog's toggles
    for (const char* light : {"AM15", "Mono"}) {
        chooseVoltageItem(2);
        fire(KOV_Actionbar_Btn_Light);
        ASSERT_TRUE(dialogOpen(KOV_WindowLight));
        const std::string toggle = std::string(KOV_WindowLight) + "_" + light;
        clickToggle(toggle.c_str(), true);
        fire((std::string(KOV_WindowLight) + "_OK").c_str());
        EXPECT_FALSE(dialogOpen(KOV_WindowLight)) << light;
        EXPECT_EQ(status().rfind("Voltage set to a sweep from ", 0), 0u) << status();
        EXPECT_EQ(attr(KOV_WindowMain_VoltageSweep, "VALUE"), "1") << light;
        key(K_cS);
        EXPECT_FALSE(Document_isModified(doc())) << light << ": " << status();
        std::string log;
        EXPECT_EQ(run(file, &log), 0) << light << "\n" << log;
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
    }

    // The light is Mono now: the sweep switched off in the Voltage dialog.
    fire(KOV_Actionbar_Btn_Voltage);
    ASSERT_TRUE(dialogOpen(KOV_WindowVoltage));
    clickToggle((std::string(KOV_WindowVoltage) + "_Sweep").c_str(), false);
    fire((std::string(KOV_WindowVoltage) + "_Apply").c_str());
    EXPECT_EQ(status().rfind("Mono light needs a voltage source", 0), 0u) << status();
    fire((std::string(KOV_WindowVoltage) + "_OK").c_str());
    const std::string before = readAll(file);
    key(K_cS);
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(status().rfind("Not saved: Mono light needs a voltage source", 0), 0u) << status();
    // F12 says the same instead of starting a run the engine refuses.
    key(K_F12);
    EXPECT_EQ(status().rfind("Cannot run: Mono light needs a voltage source", 0), 0u) << status();
}

// The engine takes the source words in any letter case. A file written by
// hand or by another program with "sweep" or "am1.5" is shown with its
// sources as the engine reads them and saved with them in their own
// spelling, or refused with the conflict named: never saved with a source
// silently set to None.
TEST_F(SourcesTest, SourceWordsInAnyLetterCaseAreShownAndSavedAsTheEngineReadsThem)
{
    const struct {
        const char* voltage;
        const char* light;
        const char* listItem;  // 1 sweep, 2 None
        const char* toggle;    // the light toggle shown ticked, or none
        const char* saved;     // the sources saved, "" when the save is refused
    } cases[] = {
        {"sweep", "am1.5", "1", KOV_WindowMain_LightAM15,
         "Voltage.Source=\"sweep\"|Light.Source=\"am1.5\""},
        {"SWEEP", "mono", "1", KOV_WindowMain_LightMono,
         "Voltage.Source=\"SWEEP\"|Light.Source=\"mono\""},
        {"sweep", "none", "1", nullptr, "Voltage.Source=\"sweep\"|Light.Source=\"none\""},
        {"none", "sweep", "2", KOV_WindowMain_LightSweep,
         "Voltage.Source=\"none\"|Light.Source=\"sweep\""},
        {"NONE", "Am1.5", "2", KOV_WindowMain_LightAM15, ""},
    };
    start();
    int n = 0;
    for (const auto& c : cases) {
        const std::string what = std::string(c.voltage) + " and " + c.light;
        std::string text = BASE_DEVICE;
        text.replace(text.find("\"bias.voltage\""), 14,
                     std::string("\"") + c.voltage +
                         "\"\n    Voltage.Start=0\n    Voltage.End=0.2\n    Voltage.Step=0.1");
        text.replace(text.find("\"spectrum.light\""), 16, std::string("\"") + c.light + "\"");
        const std::string sub = "case" + std::to_string(n++);
        prepare(sub);
        const std::string file = folder.write(sub + "/device.kovra", text);
        ASSERT_EQ(Document_open(file.c_str(), 0, 1), 1) << what;
        EXPECT_EQ(attr(KOV_WindowMain_VoltageSweep, "VALUE"), c.listItem) << what;
        for (const char* t : {KOV_WindowMain_LightMono, KOV_WindowMain_LightAM15,
                              KOV_WindowMain_LightSweep, KOV_WindowMain_LightFile}) {
            const bool ticked = c.toggle != nullptr && std::string(t) == c.toggle;
            EXPECT_EQ(attr(t, "VALUE"), ticked ? "ON" : "OFF") << what << ": " << t;
        }
        Document_setModified(doc(), 1);
        key(K_cS);
        const std::string saved = readAll(file);
        const std::string expected = c.saved;
        if (expected.empty()) {
            EXPECT_EQ(saved, text) << what;
            EXPECT_EQ(status().rfind("Not saved: AM1.5 light needs a voltage source", 0), 0u)
                << what << ": " << status();
            continue;
        }
        const size_t bar = expected.find('|');
        EXPECT_NE(saved.find(expected.substr(0, bar)), std::string::npos) << what << "\n" << saved;
        EXPECT_NE(saved.find(expected.substr(bar + 1)), std::string::npos) << what << "\n" << saved;
        std::string log;
        EXPECT_EQ(run(file, &log), 0) << what << "\n" << log;
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << what << "\n" << log;
    }
}

// A quantum-efficiency sweep runs at one bias. Whichever voltage is chosen
// after Sweep <QE> is ticked, the window says which bias that is, a sweep's
// End and Step show the single bias it becomes, and the file holds only the
// keys the run uses: it runs without a warning of unused keys.
TEST_F(SourcesTest, TheBiasOfAQuantumEfficiencySweepIsSaidAndSavedAsTheRunTakesIt)
{
    const struct {
        Voltage voltage;
        const char* said;  // the start of the status line
        const char* start;
        const char* end;
        const char* step;  // the keys saved ("" for absent)
    } cases[] = {
        {Voltage::None, "The QE sweep runs at 0 V (Voltage, None)", "-0.5", "0.2", "0.1"},
        {Voltage::Sweep, "The QE sweep runs at one bias: Start = -0.5 V", "-0.5", "-0.5", "0"},
        {Voltage::File, "The QE sweep runs at one bias: the first voltage of 'bias.voltage', 0 V",
         "", "", ""},
    };
    int n = 0;
    const std::string first = prepare("qe");
    start({first});
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.voltage));
        const std::string file = prepare("qe" + std::to_string(n++));
        ASSERT_EQ(Document_open(file.c_str(), 0, 1), 1);
        choose(Light::None);
        chooseVoltageItem(1);
        type(KOV_WindowMain_VoltageStart, "-0.5");
        type(KOV_WindowMain_VoltageEnd, "0.2");
        type(KOV_WindowMain_VoltageStep, "0.1");
        choose(Light::SweepQE);
        EXPECT_EQ(status().rfind("The QE sweep runs at 0 V", 0), 0u) << status();
        chooseVoltageItem(c.voltage == Voltage::Sweep ? 1 : c.voltage == Voltage::File ? 3 : 2);
        EXPECT_EQ(status().rfind(c.said, 0), 0u) << status();
        EXPECT_EQ(attr(KOV_WindowMain_LightSweep, "TIP").rfind(c.said, 0), 0u);
        if (c.voltage == Voltage::Sweep) {
            // Start is the bias; End and Step show the single bias it is.
            EXPECT_EQ(attr(KOV_WindowMain_VoltageStart, "ACTIVE"), "YES");
            for (const char* field : {KOV_WindowMain_VoltageEnd, KOV_WindowMain_VoltageStep}) {
                EXPECT_EQ(attr(field, "ACTIVE"), "NO") << field;
            }
            EXPECT_EQ(attr(KOV_WindowMain_VoltageEnd, "VALUE"), "-0.5");
            EXPECT_EQ(attr(KOV_WindowMain_VoltageStep, "VALUE"), "0");
        }
        key(K_cS);
        ASSERT_FALSE(Document_isModified(doc())) << status();
        const std::string text = readAll(file);
        EXPECT_EQ(savedValue(text, "Voltage.Start"), c.start) << text;
        EXPECT_EQ(savedValue(text, "Voltage.End"), c.end) << text;
        EXPECT_EQ(savedValue(text, "Voltage.Step"), c.step) << text;
        std::string log;
        EXPECT_EQ(run(file, &log), 0) << log;
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        // No key of the file goes unused; of a bias file's voltages the run
        // takes the first, as the window said, and warns of the others.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("[WARNING]", 0) != 0) {
                continue;
            }
            for (const char* key : {"Voltage.Start", "Voltage.End", "Voltage.Step"}) {
                EXPECT_EQ(line.find(key), std::string::npos) << line;
            }
            if (c.voltage == Voltage::File) {
                EXPECT_NE(line.find("the first voltage of the file, 0 V"), std::string::npos)
                    << line;
            } else {
                ADD_FAILURE() << line;
            }
        }
    }
}

// The Light dialog's OK keeps a voltage chosen for a quantum-efficiency
// sweep, and the Voltage dialog shows the sweep as the single bias it is.
TEST_F(SourcesTest, TheDialogsKeepAndShowTheBiasOfAQuantumEfficiencySweep)
{
    const std::string file = prepare("qe-dialogs");
    start({file});
    choose(Light::None);
    choose(Light::SweepQE);
    chooseVoltageItem(1);
    type(KOV_WindowMain_VoltageStart, "-0.25");
    fire(KOV_Actionbar_Btn_Light);
    ASSERT_TRUE(dialogOpen(KOV_WindowLight));
    const std::string said = attr((std::string(KOV_WindowLight) + "_Message").c_str(), "TITLE");
    EXPECT_EQ(said.rfind("The QE sweep runs at one bias: Start = -0.25 V", 0), 0u) << said;
    fire((std::string(KOV_WindowLight) + "_OK").c_str());
    EXPECT_STREQ(Device_findVoltageParam(device(), "Voltage.Source")->value.text, "Sweep");
    EXPECT_EQ(attr(KOV_WindowMain_VoltageSweep, "VALUE"), "1");

    fire(KOV_Actionbar_Btn_Voltage);
    ASSERT_TRUE(dialogOpen(KOV_WindowVoltage));
    const std::string v = std::string(KOV_WindowVoltage) + "_";
    EXPECT_EQ(attr((v + "Start").c_str(), "ACTIVE"), "YES");
    EXPECT_EQ(attr((v + "End").c_str(), "ACTIVE"), "NO");
    EXPECT_EQ(attr((v + "Step").c_str(), "ACTIVE"), "NO");
    EXPECT_EQ(attr((v + "End").c_str(), "VALUE"), "-0.25");
    EXPECT_EQ(attr((v + "Step").c_str(), "VALUE"), "0");
    EXPECT_EQ(attr((v + "Message").c_str(), "TITLE").rfind("The QE sweep runs at one bias", 0), 0u)
        << attr((v + "Message").c_str(), "TITLE");
    // The sweep switched off there: the sweep runs at 0 V, said at once.
    clickToggle((v + "Sweep").c_str(), false);
    EXPECT_EQ(attr((v + "Message").c_str(), "TITLE").rfind("The QE sweep runs at 0 V", 0), 0u);
    fire((v + "OK").c_str());
    EXPECT_STREQ(Device_findVoltageParam(device(), "Voltage.Source")->value.text, "None");
}

}  // namespace
