// Shared pieces of the result writers.
#include "ekResultWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <unistd.h>

#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekRunFiles.h"
#include "kovbase.h"
#include "nucore.h"

namespace ekResult {

std::wstring path(const wchar_t* folder, const wchar_t* suffix)
{
    std::wstring result = folder != nullptr ? folder : L"";
    result += L"simulout";
    result += suffix;
    return result;
}

namespace {

// Replacements of open() not yet closed, by stream, with the file each
// replaces.
struct PendingFile {
    kov_Replacement* replacement = nullptr;
    std::string target;
};

std::map<FILE*, PendingFile>& pendingFiles()
{
    static std::map<FILE*, PendingFile> files;
    return files;
}

std::string diskPath(const std::wstring& path)
{
    std::string text = kov_toUtf8(path);
    kov_normalizeSeparatorsA(text.data());
    return text;
}

}  // namespace

FILE* open(const std::wstring& path, std::wstring* why)
{
    PendingFile file;
    file.target = diskPath(path);
    // Within a run, only a file of the run's own may stand under the name.
    if (const ekRunFiles* run = ekRunFiles::active()) {
        const std::string notOurs = run->whyNotOurs(file.target);
        if (!notOurs.empty()) {
            if (why != nullptr) {
                *why = kov_toWide(notOurs) + L" (kept as it is)";
            }
            return nullptr;
        }
    }
    char reason[512] = "";
    // Results are made again by a run: flushing each to the disk (hundreds
    // with Numeric.SaveFull) would slow a run several times over.
    file.replacement = kov_replaceBeginA(
        file.target.c_str(), KOV_REPLACE_LINK | KOV_REPLACE_NO_SYNC, reason, sizeof reason);
    if (file.replacement == nullptr) {
        if (why != nullptr) {
            *why = kov_toWide(reason);
        }
        return nullptr;
    }
    FILE* stream = kov_replaceStream(file.replacement);
    pendingFiles()[stream] = std::move(file);
    return stream;
}

bool close(FILE*& f, nuSigma* sigma)
{
    if (f == nullptr) {
        return false;
    }
    const auto found = pendingFiles().find(f);
    if (found == pendingFiles().end()) {
        kov_FileClose(&f);
        return true;
    }
    const PendingFile file = found->second;
    pendingFiles().erase(found);
    f = nullptr;
    char reason[512] = "";
    // Within a run the file waits beside its final name until the run's
    // files stand whole; on its own it replaces the old file at once.
    ekRunFiles* run = ekRunFiles::active();
    if (run != nullptr && kov_replaceSeal(file.replacement, reason, sizeof reason) != 0) {
        run->hold(file.replacement, file.target);
        return true;
    }
    if (run == nullptr && kov_replaceCommit(file.replacement, reason, sizeof reason) != 0) {
        return true;
    }
    if (sigma != nullptr) {
        sigma->outputLost = true;
        sigma->error(L"cannot write file \"" + kov_toWide(file.target) + L"\": " +
                     kov_toWide(reason) + L" (the file of an earlier run, if any, is kept)");
    }
    return false;
}

void discard(FILE*& f)
{
    if (f == nullptr) {
        return;
    }
    const auto found = pendingFiles().find(f);
    if (found == pendingFiles().end()) {
        kov_FileClose(&f);
        return;
    }
    f = nullptr;
    kov_replaceAbandon(found->second.replacement);
    // Within a run, an older file of the name goes with the earlier run's
    // other files when this run's files stand.
    if (ekRunFiles::active() == nullptr) {
        ::unlink(found->second.target.c_str());
    }
    pendingFiles().erase(found);
}

void removeEarlierFile(const std::wstring& path, nuSigma* sigma)
{
    std::error_code error;
    // A link is no file of the user's here: what it points to is not
    // looked at, and the link goes.
    if (std::filesystem::is_symlink(std::filesystem::path(diskPath(path)), error) ||
        kov_isReadOnlyW(path.c_str()) == 0) {
        kov_removeFileW(path.c_str());
        return;
    }
    // The user made it read-only: it is theirs to keep.
    sigma->update(ek_format(L"[WARNING] \"%ls\" of an earlier run is read-only: it is kept, and "
                            L"this run cannot write a file of that name\n",
                            path.c_str())
                      .c_str(),
                  2);
    ek_resetSigma(sigma);
}

void appendSummary(const wchar_t* path, const std::wstring& text, nuSigma* sigma)
{
    if (path == nullptr || path[0] == 0) {
        return;
    }
    FILE* f = kov_FileOpenW(path, "a");
    bool written = f != nullptr && kov_FileWriteW(f, text.c_str());
    if (f != nullptr && std::fclose(f) != 0) {
        written = false;
    }
    if (!written && sigma != nullptr) {
        sigma->outputLost = true;
        sigma->error(L"cannot write the summary file \"" + std::wstring(path) + L"\"");
    }
}

void appendNumber(std::wstring& row, double value, int digits)
{
    row += nu_numberText(value, digits);
}

int sweepDecimals(const double* values, int count)
{
    constexpr int MOST = 12;
    // A millionth of the last decimal: far above double round-off, far
    // below any step a sweep is given in.
    constexpr double SLACK = 1e-6;
    int decimals = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            continue;
        }
        while (decimals <= MOST) {
            const double scaled = values[i] * std::pow(10.0, decimals);
            if (std::fabs(scaled - std::round(scaled)) <=
                SLACK * std::max(1.0, std::fabs(scaled) * 1e-9)) {
                break;
            }
            ++decimals;
        }
        if (decimals > MOST) {
            return -1;
        }
    }
    return decimals;
}

