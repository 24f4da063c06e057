// Saving from the real window writes what the window shows: a voltage or
// light sweep chosen there is saved with the values its fields show and
// runs in the engine; Ctrl+S says why it saves nothing while a field holds
// a refused value; opening never writes the file, and a save that would
// drop lines the editor does not know asks first.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "Output.h"
#include "deviceRules.h"
#include "driverRun.h"
#include "layer.h"
#include "param.h"
#include "kovbase.h"
#include "kovraHandles.h"

namespace {

class MainWindowSave : public MainWindowTest {
protected:
    // The engine's driver on a saved file, in its folder: exit status, the
    // log kept in *log.
    int run(const std::string& file, std::string* log)
    {
        const int status = runDriver(folder.path(), file);
        *log = readAll(folder.file("run.log"));
        return status;
    }
    void chooseLight(const char* toggle)
    {
        IupSetAttribute(h(toggle), "VALUE", "ON");
        auto action = reinterpret_cast<int (*)(Ihandle*, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(h(toggle), "ACTION")));
        action(h(toggle), 1);
    }
};

TEST_F(MainWindowSave, AVoltageSweepChosenInTheWindowIsSavedAsShownAndRuns)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    chooseVoltageItem(1);
    const std::string lines = "    Voltage.Start=" + attr(KOV_WindowMain_VoltageStart, "VALUE") +
                              "\n    Voltage.End=" + attr(KOV_WindowMain_VoltageEnd, "VALUE") +
                              "\n    Voltage.Step=" + attr(KOV_WindowMain_VoltageStep, "VALUE") +
                              "\n";
    EXPECT_EQ(lines, "    Voltage.Start=0\n    Voltage.End=1\n    Voltage.Step=0.01\n");
    key(K_cS);
    EXPECT_FALSE(Document_isModified(doc()));
    const std::string saved = readAll(file);
    EXPECT_NE(saved.find("    Voltage.Source=\"Sweep\"\n" + lines), std::string::npos) << saved;
    std::string log;
    EXPECT_EQ(run(file, &log), 0) << log << saved;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

