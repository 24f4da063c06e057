/*
 * Turns values into the engine's message text. A printf-style call becomes a wide line of at most
 * 4095 characters. A bias is rounded by a round trip through 12-digit narrow text. A data row is
 * placed by its file line when that line is known.
 */
#include "ekFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "kovbase.h"
#include "nucore.h"

std::wstring ek_format(const wchar_t* format, ...)
{
    wchar_t line[4096];
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(line, sizeof line / sizeof line[0], format, args);
    va_end(args);
    // A negative count comes back when the text outgrows the buffer or the format is refused, and
    // it may leave no terminator, so the last slot is set by hand.
    if (written < 0) {
        line[sizeof line / sizeof line[0] - 1] = L'\0';
    }
    return line;
}

std::wstring ek_voltageText(double volts)
{
    if (!std::isfinite(volts)) {
        return nu_numberText(volts);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", volts);
    const double rounded = kov_strtod(text, nullptr);
    // A rounded -0 reads as 0.
    return nu_numberText(rounded == 0.0 ? 0.0 : rounded, -1);
}

std::wstring ek_rowPlace(const std::vector<int>& lines, int row, const wchar_t* what)
{
    const std::wstring named = std::wstring(what) + L" " + std::to_wstring(row + 1);
    if (row < 0 || static_cast<size_t>(row) >= lines.size()) {
        return named;
    }
    return L"line " + std::to_wstring(lines[static_cast<size_t>(row)]) + L" (" + named + L")";
}
