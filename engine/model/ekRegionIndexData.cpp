// ekRegion: the tabulated optical index (wavelength, n, k) that comes from an
// index file or a blob of the material database, and its parser.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "ekRegion.h"
#include "ekHelpers.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// A data line holds "wavelength<TAB>n<TAB>k" in at most this many
// characters.
constexpr size_t DATA_LINE_MAX = 255;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string withoutSurroundingBlanks(const char* line)
{
    const std::string text = line;
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One field of a data line: a complete number, nothing but blanks after it.
bool parseField(const std::string& field, double* value)
{
    if (field.empty()) {
        return false;
    }
    if (field.size() == 1) {
        if (!isDigit(field[0])) {
            return false;
        }
        *value = field[0] - '0';
        return true;
    }
    char* end = nullptr;
    *value = kov_strtod(field.c_str(), &end);
    if (end == field.c_str()) {
        return false;
    }
    while (*end != '\0' && kov_isBlank(*end)) {
        ++end;
    }
    return *end == '\0';
}

// What is wrong with a data line ("" when it holds exactly three
// tab-separated numbers, then in values).
std::wstring dataLineProblem(const std::string& line, double values[3])
{
    size_t fields = 1;
    for (const char c : line) {
        fields += c == '\t' ? 1 : 0;
    }
    if (fields != 3) {
        return L"it holds " + std::to_wstring(fields) + (fields == 1 ? L" field" : L" fields") +
               L" where 3 are expected";
    }
    size_t start = 0;
    for (int field = 0; field < 3; ++field) {
        const size_t tab = line.find('\t', start);
        const size_t end = tab == std::string::npos ? line.size() : tab;
        const std::string text = line.substr(start, end - start);
        if (!parseField(text, &values[field])) {
            return L"\"" + kov_toWide(text) + L"\" is no number";
        }
        start = end + 1;
    }
    return {};
}

// What is wrong with the numbers of a data row ("" when nothing is), given
// the wavelength of the row before (null for the first).
std::wstring rowValueProblem(const double values[3], const double* previous)
{
    if (!kov_inRange(values[0], 0.1, 10.0)) {
        return L"the wavelength " + nu_numberText(values[0]) + L" um lies outside 0.1 to 10 um";
    }
    if (previous != nullptr && !(values[0] > *previous)) {
        return L"the wavelength " + nu_numberText(values[0]) + L" um does not exceed " +
               nu_numberText(*previous) + L" um of the row before";
    }
    if (!kov_inRange(values[1], 0.1, 100.0)) {
        return L"n = " + nu_numberText(values[1]) + L" lies outside 0.1 to 100";
    }
    if (!kov_inRange(values[2], 0.0, 100.0)) {
        return L"k = " + nu_numberText(values[2]) + L" lies outside 0 to 100";
    }
    return {};
}

// The rule a data row breaks, said after the problem.
constexpr const wchar_t* ROW_RULE =
    L"a data row holds the wavelength in um, n and k, separated by tabs; the wavelengths "
    L"increase from row to row within 0.1 to 10 um, n lies within 0.1 to 100 and k within 0 "
    L"to 100";

}  // namespace

bool ekRegion::assignDataIndex()
{
    releaseDataIndex();
    if (sigma == nullptr) {
        return false;
    }
    indexText = sigma->mallocStrA(INDEX_TEXT_SIZE);
    indexWavelength = sigma->mallocDbl(INDEX_POINTS_MAX);
    indexDataN = sigma->mallocDbl(INDEX_POINTS_MAX);
    indexDataK = sigma->mallocDbl(INDEX_POINTS_MAX);
    if (!indexText || !indexWavelength || !indexDataN || !indexDataK) {
        releaseDataIndex();
        return false;
    }
    return true;
}

void ekRegion::releaseDataIndex()
{
    if (sigma) {
        if (indexText) {
            sigma->freeStrA(&indexText);
        }
        if (indexWavelength) {
            sigma->freeDbl(&indexWavelength);
        }
        if (indexDataN) {
            sigma->freeDbl(&indexDataN);
        }
        if (indexDataK) {
            sigma->freeDbl(&indexDataK);
        }
    }
    indexText = nullptr;
    indexWavelength = nullptr;
    indexDataN = nullptr;
    indexDataK = nullptr;
    indexCachePos = 0;
    indexTextSize = 0;
    indexCount = 0;
}

bool ekRegion::isDatabaseIndex() const
{
    return indexText != nullptr && indexTextSize >= INDEX_DATABASE_SIZE_MIN &&
           indexTextSize <= INDEX_DATABASE_SIZE_MAX;
}

bool ekRegion::getDataIndex(double* first, double* last, int* count) const
{
    if (!indexWavelength || !indexDataN || !indexDataK || indexCount < INDEX_POINTS_MIN ||
        indexCount > INDEX_POINTS_MAX) {
        return false;
    }
    if (first) {
        *first = indexWavelength[0];
    }
    if (last) {
        *last = indexWavelength[indexCount - 1];
    }
    if (count) {
        *count = indexCount;
    }
    return true;
}

bool ekRegion::takeDataIndex(const char* text, int size, const std::wstring& source)
{
    if (text == nullptr || size < 1 || size >= INDEX_TEXT_SIZE) {
        return false;
    }
    if (!indexText || !indexWavelength || !indexDataN || !indexDataK) {
        if (!assignDataIndex()) {
            return false;
        }
    }
    // The source may be our own buffer (a copy of ourselves is a no-op).
    if (text != indexText) {
        memmove(indexText, text, static_cast<size_t>(size));
    }
    indexText[size] = '\0';
    indexTextSize = size;
    if (!checkDataIndex(source)) {
        releaseDataIndex();
        return false;
    }
    return true;
}

