// Device_load: the device editor's reader of ".kovra" device files.
//
// Lines, comments and key spellings are handled by the same routines as
// the engine's reader (kovbase's line reading, focore's trimming, comment
// and key/value splitting and key normalisation), so both read a line the
// same way: whole lines up to the engine's limit, comment marks only
// outside double quotes. What the reader does with a line (its messages,
// its sections and records) is the editor's own.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <strings.h>
#include <vector>

#include "device.h"
#include "deviceRules.h"
#include "deviceFile.h"
#include "docHooks.h"
#include "document.h"
#include "focore.h"
#include "kovbase.h"
#include "settings.h"
#include "sourceRules.h"
#include "words.h"

namespace {

constexpr const char* FIRST_LINE = "# Kovra <SL>";
constexpr int LAST_LINE = 16384;
constexpr size_t HEADER_LIMIT = DEVICE_HEADER_SIZE;
// Warnings of one kind shown one by one; the rest are counted and summed
// up in one line at the end, so that a file of thousands of foreign lines
// still opens at once.
constexpr int WARNINGS_SHOWN = 5;

// What the reader skips, in the words of its warnings.
enum Skip {
    SKIP_DIRECTIVE,
    SKIP_MALFORMED_HEADER,
    SKIP_UNKNOWN_SECTION,
    SKIP_OUTSIDE_SECTION,
    SKIP_NO_KEY,
    SKIP_LABEL,
    SKIP_KEPT_FULL,
    SKIP_UNKNOWN_KEY,
    SKIP_REFUSED_VALUE,
    SKIP_KEPT_AS_WRITTEN,
    SKIP_KINDS
};

struct SkipWords {
    const char* line;    // one warning: the line number and the text follow
    const char* plural;  // the summary: "... and N more <plural>"
};

constexpr SkipWords SKIP_WORDS[SKIP_KINDS] = {
    {"directive skipped: %s", "directives skipped"},
    {"malformed section header skipped: %s", "malformed section headers skipped"},
    {"unknown section skipped: %s", "unknown sections skipped"},
    {"line outside a known section skipped: %s", "lines outside a known section skipped"},
    {"line without key and value skipped: %s", "lines without key and value skipped"},
    {"label not accepted skipped: %s", "labels not accepted"},
    {"key beyond the kept lines skipped: %s", "keys beyond the kept lines skipped"},
    {"unknown key skipped: %s", "unknown keys skipped"},
    {"refused value of skipped: %s", "refused values skipped"},
    {"value kept as written: %s", "values kept as written"},
};

// 19990 as "19,990": counts in messages read at a glance.
std::string grouped(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), 1, ',');
    }
    if (n < 0) {
        digits.insert(digits.begin(), '-');
    }
    return digits;
}

// A key table's entries by key, as spelt and in lower case, made once per
// table: a file's key finds its record in one look-up, not by walking the
// hundred keys of a layer.
struct KeyIndex {
    std::unordered_map<std::string, const KeyEntry*> exact;
    std::unordered_map<std::string, const KeyEntry*> folded;
};

const KeyEntry* findKey(const KeyEntry* table, const std::string& key)
{
    static std::unordered_map<const KeyEntry*, KeyIndex> indices;
    auto [at, made] = indices.try_emplace(table);
    KeyIndex& index = at->second;
    if (made) {
        for (int i = 0; table[i].key != nullptr; ++i) {
            index.exact.emplace(table[i].key, &table[i]);
            index.folded.emplace(kov_toLowerAscii(table[i].key), &table[i]);
        }
    }
    const auto exact = index.exact.find(key);
    if (exact != index.exact.end()) {
        return exact->second;
    }
    const auto other = index.folded.find(kov_toLowerAscii(key));
    return other != index.folded.end() ? other->second : nullptr;
}

// The lines of a file read whole into memory: no system call per line. A
// byte-order mark at the start is dropped; LF or CR LF ends a line.
class Lines {
public:
    // Reads the open file with the engine's own line reader (kovbase), so
    // that both split a file into the same lines: LF, CR LF and a lone CR
    // each end a line, a byte-order mark at the start is dropped, and a
    // line is cut after DEVICE_LINE_MAX characters.
    explicit Lines(FILE* stream) : stream(stream), buffer(DEVICE_LINE_MAX + 1, L'\0') {}
    // The next line, without its line end; false at the end of the file.
    // *cut tells that the line was longer than a line can be, *nul that it
    // held a NUL byte (its text ends there).
    bool next(std::string* line, bool* cut = nullptr, bool* nul = nullptr)
    {
        bool wasCut = false;
        bool hadNul = false;
        if (!kov_FileReadLineW(stream, buffer.data(), buffer.size(), &wasCut, &hadNul)) {
            return false;
        }
        *line = kov_toUtf8(buffer.data());
        if (cut != nullptr) {
            *cut = wasCut;
        }
        if (nul != nullptr) {
            *nul = hadNul;
        }
        return true;
    }
    // The number of lines not read yet (they are read to count them).
    int remaining()
    {
        int n = 0;
        std::string line;
        while (next(&line)) {
            ++n;
        }
        return n;
    }

private:
    FILE* stream;
    std::vector<wchar_t> buffer;
};

