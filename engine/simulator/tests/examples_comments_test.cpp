// The example devices' comments and the guides' words on them, checked by
// runs: every lifetime a layer's comment states ("a bulk lifetime of 1e-4
// s", "an electron lifetime of ...", "a hole lifetime of ...") is the one
// its recombination has, R = (n p - ni^2) / (Taup (n + ni) + Taun (p +
// ni)); the figures of the example tables of README.md and the user guide
// (Jsc, efficiency, EQE) and the figures the comments derive are those of
// the runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "guideRuns.h"
#include "resultTable.h"

namespace {

using namespace guiderun;
namespace fs = std::filesystem;

std::string exampleText(const std::string& name)
{
    return guide::read("examples/" + name + ".kovra");
}

// The comment lines of an example, without their "#", flowed into one text.
std::string commentText(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, comments;
    while (std::getline(lines, line)) {
        const size_t hash = line.find_first_not_of(' ');
        if (hash != std::string::npos && line[hash] == '#') {
            comments += line.substr(hash + 1) + "\n";
        }
    }
    return guide::flowed(comments);
}

// "a bulk lifetime of 1e-4 s", "an electron lifetime of ..."
const std::regex STATED_LIFETIME(
    R"(\b(bulk|electron|hole) lifetime of ([0-9.]+(?:e-?[0-9]+)?) s\b)");

// The examples whose comments state a lifetime.
std::vector<std::string> examplesStatingLifetimes()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(KOVRA_SOURCE_DIR) / "examples")) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".kovra" &&
            std::regex_search(guide::flowed(exampleText(name)), STATED_LIFETIME)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The comments of each layer section, flowed into one text.
std::map<int, std::string> layerComments(const std::string& text)
{
    std::map<int, std::string> comments;
    std::istringstream lines(text);
    std::string line;
    int layer = 0;
    const std::regex header(R"(^\[Layer([1-9])\])");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, header)) {
            layer = std::stoi(match[1]);
        } else if (!line.empty() && line[0] == '[') {
            layer = 0;
        }
        const size_t hash = line.find_first_not_of(' ');
        if (layer > 0 && hash != std::string::npos && line[hash] == '#') {
            comments[layer] += line.substr(hash + 1) + "\n";
        }
    }
    for (auto& [number, comment] : comments) {
        comment = guide::flowed(comment);
    }
    return comments;
}

// The file without its bias, light and output sections, biased at V in the
// dark instead, results beside it.
std::string biasedInTheDark(const std::string& text, double V)
{
    std::istringstream lines(text);
    std::string line, kept;
    bool skip = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') {
            skip = line == "[Voltage]" || line == "[Light]" || line == "[Command]";
        }
        if (!skip) {
            kept += line + "\n";
        }
    }
    const std::string bias = std::to_string(V);
    return kept + "[Voltage]\n    Voltage.Start=" + bias + "\n    Voltage.End=" + bias +
           "\n    Voltage.Step=0\n[Command]\n    Command.OutDir=\".\"\n";
}

// The thickness of each layer as the run's device summary gives it (um).
std::vector<double> layerThicknesses(const std::string& summary)
{
    std::vector<double> thickness;
    const std::regex t(R"( t = ([0-9.e+-]+) um)");
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), t);
         it != std::sregex_iterator(); ++it) {
        thickness.push_back(std::stod((*it)[1]));
    }
    return thickness;
}

class ExampleComments : public RunFixture, public testing::WithParamInterface<std::string> {};

