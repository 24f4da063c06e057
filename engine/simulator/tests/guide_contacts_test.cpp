// The Schottky contact's current as the user guide states it, against runs:
// thermionic emission q Rn NC exp(-Phi/kT) (exp(V/kT) - 1) limited by the
// drift and diffusion through the depletion region to 1/(1 + Rn/(mu
// Emax)) of it, Emax = sqrt(2 q N (Vbb - V - kT/q) / eps), within 1 % while
// the band bending Vbb - V is 0.4 V or more; and the tunnelling term,
// whose share depends on the first mesh step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

class GuideContacts : public RunFixture {
protected:
    // The J-V file of an n-type silicon layer of 1 or 2 um behind a Schottky
    // anode.
    std::vector<std::vector<double>> jv(const std::string& folder, double N, double thickness,
                                        int points, double phi, bool tunnel, const char* sweep)
    {
        const std::string device =
            "# Kovra <SL>\n[Layer1]\n    Material=\"Si\"\n    Thickness=" +
            std::to_string(thickness) +
            "\n    Dopant.Type=\"N\"\n    Dopant.N=" + std::to_string(N) +
            "\n    Dopant.Taun=1000\n    Dopant.Taup=1000\n    Mesh.Points=" +
            std::to_string(points) +
            "\n[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=" + std::to_string(phi) +
            "\n    Anode.Tunnel=\"" + (tunnel ? "Yes" : "No") + "\"\n" + sweep +
            "[Command]\n    Command.OutDir=\".\"\n";
        EXPECT_TRUE(run(write(folder + "/schottky.kovra", device))) << log;
        return rows(at(folder + "/simulout_jv.txt"));
    }
};

TEST_F(GuideContacts, TheSchottkyCurrentIsThermionicEmissionLimitedByTheFieldAtTheContact)
{
    const std::string reference = guide::read("docs/device-file.md");
    for (const char* phrase :
         {"limit it to the thermionic current times 1/(1 + Rn/(mu Emax))",
          "Emax = sqrt(2 q N (Vbb - V - kT/q) / eps)", "Vbb = Phi - kT ln(NC/N)",
          "This holds within 1 % while the bending Vbb - V is 0.4 V or more",
          "the current lies 13 % below pure thermionic emission at -1 V and 18 % at -0.1 V"}) {
        EXPECT_TRUE(guide::says(reference, phrase)) << phrase;
    }
    const double N = 1e16, Rn = 1e7, eps = SI_EPS * EPS0;
    int checked = 0;
    for (const double phi : {0.45, 0.6, 0.8}) {
        SCOPED_TRACE(phi);
        const auto rows = jv("phi" + std::to_string(phi), N, 2.0, 400, phi, false,
                             "[Voltage]\n    Voltage.Start=-1\n    Voltage.End=0.3\n"
                             "    Voltage.Step=0.02\n");
        ASSERT_EQ(rows.size(), 66u);
        const double Vbb = phi - VT300 * std::log(SI_NC / N);
        for (const auto& row : rows) {
            const double V = row[0];
            if (std::fabs(V) < 1e-9 || Vbb - V < 0.4) {
                continue;
            }
            const double thermionic =
                Q * Rn * SI_NC * std::exp(-phi / VT300) * std::expm1(V / VT300);
            const double Emax = std::sqrt(2.0 * Q * N * (Vbb - V - VT300) / eps);
            const double ratio = row[1] / thermionic;
            EXPECT_NEAR(ratio, 1.0 / (1.0 + Rn / (SI_MOBN * Emax)), 0.01 * ratio) << V << " V";
            ++checked;
            if (phi == 0.8 && (std::fabs(V + 1.0) < 1e-9 || std::fabs(V + 0.1) < 1e-9)) {
                EXPECT_NEAR(1.0 - ratio, V < -0.5 ? 0.13 : 0.18, 0.005) << V << " V";
            }
        }
    }
    EXPECT_GT(checked, 120);
}

// The tunnelling term's share of the current grows as the first mesh step
// shrinks, as the guide gives it for n-type silicon at 1e19 behind a
// barrier of 0.45 eV (the layer mesh draws the first step in to a quarter
// of the Debye length at the doping), and is nothing at 1e17 and 1e18.
TEST_F(GuideContacts, TheTunnellingShareFollowsTheFirstMeshStep)
{
    ASSERT_TRUE(guide::says(guide::read("docs/device-file.md"),
                            "it changes the J-V curve by at most 5e-4 on the layer mesh of a 1 um "
                            "layer, whatever its points (a first step of 0.33 nm, or 0.2 nm with "
                            "5000), and by 2e-5 on an even mesh of `Numeric.Points=100` (a first "
                            "step of 7.6 nm); at 1e17 and 1e18 by less than 1e-10"));
    const struct {
        double N;
        int points;
        bool uniform;  // an even mesh of Numeric.Points, else the layer mesh
        double share;  // the largest relative change; 0: below 1e-10
    } cases[] = {{1e19, 5000, false, 5e-4}, {1e19, 1000, false, 5e-4}, {1e19, 100, false, 5e-4},
                 {1e19, 100, true, 2e-5},   {1e18, 5000, false, 0.0},  {1e18, 100, false, 0.0},
                 {1e17, 5000, false, 0.0}};
    const std::string sweep = "[Voltage]\n    Voltage.Start=-0.5\n    Voltage.End=0.3\n"
                              "    Voltage.Step=0.1\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.N) + ", " + std::to_string(c.points) + " points" +
                     (c.uniform ? ", even" : ""));
        const std::string folder =
            std::to_string(c.N) + "-" + std::to_string(c.points) + (c.uniform ? "-even" : "");
        const std::string mesh =
            c.uniform ? "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n    Numeric.Points=" +
                            std::to_string(c.points) + "\n"
                      : "";
        const auto without =
            jv(folder + "/off", c.N, 1.0, c.points, 0.45, false, (sweep + mesh).c_str());
        const auto with =
            jv(folder + "/on", c.N, 1.0, c.points, 0.45, true, (sweep + mesh).c_str());
        ASSERT_EQ(without.size(), 9u);
        ASSERT_EQ(with.size(), without.size());
        double largest = 0.0;
        for (size_t i = 0; i < with.size(); ++i) {
            if (without[i][1] != 0.0) {
                largest = std::max(largest, std::fabs(with[i][1] / without[i][1] - 1.0));
            }
        }
        if (c.share == 0.0) {
            EXPECT_LT(largest, 1e-10);
        } else {
            EXPECT_GT(largest, 0.5 * c.share);
            EXPECT_LT(largest, 1.5 * c.share);
        }
    }
}

}  // namespace
