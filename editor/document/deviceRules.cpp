// The rules that tie keys of the device file together, checked on the
// editor's device with the definitions the engine's reader uses
// (kovKeyRules.h), on the values as the writer would write them.
#include "deviceRules.h"

#include <cstdio>
#include <cstring>

#include "device.h"
#include "sections.h"
#include "deviceRecords.h"
#include "docHooks.h"
#include "kovAlloyKeys.h"
#include "layer.h"
#include "param.h"
#include "words.h"

namespace {

// A record counts as written only when its revision is above zero, and a null record never does,
// so every check below treats a missing key and an unwritten one alike.
bool written(const ParamRecord* record) { return record != nullptr && record->revision > 0; }

// Only a PARAM_REAL record gives its value: a null, integer or text record gives the fallback, so
// each fallback passed below is what a check assumes for an absent key.
double realOf(const ParamRecord* record, double fallback)
{
    return record != nullptr && record->type == PARAM_REAL ? record->value.real : fallback;
}

// A written record whose word means this, as the engine reads it.
bool holdsWord(const ParamRecord* record, const char* meaning)
{
    return written(record) && Word_means(record, meaning);
}

// The blamed key's value as the file would show it: text as stored, an integer in decimal, a real
// through Real_format. A null record gives an empty string, as when a check blames a key the
// section does not hold.
std::string numberText(const ParamRecord* record)
{
    if (record == nullptr) {
        return "";
    }
    if (record->type == PARAM_TEXT) {
        return record->value.text.c_str();
    }
    if (record->type == PARAM_INTEGER) {
        return std::to_string(record->value.integer);
    }
    char text[64];
    Real_format(record->value.real, text, sizeof text);
    return text;
}

// A breach of a section whose blamed key is found among its records.
void add(std::vector<DeviceRuleBreach>* out, const KovRuleBreach& breach, const char* section,
         ParamRecord* blamed)
{
    out->push_back(DeviceRuleBreach{breach, section, numberText(blamed)});
}

// The bandgap the run gives the layer: an alloy's comes from its end
// members at its composition, whatever its Bandgap record holds.
double runBandgap(Layer* layer)
{
    // A nonzero return means the layer is an alloy and values holds its derived keys, indexed by
    // kov_alloyDerivedKeyIndex; otherwise the Bandgap record is read, and it counts as 0 when
    // absent or not real.
    double values[KOV_ALLOY_DERIVED_KEY_COUNT];
    if (Layer_alloyValues(layer, values) != 0) {
        return values[kov_alloyDerivedKeyIndex("Bandgap")];
    }
    return realOf(Layer_findParam(layer, "Bandgap"), 0.0);
}

void checkVoltage(Device* device, std::vector<DeviceRuleBreach>* out)
{
    // The key a breach blames is looked up among the voltage section's own records, so its value
    // can be quoted in the breach.
    auto find = [&](const char* key) { return Device_findVoltageParam(device, key); };
    const ParamRecord* source = find("Voltage.Source");
    ParamRecord* start = find("Voltage.Start");
    ParamRecord* end = find("Voltage.End");
    ParamRecord* step = find("Voltage.Step");
    // As the engine reads it: a source word decides, else a sweep needs all
    // three of its keys.
    const bool sourceGiven = written(source) && source->value.text[0] != '\0';
    // Example: with Source unwritten and Start, End and Step all written, this is a sweep. A
    // written, non-empty Source decides alone, so any other source word turns the sweep check off
    // even when all three keys are written.
    const bool sweep =
        sourceGiven ? holdsWord(source, "Sweep") : written(start) && written(end) && written(step);
    const bool file = sourceGiven && Word_namesFile(source);
    if (sweep) {
        // The sweep is judged against the first layer's run bandgap and the device's Temperature,
        // which counts as 300 when absent or not real. With no layers, the bandgap passed is 0.
        Layer* first = device->layerCount > 0 ? device->layers[0] : nullptr;
        const double bandgap = first != nullptr ? runBandgap(first) : 0.0;
        const double temperature =
            realOf(Params_find(device->records, device->recordCount, "Temperature"), 300.0);
        if (const auto broken = kov_checkBiasSweep(realOf(start, 0.0), realOf(end, 0.0),
                                                   realOf(step, 0.0), bandgap, temperature)) {
            add(out, *broken, "Voltage", find(broken->key.c_str()));
        }
    }
    // The current limits apply to a sweep and to a file source alike. Absent limits count as -1000
    // and 1000.
    if (sweep || file) {
        if (const auto broken = kov_checkCurrentLimits(realOf(find("Voltage.Jinf"), -1000.0),
                                                       realOf(find("Voltage.Jsup"), 1000.0))) {
            add(out, *broken, "Voltage", find(broken->key.c_str()));
        }
    }
}

void checkContact(Contact* contact, bool anode, std::vector<DeviceRuleBreach>* out)
{
    if (contact == nullptr) {
        return;
    }
    // Contact keys carry their contact's prefix, e.g. "Anode.Type" or "Cathode.Phi".
    const std::string prefix = anode ? "Anode." : "Cathode.";
    const ParamRecord* type = Contact_findParam(contact, (prefix + "Type").c_str());
    ParamRecord* phi = Contact_findParam(contact, (prefix + "Phi").c_str());
    // Without a Type the engine takes the kind from the barrier itself.
    if (!written(type) || type->value.text[0] == '\0') {
        return;
    }
    // An unwritten Phi counts as a barrier of 0. The Phi record itself is blamed, so the breach
    // quotes what that record holds, or nothing when there is none.
    const double barrier = written(phi) ? realOf(phi, 0.0) : 0.0;
    if (const auto broken = kov_checkContactBarrier(anode, holdsWord(type, "Schottky"), barrier)) {
        add(out, *broken, anode ? "Anode" : "Cathode", phi);
    }
}

void checkLight(Device* device, std::vector<DeviceRuleBreach>* out)
{
    auto find = [&](const char* key) { return Device_findLightParam(device, key); };
    const ParamRecord* source = find("Light.Source");
    // Only a written Light.Source meaning Sweep is checked. The values 0.3, 3.0 and 0.01 stand for
    // an absent or non-real Start, End and Step.
    if (!holdsWord(source, "Sweep")) {
        return;
    }
    if (const auto broken =
            kov_checkLightSweep(realOf(find("Light.Start"), 0.3), realOf(find("Light.End"), 3.0),
                                realOf(find("Light.Step"), 0.01))) {
        add(out, *broken, "Light", find(broken->key.c_str()));
    }
}

// A model script the layer names: it then sets what its records hold.
bool scripted(Layer* layer, const char* key)
{
    // Any written text record with ".lua" anywhere in it counts, e.g. "models/gap.lua". A number
    // record or an unwritten one does not.
    const ParamRecord* record = Layer_findParam(layer, key);
    return written(record) && record->type == PARAM_TEXT &&
           std::strstr(record->value.text.c_str(), ".lua") != nullptr;
}

// The dopant's and the static traps' energies the file gives, against the
// gap the run takes (a bandgap model gives each point its own).
void checkLevels(Layer* layer, const char* section, std::vector<DeviceRuleBreach>* out)
{
    // With a scripted Bandgap.Model, neither the dopant energy nor any trap energy of this layer
    // is checked.
    if (scripted(layer, "Bandgap.Model")) {
        return;
    }
    const double bandgap = runBandgap(layer);
    // An energy the file leaves unwritten is skipped, and the energy record itself is blamed for
    // any breach.
    auto check = [&](const char* key, bool trap) {
        ParamRecord* energy = Layer_findParam(layer, key);
        if (!written(energy)) {
            return;
        }
        if (const auto broken =
                kov_checkLevelEnergy(key, section, trap, realOf(energy, 0.0), bandgap)) {
            add(out, *broken, section, energy);
        }
    };
    // An intrinsic layer, or one whose dopant comes from a script, has no Dopant.E to check.
    if (!scripted(layer, "Dopant.Model") && Layer_getDopantType(layer) != DOPANT_INTRINSIC) {
        check("Dopant.E", false);
    }
    if (scripted(layer, "Trap.Model")) {
        return;
    }
    // A trap takes part with its density written and at least 1e6 1/cm3.
    for (int trap = 1; trap <= 5; ++trap) {
        const std::string prefix = "Trap" + std::to_string(trap) + ".";
        const ParamRecord* density = Layer_findParam(layer, (prefix + "N").c_str());
        // Keys run from Trap1.N to Trap5.N, and a density record that is not real counts as 0.
        // Example: Trap3.N = 5e5 skips Trap3.E, while Trap3.N = 1e6 checks it.
        if (written(density) && realOf(density, 0.0) >= 1e6) {
            check((prefix + "E").c_str(), true);
        }
    }
}

void checkLayer(Layer* layer, int number, std::vector<DeviceRuleBreach>* out)
{
    char section[16];
    // This name, e.g. "Layer2" for number 2, labels the section in every breach of this layer.
    std::snprintf(section, sizeof section, "Layer%d", number);
    // An alloy's bowed bandgap and affinity become the layer's own.
    double firsts[KOV_ALLOY_DERIVED_KEY_COUNT];
    double seconds[KOV_ALLOY_DERIVED_KEY_COUNT];
    // A nonzero return means an alloy: firsts and seconds hold the two end members' derived keys,
    // both indexed by kov_alloyDerivedKeyIndex. The composition x counts as 0 when absent.
    if (Layer_alloyEnds(layer, firsts, seconds) != 0) {
        const ParamRecord* material = Layer_findParam(layer, "Material");
        const double x = realOf(Layer_findParam(layer, "Composition.x"), 0.0);
        for (const char* energy : {"Bandgap", "Affinity"}) {
            const int at = kov_alloyDerivedKeyIndex(energy);
            if (const auto broken =
                    kov_checkAlloyEnergy(energy, material->value.text.c_str(), firsts[at],
                                         seconds[at], x, Layer_alloyBowing(layer, energy))) {
                add(out, *broken, section, Layer_findParam(layer, broken->key.c_str()));
            }
        }
    }
    // A layer's breaches come in this order: alloy energies, then levels, then the trap model,
    // then the Urbach tails.
    checkLevels(layer, section, out);
    // The count is written beside a model, and the model makes that many
    // traps: a count outside 1..5 there is refused, never rewritten.
    if (scripted(layer, "Trap.Model")) {
        ParamRecord* count = Layer_findParam(layer, "Trap.Count");
        // An absent Trap.Count passes KOV_TRAP_COUNT_ABSENT and an integer record passes its
        // value. A real is truncated (3.7 gives 3), and a text record gives 0.
        const int given = count == nullptr               ? KOV_TRAP_COUNT_ABSENT
                          : count->type == PARAM_INTEGER ? count->value.integer
                                                         : static_cast<int>(realOf(count, 0.0));
        if (const auto broken = kov_checkTrapModel(given, true)) {
            add(out, *broken, section, Layer_findParam(layer, broken->key.c_str()));
        }
    }
    // The engine checks both tails whether they are switched on or not.
    for (const bool acceptor : {true, false}) {
        // The acceptor tail reads Urbach.EA and Urbach.GA, the donor tail Urbach.ED and Urbach.GD,
        // each counting as 0 when absent or not real.
        const double energy =
            realOf(Layer_findParam(layer, acceptor ? "Urbach.EA" : "Urbach.ED"), 0.0);
        const double density =
            realOf(Layer_findParam(layer, acceptor ? "Urbach.GA" : "Urbach.GD"), 0.0);
        if (const auto broken = kov_checkUrbachTail(acceptor, energy, density)) {
            add(out, *broken, section, Layer_findParam(layer, broken->key.c_str()));
        }
    }
}

}  // namespace

