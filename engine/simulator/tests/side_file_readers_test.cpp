// Every file a run reads, the device file and each file a key of it names
// (ekInput::SIDE_FILES), is read alike: LF, CR LF and a lone CR end its
// lines, a byte-order mark and a last line without an end change nothing,
// and whatever is no regular file (a FIFO, a device, a folder, a kernel
// file of /proc or /sys, a link to any of them) is refused at once at its
// key, never read or waited for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "caseName.h"
#include "ekInput.h"
#include "ekRunEntry.h"
#include "ekcore.h"
#include "kovbase.h"
#include "tempFolder.h"

namespace {

namespace fs = std::filesystem;

// A silicon p-n junction of 50 mesh points, quick to run; parts give what
// a case adds by where it goes: "layer1", "layer2", "anode" and "cathode"
// keys, and the "voltage", "light" and "numeric" sections.
using DeviceParts = std::map<std::string, std::string>;

std::string deviceText(const DeviceParts& parts)
{
    const auto part = [&](const char* name) {
        const auto found = parts.find(name);
        return found != parts.end() ? found->second : std::string();
    };
    const auto section = [&](const char* header, const char* name) {
        return part(name).empty() ? std::string() : std::string(header) + part(name);
    };
    return "# Kovra <SL>\n"
           "# A small junction\n"
           "[Device]\n    Name=\"readers\"\n"
           "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"P\"\n"
           "    Dopant.N=1e17\n    Mesh.Points=25\n" +
           part("layer1") +
           "[Layer2]\n    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"N\"\n"
           "    Dopant.N=1e16\n    Mesh.Points=25\n" +
           part("layer2") + section("[Anode]\n", "anode") + section("[Cathode]\n", "cathode") +
           section("[Voltage]\n", "voltage") + section("[Light]\n", "light") +
           "[Numeric]\n    Numeric.Method=\"Newton\"\n" + part("numeric") +
           "[Command]\n    Command.OutDir=\"out\"\n";
}

const std::string BIAS_SWEEP =
    "    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0.2\n"
    "    Voltage.Step=0.1\n";
const std::string MONO_LIGHT = "    Light.Source=\"Mono\"\n    Light.Wavelength=0.5\n"
                               "    Light.Flux=1e16\n";

// One reader: the key that names its file (empty for the device file
// itself), the file's name and text (lines ended with LF), and the device
// that reads it.
struct ReaderCase {
    const char* key;
    const char* file;
    std::string text;
    DeviceParts parts;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << (c.key[0] ? c.key : "DeviceFile"); }

std::string meshText()
{
    std::string text = "# z (um)\n";
    for (int i = 0; i <= 60; ++i) {
        text += std::to_string(1.5 * i / 60.0) + "\n";
    }
    return text;
}

std::string guessText()
{
    // A flat start: no field, no quasi-Fermi splitting; the solve takes it
    // from there.
    std::string text = "# z (um)\tV (V)\tFn (eV)\tFp (eV)\n";
    for (int i = 0; i <= 60; ++i) {
        text += std::to_string(1.5 * i / 60.0) + "\t0\t0\t0\n";
    }
    return text;
}

const std::string INDEX_TEXT = "# wavelength\tn\tk\n0.3\t3.5\t0.5\n0.4\t3.5\t0.1\n0.6\t3.5\t0.02\n"
                               "0.8\t3.5\t0.005\n1.0\t3.5\t0\n2.0\t3.5\t0\n";
const std::string INDEX_SCRIPT =
    "-- a constant index\nfunction kov_index(z, thickness, bandgap, wavelength)\n"
    "  local n = 3.5\n  local k = 0.05\n  return n, k, false\nend\n";

// Every reader of the engine, by the key that names its file. Keyed by
// the code's own list: a key added there without a case here fails
// EveryKeyOfAFileHasACase.
std::vector<ReaderCase> readerCases()
{
    return {
        {"", "cell.kovra", "", {}},
        {"Voltage.Source",
         "bias.txt",
         "# volts\n0\n0.1\n0.2\n",
         {{"voltage", "    Voltage.Source=\"bias.txt\"\n"}}},
        {"Light.Source",
         "spectrum.txt",
         "# wavelength\tflux\n0.4\t1e16\n0.5\t2e16\n0.6\t1e16\n",
         {{"voltage", BIAS_SWEEP}, {"light", "    Light.Source=\"spectrum.txt\"\n"}}},
        {"Numeric.Mesh", "mesh.txt", meshText(), {{"numeric", "    Numeric.Mesh=\"mesh.txt\"\n"}}},
        {"Numeric.Guess",
         "guess.txt",
         guessText(),
         {{"numeric", "    Numeric.Guess=\"guess.txt\"\n"}}},
        {"Index.File",
         "table.nk",
         INDEX_TEXT,
         {{"layer2", "    Index.File=\"table.nk\"\n"},
          {"voltage", BIAS_SWEEP},
          {"light", MONO_LIGHT}}},
        {"Index.Model",
         "index.lua",
         INDEX_SCRIPT,
         {{"layer2", "    Index.Model=\"index.lua\"\n"},
          {"voltage", BIAS_SWEEP},
          {"light", MONO_LIGHT}}},
        {"Mobility.Model",
         "mobility.lua",
         "function kov_mobility(z, thickness, T, N)\n  local mu = 1000 / (1 + N / 1e17)\n"
         "  return mu, mu / 3, true\nend\n",
         {{"layer1", "    Mobility.Model=\"mobility.lua\"\n"}, {"voltage", BIAS_SWEEP}}},
        {"Bandgap.Model",
         "bandgap.lua",
         "function kov_bandgap(z, thickness, T, N)\n  local Eg = 1.12 + 0.01 * z / thickness\n"
         "  return Eg, 4.05, 2.8e19, 1.04e19, true\nend\n",
         {{"layer2", "    Bandgap.Model=\"bandgap.lua\"\n"}}},
        {"Dopant.Model",
         "doping.lua",
         "function kov_doping(z, thickness)\n  local nd = 1e16 * (1 + z / thickness)\n"
         "  return 0, nd, 1e19, 1e-7, 1e-7, 0, 1, true\nend\n",
         {{"layer2", "    Dopant.Model=\"doping.lua\"\n"}}},
        {"Trap.Model",
         "trap.lua",
         "function kov_trap(index, z, thickness)\n  local N = 1e13 * (1 + z / thickness)\n"
         "  return N, 0, 1e19, 1e-8, 1e-8, 0.5, 1, true\nend\n",
         {{"layer2", "    Trap.Model=\"trap.lua\"\n    Trap.Count=1\n"}, {"voltage", BIAS_SWEEP}}},
        {"Permittivity.Model",
         "permittivity.lua",
         "function kov_permittivity(z, thickness, T)\n  local eps = 11.7 + z / thickness\n"
         "  return eps, true\nend\n",
         {{"layer1", "    Permittivity.Model=\"permittivity.lua\"\n"}}},
        {"Recombination.Model",
         "recombination.lua",
         "function kov_recombination(z, thickness)\n  local tau = 1e-6 * (1 + z / thickness)\n"
         "  return 1e-14, 1e-31, 1e-31, tau, tau, true\nend\n",
         {{"layer2", "    Recombination.Model=\"recombination.lua\"\n"}, {"voltage", BIAS_SWEEP}}},
        {"Lattice.Model",
         "lattice.lua",
         "function kov_lattice(z, thickness)\n  local a = 0.5431\n"
         "  return a, 0, 0, 0, 0, 0, false\nend\n",
         {{"layer1", "    Lattice.Model=\"lattice.lua\"\n"}}},
        {"Anode.Index.Model",
         "anode.lua",
         INDEX_SCRIPT,
         {{"anode", "    Anode.Thickness=0.01\n    Anode.Index.Model=\"anode.lua\"\n"},
          {"voltage", BIAS_SWEEP},
          {"light", MONO_LIGHT}}},
        {"Cathode.Index.Model",
         "cathode.lua",
         INDEX_SCRIPT,
         {{"cathode", "    Cathode.Thickness=0.01\n    Cathode.Index.Model=\"cathode.lua\"\n"},
          {"voltage", BIAS_SWEEP},
          {"light", "    Light.Source=\"Sweep\"\n    Light.Start=0.4\n    Light.End=0.6\n"
                    "    Light.Step=0.1\n    Light.Flux=1e16\n"}}},
    };
}

// The file as written with other line ends, a byte-order mark, no end
// after its last line, or blanks and tabs before and after every line.
struct LineForm {
    const char* end;
    bool bom;
    bool lastEnded;
    const char* indent = "";
    const char* trailing = "";
};

std::string reform(const std::string& lfText, const LineForm& form)
{
    std::string text = form.bom ? "\xEF\xBB\xBF" : "";
    bool lineStart = true;
    for (size_t at = 0; at < lfText.size(); ++at) {
        if (lineStart) {
            text += form.indent;
            lineStart = false;
        }
        if (lfText[at] != '\n') {
            text += lfText[at];
            continue;
        }
        text += form.trailing;
        if (at + 1 < lfText.size() || form.lastEnded) {
            text += form.end;
        }
        lineStart = true;
    }
    return text;
}

std::string visible(const char* blanks)
{
    std::string name;
    for (const char* c = blanks; *c; ++c) {
        name += *c == '\t' ? "TAB" : "SPACE";
    }
    return name;
}

std::string formName(const LineForm& form)
{
    const std::string end = form.end == std::string("\n")     ? "LF"
                            : form.end == std::string("\r\n") ? "CRLF"
                                                              : "CR";
    std::string name =
        end + (form.bom ? " with BOM" : "") + (form.lastEnded ? "" : ", last line without end");
    if (*form.indent) {
        name += ", lines begin with " + visible(form.indent);
    }
    if (*form.trailing) {
        name += ", lines end with " + visible(form.trailing);
    }
    return name;
}

// Blanks and tabs around the text of a line, with the line ends and marks
// they may come with.
const LineForm BLANK_FORMS[] = {
    {"\n", false, true, " ", ""},     {"\n", false, true, "\t", ""},
    {"\r\n", true, true, "  \t", ""}, {"\r", false, false, " ", ""},
    {"\n", false, true, "", "  "},    {"\r\n", false, true, "", " \t "},
    {"\n", true, false, "\t ", "\t"},
};

class ReaderRuns : public testing::Test {
protected:
    TempFolder scratch{TempFolder::prefixForTest("kovra_readers_")};

