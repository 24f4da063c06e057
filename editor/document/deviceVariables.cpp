// The device's variables, held by its expression parser, and the
// evaluation of entered expressions.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device.h"
#include "deviceRecords.h"
#include "deviceRules.h"
#include "docHooks.h"
#include "kovbase.h"
#include "kovParser.h"

namespace {

// Both spellings are refused, in any case, e.g. "PI" or "$Pi".
bool isReserved(const char* name)
{
    return strcasecmp(name, "pi") == 0 || strcasecmp(name, "$pi") == 0;
}

// Only a value that starts and ends with a double quote is text: a lone '"' of length 1 is not.
// Quoted values are kept with their quotes.
bool isQuoted(const char* value)
{
    const size_t length = std::strlen(value);
    return length >= 2 && value[0] == '"' && value[length - 1] == '"';
}

// Only one leading '$' is removed, so "$$a" gives "$a".
const char* bareName(const char* name) { return name[0] == '$' ? name + 1 : name; }

int textCount(const Device* device)
{
    // The text list is allocated when the first text variable is set; before that, the count is 0.
    return device->textVariables != nullptr ? device->textVariables->count : 0;
}

// The slot of a text variable (names compared ignoring case), or -1.
int findText(const Device* device, const char* name)
{
    // Stored keys are bare, so "$Emitter" finds "emitter".
    for (int i = 0; i < textCount(device); ++i) {
        if (strcasecmp(device->textVariables->lines[i].key, bareName(name)) == 0) {
            return i;
        }
    }
    return -1;
}

void removeText(Device* device, const char* name)
{
    const int slot = findText(device, name);
    if (slot < 0) {
        return;
    }
    KeptLines* list = device->textVariables;
    // Later lines move down one slot, keeping the order in which the variables are listed.
    for (int i = slot; i < list->count - 1; ++i) {
        list->lines[i] = list->lines[i + 1];
    }
    --list->count;
}

int setText(Device* device, const char* name, const char* value)
{
    // On first use the list is allocated and zeroed; if the allocation fails, the variable is
    // refused with 0.
    if (device->textVariables == nullptr) {
        device->textVariables = static_cast<KeptLines*>(kov_MemoryAlloc(sizeof(KeptLines)));
        if (device->textVariables == nullptr) {
            return 0;
        }
        std::memset(device->textVariables, 0, sizeof(KeptLines));
    }
    // One name holds one value: a number defined earlier gives way.
    kov_ParserDeleteVariable(device->parser, bareName(name), 0);
    const int slot = findText(device, name);
    // When the name already exists, its stored spelling is passed on, so redefining "$Emitter" as
    // "emitter" hands over the key already kept.
    const char* key = slot >= 0 ? device->textVariables->lines[slot].key : bareName(name);
    char kept[KEPT_KEY_SIZE];
    kov_copyA(kept, sizeof kept, key);
    return KeptLines_set(device->textVariables, kept, value, nullptr);
}

int setAny(Device* device, const char* name, const char* value)
{
    if (isQuoted(value)) {
        return setText(device, name, value);
    }
    // An unquoted value goes to the parser. When the parser takes it, a text variable of the same
    // name is dropped; when it refuses, any earlier text value stays.
    const int result = kov_ParserSetVariable(device->parser, bareName(name), value);
    if (result != 0) {
        removeText(device, name);
    }
    return result;
}

}  // namespace

int Device_hasParser(const Device* device)
{
    return device != nullptr && device->parser != nullptr ? 1 : 0;
}

int Device_variableCount(Device* device)
{
    if (!Device_hasParser(device)) {
        return 0;
    }
    // Indices run over the numeric variables first, then the text ones: with 3 numeric and 2 text
    // variables, index 4 is text slot 1.
    return kov_ParserVariableCount(device->parser) + textCount(device);
}

const char* Device_variableName(Device* device, int index)
{
    if (!Device_hasParser(device) || index < 0 || index >= Device_variableCount(device)) {
        return nullptr;
    }
    const int numbers = kov_ParserVariableCount(device->parser);
    if (index >= numbers) {
        return device->textVariables->lines[index - numbers].key;
    }
    return kov_ParserVariableName(device->parser, index);
}

