// The warning about a heterointerface the mesh does not resolve names the
// bias where the potential changed most over the first step; that bias must
// be one of the sweep's own points, not a solve the sweep made on its way
// (the points beside 0 V a dark sweep takes its 0 V row from, or the
// equilibrium when 0 V is no point of the sweep).
#include <cmath>
#include <string>

#include "runFixture.h"

namespace {

struct BiasSweepCase {
    const char* name;
    double start, end, step;  // V
};

const BiasSweepCase SWEEPS[] = {
    {"EndingAtZero", -0.5, 0.0, 0.1},  {"AcrossZero", -0.2, 0.2, 0.1},
    {"BelowZero", -0.5, -0.1, 0.1},    {"AboveZero", 0.1, 0.3, 0.1},
    {"StartingAtZero", 0.0, 0.2, 0.1},
};

// n-6H-SiC on p-Si on an even mesh of 1000 points: too coarse for the
// electrons piled up in front of the spike.
std::string sicOnSilicon(const BiasSweepCase& c)
{
    return "# Kovra <SL>\n[Device]\n    Name=\"sic\"\n"
           "[Layer1]\n    Material=\"6H-SiC\"\n    Thickness=0.1\n    Dopant.Type=\"N\"\n"
           "    Dopant.N=1e18\n"
           "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
           "    Dopant.N=1e16\n"
           "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=" +
           keyValue(c.start) + "\n    Voltage.End=" + keyValue(c.end) +
           "\n    Voltage.Step=" + keyValue(c.step) +
           "\n[Numeric]\n    Numeric.Mesh=\"Uniform\"\n    Numeric.Points=1000\n"
           "[Command]\n    Command.OutDir=\".\"\n";
}

class InterfaceWarningBias : public RunFixture,
                             public ::testing::WithParamInterface<BiasSweepCase> {};

TEST_P(InterfaceWarningBias, NamesABiasOfTheSweep)
{
    warnings = true;
    ASSERT_TRUE(run(write("d.kovra", sicOnSilicon(GetParam())))) << log;
    const size_t warning = log.find("does not resolve the interface");
    ASSERT_NE(warning, std::string::npos) << log;
    const std::string marker = ") at V = ";
    const size_t pos = log.find(marker, warning);
    ASSERT_NE(pos, std::string::npos) << log;
    const double named = std::stod(log.substr(pos + marker.size()));
    bool found = false;
    for (const auto& row : rows(at("simulout_jv.txt"))) {
        found = found || std::fabs(row[0] - named) < 1e-9;
    }
    EXPECT_TRUE(found) << "the warning names " << named << " V, no point of the sweep:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, InterfaceWarningBias, ::testing::ValuesIn(SWEEPS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
