// A dialog's changes to a device, noted so that they can be taken back.
#include "deviceEdits.h"

#include <algorithm>
#include <cstring>

#include "device.h"
#include "deviceRecords.h"
#include "kovbase.h"

namespace {

// Reads the variables by index into name and value pairs in the device's own order, so two lists
// compare equal only when their names, values and order all agree.
DeviceState::Variables variablesOf(Device* device)
{
    DeviceState::Variables variables;
    for (int i = 0; i < Device_variableCount(device); ++i) {
        variables.emplace_back(Device_variableName(device, i), Device_variableValue(device, i));
    }
    return variables;
}

// Deletes every variable, then defines the given ones in their listed order. Each delete takes
// index 0. A refused delete (0) ends the loop so it does not retry the same name forever, and the
// definitions below still run over whatever is left.
void putVariables(Device* device, const DeviceState::Variables& variables)
{
    while (Device_variableCount(device) > 0) {
        const std::string name = Device_variableName(device, 0);
        if (Device_deleteVariable(device, name.c_str(), 0) == 0) {
            break;
        }
    }
    for (const auto& [name, value] : variables) {
        Device_defineVariable(device, name.c_str(), value.c_str(), 0);
    }
}

// Only the two texts are compared; the layer pointer held in the state is not, so the caller pairs
// each state with its layer.
bool sameLayerTexts(const DeviceState::LayerState& a, const Layer* layer)
{
    return a.label == layer->label && a.reference == layer->reference;
}

// Each text is copied up to the size of the layer's own array.
void putLayerTexts(Layer* layer, const DeviceState::LayerState& state)
{
    kov_copyA(layer->label, sizeof layer->label, state.label.c_str());
    kov_copyA(layer->reference, sizeof layer->reference, state.reference.c_str());
}

}  // namespace

// A device lacking a contact or any of the four sections gives an empty state: no records,
// contacts, layers or variables. Otherwise the state holds a copy of each record in the order
// Device_forEachRecord visits them, the anode's then the cathode's kind, each layer's texts in
// stack order, and the variables.
DeviceState::DeviceState(Device* device)
{
    if (device == nullptr || device->anode == nullptr || device->cathode == nullptr ||
        device->voltage == nullptr || device->light == nullptr || device->numeric == nullptr ||
        device->command == nullptr) {
        return;
    }
    Device_forEachRecord(device, [&](ParamRecord* record) {
        // The address is kept beside the copy, so a comparison can tell whether the same object
        // still stands at that position, not only whether its contents changed.
        records.push_back({record, *record});
    });
    for (Contact* contact : {device->anode, device->cathode}) {
        contacts.push_back({contact, contact->schottky});
    }
    for (int i = 0; i < device->layerCount; ++i) {
        Layer* layer = device->layers[i];
        layers.push_back({layer, layer->label, layer->reference});
    }
    variables = variablesOf(device);
}

// key and variableRef are compared as C strings, the rest with ==. revision is compared too, so a
// record the setter gave a new revision counts as different even when its value reads the same.
bool ParamRecord_same(const ParamRecord& a, const ParamRecord& b)
{
    return std::strcmp(a.key, b.key) == 0 && a.type == b.type && a.index == b.index &&
           a.value.real == b.value.real && a.value.integer == b.value.integer &&
           a.value.text == b.value.text && a.comment == b.comment &&
           std::strcmp(a.variableRef, b.variableRef) == 0 && a.expression == b.expression &&
           a.flags == b.flags && a.revision == b.revision;
}

// The whole kept copy is written over the record. The control and alias pointers read before the
// copy are then put back, so the record keeps its present bindings, not those of the snapshot.
void ParamRecord_restore(ParamRecord* record, const ParamRecord& kept)
{
    void* control = record->control;
    ParamRecord* alias = record->alias;
    *record = kept;
    record->control = control;
    record->alias = alias;
}

// Takes a fresh snapshot. The record counts and the variable lists must be equal, and each record
// must be the same object with equal contents at the same position. Each kept layer must still
// stand at its index with the same texts.
bool DeviceState_matches(const DeviceState& state, Device* device)
{
    const DeviceState now(device);
    if (now.records.size() != state.records.size() || now.variables != state.variables) {
        return false;
    }
    for (size_t i = 0; i < state.records.size(); ++i) {
        if (now.records[i].record != state.records[i].record ||
            !ParamRecord_same(now.records[i].kept, state.records[i].kept)) {
            return false;
        }
    }
    for (size_t i = 0; i < state.contacts.size(); ++i) {
        if (now.contacts[i].schottky != state.contacts[i].schottky) {
            return false;
        }
    }
    for (size_t i = 0; i < state.layers.size(); ++i) {
        if (i >= now.layers.size() || !sameLayerTexts(state.layers[i], now.layers[i].layer)) {
            return false;
        }
    }
    return true;
}