std::vector<DeviceRuleBreach> Device_ruleBreaches(Device* device)
{
    std::vector<DeviceRuleBreach> out;
    // Without a Voltage or Light section nothing is checked, and the empty list makes
    // Device_newBreach find nothing new.
    if (device == nullptr || device->voltage == nullptr || device->light == nullptr) {
        return out;
    }
    // Layers come in stack order, then the anode, cathode, Voltage and Light. Device_newBreach
    // searches in this order, so it decides which of several new breaches is reported.
    for (int i = 0; i < device->layerCount; ++i) {
        checkLayer(device->layers[i], i + 1, &out);
    }
    checkContact(device->anode, true, &out);
    checkContact(device->cathode, false, &out);
    checkVoltage(device, &out);
    checkLight(device, &out);
    return out;
}

std::vector<DeviceRuleBreach> Layer_ruleBreaches(Layer* layer, int number)
{
    std::vector<DeviceRuleBreach> out;
    if (layer != nullptr) {
        // number only names the section, so a layer can be checked under the number it would take
        // before it stands there.
        checkLayer(layer, number, &out);
    }
    return out;
}

std::string Device_ruleBreachText(const DeviceRuleBreach& breach)
{
    return "[ERROR]   invalid value for " + breach.breach.key + " in [" + breach.section +
           "]: " + breach.value + " (accepted: " + breach.breach.accepted + ")\n";
}

