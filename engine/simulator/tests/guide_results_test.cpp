// The columns of the result files as README.md and the user guide list
// them (the tables of column, unit and meaning) against the column titles a
// run writes: each listed column stands in its file's title line with the
// unit given.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "guideRuns.h"

namespace {

using namespace guiderun;

// The units of a file's column titles ("z (um)", " En(V/um)") by name.
std::map<std::string, std::string> columnUnits(const std::string& file)
{
    std::istringstream lines(file);
    std::string line, titles;
    while (std::getline(lines, line)) {
        if (line.rfind("# ", 0) == 0 && line.find('\t') != std::string::npos) {
            titles = line.substr(2);
        }
    }
    std::map<std::string, std::string> units;
    const std::regex title(R"(^\s*([A-Za-z]+)\s*\(([^)]*)\)\s*$)");
    std::istringstream fields(titles);
    std::string field;
    while (std::getline(fields, field, '\t')) {
        std::smatch match;
        if (std::regex_match(field, match, title)) {
            units[match[1]] = match[2];
        }
    }
    return units;
}

class GuideResults : public RunFixture {};

TEST_F(GuideResults, TheListedColumnsAreTheFilesTitles)
{
    const std::string device = "# Kovra <SL>\n" + siliconLayer(1, "P", 1e18, 0.5, 100) +
                               siliconLayer(2, "N", 1e16, 1.0, 100) +
                               sweepBeside("0", "0.2", "0.1");
    std::wstring names[5];
    ASSERT_TRUE(run(write("pn.kovra", device), names)) << log;
    // The README lists the distribution's columns, the user guide the C-V file's.
    const std::pair<const char*, std::string> tables[] = {
        {"README.md", read(narrow(names[0]))},
        {"docs/kovra_simulator.md", read(at("simulout_cv.txt"))},
    };
    for (const auto& [guideFile, result] : tables) {
        SCOPED_TRACE(guideFile);
        const auto units = columnUnits(result);
        int listed = 0;
        for (const guide::Row& row :
             guide::tableRows(guide::read(guideFile), {"column", "unit", "meaning"})) {
            for (std::string column : guide::codeSpans(row["column"])) {
                // "Voltage (V)" names its unit too.
                column = column.substr(0, column.find(" ("));
                const auto found = units.find(column);
                ASSERT_NE(found, units.end()) << column << " is no column";
                EXPECT_EQ(found->second, row["unit"]) << column;
                ++listed;
            }
        }
        EXPECT_EQ(listed, int(units.size())) << "a column the guide leaves out";
    }
}

}  // namespace
