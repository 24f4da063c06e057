// Word records read as the engine reads them.
#include "words.h"

#include <cstring>

#include "param.h"

namespace {

// The section a record key stands in: a contact's and a fixed section's
// keys carry its name, a layer's are bare.
const char* sectionOf(const char* recordKey)
{
    // A name matches only when a dot follows it at once, so "Anode.Boundary" gives "Anode", while
    // "AnodeX.Boundary" or a bare "Anode" gives "Layer1". Every key that names none of the six
    // sections, such as "Trap2.Type", is looked up in the "Layer1" section.
    for (const char* name : {"Anode", "Cathode", "Voltage", "Light", "Numeric", "Command"}) {
        const size_t length = std::strlen(name);
        if (std::strncmp(recordKey, name, length) == 0 && recordKey[length] == '.') {
            return name;
        }
    }
    return "Layer1";
}

// Only a text record has a value here. A null record or any other type gives null, and the lookups
// below receive that null as the value.
const char* valueOf(const ParamRecord* record)
{
    return record != nullptr && record->type == PARAM_TEXT ? record->value.text.c_str() : nullptr;
}

}  // namespace

// The table is searched by section and full key together. A null key returns null without a
// search.
const KovKeyWords* Word_keyWords(const char* recordKey)
{
    return recordKey != nullptr ? kov_findKeyWords(sectionOf(recordKey), recordKey) : nullptr;
}

std::string Word_meaningOf(const char* recordKey, const char* value)
{
    const KovKeyWords* words = Word_keyWords(recordKey);
    // A key with no words and a value with no meaning both end as "", so a caller cannot tell them
    // apart from the result.
    const char* meaning = words != nullptr ? kov_wordMeaning(*words, value) : nullptr;
    return meaning != nullptr ? meaning : "";
}

std::string Word_meaning(const ParamRecord* record)
{
    return record != nullptr ? Word_meaningOf(record->key, valueOf(record)) : "";
}

// Compares meanings, not spellings: a record holding "d" means "Donor" when the table gives "d"
// that meaning. It gives false for a null record, a key with no words, a value without meaning, or
// a null meaning.
bool Word_means(const ParamRecord* record, const char* meaning)
{
    const KovKeyWords* words = record != nullptr ? Word_keyWords(record->key) : nullptr;
    const char* own = words != nullptr ? kov_wordMeaning(*words, valueOf(record)) : nullptr;
    return own != nullptr && meaning != nullptr && std::strcmp(own, meaning) == 0;
}

bool Word_namesFileOf(const char* recordKey, const char* value)
{
    const KovKeyWords* words = Word_keyWords(recordKey);
    return words != nullptr && kov_namesFile(*words, value);
}

std::string Word_numberSpelling(const char* recordKey, const char* value)
{
    const KovKeyWords* words = Word_keyWords(recordKey);
    if (words == nullptr || value == nullptr) {
        return "";
    }
    // The quotes come off only when the value starts and ends with one and has at least two
    // characters. A lone '"' is looked up as it stands.
    std::string bare = value;
    if (bare.size() >= 2 && bare.front() == '"' && bare.back() == '"') {
        bare = bare.substr(1, bare.size() - 2);
    }
    const KovWord* word = kov_findWord(*words, bare.c_str());
    if (word == nullptr) {
        return "";
    }
    // A spelling counts as a number only when it is non-empty and made of digits alone, so "-1" or
    // "1.0" does not count.
    auto isNumber = [](const char* text) {
        return text[0] != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
    };
    if (isNumber(word->spelling)) {
        return word->spelling;
    }
    // The first word in table order that shares the meaning and is spelled as a number wins.
    // Example: for "y" this returns "1" when the table lists "1" with the same meaning as "y".
    for (const KovWord& other : words->words) {
        if (std::strcmp(other.meaning, word->meaning) == 0 && isNumber(other.spelling)) {
            return other.spelling;
        }
    }
    return "";
}

bool Word_namesFile(const ParamRecord* record)
{
    return record != nullptr && Word_namesFileOf(record->key, valueOf(record));
}

int Word_store(ParamRecord* record, const char* meaning, int* changed, int console)
{
    if (record == nullptr || meaning == nullptr) {
        return 0;
    }
    // A record that already has the meaning is not written. Its spelling (for example "D") stays,
    // the revision does not move and *changed is left alone.
    if (Word_means(record, meaning)) {
        return 1;
    }
    // The revision is saved before the set, so that a refused or unchanged value is not counted in
    // *changed.
    const int revision = record->revision;
    // An empty meaning (no initial guess) clears the value.
    const int taken = Param_setValueText(record, meaning, "", console);
    if (changed != nullptr && record->revision != revision) {
        ++*changed;
    }
    return taken;
}
