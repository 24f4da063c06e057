// "-nowarn" leaves out the listed notes and nothing else: the switch is
// read in one place, each listed warning asks it under its own name, and a
// warning outside the list (here the unphysical polarisation sheet, which
// catches a unit mistake) prints under the switch too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ekQuietWarnings.h"

namespace {

namespace fs = std::filesystem;

std::string readSource(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isEngineSource(const fs::directory_entry& entry)
{
    const std::string ext = entry.path().extension().string();
    const std::string path = entry.path().generic_string();
    return entry.is_regular_file() && (ext == ".cpp" || ext == ".h") &&
           path.find("/tests/") == std::string::npos;
}

const char* kindName(ekQuietWarning kind)
{
    switch (kind) {
    case ekQuietWarning::AlmostNoMonochromaticFlux: return "AlmostNoMonochromaticFlux";
    case ekQuietWarning::InconsistentMobility: return "InconsistentMobility";
    case ekQuietWarning::FullSaving: return "FullSaving";
    }
    return "?";
}

TEST(QuietWarnings, TheSwitchIsReadOnlyWhereTheListIs)
{
    const fs::path engine = fs::path(KOVRA_SOURCE_DIR) / "engine";
    const std::regex asked(R"(ek_quietWarningDropped\(\s*\w+\s*,\s*ekQuietWarning::(\w+)\))");
    const std::regex reads(R"(isNoWarn|sigma(->|\.)nowarn(?!\s*=[^=]))");
    std::map<std::string, int> uses;
    for (const auto& entry : fs::recursive_directory_iterator(engine)) {
        if (!isEngineSource(entry)) {
            continue;
        }
        const std::string text = readSource(entry.path());
        if (entry.path().filename() != "ekQuietWarnings.h") {
            // Setting the switch is fine; reading it is the list's alone.
            EXPECT_FALSE(std::regex_search(text, reads))
                << entry.path() << " reads the no-warnings switch itself";
        }
        for (auto it = std::sregex_iterator(text.begin(), text.end(), asked);
             it != std::sregex_iterator(); ++it) {
            ++uses[(*it)[1].str()];
        }
    }
    // Each listed warning asks once, and nothing else asks.
    std::map<std::string, int> expected;
    for (ekQuietWarning kind : EK_QUIET_WARNINGS) {
        expected[kindName(kind)] = 1;
    }
    EXPECT_EQ(uses, expected);
}

}  // namespace
