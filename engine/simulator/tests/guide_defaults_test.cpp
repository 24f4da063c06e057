// The defaults of the device-file reference that only a whole run shows,
// read from the reference: the device name in the result headers, the
// points of a uniform mesh, the output folder. (The defaults a load shows
// are engine/input/tests/input_defaults_test.cpp's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "guideRuns.h"

namespace {

using namespace guiderun;

// The default cell of a key of a "## [Section]" of the reference.
std::string defaultOf(const std::string& section, const std::string& key)
{
    const std::string text = guide::read("docs/device-file.md");
    for (const guide::Row& row : guide::tableRows(text, {"key", "default"})) {
        if (row.heading.rfind("[" + section + "]", 0) == 0 && row["key"] == "`" + key + "`") {
            return row["default"];
        }
    }
    return "";
}

const std::string LAYER = "[Layer1]\n    Material=\"Si\"\n    Thickness=1\n    Dopant.N=1e16\n";

class GuideDefaults : public RunFixture {};

TEST_F(GuideDefaults, TheDeviceIsNamedInTheResultHeaders)
{
    const std::string cell = defaultOf("Device", "Name");
    ASSERT_EQ(guide::codeSpans(cell).size(), 1u) << cell;
    std::wstring names[5];
    ASSERT_TRUE(
        run(write("name.kovra", "# Kovra <SL>\n" + LAYER + "[Command]\n    Command.OutDir=\".\"\n"),
            names))
        << log;
    EXPECT_NE(read(narrow(names[0])).find("\n# " + guide::codeSpans(cell)[0] + "\n"),
              std::string::npos);
}

// Without Numeric.Points a uniform mesh has the fewest points; a count is
// taken up to the next size of the mesh ladder (1500 runs with 2000).
TEST_F(GuideDefaults, AUniformMeshHasTheStatedPoints)
{
    const std::string cell = defaultOf("Numeric", "Numeric.Points");
    std::smatch fewest;
    ASSERT_TRUE(std::regex_search(cell, fewest, std::regex(R"(the fewest, ([0-9]+))"))) << cell;
    ASSERT_TRUE(guide::says(guide::read("docs/device-file.md"), "(1500 runs with 2000)"));
    for (const auto& [points, expected] : {std::pair{std::string(), std::stoul(fewest[1])},
                                           std::pair{std::string("1500"), 2000ul}}) {
        SCOPED_TRACE(points);
        const std::string folder = points.empty() ? "fewest" : points;
        std::wstring names[5];
        ASSERT_TRUE(
            run(write(folder + "/uniform.kovra",
                      "# Kovra <SL>\n" + LAYER + "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n" +
                          (points.empty() ? "" : "    Numeric.Points=" + points + "\n") +
                          "[Command]\n    Command.OutDir=\".\"\n"),
                names))
            << log;
        EXPECT_EQ(rows(narrow(names[0])).size(), expected);
    }
}

TEST_F(GuideDefaults, ResultsGoBesideTheDeviceFileInTheStatedFolder)
{
    const std::string cell = defaultOf("Command", "Command.OutDir");
    ASSERT_EQ(guide::codeSpans(cell).size(), 1u) << cell;
    std::string folder = guide::codeSpans(cell)[0];
    folder.replace(folder.find("<device>"), 8, "cell");
    ASSERT_TRUE(run(write("cell.kovra", "# Kovra <SL>\n" + LAYER))) << log;
    EXPECT_TRUE(std::filesystem::exists(scratch / folder / "simulout_dist_1.txt")) << folder;
}

}  // namespace