std::string Device_messageReason(const std::string& message)
{
    // The tag ends at the last ']' before the first blank. Example: in "[ERROR]   invalid value
    // ...\n" the first blank is at 7 and the ']' at 6, so the reason starts at the first non-blank
    // after it, index 10. A message without ']' loses only its leading blanks.
    const size_t tag = message.rfind(']', message.find_first_of(' '));
    size_t start = message.find_first_not_of(' ', tag == std::string::npos ? 0 : tag + 1);
    std::string reason = start == std::string::npos ? "" : message.substr(start);
    // Every trailing line end is removed, so the reason can sit inside a longer one-line message.
    while (!reason.empty() && reason.back() == '\n') {
        reason.pop_back();
    }
    return reason;
}

const DeviceRuleBreach* Device_newBreach(const std::vector<DeviceRuleBreach>& before,
                                         const std::vector<DeviceRuleBreach>& after)
{
    for (const DeviceRuleBreach& candidate : after) {
        bool kept = false;
        for (const DeviceRuleBreach& old : before) {
            // A breach counts as kept when any old one has the same rule and the same section
            // text; the value does not matter. Example: Voltage.Step breaking the same rule with
            // another value is not new, but a rule that stood under "Layer2" and now stands under
            // "Layer3" is.
            kept = kept ||
                   (old.breach.rule == candidate.breach.rule && old.section == candidate.section);
        }
        if (!kept) {
            return &candidate;
        }
    }
    return nullptr;
}

