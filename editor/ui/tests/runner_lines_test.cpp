// The runner's pipe lines and console commands, byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "RunnerLines.h"

namespace {

// Feeds the bytes one at a time and collects each line the splitter completes; finish hands out a
// line still waiting for its end, and finish = false leaves it held back.
std::vector<std::string> split(const std::string& bytes, bool finish = true)
{
    PipeLineSplitter splitter;
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (auto line = splitter.add(c)) {
            lines.push_back(*line);
        }
    }
    if (finish) {
        if (auto rest = splitter.finish()) {
            lines.push_back(*rest);
        }
    }
    return lines;
}

TEST(PipeLineSplitter, LinesEndAtLfWithCrLfMadeLf)
{
    // CR LF becomes LF, a lone CR stays inside the line, and the unended "c" comes only from
    // finish.
    EXPECT_EQ(split("a\r\nb\nc"), (std::vector<std::string>{"a\n", "b\n", "c"}));
    EXPECT_EQ(split("a\rb\n"), (std::vector<std::string>{"a\rb\n"}));  // a lone CR stays
    EXPECT_EQ(split("half", false), std::vector<std::string>{});       // waits for its end
}

TEST(PipeLineSplitter, LongLineCutAt1020BytesEndedByCrLf)
{
    // 1500 bytes plus LF: the first 1020 come out ended by CR LF, the other 480 keep the LF; 1020
    // + 480 = 1500.
    const std::vector<std::string> lines = split(std::string(1500, 'x') + "\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(1020, 'x') + "\r\n");
    EXPECT_EQ(lines[1], std::string(480, 'x') + "\n");
}

TEST(RunnerLines, ConsoleTextOfEachLine)
{
    // consoleEmpty and endsWithLf describe the console before the line: whether it holds text, and
    // whether that text ends a line.
    struct Case {
        const char* line;
        bool consoleEmpty;
        bool endsWithLf;
        RunnerLineAction::Kind kind;
        const char* text;
    };
    // In the breaks case, five leading LFs become three CR LFs and the two trailing ones stay two;
    // a [COMM]ELE: with no path, an unknown command and a line of only a break or ';' are ignored.
    const Case cases[] = {
        {"[INFO]    mesh done\n", false, true, RunnerLineAction::SHOW, "[INFO]    mesh done\r\n"},
        // ';' in place of the line end, with or without LF.
        {"[INFO]    step;\n", false, true, RunnerLineAction::SHOW, "[INFO]    step\r\n"},
        {"[INFO]    step;", false, true, RunnerLineAction::SHOW, "[INFO]    step\r\n"},
        // A tag after text that does not end a line starts a new line;
        // other text continues the line.
        {"[ERROR]   bad\n", false, false, RunnerLineAction::SHOW, "\r\n[ERROR]   bad\r\n"},
        {"[ERROR]   bad\n", true, false, RunnerLineAction::SHOW, "[ERROR]   bad\r\n"},
        {"more\n", false, false, RunnerLineAction::SHOW, "more\r\n"},
        // Leading and trailing line breaks counted, at most three kept.
        {"\n\n\n\n\n[PV] x\n\n", false, true, RunnerLineAction::SHOW, "\r\n\r\n\r\n[PV] x\r\n\r\n"},
        {"\r\n", false, true, RunnerLineAction::IGNORE, ""},
        {";\n", false, true, RunnerLineAction::IGNORE, ""},
        // Console commands act and are never shown; six characters are text.
        {"[COMM]ELE:/r/simulcomm.txt\n", false, true, RunnerLineAction::EXCHANGE_FILE,
         "/r/simulcomm.txt"},
        {"[COMM]LUA:cls()\n", false, true, RunnerLineAction::CLEAR_CONSOLE, ""},
        {"[COMM]XYZ\n", false, true, RunnerLineAction::IGNORE, ""},
        {"[COMM]ELE:\n", false, true, RunnerLineAction::IGNORE, ""},
        {"[COMM]\n", false, true, RunnerLineAction::SHOW, "[COMM]\r\n"},
    };
    for (const Case& c : cases) {
        // Each line is judged alone against the given console state; action.text is what to print,
        // or the exchange file's path.
        const RunnerLineAction action = RunnerLines_interpret(c.line, c.consoleEmpty, c.endsWithLf);
        EXPECT_EQ(action.kind, c.kind) << c.line;
        EXPECT_EQ(action.text, c.text) << c.line;
    }
}

}  // namespace

TEST(RunnerLines, OnlyTheUserStopLineBecomesInformation)
{
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"[ERROR]   simulation stopped by the user\r\n",
         "[INFO]    simulation stopped by the user\r\n"},
        {"\r\n[ERROR]   the script was stopped by the user\r\n",
         "\r\n[INFO]    the script was stopped by the user\r\n"},
        {"[ERROR]   convergence not achieved\r\n", "[ERROR]   convergence not achieved\r\n"},
        {"[VOLTAGE] J-V characteristic simulation stopped by the user\r\n",
         "[VOLTAGE] J-V characteristic simulation stopped by the user\r\n"},
        {"plain stopped by the user", "plain stopped by the user"},
        {"", ""},
    };
    // Only an [ERROR] line saying it was stopped by the user turns into [INFO] with the same
    // padding, a leading CR LF kept; other tags, untagged text and the empty line pass unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(RunnerLines_userStopAsInfo(c.line), c.shown) << c.line;
    }
}
