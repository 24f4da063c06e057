// The key tables of the device-file sections and the access by key.
#include <cstring>
#include <string>

#include "device.h"
#include "kovbase.h"
#include "words.h"

// Header names with their SectionNumber values. A null key ends the table, and every lookup loop
// stops on it.
const KeyEntry SectionKeys[] = {{"Device", 0},   {"Anode", 1},  {"Layer1", 2},   {"Layer2", 3},
                                {"Layer3", 4},   {"Layer4", 5}, {"Layer5", 6},   {"Layer6", 7},
                                {"Layer7", 8},   {"Layer8", 9}, {"Layer9", 10},  {"Cathode", 11},
                                {"Voltage", 12}, {"Light", 13}, {"Numeric", 14}, {"Command", 15},
                                {nullptr, 0}};

// An entry's number is its record's slot: Params_setEntry takes records[number]. The callers'
// record arrays must have a slot for each number.
const KeyEntry DeviceKeys[] = {
    {"Name", 0}, {"Temperature", 1}, {"Polarization.Scale", 2}, {nullptr, 0}};

// Numbering starts at 1, so slot 0 of a contact's records is never reached through this table or
// CathodeKeys.
const KeyEntry AnodeKeys[] = {
    {"Anode.Type", 1},        {"Anode.Rn", 2},        {"Anode.Rp", 3},        {"Anode.Phi", 4},
    {"Anode.Tunnel", 5},      {"Anode.Thickness", 6}, {"Anode.Index.n", 7},   {"Anode.Index.k", 8},
    {"Anode.Index.Model", 9}, {"Anode.Material", 10}, {"Anode.Boundary", 11}, {nullptr, 0}};

const KeyEntry CathodeKeys[] = {
    {"Cathode.Type", 1},      {"Cathode.Rn", 2},        {"Cathode.Rp", 3},
    {"Cathode.Phi", 4},       {"Cathode.Tunnel", 5},    {"Cathode.Thickness", 6},
    {"Cathode.Index.n", 7},   {"Cathode.Index.k", 8},   {"Cathode.Index.Model", 9},
    {"Cathode.Material", 10}, {"Cathode.Boundary", 11}, {nullptr, 0}};

const KeyEntry VoltageKeys[] = {{"Voltage.Source", 0}, {"Voltage.Start", 1},  {"Voltage.End", 2},
                                {"Voltage.Step", 3},   {"Voltage.Points", 4}, {"Voltage.Jinf", 5},
                                {"Voltage.Jsup", 6},   {nullptr, 0}};

// Light.Propagation is also in LIGHT_KEPT. The reader looks up kept keys before this table, so a
// file's Propagation line goes to the kept lines, not to slot 7.
const KeyEntry LightKeys[] = {
    {"Light.Source", 0}, {"Light.Start", 1},       {"Light.Wavelength", 2},
    {"Light.End", 3},    {"Light.Step", 4},        {"Light.Points", 5},
    {"Light.Flux", 6},   {"Light.Propagation", 7}, {nullptr, 0}};

// Look-up is by name, so the order of the entries does not matter. InnermostSolver is listed last
// but fills slot 2, as Plot fills slot 0 in CommandKeys.
const KeyEntry NumericKeys[] = {
    {"Numeric.SaveFull", 0}, {"Numeric.Method", 1},          {"Numeric.Points", 3},
    {"Numeric.Mesh", 4},     {"Numeric.Guess", 5},           {"Numeric.Tol", 6},
    {"Numeric.Damp", 7},     {"Numeric.InnermostSolver", 2}, {nullptr, 0}};

const KeyEntry CommandKeys[] = {
    {"Command.OutDir", 1}, {"Command.OutDirDate", 2}, {"Command.Plot", 0}, {nullptr, 0}};

namespace {

// Null-ended lists of keys the reader stores through Device_keepLine as written, with no record
// behind them.
const char* const ANODE_KEPT[] = {"Anode.Name", "Anode.Index.File", "Anode.Index.Database",
                                  nullptr};
const char* const CATHODE_KEPT[] = {"Cathode.Name", "Cathode.Index.File", "Cathode.Index.Database",
                                    nullptr};
// The Light section's Propagation slot stays empty, so its line is kept.
const char* const LIGHT_KEPT[] = {"Light.Propagation", nullptr};
const char* const NUMERIC_KEPT[] = {"Numeric.Verbose", nullptr};

// Acts only when key is exactly typeKey (strcmp, letter case included). One pair of enclosing
// quotes is removed: "\"Schottky\"" becomes Schottky before its meaning is looked up. Any meaning
// other than Schottky sets the kind to 0.
void updateSchottky(Contact* contact, const char* typeKey, const char* key, const char* text)
{
    if (std::strcmp(key, typeKey) != 0) {
        return;
    }
    // The word as a file writes it, in quotes or not, in any letter case.
    std::string word = text != nullptr ? text : "";
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
        word = word.substr(1, word.size() - 2);
    }
    const bool schottky = Word_meaningOf(typeKey, word.c_str()) == "Schottky";
    contact->schottky = schottky ? CONTACT_SCHOTTKY : 0;
    Contact_updateColor(contact);
}