    // Writes the device of a case, with its side file of the given text.
    std::string writeCase(const ReaderCase& c, const std::string& sideText,
                          const std::string& device)
    {
        if (c.key[0] != '\0') {
            scratch.write(c.file, sideText);
        }
        return scratch.write("cell.kovra", device);
    }

    // Runs the device; the console output in log.
    bool run(const std::string& device)
    {
        const std::wstring file = kov_toWide(device);
        ekRunRequest request;
        request.inputFile = file.c_str();
        request.nowarn = true;
        ::testing::internal::CaptureStdout();
        const bool ok = ek_runSimulation(request);
        log = ::testing::internal::GetCapturedStdout();
        return ok;
    }

    // The result files of the last run, without their comment lines (which
    // carry the time), by name.
    std::map<std::string, std::string> results() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(scratch.folder() / "out")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("simulout_", 0) != 0) {
                continue;
            }
            std::string kept;
            std::string line;
            std::istringstream in(readAll(entry.path().string()));
            while (std::getline(in, line)) {
                if (line.rfind('#', 0) != 0) {
                    kept += line + "\n";
                }
            }
            files[name] = kept;
        }
        return files;
    }

    std::string log;
};

class EveryLineEnd : public ReaderRuns, public testing::WithParamInterface<ReaderCase> {};

