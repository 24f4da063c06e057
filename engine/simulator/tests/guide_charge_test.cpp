// The Q column of the C-V file as the user guide states it: the space
// charge beyond a fixed plane, the mesh point with the fewest carriers at
// equilibrium; by Gauss's law eps times the field there; not the whole
// depletion charge q N W (0.62 of it in a p+/n silicon diode at 0 V).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

class GuideCharge : public RunFixture {};

// A p+(1e19)/n(1e16) silicon diode swept from -1 V to end in 0.05 V steps.
std::string oneSidedJunction(const std::string& end)
{
    return "# Kovra <SL>\n" + siliconLayer(1, "P", 1e19, 0.5, 200) +
           siliconLayer(2, "N", 1e16, 2.0, 400) + sweepBeside("-1", end, "0.05");
}

// The charge of the points beyond the plane, each over its control box
// (C/cm2: mC/cm3 times um).
double chargeBeyond(const std::vector<std::vector<double>>& dist, size_t plane)
{
    const std::vector<double> w = boxWidths(dist);
    double sum = 0.0;
    for (size_t i = plane + 1; i < dist.size(); ++i) {
        sum += w[i] * dist[i][D_Q];
    }
    return sum * 1e-3 * 1e-4;
}

TEST_F(GuideCharge, QIsTheChargeBeyondThePlaneOfFewestCarriers)
{
    const std::string guideText = guide::read("docs/kovra_simulator.md");
    for (const char* phrase :
         {"the space charge on one side of a fixed plane: the mesh point with the fewest carriers "
          "(n + p) at equilibrium",
          "Q is 0.62 q N W", "Q itself is eps times the field at the plane"}) {
        EXPECT_TRUE(guide::says(guideText, phrase)) << phrase;
    }
    const double N = 1e16;
    const std::string device = oneSidedJunction("0.2");
    std::wstring names[5];
    ASSERT_TRUE(run(write("cv.kovra", device), names)) << log;
    const auto equilibrium = rows(narrow(names[0]));
    const auto last = rows(narrow(names[1]));
    const auto cv = rows(at("simulout_cv.txt"));
    ASSERT_EQ(cv.size(), 25u);
    ASSERT_EQ(equilibrium.size(), last.size());

    size_t plane = 0;
    for (size_t i = 0; i < equilibrium.size(); ++i) {
        const auto carriers = [&](size_t k) { return equilibrium[k][D_N] + equilibrium[k][D_P]; };
        if (carriers(i) < carriers(plane)) {
            plane = i;
        }
    }
    // Inside the depletion region of the n side.
    EXPECT_GT(equilibrium[plane][D_Z], 0.5);
    EXPECT_LT(equilibrium[plane][D_Z], 0.8);

    const auto atBias = [&](double V) {
        const auto row = std::find_if(cv.begin(), cv.end(),
                                      [&](const auto& r) { return std::fabs(r[0] - V) < 1e-9; });
        EXPECT_NE(row, cv.end()) << V;
        return row == cv.end() ? 0.0 : (*row)[1];
    };
    const double eps = SI_EPS * EPS0;
    for (const auto& [dist, V] : {std::pair{&equilibrium, 0.0}, std::pair{&last, 0.2}}) {
        SCOPED_TRACE(V);
        const double charge = atBias(V);
        const double beyond = chargeBeyond(*dist, plane);
        // (the sweep's 0 V point is solved anew, to its tolerance)
        EXPECT_NEAR(std::fabs(charge), std::fabs(beyond), 1e-4 * std::fabs(beyond));
        // Gauss's law: eps times the field at the plane (V/um).
        const double field = (*dist)[plane][D_EN] * 1e4;
        EXPECT_NEAR(std::fabs(charge), eps * std::fabs(field), 0.03 * std::fabs(charge));
    }
    // The part between the junction and the plane is not in Q.
    const double Vbi = std::fabs(equilibrium.back()[D_V] - equilibrium.front()[D_V]);
    const double W = std::sqrt(2.0 * eps * (Vbi - 2.0 * VT300) / (Q * N));
    EXPECT_NEAR(std::fabs(atBias(0.0)) / (Q * N * W), 0.62, 0.01);
}

// The Mott-Schottky plot of the same diode's reverse bias: its slope gives
// the doping of the light side within about 1.5 %, its intercept lies 2.5
// to 3 kT below Vbi - 2kT/q, the heavy side's holes outnumbering the donors
// over some 20 nm of the light side.
TEST_F(GuideCharge, TheMottSchottkyPlotGivesTheStatedDopingAndIntercept)
{
    const std::string guideText = guide::read("docs/kovra_simulator.md");
    for (const char* phrase : {"(within about 1.5 % for a p+(1e19)/n(1e16) silicon diode)",
                               "(2.5 to 3 kT for that diode)",
                               "holes outnumber the donors over some 20 nm of the light side"}) {
        EXPECT_TRUE(guide::says(guideText, phrase)) << phrase;
    }
    const double N = 1e16, eps = SI_EPS * EPS0;
    const std::string device = oneSidedJunction("0");
    std::wstring names[5];
    ASSERT_TRUE(run(write("cv.kovra", device), names)) << log;
    std::vector<double> V, inverseSquare;
    for (const auto& row : rows(at("simulout_cv.txt"))) {
        if (row[0] <= -0.3 + 1e-9) {
            V.push_back(row[0]);
            inverseSquare.push_back(1.0 / (row[2] * row[2]));
        }
    }
    ASSERT_EQ(V.size(), 15u);
    const Line line = fitLine(V, inverseSquare);
    const double doping = -2.0 / (Q * eps * line.slope);
    EXPECT_NEAR(doping, N, 0.015 * N);
    const auto equilibrium = rows(narrow(names[0]));
    const double Vbi = equilibrium.back()[D_V] - equilibrium.front()[D_V];
    const double below = (Vbi - 2 * VT300 + line.intercept / line.slope) / VT300;
    EXPECT_GE(below, 2.5);
    EXPECT_LE(below, 3.0);
    // Where the holes fall below the donors, past the junction at 0.5 um.
    double reach = 0.0;
    for (const auto& row : equilibrium) {
        if (row[D_Z] > 0.5 && row[D_P] > N) {
            reach = (row[D_Z] - 0.5) * 1000;  // nm
        }
    }
    EXPECT_GE(reach, 15.0);
    EXPECT_LE(reach, 25.0);
}

}  // namespace