void printf(bool colored, const char* format, ...)
{
    char message[1400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (colored) {
        Doc_printColored(message);
    } else {
        Doc_print(message);
    }
}

// One key line of a layer section, applied when the file has been read so
// that the layer's material is applied before the values given beside it.
struct LayerLine {
    int line;
    std::string key;
    std::string value;
    std::string comment;
    std::vector<std::string> notes;  // comment lines above it
};

// A layer section of the file with its lines. A header given twice adds
// its lines to the same layer, as the engine reads it.
struct LayerSection {
    int section;  // SEC_LAYER1 .. SEC_LAYER9
    int line;     // of its first header
    Layer* layer;
    std::vector<LayerLine> lines;
};

// A file read is saved back as it was given: the records start unwritten
// and each key line marks its record, so that a default of the editor the
// file left out (Numeric.Method, Numeric.Tol, ...) is not added on saving;
// the engine's own default for it would differ.
void clearRevisions(ParamRecord* const* records, int count)
{
    for (int i = 0; i < count; ++i) {
        if (records[i] != nullptr) {
            records[i]->revision = 0;
        }
    }
}

void markGiven(ParamRecord* record)
{
    if (record != nullptr && record->revision <= 0) {
        record->revision = 1;
    }
}

class Reader {
public:
    Reader(Document* document, Device* device) : document(document), device(device) {}

    // 1 accepted, 0 refused (the message printed).
    int read(Lines& lines);
    bool deviceSeen() const { return deviceSectionSeen; }
    // The file line where reading stopped before the end (0: none) and why.
    int endLine() const { return stopLine; }
    // The lines skipped that a save would not write, and the first of them.
    int droppedLines() const { return dropped; }
    int firstDroppedLine() const { return firstDropped; }
    const std::string& firstDroppedText() const { return firstDroppedWords; }
    const std::string& endReason() const { return stopReason; }

private:
    // What the reading does after a line.
    enum class Flow { GO, STOP, REFUSE };

    bool readBody(Lines& lines);
    void endEarly(Lines& lines, int line, const std::string& reason);
    void summarizeWarnings();
    Flow handleLine(char* line);
    Flow handleVariable(char* line);
    void handleSection(char* line);
    bool handleKey(char* line);
    bool flushLayer(LayerSection& section);
    bool flushLayers();
    void orderLayers();
    bool applyKey(int line, std::string key, std::string value, const std::string& comment,
                  const std::vector<std::string>& notes);
    void keepNotes(const std::vector<std::string>& lines, const char* key);
    void keepBlock(Notes** notes, const char* place, const char* key);
    bool checkValue(int line, const char* key, const char* value, bool numeric);
    void warnSkipped(int line, Skip kind, const char* text);
    void appendHeader(const char* text);
    // The number of a body line as an editor shows it: the first line of
    // the file is line 1, and the counter starts at the second.
    int shown(int line) const { return line + 2; }

    Document* document;
    Device* device;
    int counter = 0;
    bool headerOpen = true;
    int currentSection = -1;
    Layer* currentLayer = nullptr;
    bool deviceSectionSeen = false;
    std::string pending;
    int pendingLine = -10;
    // The layer sections in the order of their first headers.
    std::vector<LayerSection> layerSections;
    // Comment lines since the last line of another kind.
    std::vector<std::string> commentBlock;
    // The line being read, and the key and value split from it: buffers
    // kept from line to line.
    std::vector<char> lineBuffer = std::vector<char>(DEVICE_LINE_BYTES, '\0');
    std::vector<char> keyBuffer = std::vector<char>(DEVICE_LINE_BYTES, '\0');
    std::vector<char> valueBuffer = std::vector<char>(DEVICE_LINE_BYTES, '\0');
    int skipCount[SKIP_KINDS] = {};
    int lastSkipped[SKIP_KINDS] = {};
    int stopLine = 0;
    std::string stopReason;
    int dropped = 0;
    int firstDropped = 0;
    std::string firstDroppedWords;
};

// The comment lines of the block go before key in place; the block is
// then empty.
void Reader::keepBlock(Notes** notes, const char* place, const char* key)
{
    for (const std::string& line : commentBlock) {
        Notes_add(notes, place, key, line.c_str());
    }
    commentBlock.clear();
}

// Comment lines that stood above a key line go before that key, in the
// current section, every one of them: the last one, also the key's comment
// when the key's line has none, is written above the key again.
void Reader::keepNotes(const std::vector<std::string>& lines, const char* key)
{
    const bool isLayer = currentSection >= SEC_LAYER1 && currentSection <= SEC_LAYER9;
    for (const std::string& line : lines) {
        if (isLayer) {
            Notes_add(&currentLayer->notes, "Layer", key, line.c_str());
        } else {
            Notes_add(&device->notes, SectionKeys[currentSection].key, key, line.c_str());
        }
    }
}

void Reader::appendHeader(const char* text)
{
    const size_t used = std::strlen(device->header);
    const size_t length = std::strlen(text);
    if (used + length + 1 >= HEADER_LIMIT) {
        headerOpen = false;
        return;
    }
    std::memcpy(device->header + used, text, length);
    device->header[used + length] = '\n';
    device->header[used + length + 1] = '\0';
}

void Reader::warnSkipped(int line, Skip kind, const char* text)
{
    char what[DEVICE_LINE_BYTES + 64];
    std::snprintf(what, sizeof what, SKIP_WORDS[kind].line, text);
    // Every skipped line but one kept as written is missing from a save.
    // (A layer's lines are applied when its section ends, so the first
    // line may be reported after a later one.)
    if (kind != SKIP_KEPT_AS_WRITTEN && (++dropped == 1 || shown(line) < firstDropped)) {
        firstDropped = shown(line);
        firstDroppedWords = what;
    }
    lastSkipped[kind] = shown(line);
    if (++skipCount[kind] > WARNINGS_SHOWN) {
        return;
    }
    printf(false, "[WARNING] at line %d: %s\n", shown(line), what);
}

void Reader::summarizeWarnings()
{
    for (int kind = 0; kind < SKIP_KINDS; ++kind) {
        const int more = skipCount[kind] - WARNINGS_SHOWN;
        if (more > 0) {
            printf(false, "[WARNING] ... and %s more %s (the last at line %d)\n",
                   grouped(more).c_str(), SKIP_WORDS[kind].plural, lastSkipped[kind]);
        }
    }
}

// Reading stops before the end of the file: said with its line and reason,
// and kept, so that a save that would drop the rest asks first.
void Reader::endEarly(Lines& lines, int line, const std::string& reason)
{
    const int rest = lines.remaining();
    if (rest == 0) {
        return;  // nothing followed: the file was read whole
    }
    stopLine = shown(line);
    stopReason = reason;
    printf(false, "[WARNING] at line %d: reading ended: %s; the %s line%s after it %s not read\n",
           stopLine, reason.c_str(), grouped(rest).c_str(), rest == 1 ? "" : "s",
           rest == 1 ? "is" : "are");
}

int Reader::read(Lines& lines)
{
    std::string first;
    if (!lines.next(&first)) {
        printf(true, "[ERROR]   device not loaded: cannot read file\n");
        return 0;
    }
    const bool fits = first.size() < lineBuffer.size();
    if (fits) {
        std::memcpy(lineBuffer.data(), first.data(), first.size());
        lineBuffer[first.size()] = '\0';
    }
    const int length = fits ? foConfig::trimA(lineBuffer.data()) : 0;
    if (!fits || length < 3 || std::strcmp(lineBuffer.data(), FIRST_LINE) != 0) {
        printf(true, "[ERROR]   device not loaded: invalid header\n");
        return 0;
    }
    appendHeader(lineBuffer.data());
    Device_removeAllLayers(device);
    clearRevisions(device->records, device->recordCount);
    clearRevisions(device->anode->records, device->anode->count);
    clearRevisions(device->cathode->records, device->cathode->count);
    for (ParamSection* section :
         {device->voltage, device->light, device->numeric, device->command}) {
        clearRevisions(section->records, section->count);
    }
    const bool read = readBody(lines) && flushLayers();
    summarizeWarnings();
    if (!read) {
        return 0;
    }
    orderLayers();
    keepBlock(&device->notes, "", "");
    return 1;
}

bool Reader::readBody(Lines& lines)
{
    std::string text;
    bool cut = false;
    bool nul = false;
    while (counter <= LAST_LINE && lines.next(&text, &cut, &nul)) {
        if (nul) {
            printf(
                false,
                "[ERROR]   invalid character at line %d: a NUL byte (the file is no text file)\n",
                shown(counter));
            return false;
        }
        // A comment line longer than a line can be is cut, as the engine
        // cuts it; any other line is refused, never cut: a cut value would
        // be stored wrong, and the engine refuses such a line as well.
        const size_t start = text.find_first_not_of(" \t");
        const bool comment =
            start != std::string::npos && (text[start] == '#' || text[start] == ';');
        const bool fits = text.size() < lineBuffer.size();
        if (fits) {
            std::memcpy(lineBuffer.data(), text.data(), text.size());
            lineBuffer[text.size()] = '\0';
        }
        if (!fits || (cut && !comment) ||
            DeviceFile_characters(lineBuffer.data()) > DEVICE_LINE_MAX) {
            printf(false, "[ERROR]   line too long at line %d (more than %d characters)\n",
                   shown(counter), static_cast<int>(DEVICE_LINE_MAX));
            return false;
        }
        const Flow flow = handleLine(lineBuffer.data());
        if (flow == Flow::REFUSE) {
            return false;
        }
        if (flow == Flow::STOP) {
            endEarly(lines, counter, "a variable line without a name: " + std::string(text));
            return true;
        }
        ++counter;
    }
    // endEarly says nothing when no line is left.
    if (counter > LAST_LINE) {
        endEarly(lines, LAST_LINE,
                 "a device file is read up to its line " + std::to_string(shown(LAST_LINE)));
    }
    return true;
}

Reader::Flow Reader::handleLine(char* line)
{
    const int length = foConfig::trimA(line);
    if (length < 3) {
        if (length > 0 && (line[0] == '#' || line[0] == ';')) {
            if (headerOpen) {
                appendHeader(line);
            } else {
                commentBlock.push_back(line);  // a short comment line is kept too
            }
        }
        return Flow::GO;
    }
    if (line[0] != '#' && line[0] != ';') {
        headerOpen = false;
    }
    switch (line[0]) {
    case '&':
    case ':':
    case '?':
    case '@': warnSkipped(counter, SKIP_DIRECTIVE, line); return Flow::GO;
    case '$': return handleVariable(line);
    case '#':
    case ';':
        if (headerOpen) {
            appendHeader(line);
        } else {
            pending = line;
            pendingLine = counter;
            commentBlock.push_back(line);
        }
        return Flow::GO;
    case '[': handleSection(line); return Flow::GO;
    default: return handleKey(line) ? Flow::GO : Flow::REFUSE;
    }
}

Reader::Flow Reader::handleVariable(char* line)
{
    char* text = line + 1;
    while (kov_isBlank(*text)) {
        ++text;
    }
    // A comment after the value ("$t = 0.3   # emitter, um") is no part of
    // it; it is kept beside the variable.
    char* rest = nullptr;
    foConfig::remCommentA(text, &rest);
    std::string comment = rest != nullptr ? rest : "";
    char* split = std::strchr(text, '=');
    if (split == nullptr) {
        split = std::strchr(text, ':');
    }
    if (split == nullptr || split == text) {
        return Flow::STOP;  // ends the reading as if the file ended here
    }
    *split = '\0';
    char* value = split + 1;
    for (char mark : {'@', '&', '?', ':'}) {
        if (char* at = std::strchr(value, mark)) {
            *at = '\0';
            break;
        }
    }
    foConfig::trimA(text);
    foConfig::trimA(value);
    bool ok = text[0] != '\0' && value[0] != '\0' && Device_hasParser(device);
    if (ok && (strcasecmp(text, "pi") == 0 || strcasecmp(text, "$pi") == 0)) {
        printf(false, "[ERROR]   reserved variable name at line %d\n", shown(counter));
        ok = false;
    }
    if (ok) {
        ok = Device_defineVariable(device, text, value, shown(counter) - 1) != 0;
    }
    if (!ok) {
        // A name the engine would refuse too says why.
        const std::string why =
            text[0] != '\0' && !Text_isVariableName(text[0] == '$' ? text + 1 : text)
                ? ": " + Device_variableNameRefusal(text)
                : std::string();
        printf(false, "[ERROR]   invalid variable definition at line %d {%s = %s}%s\n",
               shown(counter), text, value, why.c_str());
        return Flow::REFUSE;
    }
    const char* name = text[0] == '$' ? text + 1 : text;
    keepBlock(&device->notes, "$", name);
    std::vector<char> note(comment.begin(), comment.end());
    note.push_back('\0');
    if (foConfig::trimA(note.data()) > 0) {
        Notes_add(&device->notes, "$=", name, note.data());
    }
    return Flow::GO;
}

// A header as the engine reads it: a comment may follow it, the name is
// found in any letter case, and a section given twice goes on where its
// first header left it.
void Reader::handleSection(char* line)
{
    const std::string written = line;
    char* rest = nullptr;
    foConfig::remCommentA(line, &rest);
    // The comment behind the header, with its own mark, stays behind it.
    std::string comment;
    if (rest != nullptr) {
        comment = kov_trimmed(written.substr(static_cast<size_t>(rest - line) - 1).c_str());
    }
    const size_t length = static_cast<size_t>(foConfig::trimA(line));
    currentSection = -1;
    currentLayer = nullptr;
    if (length < 2 || line[length - 1] != ']') {
        warnSkipped(counter, SKIP_MALFORMED_HEADER, written.c_str());
        return;
    }
    std::string name(line + 1, length - 2);
    if (strcasecmp(name.c_str(), "Layer") == 0) {
        name = "Layer1";
        printf(false,
               "[WARNING] at line %d: defing a non-numbered layer is not advised, even for "
               "one-layer device\n",
               shown(counter));
    }
    const int number = Section_find(name.c_str());
    if (number < 0) {
        warnSkipped(counter, SKIP_UNKNOWN_SECTION, written.c_str());
        return;
    }
    currentSection = number;
    if (number == SEC_DEVICE) {
        deviceSectionSeen = true;
    }
    if (number < SEC_LAYER1 || number > SEC_LAYER9) {
        keepBlock(&device->notes, SectionKeys[number].key, "");
        if (!comment.empty()) {
            Notes_add(&device->notes, SectionKeys[number].key, NOTES_HEADER, comment.c_str());
        }
        return;
    }
    for (LayerSection& given : layerSections) {
        if (given.section == number) {
            currentLayer = given.layer;
        }
    }
    if (currentLayer == nullptr) {
        // Every layer section starts from the default material, as the
        // engine reads it: a key the section does not give takes the
        // material's value, never the value of the layer before it.
        Layer* layer = device->layerCount < DEVICE_LAYERS_MAX ? Layer_create() : nullptr;
        if (layer == nullptr) {
            currentSection = -1;
            return;
        }
        const Settings* settings = Doc_settings();
        Layer_setMaterial(layer, settings != nullptr ? settings->DefaultMaterial : "Si",
                          layer->label, DOPANT_ACCEPTOR);
        device->layers[device->layerCount++] = layer;
        Device_renameLayers(device);
        Layer_updateColors(layer);
        Layer_setParam(layer, "Mesh.Points", "100", nullptr, nullptr, 0);
        clearRevisions(layer->records, layer->count);
        layerSections.push_back({number, counter, layer, {}});
        currentLayer = layer;
    }
    keepBlock(&currentLayer->notes, "Layer", "");
    if (!comment.empty()) {
        Notes_add(&currentLayer->notes, "Layer", NOTES_HEADER, comment.c_str());
    }
}

bool Reader::handleKey(char* line)
{
    if (currentSection < 0 ||
        (currentSection >= SEC_LAYER1 && currentSection <= SEC_LAYER9 && currentLayer == nullptr)) {
        warnSkipped(counter, SKIP_OUTSIDE_SECTION, line);
        return true;
    }
    char* rest = nullptr;
    foConfig::remCommentA(line, &rest);
    std::string comment;
    if (rest != nullptr) {
        comment = rest;
    } else {
        // '@' also starts a comment, outside quotes.
        if (char* at = Text_lastMarkOutsideQuotes(line, '@')) {
            *at = '\0';
            comment = at + 1;
        }
    }
    std::vector<char>& key = keyBuffer;
    std::vector<char>& value = valueBuffer;
    key[0] = value[0] = '\0';
    bool split = foConfig::getKeyValueA(line, key.data(), value.data(), key.size(), value.size());
    if (!split) {
        if (char* colon = std::strchr(line, ':')) {
            *colon = '=';
            split =
                foConfig::getKeyValueA(line, key.data(), value.data(), key.size(), value.size());
        }
    }
    std::vector<char> trimmedComment(comment.begin(), comment.end());
    trimmedComment.push_back('\0');
    foConfig::trimA(trimmedComment.data());
    comment = trimmedComment.data();
    if (comment.size() <= 1) {
        comment.clear();
    }
    if (comment.empty() && pendingLine == counter - 1 && pending.size() > 1) {
        std::vector<char> p(pending.begin(), pending.end());
        p.push_back('\0');
        char* start = p.data() + 1;  // past the line's own mark only
        foConfig::trimA(start);
        if (std::strlen(start) > 1) {
            comment = start;
        }
    }
    if (!split || key[0] == '\0') {
        warnSkipped(counter, SKIP_NO_KEY, line);
        return true;
    }
    if (value[0] == '\0') {
        printf(false, "[ERROR]   value missing at line %d: {%s = }\n", shown(counter), key.data());
        return false;
    }
    pending.clear();
    // The comment lines above stay above it.
    std::vector<std::string> notes;
    notes.swap(commentBlock);
    if (currentLayer != nullptr) {
        for (LayerSection& given : layerSections) {
            if (given.layer == currentLayer) {
                given.lines.push_back({counter, key.data(), value.data(), comment, notes});
            }
        }
        return true;
    }
    return applyKey(counter, key.data(), value.data(), comment, notes);
}

// Every layer's lines, once the whole file has been read.
bool Reader::flushLayers()
{
    for (LayerSection& section : layerSections) {
        if (!flushLayer(section)) {
            return false;
        }
    }
    currentSection = -1;
    currentLayer = nullptr;
    return true;
}

// The Material line of a layer first, with the dopant type the section
// gives, then every other line in file order.
bool Reader::flushLayer(LayerSection& section)
{
    currentSection = section.section;
    currentLayer = section.layer;
    std::vector<LayerLine> lines;
    lines.swap(section.lines);
    int type = DOPANT_DONOR;
    for (const LayerLine& l : lines) {
        if (strcasecmp(l.key.c_str(), "Dopant.Type") == 0) {
            std::string word = l.value;
            if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
                word = word.substr(1, word.size() - 2);
            }
            const int code = Dopant_decode(word.c_str());
            type = code == DOPANT_ACCEPTOR    ? DOPANT_ACCEPTOR
                   : code == DOPANT_INTRINSIC ? DOPANT_INTRINSIC
                                              : DOPANT_DONOR;
        }
    }
    for (const LayerLine& l : lines) {
        if (strcasecmp(l.key.c_str(), "Material") != 0) {
            continue;
        }
        std::string name = l.value;
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        if (!name.empty() && name[0] == '$') {
            const char* text = Device_variableText(device, name.c_str());
            if (text != nullptr) {
                name = text;
            }
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.substr(1, name.size() - 2);
            }
        }
        // Choosing a material always applies its values, "Si" included.
        Layer_setMaterial(currentLayer, name.c_str(), currentLayer->label, type);
        clearRevisions(currentLayer->records, currentLayer->count);
        markGiven(currentLayer->records[LR_MATERIAL]);
    }
    for (const LayerLine& l : lines) {
        if (strcasecmp(l.key.c_str(), "Material") == 0) {
            ParamRecord* material = currentLayer->records[LR_MATERIAL];
            if (!l.comment.empty()) {
                material->comment = l.comment.c_str();
            }
            keepNotes(l.notes, material->key);
            continue;
        }
        if (!applyKey(l.line, l.key, l.value, l.comment, l.notes)) {
            return false;
        }
    }
    Layer_updateColors(currentLayer);
    return true;
}