TEST_P(EveryLineEnd, GivesTheResultsOfTheLfFile)
{
    const ReaderCase& c = GetParam();
    const bool side = c.key[0] != '\0';
    const std::string device = deviceText(c.parts);
    ASSERT_TRUE(run(writeCase(c, c.text, device))) << log;
    const std::map<std::string, std::string> reference = results();
    ASSERT_FALSE(reference.empty());

    for (const char* end : {"\n", "\r\n", "\r"}) {
        for (const bool bom : {false, true}) {
            for (const bool lastEnded : {true, false}) {
                const LineForm form{end, bom, lastEnded};
                if (form.end == std::string("\n") && !bom && lastEnded) {
                    continue;  // the reference
                }
                SCOPED_TRACE(formName(form));
                fs::remove_all(scratch.folder() / "out");
                // The reader of the case gets the form; the device file
                // stays as it was unless it is the reader.
                const std::string written = side ? writeCase(c, reform(c.text, form), device)
                                                 : writeCase(c, "", reform(device, form));
                ASSERT_TRUE(run(written)) << log;
                EXPECT_EQ(results(), reference) << log;
            }
        }
    }
    for (const LineForm& form : BLANK_FORMS) {
        SCOPED_TRACE(formName(form));
        fs::remove_all(scratch.folder() / "out");
        const std::string written = side ? writeCase(c, reform(c.text, form), device)
                                         : writeCase(c, "", reform(device, form));
        ASSERT_TRUE(run(written)) << log;
        EXPECT_EQ(results(), reference) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, EveryLineEnd, testing::ValuesIn(readerCases()), NamedByPrint());

// The forms a device file's path may take on the command line: from the
// folder the driver runs in (a folder below the device's, or the device's
// own) to the device in the scratch folder.
struct PathForm {
    const char* name;
    const char* cwd;  // below the scratch folder; ".." is the scratch's parent
    std::string (*path)(const fs::path& scratch);
};

void PrintTo(const PathForm& f, std::ostream* os) { *os << f.name; }

const PathForm PATH_FORMS[] = {
    {"BareName", "", [](const fs::path&) { return std::string("cell.kovra"); }},
    {"DotSlash", "", [](const fs::path&) { return std::string("./cell.kovra"); }},
    {"Subfolder", "..", [](const fs::path& s) { return (s.filename() / "cell.kovra").string(); }},
    {"DotDot", "elsewhere", [](const fs::path&) { return std::string("../cell.kovra"); }},
    {"Absolute", "elsewhere", [](const fs::path& s) { return (s / "cell.kovra").string(); }},
    {"ThroughALinkedFolder", "elsewhere",
     [](const fs::path&) { return std::string("link/cell.kovra"); }},
};

// Runs from another current folder, restored however the test ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : saved(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(saved); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path saved;
};

