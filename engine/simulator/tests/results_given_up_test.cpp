// A run names every result file it gives up and why, and a run whose
// result holds nothing a result file takes fails: monochromatic light of
// the largest flux the file accepts (1e28 photons/cm2/s, some 4e9 W/cm2)
// generates carriers and currents beyond every range of the files.
#include <filesystem>
#include <string>

#include "runFixture.h"

namespace {

class ResultsGivenUp : public RunFixture {
protected:
    std::string junction(const std::string& light)
    {
        return write("cell.kovra",
                     "# Kovra <SL>\n"
                     "[Device]\n    Name=\"flooded\"\n"
                     "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"N\"\n"
                     "    Dopant.N=1e18\n    Mesh.Points=50\n"
                     "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
                     "    Dopant.N=1e16\n    Mesh.Points=50\n"
                     "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n"
                     "    Voltage.End=0.2\n    Voltage.Step=0.1\n"
                     "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.5\n"
                     "    Light.Flux=" +
                         light +
                         "\n"
                         "[Command]\n    Command.OutDir=\".\"\n");
    }
};

TEST_F(ResultsGivenUp, EveryFileGivenUpIsNamedAndARunWithoutItsResultFails)
{
    warnings = true;
    EXPECT_FALSE(run(junction("1e28")));
    // Each file the run gives up, by name, with the value at fault.
    for (const std::string& file : {at("simulout_dist_1.txt"), at("simulout_jv.txt")}) {
        EXPECT_NE(log.find("\"" + file + "\" not written ("), std::string::npos) << file << "\n"
                                                                                 << log;
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_NE(log.find("\"" + at("simulout_dist_1.txt") + "\" not written (Gop (1/cm3/s) = "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"" + at("simulout_jv.txt") + "\" not written (J (A/cm2) = "),
              std::string::npos)
        << log;
    // No figures are read off a J-V characteristic that is not there, and
    // no warning speaks of one.
    EXPECT_NE(log.find("[WARNING] no photovoltaic figures: the J-V characteristic was not "
                       "written (said above)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("over the whole J-V characteristic"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR]   the run has no result: the J-V characteristic "
                       "(simulout_jv.txt) was not written"),
              std::string::npos)
        << log;

    // The same run under a flux the files take has its results.
    std::wstring names[5];
    ASSERT_TRUE(run(junction("1e17"), names)) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(at("simulout_jv.txt")));
}

}  // namespace
