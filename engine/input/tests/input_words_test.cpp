// The words of the device file (kovKeyWords.h), which the reader takes its
// words from and the device editor reads them with: every key of the
// reader's tables that holds a word stands in the table, and every
// spelling of every word, in any letter case, is read as the meaning the
// table gives it. (That each meaning is a spelling of its key the header
// checks as it compiles.)
#include <cctype>
#include <string>
#include <vector>

#include "caseName.h"
#include "inputTestSupport.h"
#include "kovKeyWords.h"

using namespace inputtest;

namespace {

// A section of each kind, as a file names it.
std::wstring sectionOf(KovKeySection section)
{
    switch (section) {
    case KovKeySection::DEVICE: return L"Device";
    case KovKeySection::CONTACT: return L"Cathode";
    case KovKeySection::LAYER: return L"Layer1";
    case KovKeySection::VOLTAGE: return L"Voltage";
    case KovKeySection::LIGHT: return L"Light";
    case KovKeySection::NUMERIC: return L"Numeric";
    case KovKeySection::COMMAND: return L"Command";
    }
    return L"";
}

// The key of a table entry as the section's records spell it.
std::wstring recordKey(const KovKeyWords& words)
{
    std::wstring key = kov_toWide(words.key);
    if (words.section == KovKeySection::CONTACT) {
        key = L"Cathode." + key;
    }
    const size_t trap = key.find(L"Trap#.");
    if (trap != std::wstring::npos) {
        key[trap + 4] = L'1';
    }
    return key;
}

// Keys whose values are names or paths, not words: a name, a label, a
// material, a model script, an index file, an output folder; and the keys
// the reader keeps without applying (Light.Propagation, a contact's
// Index.Database).
bool namesAName(const std::wstring& key)
{
    for (const wchar_t* name :
         {L"Name", L"Label", L"Material", L"Anode.Name", L"Cathode.Name", L"Anode.Material",
          L"Cathode.Material", L"Command.OutDir", L"Light.Propagation", L"Anode.Index.Database",
          L"Cathode.Index.Database"}) {
        if (key == name) {
            return true;
        }
    }
    return kov_endsWith(key, L".Model") || kov_endsWith(key, L".File");
}

}  // namespace

TEST(InputWords, EveryKeyOfTheTablesThatHoldsAWordStandsInTheTableOfWords)
{
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        SCOPED_TRACE(words.key);
        bool isText = false;
        EXPECT_GE(
            ekInput::keyIndex(sectionOf(words.section).c_str(), recordKey(words).c_str(), &isText),
            0);
    }
    // Text keys, and the number keys whose values are words, are words of
    // the table or names.
    for (int s = 0; s < ekInput::SECTIONCOUNT; ++s) {
        const wchar_t* section = ekInput::SECTION[s].name;
        for (const _ekRecord* r = ekInput::SECTION[s].records; r->key != nullptr; ++r) {
            const std::wstring key = r->key;
            const bool wordLike = r->type == ekInput::TYPE_TEXT || kov_endsWith(key, L".Type") ||
                                  kov_endsWith(key, L".Tunnel");
            if (!wordLike || namesAName(key)) {
                continue;
            }
            EXPECT_NE(kov_findKeyWords(section, r->key), nullptr)
                << kov_toUtf8(section) << " " << kov_toUtf8(key);
        }
    }
}

TEST(InputWords, EverySolverOfTheTableIsOneOfTheNumericLibrary)
{
    const KovKeyWords* solvers =
        kov_findKeyWords(KovKeySection::NUMERIC, "Numeric.InnermostSolver");
    ASSERT_NE(solvers, nullptr);
    std::vector<uint8_t> nibbles;
    for (const KovWord& word : solvers->words) {
        const uint8_t nibble = nuParam::iterativeSolverNibble(kov_toWide(word.spelling).c_str());
        EXPECT_NE(nibble, 0) << word.spelling;
        EXPECT_EQ(std::count(nibbles.begin(), nibbles.end(), nibble), 0) << word.spelling;
        nibbles.push_back(nibble);
    }
}

