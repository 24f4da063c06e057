// The rules of the device file that tie keys together (kovKeyRules.h),
// applied to the editor's device: the breaches a device holds, a copy of
// every record to go back to, and the check an edit passes when it breaks
// no rule the device kept before it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kovKeyRules.h"

struct Contact;
struct Device;
struct Layer;
struct ParamRecord;

// A rule the device breaks, with the section of the key blamed ("Voltage",
// "Layer2") and that key's value as the file would give it. A breach of a
// layer's own keys also names the layer, which keeps its breaches wherever
// it moves in the stack.
struct DeviceRuleBreach {
    KovRuleBreach breach;
    std::string section;
    std::string value;
    const Layer* layer = nullptr;
};

// Every rule the device breaks as it would be written, in file order.
std::vector<DeviceRuleBreach> Device_ruleBreaches(Device* device);
// The rules of one layer section alone (its alloy's energies, its Urbach
// tails) for a layer that would stand at number (1-based) in the stack.
std::vector<DeviceRuleBreach> Layer_ruleBreaches(Layer* layer, int number);
// "[ERROR]   Voltage.Step = 0.28 in [Voltage] breaks a rule (accepted: ...)\n".
std::string Device_ruleBreachText(const DeviceRuleBreach& breach);
// A message line without its tag ("[ERROR]" and the blanks after it) and
// its line end: the reason as a status line or a dialog shows it.
std::string Device_messageReason(const std::string& message);

// The first breach of after that before does not hold (the same rule on
// the same layer, or on the same section outside the layers), or null.
const DeviceRuleBreach* Device_newBreach(const std::vector<DeviceRuleBreach>& before,
                                         const std::vector<DeviceRuleBreach>& after);

// Every record of the device as it stands, to put back after an edit that
// breaks a rule.
class DeviceSnapshot {
public:
    explicit DeviceSnapshot(Device* device);
    // Puts every record back as it was; the device must still hold them.
    void restore() const;
    // The records an edit since the copy changed (their revision moved or
    // their variable reference changed).
    std::vector<ParamRecord*> changed() const;

private:
    std::vector<std::pair<ParamRecord*, ParamRecord>> records;
    // Each contact's kind as the canvas draws it, kept beside its Type.
    std::vector<std::pair<Contact*, int>> contactKinds;
};

// A change of the layer stack (a move, an insert, a delete), checked as a
// typed value is: edit makes it and says whether it did. When the stack then
// breaks a rule it did not break before, undo puts it back and the refusal
// (refused, a colon and the rule's words) is printed, shown in the status
// line and kept in *refusal. 1 made, 0 not made, -1 refused and undone.
int Device_checkedStackEdit(Device* device, const std::string& refused,
                            const std::function<bool()>& edit, const std::function<void()>& undo,
                            std::string* refusal = nullptr);

// An edit made since before was taken: when it breaks a rule the device
// kept before, every record goes back, the refusal is printed (console 1),
// shown in the status line and returned, and changed (when given) receives
// the records the edit had changed; else empty.
std::string Device_refuseNewBreach(Device* device, const DeviceSnapshot& snapshot,
                                   const std::vector<DeviceRuleBreach>& before, int console,
                                   std::vector<ParamRecord*>* changed = nullptr);