// The stack as the engine builds it: Layer1 on top, then Layer2 and so on,
// whatever the order of the headers in the file. The engine refuses a gap
// in the numbers; the editor reads the layers in the order of their numbers
// and says so, and a save numbers them without gaps.
void Reader::orderLayers()
{
    std::vector<LayerSection> byNumber = layerSections;
    std::stable_sort(
        byNumber.begin(), byNumber.end(),
        [](const LayerSection& a, const LayerSection& b) { return a.section < b.section; });
    bool warned = false;
    for (size_t i = 0; i < byNumber.size(); ++i) {
        device->layers[i] = byNumber[i].layer;
        const int expected = SEC_LAYER1 + static_cast<int>(i);
        if (byNumber[i].section != expected && !warned) {
            warned = true;
            printf(false,
                   "[WARNING] at line %d: [Layer%d] without [Layer%d]: the simulator refuses "
                   "layers numbered with a gap; they are read in the order of their numbers and "
                   "saved as Layer1 to Layer%d\n",
                   shown(byNumber[i].line), byNumber[i].section - 1, expected - 1,
                   static_cast<int>(byNumber.size()));
        }
    }
    Device_renameLayers(device);
}

bool Reader::checkValue(int line, const char* key, const char* value, bool numeric)
{
    if (!numeric && value[0] != '$') {
        return true;  // a word or a quoted text is taken as written
    }
    if (std::strchr(value, '"') != nullptr && value[0] != '$') {
        return true;
    }
    if (value[0] == '$' && Device_variableText(device, value) != nullptr) {
        return true;
    }
    // A plain number needs no parser.
    char* end = nullptr;
    errno = 0;
    const double number = kov_strtod(value, &end);
    if (numeric && errno == 0 && end != value && *end == '\0' && std::isfinite(number)) {
        return true;
    }
    char probe[PARAM_WORK_SIZE];
    kov_copyA(probe, sizeof probe, value);
    if (numeric && Device_evaluate(device, probe) != 0) {
        return true;
    }
    // Say what is wrong with the value: a name not defined, a number
    // beyond a double, or what the expression parser found.
    std::string why = numeric ? Device_evaluationError(device) : "unknown variable";
    errno = 0;
    kov_strtod(value, &end);
    if (errno == ERANGE && end != value && *end == '\0') {
        why = "value out of range (beyond the largest or smallest number a double holds)";
    }
    if ((value[0] == '$' && Text_isVariableRef(value)) || why.rfind("unknown variable", 0) == 0) {
        printf(false, "[ERROR]   variable not defined at line %d: {%s = %s}\n", shown(line), key,
               value);
        return false;
    }
    if (why.empty()) {
        why = "not a number or expression";
    }
    printf(false, "[ERROR]   invalid value at line %d: {%s = %s}: %s\n", shown(line), key, value,
           why.c_str());
    return false;
}

