// Which voltage source goes with which light: the engine simulates the
// AM1.5 spectrum and a single monochromatic line along a bias (a sweep, a
// single bias or a bias file), and refuses them without one; a wavelength
// sweep and a spectrum file also run without a bias. The editor neither
// saves nor runs a device the engine would refuse for this reason.
#pragma once

#include <string>

struct Device;

// Why the device's light cannot run with its voltage source, with the
// remedy ("AM1.5 light needs a voltage source, and Voltage is None: choose
// ..."), or "" when it can.
std::string Device_sourceConflict(Device* device);

// A light that needs a bias was chosen while the voltage source is None:
// the voltage sweep the device holds is switched back on (a single bias
// when its start equals its end). Returns the sentence that says so, or ""
// when nothing changed; *changed rises when a record's revision moved.
std::string Device_restoreBiasForLight(Device* device, int* changed);
