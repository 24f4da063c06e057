// The models as the user guide states them, each checked against whole runs
// through their closed forms: the trap level counted from the layer's
// intrinsic level, the temperature law of the band densities (gap and
// mobilities held at their 300 K values), the thermionic current of a
// Schottky contact, and the capacitance written as dQ/dV of the charge
// written beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

// Columns of the input data on the mesh (written with -debug).
enum Input { I_EG = 1, I_NC = 3, I_NV = 4, I_NI = 5, I_MOBN = 6, I_MOBP = 7 };

class GuideModels : public RunFixture {
protected:
    // A run with the debug flag, which adds the input data on the mesh.
    bool runDebug(const std::string& device)
    {
        static wchar_t buffers[5][EK_FILENAME_SIZE];
        const std::wstring file(device.begin(), device.end());
        ::testing::internal::CaptureStdout();
        const bool ok = ek_simulate(file.c_str(), true, false, false, nullptr, true, buffers[0],
                                    buffers[1], buffers[2], buffers[3], buffers[4], nullptr);
        log = ::testing::internal::GetCapturedStdout();
        return ok;
    }
};

// A trap 0.25 eV from the intrinsic level, the dopant level's own
// recombination made negligible beside it; the long lifetime on the side of
// the band the level is nearer, so that its place sets the rate.
std::string trapKeys(const char* kind, const std::string& taun, const std::string& taup)
{
    return std::string("    Dopant.Taun=1000\n    Dopant.Taup=1000\n    Trap1.Type=\"") + kind +
           "\"\n    Trap1.N=1e12\n    Trap1.Nr=1e22\n    Trap1.E=0.25\n    Trap1.Taun=" + taun +
           "\n    Trap1.Taup=" + taup + "\n";
}

