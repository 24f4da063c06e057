// Column data files (bias lists, spectra, meshes, initial guesses).
#include <cwchar>
#include <string>
#include <vector>

#include "focore.h"
#include "kovbase.h"
#include "nuSigma.h"

namespace {

// Includes the terminator, so a line holds at most 4095 characters.
constexpr size_t LINE_SIZE = 4096;

// The callers may pass no channel.
void report(nuSigma* sigma, const std::wstring& what)
{
    if (sigma != nullptr) {
        sigma->error(what);
    }
}

// Splits one line into its fields. A blank separator takes any run of
// blanks (files written by hand or by other programs mix tabs and spaces);
// any other separator splits exactly, and blanks around a field go.
std::vector<std::wstring> splitFields(const std::wstring& line, wchar_t separator)
{
    std::vector<std::wstring> fields;
    if (separator == L'\t' || separator == L' ') {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && kov_isBlank(line[i])) {
                ++i;
            }
            const size_t begin = i;
            while (i < line.size() && !kov_isBlank(line[i])) {
                ++i;
            }
            if (i > begin) {
                fields.push_back(line.substr(begin, i - begin));
            }
        }
        return fields;
    }
    // With ',' the line " 1, 2,,3" gives "1", "2", "" and "3"; the empty field later fails as no
    // number. In blank mode an all-blank line gives no fields.
    size_t begin = 0;
    while (true) {
        const size_t end = line.find(separator, begin);
        std::wstring field = line.substr(begin, end == std::wstring::npos ? end : end - begin);
        size_t first = 0;
        while (first < field.size() && kov_isBlank(field[first])) {
            ++first;
        }
        size_t last = field.size();
        while (last > first && kov_isBlank(field[last - 1])) {
            --last;
        }
        fields.push_back(field.substr(first, last - first));
        if (end == std::wstring::npos) {
            break;
        }
        begin = end + 1;
    }
    return fields;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A decimal number as people and our writers put it in a column: a sign,
// digits with at most one point (at least one digit), an exponent. What
// the library's reader takes besides (hexadecimal 0x10, inf, nan) is no
// value a data file means.
bool isDecimalNumber(const std::wstring& field)
{
    // Accepts "-.5e3" and "7."; rejects "." (no digit), "1e" (empty exponent) and "1.2.3" (stops
    // at the second point, so not at the end).
    size_t i = 0;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < field.size() && isDigit(field[i])) {
        ++i;
        ++digits;
    }
    if (i < field.size() && field[i] == L'.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < field.size() && (field[i] == L'e' || field[i] == L'E')) {
        ++i;
        if (i < field.size() && (field[i] == L'+' || field[i] == L'-')) {
            ++i;
        }
        const size_t exponent = i;
        while (i < field.size() && isDigit(field[i])) {
            ++i;
        }
        if (i == exponent) {
            return false;
        }
    }
    return i == field.size();
}

// The format check comes first; kov_wcstod must then consume the whole field.
bool readNumber(const std::wstring& field, double* value)
{
    if (!isDecimalNumber(field)) {
        return false;
    }
    wchar_t* end = nullptr;
    *value = kov_wcstod(field.c_str(), &end);
    return end != nullptr && *end == L'\0' && end != field.c_str();
}

std::wstring numbersText(int count)
{
    return std::to_wstring(count) + (count == 1 ? L" number" : L" numbers");
}

// What is wrong with a row's fields ("" when they are exactly
// columnCount numbers, then stored in row of columns).
std::wstring rowProblem(const std::vector<std::wstring>& fields, double** columns, int columnCount,
                        int row)
{
    // Values are stored as they are read, so a row that fails may already have written its first
    // columns at index row; the next accepted row reuses that index. A non-number in an extra
    // column reports "no number" first.
    for (size_t c = 0; c < fields.size(); ++c) {
        const std::wstring column =
            L"column " + std::to_wstring(c + 1) + L": \"" + fields[c] + L"\" is ";
        double value = 0;
        if (!readNumber(fields[c], &value)) {
            return column + L"no number";
        }
        // With columnCount 2, "1 2 3" gives: column 3: "3" is a number more than a row holds (2
        // numbers a row).
        if (c >= static_cast<size_t>(columnCount)) {
            return column + L"a number more than a row holds (" + numbersText(columnCount) +
                   L" a row)";
        }
        columns[c][row] = value;
    }
    // With columnCount 2, "1" gives "1 number where 2 numbers are expected".
    if (fields.size() < static_cast<size_t>(columnCount)) {
        return numbersText(static_cast<int>(fields.size())) + L" where " +
               numbersText(columnCount) + L" are expected";
    }
    return {};
}

}  // namespace

