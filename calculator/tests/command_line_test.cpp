// KovraCalc's command-line modes, through the real program: a table of
// command lines with their exact output and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kovraVersion.h"
#include "tempFolder.h"
#include "unprivileged.h"

extern char** environ;

namespace {

const std::string PROGRAM = KOVRA_BIN_DIR "/KovraCalc";

// Runs the program with the arguments (and the environment, the test's own
// when none is given); its standard output in *out, the exit status
// returned (-1 when it did not exit normally). A program still running
// after 20 seconds (waiting on a FIFO) is killed and counts as not exiting.
int runProgram(const std::vector<std::string>& args, std::string* out,
               char* const* environment = environ)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(PROGRAM.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, PROGRAM.c_str(), &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out->clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool killed = false;
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            out->append(buffer, static_cast<size_t>(n));
        } else if (spawned == 0 && !killed && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CalcCommandLine : public testing::Test {
protected:
    TempFolder folder;
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = folder.file(name);
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(CalcCommandLine, ExpressionsPrintTheirAnswerAndStatus)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* output;
    } cases[] = {
        {{"-run", "2*3"}, 0, "\n>> 2*3\n   6\n"},
        {{"-run", "2 * ( 1 + 2 )"}, 0, "\n>> 2*(1+2)\n   6\n"},
        {{"-run", "x=2"}, 0, "\n>> x=2\n   x = 2\n"},
        {{"-run", "sqrt(-1)"}, 1, "\n>> sqrt(-1)\n   sqrt: negative argument\n"},
        {{"-run", "1,5"},
         1,
         "\n>> 1,5\n   several values where one is expected (',' separates arguments only)\n"},
        {{"-run", "2 3"}, 1, "\n>> 2 3\n   missing operator between 2 and 3\n"},
        {{"-run", "_q"}, 0, "\n>> _q\n   1.602176634e-19\n"},
        // Too short a name: no self-test at all, and said so (a FIFO too).
        {{"-test", "abc"},
         1,
         "Cannot run the self-test: the file name 'abc' is shorter than 4 characters\n"},
        {{"-test", "/no/such/selftest.txt"},
         1,
         "Cannot open the self-test file '/no/such/selftest.txt'\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram(c.args, &out), c.status) << c.args[1];
        EXPECT_EQ(out, c.output) << c.args[1];
    }
}

TEST_F(CalcCommandLine, TheShippedSelfTestPasses)
{
    std::string out;
    EXPECT_EQ(runProgram({"-test", KOVRA_BIN_DIR "/etc/parser-selftest.txt"}, &out), 0) << out;
    EXPECT_NE(out.find(" failed"), std::string::npos);
    EXPECT_NE(out.find(", 0 failed"), std::string::npos) << out;
}

TEST_F(CalcCommandLine, AFileRunsLineByLineIntoTheOutputFile)
{
    const std::string input = file("in.txt", "a = 2\n\nb = a*3;\n  a + b\n");
    const std::string output = folder.file("out.txt");
    std::string out;
    EXPECT_EQ(runProgram({"-run", input, "-out", output}, &out), 0);
    // The blank line is skipped; ";" keeps the answer (the console hides it).
    const std::string blocks = ">> a=2\n   a = 2\n>> b=a*3;\n   b = 6\n>> a+b\n   8\n";
    EXPECT_EQ(out, blocks);
    EXPECT_EQ(readFile(output), blocks);  // the same blocks, no leading empty line
}

TEST_F(CalcCommandLine, AFileStopsAtTheFirstFailureOrAfter32Lines)
{
    std::string failing = "1+1\nfoo(2)\n3+3\n";
    std::string out;
    EXPECT_EQ(runProgram({"-run", file("fail.txt", failing)}, &out), 1);
    EXPECT_EQ(out, ">> 1+1\n   2\n>> foo(2)\n   unknown function: foo\n");

    std::string forty;
    for (int i = 1; i <= 40; ++i) {
        forty += std::to_string(i) + "\n";
    }
    EXPECT_EQ(runProgram({"-run", file("forty.txt", forty)}, &out), 0);
    EXPECT_NE(out.find(">> 32\n   32\n"), std::string::npos);
    EXPECT_EQ(out.find(">> 33"), std::string::npos);

    // A line longer than 255 characters is refused as it is read, not
    // evaluated cut short nor echoed: the lines before it run.
    std::string longLine = "1";
    while (longLine.size() < 300) {
        longLine += "+1";
    }
    const std::string longFile = file("long.txt", "2\n" + longLine + "\n3\n");
    EXPECT_EQ(runProgram({"-run", longFile}, &out), 1);
    EXPECT_EQ(out, ">> 2\n   2\n\n! Cannot read file '" + longFile +
                       "' further: line 2 is longer than 255 characters\n");

    // Nothing to evaluate is said, not only told by the status.
    const std::string blank = file("blank.txt", "\n\n");
    EXPECT_EQ(runProgram({"-run", blank}, &out), 1);
    EXPECT_EQ(out, "\n! Cannot open file '" + blank + "': it holds only blank lines\n");
}

// The shipped example file runs as printed and its answers are the
// closed forms of the physics it states: the thermal voltage kT/q at 300 K,
// the intrinsic density of silicon sqrt(Nc Nv) exp(-Eg/2kT) and the
// built-in voltage Vt ln(Na Nd / ni^2) of a 1e18/1e16 junction.
TEST_F(CalcCommandLine, TheShippedExampleFileRunsToItsClosedForms)
{
    std::string out;
    ASSERT_EQ(runProgram({"-run", KOVRA_SOURCE_DIR "/examples/calc-lines.txt"}, &out), 0) << out;
    const double vt = 1.380649e-23 * 300 / 1.602176634e-19;
    const double ni = std::sqrt(2.8e19 * 1.04e19) * std::exp(-1.12 / (2 * vt));
    const double vbi = vt * std::log(1e18 * 1e16 / (ni * ni));
    const struct {
        const char* name;
        double value;
    } answers[] = {{"Vt", vt}, {"ni", ni}, {"Vbi", vbi}};
    for (const auto& a : answers) {
        const std::string key = std::string("   ") + a.name + " = ";
        const size_t at = out.find(key);
        ASSERT_NE(at, std::string::npos) << a.name << " in " << out;
        const double shown = std::strtod(out.c_str() + at + key.size(), nullptr);
        EXPECT_NEAR(shown, a.value, 1e-14 * std::fabs(a.value)) << a.name;
    }
    EXPECT_NEAR(vbi, 0.854, 0.001);  // the junction's textbook value
}

// LF, CR LF and a lone CR each end a line of a -run file, as in pasted
// text: a CR never hides a second line inside the first. A UTF-8 byte order
// mark (as Windows editors write one) opens the file, not its first line.
TEST_F(CalcCommandLine, EveryKindOfLineEndEndsALine)
{
    for (const char* text : {"2+2\n3*3\n", "2+2\r\n3*3\r\n", "2+2\r3*3\r", "2+2\r\r\n3*3",
                             "\xEF\xBB\xBF"
                             "2+2\r\n3*3\r\n"}) {
        std::string out;
        EXPECT_EQ(runProgram({"-run", file("ends.txt", text)}, &out), 0) << text;
        EXPECT_EQ(out, ">> 2+2\n   4\n>> 3*3\n   9\n") << text;
    }
}

// Every file the command line reads splits its lines by the same rule:
// LF, CR LF and a lone CR each end one, in any mix. The self-test once ran
// "2+2 ==> 4<CR>3*3 ==> 10<CR>" as one case, answered 4.
TEST_F(CalcCommandLine, EveryReaderEndsALineAtEveryKindOfLineEnd)
{
    const struct {
        const char* option;
        const char* first;
        const char* second;
        int status;
        const char* printed;
    } readers[] = {
        {"-run", "2+2", "3*3", 0, ">> 2+2\n   4\n>> 3*3\n   9\n"},
        {"-test", "2+2 ==> 4", "3*3 ==> 10", 1,
         "line 2: 3*3 ==> 10: answered 9\n2 cases, 1 passed, 1 failed\n"},
    };
    const struct {
        const char* name;
        const char* afterFirst;
        const char* afterSecond;
    } ends[] = {
        {"LF", "\n", "\n"},          {"CR LF", "\r\n", "\r\n"},  {"CR", "\r", "\r"},
        {"CR, none", "\r", ""},      {"CR then LF", "\r", "\n"}, {"LF then CR", "\n", "\r"},
        {"CR LF, none", "\r\n", ""},
    };
    for (const auto& reader : readers) {
        for (const auto& end : ends) {
            const std::string text =
                std::string(reader.first) + end.afterFirst + reader.second + end.afterSecond;
            std::string out;
            EXPECT_EQ(runProgram({reader.option, file("ends.txt", text)}, &out), reader.status)
                << reader.option << ", " << end.name;
            EXPECT_EQ(out, reader.printed) << reader.option << ", " << end.name;
        }
    }
}

// A folder's name after -run is an expression as any word is (it may be
// "pi"); when it fails as one, the folder is named.
TEST_F(CalcCommandLine, AFolderAfterRunIsNamedWhenItFailsAsAnExpression)
{
    std::string out;
    EXPECT_EQ(runProgram({"-run", folder.path()}, &out), 1);
    EXPECT_NE(out.find("\n! '" + folder.path() +
                       "' is a folder: -run reads the lines of a regular file only\n"),
              std::string::npos)
        << out;
}

// Every command line that is wrong says what is wrong and fails, before any
// window: none of these opens one, with a display or without.
TEST_F(CalcCommandLine, AWrongCommandLineSaysWhatIsWrong)
{
    const std::string hint = "\n  (KovraCalc --help lists the command lines)\n";
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"-run"}, "-run needs an expression or a file: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", ""}, "-run needs an expression or a file: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", std::string(256, '1')},
         "the expression after -run has 256 characters; a line holds at most 255"},
        // An option where its argument should stand is a missing argument,
        // not an expression or a file of that name.
        {{"-run", "-out", "x"},
         "-run needs an expression or a file, not -out: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-test", "--help"}, "-test needs the self-test file, not --help: -test FILE"},
        {{"-run", "1+1", "-out", "-run"},
         "-out needs the name of the file to write, not -run: -run EXPRESSION|FILE -out OUTPUT"},
        {{"-bogus"}, "unknown option '-bogus': -run EXPRESSION|FILE [-out OUTPUT] | -test FILE"},
        {{"-"}, "unknown option '-': -run EXPRESSION|FILE [-out OUTPUT] | -test FILE"},
        // Short, doubled-dash and upper-case names of the options.
        {{"-r", "1+1"},
         "unknown option '-r' (did you mean -run?): -run EXPRESSION|FILE [-out OUTPUT] | -test "
         "FILE"},
        {{"--run", "1+1"},
         "unknown option '--run' (did you mean -run?): -run EXPRESSION|FILE [-out OUTPUT] | -test "
         "FILE"},
        {{"-RUN", "1+1"},
         "unknown option '-RUN' (did you mean -run?): -run EXPRESSION|FILE [-out OUTPUT] | -test "
         "FILE"},
        {{"-t", "a.txt"},
         "unknown option '-t' (did you mean -test?): -run EXPRESSION|FILE [-out OUTPUT] | -test "
         "FILE"},
        {{"-v"},
         "unknown option '-v' (did you mean --version?): -run EXPRESSION|FILE [-out OUTPUT] | "
         "-test FILE"},
        {{"-h"},
         "unknown option '-h' (did you mean --help?): -run EXPRESSION|FILE [-out OUTPUT] | -test "
         "FILE"},
        {{"notes.txt"},
         "unexpected argument 'notes.txt': -run EXPRESSION|FILE [-out OUTPUT] | -test FILE"},
        {{"-out", "a", "-run", "1"},
         "-out goes after -run EXPRESSION|FILE: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-test"}, "-test needs the self-test file: -test FILE"},
        {{"-test", "a.txt", "b"}, "unexpected argument 'b' after -test a.txt: -test FILE"},
        {{"-run", "1+1", "-out", "a", "b"},
         "unexpected argument 'b' after -out a: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", "1+1", "-o", "x"},
         "unknown option '-o' (did you mean -out?): -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", "1+1", "x", "y"},
         "unexpected argument 'x' after -run 1+1: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", "1+1", "-out"},
         "-out needs the name of the file to write: -run EXPRESSION|FILE -out OUTPUT"},
        {{"-run", "1+1", "-out", ""},
         "-out needs the name of the file to write: -run EXPRESSION|FILE -out OUTPUT"},
        // Options given twice, or both modes at once.
        {{"-run", "1", "-run", "2"}, "-run is given twice: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-test", "a.txt", "-test", "b.txt"}, "-test is given twice: -test FILE"},
        {{"-run", "1+1", "-out", "a", "-out", "b"},
         "-out is given twice: -run EXPRESSION|FILE [-out OUTPUT]"},
        {{"-run", "1", "-test", "a.txt"},
         "-run and -test cannot be used together: -run EXPRESSION|FILE [-out OUTPUT] | -test FILE"},
        {{"-test", "a.txt", "-run", "1"},
         "-run and -test cannot be used together: -run EXPRESSION|FILE [-out OUTPUT] | -test FILE"},
        {{"--version", "x"}, "unexpected argument 'x' after --version: --version alone"},
        {{"--help", "-run"}, "-run cannot follow --help: --help alone"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram(c.args, &out), 1) << c.problem;
        EXPECT_EQ(out, "\n! " + c.problem + hint);
    }
    // An expression may begin with '-': it is no option.
    std::string out;
    EXPECT_EQ(runProgram({"-run", "-5"}, &out), 0);
    EXPECT_EQ(out, "\n>> -5\n   -5\n");
}

