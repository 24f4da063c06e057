// Distribution files of a run with full saving are numbered after the state
// they hold: 1 is the equilibrium and sweep row i (from 1) is number i + 1,
// whatever order the sweep solved its rows in (a sweep across 0 V solves
// downwards from 0 V first, a lit one solves 0 V twice) and whatever
// auxiliary solves it made on the way (the points beside 0 V a dark sweep
// takes its 0 V row from). Each file's header must name its row's bias or
// wavelength, and no file may lie beyond the sweep's rows.
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "runFixture.h"

namespace {

struct SweepShape {
    const char* name;
    double start, end, step;  // V
    bool lit;                 // AM1.5 light on the sweep
    bool wavelengths;         // a quantum-efficiency sweep at 0 V instead
};

const SweepShape SHAPES[] = {
    {"DarkAcrossZero", -0.1, 0.1, 0.1, false, false},
    {"DarkEndingAtZero", -0.2, 0.0, 0.1, false, false},
    {"DarkStartingAtZero", 0.0, 0.2, 0.1, false, false},
    {"DarkBelowZero", -0.3, -0.1, 0.1, false, false},
    {"DarkAboveZero", 0.1, 0.3, 0.1, false, false},
    {"LitAcrossZero", -0.2, 0.2, 0.1, true, false},
    {"LitEndingAtZero", -0.2, 0.0, 0.1, true, false},
    {"LitStartingAtZero", 0.0, 0.2, 0.1, true, false},
    {"LitBelowZero", -0.3, -0.1, 0.1, true, false},
    {"Wavelengths", 0.0, 0.0, 0.0, false, true},
};

std::string siliconJunction(const SweepShape& s)
{
    std::string text = "# Kovra <SL>\n[Device]\n    Name=\"pn\"\n"
                       "[Layer1]\n    Material=\"Si\"\n    Thickness=0.2\n    Dopant.Type=\"N\"\n"
                       "    Dopant.N=1e18\n"
                       "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
                       "    Dopant.N=1e16\n";
    if (s.wavelengths) {
        text += "[Voltage]\n    Voltage.Source=\"None\"\n"
                "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.4\n    Light.End=0.6\n"
                "    Light.Step=0.1\n    Light.Flux=1e17\n";
    } else {
        text += "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=" + keyValue(s.start) +
                "\n    Voltage.End=" + keyValue(s.end) + "\n    Voltage.Step=" + keyValue(s.step) +
                "\n";
        if (s.lit) {
            text += "[Light]\n    Light.Source=\"AM1.5\"\n";
        }
    }
    return text + "[Numeric]\n    Numeric.SaveFull=\"Yes\"\n[Command]\n    Command.OutDir=\".\"\n";
}

// The number after "key = " in a file's header; NaN without one.
double headerValue(const std::string& text, const std::string& key)
{
    const size_t at = text.find("# " + key + " = ");
    if (at == std::string::npos) {
        return std::nan("");
    }
    return std::stod(text.substr(at + key.size() + 5));
}

class DistNumbering : public RunFixture, public ::testing::WithParamInterface<SweepShape> {
protected:
    // Every distribution file of the run by its number.
    std::map<int, std::string> distFiles() const
    {
        std::map<int, std::string> files;
        const std::regex name("simulout_dist_([0-9]+)\\.txt");
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            std::smatch m;
            const std::string file = entry.path().filename().string();
            if (std::regex_match(file, m, name)) {
                files[std::stoi(m[1].str())] = entry.path().string();
            }
        }
        return files;
    }
};

TEST_P(DistNumbering, EveryFileHoldsTheRowOfItsNumber)
{
    const SweepShape& s = GetParam();
    ASSERT_TRUE(run(write("d.kovra", siliconJunction(s)))) << log;
    const std::string sweepFile = s.wavelengths ? "simulout_qw.txt" : "simulout_jv.txt";
    const std::string key = s.wavelengths ? "Wavelength" : "Voltage";
    const auto sweepRows = rows(at(sweepFile));
    ASSERT_GE(sweepRows.size(), 3u) << log;
    const auto files = distFiles();

    ASSERT_TRUE(files.count(1)) << "no equilibrium file";
    EXPECT_NEAR(headerValue(read(files.at(1)), "Voltage"), 0.0, 1e-9);
    for (size_t i = 0; i < sweepRows.size(); ++i) {
        const int number = static_cast<int>(i) + 2;
        ASSERT_TRUE(files.count(number)) << "no file for row " << i + 1;
        const std::string text = read(files.at(number));
        EXPECT_NEAR(headerValue(text, key), sweepRows[i][0], 1e-6)
            << "file " << number << " holds another " << key;
        if (!s.wavelengths) {
            const double J = sweepRows[i][1];
            const size_t at = text.find("Current = ");
            ASSERT_NE(at, std::string::npos) << "file " << number;
            EXPECT_NEAR(std::stod(text.substr(at + 10)), J, 1e-5 * std::fabs(J) + 1e-15)
                << "file " << number << " holds another current";
        }
    }
    for (const auto& [number, file] : files) {
        EXPECT_LE(number, static_cast<int>(sweepRows.size()) + 1) << file << " is no row";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DistNumbering, ::testing::ValuesIn(SHAPES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
