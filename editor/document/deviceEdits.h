// What a dialog has changed in a device while it stands open, so that the
// dialog can take it all back: each action of the dialog (a list switched,
// a count chosen, a file or model chosen, a variable added or deleted) is
// bracketed by begin() and end(), which note every record, contact kind,
// layer text and variable the action changed, with what it held before.
// undo() puts those back, except what something else has changed again
// since (the main window, another dialog), which stays.
//
// Layers are not added, moved or removed while a dialog is open; a device
// that is replaced (a file opened) makes the notes void: clear() them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "param.h"

struct Contact;
struct Device;
struct Layer;

// What an edit can change in a device, to compare and put back.
class DeviceState {
public:
    DeviceState() = default;
    explicit DeviceState(Device* device);

    struct RecordState {
        ParamRecord* record;
        ParamRecord kept;
    };
    struct ContactState {
        Contact* contact;
        int schottky;
    };
    struct LayerState {
        Layer* layer;
        std::string label;
        std::string reference;
    };
    using Variables = std::vector<std::pair<std::string, std::string>>;

    std::vector<RecordState> records;
    std::vector<ContactState> contacts;
    std::vector<LayerState> layers;
    Variables variables;  // name and value text, in the device's order
};

// True when a record holds what was kept: its value and everything the
// file or a window shows of it.
bool ParamRecord_same(const ParamRecord& a, const ParamRecord& b);
// Puts back what was kept, leaving the record's binding to a control and
// its alias alone.
void ParamRecord_restore(ParamRecord* record, const ParamRecord& kept);
// True when the device holds what the state kept.
bool DeviceState_matches(const DeviceState& state, Device* device);

class DeviceEdits {
public:
    // Before an action: what the device holds now.
    void begin(Device* device);
    // After it: what the action changed is noted (the first time with what
    // it held before the first action).
    void end(Device* device);
    // Puts back everything noted that still holds what the actions left;
    // true when anything changed. The notes are cleared.
    bool undo(Device* device);
    void clear();
    bool empty() const;

private:
    struct Change {
        ParamRecord* record;
        ParamRecord before;
        ParamRecord after;
    };
    DeviceState started;
    std::vector<Change> records;
    std::vector<std::pair<Contact*, std::pair<int, int>>> contacts;  // before, after
    std::vector<std::pair<Layer*, std::pair<DeviceState::LayerState, DeviceState::LayerState>>>
        layers;
    bool variablesChanged = false;
    DeviceState::Variables variablesBefore, variablesAfter;
};
