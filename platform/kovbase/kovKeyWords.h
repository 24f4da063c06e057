// The words of a device file, written once for both sides that read it:
// for every key whose value is a word (a kind, a switch, a source, a
// method), the spellings the engine's reader takes - letter case aside, as
// whole values - and what each of them means. The engine's reader takes its
// words from here; the device editor shows a value by its meaning and keeps
// the file's own spelling for as long as the meaning stays.
//
// Names of materials are the material tables' (built-in and database), and
// names of model scripts and index files are paths: neither stands here.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

#include "kovKeyLimits.h"

struct KovWord {
    const char* spelling;  // as a file may write it, letter case aside
    // What it stands for, in the one spelling of that meaning that a
    // program writes (itself one of the key's spellings).
    const char* meaning;
};

// What a value that is none of a key's words stands for.
enum class KovOtherValue {
    REFUSED,  // nothing: the engine refuses the file and names the words
    FILE,     // the name of a file the run reads (the engine refuses a missing one)
    MEANING,  // the meaning otherMeaning (the engine takes any other value for it)
};

struct KovKeyWords {
    KovKeySection section;
    // As KovKeyLimit::key: bare in a layer ("Trap#.Type" for Trap1..5),
    // after the contact's name and a point for a contact ("Type"), whole
    // elsewhere ("Voltage.Source").
    const char* key;
    std::span<const KovWord> words;
    KovOtherValue other;
    const char* otherMeaning = nullptr;  // KovOtherValue::MEANING only
};

// Each key's words stand in the order the engine names them when it
// refuses another value.
namespace kovKeyWordsDetail {

inline constexpr KovWord CONTACT_TYPE[] = {{"Schottky", "Schottky"}, {"Ohmic", "Ohmic"}};
inline constexpr KovWord TUNNEL[] = {{"1", "Yes"}, {"Yes", "Yes"}, {"Y", "Yes"},
                                     {"0", "No"},  {"No", "No"},   {"N", "No"}};
inline constexpr KovWord BOUNDARY[] = {{"Neumann", "Neumann"}, {"Dirichlet", "Dirichlet"}};
inline constexpr KovWord BANDGAP_TYPE[] = {{"Direct", "Direct"},
                                           {"Indirect", "Indirect"},
                                           {"0", "Indirect"},
                                           {"1", "Direct"},
                                           {"2", "Indirect"}};
// Only Wurtzite is a polar structure; any other name is a non-polar one
// (the common ones are taken without a word).
inline constexpr KovWord LATTICE_TYPE[] = {
    {"Wurtzite", "Wurtzite"}, {"Zincblende", "Zincblende"}, {"Zinc-blende", "Zincblende"},
    {"Cubic", "Zincblende"},  {"Diamond", "Zincblende"},    {"Rocksalt", "Zincblende"},
    {"None", "Zincblende"},   {"0", "Zincblende"}};
// An on-off switch whose empty value is off.
inline constexpr KovWord SWITCH[] = {{"Yes", "Yes"}, {"Y", "Yes"}, {"None", "No"},
                                     {"No", "No"},   {"N", "No"},  {"", "No"}};
inline constexpr KovWord URBACH_ENABLE[] = {{"Yes", "Yes"},     {"Y", "Yes"},   {"Def", "Yes"},
                                            {"Default", "Yes"}, {"None", "No"}, {"No", "No"},
                                            {"N", "No"},        {"", "No"}};
inline constexpr KovWord YES_NO[] = {{"Yes", "Yes"}, {"No", "No"}};
inline constexpr KovWord YES[] = {{"Yes", "Yes"}};
inline constexpr KovWord DOPANT_TYPE[] = {
    {"N", "Donor"},    {"D", "Donor"},           {"Donor", "Donor"}, {"P", "Acceptor"},
    {"A", "Acceptor"}, {"Acceptor", "Acceptor"}, {"I", "Intrinsic"}, {"Intrinsic", "Intrinsic"}};
inline constexpr KovWord TRAP_TYPE[] = {
    {"D", "Donor"}, {"Donor", "Donor"}, {"A", "Acceptor"}, {"Acceptor", "Acceptor"}};
inline constexpr KovWord VOLTAGE_SOURCE[] = {{"Sweep", "Sweep"}, {"None", "None"}};
inline constexpr KovWord LIGHT_SOURCE[] = {
    {"AM1.5", "AM1.5"}, {"Mono", "Mono"}, {"Sweep", "Sweep"}, {"EQE", "Sweep"}, {"None", "None"}};
inline constexpr KovWord METHOD[] = {{"Newton", "Newton"}, {"Gummel", "Gummel"}};
inline constexpr KovWord MESH[] = {{"Layer", "Layer"}, {"", "Layer"}, {"Uniform", "Uniform"}};
// No initial guess: any other value names the guess file.
inline constexpr KovWord GUESS[] = {{"", ""}};
// The iterative solvers of the linear systems, each with the ILU
// preconditioner.
inline constexpr KovWord SOLVER[] = {{"bicgstab", "bicgstab"}, {"bicgstabl", "bicgstabl"},
                                     {"bicgsafe", "bicgsafe"}, {"gmres", "gmres"},
                                     {"fgmres", "fgmres"},     {"minres", "minres"},
                                     {"tfqmr", "tfqmr"},       {"bicrstab", "bicrstab"}};

}  // namespace kovKeyWordsDetail

