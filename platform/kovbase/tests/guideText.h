// The user guides as tests read them: the Markdown files of the source tree,
// their tables by column title, and their sentences. The readers are
// tolerant of rows, columns, tables and sentences added anywhere, so that a
// statement added to a guide is checked with the others of its kind.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace guide {

// A guide of the source tree by its relative path ("docs/device-file.md").
inline std::string read(const std::string& relative)
{
    std::ifstream in(std::string(KOVRA_SOURCE_DIR) + "/" + relative);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One row of a table: its cells by the table's column titles, the "## "
// heading it stands under and its line (1-based).
struct Row {
    std::map<std::string, std::string> cells;
    std::string heading;
    int line = 0;

    const std::string& operator[](const std::string& column) const
    {
        static const std::string none;
        const auto found = cells.find(column);
        return found == cells.end() ? none : found->second;
    }
};

namespace detail {

inline std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The cells of a table line "| a | b |"; a "\|" inside a cell is no border.
inline std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            out.push_back(trim(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return out;
}

}  // namespace detail

// The rows of every table whose column titles include all of columns.
inline std::vector<Row> tableRows(const std::string& text, const std::vector<std::string>& columns)
{
    std::vector<Row> rows;
    std::istringstream lines(text);
    std::string line, heading;
    std::vector<std::string> titles;
    bool wanted = false;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.rfind("## ", 0) == 0) {
            heading = detail::trim(line.substr(3));
        }
        if (line.rfind("|", 0) != 0) {
            titles.clear();
            wanted = false;
            continue;
        }
        const std::vector<std::string> cells = detail::cells(line);
        if (titles.empty()) {
            titles = cells;
            wanted = true;
            for (const std::string& column : columns) {
                bool found = false;
                for (const std::string& title : titles) {
                    found = found || title == column;
                }
                wanted = wanted && found;
            }
            continue;
        }
        if (!wanted || line.rfind("|---", 0) == 0) {
            continue;
        }
        Row row;
        row.heading = heading;
        row.line = number;
        for (size_t i = 0; i < titles.size() && i < cells.size(); ++i) {
            row.cells[titles[i]] = cells[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// The code spans of a text: "`Taun`, `Taup`" gives Taun and Taup.
inline std::vector<std::string> codeSpans(const std::string& text)
{
    std::vector<std::string> spans;
    size_t at = 0;
    while ((at = text.find('`', at)) != std::string::npos) {
        const size_t end = text.find('`', at + 1);
        if (end == std::string::npos) {
            break;
        }
        spans.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return spans;
}

// The text with every run of blanks and line ends made one blank, as a
// reader sees a paragraph however its lines are broken.
inline std::string flowed(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space && !blank && !out.empty()) {
            out += ' ';
        }
        if (!space) {
            out += c;
        }
        blank = space;
    }
    return out;
}

// Whether the guide states the phrase, wherever its lines break.
inline bool says(const std::string& text, const std::string& phrase)
{
    return flowed(text).find(flowed(phrase)) != std::string::npos;
}

// The fenced code block that follows the first line holding marker.
inline std::string codeBlockAfter(const std::string& text, const std::string& marker)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    const size_t open = text.find("```", at);
    if (open == std::string::npos) {
        return "";
    }
    const size_t body = text.find('\n', open);
    const size_t close = text.find("```", body);
    if (body == std::string::npos || close == std::string::npos) {
        return "";
    }
    return text.substr(body + 1, close - body - 1);
}

}  // namespace guide
