// The runner's process calls: quoted arguments and blanks in paths reach
// the program unchanged, its output streams line by line through one pipe,
// the exit status is kept, and stopping reaches the program's children.
#include "libkovra.h"
#include "kovProcess.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tempFolder.h"
#include "waitUntil.h"

namespace {

// Reads lines from the pipe until the process has ended and the pipe is
// drained, or until wanted lines came; gives up after timeoutMs.
std::vector<std::string> readLines(int fd, size_t wanted, int timeoutMs)
{
    // Stops at end of file (every writer has closed the pipe) or at the deadline. Because each
    // read adds every complete line, more than wanted lines can be returned. A trailing part
    // without '\n' is dropped.
    std::vector<std::string> lines;
    std::string pending;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (lines.size() < wanted && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // The 50 ms poll timeout lets the deadline be checked even while the pipe is silent.
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        // With the non-blocking pipe, a read can fail with nothing to read yet; the loop then
        // polls again.
        if (n < 0) {
            continue;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t at;
        while ((at = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, at));
            pending.erase(0, at + 1);
        }
    }
    return lines;
}

std::string script(const TempFolder& folder, const std::string& name, const std::string& body)
{
    // The script is run directly, so it needs the #!/bin/sh line and the executable mode.
    const std::string path = folder.write(name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// The state letter follows the last ')' and one blank in /proc/<pid>/stat. The last one is taken
// because the command name itself may hold ')'. An unreadable file (empty text) means the process
// is gone.
bool gone(int pid)
{
    // A killed process is gone or a zombie waiting for its new parent.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return text.empty() ||
           (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

TEST(CommandLine, DoubleQuotesGroupWordsAndAreRemoved)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
        bool ok;
    };
    // Words: empty quotes give an empty word, and quotes inside a word join its parts ("ab cd").
    // Backslashes stay as they are, blanks alone give no words, and an unclosed quote fails with
    // no words.
    const Case cases[] = {
        {"kovracomp -run \"/tmp/a b/x.kovra\" -comm",
         {"kovracomp", "-run", "/tmp/a b/x.kovra", "-comm"},
         true},
        {"\"/opt/my tools/kovraplot\"  -title \"\"",
         {"/opt/my tools/kovraplot", "-title", ""},
         true},
        {"a\"b c\"d", {"ab cd"}, true},
        {"C:\\kovra\\bin\\x.exe", {"C:\\kovra\\bin\\x.exe"}, true},
        {"   ", {}, true},
        {"\"unclosed", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        EXPECT_EQ(kov_splitCommandLine(c.line, &words), c.ok) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST(Process, QuotedArgumentsBlanksAndOutputOnOnePipe)
{
    // The folder's path ends with '/' (the pwd line below drops it), and its blank reaches every
    // path the test builds.
    TempFolder folder("kovra process ");  // a blank in every path
    const std::string program = script(folder, "print args.sh",
                                       "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                                       "echo \"to stderr\" >&2\n"
                                       "pwd\n"
                                       "exit 3\n");
    const std::string command =
        "\"" + program + "\" -run \"" + folder.path() + "dev ice.kovra\" \"\" -comm";
    // The handles start with values the call must overwrite, and temp starts non-empty so that
    // emptying it shows.
    int pipeMode = 1, handle = -1, pipe = -1, pid = -1;
    char temp[1024] = "x";
    ASSERT_EQ(startProcess(command.c_str(), &pipeMode, &handle, &pipe, nullptr, nullptr, nullptr,
                           folder.path().c_str(), "KovraDevice", temp, &pid),
              1);
    EXPECT_EQ(pipeMode, 1);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(handle, pid);
    EXPECT_STREQ(temp, "");
    EXPECT_NE(fcntl(pipe, F_GETFL) & O_NONBLOCK, 0) << "the reader must not block";
    EXPECT_NE(fcntl(pipe, F_GETFD) & FD_CLOEXEC, 0) << "later children must not inherit the pipe";
    // Six lines expected: four bracketed arguments (the empty one as "[]"), the stderr line on the
    // same pipe, then the working folder printed by pwd.
    const std::vector<std::string> lines = readLines(pipe, 6, 10000);
    const std::string folderNoSlash = folder.path().substr(0, folder.path().size() - 1);
    const std::vector<std::string> expected = {"[-run]",    "[" + folder.path() + "dev ice.kovra]",
                                               "[]",        "[-comm]",
                                               "to stderr", folderNoSlash};
    EXPECT_EQ(lines, expected);
    // The read end is closed before waiting, so the script's exit does not depend on the reader.
    close(pipe);
    int status = -1;
    EXPECT_TRUE(waitUntil([&] { return isProcessRunning(pid, &status) == 0; }));
    EXPECT_EQ(status, 3);
    status = -1;
    EXPECT_EQ(isProcessRunning(pid, &status), 0) << "asked again: the kept status";
    EXPECT_EQ(status, 3);
    // The process was already collected, so there is nothing to signal, yet 1 still reports it
    // gone.
    EXPECT_EQ(killProcess(pid), 1) << "already ended: nothing to signal";
}

TEST(Process, OutputStreamsWhileTheProgramRuns)
{
    TempFolder folder("kovra-process-");
    // The 60-second sleep between the lines shows that "first" arrives before the script ends.
    const std::string program = script(folder, "slow.sh", "echo first\nsleep 60\necho second\n");
    int pipeMode = 1, handle, pipe, pid;
    char temp[1024];
    ASSERT_EQ(startProcess(program.c_str(), &pipeMode, &handle, &pipe, nullptr, nullptr, nullptr,
                           nullptr, "x", temp, &pid),
              1);
    const std::vector<std::string> first =
        readLines(pipe, 1, static_cast<int>(WAIT_DEADLINE.count()));
    ASSERT_EQ(first, std::vector<std::string>{"first"});
    EXPECT_EQ(isProcessRunning(pid, nullptr), 1) << "the first line came before the end";
    // killProcess ends the sleeping script instead of waiting out its 60 seconds.
    killProcess(pid);
    close(pipe);
}

TEST(Process, StoppingEndsTheProgramAndItsChildren)
{
    TempFolder folder("kovra-process-");
    // The program starts a child that ignores SIGTERM, then waits.
    const std::string program =
        script(folder, "parent.sh", "sh -c 'trap \"\" TERM; echo $$; exec sleep 60' &\nwait\n");
    int pipeMode = 1, handle, pipe, pid;
    char temp[1024];
    ASSERT_EQ(startProcess(program.c_str(), &pipeMode, &handle, &pipe, nullptr, nullptr, nullptr,
                           nullptr, "x", temp, &pid),
              1);
    const std::vector<std::string> lines =
        readLines(pipe, 1, static_cast<int>(WAIT_DEADLINE.count()));
    ASSERT_EQ(lines.size(), 1u);
    const int child = std::stoi(lines[0]);
    ASSERT_FALSE(gone(child));
    EXPECT_EQ(killProcess(pid), 1);
    int status = 0;
    EXPECT_EQ(isProcessRunning(pid, &status), 0);
    // The parent script died of SIGTERM, so its status is 128 + SIGTERM, and it is already
    // collected when killProcess returns.
    EXPECT_EQ(status, 128 + SIGTERM);
    // gone also accepts a zombie: the orphaned child may still be waiting to be collected by its
    // new parent.
    EXPECT_TRUE(waitUntil([&] { return gone(child); }))
        << "the child that ignored SIGTERM was killed with the group";
    close(pipe);
}

TEST(Process, FailuresAndProgramsWithoutPipe)
{
    // Starting at 5 shows that a failed start sets the id and the pipe to -1.
    int pipeMode = 1, handle = 5, pipe = 5, pid = 5;
    char temp[1024];
    EXPECT_EQ(startProcess("/nonexistent/program -x", &pipeMode, &handle, &pipe, nullptr, nullptr,
                           nullptr, nullptr, "x", temp, &pid),
              -1);
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(pipe, -1);
    // The unclosed quote fails in the splitting stage, before anything is started.
    EXPECT_EQ(startProcess("\"unclosed", &pipeMode, &handle, &pipe, nullptr, nullptr, nullptr,
                           nullptr, "x", temp, &pid),
              -1);
    EXPECT_EQ(isProcessRunning(-1, nullptr), 0);
    EXPECT_EQ(killProcess(-1), 0);
    EXPECT_EQ(killProcess(1), 0) << "a process not started here is never signalled";

    int spawned = -1;
    // A process started with kov_spawnProcess is reported by isProcessRunning as well: "true"
    // exits with status 0.
    ASSERT_EQ(kov_spawnProcess(nullptr, 0, "true", &spawned, nullptr, 0), 1);
    int status = -1;
    EXPECT_TRUE(waitUntil([&] { return isProcessRunning(spawned, &status) == 0; }));
    EXPECT_EQ(status, 0);
}

}  // namespace
