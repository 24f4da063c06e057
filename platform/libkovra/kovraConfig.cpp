// Settings files: a sectioned text file kept in memory in file order and
// written back through a temporary file and a rename.
#include "libkovra.h"

#include "kovbase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// This size is used when Config_getValue is given a buffer size of 0.
constexpr size_t DEFAULT_VALUE_SIZE = 256;

// quoted records that the value was written between double quotes, so text() writes the quotes
// back.
struct Entry {
    std::string key;
    std::string value;
    bool quoted = false;
};

// Sections and keys keep their file order in vectors; the indexes find them
// by name in constant time, so a file of many thousands of sections (or of
// keys in one section) is read and looked up in linear time.
struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Maps a key to its position in entries. Entries are only appended or overwritten in place,
    // never removed one by one, so these positions stay valid.
    std::unordered_map<std::string, size_t> keyIndex;

    Entry* find(const std::string& key, size_t& lookups)
    {
        // The counter belongs to the Config and is passed by reference, so key lookups and section
        // lookups add to one total.
        ++lookups;
        const auto it = keyIndex.find(key);
        return it == keyIndex.end() ? nullptr : &entries[it->second];
    }
    // Sets the key, keeping its place when it is there already.
    void set(Entry entry, size_t& lookups)
    {
        // An existing key is overwritten where it stands, so it keeps its first position in the
        // file order.
        if (Entry* existing = find(entry.key, lookups)) {
            *existing = std::move(entry);
            return;
        }
        // The index is recorded before push_back, with size() as the new entry's position.
        keyIndex.emplace(entry.key, entries.size());
        entries.push_back(std::move(entry));
    }
};

// Section and key names must survive one trip through the file.
bool writableSectionName(const char* name)
{
    // Brackets would break the header line and line breaks would split it.
    if (name == nullptr || *name == '\0') {
        return false;
    }
    for (const char* p = name; *p; ++p) {
        if (*p == '[' || *p == ']' || *p == '\n' || *p == '\r') {
            return false;
        }
    }
    // Surrounding blanks would be trimmed on reading, so " a" would come back as "a" and is
    // refused.
    return kov_trimmed(name) == name;
}

bool writableKey(const char* key)
{
    // A key starting with ';' or '#' would read back as a comment, and one starting with '[' as a
    // header. An '=' inside would split the key at that point.
    if (key == nullptr || *key == '\0' || *key == ';' || *key == '#' || *key == '[') {
        return false;
    }
    for (const char* p = key; *p; ++p) {
        if (*p == '=' || *p == '\n' || *p == '\r') {
            return false;
        }
    }
    return kov_trimmed(key) == key;
}

// Cuts text to at most size-1 bytes without splitting a UTF-8 sequence.
size_t copyCut(char* dst, size_t size, const std::string& text)
{
    // size must be at least 1. Example: "abé" is the bytes a b C3 A9; with size 4, n is 3, text[3]
    // is the continuation byte A9, so n drops to 2 and dst holds "ab".
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size()) {
        // The walk back happens only when the text is cut. It stops on a lead byte, so the whole
        // sequence is dropped.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
    return n;
}

}  // namespace

struct Config {
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex;
    // mutable lets the const getters count lookups too.
    mutable size_t lookups = 0;  // name lookups made (see Config_nameLookups)

    Section* find(const char* name)
    {
        // A null section name finds nothing and is not counted.
        if (name == nullptr) {
            return nullptr;
        }
        ++lookups;
        const auto it = sectionIndex.find(name);
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }
    // The const overload delegates to the non-const one; the only thing it changes is the counter.
    const Section* find(const char* name) const { return const_cast<Config*>(this)->find(name); }
    Section* add(const std::string& name)
    {
        // add never makes a duplicate section, so repeated headers in a file merge into one
        // section.
        if (Section* existing = find(name.c_str())) {
            return existing;
        }
        sectionIndex.emplace(name, sections.size());
        // Section pointers point into the vector, so a pointer is good only until the next add,
        // which may reallocate.
        sections.push_back(Section{name, {}, {}});
        return &sections.back();
    }
    void clear()
    {
        sections.clear();
        sectionIndex.clear();
    }

