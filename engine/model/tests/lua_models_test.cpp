// The per-layer Lua models and the Lua index model: setters, evaluators with
// valid, out-of-range and failing fixture scripts, the net-level rule of the
// level models and the first-point rules.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "LuaEngineCore.h"
#include "ekHelpers.h"
#include "ekLayer.h"
#include "ekLevel.h"
#include "ekLuaModels.h"
#include "kovText.h"
#include "kovbase.h"
#include "luaTestSupport.h"
#include "nuSigma.h"

namespace {

using Values = std::vector<double>;

// Each slot may differ from the expected value by a billionth of that value, so an expected zero
// must match exactly. The ASSERT on the size ends only this helper, not the calling test.
void expectValues(const Values& actual, const Values& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::abs(expected[i])) << what << " slot " << i;
    }
}

// Each test gets a fresh engine, channel and layer. The layer reports through sigma, and its Lua
// models run in engine.
class LuaModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is started before the layer is handed it. Scripts only run through an engine
        // the layer holds.
        ASSERT_TRUE(engine.init());
        layer.setLuaEngine(&engine);
        // Two acceptor traps give trap indices 0 and 1. The trap tests use index 1 and expect
        // index 2 to be refused.
        ASSERT_NE(layer.addTrap(L"T0", ekLevel::TYPE_ACCEPTOR, 1e15, 1e19, 0.3, 0.0, 1e-7, 1e-7, 1,
                                false),
                  nullptr);
        ASSERT_NE(layer.addTrap(L"T1", ekLevel::TYPE_ACCEPTOR, 1e15, 1e19, 0.2, 0.0, 1e-7, 1e-7, 1,
                                false),
                  nullptr);
    }

    // Sets a Lua global named scenario in the engine's shared state, and the tests pick a
    // fixture's answer ("valid", "range", "error", "few", "status", "graded", "empty") with it.
    // The name is pasted between single quotes, so it must hold no quote. The channel is cleared
    // afterwards so that an earlier error does not leak into the next check.
    void scenario(const std::string& name)
    {
        ASSERT_TRUE(engine.run(("scenario = '" + name + "'").c_str()));
        ek_resetSigma(&sigma);
    }

    // Returns a copy of the channel's last message, so callers may keep it while the layer reports
    // again.
    std::wstring message() const { return sigma.message; }

    // Declared before layer so that it is built before the layer takes its address, and destroyed
    // after the layer.
    nuSigma sigma;
    LuaEngineCore engine;
    // The layer writes its errors and info lines to sigma through this pointer.
    ekLayer layer{&sigma};
};

// ---- one harness per model ---------------------------------------------------

struct ModelHarness {
    // Used as the test's name suffix and printed for the parameter.
    const char* label;
    // Which of the layer's script slots the harness's fixture is loaded into.
    ekLayer::ModelKind kind;
    // File name inside luatest::fixtureDir().
    const char* fixture;
    // Evaluates the model; out receives its results in a fixed order.
    std::function<bool(ekLayer&, double z, double step, Values& out)> evaluate;
    // The layer's own values in the same order.
    std::function<Values(const ekLayer&)> own;
    Values valid;                 // results of the fixture's valid answer
    const wchar_t* rangeMessage;  // start of the out-of-range error line
    const wchar_t* prefix;        // start of a failed call's error line
    // Whether a script answering a false status makes the evaluation fail. Only the doping entry
    // sets it false.
    bool checksStatus;
};

// GoogleTest calls this to print a parameter in failure output, so a failing case shows its label
// rather than raw bytes.
void PrintTo(const ModelHarness& h, std::ostream* os) { *os << h.label; }

// The level's type is turned into a double so it can sit in the same Values as the numbers. The
// order matches the o lists of the doping and trap harnesses, which leave W out.
Values levelValues(const ekLevel* l)
{
    return {static_cast<double>(l->getType()),
            l->getN(),
            l->getNr(),
            l->getE(),
            l->getTn(),
            l->getTp(),
            l->getF()};
}

