// The default layer mesh resolves the band bending behind a Schottky
// contact: on n-type silicon of any thickness, with the layer's default
// points, the J-V characteristic of a Schottky diode lies within 0.5 % of
// that of an even mesh of 10000 points (mesh refinement) at every bias from
// -1 V to near flat band, and within the guide's 1 % of thermionic emission
// limited by the field at the contact (the closed form) where the bending
// is 0.4 V or more. An even step of the layer once put the current 4 %
// (3 um) to 21 % (10 um) below the fine mesh near flat band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

struct DiodeCase {
    const char* name;
    double N;          // 1/cm3, donors
    double thickness;  // um
    bool anode;        // the Schottky contact's side
};

const DiodeCase DIODES[] = {
    {"Thin1e17", 1e17, 1.0, true},          {"Thick1e17", 1e17, 3.0, true},
    {"VeryThick1e17", 1e17, 10.0, true},    {"Thick1e16", 1e16, 3.0, true},
    {"CathodeThick1e17", 1e17, 3.0, false},
};

constexpr double PHI = 0.8;  // eV
constexpr double RN = 1e7;   // cm/s, the default

class SchottkyMesh : public RunFixture, public ::testing::WithParamInterface<DiodeCase> {
protected:
    // The J-V rows of the diode on the layer's default mesh (numeric empty)
    // or on the mesh the [Numeric] lines give. Forward bias is positive on
    // a Schottky anode, negative on a Schottky cathode.
    std::vector<std::vector<double>> jv(const std::string& folder, const std::string& numeric)
    {
        const DiodeCase& c = GetParam();
        const std::string side = c.anode ? "Anode" : "Cathode";
        const std::string sweep = c.anode ? "    Voltage.Start=-1\n    Voltage.End=0.4\n"
                                          : "    Voltage.Start=-0.4\n    Voltage.End=1\n";
        const std::string device =
            "# Kovra <SL>\n[Layer1]\n    Material=\"Si\"\n    Thickness=" +
            std::to_string(c.thickness) +
            "\n    Dopant.Type=\"N\"\n    Dopant.N=" + std::to_string(c.N) +
            "\n    Dopant.Taun=1000\n    Dopant.Taup=1000\n[" + side + "]\n    " + side +
            ".Type=\"Schottky\"\n    " + side + ".Phi=" + std::to_string(PHI) + "\n[Voltage]\n" +
            sweep + "    Voltage.Step=0.05\n" + numeric + "[Command]\n    Command.OutDir=\".\"\n";
        EXPECT_TRUE(run(write(folder + "/diode.kovra", device))) << log;
        return rows(at(folder + "/simulout_jv.txt"));
    }
};

TEST_P(SchottkyMesh, TheDefaultMeshMatchesARefinedOneAndTheClosedForm)
{
    const DiodeCase& c = GetParam();
    const auto coarse = jv("default", "");
    const auto fine = jv("fine", "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n"
                                 "    Numeric.Points=10000\n");
    ASSERT_GE(coarse.size(), 20u);
    ASSERT_EQ(coarse.size(), fine.size());
    const double eps = SI_EPS * EPS0;
    const double Vbb = PHI - VT300 * std::log(SI_NC / c.N);
    int closedFormChecked = 0;
    for (size_t i = 0; i < coarse.size(); ++i) {
        ASSERT_NEAR(coarse[i][0], fine[i][0], 1e-9);
        // The bias across the contact, positive forward.
        const double V = c.anode ? coarse[i][0] : -coarse[i][0];
        if (std::fabs(V) < 1e-9) {
            continue;
        }
        EXPECT_NEAR(coarse[i][1], fine[i][1], 0.005 * std::fabs(fine[i][1]))
            << coarse[i][0] << " V";
        if (Vbb - V >= 0.4) {
            const double thermionic =
                Q * RN * SI_NC * std::exp(-PHI / VT300) * std::expm1(V / VT300);
            const double Emax = std::sqrt(2.0 * Q * c.N * (Vbb - V - VT300) / eps);
            const double expected = thermionic / (1.0 + RN / (SI_MOBN * Emax));
            const double J = c.anode ? coarse[i][1] : -coarse[i][1];
            EXPECT_NEAR(J, expected, 0.01 * std::fabs(expected)) << coarse[i][0] << " V";
            ++closedFormChecked;
        }
    }
    EXPECT_GT(closedFormChecked, 15);
}

INSTANTIATE_TEST_SUITE_P(Diodes, SchottkyMesh, ::testing::ValuesIn(DIODES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
