// One current through a solved device: a bias point counts as solved only
// when the total current is the same on every edge, so a mesh file with steps
// of an angstrom next to a heavily doped window gives the current of the
// layer mesh or a named failure, never another number; a loose tolerance
// gives the same current as a tight one; and every point of the
// distribution file shows the terminal current.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "caseName.h"
#include "ekCurrentBalance.h"
#include "runFixture.h"

namespace {

// n-6H-SiC (0.1 um, 1e18) on p-Si (2 um, 1e16), dark, swept into forward
// bias: the current runs over five decades, from 5e-9 A/cm2 at -0.1 V.
std::string sicOnSilicon(const std::string& numeric)
{
    return "# Kovra <SL>\n[Device]\n    Name=\"sic\"\n"
           "[Layer1]\n    Material=\"6H-SiC\"\n    Thickness=0.1\n    Dopant.Type=\"N\"\n"
           "    Dopant.N=1e18\n"
           "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
           "    Dopant.N=1e16\n"
           "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=-0.5\n"
           "    Voltage.End=0\n    Voltage.Step=0.1\n" +
           (numeric.empty() ? std::string() : "[Numeric]\n" + numeric) +
           "[Command]\n    Command.OutDir=\".\"\n";
}

// The same stack with every layer's Mesh.Points set.
std::string sicOnSiliconWithPoints(int points)
{
    std::string device = sicOnSilicon("");
    const std::string mesh = "    Mesh.Points=" + std::to_string(points) + "\n";
    for (const char* layer : {"[Layer2]", "[Voltage]"}) {
        device.insert(device.find(layer), mesh);
    }
    return device;
}

// Positions (um) of a layer from a to b graded from both ends: a first step
// h0, each next one grown by ratio up to 2 nm, and even steps in between.
std::vector<double> gradedLayer(double a, double b, double h0, double ratio)
{
    const double largest = 0.002;
    std::vector<double> steps;
    double sum = 0.0;
    for (double s = h0; 2.0 * (sum + s) < b - a; s = std::min(s * ratio, largest)) {
        steps.push_back(s);
        sum += s;
    }
    const double middle = (b - a) - 2.0 * sum;
    const int count = std::max(1, static_cast<int>(std::lround(middle / largest)));
    std::vector<double> z{a};
    for (double s : steps) {
        z.push_back(z.back() + s);
    }
    for (int k = 0; k < count; ++k) {
        z.push_back(z.back() + middle / count);
    }
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        z.push_back(z.back() + *s);
    }
    z.back() = b;
    return z;
}

struct MeshFileCase {
    double firstStep;  // um, at every layer end
    double ratio;
};

std::string meshFileName(const MeshFileCase& c)
{
    std::ostringstream name;
    name << "first " << c.firstStep << " growth " << c.ratio;
    return caseName(name.str());
}

class FineMeshFile : public RunFixture, public ::testing::WithParamInterface<MeshFileCase> {
protected:
    std::vector<std::vector<double>> sweep(const std::string& device)
    {
        warnings = true;
        EXPECT_TRUE(run(write("d.kovra", device))) << log;
        return rows(at("simulout_jv.txt"));
    }
};

