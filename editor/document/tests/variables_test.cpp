// Device variables: listing, defining, deleting and re-applying a changed
// variable to the records that refer to it.
#include <string>

#include "docTestSupport.h"
#include "engineProbe.h"
#include "kovConstants.h"

namespace {

TEST_F(DocTest, DefiningAndDeletingAVariableReachesTheRecordsThatUseIt)
{
    Device* d = device();
    Layer* layer = d->layers[0];
    ASSERT_EQ(Device_setVariable(d, "$x", "0.7"), 1);
    ASSERT_EQ(Layer_setParam(layer, "Thickness", "$x", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Device_setVoltageParam(d, "Voltage.End", "$x", nullptr, nullptr, 0), 1);
    const int revision = Layer_findParam(layer, "Thickness")->revision;

    EXPECT_NE(Device_setVariable(d, "$x", "2"), 0);
    EXPECT_DOUBLE_EQ(Layer_findParam(layer, "Thickness")->value.real, 2);
    EXPECT_DOUBLE_EQ(Device_findVoltageParam(d, "Voltage.End")->value.real, 2);
    // The reference did not change, so neither did the revision.
    EXPECT_EQ(Layer_findParam(layer, "Thickness")->revision, revision);

    EXPECT_NE(Device_setVariable(d, "$x", ""), 0);
    EXPECT_EQ(Device_hasVariable(d, "$x", 0), 0);
    EXPECT_DOUBLE_EQ(Layer_findParam(layer, "Thickness")->value.real, 2);
    EXPECT_STREQ(Layer_findParam(layer, "Thickness")->variableRef, "");

    // Without '$' the same parser variable is set, but no record refers to it.
    ASSERT_EQ(Layer_setParam(layer, "Thickness", "1", nullptr, nullptr, 0), 1);
    EXPECT_NE(Device_setVariable(d, "y", "3"), 0);
    EXPECT_EQ(Device_hasVariable(d, "$y", 0), 1);
    EXPECT_DOUBLE_EQ(Layer_findParam(layer, "Thickness")->value.real, 1);
}

// A variable change that would put a value built from it out of its
// range, or make values break a rule tying keys together, is refused
// naming that key and what it accepts; the variable and every value stay.
TEST_F(DocTest, AVariableChangeIsCheckedAgainstEveryValueBuiltFromIt)
{
    struct Case {
        const char* value;    // the new value of $v
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {"20", "invalid value for Temperature: $v*155 (accepted: from 1 to 2000 K)"},
        {"12.6", "invalid value for Anode.Phi: $v*0.4 (accepted: from 0 to 5 eV)"},
        {"1e5", "invalid value for Temperature: $v*155 (accepted: from 1 to 2000 K)"},
        // Voltage.Step = $v/8 above a fifth of Layer1's 1.12 eV.
        {"2", "invalid value for Voltage.Step in [Voltage]: 0.25 (accepted: at most 0.224 V, a "
              "fifth of the bandgap of Layer1, 1.12 eV)"},
        {"1.6", nullptr},
    };
    Device* d = device();
    ASSERT_EQ(Device_setVariable(d, "$v", "1.2"), 1);
    ASSERT_EQ(Device_setDeviceParam(d->records, "Temperature", "$v*155", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Device_setAnodeItem(d, "Anode.Phi", "$v*0.4", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Layer_setParam(d->layers[0], "Bandgap", "1.12", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Device_setVoltageParam(d, "Voltage.Step", "$v/8", nullptr, nullptr, 0), 1);
    ParamRecord* temperature = Params_find(d->records, d->recordCount, "Temperature");
    ParamRecord* phi = Contact_findParam(d->anode, "Anode.Phi");
    ParamRecord* step = Device_findVoltageParam(d, "Voltage.Step");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string variable = Device_variableText(d, "$v");
        const double T = temperature->value.real, Phi = phi->value.real, s = step->value.real;
        const int result = Device_setVariable(d, "$v", c.value);
        if (c.refusal == nullptr) {
            EXPECT_NE(result, 0);
            EXPECT_STREQ(Device_variableText(d, "$v"), c.value);
            EXPECT_DOUBLE_EQ(temperature->value.real, std::stod(c.value) * 155);
            continue;
        }
        EXPECT_EQ(result, 0);
        const std::string why = Device_variableRefusal();
        EXPECT_NE(why.find(std::string("variable $v = ") + c.value + " refused: " + c.refusal),
                  std::string::npos)
            << why;
        EXPECT_EQ(Device_variableText(d, "$v"), variable);
        EXPECT_EQ(temperature->value.real, T);
        EXPECT_EQ(phi->value.real, Phi);
        EXPECT_EQ(step->value.real, s);
        // Each value still follows the variable.
        EXPECT_STREQ(Param_followedText(temperature), "$v*155");
        EXPECT_STREQ(Param_followedText(phi), "$v*0.4");
    }
}

TEST_F(DocTest, VariablesAreListedByIndexAndPiIsReserved)
{
    Device* d = device();
    ASSERT_EQ(Device_defineVariable(d, "a", "1", 0), 1);
    ASSERT_EQ(Device_defineVariable(d, "name", "\"My cell\"", 0), 1);
    EXPECT_EQ(Device_variableCount(d), 2);
    EXPECT_EQ(Device_variableName(d, -1), nullptr);
    EXPECT_EQ(Device_variableName(d, 2), nullptr);
    EXPECT_STREQ(Device_variableValue(d, 1), "\"My cell\"");
    recorder.lines.clear();
    EXPECT_EQ(Device_defineVariable(d, "PI", "3", 4), 0);
    EXPECT_EQ(Device_defineVariable(d, "$pi", "3", 4), 0);
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0], "[ERROR]   reserved variable name at line 5\n");
    // Setting it as the variables dialog does is refused too, and leaves pi alone.
    EXPECT_EQ(Device_setVariable(d, "pi", "3"), 0);
    EXPECT_EQ(Device_setVariable(d, "$Pi", "3"), 0);
    EXPECT_EQ(Device_hasVariable(d, "$pi", 0), 0);
    EXPECT_EQ(Device_variableCount(d), 2);
    // A text variable gives a text record its value and stays referred to.
    EXPECT_EQ(Device_setDeviceParam(d->records, "Name", "$name", nullptr, nullptr, 0), 1);
    EXPECT_STREQ(d->records[0]->value.text, "My cell");
    EXPECT_STREQ(d->records[0]->variableRef, "$name");
}

// examples/variables.kovra builds $base from $emitter: changing $emitter
// shows the new base thickness at once, and the saved file reopens with
// exactly what was shown.
TEST_F(DocTest, AVariableBuiltFromAnotherFollowsIt)
{
    const std::string path = folder.write(
        "variables.kovra", readText(std::string(KOVRA_SOURCE_DIR) + "/examples/variables.kovra"));
    ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
    Device* d = device();
    ParamRecord* base = Layer_findParam(d->layers[1], "Thickness");
    ASSERT_DOUBLE_EQ(base->value.real, 30);

    ASSERT_NE(Device_setVariable(d, "$emitter", "2.0"), 0) << Device_variableRefusal();
    EXPECT_DOUBLE_EQ(Layer_findParam(d->layers[0], "Thickness")->value.real, 2);
    EXPECT_DOUBLE_EQ(base->value.real, 200);
    EXPECT_STREQ(Device_variableText(d, "$base"), "100 * $emitter");  // kept as written
    char probe[PARAM_WORK_SIZE] = "$base";
    ASSERT_EQ(Device_evaluate(d, probe), 1);
    EXPECT_STREQ(probe, "200");

    ASSERT_EQ(Device_save(document(), path.c_str()), 1);
    ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
    EXPECT_DOUBLE_EQ(Layer_findParam(device()->layers[1], "Thickness")->value.real, 200);
}

TEST_F(DocTest, AVariableCannotBeBuiltFromItselfNorDeletedWhileUsed)
{
    Device* d = device();
    ASSERT_EQ(Device_setVariable(d, "$a", "1"), 1);
    ASSERT_EQ(Device_setVariable(d, "$b", "$a * 2"), 1);
    ASSERT_EQ(Device_setVariable(d, "$c", "$b + 1"), 1);
    ASSERT_EQ(Layer_setParam(d->layers[0], "Thickness", "$c", nullptr, nullptr, 0), 1);
    const struct {
        const char* name;
        const char* value;  // null: delete
        const char* refusal;
    } cases[] = {
        {"$a", "$a + 1", "[ERROR]   variable $a cannot be built from $a: a = $a + 1"},
        {"$a", "$c / 3",
         "[ERROR]   variable $a cannot be built from $c, which is built from $a: a = $c / 3"},
        {"$b", nullptr, "[ERROR]   variable $b is used by $c: change or delete that one first"},
        {"$a", "$nothere", "Value: not accepted for $a: $nothere: unknown variable: $nothere"},
    };
    for (const auto& c : cases) {
        recorder.lines.clear();
        EXPECT_EQ(Device_setVariable(d, c.name, c.value), 0) << c.name;
        EXPECT_STREQ(Device_variableRefusal(), c.refusal);
        EXPECT_STREQ(Device_variableText(d, "$a"), "1");
        EXPECT_DOUBLE_EQ(Layer_findParam(d->layers[0], "Thickness")->value.real, 3);
    }
    // A change that leaves a variable built from it without a value is
    // taken back whole.
    ASSERT_EQ(Device_setVariable(d, "$r", "sqrt($a)"), 1);
    EXPECT_EQ(Device_setVariable(d, "$a", "-4"), 0);
    EXPECT_NE(std::string(Device_variableRefusal()).find("leaves no value for r = sqrt($a)"),
              std::string::npos)
        << Device_variableRefusal();
    EXPECT_STREQ(Device_variableText(d, "$a"), "1");
    char probe[PARAM_WORK_SIZE] = "$r";
    ASSERT_EQ(Device_evaluate(d, probe), 1);
    EXPECT_STREQ(probe, "1");

    // Through two steps: Thickness takes $c = $a * 2 + 1.
    ASSERT_EQ(Device_setVariable(d, "$a", "4"), 1);
    EXPECT_DOUBLE_EQ(Layer_findParam(d->layers[0], "Thickness")->value.real, 9);
    EXPECT_STREQ(Device_variableRefusal(), "");
}

// A variable changed to one defined after it is written after that one, so
// that the file reads back.
TEST_F(DocTest, VariablesAreWrittenAfterThoseTheyAreBuiltFrom)
{
    Device* d = device();
    ASSERT_EQ(Device_setVariable(d, "$first", "1"), 1);
    ASSERT_EQ(Device_setVariable(d, "$second", "2"), 1);
    ASSERT_EQ(Device_setVariable(d, "$first", "$second * 3"), 1);
    ASSERT_EQ(Layer_setParam(d->layers[0], "Thickness", "$first", nullptr, nullptr, 0), 1);
    const std::string path = folder.file("order.kovra");
    ASSERT_EQ(Device_save(document(), path.c_str()), 1);
    const std::string text = readText(path);
    EXPECT_LT(text.find("$second=2"), text.find("$first=$second * 3")) << text;
    ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
    EXPECT_DOUBLE_EQ(Layer_findParam(device()->layers[0], "Thickness")->value.real, 6);
}

// One rule for variable names, the engine's: each name of the table is
// judged by the engine's reader (a file that defines it and uses it), and
// the editor's rule, its reader, its variables (as the dialog defines
// them) and a field given "$name" all agree with that verdict.
TEST_F(DocTest, AVariableNameIsTakenWhereTheEngineTakesIt)
{
    // Names of functions and commands of the calculator's grammar are names
    // of the file like any other; so are names of up to 63 characters.
    const std::string names[] = {"n_base",
                                 "x",
                                 "Tau2",
                                 "a_1_b",
                                 "emitter_width",
                                 "v_",
                                 "max",
                                 "sin",
                                 "unit",
                                 std::string(40, 'w'),
                                 std::string(63, 'w'),
                                 std::string(64, 'w'),
                                 "_x",
                                 "1x",
                                 "x-y",
                                 "x.y",
                                 "x y",
                                 "\xC3\xA4",
                                 "pi",
                                 "PI"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string body = "$" + name +
                                 " = 0.25\n[Device]\n[Layer1]\n    Dopant.N=1e16\n    Thickness=$" +
                                 name + "\n";
        const bool engine = engineLoads(folder, body).loaded;
        EXPECT_EQ(Device_variableNameRefusal(name.c_str()).empty(), engine)
            << Device_variableNameRefusal(name.c_str());
        EXPECT_EQ(Device_variableNameRefusal(("$" + name).c_str()).empty(), engine);
        EXPECT_EQ(
            Device_load(document(), folder.write("names.kovra", "# Kovra <SL>\n" + body).c_str()),
            engine ? 1 : 0)
            << recorder.console();
        // Defined as the variables dialog defines it, and taken by a field.
        Document_create(nullptr, nullptr, 0);
        Device* d = device();
        EXPECT_EQ(Device_setVariable(d, ("$" + name).c_str(), "0.25") != 0, engine)
            << Device_variableRefusal();
        Layer* layer = d->layers[0];
        const int taken =
            Layer_setParam(layer, "Thickness", ("$" + name).c_str(), nullptr, nullptr, 0);
        EXPECT_EQ(taken == 1 && Layer_findParam(layer, "Thickness")->value.real == 0.25, engine);
        if (engine) {
            // A reference, not an expression: it follows the variable.
            EXPECT_STREQ(Layer_findParam(layer, "Thickness")->variableRef, ("$" + name).c_str());
        } else {
            EXPECT_NE(Device_variableNameRefusal(name.c_str()), "");
        }
    }
}

// The constants are the engine's: each, written as "$name" and bare in one
// value, is the same number in the engine's reader, in the editor's reader
// and in a variable the dialog defines ("$name / name" is exactly 1).
TEST_F(DocTest, EveryConstantIsTheEnginesExactNumber)
{
    for (const kov_Constant& constant : KOV_CONSTANTS) {
        const std::string name = constant.name;
        SCOPED_TRACE(name);
        const std::string ratio = "$" + name + " / " + name;
        const std::string body =
            "$d = " + ratio + "\n[Device]\n[Layer1]\n    Dopant.N=1e16\n    Thickness=$d\n";
        const EngineAnswer engine = engineLoads(folder, body);
        ASSERT_TRUE(engine.loaded) << engine.log;
        ASSERT_EQ(engine.thicknesses.size(), 1u);
        EXPECT_EQ(engine.thicknesses[0], 1.0);
        ASSERT_EQ(Device_load(document(),
                              folder.write("constants.kovra", "# Kovra <SL>\n" + body).c_str()),
                  1)
            << recorder.console();
        EXPECT_EQ(Layer_findParam(device()->layers[0], "Thickness")->value.real, 1.0);
        Document_create(nullptr, nullptr, 0);
        Device* d = device();
        ASSERT_NE(Device_setVariable(d, "$e", ratio.c_str()), 0) << Device_variableRefusal();
        ASSERT_EQ(Layer_setParam(d->layers[0], "Thickness", "$e", nullptr, nullptr, 0), 1);
        EXPECT_EQ(Layer_findParam(d->layers[0], "Thickness")->value.real, 1.0);
    }
}

}  // namespace