// Every reader's case, and a model script that requires a module lying
// beside the device.
std::vector<ReaderCase> pathCases()
{
    std::vector<ReaderCase> cases = readerCases();
    cases.push_back(
        {"Module",
         "modulemobility.lua",
         "local helper = require('kovra_mobility_helper')\n"
         "function kov_mobility(z, thickness, T, N)\n"
         "  return helper.mu(N), helper.mu(N) / 3, true\nend\n",
         {{"layer1", "    Mobility.Model=\"modulemobility.lua\"\n"}, {"voltage", BIAS_SWEEP}}});
    // Each file under the shortest name of its kind ("t.nk"): a name's
    // length must not depend on how the device was named. The cases point
    // into this list, which keeps its texts where they are.
    static std::deque<std::string> shortNames;
    for (ReaderCase& c : cases) {
        const std::string name = c.file;
        const std::string shortName = "t" + name.substr(name.rfind('.'));
        for (auto& [where, text] : c.parts) {
            for (size_t at = text.find('"' + name + '"'); at != std::string::npos;
                 at = text.find('"' + name + '"', at)) {
                text.replace(at + 1, name.size(), shortName);
            }
        }
        if (c.key[0] != '\0') {
            shortNames.push_back(shortName);
            c.file = shortNames.back().c_str();
        }
    }
    return cases;
}

using PathCase = std::tuple<ReaderCase, PathForm>;

class EveryDevicePathForm : public ReaderRuns, public testing::WithParamInterface<PathCase> {};