// One harness per script model of the layer. Each entry's evaluate and own give values in the same
// order, so a slot of valid lines up with a slot of both.
const ModelHarness HARNESSES[] = {
    {"mobility",
     ekLayer::MODEL_MOBILITY,
     "mobility_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         // Sizes and zeroes the vector before pointers into it are taken. The calls write through
         // &o[i], which needs the slots to exist.
         o.assign(2, 0);
         // Arguments are z, step, a factor of 1.0 and the two outputs. With z = 0 and step 0.01
         // the call is the first point.
         return l.updateMobilityLua(z, s, 1.0, &o[0], &o[1]);
     },
     [](const ekLayer& l) {
         return Values{l.getMobn(), l.getMobp()};
     },
     {1350, 480},
     L"[ERROR]   invalid mobility (Lua model): ",
     L"[ERROR]   mobility model: ",
     true},
    {"bandgap",
     ekLayer::MODEL_BANDGAP,
     "bandgap_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         o.assign(4, 0);
         bool own = false;
         // The flag that says whether the layer's own values came back is dropped here.
         // BandgapReportsWhetherOwnValuesCameBack checks it.
         return l.updateBandgapLua(z, s, 1.0, &o[0], &o[1], &o[2], &o[3], &own);
     },
     [](const ekLayer& l) {
         return Values{l.getBandgap(), l.getAffinity(), l.getNC(), l.getNV()};
     },
     {1.42, 4.07, 4.7e17, 9e18},
     L"[ERROR]   invalid bandgap parameters (Lua model): Eg = ",
     L"[ERROR]   bandgap model: ",
     true},
    {"permittivity",
     ekLayer::MODEL_PERMITTIVITY,
     "permittivity_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         o.assign(1, 0);
         return l.updatePermittivityLua(z, s, 1.0, &o[0]);
     },
     [](const ekLayer& l) { return Values{l.getEps()}; },
     {12.9},
     L"[ERROR]   invalid permittivity (Lua model): ",
     L"[ERROR]   permittivity model: ",
     true},
    {"doping",
     ekLayer::MODEL_DOPING,
     "doping_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         uint8_t type = 0;
         // W starts at -1 and is not among the compared values. N and the rest are read only after
         // the call has written them.
         double N, Nr, E, W = -1, tn, tp, F;
         const bool ok = l.updateDopantLua(z, s, 1.0, &type, &N, &Nr, &E, &W, &tn, &tp, &F);
         // The type is widened to a double so that the valid entry's 0x10 can be compared slot by
         // slot.
         o = {static_cast<double>(type), N, Nr, E, tn, tp, F};
         return ok;
     },
     [](const ekLayer& l) { return levelValues(l.getDopant()); },
     {0x10, 2e17, 1e19, 0.05, 1e-7, 2e-7, 2},
     L"[ERROR]   invalid doping parameters (Lua model): ",
     L"[ERROR]   doping model: ",
     false},
    {"trap",
     ekLayer::MODEL_TRAP,
     "trap_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         uint8_t type = 0;
         double N, Nr, E, W = -1, tn, tp, F;
         // The fifth argument, 0, selects the layer's first trap, the one levelValues reads back
         // through getTrap(0).
         const bool ok = l.updateTrapLua(z, s, 1.0, 0, &type, &N, &Nr, &E, &W, &tn, &tp, &F);
         if (ok) {
             // A successful trap model must overwrite the -1 put in W with 0.
             EXPECT_EQ(W, 0.0);
         }
         o = {static_cast<double>(type), N, Nr, E, tn, tp, F};
         return ok;
     },
     [](const ekLayer& l) { return levelValues(l.getTrap(0)); },
     {0x20, 1e14, 1e19, 0.4, 1e-8, 2e-8, 2},
     L"[ERROR]   invalid trap parameters (Lua model): ",
     L"[ERROR]   trap model: ",
     true},
    {"recombination",
     ekLayer::MODEL_RECOMBINATION,
     "recombination_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         // Five slots: beta, Cn, Cp and the two lifetimes, in the order of the own lambda.
         o.assign(5, 0);
         return l.updateRecombinationLua(z, s, 1.0, &o[0], &o[1], &o[2], &o[3], &o[4]);
     },
     [](const ekLayer& l) {
         return Values{l.getBeta(), l.getCn(), l.getCp(), l.getTaun(), l.getTaup()};
     },
     {1.1e-14, 2.8e-31, 9.9e-32, 1e-6, 2e-6},
     L"[ERROR]   invalid recombination parameters (Lua model): Beta = ",
     L"[ERROR]   recombination model: ",
     true},
    {"lattice",
     ekLayer::MODEL_LATTICE,
     "lattice_cases.lua",
     [](ekLayer& l, double z, double s, Values& o) {
         // Six slots in the order of the own lambda: a, e31, e33, C13, C33 and Psp.
         o.assign(6, 0);
         return l.updateLatticeLua(z, s, 1.0, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
     },
     [](const ekLayer& l) {
         // The order of these getters must stay that of updateLatticeLua's outputs, or
         // expectValues would compare different quantities.
         return Values{l.getLatticeA(),   l.getLatticeE31(), l.getLatticeE33(),
                       l.getLatticeC13(), l.getLatticeC33(), l.getPsp()};
     },
     // The script works in thousandths for e31, e33 and Psp.
     {0.3189, -0.034, 0.067, 106, 398, -0.0029},
     L"[ERROR]   invalid lattice parameters (Lua model): ",
     L"[ERROR]   lattice model: ",
     true},
};

// Joins the model fixture with a ModelHarness parameter, so every test below runs once per model.
class LuaModelFixtures : public LuaModelTest, public ::testing::WithParamInterface<ModelHarness> {
protected:
    // Loads the harness's fixture into the model's slot. The final true asks for errors to be
    // reported.
    void useFixture()
    {
        const ModelHarness& h = GetParam();
        ASSERT_TRUE(layer.updateScript(
            h.kind, (luatest::fixtureDir() / h.fixture).wstring().c_str(), true));
    }
};

// The valid answer at the first point (z = 0, step 0.01) must come back from the call and also
// become the layer's stored values. It must not mark the model graded or leave an error on the
// channel.
TEST_P(LuaModelFixtures, ValidAnswerBecomesTheLayersValuesAtTheFirstPoint)
{
    const ModelHarness& h = GetParam();
    useFixture();
    scenario("valid");
    Values out;
    // The wide message is copied char by char for printing, which shows ASCII text correctly.
    ASSERT_TRUE(h.evaluate(layer, 0.0, 0.01, out))
        << std::string(message().begin(), message().end());
    expectValues(out, h.valid, "results");
    expectValues(h.own(layer), h.valid, "layer");
    EXPECT_FALSE(layer.isScriptGraded(h.kind));
    EXPECT_TRUE(sigma.isOK());
}