const char* Device_variableValue(Device* device, int index)
{
    if (!Device_hasParser(device) || index < 0 || index >= Device_variableCount(device)) {
        return nullptr;
    }
    const int numbers = kov_ParserVariableCount(device->parser);
    if (index >= numbers) {
        return device->textVariables->lines[index - numbers].value;
    }
    return kov_ParserVariableValue(device->parser, index);
}

int Device_hasVariable(Device* device, const char* name, int flag)
{
    if (!Device_hasParser(device) || name == nullptr) {
        return 0;
    }
    // flag reaches only the parser; the text list is searched whatever flag holds.
    return kov_ParserGetVariable(device->parser, name, flag) != nullptr ||
                   findText(device, name) >= 0
               ? 1
               : 0;
}

std::string Device_variableNameRefusal(const char* name)
{
    const std::string bare = name != nullptr ? bareName(name) : "";
    // The shown name is cut at 63 characters and marked with "...". An empty result means the name
    // is accepted.
    const std::string shown = "$" + bare.substr(0, 63) + (bare.size() > 63 ? "..." : "");
    if (!Text_isVariableName(bare.c_str())) {
        return shown + " is no variable name (a letter, then letters, digits or _, up to 63 "
                       "characters)";
    }
    if (isReserved(bare.c_str())) {
        return shown + " is a constant";
    }
    return {};
}

int Device_defineVariable(Device* device, const char* name, const char* value, int line)
{
    // A bad name is refused here without a message. Only a reserved name prints one, with line
    // taken as 0-based and shown 1-based.
    if (!Device_hasParser(device) || name == nullptr || value == nullptr ||
        !Text_isVariableName(bareName(name))) {
        return 0;
    }
    if (isReserved(name)) {
        char message[256];
        std::snprintf(message, sizeof message, "[ERROR]   reserved variable name at line %d\n",
                      line + 1);
        Doc_print(message);
        return 0;
    }
    return setAny(device, name, value);
}

int Device_deleteVariable(Device* device, const char* name, int flag)
{
    if (!Device_hasParser(device) || name == nullptr) {
        return 0;
    }
    // A text variable is removed first; the parser is asked only when no text variable has the
    // name.
    if (findText(device, name) >= 0) {
        removeText(device, name);
        return 1;
    }
    return kov_ParserDeleteVariable(device->parser, name, flag);
}

int Device_evaluate(Device* device, char* text)
{
    if (!Device_hasParser(device) || text == nullptr) {
        return 0;
    }
    // The buffer is not const, and Device_setVariable passes a copy rather than the value it
    // keeps.
    return kov_ParserParseValue(device->parser, text);
}

const char* Device_evaluationError(Device* device)
{
    return Device_hasParser(device) ? kov_ParserLastError(device->parser) : "";
}

const char* Device_variableText(Device* device, const char* reference)
{
    if (!Device_hasParser(device) || reference == nullptr) {
        return nullptr;
    }
    // A numeric value wins over a text one of the same name. A text value comes back with its
    // quotes.
    const char* number = kov_ParserGetVariable(device->parser, reference, 0);
    if (number != nullptr) {
        return number;
    }
    const int slot = findText(device, reference);
    return slot >= 0 ? device->textVariables->lines[slot].value : nullptr;
}