    // A blank line separates sections, with none before the first. For example, sections a{x=1}
    // and b{} give "[a]\nx=1\n\n[b]\n".
    std::string text() const
    {
        std::string out;
        for (const Section& s : sections) {
            if (!out.empty()) {
                out += '\n';
            }
            out += '[' + s.name + "]\n";
            for (const Entry& e : s.entries) {
                out += e.key + '=' + (e.quoted ? '"' + e.value + '"' : e.value) + '\n';
            }
        }
        return out;
    }
};

// Returns null when allocation fails; every function checks for a null config.
Config* Config_create() { return new (std::nothrow) Config(); }

void Config_destroy(Config** config)
{
    if (config == nullptr) {
        return;
    }
    // Deletes the Config and nulls the caller's pointer.
    delete *config;
    *config = nullptr;
}

int Config_load(const ConfigSection* schema, Config* config, const char* fileName)
{
    if (config == nullptr || fileName == nullptr || *fileName == '\0') {
        return 0;
    }
    // The config is cleared before the file is opened, so a failed load always leaves it empty.
    config->clear();
    // Not blocking while opening: a FIFO in the settings file's place would
    // otherwise hold the program until something writes into it.
    const int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat info {};
    // Anything that is not a regular file, such as a directory, device or FIFO, loads nothing.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read in blocks up to one byte past the limit, never further: a file
    // of any size costs at most the limit in time and memory.
    std::string content;
    char block[65536];
    bool failed = false;
    while (content.size() <= CONFIG_FILE_LIMIT) {
        // Once content reaches the limit L, want becomes 1. One more byte makes the size L+1,
        // which ends the loop and rejects the file.
        const size_t want = std::min(sizeof block, CONFIG_FILE_LIMIT + 1 - content.size());
        const ssize_t got = ::read(fd, block, want);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 means end of file; a negative result is a read error.
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        content.append(block, static_cast<size_t>(got));
    }
    ::close(fd);
    if (failed || content.size() > CONFIG_FILE_LIMIT) {
        return 0;
    }
    return Config_loadText(schema, config, content.data(), content.size());
}

int Config_loadText(const ConfigSection* /*schema*/, Config* config, const char* text,
                    size_t length)
{
    // A null text of length 0 counts as an empty file: it loads as an empty config and returns 1.
    if (config == nullptr || (text == nullptr && length > 0)) {
        return 0;
    }
    config->clear();
    // The explicit length keeps embedded NUL bytes in the content.
    const std::string content(text != nullptr ? text : "", length);
    Section* current = nullptr;
    std::string line;
    bool first = true;
    size_t start = 0;
    bool more = true;
    while (more) {
        const size_t end = content.find('\n', start);
        // A final piece without '\n' is still parsed. "a\n" gives "a" and then an empty line,
        // which is skipped.
        more = end != std::string::npos;
        line.assign(content, start, more ? end - start : std::string::npos);
        start = more ? end + 1 : content.size();
        if (first) {
            // A byte order mark is removed only from the first line.
            line = std::string(kov_withoutByteOrderMark(line));
        }
        first = false;
        const std::string text = kov_trimmed(line);
        // Comments are recognised only at the start of a line, so "x=1 ; c" has the value "1 ; c".
        if (text.empty() || text[0] == ';' || text[0] == '#') {
            continue;
        }
        if (text[0] == '[') {
            const size_t close = text.find(']');
            const std::string name =
                close == std::string::npos ? std::string() : kov_trimmed(text.substr(1, close - 1));
            if (name.empty()) {
                current = nullptr;  // keys under a broken header belong nowhere
                continue;
            }
            // A repeated header reopens the existing section, so its keys merge in.
            current = config->add(name);
            continue;
        }
        const size_t equals = text.find('=');
        // Lines before any header, lines without '=', and lines starting with '=' are dropped.
        if (current == nullptr || equals == std::string::npos || equals == 0) {
            continue;
        }
        Entry entry;
        entry.key = kov_trimmed(text.substr(0, equals));
        entry.value = kov_trimmed(text.substr(equals + 1));
        // Quotes are stripped only when they are at both ends: "\"\"" becomes an empty quoted
        // value, while a lone '"' stays as it is.
        if (entry.value.size() >= 2 && entry.value.front() == '"' && entry.value.back() == '"') {
            entry.value = entry.value.substr(1, entry.value.size() - 2);
            entry.quoted = true;
        }
        current->set(std::move(entry), config->lookups);  // the last of repeated keys wins
    }
    return 1;
}

int Config_sectionCount(const Config* config)
{
    return config == nullptr ? 0 : static_cast<int>(config->sections.size());
}

