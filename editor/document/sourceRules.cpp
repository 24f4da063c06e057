// The rule that pairs the light with a voltage source.
#include "sourceRules.h"

#include <filesystem>
#include <fstream>

#include "device.h"
#include "document.h"
#include "kovbase.h"
#include "param.h"
#include "words.h"

namespace {

std::string valueOf(const ParamRecord* record)
{
    return record != nullptr && record->type == PARAM_TEXT ? record->value.text.c_str() : "";
}

// The light word of a source simulated along a bias, or "".
std::string lightNeedingBias(Device* device)
{
    const std::string light = Word_meaning(Device_findLightParam(device, "Light.Source"));
    return light == "AM1.5" || light == "Mono" ? light : std::string();
}

bool voltageIsNone(Device* device)
{
    const ParamRecord* voltage = Device_findVoltageParam(device, "Voltage.Source");
    return valueOf(voltage).empty() || Word_means(voltage, "None");
}

// A number in a sentence, to six significant digits.
std::string voltsText(double volts)
{
    char text[64] = "0";
    kov_reformatAuto(volts, text, 31, 6);
    return text;
}

std::string voltsText(const ParamRecord* record)
{
    return voltsText(record != nullptr && record->type == PARAM_REAL ? record->value.real : 0.0);
}

bool voltageHolds(Device* device, const char* word)
{
    return Word_means(Device_findVoltageParam(device, "Voltage.Source"), word);
}

// The first voltage of a bias file (one voltage per line), or "" when the
// file cannot be read; a name without a folder is read in folder.
std::string firstVoltage(const std::string& file, const std::string& folder)
{
    const bool bare = file.find_first_of("/\\") == std::string::npos;
    std::ifstream in(bare && !folder.empty() ? folder + "/" + file : file);
    std::string line;
    while (std::getline(in, line)) {
        char* end = nullptr;
        const double volts = kov_strtod(line.c_str(), &end);
        if (end != line.c_str()) {
            return voltsText(volts);
        }
    }
    return {};
}

}  // namespace

std::string Device_sourceConflict(Device* device)
{
    if (device == nullptr) {
        return {};
    }
    const std::string light = lightNeedingBias(device);
    if (light.empty() || !voltageIsNone(device)) {
        return {};
    }
    return light + " light needs a voltage source, and Voltage is None: choose a sweep or a bias "
                   "file, or Sweep <QE>";
}

bool Device_voltageFromFile(Device* device)
{
    return device != nullptr && !voltageIsNone(device) && !voltageHolds(device, "Sweep");
}

std::string Device_unusedBiasWarning(Device* device)
{
    auto given = [&](const char* key) {
        const ParamRecord* record = Device_findVoltageParam(device, key);
        return record != nullptr && record->revision > 0 && record->type == PARAM_REAL;
    };
    if (Device_voltageFromFile(device) &&
        (given("Voltage.Start") || given("Voltage.End") || given("Voltage.Step"))) {
        return "[WARNING] Voltage.Start, Voltage.End and Voltage.Step do not apply beside the "
               "bias file '" +
               valueOf(Device_findVoltageParam(device, "Voltage.Source")) +
               "' (the run takes the file's voltages): a save leaves them out\n";
    }
    if (!Device_qeAtStart(device)) {
        return {};
    }
    const ParamRecord* start = Device_findVoltageParam(device, "Voltage.Start");
    const ParamRecord* end = Device_findVoltageParam(device, "Voltage.End");
    const ParamRecord* step = Device_findVoltageParam(device, "Voltage.Step");
    const bool single = start != nullptr && end != nullptr && step != nullptr &&
                        Real_equal(start->value.real, end->value.real) && step->value.real == 0.0;
    if (single) {
        return {};
    }
    return "[WARNING] the QE sweep runs at Voltage.Start = " + voltsText(start) +
           " V alone: Voltage.End and Voltage.Step do not apply, and a save writes the bias as "
           "a single one (End = Start, Step 0)\n";
}

bool Device_isQeSweep(Device* device)
{
    if (device == nullptr) {
        return false;
    }
    // Any value but the light's words names a spectrum file, which the
    // engine sweeps wavelength by wavelength without a voltage source.
    const ParamRecord* light = Device_findLightParam(device, "Light.Source");
    return Word_means(light, "Sweep") || (Word_namesFile(light) && voltageIsNone(device));
}

bool Device_qeAtStart(Device* device)
{
    return Device_isQeSweep(device) && voltageHolds(device, "Sweep");
}

std::string Document_qeBiasText(Document* document, const char* voltageSource)
{
    Device* device = document != nullptr ? document->device : nullptr;
    if (!Device_isQeSweep(device)) {
        return {};
    }
    const std::string source = voltageSource != nullptr
                                   ? voltageSource
                                   : valueOf(Device_findVoltageParam(device, "Voltage.Source"));
    const std::string meaning = Word_meaningOf("Voltage.Source", source.c_str());
    if (meaning == "Sweep") {
        return "The QE sweep runs at one bias: Start = " +
               voltsText(Device_findVoltageParam(device, "Voltage.Start")) +
               " V (End and Step do not apply)";
    }
    if (source.empty() || meaning == "None") {
        return "The QE sweep runs at 0 V (Voltage, None); Voltage, Sweep runs it at its Start";
    }
    const std::string volts =
        firstVoltage(source, std::filesystem::path(document->filename).parent_path().string());
    return "The QE sweep runs at one bias: the first voltage of '" + source + "'" +
           (volts.empty() ? std::string() : ", " + volts + " V");
}

std::string Device_restoreBiasForLight(Device* device, int* changed)
{
    if (Device_sourceConflict(device).empty()) {
        return {};
    }
    const std::string light = lightNeedingBias(device);
    if (!Device_setVoltageParam(device, "Voltage.Source", "Sweep", nullptr, changed, 0)) {
        return {};
    }
    const ParamRecord* start = Device_findVoltageParam(device, "Voltage.Start");
    const ParamRecord* end = Device_findVoltageParam(device, "Voltage.End");
    const ParamRecord* step = Device_findVoltageParam(device, "Voltage.Step");
    const std::string from = voltsText(start);
    const std::string to = voltsText(end);
    const std::string bias =
        from == to ? "a single bias at " + from + " V"
                   : "a sweep from " + from + " to " + to + " V, step " + voltsText(step) + " V";
    return "Voltage set to " + bias + ": " + light + " light is simulated along a bias";
}