int fo_importAscii(const wchar_t* file, double** columns, int columnCount, int rowLimit,
                   wchar_t separator, int reserved, nuSigma* sigma, size_t maxBytes)
{
    (void)reserved;
    // reserved is ignored; no line list is kept.
    return fo_importAsciiLines(file, columns, columnCount, rowLimit, separator, sigma, maxBytes,
                               nullptr);
}

// Returns the rows stored, -1 on any error, or rowLimit + 1 when more data rows follow the limit.
// lines receives the 1-based file line of each stored row.
int fo_importAsciiLines(const wchar_t* file, double** columns, int columnCount, int rowLimit,
                        wchar_t separator, nuSigma* sigma, size_t maxBytes, std::vector<int>* lines,
                        const wchar_t* key)
{
    if (lines != nullptr) {
        lines->clear();
    }
    const std::wstring name = file != nullptr ? file : L"";
    // Requests are checked before the file is opened; every column pointer must be non-null.
    if (file == nullptr || columns == nullptr || columnCount < 1 || rowLimit < 1) {
        report(sigma, L"invalid data file request");
        return -1;
    }
    for (int c = 0; c < columnCount; ++c) {
        if (columns[c] == nullptr) {
            report(sigma, L"invalid data file request");
            return -1;
        }
    }
    std::wstring why;
    FILE* stream = kov_FileOpenWholeW(file, maxBytes, &why);
    if (stream == nullptr) {
        report(sigma, L"cannot read data file '" + name + L"': it " + why);
        return -1;
    }
    std::wstring line(LINE_SIZE, L'\0');
    int rows = 0;
    int lineNumber = 0;
    bool cut = false;
    bool nul = false;
    int result = 0;
    while (kov_FileReadLineW(stream, line.data(), LINE_SIZE, &cut, &nul)) {
        ++lineNumber;
        // A NUL byte gets UTF-16 advice when the file looks like UTF-16, else the general message.
        if (nul && kov_isUtf16FileW(file)) {
            report(sigma, L"data file '" + name + L"' " + KOV_UTF16_ADVICE);
            result = -1;
            break;
        }
        if (nul) {
            report(sigma, L"line " + std::to_wstring(lineNumber) + L" of data file '" + name +
                              L"' holds a NUL byte, which no text holds (a data file is text: "
                              L"numbers in columns)");
            result = -1;
            break;
        }
        const std::wstring text = line.c_str();
        size_t first = 0;
        while (first < text.size() && kov_isBlank(text[first])) {
            ++first;
        }
        // Blank and '#' lines are skipped before the length check, so an overlong comment line
        // passes without error.
        if (first == text.size() || text[first] == L'#') {
            continue;
        }
        if (cut) {
            report(sigma, L"line " + std::to_wstring(lineNumber) + L" too long in data file '" +
                              name + L"' (a line holds at most " + std::to_wstring(LINE_SIZE - 1) +
                              L" characters)");
            result = -1;
            break;
        }
        // Checked only when another data row arrives, so exactly rowLimit rows succeed. The rows
        // already stored stay in columns.
        if (rows == rowLimit) {
            report(sigma, L"too many rows in data file '" + name + L"' (at most " +
                              std::to_wstring(rowLimit) + L")");
            result = rowLimit + 1;
            break;
        }
        // A '#' ends the row's data: what follows is a comment.
        const size_t comment = text.find(L'#');
        const std::vector<std::wstring> fields =
            splitFields(comment == std::wstring::npos ? text : text.substr(0, comment), separator);
        const std::wstring problem = rowProblem(fields, columns, columnCount, rows);
        if (!problem.empty()) {
            report(sigma, L"invalid data at line " + std::to_wstring(lineNumber) +
                              L" of data file '" + name + L"'" +
                              (key != nullptr && *key != 0 ? L" (" + std::wstring(key) + L")"
                                                           : std::wstring()) +
                              L", " + problem);
            result = -1;
            break;
        }
        if (lines != nullptr) {
            lines->push_back(lineNumber);
        }
        ++rows;
    }
    kov_FileClose(&stream);
    if (result != 0) {
        return result;
    }
    // An empty file is reported but returns 0, not -1.
    if (rows == 0) {
        report(sigma, L"no data in data file '" + name + L"'");
    }
    return rows;
}