bool Reader::applyKey(int line, std::string key, std::string value, const std::string& comment,
                      const std::vector<std::string>& notes)
{
    const bool isLayer = currentSection >= SEC_LAYER1 && currentSection <= SEC_LAYER9;
    const char* sectionName = SectionKeys[currentSection].key;
    // Layer keys may carry the section's own name ("Layer2.Thickness") in
    // the file; the name comes from the header as written.
    std::vector<char> work(key.begin(), key.end());
    work.resize(key.size() + PARAM_KEY_SIZE + 2, '\0');
    char header[24];
    if (isLayer) {
        std::snprintf(header, sizeof header, "Layer%d", currentSection - 1);
    }
    foConfig::normalizeKeyA(isLayer ? header : sectionName, currentSection == SEC_DEVICE || isLayer,
                            work.data(), work.size());
    key = work.data();

    // Conversions of words the records hold in another form.
    auto unquoted = [](const std::string& v) {
        return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
    };
    if (isLayer && strcasecmp(key.c_str(), "BandgapType") == 0) {
        const std::string word = unquoted(value);
        const char* code = strcasecmp(word.c_str(), "Direct") == 0     ? "1"
                           : strcasecmp(word.c_str(), "Indirect") == 0 ? "2"
                                                                       : nullptr;
        value = code != nullptr ? std::string(code) : word;
    }
    // Other words are held as the file spells them: the windows read them
    // as the engine does (words.h), so a line nobody changed stays as it is.
    // The editor starts its plot tool itself after a run, so the record
    // holds "No"; the file keeps its "Yes" until the user saves it (opening
    // never writes the file).
    if (currentSection == SEC_COMMAND && key == "Command.Plot" &&
        Word_meaningOf("Command.Plot", unquoted(value).c_str()) == "Yes") {
        value = "No";
    }

    // The layer's label is a record of its own, shown and edited in the
    // layer lists and dialogs, though no key-table entry leads to it.
    if (isLayer && strcasecmp(key.c_str(), "Label") == 0) {
        ParamRecord* label = currentLayer->records[LR_LABEL];
        keepNotes(notes, label->key);
        const int revision = label->revision;
        if (Param_setValueText(label, value.c_str(), ("#" + comment).c_str(), 1) == 0) {
            warnSkipped(line, SKIP_LABEL, key.c_str());
        } else if (label->revision <= 0 || label->revision == revision) {
            label->revision = 1;
        }
        return true;
    }
    const char* const* keptKeys = Section_keptKeys(currentSection);
    const char* kept = keptKeys != nullptr ? KeptKeys_find(keptKeys, key.c_str()) : nullptr;
    if (kept != nullptr) {
        keepNotes(notes, kept);
        const int ok =
            isLayer ? KeptLines_set(&currentLayer->kept, kept, value.c_str(), comment.c_str())
                    : Device_keepLine(device, currentSection, kept, value.c_str(), comment.c_str());
        if (ok == 0) {
            warnSkipped(line, SKIP_KEPT_FULL, key.c_str());
        }
        return true;
    }

    // Keys are matched as the tables spell them; another letter case (which
    // the engine accepts) finds the same record.
    const KeyEntry* table = Section_keyTable(currentSection);
    const KeyEntry* entry = findKey(table, key);
    // Comment lines above a key the writer will not write stay in the
    // section: they are written at its end. A skipped line takes none.
    keepNotes(notes, entry != nullptr ? entry->key : key.c_str());
    if (entry == nullptr) {
        warnSkipped(line, SKIP_UNKNOWN_KEY, key.c_str());
        return true;
    }
    ParamRecord* const* records = nullptr;
    switch (currentSection) {
    case SEC_DEVICE: records = device->records; break;
    case SEC_ANODE: records = device->anode->records; break;
    case SEC_CATHODE: records = device->cathode->records; break;
    case SEC_VOLTAGE: records = device->voltage->records; break;
    case SEC_LIGHT: records = device->light->records; break;
    case SEC_NUMERIC: records = device->numeric->records; break;
    case SEC_COMMAND: records = device->command->records; break;
    default: records = currentLayer->records; break;
    }
    const ParamRecord* record = records[entry->number];
    const bool numeric = record->type == PARAM_REAL || record->type == PARAM_INTEGER;
    // A word key held as a number (a contact's Tunnel) reads its words from
    // the one table of words: a number spelling ("1", "0") is the record's
    // value; any other word ("Yes", y) is kept as the file spells it, which
    // is what the engine reads.
    if (numeric) {
        const std::string number = Word_numberSpelling(entry->key, value.c_str());
        if (!number.empty() && number == unquoted(value)) {
            value = number;
        } else if (!number.empty()) {
            const int kept = isLayer ? KeptLines_set(&currentLayer->kept, entry->key, value.c_str(),
                                                     comment.c_str())
                                     : Device_keepLine(device, currentSection, entry->key,
                                                       value.c_str(), comment.c_str());
            if (kept == 0) {
                warnSkipped(line, SKIP_REFUSED_VALUE, entry->key);
            }
            return true;
        }
    }
    if (!checkValue(line, key.c_str(), value.c_str(), numeric)) {
        return false;
    }
    // The setter takes a comment with its mark, so a comment that itself
    // begins with '#' or ';' keeps it.
    const std::string marked = "#" + comment;
    const char* note = comment.empty() ? nullptr : marked.c_str();
    int accepted = 0;
    switch (currentSection) {
    case SEC_ANODE:
        accepted = Device_setAnodeItem(device, entry->key, value.c_str(), note, nullptr, 1);
        break;
    case SEC_CATHODE:
        accepted = Device_setCathodeItem(device, entry->key, value.c_str(), note, nullptr, 1);
        break;
    default:
        accepted = Params_setEntry(entry, const_cast<ParamRecord**>(records), nullptr,
                                   value.c_str(), note, 0, nullptr, 1);
        break;
    }
    if (accepted == 0) {
        // The engine may take what the editor's range refuses (a file the
        // engine wrote holds Anode.Thickness=0): the line is kept as
        // written, so that saving gives the engine the same value.
        const std::string shownKey = entry->key;
        const int kept =
            isLayer ? KeptLines_set(&currentLayer->kept, entry->key, value.c_str(), comment.c_str())
                    : Device_keepLine(device, currentSection, entry->key, value.c_str(),
                                      comment.c_str());
        if (kept != 0) {
            warnSkipped(line, SKIP_KEPT_AS_WRITTEN, (shownKey + "=" + value).c_str());
        } else {
            warnSkipped(line, SKIP_REFUSED_VALUE, entry->key);
        }
    } else {
        ParamRecord* given = records[entry->number]->alias != nullptr
                                 ? records[entry->number]->alias
                                 : records[entry->number];
        markGiven(given);
        // A value out of range that the record clamps, as the engine does:
        // the setter named the range, this names the line.
        if ((records[entry->number]->status & PARAM_CLAMPED) != 0) {
            char used[PARAM_VALUE_SIZE];
            Param_valueText(given, used, sizeof used);
            printf(false, "[WARNING] at line %d: %s=%s read as %s\n", shown(line), entry->key,
                   value.c_str(), used);
        }
    }
    return true;
}