// Every reader stops at its limits and says which one it met, or that the
// file is empty: the lines of a file (32), a line (255 bytes), the size
// (64 KiB, also for a flood of blank lines before the first expression),
// and the self-test file's size (1 MiB).
TEST_F(CalcCommandLine, ReadersStopAtTheirLimitsAndSaySo)
{
    std::string forty;
    for (int i = 1; i <= 40; ++i) {
        forty += std::to_string(i) + "\n";
    }
    const std::string many = file("forty.txt", forty);
    const std::string flood = file("flood.txt", std::string(70000, '\n') + "2+2\n");
    const std::string empty = file("empty.txt", "");
    const std::string selfFlood = file("selfflood.txt", std::string(1100000, '\n') + "1 ==> 1\n");
    // Lines evaluated, then the size limit: as the limit of lines, said,
    // with the status of the last evaluation.
    const std::string linesThenFlood =
        file("linesflood.txt", "1+1\n2+2\n" + std::string(70000, '\n') + "3+3\n");
    const std::string failedThenFlood =
        file("failedflood.txt", "1+1\n2+\n" + std::string(70000, '\n') + "3+3\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string tail;  // how the output ends
    } cases[] = {
        {{"-run", many},
         0,
         ">> 32\n   32\n\n! File '" + many +
             "': only its first 32 lines are taken, the most a file may hold\n"},
        {{"-run", flood},
         1,
         "\n! Cannot open file '" + flood +
             "': it is larger than 64 KiB, the most a calculator file may hold\n"},
        {{"-run", linesThenFlood},
         0,
         ">> 2+2\n   4\n\n! File '" + linesThenFlood +
             "': it is larger than 64 KiB, the most a calculator file may hold; the lines beyond "
             "that are left out\n"},
        {{"-run", failedThenFlood},
         1,
         ">> 2+\n   " + std::string("incomplete expression: an operand is missing after '+'") +
             "\n"},
        {{"-run", empty}, 1, "\n! Cannot open file '" + empty + "': it is empty\n"},
        {{"-test", empty}, 1, "the self-test file is empty\n0 cases, 0 passed, 0 failed\n"},
        {{"-test", selfFlood},
         1,
         "the file is larger than 1024 KiB, the most a self-test file may hold; the rest is not "
         "read\n1 cases, 0 passed, 1 failed\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram(c.args, &out), c.status) << c.args[1];
        ASSERT_GE(out.size(), c.tail.size()) << out;
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
    }
}

TEST_F(CalcCommandLine, FilesThatCannotBeOpenedAreReported)
{
    std::string out;
    EXPECT_EQ(runProgram({"-run", "1+1", "-out", "/no/such/folder/out.txt"}, &out), 1);
    EXPECT_EQ(out, "\n! Cannot create file '/no/such/folder/out.txt': cannot write in folder "
                   "'/no/such/folder': No such file or directory\n");
    // A file no one may read, tried as an ordinary user: root reads every
    // file.
    const std::string locked = file("locked.txt", "1+1\n");
    shareWithUnprivileged(folder.path());
    chmod(locked.c_str(), 0);
    const std::optional<std::string> said = runUnprivileged([&locked] {
        std::string text;
        const int status = runProgram({"-run", locked}, &text);
        return std::to_string(status) + text;
    });
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(*said, "1\n! Cannot open file '" + locked + "': Permission denied\n");
}

TEST_F(CalcCommandLine, VersionAndHelp)
{
    std::string out;
    EXPECT_EQ(runProgram({"--version"}, &out), 0);
    EXPECT_EQ(out, "KovraCalc " KOVRA_VERSION_TEXT "\n");
    EXPECT_EQ(runProgram({"--help"}, &out), 0);
    EXPECT_EQ(out.rfind("Usage: KovraCalc ", 0), 0u) << out;
    for (const char* option : {"-run", "-out", "-test", "--version", "--help"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
}

// A write that does not reach the disk fails the run with a message: the
// results were printed, but the file the user asked for does not hold them.
// The disk is "full" through a file size limit of 0 bytes, which the program
// inherits (with the signal of an oversized write ignored, so the write
// fails instead).
TEST_F(CalcCommandLine, AFullDiskFailsTheRunWithAMessage)
{
    const std::string output = folder.file("out.txt");
    const std::string input = file("in.txt", "1+1\n2+2\n");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::string out1, out2;
    const int status1 = runProgram({"-run", "1+1", "-out", output}, &out1);
    const int status2 = runProgram({"-run", input, "-out", output}, &out2);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status1, 1);
    EXPECT_EQ(out1, "\n>> 1+1\n   2\n\n! Cannot write file '" + output + "': File too large\n");
    EXPECT_EQ(status2, 1);
    EXPECT_EQ(out2, ">> 1+1\n   2\n>> 2+2\n   4\n\n! Cannot write file '" + output +
                        "': File too large\n");
}

// The program itself ignores the signal of an oversized write: run from a
// shell that keeps its default (which ends a program silently, status 153),
// the full disk still fails the run with the message.
TEST_F(CalcCommandLine, AFullDiskIsReportedWhenTheCallerKeepsTheSignalsDefault)
{
    const std::string output = folder.file("out.txt");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_DFL);
    rlimit full = before;
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::string out;
    const int status = runProgram({"-run", "1+1", "-out", output}, &out);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "\n>> 1+1\n   2\n\n! Cannot write file '" + output + "': File too large\n");
}

