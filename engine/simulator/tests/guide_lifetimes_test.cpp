// The lifetimes as the user guide states them, against long-base diodes:
// a doped layer's minority carriers live Taup' (1 + n1/n) (holes of an
// n-type base; electrons of a p-type one Taun' (1 + p1/p)) through its
// dopant level, and a trap at the intrinsic level gives the bulk lifetime
// it is given. The minority current of the base decays over L = sqrt(D
// tau) and carries Shockley's saturation current q ni^2 D / (L N) into the
// junction. Traps of either kind at the intrinsic level recombine alike
// and hold charges that differ by their density.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

struct DiodeCase {
    const char* name;
    bool nBase;          // the base is n-type: its minority carriers are holes
    const char* levels;  // the base's dopant and trap keys (null: the guide's for a bulk lifetime)
    double N;            // base doping, 1/cm3
    double Nr, E, tau;   // the base dopant's Nr (1/cm3), E (eV), minority lifetime key (s)
    bool trap;           // the lifetime is a trap's at the intrinsic level instead
};

// The keys the guide gives a doped layer for a bulk lifetime.
std::string bulkLifetimeKeys()
{
    return guide::codeBlockAfter(guide::read("docs/device-file.md"),
                                 "To give a doped layer a bulk lifetime tau");
}

// The minority lifetime the guide states for the case, with the base's
// majority density n0 of the run (about N): a trap's hole lifetime in an
// n-type base.
double statedLifetime(const DiodeCase& c, double n0)
{
    if (c.trap) {
        std::smatch taup;
        const std::string keys = c.levels != nullptr ? c.levels : bulkLifetimeKeys();
        EXPECT_TRUE(std::regex_search(keys, taup, std::regex(R"(Trap1\.Taup=(\S+))"))) << keys;
        return std::stod(taup[1]);
    }
    const double lowering = 1.0 / (1.0 + c.N / c.Nr);
    const double band = c.nBase ? SI_NC : SI_NV;
    return c.tau * lowering * (1.0 + band * std::exp(-c.E * lowering / VT300) / n0);
}

class GuideLifetimes : public RunFixture, public testing::WithParamInterface<DiodeCase> {};

// A one-sided junction at one forward bias: the heavy emitter, then the
// base, finely meshed beside the junction and 600 um long behind it.
TEST_P(GuideLifetimes, TheMinorityCurrentCarriesShockleysCurrentOverTheStatedLength)
{
    const DiodeCase& c = GetParam();
    const std::string levels = c.levels != nullptr ? c.levels : bulkLifetimeKeys();
    ASSERT_FALSE(levels.empty());
    const double V = 0.4;  // forward: positive for a p-type anode side
    const std::string bias = std::to_string(c.nBase ? V : -V);
    const std::string device = "# Kovra <SL>\n" +
                               siliconLayer(1, c.nBase ? "P" : "N", 1e19, 1.0, 200) +
                               siliconLayer(2, c.nBase ? "N" : "P", c.N, 10.0, 1000, levels) +
                               siliconLayer(3, c.nBase ? "N" : "P", c.N, 600.0, 3000, levels) +
                               sweepBeside(bias, bias, "0");
    std::wstring names[5];
    ASSERT_TRUE(run(write("diode.kovra", device), names)) << log;
    const auto equilibrium = rows(narrow(names[0]));
    const auto forward = rows(narrow(names[1]));
    ASSERT_EQ(equilibrium.size(), forward.size());

    // The base's equilibrium: majority n0, minority p0 = ni^2 / n0.
    const auto& deep = equilibrium[equilibrium.size() / 2];
    const double n0 = deep[c.nBase ? D_N : D_P], p0 = deep[c.nBase ? D_P : D_N];
    const double D = VT300 * (c.nBase ? SI_MOBP : SI_MOBN);
    const double tau = statedLifetime(c, n0);
    const double L = std::sqrt(D * tau) * 1e4;  // um
    // ln |J minority| against z from a few um past the junction to 2 L.
    std::vector<double> z, lnJ;
    for (const auto& row : forward) {
        if (row[D_Z] > 4.0 && row[D_Z] < 1.0 + 2.0 * L) {
            z.push_back(row[D_Z]);
            lnJ.push_back(std::log(std::fabs(row[c.nBase ? D_JP : D_JN])));
        }
    }
    ASSERT_GT(z.size(), 100u);
    const Line line = fitLine(z, lnJ);
    EXPECT_NEAR(-1.0 / line.slope, L, 0.005 * L) << "decay length, um";

    // At the depletion edge, W = sqrt(2 eps (Vbi - V) / (q N)) into the base.
    const double Vbi = std::fabs(equilibrium.back()[D_V] - equilibrium.front()[D_V]);
    const double W = std::sqrt(2.0 * SI_EPS * EPS0 * (Vbi - V) / (Q * c.N)) * 1e4;
    const double J0 = std::exp(line.intercept + line.slope * (1.0 + W)) / std::expm1(V / VT300);
    const double shockley = Q * D * p0 / (L * 1e-4);
    EXPECT_NEAR(J0, shockley, 0.01 * shockley);
}