inline constexpr KovKeyWords KOV_KEY_WORDS[] = {
    {KovKeySection::CONTACT, "Type", kovKeyWordsDetail::CONTACT_TYPE, KovOtherValue::REFUSED},
    {KovKeySection::CONTACT, "Tunnel", kovKeyWordsDetail::TUNNEL, KovOtherValue::REFUSED},
    {KovKeySection::CONTACT, "Boundary", kovKeyWordsDetail::BOUNDARY, KovOtherValue::REFUSED},
    {KovKeySection::LAYER, "BandgapType", kovKeyWordsDetail::BANDGAP_TYPE, KovOtherValue::REFUSED},
    {KovKeySection::LAYER, "Lattice.Type", kovKeyWordsDetail::LATTICE_TYPE, KovOtherValue::MEANING,
     "Zincblende"},
    {KovKeySection::LAYER, "Urbach.Enable", kovKeyWordsDetail::URBACH_ENABLE,
     KovOtherValue::REFUSED},
    {KovKeySection::LAYER, "Index.Database", kovKeyWordsDetail::YES, KovOtherValue::MEANING, "No"},
    {KovKeySection::LAYER, "Dopant.Type", kovKeyWordsDetail::DOPANT_TYPE, KovOtherValue::REFUSED},
    {KovKeySection::LAYER, "Trap#.Type", kovKeyWordsDetail::TRAP_TYPE, KovOtherValue::REFUSED},
    {KovKeySection::VOLTAGE, "Voltage.Source", kovKeyWordsDetail::VOLTAGE_SOURCE,
     KovOtherValue::FILE},
    {KovKeySection::LIGHT, "Light.Source", kovKeyWordsDetail::LIGHT_SOURCE, KovOtherValue::FILE},
    {KovKeySection::NUMERIC, "Numeric.Verbose", kovKeyWordsDetail::SWITCH, KovOtherValue::REFUSED},
    {KovKeySection::NUMERIC, "Numeric.SaveFull", kovKeyWordsDetail::SWITCH, KovOtherValue::REFUSED},
    {KovKeySection::NUMERIC, "Numeric.Method", kovKeyWordsDetail::METHOD, KovOtherValue::REFUSED},
    {KovKeySection::NUMERIC, "Numeric.Mesh", kovKeyWordsDetail::MESH, KovOtherValue::FILE},
    {KovKeySection::NUMERIC, "Numeric.Guess", kovKeyWordsDetail::GUESS, KovOtherValue::FILE},
    {KovKeySection::NUMERIC, "Numeric.InnermostSolver", kovKeyWordsDetail::SOLVER,
     KovOtherValue::REFUSED},
    {KovKeySection::COMMAND, "Command.OutDirDate", kovKeyWordsDetail::YES_NO,
     KovOtherValue::REFUSED},
    {KovKeySection::COMMAND, "Command.Plot", kovKeyWordsDetail::SWITCH, KovOtherValue::REFUSED},
};

