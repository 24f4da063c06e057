// The log file of a run holds every line the run printed, the lines of the
// device file's reading included, although the log is named only once the
// output folder is known.
#include <gtest/gtest.h>

#include <string>

#include "caseName.h"
#include "runEntryTestSupport.h"

namespace {

struct LogCase {
    const char* name;
    bool verbose;
    // Keys of the first layer that make the reading say something.
    const char* layerKeys;
};

// A changed value warns while the file is read; verbose output adds the
// lines of the loading itself.
const LogCase LOG_CASES[] = {
    {"changed value warning", false, "    Mesh.Points=100000\n"},
    {"changed value warning verbose", true, "    Mesh.Points=100000\n"},
    {"plain verbose run", true, ""},
};

class RunLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(RunLog, TheLogHoldsEveryLineTheConsoleShowed)
{
    const LogCase& c = GetParam();
    TempFolder scratch;
    std::string file = "# Kovra <SL>\n"
                       "[Layer1]\n"
                       "    Material=\"Si\"\n"
                       "    Thickness=1\n"
                       "    Dopant.Type=\"N\"\n"
                       "    Dopant.N=1e16\n";
    file += c.layerKeys;
    file += "[Command]\n    Command.OutDir=\"" + kov_toUtf8(scratch.wideFolder()) + "\"\n";
    scratch.write("cell.kovra", file);
    NameBuffers names;
    const RunResult run = runDevice(scratch.wideFile("cell.kovra"), names, c.verbose);
    ASSERT_TRUE(run.ok) << run.console;
    // The reading said something before the folder was known.
    ASSERT_NE(run.console.find(c.verbose ? "[INPUT]" : "[WARNING]"), std::string::npos)
        << run.console;
    EXPECT_EQ(readText(scratch.wideFile("simulog.txt")), run.console);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunLog, ::testing::ValuesIn(LOG_CASES),
                         [](const ::testing::TestParamInfo<LogCase>& info) {
                             return caseName(info.param.name);
                         });

}  // namespace