bool ekRegion::setDataIndex(const char* text, int size)
{
    if (size < INDEX_DATABASE_SIZE_MIN || size > INDEX_DATABASE_SIZE_MAX) {
        return false;
    }
    return takeDataIndex(text, size, L"index data of the material database");
}

bool ekRegion::updateDataIndex(bool report)
{
    if (indexText == nullptr || indexTextSize < INDEX_DATABASE_SIZE_MIN ||
        indexTextSize > INDEX_DATABASE_SIZE_MAX || !indexWavelength || !indexDataN || !indexDataK) {
        return false;
    }
    (void)report;  // the check says what is wrong either way
    if (checkDataIndex(L"index data of the material database")) {
        indexModel = INDEX_DATABASE;
        return true;
    }
    releaseDataIndex();
    return false;
}

bool ekRegion::checkDataIndex(const std::wstring& source)
{
    if (!indexText || !indexWavelength || !indexDataN || !indexDataK || indexTextSize < 1 ||
        indexTextSize >= INDEX_TEXT_SIZE || indexText[0] == '\0') {
        return false;
    }
    indexCount = 0;
    indexCachePos = 0;
    // The lines as every reader of the engine splits them (LF, CR LF or a
    // lone CR), over the text held.
    FILE* lines = ::fmemopen(indexText, static_cast<size_t>(indexTextSize), "r");
    if (lines == nullptr) {
        reportError(L"insufficient memory for the index data");
        return false;
    }
    std::wstring problem;
    int lineNumber = 0;
    char line[DATA_LINE_MAX + 2];
    bool cut = false, nul = false;
    while (kov_FileReadLineA(lines, line, sizeof line, &cut, &nul)) {
        ++lineNumber;
        const std::wstring where = L"row " + std::to_wstring(indexCount + 1) +
                                   L" of its data (line " + std::to_wstring(lineNumber) + L"): ";
        if (nul && kov_isUtf16Text(indexText, static_cast<size_t>(indexTextSize))) {
            problem = std::wstring(L"it ") + KOV_UTF16_ADVICE;
            break;
        }
        if (nul) {
            problem = L"line " + std::to_wstring(lineNumber) +
                      L" holds a NUL byte, which no "
                      L"text holds";
            break;
        }
        // As in every reader, blanks and tabs around a line's text are no
        // part of it: an indented row is a row.
        const std::string text = withoutSurroundingBlanks(line);
        // Headers and comments: anything that does not start like a number.
        if (text.empty() || !(isDigit(text[0]) || text[0] == '.')) {
            continue;
        }
        if (indexCount == INDEX_POINTS_MAX) {
            problem =
                where + L"a table holds at most " + std::to_wstring(INDEX_POINTS_MAX) + L" rows";
            break;
        }
        double values[3];
        std::wstring wrong;
        if (cut || text.size() > DATA_LINE_MAX) {
            wrong = L"it has more than " + std::to_wstring(DATA_LINE_MAX) + L" characters";
        } else {
            wrong = dataLineProblem(text, values);
        }
        if (wrong.empty()) {
            wrong = rowValueProblem(values,
                                    indexCount > 0 ? &indexWavelength[indexCount - 1] : nullptr);
        }
        if (!wrong.empty()) {
            problem = where + wrong + L" (" + ROW_RULE + L")";
            break;
        }
        indexWavelength[indexCount] = values[0];
        indexDataN[indexCount] = values[1];
        indexDataK[indexCount] = values[2];
        ++indexCount;
    }
    std::fclose(lines);
    if (problem.empty() && indexCount < INDEX_POINTS_MIN) {
        problem = std::to_wstring(indexCount) + (indexCount == 1 ? L" data row" : L" data rows") +
                  L", at least " + std::to_wstring(INDEX_POINTS_MIN) + L" are needed (" + ROW_RULE +
                  L")";
    }
    if (!problem.empty()) {
        indexCount = 0;
        reportError(L"invalid " + source + L", " + problem);
        return false;
    }
    return true;
}

bool ekRegion::loadIndexFile()
{
    if (isBlocked()) {
        return false;
    }
    if (indexModel != INDEX_FILE || indexFile[0] == L'\0') {
        reportError(L"no index file to read");
        return false;
    }
    // Whatever goes wrong below, the layer must not stay on a file source
    // without data: it falls back to its constant index.
    std::string text;
    std::wstring why;
    if (!kov_readWholeFileW(indexFile, INDEX_TEXT_SIZE - 1, &text, &why)) {
        reportError(L"cannot read the index file " + std::wstring(indexFile) + L": it " + why);
        indexModel = INDEX_CONSTANT;
        return false;
    }
    const std::wstring source = L"index file " + std::wstring(indexFile);
    if (text.empty()) {
        reportError(L"invalid " + source + L", it is empty (" + ROW_RULE + L")");
        indexModel = INDEX_CONSTANT;
        return false;
    }
    if (!takeDataIndex(text.data(), static_cast<int>(text.size()), source)) {
        if (sigma->err == 0) {
            reportError(L"insufficient memory for the index data of " + source);
        }
        indexModel = INDEX_CONSTANT;
        return false;
    }
    return true;
}