namespace {

// Names are compared in lower case without '$', so "$Emitter" and "emitter" are one name.
std::string lowerName(const char* name) { return kov_toLowerAscii(bareName(name)); }

// The names a value text uses ("100 * $emitter + sin(x)" uses emitter and
// x), in lower case: names with or without '$', not the digits and
// exponents of numbers, not the functions called.
std::set<std::string> namesUsed(const char* text)
{
    std::set<std::string> names;
    auto isNameStart = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    };
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const char c = text[i];
        // A digit or '.' starts a number, and the scan takes name characters with it, so "2x" is
        // passed over whole and x is not recorded as a name.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            // A number with its exponent or hex letters ("1e-3", "0xFF").
            while (i < length && (isNameChar(text[i]) || text[i] == '.' ||
                                  ((text[i] == '+' || text[i] == '-') &&
                                   (text[i - 1] == 'e' || text[i - 1] == 'E')))) {
                ++i;
            }
            continue;
        }
        // A '$' or a letter starts a name; the '$' itself is skipped.
        if (c == '$' || isNameStart(c)) {
            const size_t start = c == '$' ? i + 1 : i;
            size_t end = start;
            while (end < length && isNameChar(text[end])) {
                ++end;
            }
            size_t after = end;
            while (after < length && (text[after] == ' ' || text[after] == '\t')) {
                ++after;
            }
            // Blanks and tabs before a '(' are skipped, so "sin (x)" still treats sin as a
            // function. A '$' followed by no name character gives an empty name, which is left
            // out.
            if (end > start && (after >= length || text[after] != '(')) {
                names.insert(lowerName(std::string(text + start, end - start).c_str()));
            }
            // At least one character is consumed on each pass, so a bare '$' cannot stall the
            // scan.
            i = end > i ? end : i + 1;
            continue;
        }
        ++i;
    }
    return names;
}

// The numeric variables as name -> value text, in the parser's order.
std::vector<std::pair<std::string, std::string>> numericVariables(Device* device)
{
    std::vector<std::pair<std::string, std::string>> list;
    const int count = kov_ParserVariableCount(device->parser);
    for (int i = 0; i < count; ++i) {
        // Names are in lower case; the values are the texts the parser lists.
        list.emplace_back(lowerName(kov_ParserVariableName(device->parser, i)),
                          kov_ParserVariableValue(device->parser, i));
    }
    return list;
}

// Every variable built from name, directly or through others.
std::set<std::string> dependentsOf(Device* device, const std::string& name)
{
    const auto list = numericVariables(device);
    std::set<std::string> found{name};
    // Passes repeat until one adds nothing. Example: with c = $b + 1 listed before b = $a * 2, the
    // first pass adds b and the second adds c, giving {b, c} for a.
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [variable, text] : list) {
            if (found.count(variable) != 0) {
                continue;
            }
            for (const std::string& used : namesUsed(text.c_str())) {
                if (found.count(used) != 0) {
                    found.insert(variable);
                    grown = true;
                    break;
                }
            }
        }
    }
    // name seeds the search and is removed afterwards, so it is never listed among its own
    // dependents.
    found.erase(name);
    return found;
}

// The last refusal. It is cleared at the start of every Device_setVariable and read through
// Device_variableRefusal.
std::string refusal;

int refuseVariable(const std::string& message)
{
    // Returns 0, so a caller can return the refusal as its own result.
    refusal = message;
    Doc_print((message + "\n").c_str());
    Doc_hooks().showInfo(message.c_str(), 1);
    return 0;
}

