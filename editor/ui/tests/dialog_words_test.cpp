// Every word the engine reads, in every spelling it takes (the engine's own
// table of words, each spelling as written and in the other letter case):
// a device that holds it is opened, every dialog is looked through and
// closed with OK, and the device is saved. The engine then reads the saved
// file as it read the original, and the line keeps its spelling. The same
// for the file names the engine runs as a bias, a spectrum, a mesh or an
// initial guess, whatever their extension.
#include <cctype>
#include <cstring>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "DialogWalk.h"
#include "EngineReading.h"
#include "MainWindowFixture.h"
#include "caseName.h"
#include "ekLayer.h"
#include "kovKeyWords.h"
#include "kovraHandles.h"
#include "param.h"
#include "words.h"

namespace {

struct WordCase {
    std::string section;  // "Layer1", "Anode", "Voltage", ...
    std::string key;      // as the section's records hold it: "Trap3.Type", "Anode.Type"
    std::string spelling;
    std::string meaning;
    std::string name;  // of the test case
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << c.key << "=\"" << c.spelling << "\""; }

std::string otherCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        c = std::isupper(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

const char* sectionName(KovKeySection section)
{
    switch (section) {
    case KovKeySection::DEVICE: return "Device";
    case KovKeySection::CONTACT: return "Anode";
    case KovKeySection::LAYER: return "Layer1";
    case KovKeySection::VOLTAGE: return "Voltage";
    case KovKeySection::LIGHT: return "Light";
    case KovKeySection::NUMERIC: return "Numeric";
    case KovKeySection::COMMAND: return "Command";
    }
    return "";
}

// Every key of the engine's table of words, as its records hold it, with
// its section: a contact's key for both contacts, a trap's for each trap.
std::vector<std::pair<std::string, std::string>> keysOf(const KovKeyWords& words)
{
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string key = words.key;
    if (words.section == KovKeySection::CONTACT) {
        for (const char* contact : {"Anode", "Cathode"}) {
            keys.emplace_back(contact, std::string(contact) + "." + key);
        }
    } else if (key.rfind("Trap#.", 0) == 0) {
        for (char trap = '1'; trap <= '5'; ++trap) {
            keys.emplace_back("Layer1", "Trap" + std::string(1, trap) + key.substr(5));
        }
    } else {
        keys.emplace_back(sectionName(words.section), key);
    }
    return keys;
}

std::vector<WordCase> wordCases()
{
    std::vector<WordCase> cases;
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        for (const auto& [section, key] : keysOf(words)) {
            for (const KovWord& word : words.words) {
                const std::string name =
                    caseName(key + " " + (word.spelling[0] != '\0' ? word.spelling : "empty"));
                cases.push_back({section, key, word.spelling, word.meaning, name});
                const std::string other = otherCase(word.spelling);
                if (other != word.spelling) {
                    cases.push_back({section, key, other, word.meaning, name + "_OtherCase"});
                }
            }
        }
    }
    return cases;
}

// A one-layer cell that runs as it is, holding the case's line; what a
// word needs beside it to take effect is there too (a whole trap, a
// barrier for a Schottky contact, a sweep and light for the sources; a
// wavelength sweep runs without a bias).
std::string deviceFor(const WordCase& c, const std::string& spelling)
{
    auto line = [&](const std::string& section) {
        return c.section == section ? "    " + c.key + "=\"" + spelling + "\"\n" : std::string();
    };
    const bool noBias = c.key == "Voltage.Source" && c.meaning == "None";
    std::string text = "# Kovra <SL>\n[Device]\n    Name=\"words\"\n[Layer1]\n"
                       "    Material=\"Si\"\n    Thickness=1\n    Mesh.Points=50\n";
    if (c.key != "Dopant.Type") {
        text += "    Dopant.Type=\"A\"\n";
    }
    text += "    Dopant.N=1e16\n";
    if (c.key.rfind("Trap", 0) == 0 && c.key.size() == 10) {
        const std::string trap = c.key.substr(0, 6);
        for (const char* value : {"N=1e15", "Nr=1e19", "E=0.3", "Taun=1e-8", "Taup=1e-8"}) {
            text += "    " + trap + value + "\n";
        }
    }
    text += line("Layer1");
    for (const char* contact : {"Anode", "Cathode"}) {
        text += std::string("[") + contact + "]\n" + line(contact);
        if (c.section == contact && c.key == std::string(contact) + ".Type" &&
            c.meaning == "Schottky") {
            text += std::string("    ") + contact + ".Phi=0.5\n";
        }
    }
    const bool wavelengthSweep = c.key == "Light.Source" && c.meaning == "Sweep";
    text += "[Voltage]\n";
    text += c.key == "Voltage.Source" ? line("Voltage")
            : wavelengthSweep         ? "    Voltage.Source=\"None\"\n"
                                      : "    Voltage.Source=\"Sweep\"\n";
    // A step within a fifth of the narrowest gap (InSb, 0.17 eV).
    text += "    Voltage.Start=0\n    Voltage.End=0.1\n    Voltage.Step=0.02\n";
    text += "[Light]\n" + line("Light");
    if (!noBias) {
        text += "    Light.Start=0.4\n    Light.End=0.8\n    Light.Step=0.1\n    Light.Flux=1e16\n";
    }
    text += "[Numeric]\n" + line("Numeric") + "[Command]\n" + line("Command");
    return text;
}

// The value a saved file gives a key in a section, without its quotes;
// "(absent)" when the section does not give it.
std::string savedValue(const std::string& text, const std::string& section, const std::string& key)
{
    const size_t start = text.find("[" + section + "]");
    if (start == std::string::npos) {
        return "(absent)";
    }
    const size_t end = text.find("\n[", start + 1);
    const std::string body = text.substr(start, end == std::string::npos ? end : end - start);
    const size_t at = body.find("\n    " + key + "=");
    if (at == std::string::npos) {
        return "(absent)";
    }
    const size_t from = at + 5 + key.size() + 1;
    std::string value = body.substr(from, body.find('\n', from) - from);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::string nameOf(const testing::TestParamInfo<WordCase>& info) { return info.param.name; }

class DialogWordsTest : public MainWindowTest, public testing::WithParamInterface<WordCase> {};

}  // namespace

TEST_P(DialogWordsTest, OkInEveryDialogAndASaveKeepWhatTheEngineReads)
{
    const WordCase& c = GetParam();
    const std::string path = folder.write("words.kovra", deviceFor(c, c.spelling));
    // The editor plots by itself after a run: every file it saves asks the
    // engine for no plot.
    const bool plotDropped = c.key == "Command.Plot" && c.meaning == "Yes";
    const std::string expected =
        folder.write("expected.kovra", deviceFor(c, plotDropped ? "No" : c.spelling));
    // A word the engine refuses beside the rest of this cell (the database
    // holds no optical index for it) is refused alike after the save.
    const EngineReading before = engineReading(expected);
    ASSERT_TRUE(before.loaded || c.key == "Index.Database") << before.refusal;

    start({path});
    ASSERT_STREQ(doc()->filename, path.c_str());
    lookAndOkInEveryDialog();
    // A click on a layer commits the main window's fields.
    WindowMain_applyFields(1, 0);
    EXPECT_FALSE(Document_isModified(doc())) << "looking changed nothing";
    WindowMain_onFileSave(nullptr);
    ASSERT_FALSE(Document_isModified(doc()));

    const std::string saved = readAll(path);
    const std::string value = savedValue(saved, c.section, c.key);
    // A key the editor keeps as a number (BandgapType) is written as the
    // number of its meaning; every other word keeps its spelling.
    const KovKeyWords* words = Word_keyWords(c.key.c_str());
    ASSERT_NE(words, nullptr);
    const KovWord* written = kov_findWord(*words, value.c_str());
    ASSERT_NE(written, nullptr) << c.key << "=" << value << " is a word of the key\n" << saved;
    EXPECT_STREQ(written->meaning, plotDropped ? "No" : c.meaning.c_str());
    if (!plotDropped && !(value.size() == 1 && std::isdigit(static_cast<unsigned char>(value[0])) &&
                          c.key == "BandgapType")) {
        EXPECT_EQ(value, c.spelling) << "the line keeps its spelling\n" << saved;
    }
    const EngineReading after = engineReading(path);
    ASSERT_EQ(after.loaded, before.loaded) << after.refusal << "\n" << saved;
    EXPECT_EQ(after.text, before.text) << saved;
    // The saved file sets its lines out in its own way.
    const std::regex line("at line [0-9]+");
    EXPECT_EQ(std::regex_replace(after.refusal, line, "at line"),
              std::regex_replace(before.refusal, line, "at line"));
}

INSTANTIATE_TEST_SUITE_P(EngineWords, DialogWordsTest, testing::ValuesIn(wordCases()), nameOf);

namespace {

// A file the engine runs for a key whose other values name files: the
// file's stem and what it holds.
struct FileKind {
    const char* key;
    const char* section;
    const char* stem;
    const char* content;
    const char* extension;  // the extension the editor's file choosers offer
};

const FileKind FILE_KINDS[] = {
    {"Voltage.Source", "Voltage", "bias", "0\n0.1\n0.2\n", ".voltage"},
    {"Light.Source", "Light", "sun", "0.5\t1e15\n0.6\t1e15\n0.7\t1e15\n", ".light"},
    {"Numeric.Mesh", "Numeric", "mesh", "0\n0.5\n1\n", ".mesh"},
    {"Numeric.Guess", "Numeric", "guess", "0\t0\n1\t0\n", ".guess"},
};

struct FileCase {
    const FileKind* kind;
    std::string name;  // the file's name
};

// Every key of the table whose other values name files, each with names of
// every kind: the extension its chooser offers, others the engine runs as
// well, in either letter case, and none at all.
std::vector<FileCase> fileCases()
{
    std::vector<FileCase> cases;
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        if (words.other != KovOtherValue::FILE) {
            continue;
        }
        const FileKind* kind = nullptr;
        for (const FileKind& k : FILE_KINDS) {
            kind = std::string(k.key) == words.key ? &k : kind;
        }
        if (kind == nullptr) {
            ADD_FAILURE() << "no file of its kind for " << words.key;
            continue;
        }
        const std::string stem = kind->stem;
        for (const std::string& name : {stem + kind->extension, stem + ".csv", stem + ".txt",
                                        otherCase(stem + ".txt"), stem + ".dat", stem}) {
            cases.push_back({kind, name});
        }
    }
    return cases;
}

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.kind->key << "=\"" << c.name << "\"";
}