DeviceSnapshot::DeviceSnapshot(Device* device)
{
    // A missing contact or section leaves the snapshot empty, so restore puts nothing back and
    // changed lists nothing.
    if (device == nullptr || device->anode == nullptr || device->cathode == nullptr ||
        device->voltage == nullptr || device->light == nullptr || device->numeric == nullptr ||
        device->command == nullptr) {
        return;
    }
    // Each record is copied whole (value, revision and variable reference) beside its address, and
    // restore writes back through those addresses. The records must therefore still exist at the
    // same place.
    Device_forEachRecord(device,
                         [&](ParamRecord* record) { records.emplace_back(record, *record); });
    for (Contact* contact : {device->anode, device->cathode}) {
        // The Schottky flag is kept too, because it belongs to the contact rather than to any
        // record.
        contactKinds.emplace_back(contact, contact->schottky);
    }
}

void DeviceSnapshot::restore() const
{
    for (const auto& [record, kept] : records) {
        *record = kept;
    }
    for (const auto& [contact, kind] : contactKinds) {
        contact->schottky = kind;
        // The color is recomputed after each flag goes back, so the canvas matches the restored
        // kind.
        Contact_updateColor(contact);
    }
}

std::vector<ParamRecord*> DeviceSnapshot::changed() const
{
    std::vector<ParamRecord*> out;
    for (const auto& [record, kept] : records) {
        // A record counts as changed when its revision or its variable reference text differs from
        // the copy. A value rewritten without a revision change is not listed.
        if (record->revision != kept.revision ||
            std::strcmp(record->variableRef, kept.variableRef) != 0) {
            out.push_back(record);
        }
    }
    return out;
}

std::string Device_refuseNewBreach(Device* device, const DeviceSnapshot& snapshot,
                                   const std::vector<DeviceRuleBreach>& before, int console,
                                   std::vector<ParamRecord*>* changed)
{
    // before must have been taken, together with snapshot, before the edit; this list is the
    // device after it.
    const std::vector<DeviceRuleBreach> after = Device_ruleBreaches(device);
    const DeviceRuleBreach* broken = Device_newBreach(before, after);
    if (broken == nullptr) {
        return "";
    }
    // The text is built while broken still points into after, before restore alters any record.
    const std::string text = Device_ruleBreachText(*broken);
    // This has to be read before restore, which puts every revision back, so afterwards nothing
    // would count as changed.
    if (changed != nullptr) {
        *changed = snapshot.changed();
    }
    snapshot.restore();
    // Only console 1 prints the refusal; the status line shows it in every case.
    if (console == 1) {
        Doc_print(text.c_str());
    }
    Doc_hooks().showInfo(text.c_str(), 1);
    return text;
}
