// The key rows of the device-file reference (docs/device-file.md): every
// row of a table with the columns key, unit, range and default under a
// "## [Section]" heading, with the keys of its first column. Rows, columns
// and tables added to the reference are read the same way.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "guideText.h"

namespace inputtest {

struct KeyRow {
    std::string section;            // "Device", "Layer1" (all layers), "Anode", ...
    std::vector<std::string> keys;  // the code spans of the key column
    guide::Row row;
};

inline std::vector<KeyRow> referenceRows()
{
    const std::string text = guide::read("docs/device-file.md");
    const std::regex section(R"(^\[([A-Za-z0-9]+)\])");
    std::vector<KeyRow> rows;
    for (const guide::Row& row : guide::tableRows(text, {"key", "unit", "range", "default"})) {
        std::smatch match;
        if (std::regex_search(row.heading, match, section)) {
            rows.push_back({match[1], guide::codeSpans(row["key"]), row});
        }
    }
    return rows;
}

}  // namespace inputtest