inline constexpr size_t KOV_KEY_WORDS_COUNT = std::size(KOV_KEY_WORDS);

// The words of a key of a section kind, as the file writes it (see
// KovKeyWords::key), or null for a key whose value is no word.
template <typename Char>
constexpr const KovKeyWords* kov_findKeyWords(KovKeySection section, const Char* key)
{
    if (key == nullptr) {
        return nullptr;
    }
    char general[64] = {};
    kovKeyLimitsDetail::generalKey(key, general);
    for (const KovKeyWords& entry : KOV_KEY_WORDS) {
        if (entry.section == section && kovKeyLimitsDetail::sameText(general, entry.key)) {
            return &entry;
        }
    }
    return nullptr;
}

// The same by the section's name in the file ("Anode", "Layer3", "Light")
// and the key as its records hold it ("Anode.Type", "Trap2.Type",
// "Voltage.Source").
template <typename Char>
constexpr const KovKeyWords* kov_findKeyWords(const Char* sectionName, const Char* key)
{
    KovKeySection section{};
    const Char* bare = nullptr;
    if (!kov_keySectionOf(sectionName, key, &section, &bare)) {
        return nullptr;
    }
    return kov_findKeyWords(section, bare);
}

namespace kovKeyWordsDetail {

template <typename Char>
constexpr Char lower(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

// Whole values compared without regard to (ASCII) letter case.
template <typename Char>
constexpr bool sameWord(const Char* a, const char* b)
{
    while (*a != 0 && *b != 0 && lower(*a) == static_cast<Char>(lower(*b))) {
        ++a;
        ++b;
    }
    return *a == 0 && *b == 0;
}

}  // namespace kovKeyWordsDetail

// The word of a key that a value spells (letter case aside), or null when
// the value is none of them.
template <typename Char>
constexpr const KovWord* kov_findWord(const KovKeyWords& words, const Char* value)
{
    if (value == nullptr) {
        return nullptr;
    }
    for (const KovWord& word : words.words) {
        if (kovKeyWordsDetail::sameWord(value, word.spelling)) {
            return &word;
        }
    }
    return nullptr;
}

// What a value of a key means: the meaning of its word, or the key's other
// meaning; null for a value the engine refuses and for a file name
// (kov_namesFile tells them apart).
template <typename Char>
constexpr const char* kov_wordMeaning(const KovKeyWords& words, const Char* value)
{
    if (const KovWord* word = kov_findWord(words, value)) {
        return word->meaning;
    }
    return words.other == KovOtherValue::MEANING && value != nullptr ? words.otherMeaning : nullptr;
}

// True when a value of a key names a file rather than a word (a name is
// never empty).
template <typename Char>
constexpr bool kov_namesFile(const KovKeyWords& words, const Char* value)
{
    return words.other == KovOtherValue::FILE && value != nullptr && value[0] != 0 &&
           kov_findWord(words, value) == nullptr;
}

namespace kovKeyWordsDetail {

// Every meaning is itself one of its key's spellings, so that entering a
// meaning writes a word the engine reads as that meaning. (Compared by
// text, not by pointer: the undefined-behaviour sanitizer makes a pointer
// test no constant expression.)
constexpr bool meaningsAreSpellings()
{
    for (const KovKeyWords& words : KOV_KEY_WORDS) {
        for (const KovWord& word : words.words) {
            bool spelled = false;
            for (const KovWord& other : words.words) {
                spelled = spelled || (sameWord(other.spelling, word.meaning) &&
                                      sameWord(other.meaning, word.meaning));
            }
            if (!spelled) {
                return false;
            }
        }
    }
    return true;
}
static_assert(meaningsAreSpellings());

}  // namespace kovKeyWordsDetail