// Every current such a mesh writes is the one of the layer mesh (checked
// itself against a layer mesh four times as fine); a point it cannot solve to
// one current on every edge is named as failed and ends the sweep. Such
// meshes once wrote 96 times the current, or the wrong sign, at exit 0.
TEST_P(FineMeshFile, WritesTheLayerMeshsCurrentOrNamesTheFailure)
{
    const MeshFileCase& c = GetParam();
    const auto reference = sweep(sicOnSiliconWithPoints(400));
    const auto layers = sweep(sicOnSilicon(""));
    ASSERT_EQ(reference.size(), 6u) << log;
    ASSERT_EQ(layers.size(), reference.size()) << log;
    for (size_t k = 0; k < layers.size(); ++k) {
        EXPECT_NEAR(layers[k][1], reference[k][1], 5e-3 * std::fabs(reference[k][1]))
            << "V = " << layers[k][0];
    }

    std::vector<double> z = gradedLayer(0.0, 0.1, c.firstStep, c.ratio);
    const std::vector<double> second = gradedLayer(0.1, 2.1, c.firstStep, c.ratio);
    z.insert(z.end(), second.begin() + 1, second.end());
    std::ostringstream positions;
    positions.precision(12);
    for (double x : z) {
        positions << x << "\n";
    }
    const std::string mesh = write("mesh.txt", positions.str());
    const auto fine = sweep(sicOnSilicon("    Numeric.Mesh=\"" + mesh + "\"\n"));
    ASSERT_FALSE(fine.empty()) << log;
    for (const auto& row : fine) {
        size_t k = 0;
        while (k < reference.size() && std::fabs(reference[k][0] - row[0]) > 1e-9) {
            ++k;
        }
        ASSERT_LT(k, reference.size()) << "V = " << row[0];
        EXPECT_NEAR(row[1], reference[k][1], 0.02 * std::fabs(reference[k][1])) << "V = " << row[0];
    }
    if (fine.size() < reference.size()) {
        EXPECT_NE(log.find("[WARNING] convergence not achieved at V = "), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FineMeshFile,
                         ::testing::Values(MeshFileCase{1e-5, 1.03}, MeshFileCase{1e-5, 1.1},
                                           MeshFileCase{2e-5, 1.03}, MeshFileCase{2e-5, 1.1}),
                         [](const auto& info) { return meshFileName(info.param); });

class Conservation : public RunFixture {};

// The tolerance of the update is not what makes a point solved: with
// Numeric.Tol at 1e-2 (an update of a hundredth of a thermal voltage) every
// current agrees with the one at 1e-8 to 1e-4.
TEST_F(Conservation, ALooseToleranceGivesTheSameCurrent)
{
    std::vector<std::vector<double>> sweeps[2];
    const char* tolerances[2] = {"1e-2", "1e-8"};
    for (int t = 0; t < 2; ++t) {
        ASSERT_TRUE(run(
            write("d.kovra", sicOnSilicon(std::string("    Numeric.Tol=") + tolerances[t] + "\n"))))
            << log;
        sweeps[t] = rows(at("simulout_jv.txt"));
    }
    ASSERT_EQ(sweeps[0].size(), 6u);
    ASSERT_EQ(sweeps[1].size(), sweeps[0].size());
    for (size_t k = 0; k < sweeps[0].size(); ++k) {
        EXPECT_NEAR(sweeps[0][k][1], sweeps[1][k][1], 1e-4 * std::fabs(sweeps[1][k][1]))
            << "V = " << sweeps[0][k][0];
    }
}

// Every distribution of the sweep shows at each point the electron and the
// hole current adding up to the current of its header, the electrons carrying
// it all in the window, which holes cannot enter; the majority current, the difference of
// terms 1e12 times as large, once strayed by 0.7 % next to the interface.
TEST_F(Conservation, EveryPointOfTheDistributionShowsTheTerminalCurrent)
{
    ASSERT_TRUE(run(write("d.kovra", sicOnSilicon("    Numeric.SaveFull=Yes\n")))) << log;
    const auto jv = rows(at("simulout_jv.txt"));
    ASSERT_EQ(jv.size(), 6u);
    int checked = 0;
    int matched = 0;  // distributions of a point of the J-V file
    for (int number = 1; number <= 40; ++number) {
        const std::string file = at("simulout_dist_" + std::to_string(number) + ".txt");
        const std::string text = read(file);
        const size_t header = text.find("Current = ");
        if (header == std::string::npos) {
            continue;
        }
        const double J = std::stod(text.substr(header + 10));
        const double V = std::stod(text.substr(text.find("Voltage = ") + 10));
        for (const auto& row : jv) {
            if (std::fabs(row[0] - V) < 1e-6) {
                EXPECT_NEAR(row[1], J, 1e-5 * std::fabs(J)) << file;
                ++matched;
            }
        }
        const auto points = rows(file);
        ASSERT_GT(points.size(), 100u);
        const double scale = std::fabs(J) + 1e-30;
        for (const auto& p : points) {
            // Columns: Jn, Jp, J (A/cm2), the 18th to 20th.
            EXPECT_NEAR(p[17] + p[18], J, 1e-5 * scale) << file << " z = " << p[0];
            EXPECT_NEAR(p[19], J, 1e-5 * scale) << file << " z = " << p[0];
        }
        // In the window, whose valence band lies 2 eV below the silicon's,
        // the electrons carry it all.
        EXPECT_NEAR(points.front()[17], J, 1e-3 * scale) << file;
        ++checked;
    }
    EXPECT_GE(checked, 6);
    // Each of the six rows has its file, and the equilibrium (file 1) is
    // at 0 V too.
    EXPECT_EQ(matched, 7);
}

// The terminal current of edges that agree is their current whatever their
// scales; the round-off of the majority-carrier edges (a share of their
// scale, here 1e3 to 1e15 times that of the depleted ones) does not reach it.
TEST(TerminalCurrent, EdgesOfLeastCancellationSetIt)
{
    ekTerminalCurrent agree;
    for (double s : {1e12, 3.0, 7e5, 1e-3}) {
        agree.offer(2.5, s);
    }
    EXPECT_DOUBLE_EQ(agree.value(), 2.5);

    const double J = -1.0;
    const double share = 1e-6;
    ekTerminalCurrent noisy;
    for (double s : {2.0, 9.0}) {
        noisy.offer(J, s);
    }
    for (double s : {1e15, 4e3, 1e9}) {
        noisy.offer(J + share * s, s);
    }
    EXPECT_NEAR(noisy.value(), J, share * 2.0);
    EXPECT_EQ(ekTerminalCurrent{}.value(), 0.0);
}

}  // namespace
