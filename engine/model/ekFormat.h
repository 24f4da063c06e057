// ekFormat: a printf-style line as a wide string, for the engine's messages
// that carry numbers, keys or paths (wide printf syntax; strings as %ls).
#pragma once

#include <string>
#include <vector>

// The text, cut to 4095 characters: room for a message around a path and a
// value of the device file. A format the C library refuses gives what it
// wrote.
std::wstring ek_format(const wchar_t* format, ...);

// A bias (V) as every file header and message of a run writes it: rounded
// to 12 significant digits, which undoes the round-off of its storage in
// thermal voltages (-1.9999999999999998 is -2), then in the shortest text
// that reads back to that value.
std::wstring ek_voltageText(double volts);

// Where a data row of a file stands, as the user finds it in an editor:
// "line 7 (voltage 3)" for row index 2 named "voltage", lines holding the
// file's line of every row; "voltage 3" when the line is not known.
std::wstring ek_rowPlace(const std::vector<int>& lines, int row, const wchar_t* what);
