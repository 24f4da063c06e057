// Pipe lines and console commands of a run.
#include "RunnerLines.h"

#include <algorithm>
#include <utility>

#include "kovText.h"

namespace {

// The count is capped at three pairs, so 5 gives three CR LF pairs; zero or a negative count gives
// none.
std::string lineBreaks(int count)
{
    std::string out;
    for (int i = 0; i < std::min(count, 3); ++i) {
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::optional<std::string> PipeLineSplitter::add(char byte)
{
    // The byte is appended first so that the ending LF stays part of the returned line.
    partial += byte;
    if (byte == '\n') {
        // Only a CR directly before the LF is removed: "ab\r\n" becomes "ab\n", and a CR elsewhere
        // stays.
        if (partial.size() >= 2 && partial[partial.size() - 2] == '\r') {
            partial.erase(partial.size() - 2, 1);
        }
        return std::exchange(partial, std::string());
    }
    if (partial.size() >= RUNNER_LINE_MAX) {
        // A line cut at the limit still ends a console line.
        std::string cut = std::exchange(partial, std::string());
        cut += "\r\n";
        return cut;
    }
    return std::nullopt;
}

std::optional<std::string> PipeLineSplitter::finish()
{
    // An empty remainder gives no line, so a closed pipe never produces an empty extra line.
    if (partial.empty()) {
        return std::nullopt;
    }
    return std::exchange(partial, std::string());
}

RunnerLineAction RunnerLines_interpret(std::string_view line, bool consoleEmpty,
                                       bool consoleEndsWithLf)
{
    RunnerLineAction action;
    int leading = 0;
    // Only LF bytes are counted, so "\r\n\r\n[X]" gives leading = 2, and a lone CR adds no break.
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) {
        leading += line.front() == '\n';
        line.remove_prefix(1);
    }
    int trailing = 0;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        trailing += line.back() == '\n';
        line.remove_suffix(1);
    }
    // The engine ends some messages with ';' in place of a line break.
    if (!line.empty() && line.back() == ';') {
        line.remove_suffix(1);
        // Only one ';' is removed, and it guarantees at least one trailing break.
        trailing = std::max(trailing, 1);
    }
    if (line.empty()) {
        return action;
    }
    // Console commands: the line is acted on and never shown. A line of six
    // characters or fewer is text even when it reads "[COMM]".
    if (line.size() >= 7 && kov_startsWith(line, "[COMM]")) {
        // More than ten characters ensures that a non-empty path follows the 10-character prefix;
        // any other "[COMM]" line returns IGNORE.
        if (line.size() > 10 && kov_startsWith(line, "[COMM]ELE:")) {
            action.kind = RunnerLineAction::EXCHANGE_FILE;
            action.text = std::string(line.substr(10));
        } else if (kov_startsWith(line, "[COMM]LUA:cls()")) {
            action.kind = RunnerLineAction::CLEAR_CONSOLE;
        }
        return action;
    }
    action.kind = RunnerLineAction::SHOW;
    action.text = lineBreaks(leading);
    if (line.front() == '[' && !consoleEmpty && !consoleEndsWithLf) {
        action.text += "\r\n";
    }
    action.text += std::string(line);
    action.text += lineBreaks(trailing);
    return action;
}

std::string RunnerLines_userStopAsInfo(const std::string& text)
{
    const size_t start = text.find_first_not_of("\r\n");
    const std::string errorTag = "[ERROR]";
    if (start == std::string::npos || text.compare(start, errorTag.size(), errorTag) != 0 ||
        text.find("stopped by the user", start) == std::string::npos) {
        return text;
    }
    // "stopped by the user" cannot overlap the tag, so a non-space character follows the tag and
    // message is never npos. "\r\n[ERROR]   x stopped by the user" becomes "\r\n[INFO]    x
    // stopped by the user".
    const size_t message = text.find_first_not_of(' ', start + errorTag.size());
    return text.substr(0, start) + "[INFO]    " + text.substr(message);
}

std::string RunnerLines_message(const std::string& text)
{
    size_t start = text.find_first_not_of("\r\n");
    if (start != std::string::npos && text[start] == '[') {
        const size_t tagEnd = text.find(']', start);
        // A '[' with no ']' stays part of the message; a tag with nothing after it gives npos and
        // so an empty message.
        start = tagEnd == std::string::npos ? start : text.find_first_not_of(' ', tagEnd + 1);
    }
    if (start == std::string::npos) {
        return {};
    }
    const size_t end = text.find_last_not_of("\r\n ");
    return end != std::string::npos && end >= start ? text.substr(start, end - start + 1)
                                                    : std::string();
}