// Holes in 1e16 n-type silicon live 2,800 times Dopant.Taup (NC/N); the
// dopant's Nr and E lower its lifetimes and energy as 1/(1 + N/Nr); the
// electrons of p-type silicon live 1,040 times Dopant.Taun (NV/N); a trap
// at the intrinsic level, the dopant level left out, gives its own.
const DiodeCase CASES[] = {
    {"DopantLevelOfAnNTypeBase", true, "    Dopant.Taun=1e-9\n    Dopant.Taup=1e-9\n", 1e16, 1e19,
     0.0, 1e-9, false},
    {"DopantLevelLoweredByNr", true,
     "    Dopant.Nr=1e16\n    Dopant.E=0.05\n    Dopant.Taun=1e-9\n    Dopant.Taup=1e-9\n", 1e16,
     1e16, 0.05, 1e-9, false},
    {"DopantLevelOfAPTypeBase", false, "    Dopant.Taun=1e-9\n    Dopant.Taup=1e-9\n", 1e16, 1e19,
     0.0, 1e-9, false},
    {"TheGuidesBulkLifetime", true, nullptr, 1e16, 1e19, 0.0, 0.0, true},
};

INSTANTIATE_TEST_SUITE_P(Bases, GuideLifetimes, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<DiodeCase>& info) {
                             return std::string(info.param.name);
                         });

// The guide's figures are those of the lifetime the runs above confirm.
TEST(GuideLifetimeFigures, AreTheStatedLawsOwn)
{
    const std::string reference = guide::read("docs/device-file.md");
    for (const char* phrase : {"holes in an n-type layer: Taup' (1 + n1/n)",
                               "electrons in a p-type layer: Taun' (1 + p1/p)",
                               "2,800 times `Dopant.Taup` for holes in n-type silicon at 1e16",
                               "1,040 times `Dopant.Taun` for electrons in p-type silicon at 1e16",
                               "90,000 times in p-type CdTe at 2e14", "`Trap1.Nr=1e22`"}) {
        EXPECT_TRUE(guide::says(reference, phrase)) << phrase;
    }
    EXPECT_NEAR((1.0 + SI_NC / 1e16) / (1.0 + 1e16 / 1e19), 2800, 5);
    EXPECT_NEAR((1.0 + SI_NV / 1e16) / (1.0 + 1e16 / 1e19), 1040, 2);
    EXPECT_NEAR(1.0 + 1.8e19 / 2e14, 90000, 5);  // CdTe's NV
    // Nr = 1e22 scales by 1/(1 + N/1e22): 1 within 1e-6 up to N = 1e16.
    EXPECT_LE(1.0 - 1.0 / (1.0 + 1e16 / 1e22), 1e-6);
}

// A donor-like and an acceptor-like trap at the intrinsic level, E = 0 the
// one place both can be written, recombine alike: twice the rate of one
// centre with n1 = p1 = ni, whatever their densities. Their charges differ
// by their density: the acceptor-like one holds -N f, the donor-like one
// +N (1 - f), the same f. (The two densities differ, since a layer takes a
// trap of the same values once.)
class GuideTrapKinds : public RunFixture {};

TEST_F(GuideTrapKinds, RecombineAlikeAndDifferInChargeByTheirDensity)
{
    const double NA = 1e12, ND = 2e12, tau = 1e-7;
    std::string levels = "    Dopant.Taun=1000\n    Dopant.Taup=1000\n";
    for (const auto& [number, kind, N] :
         {std::tuple{"1", "Acceptor", "1e12"}, std::tuple{"2", "Donor", "2e12"}}) {
        const std::string trap = std::string("    Trap") + number + ".";
        levels += trap + "Type=\"" + kind + "\"\n" + trap + "N=" + N + "\n" + trap + "Nr=1e22\n" +
                  trap + "E=0\n" + trap + "Taun=1e-7\n" + trap + "Taup=1e-7\n";
    }
    const std::string device = "# Kovra <SL>\n" + siliconLayer(1, "P", 1e16, 1.0, 200, levels) +
                               siliconLayer(2, "N", 1e16, 1.0, 200, levels) +
                               sweepBeside("0.3", "0.3", "0");
    std::wstring names[5];
    ASSERT_TRUE(run(write("traps.kovra", device), names)) << log;
    const auto equilibrium = rows(narrow(names[0]));
    const auto forward = rows(narrow(names[1]));
    ASSERT_EQ(equilibrium.size(), forward.size());
    int checked = 0;
    for (size_t i = 0; i < forward.size(); ++i) {
        const auto& row = forward[i];
        // f from the one, 1 - f from the other.
        EXPECT_NEAR(row[D_NTAX] / NA + row[D_NTDX] / ND, 1.0, 1e-9) << "at " << row[D_Z] << " um";
        const double ni = std::sqrt(equilibrium[i][D_N] * equilibrium[i][D_P]);
        const double n = row[D_N], p = row[D_P];
        const double one = (n * p - ni * ni) / (tau * (n + ni) + tau * (p + ni));
        if (one > 1e14) {  // away from the neutral ends, where n p - ni^2 is rounding
            EXPECT_NEAR(row[D_RSRH], 2.0 * one, 1e-6 * 2.0 * one) << "at " << row[D_Z] << " um";
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
    EXPECT_TRUE(guide::says(guide::read("docs/device-file.md"),
                            "the charge differs by a fixed +N (the donor-like level holds N more "
                            "positive charge at any occupation)"));
}

}  // namespace