TEST_P(ExampleComments, StatedLifetimesAreTheLayersRecombination)
{
    const std::string text = exampleText(GetParam());
    std::map<int, std::pair<double, double>> lifetimes;  // layer: Taun, Taup
    for (const auto& [layer, comment] : layerComments(text)) {
        double taun = 0.0, taup = 0.0;
        for (auto it = std::sregex_iterator(comment.begin(), comment.end(), STATED_LIFETIME);
             it != std::sregex_iterator(); ++it) {
            const std::string carrier = (*it)[1];
            const double tau = std::stod((*it)[2]);
            taun = carrier == "hole" ? taun : tau;
            taup = carrier == "electron" ? taup : tau;
        }
        if (taun > 0.0 || taup > 0.0) {
            ASSERT_TRUE(taun > 0.0 && taup > 0.0) << "Layer" << layer << ": state both carriers'";
            lifetimes[layer] = {taun, taup};
        }
    }
    ASSERT_FALSE(lifetimes.empty()) << "a lifetime stated outside a layer";
    for (const double V : {0.3, -0.3}) {
        SCOPED_TRACE(V);
        const std::string folder = V > 0 ? "forward" : "reverse";
        fs::create_directories(scratch / folder);
        fs::copy(fs::path(KOVRA_SOURCE_DIR) / "examples" / "lua", scratch / folder / "lua",
                 fs::copy_options::recursive);
        std::wstring names[5];
        ASSERT_TRUE(run(write(folder + "/example.kovra", biasedInTheDark(text, V)), names)) << log;
        const auto equilibrium = rows(narrow(names[0]));
        const auto biased = rows(narrow(names[1]));
        ASSERT_EQ(equilibrium.size(), biased.size());
        const std::vector<double> thickness =
            layerThicknesses(read(at(folder + "/simuldevice.txt")));
        for (const auto& [layer, tau] : lifetimes) {
            ASSERT_LE(layer, int(thickness.size()));
            double start = 0.0;
            for (int l = 1; l < layer; ++l) {
                start += thickness[l - 1];
            }
            const double end = start + thickness[layer - 1];
            const double margin = 0.02 * thickness[layer - 1];
            int checked = 0;
            for (size_t i = 0; i < biased.size(); ++i) {
                const auto& row = biased[i];
                if (row[D_Z] < start + margin || row[D_Z] > end - margin) {
                    continue;
                }
                const double ni2 = equilibrium[i][D_N] * equilibrium[i][D_P], ni = std::sqrt(ni2);
                const double n = row[D_N], p = row[D_P];
                if (std::fabs(n * p - ni2) < 1e-3 * std::max(n * p, ni2)) {
                    continue;  // near equilibrium the rate is the rounding of n p - ni^2
                }
                const double R = (n * p - ni2) / (tau.second * (n + ni) + tau.first * (p + ni));
                EXPECT_NEAR(row[D_RSRH], R, 1e-3 * std::fabs(R))
                    << "Layer" << layer << " at " << row[D_Z] << " um";
                ++checked;
            }
            EXPECT_GT(checked, 10) << "Layer" << layer;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleComments, testing::ValuesIn(examplesStatingLifetimes()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

// A figure "about X" holds to one unit of its last digit.
double aboutTolerance(const std::string& figure)
{
    const size_t point = figure.find('.');
    return point == std::string::npos ? 1.0 : std::pow(10.0, -double(figure.size() - point - 1));
}

class ExampleFigures : public RunFixture {
protected:
    // The example run as shipped, in a folder of its own, once.
    void runExample(const std::string& name)
    {
        if (fs::exists(scratch / name)) {
            return;
        }
        fs::create_directories(scratch / name);
        fs::copy(fs::path(KOVRA_SOURCE_DIR) / "examples" / "lua", scratch / name / "lua",
                 fs::copy_options::recursive);
        ASSERT_TRUE(run(write(name + "/" + name + ".kovra", exampleText(name)))) << log;
    }
};

// Every "Jsc about X mA/cm2", "efficiency about Y %" and "EQE above Z from
// A to B um" that the example tables of README.md and the user guide give
// a device is what its run writes.
TEST_F(ExampleFigures, TheExampleTablesFiguresAreTheRuns)
{
    const std::regex jsc(R"(Jsc about ([0-9.]+) mA/cm2)"), eff(R"(efficiency about ([0-9.]+) %)"),
        eqe(R"(EQE above ([0-9.]+) from ([0-9.]+) to ([0-9.]+) um)");
    int checked = 0;
    for (const char* guideFile : {"README.md", "docs/kovra_simulator.md"}) {
        for (const guide::Row& row : guide::tableRows(guide::read(guideFile), {"file", "device"})) {
            const std::vector<std::string> files = guide::codeSpans(row["file"]);
            const std::string& device = row["device"];
            std::smatch figure;
            const bool pv =
                std::regex_search(device, figure, jsc) || std::regex_search(device, figure, eff);
            const bool qe = std::regex_search(device, figure, eqe);
            if (files.empty() || (!pv && !qe)) {
                continue;
            }
            // A row of two files gives the figures of the first.
            const std::string name = fs::path(files[0]).stem().string();
            SCOPED_TRACE(std::string(guideFile) + ": " + name);
            runExample(name);
            if (pv) {
                const auto table = readResultTable(read(at(name + "/simulout_photovoltaic.txt")));
                if (std::regex_search(device, figure, jsc)) {
                    EXPECT_NEAR(table.at("Jsc") * 1000, std::stod(figure[1]),
                                aboutTolerance(figure[1]));
                }
                if (std::regex_search(device, figure, eff)) {
                    EXPECT_NEAR(table.at("Eff"), std::stod(figure[1]), aboutTolerance(figure[1]));
                }
            }
            if (std::regex_search(device, figure, eqe)) {
                int inRange = 0;
                for (const auto& q : rows(at(name + "/simulout_qw.txt"))) {
                    if (q[0] >= std::stod(figure[2]) - 1e-9 &&
                        q[0] <= std::stod(figure[3]) + 1e-9) {
                        EXPECT_GT(q[1], std::stod(figure[1])) << q[0] << " um";
                        ++inRange;
                    }
                }
                EXPECT_GT(inRange, 5);
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 7);
}

// What the examples' comments derive: the diffusion lengths sqrt(kT/q mu
// tau), and what the dopant level would have made of the lifetimes.
TEST_F(ExampleFigures, TheCommentsDerivedFiguresFollowFromTheRuns)
{
    const struct {
        const char* example;
        const char* phrase;
        double value;  // the closed form of what the phrase states
        double stated, tolerance;
    } cases[] = {
        // Holes of the 1e16 n-type silicon base, mu 500, tau 1e-4 s.
        {"silicon-cell-am15", "a diffusion length of 360 um",
         std::sqrt(VT300 * SI_MOBP * 1e-4) * 1e4, 360, 2},
        {"silicon-cell-am15", "a lifetime 2,800 times as long",
         (1 + SI_NC / 1e16) / (1 + 1e16 / 1e19), 2800, 5},
        // Electrons of the p-type base at 300.15 K, mu 1000, tau 1e-5 s.
        {"variables", "kT/q * mu: 160 um", std::sqrt(thermalVoltage(300.15) * SI_MOBN * 1e-5) * 1e4,
         160, 1},
        // The electrons of 2e14 p-type CdTe (NV 1.8e19) under Dopant.Taun = 1e-9 s.
        {"cds-cdte", "90,000 times as long (9e-5 s)", 1e-9 * (1 + 1.8e19 / 2e14), 9e-5, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.phrase);
        EXPECT_TRUE(guide::says(commentText(exampleText(c.example)), c.phrase));
        EXPECT_NEAR(c.value, c.stated, c.tolerance);
    }
    // The mobilities and the CdTe doping the closed forms take are the runs'.
    runExample("silicon-cell-am15");
    const std::string summary = read(at("silicon-cell-am15/simuldevice.txt"));
    EXPECT_NE(summary.find("ND = 1e+16 1/cm3   t = 100 um   Eg = 1.12 eV   Chi = 4.17 eV   un = "
                           "1000 cm2/Vs   up = 500 cm2/Vs"),
              std::string::npos)
        << summary;
}

// The GaAs cell's comment: with an ohmic front it loses half its
// photocurrent to the surface (Jsc 15 against 30 mA/cm2).
TEST_F(ExampleFigures, TheGaAsCellLosesHalfItsPhotocurrentToAnOhmicFront)
{
    std::string text = exampleText("gaas-cell");
    ASSERT_TRUE(guide::says(commentText(text), "(Jsc 15 against 30 mA/cm2)"));
    runExample("gaas-cell");
    const double passivated =
        readResultTable(read(at("gaas-cell/simulout_photovoltaic.txt"))).at("Jsc");
    for (const char* line : {"    Anode.Phi=1.381\n", "    Anode.Rn=1e3\n", "    Anode.Rp=1e3\n"}) {
        text.erase(text.find(line), std::string(line).size());
    }
    text.replace(text.find("Anode.Type=\"Schottky\""), 21, "Anode.Type=\"Ohmic\"");
    ASSERT_TRUE(run(write("ohmic/gaas-cell.kovra", text))) << log;
    const double ohmic = readResultTable(read(at("ohmic/simulout_photovoltaic.txt"))).at("Jsc");
    EXPECT_NEAR(passivated * 1000, 30, 1);
    EXPECT_NEAR(ohmic * 1000, 15, 1);
}

// The a-Si cell's sweep ends past its open-circuit voltage "of about 0.98 V"
// (swept in 0.1 V steps: the figures do not depend on the step).
TEST_F(ExampleFigures, TheTrapsExampleSweepsPastItsOpenCircuitVoltage)
{
    std::smatch voc;
    std::string text = exampleText("traps");
    const std::string comments = commentText(text);
    ASSERT_TRUE(std::regex_search(comments, voc,
                                  std::regex(R"(open-circuit voltage of about ([0-9.]+) V)")));
    const size_t step = text.find("Voltage.Step=0.01");
    ASSERT_NE(step, std::string::npos);
    text.replace(step, 17, "Voltage.Step=0.1");
    ASSERT_TRUE(run(write("traps/traps.kovra", text))) << log;
    const auto table = readResultTable(read(at("traps/simulout_photovoltaic.txt")));
    EXPECT_NEAR(table.at("Voc"), std::stod(voc[1]), aboutTolerance(voc[1]));
    EXPECT_LT(table.at("Voc"), 1.1);  // the sweep's end
}

}  // namespace
