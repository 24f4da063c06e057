// The files a run reads, for the rule of its output folder: a file the run
// reads is never written, replaced or removed by it.
#pragma once

class ElecDevice;
class ekExcitation;
class ekRunFiles;
class ekSimulator;

// Adds to files every input of the run: the device file inputFile, each Lua script
// with the modules it loads (found as the run's loader finds them), the
// index tables and the bias, spectrum, mesh and initial-guess files.
void ek_registerRunInputs(const wchar_t* inputFile, ekSimulator* sim, const ElecDevice* device,
                          ekExcitation* excitation, ekRunFiles& files);

// Copies into the output folder, beside the input copies this run wrote,
// the Lua modules of the run: every module file its loader read, and those
// its scripts require by a plain name that no call required. Called once
// the run is done, before its files are committed.
void ek_copyRunModules(ekSimulator* sim, const ElecDevice* device, ekExcitation* excitation);
