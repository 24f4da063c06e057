// A contact's Tunnel in every spelling the engine reads: looked at in the
// Contacts dialog and taken with OK, the saved device holds one Tunnel line
// that the engine reads as it read the file before.
#include <fstream>
#include <map>
#include <string>

#include "DialogWalk.h"
#include "EngineReading.h"
#include "MainWindowFixture.h"
#include "kovKeyWords.h"
#include "kovraHandles.h"

namespace {

// Binary mode keeps line endings as written, so the saved text is compared byte for byte with what
// the editor wrote.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts every occurrence of start anywhere in text, not only at line starts; searching again from
// at + 1 also counts overlapping matches, so a key written twice gives 2.
size_t lines(const std::string& text, const std::string& start)
{
    size_t n = 0;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(MainWindowTest, EveryTunnelSpellingKeepsItsMeaningThroughTheContactsDialog)
{
    // Finds the contact section's Tunnel key in the keyword table; the loop does not stop at a
    // match, so a later match would replace an earlier one.
    const KovKeyWords* tunnel = nullptr;
    for (const KovKeyWords& k : KOV_KEY_WORDS) {
        if (k.section == KovKeySection::CONTACT && std::string(k.key) == "Tunnel") {
            tunnel = &k;
        }
    }
    ASSERT_NE(tunnel, nullptr);
    // The engine's reading of each meaning, to show the comparison sees it.
    std::map<std::string, std::string> readAs;
    // Each spelling is tried on each contact, every pair with its own edited file, engine reading,
    // load and save.
    for (const KovWord& word : tunnel->words) {
        for (const char* contact : {"Anode", "Cathode"}) {
            SCOPED_TRACE(std::string(contact) + ".Tunnel=" + word.spelling);
            const std::string file = example("silicon-pn.kovra", "tunnel.kovra");
            std::string text = readText(file);
            const std::string type = std::string(contact) + ".Type=\"Ohmic\"";
            ASSERT_NE(text.find(type), std::string::npos);
            // Puts the Tunnel line just after the contact's Type line, on a new line indented by
            // four spaces, so it lands among that contact's entries.
            text.insert(text.find(type) + type.size(),
                        "\n    " + std::string(contact) + ".Tunnel=" + word.spelling);
            std::ofstream(file, std::ios::binary) << text;
            const EngineReading before = engineReading(file);
            ASSERT_TRUE(before.loaded) << before.refusal;
            // Keyed by contact and meaning, e.g. "AnodeYes"; spellings sharing a meaning write the
            // same entry, so the last one tried is kept.
            readAs[std::string(contact) + word.meaning] = before.text;

            start({file});
            lookAndOk(KOV_WindowContact);
            // Marks the document changed so that Ctrl+S writes the file even when the dialog
            // changed nothing; the check below shows the save took place.
            Document_setModified(doc(), 1);
            key(K_cS);
            ASSERT_FALSE(Document_isModified(doc())) << "saved";
            stop();

            const std::string saved = readText(file);
            EXPECT_EQ(lines(saved, std::string(contact) + ".Tunnel="), 1U) << saved;
            const EngineReading after = engineReading(file);
            ASSERT_TRUE(after.loaded) << after.refusal;
            EXPECT_EQ(after.text, before.text) << "the engine reads the same device";
        }
    }
    EXPECT_NE(readAs["AnodeYes"], readAs["AnodeNo"]) << "the engine tells the meanings apart";
    EXPECT_NE(readAs["CathodeYes"], readAs["CathodeNo"]);
}

}  // namespace
