// The engine's writers against what makes a write fail, for every file a
// run writes (those of a reference run): a disk that fills up during the
// run (the driver runs under a file-size limit, so writes past it fail
// with EFBIG as on a full disk), a read-only file under a name the run
// writes, a read-only output folder. Each failing run ends with an error
// line naming what failed; the earlier run's files stand whole, none of
// them cut short or replaced by a part of the new set, and no mode is
// changed.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "ekResultWriter.h"
#include "runEntryTestSupport.h"
#include "unprivileged.h"
#include "waitUntil.h"

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;
    std::string out;
};

// How the driver is started.
struct Start {
    rlim_t fileSizeLimit = 0;       // every file it writes held below this (0: none)
    bool ignoreLimitSignal = true;  // SIGXFSZ ignored by the test (else the engine's own)
    bool unprivileged = false;      // as an ordinary user (root writes anywhere)
};

// Runs the built driver on a device file as start says. Its output goes
// through a pipe, which the limit does not touch.
Finished runDriver(const std::wstring& device, const Start& start)
{
    Finished result;
    int channel[2];
    if (::pipe(channel) != 0) {
        return result;
    }
    const std::string program = std::string(KOVRA_BIN_DIR) + "/kovracomp";
    const std::string file = kov_toUtf8(device);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(channel[1], STDOUT_FILENO);
        ::dup2(channel[1], STDERR_FILENO);
        ::close(channel[0]);
        ::close(channel[1]);
        if (start.unprivileged && !dropPrivileges()) {
            ::_exit(126);
        }
        if (start.fileSizeLimit > 0) {
            if (start.ignoreLimitSignal) {
                std::signal(SIGXFSZ, SIG_IGN);
            } else {
                std::signal(SIGXFSZ, SIG_DFL);
            }
            const struct rlimit limit {
                start.fileSizeLimit, start.fileSizeLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execl(program.c_str(), program.c_str(), "-run", file.c_str(), "-nowarn",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        result.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

Finished runDriverWithLimit(const std::wstring& device, rlim_t fileSizeLimit)
{
    Start start;
    start.fileSizeLimit = fileSizeLimit;
    return runDriver(device, start);
}

// The text of a file without its comment lines, which carry the time of
// the run.
std::string withoutComments(const fs::path& file)
{
    std::string kept;
    for (const std::string& line : splitLines(readText(file))) {
        if (line.rfind('#', 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// The files a run leaves under final names, by name (the log, which only
// ever grows by whole lines, the folder lock and the record of the run's
// files aside).
std::map<std::string, std::string> finalFiles(const fs::path& folder)
{
    static const std::set<std::string> inputs = {"cell.kovra", "bias.txt", "simulog.txt",
                                                 ".simulock", ".simulrun"};
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (inputs.count(name) == 0) {
            files[name] = withoutComments(entry.path());
        }
    }
    return files;
}

void writeSweepDevice(const TempFolder& scratch)
{
    scratch.write("bias.txt", "0\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n");
    scratch.write("cell.kovra", junctionFile(kov_toUtf8(scratch.wideFolder()), 200, 200, "",
                                             "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"));
}

TEST(FullDisk, EveryFileCutShortFailsTheRunAndNoCutFileIsLeft)
{
    TempFolder reference;
    writeSweepDevice(reference);
    const Finished whole = runDriverWithLimit(reference.wideFile("cell.kovra"), 0);
    ASSERT_EQ(whole.status, 0) << whole.out;
    const std::map<std::string, std::string> expected = finalFiles(reference.folder());
    // Results, the device summary and the input copies with the side file.
    for (const char* name : {"simuldevice.txt", "simulinput.kovra", "simulinput_bias.txt",
                             "simulout_jv.txt", "simulout_cv.txt", "simulout_dist_1.txt"}) {
        ASSERT_EQ(expected.count(name), 1u) << name;
    }

    // One limit just below the size of each file the run writes: the disk
    // fills up while that file (or an earlier, larger one) is written.
    std::set<rlim_t> limits = {1};
    for (const auto& entry : fs::directory_iterator(reference.folder())) {
        const auto size = static_cast<rlim_t>(fs::file_size(entry.path()));
        if (size > 1 && expected.count(entry.path().filename().string()) == 1) {
            limits.insert(size - 1);
        }
    }
    for (const rlim_t limit : limits) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        TempFolder scratch;
        writeSweepDevice(scratch);
        // The files of an earlier run.
        for (const auto& [name, text] : expected) {
            scratch.write(name, "an earlier " + name + "\n");
        }
        const std::map<std::string, std::string> earlierSet = finalFiles(scratch.folder());
        const Finished cut = runDriverWithLimit(scratch.wideFile("cell.kovra"), limit);
        EXPECT_EQ(cut.status, 1) << cut.out;
        EXPECT_NE(cut.out.find("[ERROR]   "), std::string::npos) << cut.out;
        EXPECT_EQ(cut.out.find("[RESULT]"), std::string::npos) << cut.out;
        // The earlier run's files stand whole, all of them, and nothing of
        // this run beside them: no result, no copy, no temporary.
        EXPECT_NE(cut.out.find("the output folder keeps the files of the earlier run"),
                  std::string::npos)
            << cut.out;
        EXPECT_EQ(finalFiles(scratch.folder()), earlierSet);
    }
}

// Under a file-size limit that the driver's starter leaves at its default
// action (which ends the process), the engine still says what failed and
// keeps the earlier run's files whole.
TEST(FullDisk, AFileSizeLimitIsAReportedFailureNotASignal)
{
    TempFolder scratch;
    writeSweepDevice(scratch);
    for (const char* name : {"simulout_jv.txt", "simulout_cv.txt", "simulout_dist_1.txt"}) {
        scratch.write(name, std::string("an earlier ") + name + "\n");
    }
    Start start;
    start.fileSizeLimit = 64;
    start.ignoreLimitSignal = false;
    const Finished cut = runDriver(scratch.wideFile("cell.kovra"), start);
    EXPECT_EQ(cut.status, 1) << cut.out;
    EXPECT_NE(cut.out.find("[ERROR]   cannot write file"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("File too large"), std::string::npos) << cut.out;
    for (const char* name : {"simulout_jv.txt", "simulout_cv.txt", "simulout_dist_1.txt"}) {
        EXPECT_EQ(readText(scratch.folder() / name), std::string("an earlier ") + name + "\n");
    }
}

// A run ended by a signal while it solves, its first new files written
// beside the earlier ones, leaves the earlier set whole and no temporary.
TEST(FullDisk, ARunEndedByASignalLeavesTheEarlierSetWhole)
{
    TempFolder scratch;
    std::string bias;
    for (int i = 0; i <= 1500; ++i) {
        char volts[16];
        std::snprintf(volts, sizeof volts, "%.3f\n", -2.4 + 0.002 * i);
        bias += volts;
    }
    scratch.write("bias.txt", bias);
    scratch.write("cell.kovra", junctionFile(kov_toUtf8(scratch.wideFolder()), 200, 200, "",
                                             "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"));
    for (const char* name :
         {"simuldevice.txt", "simulinput.kovra", "simulinput_bias.txt", "simulout_jv.txt",
          "simulout_cv.txt", "simulout_dist_1.txt", "simulout_dist_9.txt"}) {
        scratch.write(name, std::string("an earlier ") + name + "\n");
    }
    const std::map<std::string, std::string> earlierSet = finalFiles(scratch.folder());
    const std::string program = std::string(KOVRA_BIN_DIR) + "/kovracomp";
    const std::string file = kov_toUtf8(scratch.wideFile("cell.kovra"));
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "-run", file.c_str(), "-nowarn",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    const auto temporaryStands = [&scratch] {
        for (const auto& entry : fs::directory_iterator(scratch.folder())) {
            if (entry.path().filename().string().find(".kovtmp") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    const bool seen = waitUntil(temporaryStands, WAIT_DEADLINE, std::chrono::milliseconds(1));
    ::kill(child, SIGTERM);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    ASSERT_TRUE(seen) << "no new file of the run was seen before it ended";
    EXPECT_FALSE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the run ended before the signal";
    EXPECT_EQ(finalFiles(scratch.folder()), earlierSet);
}

// The answer of a body run in a forked child (through a pipe), or why
// there is none.
std::string answerOfChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string answer = body();
        const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? answer
                                                   : "the child ended with " + std::to_string(raw);
}

// A file system of 3 MB that the second run fills up: in a mount
// namespace of a child of its own, so that nothing outside sees it. The
// earlier run's results, copies and summary stay whole, and the error
// line says so. (Where no file system may be mounted, the file-size limit
// of the tests above stands in for a full disk.)
TEST(FullDisk, AFullFileSystemKeepsTheEarlierRunsFiles)
{
    TempFolder scratch;
    const std::string folder = kov_toUtf8(scratch.wideFolder());
    const std::string answer = answerOfChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=3m") != 0) {
            return "no mount: " + std::string(std::strerror(errno));
        }
        std::string bias;
        for (int i = 0; i <= 40; ++i) {
            bias += std::to_string(0.01 * i) + "\n";
        }
        scratch.write("bias.txt", bias.substr(0, bias.find("0.030000")));
        scratch.write("cell.kovra", junctionFile(folder, 200, 200, "",
                                                 "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"));
        NameBuffers names;
        if (!runDevice(scratch.wideFile("cell.kovra"), names).ok) {
            return "the first run failed";
        }
        const std::map<std::string, std::string> earlier = finalFiles(scratch.folder());
        // Every point of a longer sweep in a file of its own: more than
        // the file system holds.
        scratch.write("bias.txt", bias);
        scratch.write("cell.kovra", junctionFile(folder, 200, 200, "    Numeric.SaveFull=\"Yes\"\n",
                                                 "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"));
        std::map<std::string, std::string> before = finalFiles(scratch.folder());
        NameBuffers again;
        const RunResult full = runDevice(scratch.wideFile("cell.kovra"), again);
        std::string verdict;
        if (full.ok) {
            verdict += "the run on a full disk succeeded\n";
        }
        if (full.console.find("No space left on device (the file of an earlier run, if any, is "
                              "kept)") == std::string::npos ||
            full.console.find("keeps the files of the earlier run as they were") ==
                std::string::npos) {
            verdict += "no word of the full disk: " + full.console;
        }
        if (finalFiles(scratch.folder()) != before) {
            verdict += "the earlier run's files changed\n";
        }
        if (earlier.count("simulout_jv.txt") == 0 || earlier.count("simulout_cv.txt") == 0) {
            verdict += "the first run left no J-V or C-V file\n";
        }
        return verdict.empty() ? "kept" : verdict;
    });
    if (answer.rfind("no mount: ", 0) == 0) {
        GTEST_SKIP() << "no file system may be mounted here (" << answer << ")";
    }
    EXPECT_EQ(answer, "kept");
}

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file the user made read-only under a name the run writes is theirs:
// kept whole with its mode (even by root: no write bit at all is the
// owner's word), and the run fails naming it, whichever file it is.
TEST(WritersFailing, AReadOnlyFileOfAnEarlierRunIsKeptAndTheRunFailsNamingIt)
{
    TempFolder reference;
    writeSweepDevice(reference);
    ASSERT_EQ(runDriverWithLimit(reference.wideFile("cell.kovra"), 0).status, 0);
    const std::map<std::string, std::string> written = finalFiles(reference.folder());
    ASSERT_GE(written.size(), 6u);
    for (const auto& [name, text] : written) {
        SCOPED_TRACE(name);
        TempFolder scratch;
        writeSweepDevice(scratch);
        const std::string earlier = "an earlier " + name + "\n";
        const std::string path = scratch.write(name, earlier);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const Finished run = runDriverWithLimit(scratch.wideFile("cell.kovra"), 0);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(
            run.out.find("[ERROR]   cannot open file \"" + path + "\": the file is read-only"),
            std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("[RESULT]"), std::string::npos) << run.out;
        EXPECT_EQ(readText(fs::path(path)), earlier);
        EXPECT_EQ(modeOf(path), 0444u);
    }
}

// A read-only output folder is refused before the run writes or removes
// anything in it, and keeps its mode. Root writes into read-only folders,
// so the driver runs as an ordinary user.
TEST(WritersFailing, AReadOnlyOutputFolderIsRefusedAndKeptAsItWas)
{
    TempFolder scratch;
    const fs::path out = scratch.folder() / "cell_out";
    fs::create_directory(out);
    scratch.write("cell_out/simulout_jv.txt", "an earlier J-V\n");
    scratch.write("bias.txt", "0\n0.1\n");
    scratch.write("cell.kovra",
                  junctionFile("", 100, 100, "", "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"));
    shareWithUnprivileged(scratch.folder());
    ASSERT_EQ(::chmod(out.c_str(), 0555), 0);
    Start start;
    start.unprivileged = true;
    const Finished run = runDriver(scratch.wideFile("cell.kovra"), start);
    const mode_t mode = modeOf(out);
    ::chmod(out.c_str(), 0755);
    EXPECT_EQ(mode, 0555u);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("[ERROR]   cannot make the output files in " + out.string() +
                           "/ (permission denied: the folder is not writable for this user)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(readText(out / "simulout_jv.txt"), "an earlier J-V\n");
    EXPECT_EQ(fs::directory_iterator(out)->path().filename(), "simulout_jv.txt");
}

}  // namespace