std::string deviceWithFile(const FileCase& c)
{
    WordCase base{c.kind->section, c.kind->key, c.name, "", ""};
    return deviceFor(base, c.name);
}

std::string fileCaseName(const testing::TestParamInfo<FileCase>& info)
{
    const std::string& name = info.param.name;
    const bool upper = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
    return caseName(std::string(info.param.kind->key) + " " + name) + (upper ? "_Upper" : "");
}

class DialogFileNamesTest : public MainWindowTest, public testing::WithParamInterface<FileCase> {};

}  // namespace

TEST_P(DialogFileNamesTest, AFileTheEngineRunsIsShownAndKept)
{
    const FileCase& c = GetParam();
    folder.write(c.name, c.kind->content);
    const std::string path = folder.write("files.kovra", deviceWithFile(c));
    const EngineReading before = engineReading(path);
    ASSERT_TRUE(before.loaded) << before.refusal;
    ParamRecord probe{};
    std::snprintf(probe.key, sizeof probe.key, "%s", c.kind->key);
    probe.type = PARAM_TEXT;
    probe.value.text = c.name.c_str();
    EXPECT_TRUE(Word_namesFile(&probe)) << "the editor's rule is the engine's";

    start({path});
    if (std::string(c.kind->key) == "Voltage.Source") {
        EXPECT_EQ(attr(KOV_WindowMain_VoltageSweep, "VALUE"), "3") << "Voltage, File";
    }
    if (std::string(c.kind->key) == "Light.Source") {
        EXPECT_EQ(attr(KOV_WindowMain_LightFile, "VALUE"), "ON");
    }
    lookAndOkInEveryDialog();
    // A click on a layer commits the main window's fields.
    WindowMain_applyFields(1, 0);
    EXPECT_FALSE(Document_isModified(doc())) << "looking changed nothing";
    WindowMain_onFileSave(nullptr);

    const std::string saved = readAll(path);
    EXPECT_EQ(savedValue(saved, c.kind->section, c.kind->key), c.name) << saved;
    const EngineReading after = engineReading(path);
    ASSERT_TRUE(after.loaded) << after.refusal << "\n" << saved;
    EXPECT_EQ(after.text, before.text) << saved;
}

