// Small pieces shared by the result writers: file names in the output
// folder, opening a result file, number fields and range checks; the
// six-digit numbers serve the log lines too.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class ElecDevice;
class nuSigma;

namespace ekResult {

// Output folder + "simulout" + suffix ("_jv.txt", "_dist_7.txt", ...).
std::wstring path(const wchar_t* folder, const wchar_t* suffix);

// Whether a run may put its files in folder, with its log file log: the
// folder has 3 to 990 characters and exists, and is not the root of the
// file system however written ("/", "//", "/./"); the log name has 3 to
// 1022 characters. A level-1 line says what fails. Checked before the
// folder is locked, so a refused folder never gets a file of the run.
bool outputPathsValid(const wchar_t* folder, const wchar_t* log, nuSigma* sigma);

// Opens a result file for writing, through the suite's one safe replace
// (kov_replaceBeginA): the text goes to a new temporary file beside it and
// replaces the file only when close() finds every byte written, so a reader
// never sees a file cut short and a full disk fails the run instead of
// leaving a short file. A link planted under the name is replaced, never
// written through; a read-only file or folder is refused, never made
// writable. Null when refused, *why (may be null) saying why.
FILE* open(const std::wstring& path, std::wstring* why = nullptr);

// Completes a file of open(): flushes it to the disk and renames it into
// place. On a failure the temporary file goes, the file of an earlier run
// stays as it was, "[ERROR]   cannot write file ..." with the reason is
// reported at level 1 and the run's output is marked as lost (the run
// fails). f is cleared.
bool close(FILE*& f, nuSigma* sigma);

// Gives up a file of open(): the temporary file goes, and so does an older
// file of the name, which would no longer belong to this run.
void discard(FILE*& f);

// Removes a file an earlier run left under a name this run writes, unless
// it is read-only (kov_isReadOnlyW): that one is kept, with a warning. A
// link under the name goes, whatever it points to.
void removeEarlierFile(const std::wstring& path, nuSigma* sigma);

// Appends text to the summary file named by the driver (may be null); a
// summary that cannot be written is reported as an error, the run's output
// marked as lost.
void appendSummary(const wchar_t* path, const std::wstring& text, nuSigma* sigma);

// Appends one number as the files write it: digits -1 gives the shortest
// text that reads back to the same double, 6 gives six significant digits.
void appendNumber(std::wstring& row, double value, int digits = -1);

// The fewest decimals (0 to 12) that write every one of the values
// exactly up to round-off, or -1 when none do. Sweep values are start +
// i*step held in thermal voltages, so 0.07 comes back as 0.0699999...;
// written with the decimals of their step they read as the user gave them.
int sweepDecimals(const double* values, int count);

// Appends a value with a fixed number of decimals (decimals < 0: as
// appendNumber by default). A rounded negative zero is written as zero.
void appendFixed(std::wstring& row, double value, int decimals);

// Writes one row of a table: the values joined by tabs, each as
// appendNumber writes it by default (the first with firstDecimals
// decimals when that is 0 or more), and a line break unless it is the
// last row (the files end without one).
void writeRow(FILE* f, const double* values, int count, bool lastRow, int firstDecimals = -1);

// Writes the rows of a table of points rows with count values each (at
// most 8): rowValues(i, values) fills row i. A stop of the user sets
// stopped; the table is still written whole, so no file is left cut.
void writeRows(FILE* f, nuSigma* sigma, bool& stopped, int count, int points,
               const std::function<void(int, double*)>& rowValues);

// The warning for a result file given up (rowsLeftOut 0), or rows of it
// left out, for values outside their accepted range: "[WARNING] unphysical
// <what>values (check device parameters[ and initial guess]): \"<path>\"
// not written (<fault>)", or ": <n> rows of \"<path>\" left out (the first:
// <fault>)", at level 2, after which the warning state is cleared. what
// is empty or ends with a space; fault is a faultText.
void logUnphysical(nuSigma* sigma, const wchar_t* what, bool guessExists, const std::wstring& path,
                   int rowsLeftOut, const std::wstring& fault);
// "<quantity> = <value> at <where>, outside <low> to <high>": the first
// value at fault, for logUnphysical.
std::wstring faultText(const wchar_t* quantity, double value, const std::wstring& where, double low,
                       double high);

// The names of the regular files directly in folder (which ends with a
// separator) that match, links left out when skipLinks. The names are all
// gathered before the caller removes any: removing entries while a folder
// is being read may make the listing skip or repeat names.
std::vector<std::wstring> filesIn(const std::wstring& folder,
                                  const std::function<bool(const std::wstring&)>& match,
                                  bool skipLinks);

// The device checks every result writer makes first: a device, at least
// 0.01 um thick (thickness in um), a point count and a layer count in
// range; a level-1 line names what fails.
bool deviceValid(const ElecDevice* device, double thickness, int points, nuSigma* sigma);

// "[ERROR]   cannot open file \"<path>\": <why>\n" at level 1; the run's
// output is marked as lost.
void logCannotOpen(nuSigma* sigma, const std::wstring& path, const std::wstring& why);

}  // namespace ekResult