TEST_P(LuaModelFixtures, OutOfRangeAnswerIsRefusedAndLayerKept)
{
    const ModelHarness& h = GetParam();
    useFixture();
    // Taken before the range scenario so that the layer's values can be shown unchanged after the
    // refusal.
    const Values before = h.own(layer);
    scenario("range");
    Values out;
    EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
    // Exactly one error is on the channel, not a count of several.
    EXPECT_EQ(sigma.err, 1);
    EXPECT_TRUE(kov_startsWith(message(), h.rangeMessage))
        << std::string(message().begin(), message().end());
    expectValues(h.own(layer), before, "layer");
}

// Three failing scenarios run in turn on one layer. Each begins with scenario(), which clears the
// channel, so each message is checked on its own.
TEST_P(LuaModelFixtures, FailingScriptsReportWithTheModelPrefix)
{
    const ModelHarness& h = GetParam();
    useFixture();
    const Values before = h.own(layer);
    Values out;

    scenario("error");
    EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
    // A Lua runtime error is reported with the model's prefix and then the script's line.
    EXPECT_TRUE(kov_startsWith(message(), std::wstring(h.prefix) + L"at line "))
        << std::string(message().begin(), message().end());
    EXPECT_NE(message().find(L"table missing"), std::wstring::npos);

    scenario("few");
    EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
    // The failing script is named: a device may run several.
    EXPECT_TRUE(kov_startsWith(
        message(), std::wstring(h.prefix) + L"invalid number of returned values in [LayerX] at "))
        << std::string(message().begin(), message().end());
    // The script's file name closes the site, quoted, as in the ending "_cases.lua")".
    EXPECT_NE(message().find(L"_cases.lua\")"), std::wstring::npos);

    scenario("status");
    const bool ok = h.evaluate(layer, 0.0, 0.01, out);
    // A false status is refused only by models whose harness says they check it. Those models must
    // also keep the layer's values.
    if (h.checksStatus) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(kov_startsWith(
            message(), std::wstring(h.prefix) + L"returned status false in [LayerX] at z = 0 um"))
            << std::string(message().begin(), message().end());
        expectValues(h.own(layer), before, "layer");
    } else {
        EXPECT_TRUE(ok);  // the doping model ignores the status
    }
}

// A file that is missing and a file too short to be a model are both accepted as names. Evaluation
// then answers with the layer's own values and drops the script, so neither name is left stored
// afterwards.
TEST_P(LuaModelFixtures, UnusableScriptGivesOwnValuesAndIsDropped)
{
    const ModelHarness& h = GetParam();
    luatest::ScratchDir dir;
    const std::wstring names[] = {
        (dir.path() / "missing.lua").wstring(),    // no file
        dir.write("tiny.lua", "x = 1").wstring(),  // 5 bytes: not a model
    };
    for (const std::wstring& name : names) {
        ASSERT_TRUE(layer.updateScript(h.kind, name.c_str(), true));
        // Taken after updateScript so that any reset the setter makes is included in what the
        // evaluation must hand back.
        const Values before = h.own(layer);
        Values out;
        ASSERT_TRUE(h.evaluate(layer, 0.0, 0.01, out));
        expectValues(out, before, "own values");
        EXPECT_EQ(layer.getScript(h.kind), nullptr);
        EXPECT_FALSE(layer.isScript(h.kind));
        EXPECT_FALSE(layer.isScriptGraded(h.kind));
    }

    // Without an engine the script is not run either.
    useFixture();
    // With the fixture loaded but no engine, evaluation still succeeds and the script slot is
    // cleared.
    layer.setLuaEngine(nullptr);
    Values out;
    ASSERT_TRUE(h.evaluate(layer, 0.0, 0.01, out));
    EXPECT_EQ(layer.getScript(h.kind), nullptr);
}

