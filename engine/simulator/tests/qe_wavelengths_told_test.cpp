// Every wavelength a quantum-efficiency sweep asks for ends as a row of
// the efficiency file or is named by a warning with its reason: none
// disappears without a word. The device absorbs its longest wavelength so
// weakly, behind an absorbing anode film, that the sweep leaves it out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "caseName.h"
#include "runEntryTestSupport.h"

namespace {

struct QECase {
    const char* name;
    const char* anode;  // the [Anode] section, or empty
};

const QECase QE_CASES[] = {
    {"bare junction", ""},
    {"junction behind an absorbing film",
     "[Anode]\n    Anode.Thickness=0.05\n    Anode.Index.k=1\n    Anode.Index.n=1\n"},
};

class QEWavelengthsTold : public ::testing::TestWithParam<QECase> {};

TEST_P(QEWavelengthsTold, EachIsARowOrNamedInAWarning)
{
    TempFolder scratch;
    const std::string file = std::string("# Kovra <SL>\n") +
                             "[Layer1]\n    Material=\"Si\"\n    Thickness=0.3\n"
                             "    Dopant.Type=\"N\"\n    Dopant.N=1e18\n"
                             "[Layer2]\n    Material=\"Si\"\n    Thickness=2\n"
                             "    Dopant.Type=\"P\"\n    Dopant.N=1e16\n" +
                             GetParam().anode +
                             "[Light]\n    Light.Source=\"EQE\"\n    Light.Start=0.4\n"
                             "    Light.End=1.1\n    Light.Step=0.1\n    Light.Flux=1e17\n"
                             "[Command]\n    Command.OutDir=\"" +
                             kov_toUtf8(scratch.wideFolder()) + "\"\n";
    scratch.write("cell.kovra", file);
    NameBuffers names;
    const RunResult run = runDevice(scratch.wideFile("cell.kovra"), names);
    ASSERT_TRUE(run.ok) << run.console;
    std::vector<double> written;
    for (const std::string& row : dataRows(readText(scratch.wideFile("simulout_qw.txt")))) {
        written.push_back(parseRow(row).at(0));
    }
    std::vector<std::string> warnings;
    for (const std::string& line : splitLines(run.console)) {
        if (line.rfind("[WARNING]", 0) == 0) {
            warnings.push_back(line);
        }
    }
    for (int i = 0; i <= 7; ++i) {
        const double wavelength = 0.4 + 0.1 * i;
        bool isRow = false;
        for (double w : written) {
            isRow = isRow || std::fabs(w - wavelength) < 1e-9;
        }
        if (isRow) {
            continue;
        }
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g um", wavelength);
        bool named = false;
        for (const std::string& line : warnings) {
            named = named || line.find(shown) != std::string::npos;
        }
        EXPECT_TRUE(named) << shown << " is neither a row nor named:\n" << run.console;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, QEWavelengthsTold, ::testing::ValuesIn(QE_CASES),
                         [](const ::testing::TestParamInfo<QECase>& info) {
                             return caseName(info.param.name);
                         });

}  // namespace
