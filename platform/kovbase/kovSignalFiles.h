// Files that a program ended by a signal must not leave behind: the
// temporary of a file being written, the exchange file of a stopped run.
// Whoever makes such a file lists it and takes it off the list once the
// file is renamed, removed or to be kept; the signal handler that ends the
// program removes what is still listed.
#pragma once

// Lists path (UTF-8). False when it cannot be listed: a path of more than
// KOV_SIGNAL_PATH_MAX bytes, or KOV_SIGNAL_FILES_MAX files listed already.
bool kov_listForSignal(const char* path);
// Takes path off the list (nothing when it is not listed).
void kov_unlistForSignal(const char* path);
// Removes every listed file and empties the list. Async-signal-safe: made
// for the handler that ends the program.
void kov_removeListedForSignal();

// Guards a program's writes against signals, at its start: a write past the
// file-size limit fails with EFBIG, which the writer reports ("Cannot
// write ... File too large"), instead of SIGXFSZ ending the program
// silently; and SIGTERM, SIGINT, SIGHUP and SIGQUIT first remove the listed
// files (a temporary named beside its file, waiting for the rename), then
// end the program as they would have. A signal the caller ignores (nohup)
// stays ignored.
void kov_guardWritesAgainstSignals();

constexpr int KOV_SIGNAL_FILES_MAX = 64;
constexpr int KOV_SIGNAL_PATH_MAX = 4095;