TEST_P(EveryDevicePathForm, FindsTheSideFilesBesideTheDevice)
{
    const auto& [c, form] = GetParam();
    const fs::path folder = scratch.folder();
    scratch.write("kovra_mobility_helper.lua",
                  "local M = {}\nfunction M.mu(N) return 1000 / (1 + N / 1e17) end\nreturn M\n");
    const std::string device = writeCase(c, c.text, deviceText(c.parts));
    fs::create_directories(folder / "elsewhere");
    fs::create_directory_symlink(folder, folder / "elsewhere" / "link");
    ASSERT_TRUE(run(device)) << log;
    const std::map<std::string, std::string> reference = results();
    ASSERT_FALSE(reference.empty());

    fs::remove_all(folder / "out");
    const fs::path cwd = std::string(form.cwd) == ".." ? folder.parent_path() : folder / form.cwd;
    bool ok = false;
    {
        CurrentFolder there(cwd);
        ok = run(form.path(folder));
    }
    ASSERT_TRUE(ok) << log;
    EXPECT_EQ(results(), reference) << log;
}

INSTANTIATE_TEST_SUITE_P(Readers, EveryDevicePathForm,
                         testing::Combine(testing::ValuesIn(pathCases()),
                                          testing::ValuesIn(PATH_FORMS)),
                         NamedByPrint());

// A device file that is itself a link reads as the path it is given: its
// side files, modules and output folder are those beside the link, not
// beside the file the link leads to.
class LinkedDeviceFile : public ReaderRuns, public testing::WithParamInterface<ReaderCase> {};

TEST_P(LinkedDeviceFile, FindsItsFilesBesideTheLink)
{
    const ReaderCase& c = GetParam();
    const fs::path folder = scratch.folder();
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "master");
    scratch.write("work/kovra_mobility_helper.lua",
                  "local M = {}\nfunction M.mu(N) return 1000 / (1 + N / 1e17) end\nreturn M\n");
    if (c.key[0] != '\0') {
        scratch.write(std::string("work/") + c.file, c.text);
    }
    scratch.write("master/cell.kovra", deviceText(c.parts));
    fs::create_symlink(folder / "master" / "cell.kovra", folder / "work" / "cell.kovra");
    ASSERT_TRUE(run((folder / "work" / "cell.kovra").string())) << log;
    EXPECT_TRUE(fs::exists(folder / "work" / "out" / "simulinput.kovra"));
    EXPECT_FALSE(fs::exists(folder / "master" / "out"));
}

INSTANTIATE_TEST_SUITE_P(Readers, LinkedDeviceFile, testing::ValuesIn(pathCases()), NamedByPrint());

// A file saved as UTF-16 (as some Windows editors save text) is refused
// as UTF-16, naming the file, not as a text holding NUL bytes.
struct Utf16Form {
    const char* name;
    bool bigEndian;
    bool bom;
};