// The SRH rate of the distribution at a forward bias is the trap's, with
// n1 = ni exp(E/kT) and p1 = ni exp(-E/kT) for an acceptor-like trap E
// above the intrinsic level Ei of the layer, n1 = ni exp(-E/kT) and p1 = ni
// exp(E/kT) for a donor-like one E below it: counted from Ei, not from
// midgap (Ec + Ev)/2, which lies 12.8 meV above Ei in silicon and would put
// the rate percents away.
TEST_F(GuideModels, TrapEnergyIsCountedFromTheIntrinsicLevel)
{
    ASSERT_TRUE(guide::says(guide::read("docs/device-file.md"),
                            "12.8 meV below it in silicon and about 38 meV above it in GaAs. A "
                            "donor-like trap sits E below Ei, an acceptor-like trap E above it."));
    for (const auto& [kind, side, tn, tp] :
         {std::tuple{"Acceptor", 1.0, "1e-8", "3e-7"}, std::tuple{"Donor", -1.0, "3e-7", "1e-8"}}) {
        SCOPED_TRACE(kind);
        const std::string device =
            "# Kovra <SL>\n" + siliconLayer(1, "P", 1e16, 1.0, 200, trapKeys(kind, tn, tp)) +
            siliconLayer(2, "N", 1e16, 1.0, 200, trapKeys(kind, tn, tp)) +
            "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.3\n    Voltage.Step=0.1\n"
            "[Command]\n    Command.OutDir=\".\"\n";
        std::wstring names[5];
        ASSERT_TRUE(run(write(std::string(kind) + "/trap.kovra", device), names)) << log;
        // ni from the equilibrium, where n p = ni^2 at every point.
        const auto equilibrium = rows(narrow(names[0]));
        ASSERT_FALSE(equilibrium.empty());
        const double ni = std::sqrt(equilibrium[10][D_N] * equilibrium[10][D_P]);
        const double Vt = thermalVoltage(300);
        EXPECT_NEAR(ni, std::sqrt(SI_NC * SI_NV) * std::exp(-SI_EG / (2 * Vt)), 1e-9 * ni);

        const double factor = 1.0 / (1.0 + 1e12 / 1e22);  // the trap's 1/(1 + N/Nr)
        const double E = side * 0.25 * factor, taun = std::stod(tn) * factor,
                     taup = std::stod(tp) * factor;
        auto srh = [&](double n, double p, double shift) {
            const double n1 = ni * std::exp((E + shift) / Vt);
            const double p1 = ni * std::exp(-(E + shift) / Vt);
            return (n * p - ni * ni) / (taup * (n + n1) + taun * (p + p1));
        };
        // Ei - (Ec + Ev)/2 = (kT/2) ln(NV/NC).
        const double midgapShift = 0.5 * Vt * std::log(SI_NV / SI_NC);
        EXPECT_NEAR(midgapShift, -0.0128, 0.0001);

        int checked = 0;
        for (const auto& row : rows(narrow(names[1]))) {
            const double R = row[D_RSRH];
            if (!(R > 1e14)) {
                continue;  // the neutral ends, where the rate is near the rounding of n p - ni^2
            }
            EXPECT_NEAR(R, srh(row[D_N], row[D_P], 0.0), 1e-6 * R);
            EXPECT_GT(std::fabs(srh(row[D_N], row[D_P], -midgapShift) / R - 1.0), 1e-3);
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// The band densities scale as (T/300)^1.5; the gap and the mobilities
// keep their 300 K values at every temperature (a temperature sweep gives
// Eg(T) and mu(T) as keys of its own), and ni follows from them.
TEST_F(GuideModels, TemperatureScalesTheBandDensitiesOnly)
{
    for (const double T : {200.0, 300.0, 400.0}) {
        const std::string device = "# Kovra <SL>\n[Device]\n    Temperature=" + std::to_string(T) +
                                   "\n" + siliconLayer(1, "N", 1e16, 1.0, 200) +
                                   "[Command]\n    Command.OutDir=\".\"\n";
        ASSERT_TRUE(runDebug(write("temperature.kovra", device))) << log;
        const auto input = rows(at("simulout_input.txt"));
        ASSERT_FALSE(input.empty());
        const double scale = std::pow(T / 300.0, 1.5);
        for (const auto& row : {input.front(), input.back()}) {
            EXPECT_NEAR(row[I_NC], SI_NC * scale, 1e-9 * SI_NC * scale) << T << " K";
            EXPECT_NEAR(row[I_NV], SI_NV * scale, 1e-9 * SI_NV * scale) << T << " K";
            EXPECT_NEAR(row[I_EG], SI_EG, 1e-12) << T << " K";
            EXPECT_NEAR(row[I_MOBN], SI_MOBN, 1e-9) << T << " K";
            EXPECT_NEAR(row[I_MOBP], SI_MOBP, 1e-9) << T << " K";
            const double ni =
                std::sqrt(SI_NC * SI_NV) * scale * std::exp(-SI_EG / (2 * thermalVoltage(T)));
            EXPECT_NEAR(row[I_NI], ni, 1e-9 * ni) << T << " K";
        }
    }
}

// Behind a Schottky barrier Phi the electron flux into the metal is
// Rn (n - n0) with n0 = NC exp(-Phi/kT): in reverse bias the current
// saturates at q Rn NC exp(-Phi/kT), an effective Richardson constant
// A* = q Rn NC / T^2. A low velocity keeps the drift and diffusion through
// the depletion region from limiting it; NC carries its (T/300)^1.5.
TEST_F(GuideModels, SchottkyCurrentIsThermionicEmission)
{
    const double phi = 0.45, Rn = 1e3;
    for (const double T : {300.0, 400.0}) {
        const std::string device =
            "# Kovra <SL>\n[Device]\n    Temperature=" + std::to_string(T) + "\n" +
            siliconLayer(1, "N", 1e16, 1.0, 200, "    Dopant.Taun=1000\n    Dopant.Taup=1000\n") +
            "[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=0.45\n    Anode.Rn=1e3\n"
            "    Anode.Rp=1e-4\n"
            "[Voltage]\n    Voltage.Start=-0.4\n    Voltage.End=0\n    Voltage.Step=0.1\n"
            "[Command]\n    Command.OutDir=\".\"\n";
        ASSERT_TRUE(run(write("schottky.kovra", device))) << log;
        const double Vt = thermalVoltage(T);
        const double NC = SI_NC * std::pow(T / 300.0, 1.5);
        const double Js = Q * Rn * NC * std::exp(-phi / Vt);
        if (T == 300.0) {
            // The default Rn = 1e7 cm/s stands for A* = 498 A/cm2/K2.
            EXPECT_NEAR(Q * 1e7 * NC / (T * T), 498.0, 1.0);
        }
        int checked = 0;
        for (const auto& row : rows(at("simulout_jv.txt"))) {
            if (row[0] > -0.05) {
                continue;
            }
            const double expected = Js * (1.0 - std::exp(row[0] / Vt));
            EXPECT_NEAR(std::fabs(row[1]), expected, 2e-3 * expected)
                << T << " K, " << row[0] << " V";
            ++checked;
        }
        EXPECT_EQ(checked, 4) << T << " K";
    }
}

// The C-V file writes C as the quasi-static difference quotient of the Q
// column it writes beside it: central between the neighbouring points,
// forward at the first and backward at the last, as a magnitude.
TEST_F(GuideModels, CapacitanceIsTheSlopeOfTheWrittenCharge)
{
    const std::string device = "# Kovra <SL>\n" + siliconLayer(1, "P", 1e19, 0.5, 200) +
                               siliconLayer(2, "N", 1e16, 2.0, 200) +
                               "[Voltage]\n    Voltage.Start=-1\n    Voltage.End=0.2\n"
                               "    Voltage.Step=0.05\n[Command]\n    Command.OutDir=\".\"\n";
    ASSERT_TRUE(run(write("cv.kovra", device))) << log;
    const auto cv = rows(at("simulout_cv.txt"));
    ASSERT_EQ(cv.size(), 25u);
    for (size_t i = 0; i < cv.size(); ++i) {
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i + 1 == cv.size() ? i : i + 1;
        const double slope = std::fabs((cv[b][1] - cv[a][1]) / (cv[b][0] - cv[a][0]));
        EXPECT_NEAR(cv[i][2], slope, 1e-7 * slope) << "at " << cv[i][0] << " V";
        EXPECT_GT(cv[i][2], 0.0);
    }
    // The charge is the depletion charge of one side, growing with the
    // reverse bias.
    EXPECT_GT(std::fabs(cv.front()[1]), std::fabs(cv.back()[1]));
}

// Index.k of a layer without an index table is the prefactor k0 of the
// band-edge law the guide gives: with E = 1.239842/lambda and
// x = (E - Eg)/Eg, k = k0 sqrt(x) 2Eg/E for a direct gap and k0 x^2 2Eg/E
// for an indirect one; below Eg + EU/2 (direct) or Eg + 2EU (indirect) an
// exponential tail k = kEdge exp((E - Eg)/EU) 2Eg/E that meets the law
// there, EU being Urbach.EA even with the tails off; alpha = 4 pi k /
// lambda. The fraction a quantum-efficiency sweep absorbs, EQE / IQE, is
// 1 - exp(-alpha d) over the whole stack d (the guide's example: 21 um of
// silicon with k0 = 0.05 absorbs 23.9 % at 1.0 um, where a constant k of
// 0.05 would absorb 98 %).
TEST_F(GuideModels, IndexKIsThePrefactorOfTheBandEdgeLaw)
{
    const struct {
        const char* material;
        bool direct;
        double Eg, EU;                // eV
        double front, back;           // um
        double phi;                   // eV: the front is at flat band
        std::vector<double> lambdas;  // um: above the edge and in the tail
    } cases[] = {
        {"Si", false, 1.12, 0.02, 0.5, 20.5, 1.06, {0.9, 1.0, 1.05, 1.09, 1.1}},
        {"GaAs", true, 1.42, 0.015, 0.5, 5.5, 1.36, {0.6, 0.8, 0.86, 0.872, 0.874}},
    };
    const double k0 = 0.05;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        const std::string keys =
            "    Index.k=0.05\n    Urbach.EA=" + std::to_string(c.EU) + "\n    Mesh.Points=400\n";
        auto layer = [&](int number, const char* type, double N, double thickness) {
            return "[Layer" + std::to_string(number) + "]\n    Material=\"" + c.material +
                   "\"\n    Thickness=" + std::to_string(thickness) + "\n    Dopant.Type=\"" +
                   type + "\"\n    Dopant.N=" + std::to_string(N) + "\n" + keys;
        };
        std::string sweep;
        for (double lambda : c.lambdas) {
            sweep += std::to_string(lambda) + "\t1e16\n";
        }
        const std::string folder = c.material;
        write(folder + "/spectrum.txt", sweep);
        const std::string device =
            "# Kovra <SL>\n" + layer(1, "P", 1e18, c.front) + layer(2, "N", 1e16, c.back) +
            "[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=" + std::to_string(c.phi) +
            "\n    Anode.Rn=10\n    Anode.Rp=10\n[Light]\n    Light.Source=\"spectrum.txt\"\n"
            "[Command]\n    Command.OutDir=\".\"\n";
        ASSERT_TRUE(run(write(folder + "/cell.kovra", device))) << log;
        const auto qe = rows(at(folder + "/simulout_qw.txt"));
        ASSERT_EQ(qe.size(), c.lambdas.size()) << log;
        int tail = 0;
        for (const auto& row : qe) {
            const double lambda = row[0];
            const double E = 1.239842 / lambda;
            const double x = (E - c.Eg) / c.Eg;
            const double edge = c.Eg + (c.direct ? c.EU / 2 : 2 * c.EU);
            double k = 0.0;
            if (E >= edge) {
                k = k0 * (c.direct ? std::sqrt(x) : x * x) * 2 * c.Eg / E;
            } else {
                const double xe = (edge - c.Eg) / c.Eg;
                const double kEdge =
                    k0 * (c.direct ? std::sqrt(xe) : xe * xe) * std::exp(-(edge - c.Eg) / c.EU);
                k = kEdge * std::exp((E - c.Eg) / c.EU) * 2 * c.Eg / E;
                ++tail;
            }
            const double alpha = 4 * M_PI * k / (lambda * 1e-4);  // 1/cm
            const double absorbed = 1 - std::exp(-alpha * (c.front + c.back) * 1e-4);
            ASSERT_GT(row[2], 0.0) << lambda;
            EXPECT_NEAR(row[1] / row[2], absorbed, 1e-6 * absorbed) << lambda << " um";
        }
        EXPECT_GE(tail, 1);
    }
}

// Dopant.E = 0 puts the level at the band edge, which is not full
// ionisation: N+ = N / (1 + n/NC) for a donor (F = 1), so in the neutral
// bulk n = N+ = NC/2 (sqrt(1 + 4N/NC) - 1). The guide's figures: 0.97 of
// silicon's donors at 1e18, 0.85 of GaAs's at 1e17 and 0.38 at 2e18.
TEST_F(GuideModels, ADopantAtTheBandEdgeIsNotFullyIonised)
{
    const struct {
        const char* material;
        double NC;  // 1/cm3
        double N;
        double guide;  // the ionised fraction the guide gives
    } cases[] = {
        {"Si", SI_NC, 1e18, 0.97},
        {"GaAs", 4.7e17, 1e17, 0.85},
        {"GaAs", 4.7e17, 2e18, 0.38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " " + std::to_string(c.N));
        const std::string folder = std::string(c.material) + std::to_string(c.N);
        const std::string device =
            "# Kovra <SL>\n[Layer1]\n    Material=\"" + std::string(c.material) +
            "\"\n    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=" + std::to_string(c.N) +
            "\n    Dopant.E=0\n[Command]\n    Command.OutDir=\".\"\n";
        std::wstring names[5];
        ASSERT_TRUE(run(write(folder + "/device.kovra", device), names)) << log;
        const auto dist = rows(narrow(names[0]));
        ASSERT_GT(dist.size(), 10u);
        const auto& middle = dist[dist.size() / 2];
        const double n = c.NC / 2 * (std::sqrt(1 + 4 * c.N / c.NC) - 1);
        EXPECT_NEAR(middle[D_N], n, 1e-4 * n);
        EXPECT_NEAR(middle[D_NDX] / c.N, 1 / (1 + n / c.NC), 1e-4);
        EXPECT_NEAR(middle[D_NDX] / c.N, c.guide, 0.005);
    }
}

// The figures the runs above confirm stand in the guide as they check them.
TEST(GuideModelFigures, StandInTheGuide)
{
    const std::string reference = guide::read("docs/device-file.md");
    for (const char* phrase :
         {"scales NC and NV of every layer as (T/300)^1.5",
          "(0.97 for Si at 1e18, 0.85 for GaAs at 1e17, 0.38 for GaAs at 2e18",
          "(498 A/cm2/K2 for silicon at the default Rn = 1e7 cm/s",
          "absorb 1 - exp(-alpha d) = 23.9 % at 1.0 um (k = 0.00103, alpha = 130 /cm)"}) {
        EXPECT_TRUE(guide::says(reference, phrase)) << phrase;
    }
    // 21 um of silicon, k0 = 0.05, at 1.0 um by the indirect law.
    const double E = 1.239842, x = (E - SI_EG) / SI_EG;
    const double k = 0.05 * x * x * 2 * SI_EG / E, alpha = 4 * M_PI * k / 1e-4;
    EXPECT_NEAR(k, 0.00103, 0.000005);
    EXPECT_NEAR(alpha, 130, 0.5);
    EXPECT_NEAR(1 - std::exp(-alpha * 21e-4), 0.239, 0.0005);
}

}  // namespace
