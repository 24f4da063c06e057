// Which voltage source goes with which light: the engine simulates the
// AM1.5 spectrum and a single monochromatic line along a bias (a sweep, a
// single bias or a bias file), and refuses them without one; a wavelength
// sweep and a spectrum file also run without a bias. The editor neither
// saves nor runs a device the engine would refuse for this reason.
#pragma once

#include <string>

struct Device;
struct Document;

// Why the device's light cannot run with its voltage source, with the
// remedy ("AM1.5 light needs a voltage source, and Voltage is None: choose
// ..."), or "" when it can.
std::string Device_sourceConflict(Device* device);

// The voltage source names a bias file (neither Sweep nor None).
bool Device_voltageFromFile(Device* device);
// What a file read gave that the run does not take - a sweep beside a bias
// file, the End and Step of a quantum-efficiency sweep's bias - in one
// warning line; "" when there is nothing. A save leaves it out.
std::string Device_unusedBiasWarning(Device* device);

// A quantum-efficiency sweep (a wavelength sweep, or a spectrum file
// without a voltage source, which the engine sweeps wavelength by
// wavelength) runs at one bias: the voltage sweep's Start, the first
// voltage of a bias file, or 0 V without a voltage source.
bool Device_isQeSweep(Device* device);
// The light is a quantum-efficiency sweep and the voltage a sweep: the run
// takes its Start alone, so the sweep is a single bias (saved with End =
// Start and Step 0, and so checked and shown).
bool Device_qeAtStart(Device* device);
// The sentence that says which bias the document's quantum-efficiency
// sweep runs at ("The QE sweep runs at one bias: Start = 0.5 V (End and
// Step do not apply)"); "" when the light is no such sweep. A bias file
// named without a folder is read beside the document's file for its first
// voltage; voltageSource: the source a dialog shows before it is applied,
// null for the device's own.
std::string Document_qeBiasText(Document* document, const char* voltageSource = nullptr);

// A light that needs a bias was chosen while the voltage source is None:
// the voltage sweep the device holds is switched back on (a single bias
// when its start equals its end). Returns the sentence that says so, or ""
// when nothing changed; *changed rises when a record's revision moved.
std::string Device_restoreBiasForLight(Device* device, int* changed);