std::string utf16(const std::string& text, const Utf16Form& form)
{
    std::string out;
    if (form.bom) {
        out = form.bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    }
    for (const char c : text) {
        out += form.bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

class Utf16Refusal : public ReaderRuns, public testing::WithParamInterface<ReaderCase> {};

TEST_P(Utf16Refusal, SaysUtf16AndNamesTheFile)
{
    const ReaderCase& c = GetParam();
    const bool side = c.key[0] != '\0';
    const std::string device = deviceText(c.parts);
    for (const Utf16Form form : {Utf16Form{"little-endian with BOM", false, true},
                                 Utf16Form{"big-endian with BOM", true, true},
                                 Utf16Form{"little-endian without BOM", false, false}}) {
        SCOPED_TRACE(form.name);
        const std::string written = side ? writeCase(c, utf16(c.text, form), device)
                                         : writeCase(c, "", utf16(device, form));
        EXPECT_FALSE(run(written)) << log;
        EXPECT_NE(log.find("UTF-16"), std::string::npos) << log;
        EXPECT_NE(log.find(c.file), std::string::npos) << log;
        EXPECT_EQ(log.find("NUL"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Utf16Refusal, testing::ValuesIn(readerCases()), NamedByPrint());

// A row of a column data file (bias, spectrum, mesh, guess) holds exactly
// its columns of decimal numbers; each form spoils the file's second data
// row, and the refusal names the file, the line, the column, the text at
// fault and the key.
struct JunkForm {
    const char* name;
    // The spoiled row from the row; empty when the form does not apply.
    std::function<std::string(const std::string&)> spoil;
    const char* column;  // "last+1": one past the row's columns
    const char* text;    // how the field the refusal quotes ends
};

size_t columnCount(const std::string& row)
{
    return static_cast<size_t>(std::count(row.begin(), row.end(), '\t')) + 1;
}

const JunkForm JUNK_FORMS[] = {
    {"word after the numbers", [](const std::string& row) { return row + " garbage"; }, "last+1",
     "garbage"},
    {"number after the numbers", [](const std::string& row) { return row + "\t0.3"; }, "last+1",
     "0.3"},
    {"hexadecimal first number",
     [](const std::string& row) {
         return "0x10" + row.substr(row.find_first_of("\t") == std::string::npos ? row.size()
                                                                                 : row.find('\t'));
     },
     "1", "0x10"},
    {"infinity first number",
     [](const std::string& row) {
         return "inf" +
                row.substr(row.find('\t') == std::string::npos ? row.size() : row.find('\t'));
     },
     "1", "inf"},
    {"number glued to a word",
     [](const std::string& row) {
         const size_t tab = row.find('\t');
         return tab == std::string::npos ? row + "V" : row.substr(0, tab) + "V" + row.substr(tab);
     },
     "1", "V"},
    {"last column missing",
     [](const std::string& row) {
         return columnCount(row) < 2 ? std::string() : row.substr(0, row.rfind('\t'));
     },
     "", ""},
};

// The column data files among the readers: those read as numbers in
// columns, named ".txt".
std::vector<ReaderCase> columnReaderCases()
{
    std::vector<ReaderCase> cases;
    for (const ReaderCase& c : readerCases()) {
        const std::string file = c.file;
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0) {
            cases.push_back(c);
        }
    }
    return cases;
}

class JunkRows : public ReaderRuns, public testing::WithParamInterface<ReaderCase> {};

TEST_P(JunkRows, AreRefusedNamingFileLineColumnTextAndKey)
{
    const ReaderCase& c = GetParam();
    const std::string device = deviceText(c.parts);
    // The file's lines, and where its second data row stands.
    std::vector<std::string> lines;
    std::istringstream in(c.text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    size_t second = 0;
    for (size_t i = 0, rows = 0; i < lines.size(); ++i) {
        if (lines[i].rfind('#', 0) != 0 && ++rows == 2) {
            second = i;
            break;
        }
    }
    ASSERT_GT(second, 0u);
    for (const JunkForm& form : JUNK_FORMS) {
        SCOPED_TRACE(form.name);
        const std::string spoiled = form.spoil(lines[second]);
        if (spoiled.empty()) {
            continue;
        }
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            text += (i == second ? spoiled : lines[i]) + "\n";
        }
        EXPECT_FALSE(run(writeCase(c, text, device))) << log;
        const std::string column = std::string(form.column) == "last+1"
                                       ? std::to_string(columnCount(lines[second]) + 1)
                                       : std::string(form.column);
        const std::string where = "at line " + std::to_string(second + 1) + " of data file";
        EXPECT_NE(log.find(where), std::string::npos) << log;
        EXPECT_NE(log.find(c.file), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("(") + c.key + ")"), std::string::npos) << log;
        if (!column.empty()) {
            // The field quoted whole: the form's text ends it.
            const size_t quoted = log.find("column " + column + ": \"");
            ASSERT_NE(quoted, std::string::npos) << log;
            EXPECT_NE(log.find(std::string(form.text) + "\" is ", quoted), std::string::npos)
                << log;
        }
    }
}

TEST_P(JunkRows, ACommentAfterTheNumbersEndsTheRow)
{
    const ReaderCase& c = GetParam();
    const std::string device = deviceText(c.parts);
    ASSERT_TRUE(run(writeCase(c, c.text, device))) << log;
    const auto reference = results();
    std::string text;
    std::istringstream in(c.text);
    for (std::string line; std::getline(in, line);) {
        text += line + (line.rfind('#', 0) == 0 ? "" : "\t# a note, 1 2 3") + "\n";
    }
    ASSERT_TRUE(run(writeCase(c, text, device))) << log;
    EXPECT_EQ(results(), reference);
}

INSTANTIATE_TEST_SUITE_P(Readers, JunkRows, testing::ValuesIn(columnReaderCases()), NamedByPrint());

TEST(SideFileReaders, EveryKeyOfAFileHasACase)
{
    std::vector<std::string> keys;
    for (const ReaderCase& c : readerCases()) {
        keys.emplace_back(c.key);
    }
    for (const _ekSideFile& file : ekInput::SIDE_FILES) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), kov_toUtf8(file.key)), keys.end())
            << kov_toUtf8(file.key);
        EXPECT_GT(ekInput::sideFileBytes(file.key), 0u) << kov_toUtf8(file.key);
    }
}