// A [Numeric] key or a source the file leaves out shows what the run will
// use in its place; the record stays unwritten, so saving adds nothing the
// file did not say.
void useRunDefaults(Device* device)
{
    ParamSection* numeric = device->numeric;
    auto missing = [&](const char* key) {
        ParamRecord* record = Params_find(numeric->records, numeric->count, key);
        return record != nullptr && record->revision <= 0 ? record : nullptr;
    };
    auto setText = [](ParamRecord* record, const char* text) {
        if (record != nullptr) {
            record->value.text = text;
        }
    };
    // A source the file leaves out is what the engine makes of the values
    // beside it: a sweep when start, end and step are all given, light of
    // one wavelength when its wavelength and flux are, else none.
    auto given = [](ParamSection* section, std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            const ParamRecord* record = Params_find(section->records, section->count, key);
            if (record == nullptr || record->revision <= 0) {
                return false;
            }
        }
        return true;
    };
    auto missingSource = [](ParamSection* section, const char* key) {
        ParamRecord* record = Params_find(section->records, section->count, key);
        return record != nullptr && record->revision <= 0 ? record : nullptr;
    };
    setText(missingSource(device->voltage, "Voltage.Source"),
            given(device->voltage, {"Voltage.Start", "Voltage.End", "Voltage.Step"}) ? "Sweep"
                                                                                     : "None");
    setText(missingSource(device->light, "Light.Source"),
            given(device->light, {"Light.Start", "Light.Flux"}) ? "Mono" : "None");
    setText(missing("Numeric.Mesh"), KOV_RUN_DEFAULT_MESH);
    setText(missing("Numeric.Method"), KOV_RUN_DEFAULT_METHOD);
    setText(missing("Numeric.InnermostSolver"), KOV_RUN_DEFAULT_SOLVER);
    if (ParamRecord* tol = missing("Numeric.Tol")) {
        tol->value.real = KOV_RUN_DEFAULT_TOL;
    }
    if (ParamRecord* damp = missing("Numeric.Damp")) {
        damp->value.real = KOV_RUN_DEFAULT_DAMP;
    }
    if (ParamRecord* points = missing("Numeric.Points")) {
        // Per layer the run has the layers' points together; a uniform mesh
        // without a count has the fewest a device may have.
        const ParamRecord* mesh = Params_find(numeric->records, numeric->count, "Numeric.Mesh");
        int total = points->minimum.integer;
        if (Word_means(mesh, "Layer")) {
            total = 0;
            for (int i = 0; i < device->layerCount; ++i) {
                total += device->layers[i]->records[LR_MESH_POINTS]->value.integer;
            }
        }
        points->value.integer = std::clamp(total, points->minimum.integer, points->maximum.integer);
    }
}

}  // namespace

