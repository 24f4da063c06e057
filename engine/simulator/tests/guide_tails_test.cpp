// The band tails as the user guide states them: each tail held as ten
// levels at the depths e_k = 0.1 E 1.5^k, of densities G exp(-e_k/E) e_k
// (sqrt(1.5) - 1/sqrt(1.5)), 0.9204 G E in all, each charged by its
// occupation as a trap is (n1 = NC exp(-e_k/kT) for the acceptor-like
// levels, p1 = NV exp(-e_k/kT) for the donor-like ones); one tail too small
// switches both off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

constexpr int SLICES = 10;

double sliceDepth(double E, int k) { return 0.1 * E * std::pow(1.5, k); }

double sliceDensity(double G, double E, int k)
{
    const double r = std::sqrt(1.5);
    const double e = sliceDepth(E, k);
    return G * std::exp(-e / E) * e * (r - 1.0 / r);
}

class GuideTails : public RunFixture {
protected:
    std::vector<std::vector<double>> equilibrium(const std::string& folder,
                                                 const std::string& tails)
    {
        const std::string device =
            "# Kovra <SL>\n[Layer1]\n    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"N\"\n"
            "    Dopant.N=1e16\n" +
            tails + "[Command]\n    Command.OutDir=\".\"\n";
        std::wstring names[5];
        EXPECT_TRUE(run(write(folder + "/tails.kovra", device), names)) << log;
        return rows(narrow(names[0]));
    }
};

TEST_F(GuideTails, TenLevelsHoldTheStatedDensityAndChargeByTheirOccupation)
{
    const std::string reference = guide::read("docs/device-file.md");
    ASSERT_TRUE(guide::says(reference, "in all 0.9204 G E"));
    double total = 0.0;
    for (int k = 0; k < SLICES; ++k) {
        total += sliceDensity(1.0, 1.0, k);
    }
    EXPECT_NEAR(total, 0.9204, 5e-5);

    const double EA = 0.05, ED = 0.06, GA = 1e19, GD = 2e19;
    const auto dist =
        equilibrium("on", "    Urbach.Enable=\"Yes\"\n    Urbach.EA=0.05\n    Urbach.ED=0.06\n"
                          "    Urbach.GA=1e19\n    Urbach.GD=2e19\n");
    ASSERT_GT(dist.size(), 50u);
    for (const auto& row : {dist[dist.size() / 4], dist[dist.size() / 2]}) {
        const double n = row[D_N], p = row[D_P], ni2 = n * p;
        double acceptorLike = 0.0, donorLike = 0.0;
        for (int k = 0; k < SLICES; ++k) {
            const double n1 = SI_NC * std::exp(-sliceDepth(EA, k) / VT300);
            acceptorLike += sliceDensity(GA, EA, k) / (1.0 + p * n1 / ni2);
            const double p1 = SI_NV * std::exp(-sliceDepth(ED, k) / VT300);
            donorLike += sliceDensity(GD, ED, k) / (1.0 + n * p1 / ni2);
        }
        EXPECT_NEAR(row[D_NTAX], acceptorLike, 1e-6 * acceptorLike) << row[D_Z];
        EXPECT_NEAR(row[D_NTDX], donorLike, 1e-6 * donorLike) << row[D_Z];
    }
}

// Urbach.GD = 0 beside an acceptor-like tail: no tail at all, no charge.
TEST_F(GuideTails, OneTailAloneSwitchesBothOff)
{
    const auto dist =
        equilibrium("one", "    Urbach.Enable=\"Yes\"\n    Urbach.EA=0.05\n    Urbach.GA=1e19\n"
                           "    Urbach.GD=0\n");
    ASSERT_GT(dist.size(), 50u);
    for (const auto& row : dist) {
        EXPECT_EQ(row[D_NTAX], 0.0) << row[D_Z];
        EXPECT_EQ(row[D_NTDX], 0.0) << row[D_Z];
    }
    EXPECT_TRUE(guide::says(guide::read("docs/device-file.md"),
                            "both tails are off, and a warning names the key"));
}

}  // namespace
