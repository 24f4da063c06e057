// Materials and their optics as the user guide states them, against runs:
// an alloy's gap mixed from its end members and bowed by the bowing the file
// gives (none of its own), logged with -verbose; the gap kind BandgapType
// gives any material, built-in ones too (1 um of GaP absorbs 2.3 % of 0.54
// um light by the indirect law); and the guide's example index table, whose
// k a layer absorbs by, interpolated between its wavelengths.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "guideRuns.h"

namespace {

using namespace guiderun;

class GuideMaterials : public RunFixture {
protected:
    // A p-n junction of two layers of material with keys, lit by the rows of
    // a spectrum file: a quantum-efficiency sweep whose EQE / IQE is the
    // fraction the stack absorbs. Returns the rows of the sweep.
    std::vector<std::vector<double>> absorbed(const std::string& folder,
                                              const std::string& material, const std::string& keys,
                                              const std::vector<double>& wavelengths)
    {
        std::string spectrum;
        for (double lambda : wavelengths) {
            spectrum += std::to_string(lambda) + "\t1e16\n";
        }
        write(folder + "/spectrum.txt", spectrum);
        std::string device = "# Kovra <SL>\n";
        for (const auto& [number, type, N] :
             {std::tuple{"1", "P", "1e18"}, std::tuple{"2", "N", "1e16"}}) {
            device += std::string("[Layer") + number + "]\n    Material=\"" + material +
                      "\"\n    Thickness=0.5\n    Dopant.Type=\"" + type + "\"\n    Dopant.N=" + N +
                      "\n    Mesh.Points=200\n" + keys;
        }
        device +=
            "[Light]\n    Light.Source=\"spectrum.txt\"\n[Command]\n    Command.OutDir=\".\"\n";
        EXPECT_TRUE(run(write(folder + "/cell.kovra", device))) << log;
        return rows(at(folder + "/simulout_qw.txt"));
    }
};

// In0.53Ga0.47As: x Eg(InAs) + (1 - x) Eg(GaAs) - x (1 - x) b, with the
// built-in 0.354 and 1.42 eV and b = 0 unless the file gives it.
TEST_F(GuideMaterials, AnAlloysGapIsBowedByTheBowingTheFileGives)
{
    const std::string reference = guide::read("docs/device-file.md");
    for (const char* phrase :
         {"which are 0 unless the file gives them", "0.855 eV without a bowing",
          "with 0.736 eV, near its measured 0.74 eV, with `Bandgap.Bowing=0.477`",
          "`[INFO]    [Layer1]:  ND = 1e+16 1/cm3   t = 1 um   Eg = 0.85502 eV ...`"}) {
        EXPECT_TRUE(guide::says(reference, phrase)) << phrase;
    }
    const double x = 0.53;
    verbose = true;
    for (const double b : {0.0, 0.477}) {
        SCOPED_TRACE(b);
        const std::string folder = "bowing" + std::to_string(b);
        const std::string device =
            "# Kovra <SL>\n[Layer1]\n    Material=\"InGaAs\"\n    Composition.x=0.53\n" +
            std::string(b > 0 ? "    Bandgap.Bowing=0.477\n" : "") +
            "    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n"
            "[Command]\n    Command.OutDir=\".\"\n";
        std::wstring names[5];
        ASSERT_TRUE(run(write(folder + "/alloy.kovra", device), names)) << log;
        const double Eg = x * 0.354 + (1 - x) * 1.42 - x * (1 - x) * b;
        EXPECT_NEAR(Eg, b > 0 ? 0.736 : 0.855, 0.0005);
        std::smatch logged;
        ASSERT_TRUE(std::regex_search(
            log, logged, std::regex(R"(\[INFO\]    \[Layer1\]:  ND = .* Eg = ([0-9.]+) eV)")))
            << log;
        EXPECT_NEAR(std::stod(logged[1]), Eg, 1e-5);
        const auto dist = rows(narrow(names[0]));
        ASSERT_FALSE(dist.empty());
        const auto& middle = dist[dist.size() / 2];
        EXPECT_NEAR(middle[D_EC] - middle[D_EV], Eg, 1e-9);
    }
}

// GaP's built-in row marks it direct (Eg 2.26 eV, k0 2, EU 0.01 eV): 1 um
// absorbs all of 0.54 um light. BandgapType="Indirect" gives it the
// indirect law k = k0 x^2 2Eg/E, x = (E - Eg)/Eg, and 1 - exp(-4 pi k d /
// lambda) = 2.3 %.
TEST_F(GuideMaterials, BandgapTypeGivesABuiltInMaterialTheIndirectLaw)
{
    const std::string reference = guide::read("docs/device-file.md");
    ASSERT_TRUE(guide::says(reference, "1 um of GaP absorbs all of 0.54 um light as the table "
                                       "has it, 2.3 % with `BandgapType=\"Indirect\"`"));
    const double lambda = 0.54, Eg = 2.26, k0 = 2.0;
    const double E = 1.239842 / lambda, x = (E - Eg) / Eg;
    ASSERT_GT(E, Eg + 2 * 0.01);  // above the tail of the indirect edge
    const double k = k0 * x * x * 2 * Eg / E;
    const double indirect = 1 - std::exp(-4 * M_PI * k / (lambda * 1e-4) * 1e-4);
    EXPECT_NEAR(indirect, 0.023, 0.0005);

    const auto asTable = absorbed("table", "GaP", "", {lambda});
    ASSERT_EQ(asTable.size(), 1u);
    EXPECT_GT(asTable[0][1] / asTable[0][2], 0.999);
    const auto asIndirect = absorbed("indirect", "GaP", "    BandgapType=\"Indirect\"\n", {lambda});
    ASSERT_EQ(asIndirect.size(), 1u);
    EXPECT_NEAR(asIndirect[0][1] / asIndirect[0][2], indirect, 1e-6);
}

// The guide's example .nk file, as written there, gives the layers its k:
// interpolated linearly between its wavelengths, its last one beyond them,
// and no band-edge law (GaAs's gap, 0.873 um, absorbs nothing at 0.95 um of
// itself).
TEST_F(GuideMaterials, TheExampleIndexTableIsTheKTheLayersAbsorbBy)
{
    const std::string table =
        guide::codeBlockAfter(guide::read("docs/device-file.md"), "For example (`GaAs.nk`");
    ASSERT_FALSE(table.empty());
    write("nk/GaAs.nk", table);
    std::vector<double> wavelength, k;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') {
            std::istringstream fields(line);
            double w = 0, n = 0, kk = 0;
            fields >> w >> n >> kk;
            wavelength.push_back(w);
            k.push_back(kk);
        }
    }
    ASSERT_EQ(wavelength.size(), 5u);
    const auto kAt = [&](double lambda) {
        if (lambda >= wavelength.back()) {
            return k.back();
        }
        size_t i = 1;
        while (wavelength[i] < lambda) {
            ++i;
        }
        const double t = (lambda - wavelength[i - 1]) / (wavelength[i] - wavelength[i - 1]);
        return k[i - 1] + t * (k[i] - k[i - 1]);
    };
    const std::vector<double> lambdas = {0.7, 0.85, 0.95};
    const auto qe = absorbed("nk", "GaAs", "    Index.File=\"GaAs.nk\"\n", lambdas);
    ASSERT_EQ(qe.size(), lambdas.size()) << log;
    for (const auto& row : qe) {
        const double alpha = 4 * M_PI * kAt(row[0]) / (row[0] * 1e-4);  // 1/cm
        const double expected = 1 - std::exp(-alpha * 1e-4);
        ASSERT_GT(row[2], 0.0) << row[0];
        EXPECT_NEAR(row[1] / row[2], expected, 1e-6) << row[0] << " um";
    }
}

}  // namespace