TEST_F(MainWindowSave, AWavelengthSweepChosenInTheWindowIsSavedAndRuns)
{
    const std::string file = example("variables.kovra");
    start({file});
    chooseLight(KOV_WindowMain_LightSweep);
    key(K_cS);
    const std::string saved = readAll(file);
    for (const char* line :
         {"    Light.Source=\"Sweep\"\n", "    Light.Start=0.2\n", "    Light.End=1.2\n",
          "    Light.Step=0.01\n", "    Light.Flux=1e+15\n", "    Voltage.Source=\"None\"\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    }
    std::string log;
    EXPECT_EQ(run(file, &log), 0) << log << saved;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

// Ctrl+S while a field holds a value below its minimum: nothing is written,
// and the status line and the console say which field and why.
TEST_F(MainWindowSave, CtrlSSaysWhyNothingIsSaved)
{
    const std::string file = example("silicon-pn.kovra");
    const std::string original = readAll(file);
    start({file});
    type(KOV_WindowMain_Thickness, "0.00000123456789");
    key(K_cS);
    EXPECT_EQ(readAll(file), original);
    EXPECT_TRUE(Document_isModified(doc()) || attr(KOV_WindowMain_Thickness, "VALUE") != "0.5");
    const std::string shown = info() + "|" + status();
    EXPECT_NE(shown.find("Not saved: the field Thickness (um): invalid value for Thickness: "
                         "0.00000123456789 (accepted: "),
              std::string::npos)
        << shown;
}

// Layer1's bandgap sets the largest voltage step: a bandgap typed into the
// main window that makes the file's step too large is not saved, and the
// window says which key breaks which limit.
TEST_F(MainWindowSave, ABandgapThatBreaksTheVoltageStepIsNotSaved)
{
    const std::string text =
        "# Kovra <SL>\n[Device]\n    Name=\"d\"\n[Layer1]\n    Thickness=2\n    Bandgap=1.5\n"
        "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=1\n"
        "    Voltage.Step=0.28\n";
    const std::string file = folder.write("step.kovra", text);
    start({file});
    type(KOV_WindowMain_Bandgap, "1.12");
    key(K_cS);
    EXPECT_EQ(readAll(file), text);
    EXPECT_DOUBLE_EQ(layerReal(1, "Bandgap"), 1.5);
    const std::string shown = info() + "|" + status();
    EXPECT_NE(shown.find("Not saved: the field Bandgap"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Voltage.Step in [Voltage]: 0.28 (accepted: at most 0.224 V, a fifth of "
                         "the bandgap of Layer1, 1.12 eV)"),
              std::string::npos)
        << shown;
}

// An alloy's Layer1 limits the sweep by the bandgap its run takes, mixed
// from its end members (InGaAs at x = 0.9: 0.9 x 0.354 + 0.1 x 1.42 =
// 0.4606 eV), not by the bandgap its record kept from GaAs (1.42 eV): a
// field that breaks that limit is neither taken nor saved, and once mended
// the saved file runs.
struct AlloyField {
    const char* name;
    const char* field;
    const char* breaking;
    const char* accepted;
    const char* mended;
};

const AlloyField ALLOY_FIELDS[] = {
    {"Step", KOV_WindowMain_VoltageStep, "0.2",
     "at most 0.09212 V, a fifth of the bandgap of Layer1, 0.4606 eV", "0.09"},
    {"End", KOV_WindowMain_VoltageEnd, "10",
     "from -9.212 to 9.212 V, 20 times the bandgap of Layer1, 0.4606 eV", "0.6"},
};

TEST_F(MainWindowSave, AFieldBreakingALimitOfAnAlloysGapIsNeitherTakenNorSaved)
{
    const std::string text =
        "# Kovra <SL>\n[Device]\n    Name=\"d\"\n[Layer1]\n    Material=\"InGaAs\"\n"
        "    Composition.x=0.9\n"
        "    Thickness=0.5\n    Dopant.Type=\"N\"\n    Dopant.N=1e18\n[Layer2]\n"
        "    Thickness=2\n    Dopant.Type=\"P\"\n    Dopant.N=1e16\n[Voltage]\n"
        "    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0.5\n"
        "    Voltage.Step=0.05\n[Command]\n    Command.OutDir=\"out\"\n";
    for (const AlloyField& c : ALLOY_FIELDS) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write("alloy.kovra", text);
        start({file});
        type(c.field, c.breaking);
        EXPECT_NE(status().find(c.accepted), std::string::npos) << status();
        key(K_cS);
        EXPECT_EQ(readAll(file), text) << "a device the engine refuses was saved";
        type(c.field, c.mended);
        key(K_cS);
        EXPECT_FALSE(Document_isModified(doc())) << info() << "|" << status();
        std::string log;
        EXPECT_EQ(run("alloy.kovra", &log), 0) << log;
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        stop();
    }
}

// The console's [ERROR] lines, each whole (a wrapped line is one line of
// the text).
std::vector<std::string> errorLines(const std::string& console)
{
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        if (line.find("[ERROR]") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A value refused at Enter is one whole [ERROR] line in the console, the
// line the status line shows without its tag: the key, the text and the
// range, and no shorter line before it. Enter again on the same text, or leaving the
// field, says nothing new; another refused text is a new line.
TEST_F(MainWindowSave, EnterOnARefusedValueIsOneWholeConsoleLine)
{
    start({example("silicon-pn.kovra")});
    Output_clear();
    const std::string reason =
        "invalid value for Thickness: 0.00000123456789 (accepted: from 0.0001 to 10000 um)";
    type(KOV_WindowMain_Thickness, "0.00000123456789");
    EXPECT_EQ(errorLines(attr(KOV_Output, "VALUE")),
              std::vector<std::string>{"[ERROR]   " + reason});
    EXPECT_EQ(status(), reason);
    type(KOV_WindowMain_Thickness, "0.00000123456789");
    WindowMain_onFieldLeave(h(KOV_WindowMain_Thickness));
    EXPECT_EQ(errorLines(attr(KOV_Output, "VALUE")).size(), 1u) << attr(KOV_Output, "VALUE");
    type(KOV_WindowMain_Thickness, "20000");
    const std::vector<std::string> lines = errorLines(attr(KOV_Output, "VALUE"));
    ASSERT_EQ(lines.size(), 2u) << attr(KOV_Output, "VALUE");
    EXPECT_EQ(lines[1],
              "[ERROR]   invalid value for Thickness: 20000 (accepted: from 0.0001 to 10000 um)");
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.5) << "the record keeps its value";
}

// A value that breaks a rule tying keys together, refused at Enter, is one
// whole line too, naming the key blamed and its limit.
TEST_F(MainWindowSave, EnterOnAValueThatBreaksARuleIsOneWholeConsoleLine)
{
    start({example("silicon-pn.kovra")});
    ASSERT_EQ(
        Param_setValueText(Layer_findParam(device()->layers[0], "Bandgap"), "1.5", nullptr, 0), 1);
    ASSERT_EQ(Param_setValueText(Device_findVoltageParam(device(), "Voltage.Source"), "Sweep",
                                 nullptr, 0),
              1);
    ASSERT_EQ(
        Param_setValueText(Device_findVoltageParam(device(), "Voltage.Step"), "0.28", nullptr, 0),
        1);
    ASSERT_TRUE(Device_ruleBreaches(device()).empty());
    Output_clear();
    type(KOV_WindowMain_Bandgap, "1.12");
    const std::vector<std::string> lines = errorLines(attr(KOV_Output, "VALUE"));
    ASSERT_EQ(lines.size(), 1u) << attr(KOV_Output, "VALUE");
    EXPECT_NE(lines[0].find("invalid value for Voltage.Step in [Voltage]: 0.28 (accepted: at most "
                            "0.224 V, a fifth of the bandgap of Layer1, 1.12 eV)"),
              std::string::npos)
        << lines[0];
}

// The same refusal in a 1024x768 window: the console has each refusal once, whole,
// and the status line shows it shortened with its range whole, the whole
// text in its tip.
TEST_F(MainWindowSave, ARefusalIsSaidOnceAndKeepsItsRangeAt1024x768)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    IupSetAttribute(h(KOV_WindowMain), "RASTERSIZE", "1024x720");
    IupFlush();
    Output_clear();
    type(KOV_WindowMain_Thickness, "0.00000123456789");
    key(K_cS);
    IupFlush();
    const std::string range = "(accepted: from 0.0001 to 10000 um)";
    // Two refusals, the value's at Enter and the save's, each said once.
    const std::string console = attr(KOV_Output, "VALUE");
    EXPECT_EQ(errorLines(console).size(), 2u) << console;
    EXPECT_NE(console.find("Not saved: the field Thickness (um): invalid value for Thickness: "
                           "0.00000123456789 " +
                           range),
              std::string::npos)
        << console;
    const std::string whole = status();
    const std::string shown = attr(KOV_Statusbar_Pane0, "SHOWNTITLE");
    EXPECT_EQ(attr(KOV_Statusbar_Pane0, "TIP"), shown == whole ? "" : whole);
    EXPECT_EQ(shown.substr(shown.size() - range.size()), range) << shown;
    EXPECT_EQ(shown.rfind("Not saved: the field Thickness", 0), 0u) << shown;
}

// At 1024x768 the status line shows the messages met while choosing the
// sources and typing their values whole, without the console's tag; a
// path too long for it loses letters inside its quotes, not what was done
// with the file.
TEST_F(MainWindowSave, TheMessagesOfSourcesAndFieldsShowWholeAt1024x768)
{
    const std::string deep = "devices-of-the-long-named-project-folder/another-folder-below-it/"
                             "and-a-third-folder-for-the-cells-of-this-year/";
    std::filesystem::create_directories(folder.file(deep));
    const std::string file = example("silicon-pn.kovra", deep + "silicon-pn-junction-cell.kovra");
    start({file});
    IupSetAttribute(h(KOV_WindowMain), "RASTERSIZE", "1024x720");
    IupFlush();
    const auto shownWhole = [&](const std::string& what, const std::string& begins) {
        IupFlush();
        const std::string text = status();
        EXPECT_EQ(text.rfind(begins, 0), 0u) << what << ": " << text;
        EXPECT_EQ(attr(KOV_Statusbar_Pane0, "SHOWNTITLE"), text) << what;
    };
    // The field being typed into names itself in the pane beside.
    WindowMain_onParamFocus(h(KOV_WindowMain_VoltageEnd));
    chooseVoltageItem(1);
    type(KOV_WindowMain_VoltageStart, "0");
    type(KOV_WindowMain_VoltageEnd, "0.5");
    type(KOV_WindowMain_VoltageStep, "0.1");
    type(KOV_WindowMain_VoltageEnd, "0");
    shownWhole("an end that needs another step", "invalid value for Voltage.Step");
    // The caption beside it stays whole as well.
    EXPECT_EQ(attr(KOV_Statusbar_Pane1, "SHOWNTITLE"), "End (V)");
    type(KOV_WindowMain_VoltageEnd, "0.5");
    chooseVoltageItem(2);
    chooseLight(KOV_WindowMain_LightAM15);
    shownWhole("AM1.5 ticked while the voltage is None", "Voltage set to a sweep from 0 to 0.5 V");
    chooseVoltageItem(2);
    shownWhole("None chosen under AM1.5", "AM1.5 light needs a voltage source");
    key(K_cS);
    shownWhole("the save refused", "Not saved: AM1.5 light needs a voltage source");

    chooseVoltageItem(1);
    key(K_cS);
    IupFlush();
    ASSERT_EQ(status(), "'" + file + "' saved");
    const std::string shown = attr(KOV_Statusbar_Pane0, "SHOWNTITLE");
    EXPECT_NE(shown, status()) << "the path is longer than the line";
    EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 7), "' saved") << shown;
    EXPECT_EQ(shown.substr(0, 2), "'/") << shown;
    EXPECT_EQ(attr(KOV_Statusbar_Pane0, "TIP"), status());
}

// A single bias typed field by field is refused at each Enter (End equal
// to Start wants Step 0, Step 0 wants End equal to Start); choosing a light
// then takes the three together, as a save would, and the refusals no
// longer stand in the status line.
TEST_F(MainWindowSave, ASingleBiasTypedFieldByFieldIsTakenWhenALightIsChosen)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    chooseVoltageItem(1);
    type(KOV_WindowMain_VoltageStart, "0");
    type(KOV_WindowMain_VoltageEnd, "0.5");
    type(KOV_WindowMain_VoltageStep, "0.1");
    type(KOV_WindowMain_VoltageEnd, "0");
    EXPECT_EQ(status().rfind("invalid value for Voltage.Step", 0), 0u) << status();
    type(KOV_WindowMain_VoltageStep, "0");
    EXPECT_EQ(status().rfind("invalid value for Voltage.Step", 0), 0u) << status();
    chooseLight(KOV_WindowMain_LightAM15);
    for (const char* field :
         {KOV_WindowMain_VoltageStart, KOV_WindowMain_VoltageEnd, KOV_WindowMain_VoltageStep}) {
        EXPECT_EQ(attr(field, "VALUE"), "0") << field;
    }
    EXPECT_EQ(status().find("invalid value"), std::string::npos) << status();
    key(K_cS);
    const std::string saved = readAll(file);
    for (const char* line : {"Voltage.Source=\"Sweep\"", "Voltage.End=0\n", "Voltage.Step=0\n",
                             "Light.Source=\"AM1.5\""}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    }
    std::string log;
    EXPECT_EQ(run(file, &log), 0) << log;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

// A file with a plot request and lines the editor does not know: opening
// leaves it alone, and Save asks before it writes the file without them.
TEST_F(MainWindowSave, OpeningNeverSavesAndASaveThatDropsLinesAsks)
{
    const std::string text = "# Kovra <SL>\n[Device]\n    Name=\"d\"\n[Layer1]\n    Thickness=2\n"
                             "    Foo=1\n    JustText\n[Command]\n    Command.Plot=\"Yes\"\n";
    const std::string file = folder.write("unknown.kovra", text);
    start({file});
    EXPECT_EQ(readAll(file), text) << "opening wrote the file";
    EXPECT_FALSE(Document_isModified(doc()));

    type(KOV_WindowMain_Thickness, "0.7");
    IupScriptAnswer("without 2 lines of 'unknown.kovra' that the editor does not know (the "
                    "first: line 6, unknown key skipped: Foo",
                    "NO");
    key(K_cS);
    EXPECT_EQ(readAll(file), text);
    EXPECT_TRUE(Document_isModified(doc()));

    IupScriptAnswer("that the editor does not know", "YES");
    key(K_cS);
    EXPECT_FALSE(Document_isModified(doc()));
    const std::string saved = readAll(file);
    EXPECT_NE(saved.find("Thickness=0.7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Command.Plot=\"No\""), std::string::npos) << saved;
    // Saved once, nothing more is lost: the next save asks nothing.
    type(KOV_WindowMain_Thickness, "0.8");
    key(K_cS);
    EXPECT_NE(readAll(file).find("Thickness=0.8"), std::string::npos);
}

}  // namespace
