// The layer commands (move up and down, insert, delete, a material chosen)
// are checked against the rules that tie keys together as a typed value is:
// a command that would make the device break a rule is refused when it is
// made, with the rule in the status line, and the stack stays as it was; a
// rule the device broke before the command does not stop it, unless the
// command adds a breach of its own (a copy of a layer that breaks one).
#include <functional>
#include <string>
#include <vector>

#include "DeviceCanvas.h"
#include "DialogFrame.h"
#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "deviceRules.h"
#include "kovraHandles.h"

namespace {

// A device of three silicon layers with the lines that make it break one
// rule; the second layer holds the lines of a layer's own rule.
struct Breaker {
    KovRule rule;
    const char* layer2;
    const char* voltage;
    const char* light;
    const char* anode;
};

const std::string TRAP_MODEL =
    std::string(KOVRA_SOURCE_DIR) + "/examples/lua/trap_surface_gaussian.lua";

const Breaker BREAKERS[] = {
    {KovRule::BIAS_ENDS_WITHIN_GAP, "", "Voltage.Start=-30\nVoltage.End=0\nVoltage.Step=0.1", "",
     ""},
    {KovRule::BIAS_UPWARDS, "", "Voltage.Start=1\nVoltage.End=0\nVoltage.Step=0.1", "", ""},
    {KovRule::BIAS_SINGLE_POINT, "", "Voltage.Start=0.5\nVoltage.End=0.5\nVoltage.Step=0.1", "",
     ""},
    {KovRule::BIAS_STEP_MIN, "", "Voltage.Start=0\nVoltage.End=0.5\nVoltage.Step=1e-8", "", ""},
    {KovRule::BIAS_STEP_SPAN, "", "Voltage.Start=0\nVoltage.End=0.1\nVoltage.Step=0.2", "", ""},
    {KovRule::BIAS_STEP_GAP, "", "Voltage.Start=0\nVoltage.End=1\nVoltage.Step=0.3", "", ""},
    {KovRule::CURRENT_ORDER, "", "Voltage.Jinf=1\nVoltage.Jsup=-1", "", ""},
    {KovRule::URBACH_ACCEPTOR, "Urbach.EA=5\nUrbach.GA=1e24", "", "", ""},
    {KovRule::URBACH_DONOR, "Urbach.ED=5\nUrbach.GD=1e24", "", "", ""},
    {KovRule::LIGHT_UPWARDS, "", "",
     "Light.Source=\"Sweep\"\nLight.Start=0.8\nLight.End=0.4\nLight.Step=0.1", ""},
    {KovRule::LIGHT_STEP_SPAN, "", "",
     "Light.Source=\"Sweep\"\nLight.Start=0.4\nLight.End=0.5\nLight.Step=0.2", ""},
    {KovRule::TRAP_COUNT_MODEL, "Trap.Model=\"@MODEL@\"", "", "", ""},
    {KovRule::ALLOY_BANDGAP,
     "Material=\"AlGaAs\"\nComposition.x=0.5\nBandgap.Bowing=20\nDopant.Type=\"N\"", "", "", ""},
    {KovRule::ALLOY_AFFINITY,
     "Material=\"AlGaAs\"\nComposition.x=0.5\nAffinity.Bowing=20\nDopant.Type=\"N\"", "", "", ""},
    {KovRule::CONTACT_BARRIER, "", "", "", "Anode.Type=\"Schottky\"\nAnode.Phi=0"},
    {KovRule::LEVEL_IN_GAP, "Dopant.Type=\"N\"\nDopant.E=0.9", "", "", ""},
};

std::string indented(std::string lines)
{
    std::string out;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        out += "    " + lines.substr(at, end - at) + "\n";
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
}

std::string replaced(std::string text, const std::string& mark, const std::string& by)
{
    const size_t at = text.find(mark);
    return at == std::string::npos ? text : text.replace(at, mark.size(), by);
}

std::string deviceText(const Breaker& b)
{
    const std::string layer = "    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"P\"\n";
    return "# Kovra <SL>\n[Device]\n[Layer1]\n" + layer + "[Layer2]\n" + layer +
           indented(replaced(b.layer2, "@MODEL@", TRAP_MODEL)) + "[Layer3]\n" + layer +
           "[Anode]\n" + indented(b.anode) + "[Voltage]\n    Voltage.Source=\"Sweep\"\n" +
           indented(b.voltage[0] != '\0' ? b.voltage
                                         : "Voltage.Start=0\nVoltage.End=0.5\nVoltage.Step=0.1") +
           "[Light]\n" + indented(b.light[0] != '\0' ? b.light : "Light.Source=\"None\"");
}

class LayerCommandRulesTest : public MainWindowTest {
public:
    // A key pressed on the focused canvas, as the user moves a layer.
    void canvasKey(int code)
    {
        IupSetFocus(h(KOV_DeviceCanvas));
        IupFlush();  // the window becomes active again after a dialog
        ASSERT_EQ(IupGetFocus(), h(KOV_DeviceCanvas));
        DeviceCanvas_onKeyPress(h(KOV_DeviceCanvas), code, 1);
    }

protected:
    std::vector<Layer*> stack()
    {
        return std::vector<Layer*>(device()->layers, device()->layers + device()->layerCount);
    }
    void open(const std::string& text)
    {
        const std::string file = folder.write("rules.kovra", text);
        ASSERT_EQ(Document_open(file.c_str(), 0, 1), 1) << file;
    }
};

struct Command {
    const char* name;
    int selected;  // the layer the command is given on
    std::function<void(LayerCommandRulesTest&)> run;
};

const Command COMMANDS[] = {
    {"Ctrl+Up", 2, [](LayerCommandRulesTest& t) { t.canvasKey(K_cUP); }},
    {"Ctrl+Down", 2, [](LayerCommandRulesTest& t) { t.canvasKey(K_cDOWN); }},
    {"Insert", 2, [](LayerCommandRulesTest&) { WindowMain_insertLayer(); }},
    {"Delete", 2,
     [](LayerCommandRulesTest&) {
         IupScriptAnswer("Delete the selected layer?", "YES");
         WindowMain_deleteLayer();
     }},
};

// Every rule of the table against every layer command: a breach the device
// held before does not stop a move or a delete. An insert copies the layer:
// a copy that would break a rule of its own is refused, naming the rule, and
// one that is taken breaks none.
TEST_F(LayerCommandRulesTest, ARuleBrokenBeforeDoesNotStopACommand)
{
    start();
    int covered = 0;
    int copiesRefused = 0;
    for (const KovRule rule : KOV_RULES) {
        const Breaker* breaker = nullptr;
        for (const Breaker& b : BREAKERS) {
            breaker = b.rule == rule ? &b : breaker;
        }
        ASSERT_NE(breaker, nullptr) << "no device breaks rule " << static_cast<int>(rule);
        for (const Command& command : COMMANDS) {
            SCOPED_TRACE(std::string(command.name) + ", rule " +
                         std::to_string(static_cast<int>(rule)));
            open(deviceText(*breaker));
            const std::vector<DeviceRuleBreach> held = Device_ruleBreaches(device());
            ASSERT_FALSE(held.empty());
            ASSERT_EQ(held.front().breach.rule, rule) << Device_ruleBreachText(held.front());
            WindowMain_selectLayer(command.selected);
            const std::vector<Layer*> before = stack();
            command.run(*this);
            const bool refused = stack() == before;
            EXPECT_EQ(Document_isModified(doc()), !refused);
            if (std::string(command.name) != "Insert") {
                EXPECT_FALSE(refused) << status();
            } else if (refused) {
                ++copiesRefused;
                EXPECT_NE(held.front().layer, nullptr) << "a rule of the device stopped a copy";
                EXPECT_NE(status().find("Layer not inserted: invalid value for " +
                                        held.front().breach.key),
                          std::string::npos)
                    << status();
            } else {
                for (const DeviceRuleBreach& now : Device_ruleBreaches(device())) {
                    EXPECT_NE(now.layer, device()->layers[command.selected - 1])
                        << "the copy breaks " << Device_ruleBreachText(now);
                }
            }
            ++covered;
        }
    }
    EXPECT_EQ(covered, static_cast<int>(std::size(KOV_RULES) * std::size(COMMANDS)));
    EXPECT_GT(copiesRefused, 0);
}

// GaAs (1.42 eV) on top of Ge (0.66 eV): a sweep stepped by 0.2 V, or one
// reaching -20 V, fits the bandgap of the first layer only while GaAs is on
// top. Every command that would put Ge there is refused when it is made.
TEST_F(LayerCommandRulesTest, ACommandThatPutsASmallerGapOnTopIsRefused)
{
    const struct {
        const char* sweep;
        const char* key;  // the key the refusal names
        bool broken;      // whether Ge on top breaks the rule
    } sweeps[] = {
        {"Voltage.Start=0\nVoltage.End=1\nVoltage.Step=0.2", "Voltage.Step", true},
        {"Voltage.Start=-20\nVoltage.End=0\nVoltage.Step=0.1", "Voltage.Start", true},
        {"Voltage.Start=0\nVoltage.End=1\nVoltage.Step=0.1", "", false},
    };
    const Command commands[] = {
        {"Ctrl+Up on Ge", 2, [](LayerCommandRulesTest& t) { t.canvasKey(K_cUP); }},
        {"Ctrl+Down on the GaAs above", 1, [](LayerCommandRulesTest& t) { t.canvasKey(K_cDOWN); }},
        {"Delete the GaAs above", 1,
         [](LayerCommandRulesTest&) {
             IupScriptAnswer("Delete the selected layer?", "YES");
             WindowMain_deleteLayer();
         }},
    };
    start();
    for (const auto& sweep : sweeps) {
        const std::string text = "# Kovra <SL>\n[Device]\n[Layer1]\n    Material=\"GaAs\"\n"
                                 "    Thickness=1\n[Layer2]\n    Material=\"Ge\"\n"
                                 "    Thickness=1\n[Layer3]\n    Material=\"GaAs\"\n"
                                 "    Thickness=1\n[Voltage]\n    Voltage.Source=\"Sweep\"\n" +
                                 indented(sweep.sweep);
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", " + sweep.sweep);
            open(text);
            ASSERT_TRUE(Device_ruleBreaches(device()).empty());
            WindowMain_selectLayer(command.selected);
            const std::vector<Layer*> before = stack();
            command.run(*this);
            EXPECT_EQ(stack() == before, sweep.broken) << status();
            EXPECT_EQ(Document_isModified(doc()), !sweep.broken);
            if (sweep.broken) {
                EXPECT_NE(status().find(" not "), std::string::npos) << status();
                EXPECT_NE(status().find(sweep.key), std::string::npos) << status();
                EXPECT_TRUE(Device_ruleBreaches(device()).empty());
            }
        }
        // The material of the top layer chosen in the Material dialog.
        SCOPED_TRACE(std::string("Ge chosen for the top layer, ") + sweep.sweep);
        open(text);
        WindowMain_selectLayer(1);
        WindowMaterial_show();
        Ihandle* list = h(KOV_WindowMaterial_MaterialList);
        int item = 0;
        for (int i = 1; i <= IupGetInt(list, "COUNT"); ++i) {
            item = std::string(IupGetAttribute(list, std::to_string(i).c_str())) == "Ge" ? i : item;
        }
        ASSERT_GT(item, 0);
        IupSetInt(list, "VALUE", item);
        auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
        action(list, IupGetAttribute(list, std::to_string(item).c_str()), item, 1);
        fire(KOV_WindowMaterial_OK);
        char material[PARAM_VALUE_SIZE];
        Param_valueText(Layer_findParam(device()->layers[0], "Material"), material,
                        sizeof material);
        EXPECT_EQ(std::string(material), sweep.broken ? "GaAs" : "Ge");
        if (IupGetHandle(KOV_WindowMaterial) != nullptr) {
            const std::string said =
                attr((std::string(KOV_WindowMaterial) + "_Message").c_str(), "TITLE");
            EXPECT_NE(said.find(sweep.key), std::string::npos) << said;
            Dialogs_closeAll();
        }
    }
}

}  // namespace
