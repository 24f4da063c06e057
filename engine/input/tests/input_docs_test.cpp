// The device-file reference (docs/device-file.md) against the engine: every
// key the engine reads has its row, in its section, and the reference names
// no key the engine does not read; the unit and range of each row are those
// of the one table of ranges, each word its range column offers is taken,
// each key it calls required is, and its examples load.
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "inputTestSupport.h"
#include "kovKeyLimits.h"
#include "referenceRows.h"

using namespace inputtest;

namespace {

std::set<std::string> tableKeys(const _ekRecord* records)
{
    std::set<std::string> keys;
    for (const _ekRecord* record = records; record->key != nullptr; ++record) {
        keys.insert(kov_toUtf8(record->key));
    }
    return keys;
}

// A unit as the table of ranges writes it: counts and relative values have
// none ("-" in the reference; "points" and "traps" in the range words), and
// the range words put a scaled unit in parentheses.
std::string plainUnit(std::string unit)
{
    std::erase(unit, '(');
    std::erase(unit, ')');
    for (const char* none : {"-", "m0", "points", "traps"}) {
        if (unit == none) {
            return "";
        }
    }
    return unit;
}

// "0.001 to 20" at the start of a range cell.
std::optional<std::pair<double, double>> statedRange(const std::string& cell)
{
    static const std::regex range(
        R"(^(-?[0-9.]+(?:e[-+]?[0-9]+)?) to (-?[0-9.]+(?:e[-+]?[0-9]+)?))");
    std::smatch match;
    if (!std::regex_search(cell, match, range)) {
        return std::nullopt;
    }
    return std::pair{std::stod(match[1]), std::stod(match[2])};
}

bool sameNumber(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b); }

// A device file with the line "key=value" in the section of its key: one
// n-type layer, a complete trap of the key's number, a bias sweep, a
// contact's barrier and the key's own section, so that any one value can
// stand without its companions.
std::string deviceWith(const std::string& section, const std::string& key, const std::string& value)
{
    std::map<std::string, std::map<std::string, std::string>> body = {
        {"Layer1", {{"Thickness", "1"}, {"Dopant.Type", "\"N\""}, {"Dopant.N", "1e16"}}},
        {"Voltage", {{"Voltage.Start", "0"}, {"Voltage.End", "0.5"}, {"Voltage.Step", "0.1"}}},
    };
    static const std::regex trap(R"(^(Trap[1-5]\.))");
    std::smatch number;
    if (std::regex_search(key, number, trap)) {
        for (const auto& [part, given] : std::map<std::string, std::string>{{"Type", "\"Donor\""},
                                                                            {"N", "1e12"},
                                                                            {"Nr", "1e19"},
                                                                            {"E", "0.1"},
                                                                            {"Taun", "1e-8"},
                                                                            {"Taup", "1e-8"}}) {
            body["Layer1"][number[1].str() + part] = given;
        }
    }
    if (section == "Anode" || section == "Cathode") {
        body[section][section + ".Phi"] = "0.5";  // a barrier for a Schottky contact
    }
    body[section][key] = value;
    std::string text;
    for (const auto& [name, lines] : body) {
        text += "[" + name + "]\n";
        for (const auto& [line, given] : lines) {
            text += "    " + line + "=" + given + "\n";
        }
    }
    return text;
}

}  // namespace

TEST(InputReference, EveryKeyOfEverySectionIsDocumentedAndNoOther)
{
    std::map<std::string, std::set<std::string>> documented;
    for (const KeyRow& row : referenceRows()) {
        documented[row.section].insert(row.keys.begin(), row.keys.end());
    }

    std::set<const _ekRecord*> seen;
    for (const _ekSection* section = ekInput::SECTION; section->name != nullptr; ++section) {
        if (!seen.insert(section->records).second) {
            continue;  // the layers share one table, documented once
        }
        const std::string name = kov_toUtf8(section->name);
        const auto found = documented.find(name);
        ASSERT_NE(found, documented.end()) << "no \"## [" << name << "]\" section";
        const std::set<std::string> wanted = tableKeys(section->records);
        for (const std::string& key : wanted) {
            EXPECT_EQ(found->second.count(key), 1u)
                << "[" << name << "] " << key << " undocumented";
        }
        for (const std::string& key : found->second) {
            EXPECT_EQ(wanted.count(key), 1u) << "[" << name << "] " << key << " is no key";
        }
    }
    EXPECT_EQ(seen.size(), 8u);
}