TEST_P(LuaModelFixtures, AScriptOrModuleHoldingANulByteIsRefusedNamingItsFileAndLine)
{
    // Lua reads a text past a NUL byte; a script cut short there would run
    // as another script. Either file is refused, named with its line.
    const ModelHarness& h = GetParam();
    luatest::ScratchDir dir;
    std::ifstream in(luatest::fixtureDir() / h.fixture, std::ios::binary);
    // The whole fixture is read in binary so that its bytes are appended unchanged to the test
    // scripts.
    const std::string fixture((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(fixture.empty());
    // Lets require 'nulmod' find the module written into the scratch folder.
    ASSERT_TRUE(engine.addPackagePath(dir.path().string().c_str()));
    dir.write("nulmod.lua", std::string("x = 1\n-- two\n-- three \0 more\nerror('after')\n", 44));
    struct Case {
        const char* name;
        std::string text;
        std::wstring says;
    };
    const Case cases[] = {
        {"nul_script.lua", std::string("-- models\n-- cut \0 here\n", 24) + fixture,
         L"line 2 holds a NUL byte"},
        {"nul_require.lua", "require 'nulmod'\n" + fixture,
         L"nulmod.lua, whose line 3 holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring script = dir.write(c.name, c.text).wstring();
        // Uses the valid scenario so that the fixture part would answer correctly. The failure can
        // then come only from the NUL byte.
        scenario("valid");
        ASSERT_TRUE(layer.updateScript(h.kind, script.c_str(), true));
        Values out;
        EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
        EXPECT_TRUE(kov_startsWith(message(), h.prefix))
            << std::string(message().begin(), message().end());
        EXPECT_NE(message().find(c.says), std::wstring::npos)
            << std::string(message().begin(), message().end());
        // The message must end its site with the scratch script's full path, quoted.
        EXPECT_NE(message().find(L"(script \"" + script + L"\")"), std::wstring::npos)
            << std::string(message().begin(), message().end());
    }
}

// A script's failure reads as one line that keeps the engine's framing
// whole: the model, the script's own text (cut when long), the layer, the
// position and the script.
TEST_P(LuaModelFixtures, AFailureIsOneWholeLineEndingWithTheSite)
{
    // Each case writes the fixture behind a line that fails first. The message must then start
    // with the model's prefix, hold the failure's text, name the layer and z, and end with the
    // script and a single newline.
    const ModelHarness& h = GetParam();
    luatest::ScratchDir dir;
    std::ifstream in(luatest::fixtureDir() / h.fixture, std::ios::binary);
    const std::string fixture((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* name;
        const char* failure;  // run before the model's code
        const char* says;
    };
    const Case cases[] = {
        {"long_error.lua", "error(('y'):rep(5000))\n", "yyyy"},
        {"lines_error.lua", "error('first\\nsecond\\nthird')\n", "third"},
        {"caught_loop.lua", "pcall(function() while true do end end)\n",
         "do in a call only the work of its one point)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The endless loop takes the whole budget: once is enough.
        if (std::string(c.name) == "caught_loop.lua" && h.kind != ekLayer::MODEL_MOBILITY) {
            continue;
        }
        const std::wstring script = dir.write(c.name, std::string(c.failure) + fixture).wstring();
        // The valid scenario makes the prepended line the only source of failure.
        scenario("valid");
        ASSERT_TRUE(layer.updateScript(h.kind, script.c_str(), true));
        Values out;
        EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
        const std::wstring text = message();
        const std::string shown(text.begin(), text.end());
        EXPECT_TRUE(kov_startsWith(text, h.prefix)) << shown;
        EXPECT_NE(text.find(kov_toWide(c.says)), std::wstring::npos) << shown;
        const std::wstring site = L" in [LayerX] at z = 0 um";
        EXPECT_NE(text.find(site), std::wstring::npos) << shown;
        const std::wstring end = L"(script \"" + script + L"\")\n";
        // Guards the substr below, which would throw if the message were shorter than its expected
        // ending.
        ASSERT_GE(text.size(), end.size()) << shown;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << shown;
        // The only newline is the last character. The three-line error text must therefore have
        // been joined into one line, with "third" still present.
        EXPECT_EQ(text.find(L'\n'), text.size() - 1) << shown;
    }
}

TEST_P(LuaModelFixtures, NothingHappensWhileTheChannelCarriesAnError)
{
    const ModelHarness& h = GetParam();
    useFixture();
    scenario("valid");
    // Stands for an error raised elsewhere and not yet cleared.
    sigma.err = 1;
    Values out;
    EXPECT_FALSE(h.evaluate(layer, 0.0, 0.01, out));
    EXPECT_FALSE(layer.updateScript(h.kind, L"other.lua", true));
}

// Test names come from the labels, which must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(LuaModels, LuaModelFixtures, ::testing::ValuesIn(HARNESSES),
                         [](const ::testing::TestParamInfo<ModelHarness>& info) {
                             return info.param.label;
                         });

// ---- setters -----------------------------------------------------------------

struct SetterCase {
    // The name passed to updateScript. Compared with the stored name when stored is true.
    std::wstring name;
    // Passed as the setter's report flag. When false, a refused name leaves no message and err
    // stays 0.
    bool report;
    // The setter's expected return value.
    bool result;
    // Whether a script name is held afterwards. An empty name is accepted but holds none.
    bool stored;
    // Filled in with swprintf, so it must hold exactly one %ls.
    const wchar_t* message;  // %ls: the model's name; empty: no error line
};

TEST_F(LuaModelTest, ScriptSettersAcceptOnlyLowerCaseLuaNames)
{
    // Indexed by the ModelKind value, so the order must follow that enumeration from 0 to
    // MODEL_COUNT - 1.
    const wchar_t* labels[] = {L"mobility", L"bandgap",       L"permittivity", L"doping",
                               L"trap",     L"recombination", L"lattice"};
    // Names of 1024 characters are refused, with a message that leaves the name out.
    const std::wstring longName(1024, L'a');
    // 1019 letters plus ".lua" makes 1023 characters, the longest name that is accepted.
    const std::wstring longest = std::wstring(1019, L'a') + L".lua";
    const SetterCase cases[] = {
        {L"model.lua", true, true, true, L""},
        {L"", true, true, false, L""},
        {L"model.LUA", true, false, false, L"[ERROR]   invalid %ls model: model.LUA\n"},
        {L"model.LUA", false, false, false, L""},
        {L".lua", true, false, false, L"[ERROR]   invalid %ls model: .lua\n"},
        {longName, true, false, false, L"[ERROR]   invalid %ls model\n"},
        {longest, true, true, true, L""},
    };
    for (int kind = 0; kind < ekLayer::MODEL_COUNT; ++kind) {
        for (const SetterCase& c : cases) {
            ek_resetSigma(&sigma);
            // A previous name is stored without reporting before each case, so the checks show
            // whether a refused or empty name also clears it.
            ASSERT_TRUE(
                layer.updateScript(static_cast<ekLayer::ModelKind>(kind), L"previous.lua", false));
            const bool result =
                layer.updateScript(static_cast<ekLayer::ModelKind>(kind), c.name.c_str(), c.report);
            EXPECT_EQ(result, c.result) << kind;
            EXPECT_EQ(layer.isScript(static_cast<ekLayer::ModelKind>(kind)), c.stored);
            const wchar_t* stored = layer.getScript(static_cast<ekLayer::ModelKind>(kind));
            if (c.stored) {
                EXPECT_EQ(std::wstring(stored ? stored : L""), c.name);
            } else {
                EXPECT_EQ(stored, nullptr);  // the previous script is gone as well
            }
            if (*c.message) {
                wchar_t expected[512];
                // A 512-character buffer is enough because the long-name message does not repeat
                // the name.
                std::swprintf(expected, 512, c.message, labels[kind]);
                EXPECT_EQ(message(), expected);
                EXPECT_EQ(sigma.err, 1);
            } else {
                EXPECT_EQ(sigma.err, 0);
            }
        }
    }
    // The named setters are the same routine.
    EXPECT_TRUE(layer.updateMobilityScript(L"m.lua", true));
    EXPECT_TRUE(layer.updateBandgapScript(L"b.lua", true));
    EXPECT_TRUE(layer.updatePermittivityScript(L"p.lua", true));
    EXPECT_TRUE(layer.updateDopingScript(L"d.lua", true));
    EXPECT_TRUE(layer.updateTrapScript(L"t.lua", true));
    EXPECT_TRUE(layer.updateRecombinationScript(L"r.lua", true));
    EXPECT_TRUE(layer.updateLatticeScript(L"l.lua", true));
    EXPECT_STREQ(layer.getLatticeScript(), L"l.lua");
    EXPECT_STREQ(layer.getDopingScript(), L"d.lua");
}

// ---- first point, later points --------------------------------------------------

TEST_F(LuaModelTest, OnlyTheFirstPointSetsTheLayerAndPrintsTheInfoLine)
{
    // Verbose output is needed for the info line to be printed at all.
    sigma.setOutputType(nuSigma::OUTPUT_VERBOSE);
    ASSERT_TRUE(layer.updateMobilityScript(
        (luatest::fixtureDir() / "mobility_cases.lua").wstring().c_str(), true));
    scenario("graded");
    const double T = layer.getT();
    double mobn = 0, mobp = 0;

    ::testing::internal::CaptureStdout();
    // z = 0 with step 0.01 is the first point. Its answer, together with the graded flag, is
    // stored in the layer.
    ASSERT_TRUE(layer.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    EXPECT_DOUBLE_EQ(mobn, 1000);
    EXPECT_DOUBLE_EQ(mobp, 400 + T / 10);
    EXPECT_TRUE(layer.isMobilityScriptGraded());
    // Points past the first step return their own values but must not change the layer or print
    // again.
    ASSERT_TRUE(layer.updateMobilityLua(0.5, 0.01, 1.0, &mobn, &mobp));
    ASSERT_TRUE(layer.updateMobilityLua(0.7, 0.01, 1.0, &mobn, &mobp));
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_DOUBLE_EQ(mobn, 1070);             // the point's value is handed back
    EXPECT_DOUBLE_EQ(layer.getMobn(), 1000);  // the layer keeps the first point's
    size_t lines = 0;
    // Each search restarts one character past the last hit, so every printed line is counted once.
    for (size_t at = printed.find("mobility from Lua model"); at != std::string::npos;
         at = printed.find("mobility from Lua model", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << printed;
    EXPECT_NE(printed.find("[INFO]    mobility from Lua model (z = 0 um): (1000"),
              std::string::npos)
        << printed;
    // The layer records that the info line was printed, which keeps later points silent.
    EXPECT_TRUE(layer.isScriptInfoPrinted(ekLayer::MODEL_MOBILITY));
}

// kov_mobility returns only mobn and mobp and no third value. The two values are still taken, and
// the missing third one reads as not graded.
TEST_F(LuaModelTest, TwoValuesForThreeSlotsLeaveTheModelUngraded)
{
    luatest::ScratchDir dir;
    const auto file =
        dir.write("mob.lua", "function kov_mobility(z, t, T, N) return 1350, 480 end\n");
    ASSERT_TRUE(layer.updateMobilityScript(file.wstring().c_str(), true));
    double mobn = 0, mobp = 0;
    ASSERT_TRUE(layer.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    EXPECT_EQ(mobn, 1350);
    EXPECT_FALSE(layer.isMobilityScriptGraded());
}

TEST_F(LuaModelTest, ModelsReceiveTemperatureAndDopantDensity)
{
    luatest::ScratchDir dir;
    // The script echoes its inputs, so the results show what it was handed: T = 350 gives mobn
    // 350, and N = 3e16 gives mobp 3e16 / 1e14 = 300.
    const auto file =
        dir.write("mob.lua", "function kov_mobility(z, t, T, N) return T, N / 1e14, false end\n");
    ASSERT_TRUE(layer.updateTemperature(350));
    ASSERT_TRUE(layer.updateDopant(ekLevel::TYPE_DONOR, 3e16, 1e19));
    ASSERT_TRUE(layer.updateMobilityScript(file.wstring().c_str(), true));
    double mobn = 0, mobp = 0;
    ASSERT_TRUE(layer.updateMobilityLua(0.2, 0.01, 1.0, &mobn, &mobp));
    EXPECT_DOUBLE_EQ(mobn, 350);
    EXPECT_DOUBLE_EQ(mobp, 300);
}

TEST_F(LuaModelTest, BandgapReportsWhetherOwnValuesCameBack)
{
    // Without a script, the call hands back the layer's own values and sets own.
    double eg, chi, nc, nv;
    bool own = false;
    ASSERT_TRUE(layer.updateBandgapLua(0.0, 0.01, 1.0, &eg, &chi, &nc, &nv, &own));
    EXPECT_TRUE(own);
    EXPECT_EQ(eg, layer.getBandgap());

    ASSERT_TRUE(layer.updateBandgapScript(
        (luatest::fixtureDir() / "bandgap_cases.lua").wstring().c_str(), true));
    scenario("graded");
    // At z = 0.5 in the graded scenario the fixture's answer is used, and own turns false.
    ASSERT_TRUE(layer.updateBandgapLua(0.5, 0.01, 1.0, &eg, &chi, &nc, &nv, &own));
    EXPECT_FALSE(own);
    EXPECT_DOUBLE_EQ(eg, 1.42 + 0.25);
    EXPECT_DOUBLE_EQ(chi, 4.07 - 0.2);
}

// ---- level models ------------------------------------------------------------------

struct NetCase {
    // Acceptor and donor densities the script returns, set through the globals na and nd.
    double na, nd;
    // The script's last value, set through the global g. updateDopantLua is expected to follow it
    // as the graded flag.
    bool graded;
    // Expected type of the net level.
    uint8_t type;
    // Expected net density.
    double N;
};

// The script reads na, nd and g as globals at call time, so one loaded script serves every case.
// The net level is the larger density minus the smaller, with the larger one's type: for example
// 1e17 acceptors against 3e17 donors give a donor level of 2e17. An ungraded result of 5e3 is
// raised to 1e6, while a graded one stays unless below 1e-6. Equal densities give a donor level of
// 0.
TEST_F(LuaModelTest, DopingFormsTheNetLevelAtEveryPoint)
{
    luatest::ScratchDir dir;
    const auto file = dir.write(
        "dop.lua", "function kov_doping(z, t) return na, nd, 1e19, 1e-7, 1e-7, 0, 1, g end\n");
    ASSERT_TRUE(layer.updateDopingScript(file.wstring().c_str(), true));
    const NetCase cases[] = {
        {1e17, 3e17, false, ekLevel::TYPE_DONOR, 2e17},
        {3e17, 1e17, false, ekLevel::TYPE_ACCEPTOR, 2e17},
        {5e3, 0, false, ekLevel::TYPE_ACCEPTOR, 1e6},  // raised to the floor
        {0, 5e3, false, ekLevel::TYPE_DONOR, 1e6},
        {5e3, 0, true, ekLevel::TYPE_ACCEPTOR, 5e3},  // a graded profile keeps it
        {1e-7, 0, true, ekLevel::TYPE_ACCEPTOR, 1e-6},
        {5e3, 5e3, false, ekLevel::TYPE_DONOR, 0},
        {0, 0, false, ekLevel::TYPE_DONOR, 0},
    };
    for (const NetCase& c : cases) {
        char globals[128];
        std::snprintf(globals, sizeof globals, "na = %.17g nd = %.17g g = %s", c.na, c.nd,
                      c.graded ? "true" : "false");
        // Rewrites the globals in the shared engine state before each evaluation.
        ASSERT_TRUE(engine.run(globals));
        uint8_t type = 0;
        double N, Nr, E, W = 0, tn, tp, F;
        // A later point (z > step): the dopant still follows the script.
        ASSERT_TRUE(layer.updateDopantLua(0.5, 0.01, 1.0, &type, &N, &Nr, &E, &W, &tn, &tp, &F))
            << globals;
        EXPECT_EQ(type, c.type) << globals;
        EXPECT_DOUBLE_EQ(N, c.N) << globals;
        EXPECT_EQ(layer.getDopant()->getType(), c.type) << globals;
        EXPECT_DOUBLE_EQ(layer.getDopant()->getN(), c.N) << globals;
        // The graded flag follows each answer's g; it is not fixed by the first one.
        EXPECT_EQ(layer.isDopingScriptGraded(), c.graded);
    }
}

// The refusal of every model names each value with its unit apart from the
// number, the range of the one out of range, the layer, where in it and the
// script: one case per model of the engine's model table.
struct RefusalCase {
    // Selects the setter: the index model has its own, and the others are cast to
    // ekLayer::ModelKind.
    int model;  // ekLuaModelId
    // Each fixture's range scenario must answer a value out of range at z = 0.25 um.
    const char* fixture;
    std::function<bool(ekLayer&)> evaluate;  // at z = 0.25 um
    // Pieces each expected somewhere in the message. Each piece ends where a value's unit and
    // range, or the site, take over.
    std::vector<std::wstring> says;
};

TEST_F(LuaModelTest, EveryModelsRefusalNamesTheValuesTheLayerAndTheScript)
{
    // Shared by the doping and trap lambdas, which capture them by reference. They live for the
    // whole test, so the lambdas may write to them.
    uint8_t type = 0;
    double N, Nr, E, W, tn, tp, F;
    const RefusalCase cases[] = {
        {EK_LUA_MOBILITY,
         "mobility_cases.lua",
         [](ekLayer& l) {
             double mn, mp;
             return l.updateMobilityLua(0.25, 0.01, 1.0, &mn, &mp);
         },
         {L"[ERROR]   invalid mobility (Lua model): mu_n = 0.0005 cm2/Vs (range 0.001 to 100000 "
          L"cm2/Vs)   mu_p = 480 cm2/Vs in"}},
        {EK_LUA_BANDGAP,
         "bandgap_cases.lua",
         [](ekLayer& l) {
             double eg, chi, nc, nv;
             bool own;
             return l.updateBandgapLua(0.25, 0.01, 1.0, &eg, &chi, &nc, &nv, &own);
         },
         {L"Eg = 1.42 eV   Chi = 4.07 eV   NC = 100000 1/cm3 (range 1e+06 to 1e+24 1/cm3)",
          L"NV = 1.04e+19 1/cm3 in"}},
        {EK_LUA_PERMITTIVITY,
         "permittivity_cases.lua",
         [](ekLayer& l) {
             double eps;
             return l.updatePermittivityLua(0.25, 0.01, 1.0, &eps);
         },
         {L"invalid permittivity (Lua model): Eps = 0.5 (range 1 to 100) in"}},
        {EK_LUA_DOPING,
         "doping_cases.lua",
         [&](ekLayer& l) {
             return l.updateDopantLua(0.25, 0.01, 1.0, &type, &N, &Nr, &E, &W, &tn, &tp, &F);
         },
         {L"invalid doping parameters (Lua model): Na = 1e+17 1/cm3   Nd = 3e+17 1/cm3",
          L"E = 0.05 eV   F = 20 (range 1 to 16) in"}},
        {EK_LUA_TRAP,
         "trap_cases.lua",
         [&](ekLayer& l) {
             return l.updateTrapLua(0.25, 0.01, 1.0, 1, &type, &N, &Nr, &E, &W, &tn, &tp, &F);
         },
         {L"invalid trap parameters (Lua model): Na = 1e+15 1/cm3", L"E = 25 eV (range 0 to 20 eV)",
          L"at z = 0.25 um, trap index 1 (script"}},
        {EK_LUA_RECOMBINATION,
         "recombination_cases.lua",
         [](ekLayer& l) {
             double b, cn, cp, tn2, tp2;
             return l.updateRecombinationLua(0.25, 0.01, 1.0, &b, &cn, &cp, &tn2, &tp2);
         },
         {L"Beta = 1e-05 cm3/s (range 1e-22 to 1e-06 cm3/s)   Cn = 2.8e-31 cm6/s"}},
        {EK_LUA_LATTICE,
         "lattice_cases.lua",
         [](ekLayer& l) {
             double a, e31, e33, c13, c33, psp;
             return l.updateLatticeLua(0.25, 0.01, 1.0, &a, &e31, &e33, &c13, &c33, &psp);
         },
         {L"a = 1.5 nm (range 0.1 to 1 nm)   e31 = -0.034 C/m2"}},
        {EK_LUA_INDEX,
         "index_cases.lua",
         [](ekLayer& l) {
             double n, k;
             return l.getIndex(0.25, 1.0, 1.12, 0.6, &n, &k, true);
         },
         {L"invalid layer index (script): n = 120 (range 0 to 100)   k = 0.1 in",
          L"at z = 0.25 um, wavelength 0.6 um (script"}},
    };
    // Ties the case list to the engine's model table: a model added there fails this test until it
    // gets a case.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(EK_LUA_MODEL_COUNT));
    // The layer's name shows up in the site as [Absorber].
    layer.setName(L"Absorber");
    for (const RefusalCase& c : cases) {
        ek_resetSigma(&sigma);
        const std::wstring script = (luatest::fixtureDir() / c.fixture).wstring();
        // The index script has its own setter. For the other ids the cast relies on their
        // ekLuaModelId values matching ekLayer::ModelKind.
        if (c.model == EK_LUA_INDEX) {
            ASSERT_TRUE(layer.updateIndexScript(script.c_str(), true));
        } else {
            ASSERT_TRUE(
                layer.updateScript(static_cast<ekLayer::ModelKind>(c.model), script.c_str(), true));
        }
        scenario("range");
        EXPECT_FALSE(c.evaluate(layer)) << c.fixture;
        const std::wstring said = message();
        const std::string shown(said.begin(), said.end());
        for (const std::wstring& part : c.says) {
            EXPECT_NE(said.find(part), std::wstring::npos) << shown;
        }
        // The site is the same for every model: layer name, then z in um.
        EXPECT_NE(said.find(L" in [Absorber] at z = 0.25 um"), std::wstring::npos) << shown;
        EXPECT_NE(said.find(L"(script \"" + script + L"\")"), std::wstring::npos) << shown;
    }
}

TEST_F(LuaModelTest, TrapModelGetsTheTrapIndexAndMayBeEmpty)
{
    ASSERT_TRUE(
        layer.updateTrapScript((luatest::fixtureDir() / "trap_cases.lua").wstring().c_str(), true));
    scenario("valid");
    // Kept so the check below can show that a trap model leaves the dopant alone.
    const double dopantN = layer.getDopant()->getN();
    uint8_t type = 0;
    double N, Nr, E, W = -1, tn, tp, F;
    // Index 1 selects the second trap added in SetUp. Its answer goes into that trap, not into
    // trap 0.
    ASSERT_TRUE(layer.updateTrapLua(0.0, 0.01, 1.0, 1, &type, &N, &Nr, &E, &W, &tn, &tp, &F));
    EXPECT_DOUBLE_EQ(N, 1e15);  // trap 1 is ten times denser than trap 0
    EXPECT_DOUBLE_EQ(layer.getTrap(1)->getN(), 1e15);

    // Only indices 0 and 1 exist, so 2 and -1 are both refused.
    EXPECT_FALSE(layer.updateTrapLua(0.0, 0.01, 1.0, 2, &type, &N, &Nr, &E, &W, &tn, &tp, &F));
    EXPECT_FALSE(layer.updateTrapLua(0.0, 0.01, 1.0, -1, &type, &N, &Nr, &E, &W, &tn, &tp, &F));

    // The empty scenario gives a zero density. The trap keeps its own acceptor type, W is 0, and
    // the model is marked graded.
    scenario("empty");
    type = 0;
    ASSERT_TRUE(layer.updateTrapLua(0.0, 0.01, 1.0, 0, &type, &N, &Nr, &E, &W, &tn, &tp, &F));
    EXPECT_EQ(N, 0.0);
    EXPECT_EQ(type, ekLevel::TYPE_ACCEPTOR);  // the trap's own kind
    EXPECT_EQ(W, 0.0);
    EXPECT_EQ(layer.getTrap(0)->getN(), 0.0);
    EXPECT_EQ(layer.getDopant()->getN(), dopantN);  // never touched by a trap model
    EXPECT_TRUE(layer.isTrapScriptGraded());
}

// ---- optical index ----------------------------------------------------------------------

class LuaIndexTest : public LuaModelTest {
protected:
    // The constant index of 2.0 and 0.5 is set before the script. Those are the values expected
    // whenever the script fails or is missing.
    void SetUp() override
    {
        LuaModelTest::SetUp();
        ASSERT_TRUE(layer.updateIndexnk(2.0, 0.5));
        ASSERT_TRUE(layer.updateIndexScript(
            (luatest::fixtureDir() / "index_cases.lua").wstring().c_str(), true));
    }
    // Always evaluates at z = 0.1. The 1.12 passed in is what the fixture divides by ten for k, so
    // k comes out as 0.112.
    bool index(double wavelength, double* n, double* k)
    {
        return layer.getIndex(0.1, 1.0, 1.12, wavelength, n, k, true);
    }
};

TEST_F(LuaIndexTest, FirstAnswerBecomesTheConstantIndex)
{
    scenario("valid");
    double n = 0, k = 0;
    // The first answer, n = 3.6 at 0.6 um, replaces the layer's constant n.
    ASSERT_TRUE(index(0.6, &n, &k));
    EXPECT_DOUBLE_EQ(n, 3.6);    // 3 + wavelength
    EXPECT_DOUBLE_EQ(k, 0.112);  // bandgap / 10
    EXPECT_DOUBLE_EQ(layer.getIndexn(), 3.6);
    EXPECT_TRUE(layer.isIndexScriptFirstCall());

    // A later wavelength gets its own n, 3.9, while the layer keeps the first answer, 3.6.
    ASSERT_TRUE(index(0.9, &n, &k));
    EXPECT_DOUBLE_EQ(n, 3.9);
    EXPECT_DOUBLE_EQ(layer.getIndexn(), 3.6);
}

TEST_F(LuaIndexTest, FailuresHaveTheirMessages)
{
    double n = 0, k = 0;
    const struct {
        const char* scenario;
        const wchar_t* message;
    } cases[] = {
        {"range", L"[ERROR]   invalid layer index (script): n = 120 (range 0 to 100)"},
        {"status", L"[ERROR]   index model: returned status false"},
        {"few", L"[ERROR]   index model: invalid number of returned values"},
        {"error", L"[ERROR]   index model: at line "},
    };
    // Each scenario is refused with its own message, and the layer's constant n of 2.0 is left as
    // it was.
    for (const auto& c : cases) {
        scenario(c.scenario);
        EXPECT_FALSE(index(0.6, &n, &k)) << c.scenario;
        EXPECT_TRUE(kov_startsWith(message(), c.message))
            << std::string(message().begin(), message().end());
        EXPECT_DOUBLE_EQ(layer.getIndexn(), 2.0);
    }
}

TEST_F(LuaIndexTest, MissingScriptFallsBackToTheConstantIndex)
{
    // A path with no file is still accepted as a name.
    ASSERT_TRUE(layer.updateIndexScript(L"/nonexistent/folder/index.lua", true));
    double n = 0, k = 0;
    // The call succeeds with the constant 2.0 and 0.5, and the layer's index model is set back to
    // INDEX_CONSTANT.
    ASSERT_TRUE(index(0.6, &n, &k));
    EXPECT_EQ(n, 2.0);
    EXPECT_EQ(k, 0.5);
    EXPECT_EQ(layer.getIndexModel(), ekRegion::INDEX_CONSTANT);
    EXPECT_FALSE(layer.isIndexScriptGraded());
}

}  // namespace