int Config_getValue(const Config* config, const char* section, const char* key, char* value,
                    size_t size)
{
    if (config == nullptr || key == nullptr || value == nullptr) {
        return 0;
    }
    if (size == 0) {
        size = DEFAULT_VALUE_SIZE;
    }
    Section* s = const_cast<Config*>(config)->find(section);
    const Entry* e = s != nullptr ? s->find(key, config->lookups) : nullptr;
    if (e == nullptr) {
        return 0;
    }
    // A value that is too long is cut silently, and the call still returns 1.
    copyCut(value, size, e->value);
    return 1;
}

void Config_removeAll(Config* config)
{
    if (config != nullptr) {
        config->clear();
    }
}

size_t Config_nameLookups(const Config* config) { return config == nullptr ? 0 : config->lookups; }

int Config_sectionRecordCount(const ConfigSection* schema, const Config* config, int sectionIndex)
{
    if (schema == nullptr || sectionIndex < 0) {
        return 0;
    }
    // The schema ends with a row whose name is null. Checking the rows before the index stops an
    // index past that end from being read.
    for (int i = 0; i < sectionIndex; ++i) {
        if (schema[i].name == nullptr) {
            return 0;
        }
    }
    const ConfigSection& row = schema[sectionIndex];
    if (row.name == nullptr) {
        return 0;
    }
    int count = 0;
    for (const ConfigKey* k = row.keys; k != nullptr && k->name != nullptr; ++k) {
        ++count;
    }
    if (config != nullptr) {
        if (const Section* s = config->find(row.name)) {
            // The count is the larger of the schema's keys and the file's entries; for example, 3
            // schema keys and 5 entries in the file give 5.
            count = std::max(count, static_cast<int>(s->entries.size()));
        }
    }
    return count;
}

int Config_addSection(Config* config, const char* name, int keyCount)
{
    if (config == nullptr || !writableSectionName(name)) {
        return 0;
    }
    if (config->find(name) == nullptr) {
        Section* added = config->add(name);
        // keyCount only reserves room in a new section; an existing section is kept as it is and
        // still returns 1.
        if (keyCount > 0) {
            added->entries.reserve(static_cast<size_t>(keyCount));
        }
    }
    return 1;
}

int Config_setValue(Config* config, const char* section, const char* key, const char* text,
                    size_t length, int quoted)
{
    // Config_addSection both checks the section name and creates the section when it is missing.
    if (config == nullptr || !writableKey(key) || !Config_addSection(config, section, 0)) {
        return 0;
    }
    std::string value;
    if (text != nullptr) {
        // A length of 0 means the text runs to its NUL. Otherwise the copy stops at the first NUL
        // within length: "abc\0d" with length 5 gives "abc".
        value.assign(text, length == 0 ? std::strlen(text) : strnlen(text, length));
    }
    for (char& ch : value) {
        // Line breaks become blanks, so the value stays on its one line.
        if (ch == '\n' || ch == '\r') {
            ch = ' ';
        }
    }
    if (!quoted) {
        // Reading trims unquoted values, so trimming here makes them come back as stored. A quoted
        // " a " keeps its blanks, because reading trims only outside the quotes.
        value = kov_trimmed(value);
    }
    // find cannot return null here, since Config_addSection has just succeeded.
    config->find(section)->set(Entry{key, value, quoted != 0}, config->lookups);
    return 1;
}

int Config_save(const Config* config, const char* fileName, const char* alternativeFileName)
{
    if (config == nullptr) {
        return 0;
    }
    const std::string text = config->text();
    // Returns 1 when the main file is written, 2 when the alternative file is, and 0 when neither
    // is.
    if (fileName != nullptr && *fileName != '\0' &&
        kov_replaceFileA(fileName, text.data(), text.size()) == 1) {
        return 1;
    }
    if (alternativeFileName != nullptr && *alternativeFileName != '\0') {
        const std::filesystem::path folder =
            std::filesystem::path(alternativeFileName).parent_path();
        std::error_code ignored;
        if (!folder.empty()) {
            // Missing parent folders are created, and their errors are ignored: a failed write
            // still reports 0 through kov_replaceFileA.
            std::filesystem::create_directories(folder, ignored);
        }
        if (kov_replaceFileA(alternativeFileName, text.data(), text.size()) == 1) {
            return 2;
        }
    }
    return 0;
}
