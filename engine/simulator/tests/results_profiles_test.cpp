// The diagnostic profiles of debug runs: potentials, charges and flux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ekSimulator.h"
#include "nucore.h"
#include "resultTestSupport.h"
#include "simulatorDevice.h"

namespace {

class ResultsProfiles : public ::testing::Test {
protected:
    TempFolder scratch;
    SimulatorDevice d;

    // Every test starts from one silicon layer whose arrays are filled with fixed normalised
    // values, so the expected rows below are those constants times the normalisation scales; the
    // 60 here, in the fill loop and in each expected row count must change together.
    void SetUp() override
    {
        ASSERT_TRUE(d.build({{L"Si", 0x10, 1e16, 1.0, 60}})) << d.sigma.message;
        d.sim->setPath(L"/data/cell.kovra", scratch.wideFolder().c_str(),
                       scratch.wideFile("simulog.txt").c_str());
        // Values are stored normalised: the save methods scale them to the physical units named in
        // each header.
        const ekSolutionArrays& s = d.sim->getMesh().sol;
        const ekMaterialArrays& m = d.sim->getMesh().mat;
        for (int i = 0; i < 60; ++i) {
            s.V[i] = 0.1 * i, s.Vn[i] = 1.0, s.Vp[i] = -1.0;
            s.Q[i] = 2.0, s.Qssp[i] = 3.0, s.Qspi[i] = 4.0;
            m.polTotal[i] = 5.0;
            m.photonFlux[i] = 6.0, m.Gop[i] = 7.0;
        }
    }

    // The rows of a profile file after checking its header.
    std::vector<std::vector<double>> rows(const char* name, const char* columns)
    {
        const std::string text = readText(scratch.wideFile(name));
        const std::vector<std::string> lines = splitLines(text);
        EXPECT_EQ(lines[0], "# Kovra <DG>");
        // The column line must sit between two lone "#" lines, which closes the header block.
        EXPECT_NE(text.find(std::string("#\n") + columns + "\n#\n"), std::string::npos) << text;
        std::vector<std::vector<double>> values;
        for (const std::string& row : dataRows(text)) {
            values.push_back(parseRow(row));
        }
        return values;
    }
};

TEST_F(ResultsProfiles, PotentialFileNameFollowsTheTag)
{
    ASSERT_TRUE(d.sim->savePotential(ekSimulator::TAG_EE));
    ASSERT_TRUE(d.sim->savePotential(ekSimulator::TAG_EN));
    // At row 10 the stored V is 0.1 * 10 = 1.0, so the file gives Vt volts, and Vn = 1.0 and Vp =
    // -1.0 give Vt and -Vt.
    const double Vt = d.sim->getNorm().Vt;
    for (const char* name : {"simulout_potentialeqm.txt", "simulout_potential.txt"}) {
        const auto r = rows(name, "# z (um)\tV (V)\tVn (V)\tVp (V)");
        ASSERT_EQ(r.size(), 60u) << name;
        // Exact equality holds only while the writer multiplies by the same scale factors the test
        // reads from getNorm().
        EXPECT_EQ(r[10], (std::vector<double>{d.sim->getMesh().sol.z[10] * d.sim->getNorm().length,
                                              0.1 * 10 * Vt, Vt, -Vt}));
    }
}

TEST_F(ResultsProfiles, ChargeAndFluxInPhysicalUnits)
{
    ASSERT_TRUE(d.sim->saveCharge());
    ASSERT_TRUE(d.sim->saveFlux());
    const ekNormalisation& u = d.sim->getNorm();
    const auto charge =
        rows("simulout_charge.txt",
             "# z (um)\tV (V)\tQ (mC/cm3)\tQpol (mC/cm3)\tQssp (mC/cm2)\tQspi (mC/cm2)");
    ASSERT_EQ(charge.size(), 60u);
    // The factor 1000 turns the coulomb scale into the millicoulombs the header names, for both
    // volume and sheet charges.
    EXPECT_EQ(charge[0][2], 2.0 * (1000.0 * u.volumeCharge));
    EXPECT_EQ(charge[0][3], 5.0 * (1000.0 * u.volumeCharge));
    EXPECT_EQ(charge[0][4], 3.0 * (1000.0 * u.sheetCharge));
    EXPECT_EQ(charge[0][5], 4.0 * (1000.0 * u.sheetCharge));
    const auto flux = rows("simulout_flux.txt", "# z (um)\tFlux (1/cm2/s)\tGop (1/cm3/s)");
    ASSERT_EQ(flux.size(), 60u);
    EXPECT_EQ(flux[59][1], 6.0 * u.photonFlux);
    EXPECT_EQ(flux[59][2], 7.0 * 1e16);
}

TEST_F(ResultsProfiles, AnUnwritableFileIsAnError)
{
    // A folder under the output file's name makes the open fail without any permission change.
    std::filesystem::create_directory(scratch.folder() / "simulout_flux.txt");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(d.sim->saveFlux());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("[ERROR]   cannot open file \"" +
                 kov_toUtf8(scratch.wideFile("simulout_flux.txt")) + "\": not a regular file\n"),
        std::string::npos)
        << out;
    // The failure is counted in sigma as well as printed on stdout.
    EXPECT_EQ(d.sigma.err, 1);
}

}  // namespace
