// Exchange-file report lines and the plot list.
#include "RunnerReports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kovbase.h"

namespace {

// With the buffer at MAX_REPORT_LINE + 2, a line of up to 1021 characters fits with its LF and the
// NUL; a longer line comes back without its LF, so reading always stops there.
constexpr int MAX_REPORT_LINES = 1025;
constexpr size_t MAX_REPORT_LINE = 1021;
constexpr size_t MAX_NAME = 1023;

int countOrZero(const std::string& value, int low, int high)
{
    // atoi gives 0 for text that is not a number, and 0 lies outside every range, so "ZP:30" and
    // "ZP:abc" both store 0.
    const int count = std::atoi(value.c_str());
    return count >= low && count <= high ? count : 0;
}

}  // namespace

bool RunnerReports_take(const std::string& line, RunResults& results)
{
    // Ten characters are the minimum: the 9-character tag and at least one character of value.
    if (line.size() < 10) {
        return false;
    }
    const std::string tag = line.substr(0, 9);
    const std::string value = line.substr(9);
    const std::string name = value.substr(0, MAX_NAME);
    if (tag == "[SEND]ZP:") {
        results.meshPoints = countOrZero(value, 50, 20000);
    } else if (tag == "[SEND]VP:") {
        results.voltagePoints = countOrZero(value, 1, 1000);
    } else if (tag == "[SEND]WP:") {
        results.wavelengthPoints = countOrZero(value, 1, 1000);
    } else if (tag == "[SEND]JV:") {
        results.jv = name;
        results.flags |= RUN_RESULT_JV;
    } else if (tag == "[SEND]CV:") {
        results.cv = name;
        results.flags |= RUN_RESULT_CV;
    } else if (tag == "[SEND]QW:") {
        results.qw = name;
        results.flags |= RUN_RESULT_QW;
    } else if (tag == "[SEND]EE:") {
        results.ee = name;
        results.flags |= RUN_RESULT_EE;
    } else if (tag == "[SEND]EN:") {
        results.en = name;
        results.flags |= RUN_RESULT_EN;
    } else {
        return false;
    }
    return true;
}

int RunnerReports_read(const std::string& path, long& offset, RunResults& results)
{
    if (path.empty()) {
        return 0;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    int taken = 0;
    // Nothing is read unless the position lands exactly on offset.
    if (std::fseek(file, offset, SEEK_SET) == 0 && std::ftell(file) == offset) {
        char buffer[MAX_REPORT_LINE + 2];
        while (taken < MAX_REPORT_LINES && std::fgets(buffer, sizeof buffer, file) != nullptr) {
            std::string line(buffer);
            // Only a whole line counts: one still being written is read at
            // the next look, from the same offset.
            if (line.empty() || line.back() != '\n') {
                break;
            }
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            // A refused line does not move offset, so every later read stops at that same line
            // again.
            if (!RunnerReports_take(line, results)) {
                break;
            }
            // The offset moves after each line, so lines already taken are kept even when a later
            // line stops the reading.
            offset = std::ftell(file);
            ++taken;
        }
    }
    std::fclose(file);
    return taken;
}

std::vector<std::string> RunnerReports_plotLines(const RunResults& results)
{
    // EN comes before EE alone, and JV before QW: flags EN|JV|QW give en, ee, cv, jv.
    if (results.flags & RUN_RESULT_EN) {
        std::vector<std::string> lines = {results.en, results.ee};
        if (results.flags & RUN_RESULT_JV) {
            lines.push_back(results.cv);
            lines.push_back(results.jv);
        } else if (results.flags & RUN_RESULT_QW) {
            lines.insert(lines.end(), {"#", "#", results.qw});
        }
        return lines;
    }
    if (results.flags & RUN_RESULT_EE) {
        return {results.ee};
    }
    return {};
}

std::string RunnerReports_plotListPath(const std::string& eeName, const std::string& fallbackFolder)
{
    // The engine reports full paths; a file from elsewhere may use '\'.
    const size_t separator = eeName.find_last_of("/\\");
    // "out/ee.dat" gives "out/simulplot.txt"; a bare name with an empty fallback folder gives just
    // "simulplot.txt".
    if (separator == std::string::npos) {
        std::string folder = fallbackFolder;
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        return folder + "simulplot.txt";
    }
    return eeName.substr(0, separator + 1) + "simulplot.txt";
}

bool RunnerReports_writePlotList(const std::string& path, const RunResults& results)
{
    std::string text;
    // Every line ends with '\n', and results with neither EN nor EE give an empty file.
    for (const std::string& line : RunnerReports_plotLines(results)) {
        text += line;
        text += '\n';
    }
    // Replaced whole: a list the disk does not take leaves the one before.
    return kov_replaceFileA(path.c_str(), text.data(), text.size()) == 1;
}