void appendFixed(std::wstring& row, double value, int decimals)
{
    if (decimals < 0 || !std::isfinite(value)) {
        appendNumber(row, value);
        return;
    }
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0) {
        rounded = 0.0;  // no "-0.00"
    }
    // to_chars never looks at the locale: the point stays a point.
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, decimals);
    row.append(text, end.ptr);
}

void writeRow(FILE* f, const double* values, int count, bool lastRow, int firstDecimals)
{
    std::wstring row;
    for (int c = 0; c < count; ++c) {
        if (c > 0) {
            row += L'\t';
        }
        if (c == 0 && firstDecimals >= 0) {
            appendFixed(row, values[c], firstDecimals);
        } else {
            appendNumber(row, values[c]);
        }
    }
    if (!lastRow) {
        row += L'\n';
    }
    kov_FileWriteW(f, row.c_str());
}

void writeRows(FILE* f, nuSigma* sigma, bool& stopped, int count, int points,
               const std::function<void(int, double*)>& rowValues)
{
    double values[8];
    for (int i = 0; i < points; ++i) {
        rowValues(i, values);
        writeRow(f, values, count, i == points - 1);
        if (!stopped && sigma->stopIt()) {
            stopped = true;
        }
    }
}

void logUnphysical(nuSigma* sigma, const wchar_t* what, bool guessExists, const std::wstring& path,
                   int rowsLeftOut, const std::wstring& fault)
{
    const std::wstring done = rowsLeftOut < 1
                                  ? L"\"" + path + L"\" not written (" + fault + L")"
                                  : std::to_wstring(rowsLeftOut) +
                                        (rowsLeftOut == 1 ? L" row of \"" : L" rows of \"") + path +
                                        L"\" left out (the first: " + fault + L")";
    sigma->update(ek_format(L"[WARNING] unphysical %lsvalues (check device parameters%ls): %ls\n",
                            what, guessExists ? L" and initial guess" : L"", done.c_str())
                      .c_str(),
                  2);
    ek_resetSigma(sigma);
}

std::wstring faultText(const wchar_t* quantity, double value, const std::wstring& where, double low,
                       double high)
{
    return std::wstring(quantity) + L" = " + nu_numberText(value) + L" at " + where +
           L", outside " + nu_numberText(low) + L" to " + nu_numberText(high);
}

void logCannotOpen(nuSigma* sigma, const std::wstring& path, const std::wstring& why)
{
    sigma->outputLost = true;
    sigma->error(L"cannot open file \"" + path + L"\"" + (why.empty() ? L"" : L": " + why));
}

std::vector<std::wstring> filesIn(const std::wstring& folder,
                                  const std::function<bool(const std::wstring&)>& match,
                                  bool skipLinks)
{
    std::vector<std::wstring> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(std::filesystem::path(kov_toUtf8(folder)), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::wstring name = kov_toWide(entries->path().filename().string());
        std::error_code typeError;
        if (match(name) && entries->is_regular_file(typeError) &&
            !(skipLinks && entries->is_symlink(typeError))) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace ekResult