namespace {

struct Spelling {
    const KovKeyWords* words;
    std::string spelling;
    std::string name;
};

void PrintTo(const Spelling& s, std::ostream* out)
{
    *out << s.words->key << "=\"" << s.spelling << "\"";
}

std::string inCase(const std::string& text, int (*change)(int))
{
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<Spelling> spellings()
{
    std::vector<Spelling> all;
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        for (const KovWord& word : words.words) {
            const std::string base = caseName(std::string(words.key) + " " +
                                              (word.spelling[0] ? word.spelling : "empty"));
            all.push_back({&words, word.spelling, base});
            for (const auto& [changed, suffix] :
                 {std::pair{inCase(word.spelling, ::tolower), "_Lower"},
                  std::pair{inCase(word.spelling, ::toupper), "_Upper"}}) {
                if (changed != word.spelling) {
                    all.push_back({&words, changed, base + suffix});
                }
            }
        }
    }
    return all;
}

// A cell that runs with the key given: a trap whole, a barrier for a
// Schottky contact, a bias for light, no bias for a wavelength sweep.
std::string deviceWith(const KovKeyWords& words, const std::string& spelling)
{
    const std::string key = kov_toUtf8(recordKey(words));
    const std::string line = "    " + key + "=\"" + spelling + "\"\n";
    const char* meaning = kov_wordMeaning(words, spelling.c_str());
    const std::string kind = meaning != nullptr ? meaning : "";
    std::string text = "[Device]\n[Layer1]\n    Thickness=1\n    Dopant.N=1e16\n";
    if (key != "Dopant.Type") {
        text += "    Dopant.Type=\"N\"\n";
    }
    if (key == "Trap1.Type") {
        text += "    Trap1.N=1e15\n    Trap1.Nr=1e19\n    Trap1.E=0.3\n    Trap1.Taun=1e-8\n"
                "    Trap1.Taup=1e-8\n";
    }
    auto in = [&](KovKeySection section) {
        return words.section == section ? line : std::string();
    };
    text += in(KovKeySection::LAYER) + "[Cathode]\n" + in(KovKeySection::CONTACT);
    if (key == "Cathode.Type" && kind == "Schottky") {
        text += "    Cathode.Phi=0.5\n";
    }
    const bool wavelengths = key == "Light.Source" && kind == "Sweep";
    text += "[Voltage]\n" +
            (key == "Voltage.Source" ? line
             : wavelengths           ? std::string("    Voltage.Source=\"None\"\n")
                                     : std::string("    Voltage.Source=\"Sweep\"\n")) +
            "    Voltage.Start=0\n    Voltage.End=0.4\n    Voltage.Step=0.1\n";
    text += "[Light]\n" + in(KovKeySection::LIGHT);
    if (!(key == "Voltage.Source" && kind == "None")) {
        text += "    Light.Start=0.4\n    Light.End=0.8\n    Light.Step=0.1\n    Light.Flux=1e16\n";
    }
    return text + "[Numeric]\n" + in(KovKeySection::NUMERIC) + "[Command]\n" +
           in(KovKeySection::COMMAND);
}

// The value the writer gives a key in its text, without quotes; "" when it
// writes none.
std::string writtenValue(const std::string& text, const std::string& key)
{
    const size_t at = text.find("\n    " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at + 6 + key.size();
    std::string value = text.substr(from, text.find('\n', from) - from);
    if (value.size() >= 2 && value.front() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

class InputWordsReading : public testing::TestWithParam<Spelling> {};

}  // namespace

// The writer spells what the reader made of the value: its word there has
// the meaning the table gives the spelling read.
TEST_P(InputWordsReading, EachSpellingIsReadAsTheMeaningOfTheTable)
{
    const Spelling& s = GetParam();
    TempFolder scratch;
    DeviceRun run;
    const bool loaded = run.load(deviceFile(scratch, deviceWith(*s.words, s.spelling)));
    const std::string key = kov_toUtf8(recordKey(*s.words));
    if (key == "Index.Database") {
        // The material database holds no optical index of silicon: asked
        // for, it is refused by name; any other value leaves it unasked.
        EXPECT_FALSE(loaded);
        EXPECT_NE(run.message().find("no index data"), std::string::npos) << run.message();
        return;
    }
    ASSERT_TRUE(loaded) << run.message();
    ASSERT_TRUE(run.save(scratch.file("written.kovra")));
    const std::string written = writtenValue(readAll(scratch.file("written.kovra")), key);
    const char* meaning = kov_wordMeaning(*s.words, s.spelling.c_str());
    ASSERT_NE(meaning, nullptr);
    if (written.empty()) {
        // Written only when it differs from what the key left out gives
        // (a built-in material keeps its gap kind, and the writer has no
        // lattice structure to write).
        for (const char* omitted :
             {"Cathode.Tunnel", "BandgapType", "Lattice.Type", "Urbach.Enable", "Numeric.Guess"}) {
            if (key == omitted) {
                return;
            }
        }
        FAIL() << key << " is written";
    }
    const char* read = kov_wordMeaning(*s.words, written.c_str());
    ASSERT_NE(read, nullptr) << key << "=" << written;
    EXPECT_STREQ(read, meaning) << key << "=" << written;
}

INSTANTIATE_TEST_SUITE_P(Table, InputWordsReading, testing::ValuesIn(spellings()),
                         [](const testing::TestParamInfo<Spelling>& info) {
                             return info.param.name;
                         });