// Evaluates the dependents of name again from their own texts, in the
// order that reads each after the variables it uses; the first that no
// longer evaluates is named in *failed.
bool reevaluate(Device* device, const std::set<std::string>& dependents, std::string* failed)
{
    // Indices past the parser's count are text variables, which use no others and are skipped.
    for (int index : Device_variableOrder(device)) {
        if (index >= kov_ParserVariableCount(device->parser)) {
            continue;
        }
        const std::string variable = lowerName(kov_ParserVariableName(device->parser, index));
        if (dependents.count(variable) == 0) {
            continue;
        }
        // The text is copied before the set, so the argument stays valid whatever the set does to
        // the parser's storage. Setting a dependent to its own text evaluates it again with the
        // new values of what it uses.
        const std::string text = kov_ParserVariableValue(device->parser, index);
        if (kov_ParserSetVariable(device->parser, kov_ParserVariableName(device->parser, index),
                                  text.c_str()) == 0) {
            *failed = std::string(kov_ParserVariableName(device->parser, index)) + " = " + text;
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<int> Device_variableOrder(Device* device)
{
    std::vector<int> order;
    const int count = Device_variableCount(device);
    if (count <= 0) {
        return order;
    }
    const auto list = numericVariables(device);
    // count includes the text variables. They lie past the end of list and are placed as soon as
    // they are reached.
    std::vector<bool> placed(static_cast<size_t>(count), false);
    std::set<std::string> done;
    // Stable: the first variable whose names are all defined before it goes
    // next; a loop (which a change never makes) keeps the stored order.
    while (static_cast<int>(order.size()) < count) {
        int next = -1;
        for (int i = 0; i < count && next < 0; ++i) {
            if (placed[static_cast<size_t>(i)]) {
                continue;
            }
            if (i >= static_cast<int>(list.size())) {
                next = i;  // a text variable uses no other
                break;
            }
            bool ready = true;
            // A variable is ready when every other numeric variable it names has already been
            // placed. Its own name, text variables and unknown names do not hold it back. Example:
            // stored c = $b + 1 then b = 2 gives the order b, c.
            for (const std::string& used : namesUsed(list[static_cast<size_t>(i)].second.c_str())) {
                for (const auto& other : list) {
                    if (other.first == used && other.first != list[static_cast<size_t>(i)].first &&
                        done.count(used) == 0) {
                        ready = false;
                    }
                }
            }
            if (ready) {
                next = i;
            }
        }
        // When nothing is ready, the first unplaced index is taken, so each pass places exactly
        // one index and the loop ends.
        if (next < 0) {
            for (int i = 0; i < count && next < 0; ++i) {
                if (!placed[static_cast<size_t>(i)]) {
                    next = i;
                }
            }
        }
        placed[static_cast<size_t>(next)] = true;
        if (next < static_cast<int>(list.size())) {
            done.insert(list[static_cast<size_t>(next)].first);
        }
        order.push_back(next);
    }
    return order;
}

const char* Device_variableRefusal() { return refusal.c_str(); }

int Device_setVariable(Device* device, const char* name, const char* value)
{
    refusal.clear();
    // Every section is required because the snapshot and the record walk read each of them.
    if (!Device_hasParser(device) || name == nullptr || device->anode == nullptr ||
        device->cathode == nullptr || device->voltage == nullptr || device->light == nullptr ||
        device->numeric == nullptr || device->command == nullptr) {
        return 0;
    }
    // The name rule of the file (the parser's constant pi included: a
    // variable of that name would shadow it in every expression).
    if (const std::string why = Device_variableNameRefusal(name); !why.empty()) {
        // A bad name is stored as the refusal but neither printed nor shown.
        refusal = "[ERROR]   " + why;
        return 0;
    }
    const char* bare = name[0] == '$' ? name + 1 : name;
    const std::string key = lowerName(bare);
    // A null or empty value deletes the variable.
    const bool define = value != nullptr && value[0] != '\0';
    char cut[256] = "";
    if (define) {
        kov_copyA(cut, sizeof cut, value);
    }
    // Dependents are found from the texts as they stand before the change.
    const std::set<std::string> dependents = dependentsOf(device, key);
    if (define && !isQuoted(cut)) {
        // A variable built from itself, directly or through others, has no
        // value a file could define in any order.
        for (const std::string& used : namesUsed(cut)) {
            // Example: with b = $a * 2, setting a = $b + 1 is refused with "which is built from
            // $a". Setting a = $a + 1 is refused without that tail.
            if (used == key || dependents.count(used) != 0) {
                return refuseVariable(
                    "[ERROR]   variable $" + std::string(bare) + " cannot be built from $" + used +
                    (used == key ? "" : ", which is built from $" + std::string(bare)) + ": " +
                    std::string(bare) + " = " + cut);
            }
        }
    }
    // Deleting a variable that others use is refused, naming the first dependent in sorted
    // lower-case order.
    if (!define && !dependents.empty()) {
        return refuseVariable("[ERROR]   variable $" + std::string(bare) + " is used by $" +
                              *dependents.begin() + ": change or delete that one first");
    }
    const char* before = kov_ParserGetVariable(device->parser, bare, 0);
    // Empty when the parser held no value under the name; putBack then deletes the name instead of
    // setting it back.
    const std::string oldText = before != nullptr ? before : "";
    // Every value built from the variable is checked as a typed one is: a
    // change that puts one out of its range or breaks a rule tying keys
    // together is refused, and the device stays as it was.
    const DeviceSnapshot snapshot(device);
    // Both are taken before any change, so putBack and Device_newBreach work against the device as
    // it stood.
    const std::vector<DeviceRuleBreach> breachesBefore = Device_ruleBreaches(device);
    // The old value back, the variables built from it and every record
    // with it.
    auto putBack = [&]() {
        // The records go back first, then the variable, then its dependents are evaluated again
        // from the restored value.
        snapshot.restore();
        if (oldText.empty()) {
            Device_deleteVariable(device, bare, 0);
        } else {
            setAny(device, bare, oldText.c_str());
        }
        std::string ignored;
        reevaluate(device, dependents, &ignored);
    };
    int result = define ? setAny(device, bare, cut) : Device_deleteVariable(device, bare, 0);
    if (result == 0) {
        // A refused number is evaluated again on a copy only to read the parser's error. The
        // refusal is stored, not printed or shown.
        if (define && !isQuoted(cut)) {
            // The parser's words for what is wrong with the value.
            char probe[PARAM_WORK_SIZE];
            kov_copyA(probe, sizeof probe, cut);
            Device_evaluate(device, probe);
            const std::string why = Device_evaluationError(device);
            refusal = "Value: not accepted for $" + std::string(bare) + ": " + cut +
                      (why.empty() ? "" : ": " + why);
        }
        return 0;
    }
    std::string failed;
    if (!reevaluate(device, dependents, &failed)) {
        // Put the old value back: the variables built from it take their
        // old values again.
        putBack();
        return refuseVariable("[ERROR]   variable $" + std::string(bare) + " = " + cut +
                              " leaves no value for " + failed);
    }
    // Every record that takes the variable or one built from it - alone or
    // inside an expression - shows the new value; a deleted variable leaves
    // its records their last value.
    std::string refusedBy;
    Device_forEachRecord(device, [&](ParamRecord* record) {
        const char* followed = Param_followedText(record);
        // Only records that accept variables and follow an expression text are considered.
        if ((record->flags & PARAM_ACCEPTS_VARS) == 0 || followed == nullptr) {
            return;
        }
        bool usesKey = false;
        bool usesDependent = false;
        for (const std::string& used : namesUsed(followed)) {
            usesKey = usesKey || used == key;
            usesDependent = usesDependent || dependents.count(used) != 0;
        }
        if (!usesKey && !usesDependent) {
            return;
        }
        const std::string text = followed;
        // A record naming the deleted variable itself gets "$@". Any other record that uses the
        // variable or a dependent takes its own text again, which evaluates with the new values.
        // Only the first refusal message is kept.
        result = Param_setValueText(record, usesKey && !define ? "$@" : text.c_str(), nullptr, 0);
        if (result == 0 && refusedBy.empty()) {
            refusedBy = record->message.c_str();
        }
    });
    if (!refusedBy.empty()) {
        putBack();
        return refuseVariable("[ERROR]   variable $" + std::string(bare) + " = " + cut +
                              " refused: " + Device_messageReason(refusedBy));
    }
    const std::vector<DeviceRuleBreach> breachesAfter = Device_ruleBreaches(device);
    if (const DeviceRuleBreach* broken = Device_newBreach(breachesBefore, breachesAfter)) {
        // Device_messageReason strips the breach text's "[ERROR]" tag and line end, so the refusal
        // carries only its own tag.
        const std::string why = Device_messageReason(Device_ruleBreachText(*broken));
        putBack();
        return refuseVariable("[ERROR]   variable $" + std::string(bare) + " = " + cut +
                              " refused: " + why);
    }
    // result comes from the last record set here, or from the set or delete when no record uses
    // the variable.
    return result;
}
