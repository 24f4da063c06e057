// The rule that pairs the light with a voltage source.
#include "sourceRules.h"

#include "device.h"
#include "param.h"
#include "words.h"

namespace {

// A missing record, or one that does not hold text, reads as "".
std::string valueOf(const ParamRecord* record)
{
    return record != nullptr && record->type == PARAM_TEXT ? record->value.text.c_str() : "";
}

// The light word of a source simulated along a bias, or "".
std::string lightNeedingBias(Device* device)
{
    // Only AM1.5 and Mono need a bias. Any other light word, or none, gives "".
    const std::string light = Word_meaning(Device_findLightParam(device, "Light.Source"));
    return light == "AM1.5" || light == "Mono" ? light : std::string();
}

bool voltageIsNone(Device* device)
{
    const ParamRecord* voltage = Device_findVoltageParam(device, "Voltage.Source");
    // A missing voltage record counts as None; its empty text stops the check before Word_means is
    // reached.
    return valueOf(voltage).empty() || Word_means(voltage, "None");
}

std::string voltsText(const ParamRecord* record)
{
    // "0" stands when the record is missing or not real, so the message still reads, for example,
    // "from 0 to 0.8 V".
    char text[64] = "0";
    if (record != nullptr && record->type == PARAM_REAL) {
        Real_format(record->value.real, text, sizeof text);
    }
    return text;
}

}  // namespace

std::string Device_sourceConflict(Device* device)
{
    if (device == nullptr) {
        return {};
    }
    const std::string light = lightNeedingBias(device);
    // There is no conflict when the light needs no bias or a voltage source is already set.
    if (light.empty() || !voltageIsNone(device)) {
        return {};
    }
    return light + " light needs a voltage source, and Voltage is None: choose a sweep or a bias "
                   "file, or Sweep <QE>";
}

std::string Device_restoreBiasForLight(Device* device, int* changed)
{
    // Without a conflict, nothing is changed and "" is returned.
    if (Device_sourceConflict(device).empty()) {
        return {};
    }
    const std::string light = lightNeedingBias(device);
    // Switching to Sweep brings back the Start, End and Step the device still holds. If the switch
    // fails, no message is returned.
    if (!Device_setVoltageParam(device, "Voltage.Source", "Sweep", nullptr, changed, 0)) {
        return {};
    }
    const ParamRecord* start = Device_findVoltageParam(device, "Voltage.Start");
    const ParamRecord* end = Device_findVoltageParam(device, "Voltage.End");
    const ParamRecord* step = Device_findVoltageParam(device, "Voltage.Step");
    const std::string from = voltsText(start);
    const std::string to = voltsText(end);
    // The formatted texts are compared. Equal ones give "a single bias at 0.5 V"; otherwise the
    // result is like "a sweep from 0 to 0.8 V, step 0.05 V".
    const std::string bias =
        from == to ? "a single bias at " + from + " V"
                   : "a sweep from " + from + " to " + to + " V, step " + voltsText(step) + " V";
    return "Voltage set to " + bias + ": " + light + " light is simulated along a bias";
}