// Opening the output empties it: when it is the input (by name, through a
// symbolic or a hard link) the run is refused and the user's lines stay.
TEST_F(CalcCommandLine, AnOutputThatIsTheInputIsRefusedAndTheInputKept)
{
    const std::string lines = "1+1\n2*3\n";
    const std::string input = file("lines.txt", lines);
    const std::string symbolic = folder.file("symbolic.txt");
    const std::string hard = folder.file("hard.txt");
    ASSERT_EQ(symlink(input.c_str(), symbolic.c_str()), 0);
    ASSERT_EQ(link(input.c_str(), hard.c_str()), 0);
    const struct {
        std::string input, output;
    } cases[] = {{input, input},    {input, symbolic}, {input, hard},
                 {symbolic, input}, {hard, symbolic},  {input, folder.file("./lines.txt")}};
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram({"-run", c.input, "-out", c.output}, &out), 1) << c.output;
        EXPECT_EQ(out, "\n! Cannot write the results into the input file '" + c.output + "'\n");
        EXPECT_EQ(readFile(input), lines) << c.output;
    }
    // Another file is written as before, and the input stays as it was.
    std::string out;
    const std::string output = folder.file("out.txt");
    EXPECT_EQ(runProgram({"-run", input, "-out", output}, &out), 0);
    EXPECT_EQ(readFile(output), ">> 1+1\n   2\n>> 2*3\n   6\n");
    EXPECT_EQ(readFile(input), lines);
}

