// Plot-list reader.
#include "PlotList.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ResultFile.h"

namespace {

bool replaceSuffix(const std::string& path, const std::string& suffix,
                   const std::string& replacement, std::string& out)
{
    if (path.size() < suffix.size() ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // out is written only on a match: "run_jv.txt" with "_jv.txt" and "_photovoltaic.txt" gives
    // "run_photovoltaic.txt".
    out = path.substr(0, path.size() - suffix.size()) + replacement;
    return true;
}

// Length of the well-formed UTF-8 sequence of two to four bytes starting at
// text[i], or 0 when none starts there.
size_t utf8SequenceLength(std::string_view text, size_t i)
{
    // Bytes are read unsigned, so comparisons such as >= 0xF0 hold where char is signed.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // C0, C1 and F5 upwards could begin only overlong or out-of-range forms, and 80..BF are
    // continuation bytes, so none of these starts a sequence.
    const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 0;
    // A sequence cut short by the end of the text counts as none.
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        // Every continuation byte must have the form 10xxxxxx.
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char second = byte(i + 1);
    // E0 needs a second byte from A0 (shorter is overlong), ED at most 9F (higher gives
    // U+D800..U+DFFF), F0 from 90 (overlong) and F4 at most 8F (beyond U+10FFFF).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// Whether the sequence at text[i] is a character that shows nothing and
// takes no room, so that a name holding one reads as another name: the
// byte-order mark U+FEFF, the soft hyphen U+00AD, the zero-width and
// direction marks U+200B..U+200F, U+2028..U+202E and U+2060..U+2064.
bool invisible(std::string_view text, size_t i, size_t sequence)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (sequence == 2) {
        // Of the two-byte characters only the soft hyphen, C2 AD, counts.
        return byte(0) == 0xC2 && byte(1) == 0xAD;
    }
    if (sequence != 3) {
        return false;
    }
    // Three-byte decoding takes four bits of the lead and six of each continuation: EF BB BF gives
    // 0xF000 | 0xEC0 | 0x3F = 0xFEFF, the byte-order mark.
    const unsigned code = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    return code == 0xFEFF || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064);
}

}  // namespace

std::string PlotList_printable(std::string_view text, size_t most)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 are single characters, so their sequence is 0.
        size_t sequence = c >= 0x80 ? utf8SequenceLength(text, i) : 0;
        // The C1 controls (U+0080..U+009F) are as invisible as the C0 ones.
        if (sequence == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            sequence = 0;
        }
        if (sequence > 0 && invisible(text, i, sequence)) {
            sequence = 0;  // shown byte by byte, as \xNN
        }
        std::string piece;
        size_t advance = 1;
        // Printable ASCII is kept as it is; every other byte outside a kept sequence is escaped: a
        // tab becomes "\x09", a soft hyphen "\xC2\xAD".
        if (c >= 0x20 && c < 0x7F) {
            piece.assign(1, static_cast<char>(c));
        } else if (sequence > 0) {
            piece.assign(text.substr(i, sequence));
            advance = sequence;
        } else {
            char escaped[8];
            // "\x" and two hex digits take four characters and the terminator a fifth, within the
            // eight.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            piece = escaped;
        }
        // Whole pieces only are added, so no escape or UTF-8 sequence is split; the text stays
        // within most bytes before the "...": most 5 and "abc\t" give "abc" and then "abc...",
        // since "\x09" would reach 7.
        if (out.size() + piece.size() > most) {
            return out + "...";
        }
        out += piece;
        i += advance;
    }
    return out;
}

std::string PlotList_failureReport(const std::vector<std::string>& failures, size_t shown)
{
    std::string report = "Some results could not be read:";
    // Only the first shown failures are listed and the rest counted: five failures with shown 3
    // end with "... and 2 more"; no failures leave the heading alone.
    for (size_t i = 0; i < failures.size() && i < shown; ++i) {
        report += '\n';
        report += PlotList_printable(failures[i]);
    }
    if (failures.size() > shown) {
        const size_t more = failures.size() - shown;
        report += "\n... and ";
        report += std::to_string(more);
        report += " more";
    }
    return report;
}