// Replaces any earlier snapshot; a begin() without end() leaves nothing noted.
void DeviceEdits::begin(Device* device) { started = DeviceState(device); }

void DeviceEdits::end(Device* device)
{
    const DeviceState now(device);
    // The device's records are the same objects as long as no layer was
    // added or removed, which no dialog does.
    if (now.records.size() != started.records.size()) {
        return;
    }
    for (size_t i = 0; i < now.records.size(); ++i) {
        const DeviceState::RecordState& before = started.records[i];
        ParamRecord* record = now.records[i].record;
        // A record whose contents are unchanged is skipped, as is a position now held by another
        // object.
        if (record != before.record || ParamRecord_same(before.kept, *record)) {
            continue;
        }
        // The first action that changes a record notes it with its state before that action. Later
        // actions only move its after. Example: 1 becomes 2, then 2 becomes 3; the note holds
        // before 1 and after 3, so undo returns to 1.
        auto noted = std::find_if(records.begin(), records.end(),
                                  [&](const Change& c) { return c.record == record; });
        if (noted == records.end()) {
            records.push_back({record, before.kept, *record});
        } else {
            noted->after = *record;
        }
    }
    for (size_t i = 0; i < now.contacts.size() && i < started.contacts.size(); ++i) {
        Contact* contact = now.contacts[i].contact;
        if (now.contacts[i].schottky == started.contacts[i].schottky) {
            continue;
        }
        auto noted = std::find_if(contacts.begin(), contacts.end(),
                                  [&](const auto& c) { return c.first == contact; });
        if (noted == contacts.end()) {
            contacts.push_back({contact, {started.contacts[i].schottky, now.contacts[i].schottky}});
        } else {
            noted->second.second = now.contacts[i].schottky;
        }
    }
    for (size_t i = 0; i < now.layers.size() && i < started.layers.size(); ++i) {
        Layer* layer = now.layers[i].layer;
        if (sameLayerTexts(started.layers[i], layer)) {
            continue;
        }
        auto noted = std::find_if(layers.begin(), layers.end(),
                                  [&](const auto& l) { return l.first == layer; });
        if (noted == layers.end()) {
            layers.push_back({layer, {started.layers[i], now.layers[i]}});
        } else {
            noted->second.second = now.layers[i];
        }
    }
    // variablesBefore is taken only on the first change, as with the records, so undo goes back to
    // the variables from before the first action.
    if (now.variables != started.variables) {
        if (!variablesChanged) {
            variablesBefore = started.variables;
        }
        variablesChanged = true;
        variablesAfter = now.variables;
    }
    // With the snapshot emptied, a second end() without begin() finds the record counts unequal
    // (for a device with records) and notes nothing.
    started = DeviceState();
}

bool DeviceEdits::undo(Device* device)
{
    bool changed = false;
    // The whole variable list must still be what the last action left. If anything else changed
    // it, the variables stay as they are.
    if (device != nullptr && variablesChanged && variablesOf(device) == variablesAfter) {
        putVariables(device, variablesBefore);
        changed = true;
    }
    for (const Change& change : records) {
        // Only a record still holding exactly what the actions left is put back; one changed since
        // by something else keeps its new contents.
        if (ParamRecord_same(*change.record, change.after)) {
            ParamRecord_restore(change.record, change.before);
            changed = true;
        }
    }
    for (const auto& [contact, kinds] : contacts) {
        if (contact->schottky == kinds.second) {
            contact->schottky = kinds.first;
            // The colour follows the contact's kind, as when the kind is set through its Type key.
            Contact_updateColor(contact);
            changed = true;
        }
    }
    for (const auto& [layer, texts] : layers) {
        if (sameLayerTexts(texts.second, layer)) {
            putLayerTexts(layer, texts.first);
            changed = true;
        }
    }
    // The notes are cleared whether or not anything was put back, so a second undo does nothing.
    clear();
    return changed;
}

void DeviceEdits::clear()
{
    started = DeviceState();
    records.clear();
    contacts.clear();
    layers.clear();
    variablesChanged = false;
    variablesBefore.clear();
    variablesAfter.clear();
}

bool DeviceEdits::empty() const
{
    return records.empty() && contacts.empty() && layers.empty() && !variablesChanged;
}