// Nothing but a regular file is read or written: a FIFO is refused with its
// reason at once (it would block until its other end opened), as input,
// output and self-test file; a device too.
TEST_F(CalcCommandLine, AnythingButARegularFileIsRefusedWithItsReason)
{
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string input = file("in.txt", "1+1\n");
    const struct {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"-run", fifo}, "\n! Cannot open file '" + fifo + "': it is a FIFO\n"},
        {{"-run", "1+1", "-out", fifo}, "\n! Cannot create file '" + fifo + "': it is a FIFO\n"},
        {{"-run", input, "-out", fifo}, "\n! Cannot create file '" + fifo + "': it is a FIFO\n"},
        {{"-test", fifo}, "Cannot open the self-test file '" + fifo + "': it is a FIFO\n"},
        {{"-run", "1+1", "-out", "/dev/null"},
         "\n! Cannot create file '/dev/null': it is a device\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram(c.args, &out), 1) << c.args[1] << " " << c.args.back();
        EXPECT_EQ(out, c.output);
    }
}

// A file of one huge line is refused at its first 256 bytes, without
// reading or echoing the rest (a file of 100 MB here); a NUL byte ends no
// line silently: the line holding it is refused.
TEST_F(CalcCommandLine, AHugeLineOrANulByteRefusesTheFile)
{
    const std::string huge = folder.file("huge.txt");
    {
        std::ofstream outFile(huge, std::ios::binary);
        const std::string block(1 << 20, '1');
        for (int i = 0; i < 100; ++i) {
            outFile << block;
        }
    }
    std::string out;
    EXPECT_EQ(runProgram({"-run", huge}, &out), 1);
    EXPECT_EQ(out, "\n! Cannot open file '" + huge + "': line 1 is longer than 255 characters\n");

    const std::string nul = file("nul.txt", std::string("1+1\0 2+2\n", 10));
    EXPECT_EQ(runProgram({"-run", nul}, &out), 1);
    EXPECT_EQ(out, "\n! Cannot open file '" + nul + "': line 1 holds a NUL byte\n");
    const std::string laterNul = file("later.txt", std::string("2*3\n1+1\0 2+2\n", 14));
    EXPECT_EQ(runProgram({"-run", laterNul}, &out), 1);
    EXPECT_EQ(out, ">> 2*3\n   6\n\n! Cannot read file '" + laterNul +
                       "' further: line 2 holds a NUL byte\n");
}