// What stands under the name of a file the device reads, instead of it.
struct SpecialFile {
    const char* name;
    // Puts it at path in folder; false when the system has none.
    bool (*make)(const std::string& path);
    const char* why;  // the reason the refusal gives
};

void PrintTo(const SpecialFile& c, std::ostream* os) { *os << c.name; }

bool linkTo(const char* target, const std::string& path)
{
    if (!fs::exists(target)) {
        return false;
    }
    fs::create_symlink(target, path);
    return true;
}

// A file of /sys, as every Linux system has one or another.
const char* sysFile()
{
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum"}) {
        if (fs::exists(path)) {
            return path;
        }
    }
    return "/sys/none";
}

const SpecialFile SPECIAL_FILES[] = {
    {"Fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
     "is a FIFO, not a regular file"},
    {"Folder", [](const std::string& p) { return fs::create_directory(p); },
     "is a folder, not a regular file"},
    {"LinkToDevZero", [](const std::string& p) { return linkTo("/dev/zero", p); },
     "is a link to a device, not a regular file"},
    {"LinkToPagemap", [](const std::string& p) { return linkTo("/proc/self/pagemap", p); },
     "is a file the kernel makes up (/proc, /sys), not a file of data"},
    {"LinkToSysFile", [](const std::string& p) { return linkTo(sysFile(), p); },
     "is a file the kernel makes up (/proc, /sys), not a file of data"},
    {"LinkToFifo",
     [](const std::string& p) {
         const std::string fifo = p + ".fifo";
         return ::mkfifo(fifo.c_str(), 0600) == 0 && linkTo(fifo.c_str(), p);
     },
     "is a link to a FIFO, not a regular file"},
    {"LinkToFolder",
     [](const std::string& p) {
         const std::string folder = p + ".d";
         return fs::create_directory(folder) && linkTo(folder.c_str(), p);
     },
     "is a link to a folder, not a regular file"},
};

using SpecialCase = std::tuple<ReaderCase, SpecialFile>;

class SpecialFileRefusal : public ReaderRuns, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileRefusal, IsRefusedAtItsKeyWithTheReason)
{
    const auto& [c, special] = GetParam();
    const bool side = c.key[0] != '\0';
    if (side) {
        scratch.write("cell.kovra", deviceText(c.parts));
    }
    if (!special.make(scratch.file(c.file))) {
        GTEST_SKIP() << "this system has no such file";
    }
    EXPECT_FALSE(run(scratch.file("cell.kovra")));
    if (side) {
        EXPECT_NE(log.find(std::string("[ERROR]   file refused at line ")), std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string(c.key) + " = \""), std::string::npos) << log;
        EXPECT_NE(log.find(scratch.file(c.file) + " " + special.why), std::string::npos) << log;
    } else {
        EXPECT_NE(log.find("[ERROR]   cannot open input filename " + scratch.file(c.file) +
                           " (it " + special.why + ")"),
                  std::string::npos)
            << log;
    }
    // Refused before a result was made.
    EXPECT_FALSE(fs::exists(scratch.folder() / "out" / "simulout_dist_1.txt"));
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialFileRefusal,
                         testing::Combine(testing::ValuesIn(readerCases()),
                                          testing::ValuesIn(SPECIAL_FILES)),
                         [](const testing::TestParamInfo<SpecialCase>& info) {
                             const ReaderCase& c = std::get<0>(info.param);
                             return caseName(c.key[0] ? c.key : "DeviceFile") + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
