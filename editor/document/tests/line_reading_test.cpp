// The editor reads a device file as the engine does: the same lines (LF,
// CR LF and a lone CR each end one, a byte-order mark at the start is
// dropped, a comment line longer than a line can be is cut, any other such
// line refused) and the same words (every spelling of every word key of
// the one table of words, quoted or not, in any letter case). Each case is
// judged against the engine's own reader, before and after a save.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "caseName.h"
#include "engineProbe.h"
#include "kovKeyWords.h"
#include "layer.h"
#include "words.h"

namespace {

// A device of two layers and a voltage sweep, its lines joined by the
// given line ends.
std::string twoLayerBody(const std::vector<std::string>& ends)
{
    const std::vector<std::string> lines = {
        "[Device]",
        "    Name=\"ends\"",
        "[Layer1]",
        "    Material=\"Si\"",
        "    Thickness=1",
        "    Dopant.Type=\"A\"",
        "    Dopant.N=1e16",
        "[Layer2]",
        "    Material=\"Si\"",
        "    Thickness=2",
        "    Dopant.Type=\"D\"",
        "    Dopant.N=1e17",
        "[Voltage]",
        "    Voltage.Source=\"Sweep\"",
        "    Voltage.Start=0",
        "    Voltage.End=0.5",
        "    Voltage.Step=0.1",
    };
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i] + ends[std::min(i, ends.size() - 1)];
    }
    return text;
}

struct LineEnds {
    const char* name;
    std::string head;               // the first line's end
    std::vector<std::string> ends;  // of the other lines, the last repeated
};

std::vector<LineEnds> lineEndCases()
{
    std::vector<std::string> mixed(8, "\r\n");
    mixed.push_back("\r");
    return {
        {"LF", "\n", {"\n"}},
        {"CR LF", "\r\n", {"\r\n"}},
        {"lone CR", "\r", {"\r"}},
        {"CR LF then lone CR", "\r\n", mixed},
    };
}

class LineReading : public DocTest {
protected:
    int load(const std::string& text)
    {
        recorder.lines.clear();
        path = folder.write("lines.kovra", text);
        return Device_load(document(), path.c_str());
    }
    std::string path;
};

TEST_F(LineReading, EveryLineEndIsReadAsTheEngineReadsIt)
{
    for (const LineEnds& c : lineEndCases()) {
        for (const bool mark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mark ? ", byte-order mark" : ""));
            const std::string body = twoLayerBody(c.ends);
            const std::string text =
                (mark ? "\xEF\xBB\xBF" : "") + std::string("# Kovra <SL>") + c.head + body;
            ASSERT_EQ(load(text), 1) << recorder.console();
            EXPECT_EQ(device()->layerCount, 2);
            EXPECT_TRUE(Word_means(Device_findVoltageParam(device(), "Voltage.Source"), "Sweep"));
            ParamRecord* step = Device_findVoltageParam(device(), "Voltage.Step");
            ASSERT_NE(step, nullptr);
            EXPECT_DOUBLE_EQ(step->value.real, 0.1);
            // The engine reads the same file alike.
            const EngineAnswer engine = engineLoads(folder, body);
            ASSERT_TRUE(engine.loaded) << engine.log;
            EXPECT_EQ(engine.thicknesses.size(), 2U);
        }
    }
}