// A missing section gives 0. The record's key becomes the table's spelling, since no prefix is
// used.
int setInSection(ParamSection* section, const KeyEntry* table, const char* key, const char* text,
                 const char* comment, int* changed, int console)
{
    if (section == nullptr) {
        return 0;
    }
    return Params_setByKey(table, section->records, nullptr, key, text, comment, 0, changed,
                           console);
}

int valueText(ParamSection* section, const char* key, char* out)
{
    if (section == nullptr || key == nullptr || out == nullptr) {
        return 0;
    }
    return Params_getValueText(section->records, section->count, key, out);
}

ParamRecord* find(ParamSection* section, const char* key)
{
    if (section == nullptr) {
        return nullptr;
    }
    return Params_find(section->records, section->count, key);
}

}  // namespace

// All nine layer sections, 2 to 10, share one list. Sections outside the switch, Device, Voltage
// and Command among them, have none.
const char* const* Section_keptKeys(int section)
{
    if (section >= SEC_LAYER1 && section <= SEC_LAYER9) {
        return LayerKeptKeys;
    }
    switch (section) {
    case SEC_ANODE: return ANODE_KEPT;
    case SEC_CATHODE: return CATHODE_KEPT;
    case SEC_LIGHT: return LIGHT_KEPT;
    case SEC_NUMERIC: return NUMERIC_KEPT;
    default: return nullptr;
    }
}

// Numbers outside 0 to 15 give null.
const KeyEntry* Section_keyTable(int section)
{
    if (section >= SEC_LAYER1 && section <= SEC_LAYER9) {
        return LayerKeys;
    }
    switch (section) {
    case SEC_DEVICE: return DeviceKeys;
    case SEC_ANODE: return AnodeKeys;
    case SEC_CATHODE: return CathodeKeys;
    case SEC_VOLTAGE: return VoltageKeys;
    case SEC_LIGHT: return LightKeys;
    case SEC_NUMERIC: return NumericKeys;
    case SEC_COMMAND: return CommandKeys;
    default: return nullptr;
    }
}

// Names are matched with strcmp, so only a name spelt exactly as in SectionKeys is found:
// "Voltage" gives 12, "voltage" gives -1.
int Section_find(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (int i = 0; SectionKeys[i].key != nullptr; ++i) {
        if (std::strcmp(SectionKeys[i].key, name) == 0) {
            return static_cast<int>(SectionKeys[i].number);
        }
    }
    return -1;
}

// Before the value is set, the record's key is rewritten to the table's spelling, or with
// withPrefix 1 to "prefix.key": prefix "Layer2" and key "Thickness" give "Layer2.Thickness". Its
// index becomes the entry's number. *changed grows by one only when the setter moved the revision,
// whatever result the setter returns.
int Params_setEntry(const KeyEntry* entry, ParamRecord** records, const char* prefix,
                    const char* value, const char* comment, int withPrefix, int* changed,
                    int console)
{
    if (entry == nullptr || entry->key == nullptr || records == nullptr || value == nullptr) {
        return 0;
    }
    const int number = static_cast<int>(entry->number);
    ParamRecord* record = records[number];
    if (record == nullptr) {
        return 0;
    }
    if (withPrefix == 1 && prefix != nullptr) {
        // Twice the key size leaves room for the prefix, the dot and the key; snprintf cuts
        // anything longer.
        char full[PARAM_KEY_SIZE * 2];
        std::snprintf(full, sizeof full, "%s.%s", prefix, entry->key);
        kov_copyA(record->key, PARAM_KEY_SIZE, full);
    } else {
        kov_copyA(record->key, PARAM_KEY_SIZE, entry->key);
    }
    record->index = number;
    const int before = record->revision;
    const int result = Param_setValueText(record, value, comment, console);
    if (changed != nullptr && record->revision != before) {
        ++*changed;
    }
    return result;
}

