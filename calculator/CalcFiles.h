// The one way the calculator opens its files (sessions, settings, the files
// of -run, -out and -test): only regular files, never waiting on a FIFO or
// a device, and lines read with a bound instead of whole.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// "" when fileName names a regular file or nothing yet; otherwise why the
// calculator will not use it ("it is a FIFO", "it is a folder", ...).
std::string CalcFile_refusal(const char* fileName);

// Opens fileName for reading as fopen does, but refuses what is not a
// regular file without waiting for a writer at its other end. NULL with the
// reason in *reason on failure. The calculator writes its files through
// the safe replace (kov_replaceFileA), never in place.
FILE* CalcFile_open(const char* fileName, std::string* reason);

// The limits a reader stops at: every calculator file is read with them,
// so no file, however large, is held whole or read to its end.
struct CalcFileLimits {
    size_t lines;   // lines taken (blank lines are skipped, not taken)
    size_t length;  // bytes of a line, its line end not counted
    size_t bytes;   // bytes read from the file at most
};
// Sessions and -run files: what the console and the parser's history hold.
constexpr CalcFileLimits CALC_EXPRESSION_LIMITS = {32, 255, 64 * 1024};
// The settings file: its history lines are 255 bytes with a key and quotes.
constexpr CalcFileLimits CALC_SETTINGS_LIMITS = {1024, 511, 64 * 1024};

// Why a read stopped.
enum class CalcFileStop {
    END,         // the end of the file
    LINES,       // limits.lines taken, and more follow
    LONG_LINE,   // a line longer than limits.length
    NUL_BYTE,    // a line holding a NUL byte
    SIZE,        // limits.bytes read before the end
    EMPTY,       // no line that is not blank
    UNREADABLE,  // cannot be opened or read
};

struct CalcFileRead {
    std::vector<std::string> lines;  // the lines taken, without line ends
    CalcFileStop stop = CalcFileStop::END;
    std::string reason;  // what stopped it, in words, naming the limit or line
    // The lines are all there is (END), or all a reader takes (LINES).
    bool whole() const { return stop == CalcFileStop::END || stop == CalcFileStop::LINES; }
};

// Reads the lines of fileName that are not blank, each without its line end
// (LF or CR LF), stopping at the first limit met: never more than
// limits.bytes of the file, nor more than limits.length + 2 bytes of a line.
CalcFileRead CalcFile_read(const char* fileName, const CalcFileLimits& limits);
