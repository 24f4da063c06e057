// The driver program kovracomp, run as the editor runs it: exit status,
// the result lines it prints, and its usage message.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "caseName.h"
#include "ekResultWriter.h"
#include "kovProcess.h"
#include "kovraVersion.h"
#include "runEntryTestSupport.h"
#include "waitUntil.h"

namespace {

struct Finished {
    int status = -1;
    std::string out;
};

// Runs the built driver with the arguments (shell syntax) and collects its
// standard output and error; from the folder given, else from the current one.
Finished runDriver(const std::string& arguments, const std::string& from = "")
{
    const std::string command = (from.empty() ? std::string() : "cd '" + from + "' && ") +
                                std::string(KOVRA_BIN_DIR) + "/kovracomp " + arguments + " 2>&1";
    Finished result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string quoted(const std::wstring& path)
{
    std::string text = "'";
    text += kov_toUtf8(path) + "'";
    return text;
}

TEST(RunEntryDriver, SucceedsWithStatusZeroAndListsTheResultFile)
{
    TempFolder scratch;
    scratch.write("cell.kovra", junctionFile(kov_toUtf8(scratch.wideFolder())));
    const Finished run =
        runDriver("-run " + quoted(scratch.wideFile("cell.kovra")) + " -comm -nowarn");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[COMM]ELE:"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("[RESULT]  " + kov_toUtf8(scratch.wideFile("simulout_dist_1.txt")) + "\n"),
        std::string::npos)
        << run.out;
}

TEST(RunEntryDriver, ALitSweepPrintsAndListsItsFiguresAndLeavesNoEarlierFigures)
{
    TempFolder scratch;
    const std::string lit = "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n"
                            "    Voltage.End=0.7\n    Voltage.Step=0.05\n"
                            "[Light]\n    Light.Source=\"AM1.5\"\n";
    scratch.write("cell.kovra", junctionFile(kov_toUtf8(scratch.wideFolder()), 100, 100, "", lit));
    // Figures of an earlier quantum-efficiency run in the same folder.
    scratch.write("simulout_photocurrent.txt", "EQEmax = 0.9 @ 0.6 um\n");
    const Finished run = runDriver("-run " + quoted(scratch.wideFile("cell.kovra")));
    ASSERT_EQ(run.status, 0) << run.out;
    // Printed without -verbose, listed among the results.
    EXPECT_NE(run.out.find("[PV]      Eff = "), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("[RESULT]  " + kov_toUtf8(scratch.wideFile("simulout_photovoltaic.txt"))),
        std::string::npos)
        << run.out;
    EXPECT_FALSE(scratch.exists("simulout_photocurrent.txt"));
    // A result file like the others: the common header, then a table.
    const std::string figures = readText(scratch.wideFile("simulout_photovoltaic.txt"));
    EXPECT_EQ(figures.rfind("# Kovra <PV>\n", 0), 0u) << figures;
    EXPECT_NE(figures.find("# Junction\n"), std::string::npos) << figures;
    EXPECT_NE(figures.find("# Eff (%)\tJsc (A/cm2)\tVoc (V)\tFF (%)\tPopt (W/cm2)"),
              std::string::npos)
        << figures;
}

// A device file named relative to the current folder, with its results
// beside it: the folder is the device file's, however it was named.
TEST(RunEntryDriver, ARelativeDeviceNameWritesBesideTheDeviceFile)
{
    TempFolder scratch;
    const std::string root = scratch.folder().string();
    std::filesystem::create_directories(scratch.folder() / "d");
    scratch.write("d/dev.kovra", junctionFile("."));
    const struct {
        const char* from;
        const char* name;
    } cases[] = {{"", "d/dev.kovra"}, {"/d", "./dev.kovra"}, {"/d", "dev.kovra"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(scratch.folder() / "d" / "simulout_dist_1.txt");
        const Finished run = runDriver(std::string("-run ") + c.name, root + c.from);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("[RESULT]  " + root + "/d/simulout_dist_1.txt\n"), std::string::npos)
            << run.out;
        EXPECT_TRUE(scratch.exists("d/simulout_dist_1.txt"));
    }
}

TEST(RunEntryDriver, FailsWithNonZeroStatusAndNoResult)
{
    TempFolder scratch;
    const Finished run =
        runDriver("-run " + quoted(scratch.wideFile("absent.kovra")) + " -verbose");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("[ERROR]   cannot open input filename"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[RESULT]"), std::string::npos) << run.out;
}

struct CommandLine {
    const char* arguments;
    int status;
    const char* says;  // a text the output must hold
};

class RunEntryDriverOptions : public testing::TestWithParam<CommandLine> {};

TEST_P(RunEntryDriverOptions, StatusAndMessage)
{
    const Finished run = runDriver(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << GetParam().arguments << ": " << run.out;
    EXPECT_NE(run.out.find(GetParam().says), std::string::npos)
        << GetParam().arguments << ": " << run.out;
    if (GetParam().status != 1) {
        EXPECT_EQ(run.out.find("[ERROR]"), std::string::npos) << run.out;  // nothing was run
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunEntryDriverOptions,
    testing::Values(CommandLine{"--help", 0, "usage: kovracomp -run FILE"},
                    CommandLine{"-h", 0, "--version  print the version"},
                    CommandLine{"-run x.kovra --help", 0, "usage: kovracomp -run FILE"},
                    CommandLine{"--version", 0, "kovracomp " KOVRA_VERSION_TEXT "\n"},
                    CommandLine{"", 2, "no device file given"},
                    CommandLine{"-verbose", 2, "no device file given"},
                    CommandLine{"-run", 2, "-run needs a device file"},
                    CommandLine{"-run a.kovra -run b.kovra", 2, "-run given twice"},
                    CommandLine{"-run x.kovra -fast", 2, "unknown option '-fast'"},
                    CommandLine{"x.kovra", 2, "unknown option 'x.kovra'"},
                    CommandLine{"-run x.kovra --verbose", 2, "usage: kovracomp -run FILE"}),
    [](const testing::TestParamInfo<CommandLine>& info) {
        return caseName(info.param.arguments[0] != 0 ? info.param.arguments : "no arguments");
    });

// The version the driver prints is the one in the result headers.
TEST(RunEntryDriver, ResultHeaderCarriesTheDriverVersion)
{
    TempFolder scratch;
    scratch.write("cell.kovra", junctionFile(kov_toUtf8(scratch.wideFolder())));
    const Finished run = runDriver("-run " + quoted(scratch.wideFile("cell.kovra")));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string dist = readText(scratch.wideFile("simulout_dist_1.txt"));
    EXPECT_NE(dist.find("# Kovra Version " KOVRA_VERSION " Build " KOVRA_BUILD " "),
              std::string::npos)
        << dist.substr(0, 300);
}

// SIGINT and SIGTERM end any run within a second, wherever it is: a step
// that stops in order says so, one that does not (a reading that never
// ends) is cut short; either way no temporary file and no exchange file is
// left. Each run is signalled once it is provably inside its long call.
struct StopCase {
    const char* name;
    // The device file cell.kovra and the files it names.
    std::function<void(const TempFolder&)> write;
    // True once the driver (output so far, process id) is inside the call.
    std::function<bool(const std::string&, int)> inside;
    // A reader may refuse the file at once instead of reading it.
    bool mayRefuseFirst = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

std::string withMobilityModel(std::string device)
{
    const std::string doping = "    Dopant.N=1e17\n";
    return device.replace(device.find(doping), doping.size(),
                          doping + "    Mobility.Model=\"mob.lua\"\n");
}

// Whether the process has the file open whose path holds name.
bool holdsOpen(int pid, const std::string& name)
{
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(entry.path(), error).string().find(name) !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

const StopCase STOP_CASES[] = {
    {"InsideAModelScriptsLongPattern",
     [](const TempFolder& f) {
         f.write("cell.kovra", withMobilityModel(junctionFile(".", 200, 200)));
         // A match that would run for minutes: the signal comes long
         // before its budget ends it.
         f.write("mob.lua", "function kov_mobility(z, t, T, N)\n"
                            "  print('inside the model')\n"
                            "  string.rep('a', 1500):find(string.rep('a*', 3) .. 'b')\n"
                            "  return 1000, 400, true\n"
                            "end\n");
     },
     [](const std::string& out, int) { return out.find("inside the model") != std::string::npos; }},
    {"InsideALongSweep",
     [](const TempFolder& f) {
         f.write("cell.kovra",
                 junctionFile(".", 400, 400, "",
                              "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n"
                              "    Voltage.End=0.5\n    Voltage.Step=0.0002\n"));
     },
     [](const std::string& out, int) { return out.find("points done") != std::string::npos; }},
    // A file that reports no size and reads for ever (hours of data).
    {"InsideAReadingWithoutEnd",
     [](const TempFolder& f) {
         f.write("cell.kovra",
                 junctionFile(".", 100, 100, "",
                              "[Voltage]\n    Voltage.Source=\"/proc/self/pagemap\"\n"));
     },
     [](const std::string&, int pid) { return holdsOpen(pid, "pagemap"); }, true},
};

class RunEntryDriverStops : public testing::TestWithParam<std::tuple<StopCase, const char*>> {};

TEST_P(RunEntryDriverStops, EndWithinTheDeadlineLeavingNoTemporary)
{
    const StopCase& c = std::get<0>(GetParam());
    const std::string signalName = std::get<1>(GetParam());
    TempFolder scratch;
    c.write(scratch);
    int pid = -1;
    int output = -1;
    ASSERT_EQ(kov_startProcessArgs(
                  scratch.path().c_str(),
                  {std::string(KOVRA_BIN_DIR) + "/kovracomp", "-run", "cell.kovra", "-comm"}, &pid,
                  &output),
              1);
    std::string out;
    const auto readOutput = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(output, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
    };
    int status = -1;
    bool ended = false;
    const bool inside = waitUntil([&] {
        readOutput();
        ended = kov_processRunning(pid, &status) == 0;
        return ended || c.inside(out, pid);
    });
    if (ended) {
        readOutput();
        ASSERT_TRUE(c.mayRefuseFirst) << "the run ended before its long call:\n" << out;
        EXPECT_EQ(status, 1) << out;  // refused at once, with its reason
        EXPECT_NE(out.find("[ERROR]"), std::string::npos) << out;
    } else {
        ASSERT_TRUE(inside) << out;
        // Made by the run's first report lines: it must go with the run.
        const bool exchangeMade = scratch.exists("simulcomm.txt");
        ::kill(pid, signalName == "INT" ? SIGINT : SIGTERM);
        const auto signalled = std::chrono::steady_clock::now();
        ended = waitUntil([&] {
            readOutput();
            return kov_processRunning(pid, &status) == 0;
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        if (!ended) {
            kov_processKill(pid, 0);
        }
        ASSERT_TRUE(ended) << "still running " << seconds << " s after SIG" << signalName << ":\n"
                           << out;
        readOutput();
        EXPECT_EQ(status, 1) << out;  // not 128 + signal: the run ended itself
        EXPECT_NE(out.find("stopped by the user"), std::string::npos) << out;
        EXPECT_TRUE(!exchangeMade || !scratch.exists("simulcomm.txt"));
    }
    ::close(output);
    for (const std::string& name : scratch.names()) {
        EXPECT_EQ(name.find(".kovtmp"), std::string::npos) << name;
        EXPECT_NE(name, "simulcomm.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RunEntryDriverStops,
                         testing::Combine(testing::ValuesIn(STOP_CASES),
                                          testing::Values("INT", "TERM")),
                         [](const testing::TestParamInfo<std::tuple<StopCase, const char*>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_SIG" +
                                    std::get<1>(info.param);
                         });

}  // namespace