// Each row's unit is the unit of its key in the table of ranges, and a
// range it states is that key's range; a key the engine refuses or clamps
// outside its range has the range stated, and a key without a range states
// none.
TEST(InputReference, UnitsAndRangesAreThoseOfTheTableOfRanges)
{
    int compared = 0;
    for (const KeyRow& row : referenceRows()) {
        for (const std::string& key : row.keys) {
            SCOPED_TRACE("[" + row.section + "] " + key + ", line " + std::to_string(row.row.line));
            if (row.row["unit"].rfind("word", 0) == 0) {
                continue;  // its range is its words: EveryWordOfARangeIsTaken
            }
            const KovKeyLimit* limit = kov_findKeyLimit(row.section.c_str(), key.c_str());
            const auto range = statedRange(row.row["range"]);
            if (limit == nullptr) {
                EXPECT_FALSE(range) << "a range the engine does not check: " << row.row["range"];
                continue;
            }
            EXPECT_EQ(plainUnit(row.row["unit"]), plainUnit(limit->unit));
            if (!range) {
                EXPECT_EQ(limit->outside, KovOutside::OFFERED)
                    << "no range stated: " << row.row["range"];
                continue;
            }
            EXPECT_TRUE(sameNumber(range->first, limit->minimum)) << range->first;
            EXPECT_TRUE(sameNumber(range->second, limit->maximum)) << range->second;
            ++compared;
        }
    }
    EXPECT_GE(compared, 60);
}

// Every word a key's range column offers is taken: a file with it loads.
// (Index.Database="Yes" is refused for every material, as its row says:
// LoadIndex.DatabaseIndexIsRefusedForEveryMaterial.)
TEST(InputReference, EveryWordOfARangeIsTaken)
{
    int loaded = 0;
    for (const KeyRow& row : referenceRows()) {
        const std::string& unit = row.row["unit"];
        if (unit.rfind("word", 0) != 0) {
            continue;
        }
        for (const std::string& key : row.keys) {
            if (key == "Index.Database") {
                continue;
            }
            for (const std::string& word : guide::codeSpans(row.row["range"])) {
                SCOPED_TRACE("[" + row.section + "] " + key + "=\"" + word + "\"");
                TempFolder scratch;
                DeviceRun run;
                EXPECT_TRUE(
                    run.load(deviceFile(scratch, deviceWith(row.section, key, "\"" + word + "\""))))
                    << run.message();
                ++loaded;
            }
        }
    }
    EXPECT_GE(loaded, 60);
}

// A key the reference calls required is: a file without it is refused,
// naming it.
TEST(InputReference, RequiredKeysAreRefusedWithoutThem)
{
    int checked = 0;
    for (const KeyRow& row : referenceRows()) {
        if (row.row["default"] != "required") {
            continue;
        }
        ASSERT_EQ(row.section, "Layer1") << "a required key outside the layers";
        for (const std::string& key : row.keys) {
            std::string layer = "    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n";
            const size_t at = layer.find("    " + key + "=");
            ASSERT_NE(at, std::string::npos) << key;
            layer.erase(at, layer.find('\n', at) + 1 - at);
            TempFolder scratch;
            DeviceRun run;
            EXPECT_FALSE(run.load(deviceFile(scratch, "[Layer1]\n" + layer))) << key;
            EXPECT_NE(run.message().find(key), std::string::npos) << run.message();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
}

// The reference's examples are lines the reader takes: each example of a
// layer key loads in a layer section without refusal.
TEST(InputReference, LayerExamplesLoad)
{
    const std::string text = readText(std::string(KOVRA_SOURCE_DIR) + "/docs/device-file.md");
    const std::regex row(
        R"(^\| `(Composition\.x|Bandgap|Affinity|NC|NV|Permittivity|Mobility\.N|Mobility\.P|Beta|Cn|Cp|Dopant\.Nr|Dopant\.F|Dopant\.Taun|Dopant\.Taup|Urbach\.EA|Index\.n|Index\.k|Lattice\.a|Mesh\.Points)` .*\| `([^`]+)` \|$)");
    std::istringstream lines(text);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) {
            continue;
        }
        TempFolder scratch;
        const std::string path = scratch.file("device.kovra");
        writeText(path, "# Kovra <SL>\n[Layer1]\n    Thickness=1\n    Dopant.N=1e16\n    " +
                            std::string(match[2]) + "\n");
        DeviceRun run;
        EXPECT_TRUE(run.load(path)) << match[2] << ": " << run.message();
        ++checked;
    }
    EXPECT_GE(checked, 15);
}
