// A wavelength sweep whose step is the whole range End - Start asks for the
// two wavelengths Start and End. The difference End - Start carries the
// rounding of the two decimals (0.6 - 0.5 is 0.0999...98 um), so a step
// written as that difference must still fit, and the grid must end on End
// itself; a step truly beyond the range stays refused.
#include <cmath>
#include <sstream>
#include <string>

#include "ElecSweep.h"
#include "ekLimits.h"
#include "runFixture.h"
#include "simulatorFixture.h"

namespace {

struct WavelengthRange {
    double start, end, step;  // um
    int points;               // 0: refused
};

// Ranges whose step is End - Start or divides it, across the accepted
// wavelengths (to the largest, 10 um, where the rounding is largest), and
// steps beyond the range by more than rounding.
const WavelengthRange RANGES[] = {
    {0.5, 0.6, 0.1, 2},  {0.1, 0.3, 0.2, 2},     {0.7, 0.9, 0.2, 2},       {1.1, 1.2, 0.1, 2},
    {0.3, 0.7, 0.4, 2},  {9.9, 10.0, 0.1, 2},    {0.7, 0.9, 0.1, 3},       {0.4, 0.7, 0.1, 4},
    {0.5, 0.6, 0.11, 0}, {9.9, 10.0, 0.1001, 0}, {0.1, 0.3, 0.2000001, 0},
};

std::string rangeName(const testing::TestParamInfo<WavelengthRange>& info)
{
    std::ostringstream name;
    name.precision(10);
    name << "From" << info.param.start << "To" << info.param.end << "By" << info.param.step;
    std::string s = name.str();
    for (char& c : s) {
        if (c == '.') {
            c = '_';
        }
    }
    return s;
}

class WavelengthRangeTest : public SimulatorFixture,
                            public testing::WithParamInterface<WavelengthRange> {};

TEST_P(WavelengthRangeTest, StepOfTheWholeRangeFits)
{
    const WavelengthRange& r = GetParam();
    EXPECT_EQ(ekLimits::wavelengthStepFits(r.start, r.end, r.step), r.points > 0);
    addLayer(L"Si", 1.0, 0x20, 1e16);
    const bool set = sim.setLightEQE(&device, r.start, r.end, r.step, 1e17);
    if (r.points == 0) {
        EXPECT_FALSE(set);
        EXPECT_NE(lastMessage().find(L"invalid wavelength range"), std::wstring::npos)
            << lastMessage();
        return;
    }
    ASSERT_TRUE(set) << lastMessage();
    const ElecSweep* light = sim.getSweepLight();
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->getPoints(), r.points);
    EXPECT_EQ(light->getData(0, 0), r.start);
    EXPECT_EQ(light->getData(0, r.points - 1), r.end);
}

INSTANTIATE_TEST_SUITE_P(Ranges, WavelengthRangeTest, testing::ValuesIn(RANGES), rangeName);

// Through the device-file reader and the engine alike: a silicon diode
// swept over 0.5 and 0.6 um by 0.1 um runs and writes both wavelengths.
class WavelengthRangeRun : public RunFixture {};

TEST_F(WavelengthRangeRun, DeviceFileWithAStepOfTheWholeRangeRuns)
{
    const std::string device =
        "# Kovra <SL>\n[Device]\n    Name=\"pn\"\n"
        "[Layer1]\n    Material=\"Si\"\n    Thickness=0.2\n    Dopant.Type=\"N\"\n"
        "    Dopant.N=1e18\n"
        "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
        "    Dopant.N=1e16\n"
        "[Voltage]\n    Voltage.Source=\"None\"\n"
        "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.5\n    Light.End=0.6\n"
        "    Light.Step=0.1\n    Light.Flux=1e17\n"
        "[Command]\n    Command.OutDir=\".\"\n";
    warnings = true;
    ASSERT_TRUE(run(write("d.kovra", device))) << log;
    EXPECT_EQ(log.find("Light.Step"), std::string::npos) << log;
    const auto wavelengths = rows(at("simulout_qw.txt"));
    ASSERT_EQ(wavelengths.size(), 2u) << log;
    EXPECT_NEAR(wavelengths[0][0], 0.5, 1e-9);
    EXPECT_NEAR(wavelengths[1][0], 0.6, 1e-9);
}

}  // namespace