bool PlotList_read(const std::string& path, std::vector<std::string>& files, std::string& error)
{
    // The list is emptied first, so a failure leaves no names from an earlier read.
    files.clear();
    // A list names a handful of files; anything much larger is no plot list.
    constexpr size_t MOST_BYTES = size_t(1) << 20;
    std::string text;
    std::string reason;
    if (!ResultFile_readText(path, MOST_BYTES, text, reason)) {
        // rfind at position 0 tests for the prefix: an open failure is reworded around the list's
        // path, any other reason is prefixed "plot list ".
        error = reason.rfind("cannot open ", 0) == 0 ? "cannot open the plot list " + path
                                                     : "plot list " + reason;
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::istringstream in(text);
    std::string line;
    // Lines end at '\n'; a trailing '\r' and trailing blanks are cut and leading blanks skipped,
    // so blank lines and those whose first non-blank is '#' are passed over.
    while (std::getline(in, line)) {
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        // A relative path names a file beside the list, wherever the plot
        // tool was started from.
        const std::filesystem::path file = line.substr(first);
        // A list given without a folder has an empty parent, and folder / file is then file
        // itself, relative to the working folder.
        files.push_back(file.is_relative() ? (folder / file).string() : file.string());
    }
    return true;
}

std::string PlotList_summaryOf(const std::string& resultPath)
{
    std::string summary;
    // "run_jv.txt" gives "run_photovoltaic.txt", "run_qw.txt" gives "run_photocurrent.txt"; any
    // other name gives an empty string.
    if (replaceSuffix(resultPath, "_jv.txt", "_photovoltaic.txt", summary) ||
        replaceSuffix(resultPath, "_qw.txt", "_photocurrent.txt", summary)) {
        return summary;
    }
    return {};
}

namespace {

// The number of a distribution file "<prefix>_dist_<n>.txt", or -1.
long distributionNumber(const std::string& name, const std::string& prefix)
{
    const std::string head = prefix + "_dist_";
    // The name must be longer than head and ".txt" together, so at least one character lies
    // between: with prefix "run", "run_dist_12.txt" gives 12, "run_dist_.txt" -1.
    if (name.size() <= head.size() + 4 || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - 4, 4, ".txt") != 0) {
        return -1;
    }
    const std::string digits = name.substr(head.size(), name.size() - head.size() - 4);
    // At most nine digits keep the number below 10^9, inside any long, so std::stol cannot
    // overflow; "run_dist_1a.txt" gives -1.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stol(digits);
}

}  // namespace

PlotLight PlotList_lightOfRun(const std::string& jvPath)
{
    const std::string summary = PlotList_summaryOf(jvPath);
    // Of the names summaryOf accepts, only a "_jv.txt" one goes on; a "_qw.txt" one is UNKNOWN.
    if (summary.empty() || jvPath.size() < 7 ||
        jvPath.compare(jvPath.size() - 7, 7, "_jv.txt") != 0) {
        return PlotLight::UNKNOWN;
    }
    std::error_code failure;
    // The error_code form throws nothing; a failed check counts as no summary.
    if (std::filesystem::is_regular_file(summary, failure)) {
        return PlotLight::LIT;
    }
    // The run's last state: the distribution of the highest number.
    const std::filesystem::path jv(jvPath);
    const std::string name = jv.filename().string();
    const std::string prefix = name.substr(0, name.size() - std::string("_jv.txt").size());
    // A bare file name is looked for in the working folder.
    const std::filesystem::path folder = jv.has_parent_path() ? jv.parent_path() : ".";
    long last = -1;
    std::filesystem::path lastPath;
    // An error while listing ends the scan with the best number found so far; equal numbers such
    // as 1 and 01 keep the first met, in the directory's unspecified order.
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        const long number = distributionNumber(it->path().filename().string(), prefix);
        if (number > last) {
            last = number;
            lastPath = it->path();
        }
    }
    ResultTable table;
    std::string error;
    // No distribution, one that cannot be read, or one of another kind leaves the light UNKNOWN.
    if (last < 0 || !ResultFile_read(lastPath.string(), table, error) ||
        table.kind != ResultKind::EN) {
        return PlotLight::UNKNOWN;
    }
    const std::vector<double>* generation = table.series("Gop");
    if (generation == nullptr) {
        return PlotLight::UNKNOWN;
    }
    // One positive generation value makes the run LIT; otherwise, with an empty series or only
    // zero, negative or NaN values, it is DARK.
    for (const double g : *generation) {
        if (g > 0.0) {
            return PlotLight::LIT;
        }
    }
    return PlotLight::DARK;
}