int Device_load(Document* document, const char* path)
{
    if (document == nullptr) {
        return 0;
    }
    Device* device = Device_create("Solar Cell");
    if (device == nullptr) {
        printf(true, "[ERROR]   cannot open device: %s\n", KOV_NO_MEMORY);
        return 0;
    }
    Device_free(&document->loadingDevice);
    document->loadingDevice = device;
    auto refuse = [&]() {
        Device_free(&document->loadingDevice);
        return 0;
    };
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length < 1 || length >= DOC_PATH_SIZE) {
        printf(true, "[ERROR]   device not loaded: invalid filename\n");
        return refuse();
    }
    device->header[0] = '\0';
    FILE* stream = kov_fileExistsA(path) != 0 ? kov_FileOpenA(path, "r") : nullptr;
    if (stream == nullptr) {
        printf(true, "[ERROR]   device not loaded: cannot open file\n");
        return refuse();
    }
    Lines lines(stream);
    Reader reader(document, device);
    const int read = reader.read(lines);
    const bool failed = std::ferror(stream) != 0;
    kov_FileClose(&stream);
    if (failed) {
        printf(true, "[ERROR]   device not loaded: cannot read file\n");
        return refuse();
    }
    if (read == 0) {
        return refuse();
    }
    if (device->layerCount <= 0 || !reader.deviceSeen()) {
        printf(true,
               "[ERROR]   invalid file content: the device section and at least one layer section "
               "should be defined\n");
        return refuse();
    }
    useRunDefaults(device);
    if (const std::string unused = Device_unusedBiasWarning(device); !unused.empty()) {
        printf(false, "%s", unused.c_str());
    }
    for (int i = 0; i < device->layerCount; ++i) {
        Layer_updateColors(device->layers[i]);
    }
    if (Document_setDevice(document, device) == 0) {
        printf(true, "[ERROR]   device not loaded: invalid format\n");
        return refuse();
    }
    Document_setFilename(document, path);
    Document_keepFileTime(document);
    document->readEndLine = reader.endLine();
    kov_copyA(document->readEndReason, sizeof document->readEndReason, reader.endReason().c_str());
    document->skippedLines = reader.droppedLines();
    document->firstSkippedLine = reader.firstDroppedLine();
    kov_copyA(document->firstSkippedText, sizeof document->firstSkippedText,
              reader.firstDroppedText().c_str());
    Device_getSourceFile(document, "Voltage.Source");
    Device_getSourceFile(document, "Light.Source");
    document->loadingDevice = nullptr;
    // Values that break a rule tying keys together are the engine's to
    // refuse: said now, and the save waits until they are mended.
    for (const DeviceRuleBreach& breach : Device_ruleBreaches(device)) {
        const std::string text = Device_ruleBreachText(breach);
        // A contact whose kind and barrier disagree is run as another
        // contact, the rest not at all.
        const char* consequence = breach.breach.rule == KovRule::CONTACT_BARRIER
                                      ? "the simulator runs another contact than the one written"
                                      : "the simulator refuses this device";
        printf(true, "%.*s; %s until it is mended\n", static_cast<int>(text.size() - 1),
               text.c_str(), consequence);
    }
    return 1;
}
