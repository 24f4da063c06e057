// Every value of a device file that the reader uses otherwise than given is
// said, also with warnings switched off: one line naming the line of the
// key, the value given, the value used and why. The cases are one per place
// the reader changes a value, and the reader's sources are counted so that
// a new place needs its case here.
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "ElecDevice.h"
#include "ElecSweep.h"
#include "ekLimits.h"
#include "inputTestSupport.h"

using namespace inputtest;

namespace {

struct Adjustment {
    const char* name;
    const char* source;  // the reader's file that makes the change
    std::string body;    // the device file after its first line
    std::string at;      // text of the line the warning names
    std::string what;    // the value as given, as the warning names it
    std::string used;
};

const std::string LAYER_PLAIN = "[Layer1]\n    Thickness=1\n    Dopant.Type=\"N\"\n"
                                "    Dopant.N=1e16\n";

std::string numberText(double value) { return kov_toUtf8(nu_numberText(value)); }

std::vector<Adjustment> adjustments()
{
    const std::string longName(ElecDevice::NAME_SIZE + 4, 'x');
    const std::string cut(ElecDevice::NAME_SIZE - 1, 'x');
    const double sweepStep = 10.0 / (ElecSweep::MAX_POINTS - 1);
    return {
        {"LongDeviceName", "ekInputApply.cpp",
         "[Device]\n    Name=\"" + longName + "\"\n" + LAYER_PLAIN,
         "Name=", "Name = \"" + longName + "\"", "\"" + cut + "\""},
        {"OhmicWordOfACathodeWithABarrier", "ekInputApplyContact.cpp",
         LAYER_PLAIN + "[Cathode]\n    Cathode.Type=\"Ohmic\"\n    Cathode.Phi=0.5\n",
         "Cathode.Type=", "Cathode.Type = \"Ohmic\"", "Schottky"},
        {"SchottkyWordWithoutABarrier", "ekInputApplyContact.cpp",
         LAYER_PLAIN + "[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=0\n",
         "Anode.Type=", "Anode.Type = \"Schottky\"", "Ohmic"},
        {"BarrierBelowKTAt100K", "ekInputApplyContact.cpp",
         LAYER_PLAIN + "[Anode]\n    Anode.Phi=0.001\n", "Anode.Phi=", "Anode.Phi = \"0.001\"",
         "0"},
        {"SweepOfTooManyPoints", "ekInputApplyExcitation.cpp",
         LAYER_PLAIN + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=10\n"
                       "    Voltage.Step=0.0001\n",
         "Voltage.Step=", "Voltage.Step = \"0.0001\"", numberText(sweepStep)},
        {"QuantumEfficiencyFluxAboveItsMost", "ekInputApplyExcitation.cpp",
         LAYER_PLAIN + "[Light]\n    Light.Source=\"Sweep\"\n    Light.Start=0.4\n"
                       "    Light.End=0.5\n    Light.Step=0.05\n    Light.Flux=1e25\n",
         "Light.Flux=", "Light.Flux = \"1e25\"", numberText(ekLimits::QE_FLUX_MAX)},
        {"DopantEnergyBeyondHalfTheGap", "ekInputApplyLayer.cpp",
         "[Layer1]\n    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n"
         "    Dopant.E=1.0\n",
         "Dopant.E=", "Dopant.E = \"1.0\"", numberText(1.12 / 2)},
        {"LatticeWordOfNoPolarStructure", "ekInputApplyLayerKeys.cpp",
         LAYER_PLAIN + "    Lattice.Type=\"Hexagonal\"\n",
         "Lattice.Type=", "Lattice.Type = \"Hexagonal\"", "0"},
        {"DegeneracyFactorOfNoWholeNumber", "ekInputApplyLayerKeys.cpp",
         LAYER_PLAIN + "    Dopant.F=2.5\n", "Dopant.F=", "Dopant.F = \"2.5\"", "3"},
        {"LayerPointsAboveTheMost", "ekInputValueChecks.cpp",
         LAYER_PLAIN + "    Mesh.Points=6000\n", "Mesh.Points=", "Mesh.Points = \"6000\"", "5000"},
        {"DevicePointsBelowTheLeast", "ekInputValueChecks.cpp",
         LAYER_PLAIN + "[Numeric]\n    Numeric.Points=10\n",
         "Numeric.Points=", "Numeric.Points = \"10\"", "50"},
        // A 1 um layer of 20 points steps 0.05 um, above a fifth of the
        // 0.1 um layer before it: 0.05 / 0.02 = 2.5, at least 5 times the
        // points.
        {"CoarseLayerBesideAThinOne", "ekInputApplyMesh.cpp",
         "[Layer1]\n    Thickness=0.1\n    Dopant.Type=\"P\"\n    Dopant.N=1e16\n"
         "    Mesh.Points=20\n[Layer2]\n    Thickness=1\n    Dopant.Type=\"N\"\n"
         "    Dopant.N=1e16\n    Mesh.Points=20\n",
         "Dopant.N=1e16\n    Mesh.Points=20\n[Layer2]", "", "100"},
        // Without the key the default 100 is raised: 10 um over 100 points
        // steps 0.1 um, 5 times a fifth of 0.1 um.
        {"CoarseLayerOfTheDefaultCount", "ekInputApplyMesh.cpp",
         "[Layer1]\n    Thickness=0.1\n    Dopant.Type=\"P\"\n    Dopant.N=1e16\n"
         "[Layer2]\n    Thickness=10\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n",
         "[Layer2]", "Mesh.Points of [Layer2] (not given: 100)", "500"},
    };
}

// 1-based number of the line of text where `at` starts; for the mesh rule
// whose key appears twice, the second Mesh.Points (after "[Layer2]").
int lineOf(const std::string& text, const Adjustment& c)
{
    size_t at = text.find(c.at);
    if (c.what.empty()) {  // the second layer's count
        at = text.find("Mesh.Points=", text.find("[Layer2]"));
    }
    if (at == std::string::npos) {
        return -1;
    }
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

class AdjustmentTest : public testing::TestWithParam<Adjustment> {};

TEST_P(AdjustmentTest, IsSaidWithItsLineTheValueGivenAndTheValueUsedAlsoWithoutWarnings)
{
    const Adjustment& c = GetParam();
    TempFolder scratch;
    const std::string path = deviceFile(scratch, c.body);
    const std::string text = readText(path);
    const int line = lineOf(text, c);
    ASSERT_GT(line, 0);
    DeviceRun run;
    run.sigma.nowarn = true;
    testing::internal::CaptureStdout();
    const bool loaded = run.load(path);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << out;
    const std::string what = c.what.empty() ? "Mesh.Points = \"20\"" : c.what;
    const std::string said =
        "[WARNING] at line " + std::to_string(line) + ": " + what + " changed to " + c.used + " (";
    EXPECT_NE(out.find(said), std::string::npos) << "wanted: " << said << "\n" << out;
}

// Each place of the reader that changes a value has a case.
TEST(Adjustments, EveryPlaceTheReaderChangesAValueHasItsCase)
{
    std::map<std::string, int> cases;
    for (const Adjustment& c : adjustments()) {
        ++cases[c.source];
    }
    const std::string folder = std::string(KOVRA_SOURCE_DIR) + "/engine/input/";
    int places = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        const std::string source = readAll(entry.path().string());
        const std::regex call(R"([^:]changedValue\()");
        const auto count = std::distance(std::sregex_iterator(source.begin(), source.end(), call),
                                         std::sregex_iterator());
        const std::string name = entry.path().filename().string();
        places += static_cast<int>(count);
        EXPECT_GE(cases[name], count) << name << " changes values in " << count << " places";
    }
    EXPECT_GE(places, 10);
}

INSTANTIATE_TEST_SUITE_P(Reader, AdjustmentTest, testing::ValuesIn(adjustments()),
                         [](const testing::TestParamInfo<Adjustment>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