// A linear, case-sensitive search that takes the first entry spelt as key. An unknown key gives 0
// and leaves the records and *changed untouched.
int Params_setByKey(const KeyEntry* table, ParamRecord** records, const char* prefix,
                    const char* key, const char* value, const char* comment, int withPrefix,
                    int* changed, int console)
{
    if (table == nullptr || records == nullptr || key == nullptr || value == nullptr) {
        return 0;
    }
    for (int i = 0; table[i].key != nullptr; ++i) {
        if (std::strcmp(table[i].key, key) == 0) {
            return Params_setEntry(&table[i], records, prefix, value, comment, withPrefix, changed,
                                   console);
        }
    }
    return 0;
}

int Device_setDeviceParam(ParamRecord** records, const char* key, const char* text,
                          const char* comment, int* changed, int console)
{
    return Params_setByKey(DeviceKeys, records, nullptr, key, text, comment, 0, changed, console);
}

int Device_setAnodeItem(Device* device, const char* key, const char* text, const char* comment,
                        int* changed, int console)
{
    if (device == nullptr || device->anode == nullptr || key == nullptr || text == nullptr) {
        return 0;
    }
    // The kind is updated before the value is set, so it follows the new word even when
    // Params_setByKey then refuses the value.
    updateSchottky(device->anode, "Anode.Type", key, text);
    return Params_setByKey(AnodeKeys, device->anode->records, nullptr, key, text, comment, 0,
                           changed, console);
}

int Device_setCathodeItem(Device* device, const char* key, const char* text, const char* comment,
                          int* changed, int console)
{
    if (device == nullptr || device->cathode == nullptr || key == nullptr || text == nullptr) {
        return 0;
    }
    updateSchottky(device->cathode, "Cathode.Type", key, text);
    return Params_setByKey(CathodeKeys, device->cathode->records, nullptr, key, text, comment, 0,
                           changed, console);
}

// A null device gives 0; the other checks are left to setInSection and Params_setByKey.
int Device_setVoltageParam(Device* d, const char* key, const char* text, const char* comment,
                           int* changed, int console)
{
    return d == nullptr
               ? 0
               : setInSection(d->voltage, VoltageKeys, key, text, comment, changed, console);
}

int Device_setLightItem(Device* d, const char* key, const char* text, const char* comment,
                        int* changed, int console)
{
    return d == nullptr ? 0
                        : setInSection(d->light, LightKeys, key, text, comment, changed, console);
}

int Device_setNumericParam(Device* d, const char* key, const char* text, const char* comment,
                           int* changed, int console)
{
    return d == nullptr
               ? 0
               : setInSection(d->numeric, NumericKeys, key, text, comment, changed, console);
}

int Device_setCommandParam(Device* d, const char* key, const char* text, const char* comment,
                           int* changed, int console)
{
    return d == nullptr
               ? 0
               : setInSection(d->command, CommandKeys, key, text, comment, changed, console);
}

// These four read a section's value text into out; a null device, section, key or out gives 0.
int Device_getVoltageValueText(Device* d, const char* key, char* out)
{
    return d == nullptr ? 0 : valueText(d->voltage, key, out);
}

int Device_getLightValueText(Device* d, const char* key, char* out)
{
    return d == nullptr ? 0 : valueText(d->light, key, out);
}

int Device_getNumericValueText(Device* d, const char* key, char* out)
{
    return d == nullptr ? 0 : valueText(d->numeric, key, out);
}

int Device_getCommandValueText(Device* d, const char* key, char* out)
{
    return d == nullptr ? 0 : valueText(d->command, key, out);
}

int Contact_getValueText(Contact* contact, const char* key, char* out)
{
    if (contact == nullptr || key == nullptr || out == nullptr) {
        return 0;
    }
    return Params_getValueText(contact->records, contact->count, key, out);
}

// These four find a section's record by key; a null device or section gives null.
ParamRecord* Device_findVoltageParam(Device* d, const char* key)
{
    return d == nullptr ? nullptr : find(d->voltage, key);
}

ParamRecord* Device_findLightParam(Device* d, const char* key)
{
    return d == nullptr ? nullptr : find(d->light, key);
}

ParamRecord* Device_findNumericParam(Device* d, const char* key)
{
    return d == nullptr ? nullptr : find(d->numeric, key);
}

ParamRecord* Device_findCommandParam(Device* d, const char* key)
{
    return d == nullptr ? nullptr : find(d->command, key);
}

// Searches the contact's own records, so the contact keys' full spelling ("Anode.Phi") is what
// finds a record.
ParamRecord* Contact_findParam(Contact* contact, const char* key)
{
    if (contact == nullptr) {
        return nullptr;
    }
    return Params_find(contact->records, contact->count, key);
}
