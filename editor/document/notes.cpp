/*
 * Keeps a device file's free comment lines as an ordered list of place, key, text and a written
 * flag, and writes them back at those places. Notes_add appends and creates the set on first use.
 * Before a save the writer calls Notes_rewind, then Notes_writeBefore or Notes_take at each key so
 * that each line comes out once, and Notes_writeRest at a section's end to catch lines whose key
 * was not written. The written flag is the only state these calls share, so a save without the
 * rewind writes none of the lines already written.
 */
#include "notes.h"

#include "deviceFile.h"
#include "kovText.h"

#include <new>
#include <string>
#include <vector>

// Lines stay in the order they were added; several lines with the same place and key are all kept
// and written in that order.
struct Notes {
    struct Line {
        std::string place;
        std::string key;
        std::string text;
        bool written;
    };
    std::vector<Line> lines;
};

// Returns 1 once the line is appended. The set is made with nothrow new, so when memory runs out
// the call returns 0 and leaves *notes null.
int Notes_add(Notes** notes, const char* place, const char* key, const char* line)
{
    if (notes == nullptr || place == nullptr || key == nullptr || line == nullptr) {
        return 0;
    }
    if (*notes == nullptr) {
        *notes = new (std::nothrow) Notes;
    }
    if (*notes == nullptr) {
        return 0;
    }
    (*notes)->lines.push_back({place, key, line, false});
    return 1;
}

void Notes_free(Notes** notes)
{
    if (notes == nullptr) {
        return;
    }
    delete *notes;
    *notes = nullptr;
}

int Notes_count(const Notes* notes)
{
    return notes != nullptr ? static_cast<int>(notes->lines.size()) : 0;
}

bool Notes_holdsPlace(const Notes* notes, const char* place)
{
    if (notes == nullptr || place == nullptr) {
        return false;
    }
    for (const Notes::Line& line : notes->lines) {
        if (line.place == place) {
            return true;
        }
    }
    return false;
}

const char* Notes_text(const Notes* notes, const char* place, const char* key)
{
    if (notes == nullptr || place == nullptr || key == nullptr) {
        return nullptr;
    }
    for (const Notes::Line& line : notes->lines) {
        if (line.place == place && line.key == key) {
            return line.text.c_str();
        }
    }
    return nullptr;
}

// Marking the line written keeps a later Notes_writeBefore or Notes_writeRest from printing it a
// second time.
const char* Notes_take(Notes* notes, const char* place, const char* key)
{
    if (notes == nullptr || place == nullptr || key == nullptr) {
        return nullptr;
    }
    for (Notes::Line& line : notes->lines) {
        if (!line.written && line.place == place && line.key == key) {
            line.written = true;
            return line.text.c_str();
        }
    }
    return nullptr;
}

void Notes_rewind(Notes* notes)
{
    if (notes != nullptr) {
        for (Notes::Line& line : notes->lines) {
            line.written = false;
        }
    }
}

namespace {

// A null key takes every key of the place. Returns the kept text of the last line written, without
// the indent.
const char* writeLines(FILE* stream, Notes* notes, const char* place, const char* key,
                       const char* indent)
{
    const char* last = nullptr;
    if (stream == nullptr || notes == nullptr || place == nullptr) {
        return last;
    }
    for (Notes::Line& line : notes->lines) {
        if (line.written || line.place != place || (key != nullptr && line.key != key)) {
            continue;
        }
        // The indent only where the line stays within what the readers take.
        std::string text = (indent != nullptr ? indent : "") + line.text;
        // When the indent would push the line past DEVICE_LINE_MAX characters, the line goes out
        // unindented, exactly as it was kept.
        if (DeviceFile_characters(text.c_str()) > DEVICE_LINE_MAX) {
            text = line.text;
        }
        std::fprintf(stream, "%s\n", text.c_str());
        line.written = true;
        last = line.text.c_str();
    }
    return last;
}

}  // namespace

const char* Notes_writeBefore(FILE* stream, Notes* notes, const char* place, const char* key,
                              const char* indent)
{
    // A null key writes nothing here; Notes_writeRest is the call that takes every key.
    return key != nullptr ? writeLines(stream, notes, place, key, indent) : nullptr;
}

bool Notes_says(const char* line, const char* comment)
{
    if (line == nullptr || comment == nullptr || comment[0] == '\0' || line[0] == '\0') {
        return false;
    }
    // The first character, the comment mark, is skipped; the rest goes through kov_trimmed and
    // must equal comment exactly, letter case included.
    return kov_trimmed(line + 1) == comment;
}

void Notes_writeRest(FILE* stream, Notes* notes, const char* place, const char* indent)
{
    writeLines(stream, notes, place, nullptr, indent);
}
