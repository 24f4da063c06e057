// Every example of the guide's calculator chapters, read from the guide
// itself so that the two cannot drift apart, run as printed: each ">> line"
// of a code block through one parser per block (blanks removed, as the
// console does), its answer compared with the indented lines the guide
// shows under it (none for a line ending in ';', whose answer the console
// hides); each row of the guide's table of lines and answers through a
// parser of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kovbase.h"
#include "kovParser.h"

namespace {

struct Example {
    int line;  // in the guide
    std::string text;
    std::vector<std::string> answers;  // what the guide shows below it
};

// The lines of the guide from the calculator's chapter to the next "## ".
std::vector<std::string> calculatorChapter()
{
    std::ifstream in(KOVRA_SOURCE_DIR "/docs/kovra_lua.md");
    std::vector<std::string> chapter;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inside = line.find("KovraCalc") != std::string::npos;
        }
        chapter.push_back(inside ? line : "");
    }
    return chapter;
}

// The code blocks holding ">> " lines, each a list of examples.
std::vector<std::vector<Example>> sessions(const std::vector<std::string>& guide)
{
    std::vector<std::vector<Example>> blocks;
    bool inBlock = false;
    for (size_t i = 0; i < guide.size(); ++i) {
        const std::string& line = guide[i];
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            if (inBlock) {
                blocks.emplace_back();
            }
            continue;
        }
        if (!inBlock) {
            continue;
        }
        if (line.rfind(">> ", 0) == 0) {
            blocks.back().push_back({static_cast<int>(i + 1), line.substr(3), {}});
        } else if (line.rfind("   ", 0) == 0 && !blocks.back().empty()) {
            blocks.back().back().answers.push_back(line.substr(3));
        }
    }
    std::erase_if(blocks, [](const auto& b) { return b.empty(); });
    return blocks;
}

// The rows of the tables headed "| line | answer |" whose line is written
// as code.
std::vector<Example> tableRows(const std::vector<std::string>& guide)
{
    std::vector<Example> rows;
    bool inTable = false;
    for (size_t i = 0; i < guide.size(); ++i) {
        const std::string& line = guide[i];
        if (line.rfind("| line | answer |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            inTable = false;
            continue;
        }
        const size_t open = line.find('`');
        const size_t close = open == std::string::npos ? open : line.find('`', open + 1);
        const size_t split = line.find(" | ");
        if (!inTable || close == std::string::npos || split == std::string::npos) {
            continue;
        }
        std::string answer = line.substr(split + 3);
        answer = kov_trimmed(answer.substr(0, answer.rfind('|')));
        rows.push_back(
            {static_cast<int>(i + 1), line.substr(open + 1, close - open - 1), {answer}});
    }
    return rows;
}

// The line as the console evaluates it: blanks removed.
int run(const std::string& text, kov_Parser* parser, std::string* answer)
{
    std::string work = text;
    kov_ParserRemSpace(work.data(), 0);
    char buffer[KOV_PARSER_LINE];
    const int r = kov_ParserRun(work.c_str(), buffer, parser);
    *answer = buffer;
    return r;
}

TEST(GuideExamples, EverySessionOfTheGuideAnswersAsPrinted)
{
    const auto blocks = sessions(calculatorChapter());
    size_t examples = 0;
    for (const auto& block : blocks) {
        kov_Parser* parser = kov_ParserCreate();
        for (const Example& e : block) {
            std::string answer;
            const int r = run(e.text, parser, &answer);
            ++examples;
            const bool hidden = kov_endwith(e.text.c_str(), ";", 0) != 0 && r == 1;
            const std::vector<std::string> shown =
                hidden ? std::vector<std::string>{} : std::vector<std::string>{answer};
            EXPECT_EQ(shown, e.answers) << "docs/kovra_lua.md:" << e.line << ": " << e.text;
        }
        kov_ParserDelete(&parser);
    }
    // The blocks of numbers, variables, solve, degrees, whole numbers and
    // the -run example, at the least.
    EXPECT_GE(blocks.size(), 6u);
    EXPECT_GE(examples, 20u);
}

TEST(GuideExamples, EveryLineOfTheGuidesTableOfErrorsIsRefusedAsPrinted)
{
    const std::vector<Example> rows = tableRows(calculatorChapter());
    EXPECT_GE(rows.size(), 9u);
    for (const Example& row : rows) {
        kov_Parser* parser = kov_ParserCreate();
        std::string answer;
        EXPECT_EQ(run(row.text, parser, &answer), 0) << row.text;
        EXPECT_EQ(answer, row.answers[0]) << "docs/kovra_lua.md:" << row.line << ": " << row.text;
        kov_ParserDelete(&parser);
    }
}

}  // namespace