// Bytes that are no UTF-8 text are named in hexadecimal, one byte, not
// quoted as a "character" of four bytes; a real character is quoted whole.
TEST_F(CalcCommandLine, BytesThatAreNoTextAreNamedInHexadecimal)
{
    std::string out;
    EXPECT_EQ(runProgram({"-run", file("bytes.txt", "\xff\xfe"
                                                    "1+\n")},
                         &out),
              1);
    EXPECT_EQ(out, ">> \xff\xfe"
                   "1+\n   unexpected byte 0xFF (not UTF-8 text) at position 1\n");
    EXPECT_EQ(runProgram({"-run", file("euro.txt", "2\xe2\x82\xac\n")}, &out), 1);
    EXPECT_EQ(out, ">> 2\xe2\x82\xac\n   unexpected character '\xe2\x82\xac' at position 2\n");
}

// Without a display the window cannot open: said, with a failing status,
// where the windowing layer used to abort the program. "-out" without its
// file name is said as such, not taken for a window.
TEST_F(CalcCommandLine, NoDisplayOrAnIncompleteCommandLineIsSaid)
{
    std::vector<std::string> kept;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            kept.push_back(entry);
        }
    }
    std::vector<char*> environment;
    for (std::string& entry : kept) {
        environment.push_back(entry.data());
    }
    environment.push_back(nullptr);
    std::string out;
    EXPECT_EQ(runProgram({}, &out, environment.data()), 1);
    EXPECT_EQ(out, "\n! Cannot open the KovraCalc window: no display (DISPLAY is not set)\n");
    EXPECT_EQ(runProgram({"-run", "1+1", "-out"}, &out, environment.data()), 1);
    EXPECT_EQ(out,
              "\n! -out needs the name of the file to write: -run EXPRESSION|FILE -out OUTPUT\n"
              "  (KovraCalc --help lists the command lines)\n");
}

}  // namespace