// A comment line is cut where the engine cuts it; a key line that long is
// refused, naming its line, as the engine refuses it.
TEST_F(LineReading, ALongCommentLineIsCutAndALongKeyLineRefused)
{
    const std::string body = "[Device]\n    Name=\"long\"\n[Layer1]\n    Material=\"Si\"\n"
                             "    Dopant.Type=\"Intrinsic\"\n";
    // The key line's number as both readers count lines (the header is
    // line 1).
    const std::string keyLine =
        "line too long at line " + std::to_string(std::count(body.begin(), body.end(), '\n') + 2);
    for (const size_t length : {DEVICE_LINE_MAX, DEVICE_LINE_MAX + 1, size_t{1102}, size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string comment = "# " + std::string(length - 2, 'c') + "\n";
        const std::string text = "# Kovra <SL>\n" + body + comment + "    Thickness=2\n";
        ASSERT_EQ(load(text), 1) << recorder.console();
        EXPECT_DOUBLE_EQ(Layer_findParam(device()->layers[0], "Thickness")->value.real, 2.0);
        EXPECT_TRUE(engineLoads(folder, body + comment + "    Thickness=2\n").loaded);

        const std::string key = "    Label=\"" + std::string(length, 'k') + "\"\n";
        EXPECT_EQ(load("# Kovra <SL>\n" + body + key), 0);
        EXPECT_NE(recorder.console().find(keyLine), std::string::npos) << recorder.console();
        EXPECT_FALSE(engineLoads(folder, body + key).loaded);
    }
}

// Where a word key stands in a file, and what a device needs beside it.
struct WordPlace {
    std::string section;     // the section header's name
    int number;              // the section's number
    std::string key;         // the key as written in that section
    std::string before;      // lines the section needs before it
    std::string after = "";  // sections the device needs after it
};

const char* const LAYER_LINES =
    "    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"A\"\n    Dopant.N=1e16\n";

WordPlace placeOf(const KovKeyWords& words)
{
    std::string key = words.key;
    const size_t hash = key.find('#');
    if (hash != std::string::npos) {
        key.replace(hash, 1, "1");  // Trap#.Type: the first trap
    }
    switch (words.section) {
    // A Schottky contact needs its barrier.
    case KovKeySection::CONTACT: return {"Anode", SEC_ANODE, "Anode." + key, "    Anode.Phi=0.8\n"};
    case KovKeySection::LAYER:
        if (key == "Dopant.Type") {
            return {"Layer1", SEC_LAYER1, key,
                    "    Material=\"Si\"\n    Thickness=1\n    Dopant.N=1e16\n"};
        }
        // A trap is given whole.
        return {"Layer1", SEC_LAYER1, key,
                std::string(LAYER_LINES) +
                    (key == "Trap1.Type" ? "    Trap1.N=1e14\n    Trap1.Nr=1e19\n    Trap1.E=0.2\n"
                                           "    Trap1.Taun=1e-8\n    Trap1.Taup=1e-8\n"
                                         : "")};
    // A sweep needs its range; a light its wavelengths and flux.
    case KovKeySection::VOLTAGE:
        return {"Voltage", SEC_VOLTAGE, key,
                "    Voltage.Start=0\n    Voltage.End=0.5\n    Voltage.Step=0.1\n"};
    case KovKeySection::LIGHT:
        return {
            "Light", SEC_LIGHT, key,
            "    Light.Start=0.3\n    Light.End=1\n    Light.Step=0.1\n    Light.Flux=1e15\n"
            "    Light.Wavelength=0.5\n",
            // A light under bias needs the bias.
            "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0.5\n"
            "    Voltage.Step=0.1\n"};
    case KovKeySection::NUMERIC: return {"Numeric", SEC_NUMERIC, key, ""};
    case KovKeySection::COMMAND: return {"Command", SEC_COMMAND, key, ""};
    default: return {"Device", SEC_DEVICE, key, ""};
    }
}

std::string lowered(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

struct WordCase {
    const KovKeyWords* words;
    std::string spelling;  // as the file writes it
    bool quoted;
    std::string meaning;
};

std::vector<WordCase> wordCases()
{
    std::vector<WordCase> cases;
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        for (const KovWord& word : words.words) {
            const std::string spelling = word.spelling;
            std::vector<std::string> spellings = {spelling};
            if (lowered(spelling) != spelling) {
                spellings.push_back(lowered(spelling));  // letter case aside
            }
            for (const std::string& written : spellings) {
                cases.push_back({&words, written, true, word.meaning});
                // An empty value is written quoted only.
                if (!written.empty()) {
                    cases.push_back({&words, written, false, word.meaning});
                }
            }
        }
    }
    return cases;
}

void PrintTo(const WordCase& c, std::ostream* out)
{
    *out << c.words->key << " = " << (c.quoted ? "\"" + c.spelling + "\"" : c.spelling);
}

class WordReading : public LineReading, public ::testing::WithParamInterface<WordCase> {};

// Read, the record means what the engine takes the word for; saved, the
// file reads in the engine as the original did.
TEST_P(WordReading, EverySpellingOfEveryWordKeyIsReadAsTheEngineReadsIt)
{
    const WordCase& c = GetParam();
    const WordPlace place = placeOf(*c.words);
    const std::string value = c.quoted ? "\"" + c.spelling + "\"" : c.spelling;
    std::string body = "[Device]\n    Name=\"words\"\n";
    if (place.section != "Layer1") {
        body += std::string("[Layer1]\n") + LAYER_LINES;
    }
    body += "[" + place.section + "]\n" + place.before + "    " + place.key + "=" + value + "\n" +
            place.after;
    const EngineAnswer engine = engineLoads(folder, body);
    // The fixture is a device the engine runs; only the material database's
    // index data is refused for every material.
    if (place.key != "Index.Database" || c.meaning != "Yes") {
        EXPECT_TRUE(engine.loaded) << engine.log;
    }
    ASSERT_EQ(load("# Kovra <SL>\n" + body), 1) << recorder.console();
    EXPECT_EQ(recorder.console().find("[ERROR]"), std::string::npos) << recorder.console();
    // A key no record holds (a kept line) is saved as written, and so is a
    // word that a number record holds no number for (a contact's Tunnel); a
    // bandgap type's word is held as its number.
    ParamRecord* record = recordFor(device(), device()->layers[0], place.number, place.key.c_str());
    const bool keptAsWritten = record != nullptr && record->type != PARAM_TEXT &&
                               place.key != "BandgapType" &&
                               Word_numberSpelling(place.key.c_str(), value.c_str()) != c.spelling;
    if (record != nullptr && !keptAsWritten) {
        // A number record (BandgapType) means what its number means.
        char text[PARAM_VALUE_SIZE] = "";
        Param_valueText(record, text, sizeof text);
        const std::string meaning = record->type == PARAM_TEXT
                                        ? Word_meaning(record)
                                        : Word_meaningOf(place.key.c_str(), text);
        // A plot asked for in the file is started by the editor after its
        // own runs: the file is saved at once saying "No".
        const std::string expected = place.key == "Command.Plot" ? "No" : c.meaning;
        EXPECT_EQ(meaning, expected) << place.key << " = " << value;
    }
    const std::string saved = folder.file("saved.kovra");
    ASSERT_EQ(Device_save(document(), saved.c_str()), 1);
    const std::string savedText = readText(saved);
    if (keptAsWritten) {
        EXPECT_NE(savedText.find("    " + place.key + "=" + value + "\n"), std::string::npos)
            << savedText;
    }
    const EngineAnswer again = engineLoads(folder, savedText.substr(savedText.find('\n') + 1));
    EXPECT_EQ(again.loaded, engine.loaded) << engine.log << again.log << savedText;
}

std::string wordCaseName(const ::testing::TestParamInfo<WordCase>& info)
{
    const WordCase& c = info.param;
    return caseName(std::string(c.words->key) + " " +
                    (c.spelling.empty() ? std::string("empty") : c.spelling) + " " +
                    (c.spelling != lowered(c.spelling) ? "" : "lower ") +
                    (c.quoted ? "quoted" : "bare")) +
           "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryWord, WordReading, ::testing::ValuesIn(wordCases()), wordCaseName);

}  // namespace
