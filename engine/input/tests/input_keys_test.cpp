/*
 * Tests pin down ekInput's section and key tables and the lookups over them: the SECTION array of
 * sixteen sections closed by a terminator entry, each section's record table and its key count,
 * sectionIndex and keyIndex, which match names without regard to letter case, and normalizeKey,
 * which adds or drops a section prefix in the caller's buffer. keyIndex takes a section's name
 * rather than its position, so tests that start from a position first read the name out of
 * SECTION. All nine layers share one id and one record table, so a check on one layer's keys holds
 * for every layer.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <set>
#include <string>

#include "ekInput.h"
#include "kovbase.h"

namespace {

// One expected entry of SECTION: its position in the array, the id stored there, its name, the
// record table it must point to, and the key count sectionRecordCount gives for that position.
struct SectionCase {
    int position;
    int id;
    const wchar_t* name;
    const _ekRecord* table;
    int keys;
};

TEST(EkInputKeys, SixteenSectionsWithIdsTablesAndKeyCounts)
{
    // Only some layer positions are listed here; the loop below covers every layer position from 2
    // to 10, each with id 2 and the name Layer followed by position minus one, so position 6 is
    // Layer5.
    const SectionCase cases[] = {
        {0, 0, L"Device", ekInput::RECORD_DEVICE, 3},
        {1, 1, L"Anode", ekInput::RECORD_ANODE, 14},
        {2, 2, L"Layer1", ekInput::RECORD_LAYER, 112},
        {6, 2, L"Layer5", ekInput::RECORD_LAYER, 112},
        {10, 2, L"Layer9", ekInput::RECORD_LAYER, 112},
        {11, 11, L"Cathode", ekInput::RECORD_CATHODE, 14},
        {12, 12, L"Voltage", ekInput::RECORD_VOLTAGE, 7},
        {13, 13, L"Light", ekInput::RECORD_LIGHT, 8},
        {14, 14, L"Numeric", ekInput::RECORD_NUMERIC, 9},
        {15, 15, L"Command", ekInput::RECORD_COMMAND, 3},
    };
    ASSERT_EQ(ekInput::SECTIONCOUNT, 16);
    for (const SectionCase& c : cases) {
        const _ekSection& s = ekInput::SECTION[c.position];
        EXPECT_EQ(s.id, c.id) << c.position;
        EXPECT_STREQ(s.name, c.name);
        EXPECT_EQ(s.records, c.table) << c.position;
        EXPECT_EQ(ekInput::sectionRecordCount(c.position), c.keys) << c.position;
    }
    for (int layer = 2; layer <= 10; ++layer) {
        EXPECT_EQ(ekInput::SECTION[layer].id, 2);
        EXPECT_EQ(std::wstring(ekInput::SECTION[layer].name),
                  L"Layer" + std::to_wstring(layer - 1));
    }
    // The entry at SECTIONCOUNT is the terminator that loops over SECTION stop on, through its
    // null name.
    const _ekSection& end = ekInput::SECTION[ekInput::SECTIONCOUNT];
    EXPECT_EQ(end.id, -1);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.records, nullptr);

    // Positions outside 0 to 15 give a count of 0, both below the array and at the terminator.
    EXPECT_EQ(ekInput::sectionRecordCount(-1), 0);
    EXPECT_EQ(ekInput::sectionRecordCount(16), 0);  // no read past the table
}

TEST(EkInputKeys, SectionNamesMatchWithoutCaseButUntrimmed)
{
    // Letter case is ignored but spaces around the name are not; unknown, empty and null names
    // give -1, and Layer2 is position 3 because Layer1 sits at 2.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"layer2", 3},  {L"LAYER2", 3},   {L"Layer2", 3}, {L" Layer2 ", -1},
        {L"device", 0},  {L"COMMAND", 15}, {L"Layer", -1}, {L"Layer10", -1},
        {L"Signal", -1}, {L"", -1},        {nullptr, -1},
    };
    for (const auto& [name, position] : cases) {
        EXPECT_EQ(ekInput::sectionIndex(name), position) << (name ? name : L"(null)");
    }
}

TEST(EkInputKeys, DopantFFoundAtFirstPosition)
{
    bool isText = true;
    // Dopant.F stands twice in the layer table, at 55 and at 59, and the lookup returns the first
    // place.
    EXPECT_EQ(ekInput::keyIndex(L"Layer1", L"Dopant.F", &isText), 55);
    EXPECT_FALSE(isText);
    EXPECT_EQ(ekInput::keyIndex(L"layer4", L"dopant.f", &isText), 55);
    EXPECT_STREQ(ekInput::RECORD_LAYER[59].key, L"Dopant.F");
}

struct KeyCase {
    const wchar_t* section;
    const wchar_t* key;
    int position;
    bool isText;
};

// Key names match without regard to case as well. Anode.Type is a text key while Cathode.Type is
// not, the one difference between the contact tables.
TEST(EkInputKeys, KeyLookupGivesPositionAndTextFlag)
{
    const KeyCase cases[] = {
        {L"Device", L"Name", 0, true},
        {L"Device", L"polarization.scale", 2, false},
        {L"Anode", L"Anode.Type", 1, true},
        {L"Cathode", L"Cathode.Type", 1, false},
        {L"Anode", L"Anode.Material", 9, false},
        {L"Anode", L"Anode.Index.Database", 13, true},
        {L"Layer7", L"Trap.Count", 105, false},
        {L"Layer7", L"Mesh.Points", 111, false},
        {L"Layer3", L"BandgapType", 5, true},
        {L"Layer9", L"Trap5.Taup", 99, false},
        {L"Voltage", L"Voltage.Source", 0, true},
        {L"Voltage", L"Voltage.Points", 6, false},
        {L"Light", L"LIGHT.PROPAGATION", 7, true},
        {L"Numeric", L"Numeric.Guess", 8, true},
        {L"Command", L"Command.Plot", 2, true},
    };
    for (const KeyCase& c : cases) {
        // The flag starts opposite to the expected value, so a pass proves keyIndex wrote it.
        bool isText = !c.isText;
        EXPECT_EQ(ekInput::keyIndex(c.section, c.key, &isText), c.position) << c.key;
        EXPECT_EQ(isText, c.isText) << c.key;
    }
}

// keyIndex does no prefix handling of its own: Phi in Anode and Layer1.Name in Layer1 are unknown
// until normalizeKey rewrites them. On a miss the flag keeps its old value, and a null flag
// pointer is accepted.
TEST(EkInputKeys, UnknownSectionOrKeyLeavesFlag)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Signal", L"Name"},        {L"Layer10", L"Thickness"},   {nullptr, L"Name"},
        {L"Device", nullptr},        {L"Anode", L"Phi"},           {L"Layer1", L"Layer1.Name"},
        {L"Device", L"Device.Name"}, {L"Voltage", L"Light.Start"},
    };
    for (const auto& [section, key] : cases) {
        bool isText = true;
        EXPECT_EQ(ekInput::keyIndex(section, key, &isText), -1) << (key ? key : L"(null)");
        EXPECT_TRUE(isText);
    }
    EXPECT_EQ(ekInput::keyIndex(L"Device", L"Name", nullptr), 0);
}

// Walks each table to its null key. Every record's type is 1, 2 or 3, and only type 3 reports as
// text; a repeated key resolves to an earlier position than its second place.
TEST(EkInputKeys, EveryKeyIsFoundAtItsOwnPosition)
{
    for (int section = 0; section < ekInput::SECTIONCOUNT; ++section) {
        const _ekSection& s = ekInput::SECTION[section];
        std::set<std::wstring> seen;
        for (int i = 0; s.records[i].key != nullptr; ++i) {
            const _ekRecord& r = s.records[i];
            ASSERT_TRUE(r.type >= 1 && r.type <= 3) << r.key;
            bool isText = false;
            const int found = ekInput::keyIndex(s.name, r.key, &isText);
            if (seen.insert(r.key).second) {
                EXPECT_EQ(found, i) << s.name << " " << r.key;
            } else {
                EXPECT_LT(found, i) << "repeated key " << r.key;
            }
            EXPECT_EQ(isText, ekInput::SECTION[section].records[found].type == 3);
        }
    }
}

TEST(EkInputKeys, ContactTablesDifferOnlyInPrefixAndTypeOfType)
{
    // The first 14 records of the two contact tables pair up: the key after the five letters of
    // Anode equals the cathode key after Cathode. Record 1, the Type key, is exempt from the type
    // comparison.
    for (int i = 0; i < 14; ++i) {
        std::wstring anode = ekInput::RECORD_ANODE[i].key;
        const std::wstring cathode = ekInput::RECORD_CATHODE[i].key;
        EXPECT_EQ(L"Cathode" + anode.substr(5), cathode) << i;
        if (i != 1) {
            EXPECT_EQ(ekInput::RECORD_ANODE[i].type, ekInput::RECORD_CATHODE[i].type) << i;
        }
    }
}

struct NormalizeCase {
    // A position in SECTION, not a section id.
    int section;
    const wchar_t* written;
    const wchar_t* normalized;
    bool known;  // the normalised key is in the section's table
};

// For Device and the layers a leading prefix of the section's own name, in any case, is dropped,
// while another layer's name stays. For the contact, Voltage, Light, Numeric and Command sections
// the name is added, and a written prefix in any case takes the table's spelling while the rest
// keeps its case, as ANODE.phi becomes Anode.phi. Keys not starting with a letter, empty keys and
// positions outside the sections pass through unchanged.
TEST(EkInputKeys, NormalizeKeyAddsAndDropsPrefixes)
{
    const NormalizeCase cases[] = {
        {0, L"Device.Temperature", L"Temperature", true},
        {0, L"Device.Name", L"Name", true},
        {0, L"Device", L"Device", false},
        {0, L"device.Name", L"Name", true},
        {0, L"Temperature", L"Temperature", true},
        {4, L"Layer3.Thickness", L"Thickness", true},
        {4, L"Thickness", L"Thickness", true},
        {4, L"layer3.Thickness", L"Thickness", true},
        {4, L"Layer2.Thickness", L"Layer2.Thickness", false},
        {2, L"Layer1.Dopant.F", L"Dopant.F", true},
        {10, L"Layer9.Trap5.N", L"Trap5.N", true},
        {1, L"Phi", L"Anode.Phi", true},
        {1, L"Anode.Phi", L"Anode.Phi", true},
        {1, L"anode.Phi", L"Anode.Phi", true},
        {1, L"ANODE.phi", L"Anode.phi", true},
        {1, L"AnodePhi", L"AnodePhi", false},
        {11, L"Rn", L"Cathode.Rn", true},
        {12, L"Start", L"Voltage.Start", true},
        {13, L"Flux", L"Light.Flux", true},
        {14, L"Tol", L"Numeric.Tol", true},
        {15, L"Plot", L"Command.Plot", true},
        {1, L"1Phi", L"1Phi", false},  // not a letter first: untouched
        {1, L".Phi", L".Phi", false},
        {1, L"", L"", false},
        {16, L"Phi", L"Phi", false},  // outside the sections
        {-1, L"Phi", L"Phi", false},
    };
    for (const NormalizeCase& c : cases) {
        wchar_t key[ekInput::KEY_WORK_SIZE];
        wcscpy(key, c.written);
        ekInput::normalizeKey(c.section, key);
        EXPECT_STREQ(key, c.normalized) << c.section << " " << c.written;
        // keyIndex needs a real section name, so only positions 0 to 15 are looked up.
        if (c.section >= 0 && c.section < 16) {
            const int found = ekInput::keyIndex(ekInput::SECTION[c.section].name, key, nullptr);
            EXPECT_EQ(found >= 0, c.known) << c.written;
        }
    }
}

// When the prefixed key and its terminator would not fit, the key is left exactly as written
// rather than cut short.
TEST(EkInputKeys, NormalizeKeyNeverOverrunsTheBuffer)
{
    // 250 characters + "Anode." would need 257 with the terminator.
    std::wstring longKey(250, L'k');
    wchar_t key[ekInput::KEY_WORK_SIZE];
    wcscpy(key, longKey.c_str());
    ekInput::normalizeKey(1, key);
    EXPECT_EQ(std::wstring(key), longKey);

    std::wstring fits(249, L'k');  // "Anode." + 249 = 255 characters
    wcscpy(key, fits.c_str());
    ekInput::normalizeKey(1, key);
    EXPECT_EQ(std::wstring(key), L"Anode." + fits);

    // A smaller caller buffer is respected too.
    wchar_t small[10] = L"Phi";
    // The third argument is the buffer's length in wide characters: Cathode.Phi needs 11 plus the
    // terminator, 12, more than 10, so nothing changes; Anode.Phi needs exactly 10 and is written.
    ekInput::normalizeKey(11, small, sizeof(small) / sizeof(small[0]));  // "Cathode.Phi" needs 12
    EXPECT_STREQ(small, L"Phi");
    ekInput::normalizeKey(1, small, sizeof(small) / sizeof(small[0]));  // "Anode.Phi" needs 10
    EXPECT_STREQ(small, L"Anode.Phi");
}

}  // namespace

namespace {

// Builds letter case variants one wide character at a time with towlower; raised below does the
// same with towupper.
std::wstring lowered(std::wstring text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

std::wstring raised(std::wstring text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// Every key of every section's table, written with its section's name in
// front in another letter case, is that key.
TEST(EkInputKeys, ASectionPrefixInAnyLetterCaseIsTheSections)
{
    // For every key, nine spellings of section name plus key, three cases of each part, must
    // normalise to the position the key itself is found at.
    for (int section = 0; section < ekInput::SECTIONCOUNT; ++section) {
        const std::wstring name = ekInput::SECTION[section].name;
        const _ekRecord* records = ekInput::SECTION[section].records;
        for (int k = 0; records[k].key != nullptr; ++k) {
            std::wstring key = records[k].key;
            // Keys of the prefixed sections carry the name already.
            if (key.compare(0, name.size() + 1, name + L".") == 0) {
                key = key.substr(name.size() + 1);
            }
            // Makes sure the key as stored is found, so the comparison below is never between two
            // misses.
            ASSERT_GE(ekInput::keyIndex(name.c_str(), records[k].key, nullptr), 0);
            for (const std::wstring& prefix : {lowered(name), raised(name), name}) {
                for (const std::wstring& rest : {key, lowered(key), raised(key)}) {
                    std::wstring written = prefix + L"." + rest;
                    // The nulls give normalizeKey room to add a prefix, and the padded size is
                    // passed as the capacity; c_str stops at the first null, so the padding never
                    // becomes part of the key.
                    written.resize(512, L'\0');
                    ekInput::normalizeKey(section, written.data(), written.size());
                    // (A key that stands twice in a table is found at its first place.)
                    EXPECT_EQ(ekInput::keyIndex(name.c_str(), written.c_str(), nullptr),
                              ekInput::keyIndex(name.c_str(), records[k].key, nullptr))
                        << kov_toUtf8(prefix + L"." + rest) << " in [" << kov_toUtf8(name)
                        << "] read as " << kov_toUtf8(written.c_str());
                }
            }
        }
    }
}

}  // namespace