INSTANTIATE_TEST_SUITE_P(EngineFiles, DialogFileNamesTest, testing::ValuesIn(fileCases()),
                         fileCaseName);

namespace {

// Every built-in material of the engine, as its table writes it and in the
// other letter case, which the engine reads as the same material.
std::vector<std::string> materialSpellings()
{
    std::vector<std::string> names;
    for (int i = 0; i < ekLayer::MATERIAL_COUNT; ++i) {
        const std::string name = kov_toUtf8(ekLayer::MATERIAL[i]);
        names.push_back(name);
        if (otherCase(name) != name) {
            names.push_back(otherCase(name));
        }
    }
    return names;
}

// Two spellings of one name differ in their case only: the place in the
// list tells them apart.
std::string materialCaseName(const testing::TestParamInfo<std::string>& info)
{
    return caseName(info.param) + "_" + std::to_string(info.index);
}

class DialogMaterialNamesTest : public MainWindowTest,
                                public testing::WithParamInterface<std::string> {};

}  // namespace

TEST_P(DialogMaterialNamesTest, AMaterialInAnyLetterCaseStaysThatMaterial)
{
    WordCase layer{"Layer1", "Material", GetParam(), "", ""};
    std::string text = deviceFor(layer, GetParam());
    // The cell's own Material line gives way to the case's.
    text.erase(text.find("    Material=\"Si\"\n"), std::strlen("    Material=\"Si\"\n"));
    const std::string path = folder.write("material.kovra", text);
    const EngineReading before = engineReading(path);
    ASSERT_TRUE(before.loaded) << before.refusal;

    start({path});
    lookAndOkInEveryDialog();
    WindowMain_applyFields(1, 0);
    EXPECT_FALSE(Document_isModified(doc())) << "looking changed nothing";
    WindowMain_onFileSave(nullptr);
    const std::string saved = readAll(path);
    EXPECT_EQ(savedValue(saved, "Layer1", "Material"), GetParam()) << saved;
    const EngineReading after = engineReading(path);
    ASSERT_TRUE(after.loaded) << after.refusal << "\n" << saved;
    EXPECT_EQ(after.text, before.text) << saved;
}

INSTANTIATE_TEST_SUITE_P(EngineMaterials, DialogMaterialNamesTest,
                         testing::ValuesIn(materialSpellings()), materialCaseName);
