// Records whose value is a word (a kind, a switch, a source, a method): what
// the value means to the engine, read with the engine's own table of words
// (kovKeyWords.h), so that "d", "Donor" and "DONOR" are one donor here as
// they are in a run. A choice made in a window goes in as its meaning and
// leaves the file's own spelling standing while the meaning is the same.
#pragma once

#include <string>

#include "kovKeyWords.h"

struct ParamRecord;

// The words of the key a record holds ("Trap2.Type", "Anode.Boundary",
// "Voltage.Source"), or null for a key whose value is no word.
const KovKeyWords* Word_keyWords(const char* recordKey);

// What a value of a record key means: the meaning of its word ("Donor" for
// "d"), the key's other meaning; "" for a file name and for a value the
// engine refuses.
std::string Word_meaningOf(const char* recordKey, const char* value);
// The same for the value a record holds.
std::string Word_meaning(const ParamRecord* record);
bool Word_means(const ParamRecord* record, const char* meaning);
// True when a value of a record key names a file rather than one of its
// words (any other name names a file: a source, a mesh, an initial guess).
bool Word_namesFileOf(const char* recordKey, const char* value);
// A word key held as a number (a contact's Tunnel, a layer's BandgapType):
// the number the engine takes for a value's word ("1" for "Yes" or "y",
// quoted or not), the value itself when it is that number already, and ""
// for a value that is none of the key's words or whose meaning has no
// number.
std::string Word_numberSpelling(const char* recordKey, const char* value);
bool Word_namesFile(const ParamRecord* record);

// Enters a meaning into a word record: a record that means it already keeps
// its value ("D" stays "D" for "Donor"); otherwise the meaning is entered
// as its plain spelling. 1 taken; *changed (when given) rises when the
// record's revision moved; console 1 also prints a refusal.
int Word_store(ParamRecord* record, const char* meaning, int* changed, int console = 1);
