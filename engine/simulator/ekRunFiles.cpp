// The files of a run in its output folder.
#include "ekRunFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

#include "ekFormat.h"
#include "ekHelpers.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Every name a run gives a file of its own in the output folder: the log
// and exchange file, the device summary, the results (ekResultPaths.cpp,
// ekResultSweep.cpp, ekResultDist.cpp, ekResultProfiles.cpp,
// ekSaveInput.cpp, ekPhotovoltaic.cpp, ekPhotocurrent.cpp) and the input
// copies (ekInputCopies.cpp). '#' stands for a number of 1 to 9 digits.
constexpr const char* RUN_NAMES[] = {
    "simulog.txt",
    "simulcomm.txt",
    "simuldevice.txt",
    "simulout_jv.txt",
    "simulout_cv.txt",
    "simulout_qw.txt",
    "simulout_dist_#.txt",
    "simulout_mesh.txt",
    "simulout_initialguess.txt",
    "simulout_flux.txt",
    "simulout_charge.txt",
    "simulout_potential.txt",
    "simulout_potentialeqm.txt",
    "simulout_photovoltaic.txt",
    "simulout_photocurrent.txt",
    "simulout_input.txt",
    "simulinput.kovra",
    "simulinput_mobility_layer#.lua",
    "simulinput_bandgap_layer#.lua",
    "simulinput_doping_layer#.lua",
    "simulinput_trap_layer#.lua",
    "simulinput_permittivity_layer#.lua",
    "simulinput_recombination_layer#.lua",
    "simulinput_index_layer#.lua",
    "simulinput_lattice_layer#.lua",
    "simulinput_index_layer#.nk",
    "simulinput_anodeindex.lua",
    "simulinput_cathodeindex.lua",
    "simulinput_bias.txt",
    "simulinput_light.txt",
    "simulinput_mesh.txt",
    "simulinput_guess.txt",
};
// A '#' in a pattern takes 1 to 9 digits, so "simulout_dist_1234567890.txt", with 10 digits, is
// not a run name.
constexpr size_t NUMBER_DIGITS_MAX = 9;
// Header line of the record; readRecord skips lines that start with '#', so reading never takes it
// for an entry.
constexpr const char* RECORD_FIRST_LINE = "# Kovra run files: device inode name";

// One pointer for the whole process, set through setActive; the destructor clears it when it
// points at the object being destroyed.
ekRunFiles* activeFiles = nullptr;

// Whether name is pattern with '#' read as 1 to 9 digits.
bool matches(const std::string& name, const char* pattern)
{
    const char* hash = std::strchr(pattern, '#');
    if (hash == nullptr) {
        return name == pattern;
    }
    // For "simulout_dist_#.txt", head is 14 ("simulout_dist_") and tail is 4 (".txt"). The name
    // "simulout_dist_12.txt" (20 characters) then leaves 20 - 14 - 4 = 2 digits.
    const size_t head = static_cast<size_t>(hash - pattern);
    const size_t tail = std::strlen(hash + 1);
    // The size test asks for at least one character between head and tail, so the head and tail
    // checks cannot overlap, and "simulout_dist_.txt" is refused.
    if (name.size() < head + 1 + tail || name.compare(0, head, pattern, head) != 0 ||
        name.compare(name.size() - tail, tail, hash + 1) != 0) {
        return false;
    }
    const size_t digits = name.size() - head - tail;
    return digits <= NUMBER_DIGITS_MAX &&
           std::all_of(name.begin() + static_cast<long>(head),
                       name.begin() + static_cast<long>(head + digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The file a temporary of the safe replace stands for; empty for any
// other name.
std::string temporaryOf(const char* entry)
{
    // A nonzero answer is read as the target's name having been written into the buffer. Zero
    // gives an empty string, which callers treat as "not a temporary".
    char name[1024] = "";
    return kov_temporaryTargetA(entry, name, sizeof name) != 0 ? std::string(name) : std::string();
}

}  // namespace

bool ekRunFiles::isRunName(const std::string& name)
{
    // A name counts when any one pattern matches it; patterns without '#' must match in full.
    return std::any_of(std::begin(RUN_NAMES), std::end(RUN_NAMES),
                       [&name](const char* pattern) { return matches(name, pattern); });
}

bool ekRunFiles::isModuleCopyName(const std::string& name)
{
    // What require loads below a module folder: folders and a file of
    // letters, digits, '_' and '-', the file ending in ".lua".
    constexpr size_t SUFFIX = 4;
    // ".lua" alone and names ending in anything else are refused before the loop.
    if (name.size() <= SUFFIX || name.compare(name.size() - SUFFIX, SUFFIX, ".lua") != 0) {
        return false;
    }
    bool segmentStart = true;
    // Only the characters before the ".lua" suffix are checked. A '.' there is refused, so
    // "../x.lua" and "a.b.lua" never count.
    for (size_t i = 0; i + SUFFIX < name.size(); ++i) {
        const char c = name[i];
        if (c == '/') {
            if (segmentStart) {
                return false;  // "/x.lua", "a//b.lua"
            }
            segmentStart = true;
            continue;
        }
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
        segmentStart = false;
    }
    // False when the part before ".lua" ends in '/', as in "sub/.lua", since the last segment
    // would be empty.
    return !segmentStart;
}

ekRunFiles::ekRunFiles(std::string folder) : dir(std::move(folder))
{
    // The folder is normalized and ends in '/', so nameOf can compare prefixes and "dir + name"
    // gives a full path.
    kov_normalizeSeparatorsA(dir.data());
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    // The record is read here so that whyNotOurs and the removals can use it from the first call.
    readRecord();
}

ekRunFiles::~ekRunFiles()
{
    // Replacements still pending are given up, so a set destroyed without commit leaves the
    // earlier files as they were.
    abandon();
    if (activeFiles == this) {
        activeFiles = nullptr;
    }
}

ekRunFiles* ekRunFiles::active() { return activeFiles; }

void ekRunFiles::setActive(ekRunFiles* files) { activeFiles = files; }

std::string ekRunFiles::nameOf(const std::string& path) const
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    // The path must be strictly longer than the folder: with dir "/out/", "/out/simulout_jv.txt"
    // gives "simulout_jv.txt", while "/out/" itself and any path outside the folder give empty.
    if (dir.empty() || text.size() <= dir.size() || text.compare(0, dir.size(), dir) != 0) {
        return {};
    }
    return text.substr(dir.size());
}

void ekRunFiles::readRecord()
{
    std::string text;
    // With no record, an unreadable record, or one over the 16 MiB limit, recorded stays empty,
    // and only run names count as files runs made.
    if (!kov_readWholeFileW(kov_toWide(dir + RECORD_NAME).c_str(), 16 * 1024 * 1024, &text,
                            nullptr)) {
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        Identity id;
        std::string name;
        // Only a run's own names and the module copies runs make: a record
        // written by hand (or by anyone who may write in the folder) never
        // makes a run remove or replace another file.
        if (fields >> id.device >> id.inode && std::getline(fields >> std::ws, name) &&
            (isRunName(name) || isModuleCopyName(name))) {
            // The name is the rest of the line after the two numbers. Repeated names are all kept,
            // and whyNotOurs accepts a file matching any one of them.
            recorded.emplace_back(name, id);
        }
    }
}

void ekRunFiles::writeRecord(const std::vector<std::pair<std::string, Identity>>& entries) const
{
    std::string text = std::string(RECORD_FIRST_LINE) + "\n";
    for (const auto& [name, id] : entries) {
        // Each line is "device inode name", the order readRecord parses.
        text += std::to_string(id.device) + " " + std::to_string(id.inode) + " " + name + "\n";
    }
    // Not kept is no fault of the run: the next run then takes the files
    // under other names than its own for the user's and leaves them.
    kov_Replacement* record = kov_replaceBeginA((dir + RECORD_NAME).c_str(), KOV_REPLACE_LINK);
    // If the replacement cannot begin, the earlier record stays on disk unchanged.
    if (record == nullptr) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), kov_replaceStream(record));
    kov_replaceCommit(record);
}

void ekRunFiles::addInput(const std::string& path)
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    struct stat info {};
    // stat follows links, so an input reached through a link is recorded as the file it leads to.
    // A path that cannot be stat'ed adds nothing.
    if (!text.empty() && ::stat(text.c_str(), &info) == 0) {
        inputs.push_back({static_cast<unsigned long long>(info.st_dev),
                          static_cast<unsigned long long>(info.st_ino)});
    }
}

bool ekRunFiles::isInput(const std::string& path) const
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    struct stat info {};
    if (text.empty() || ::stat(text.c_str(), &info) != 0) {
        return false;
    }
    // Compared by device and inode, so the same file reached under another path or through a link
    // is still found.
    const Identity id{static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino)};
    return std::find(inputs.begin(), inputs.end(), id) != inputs.end();
}

std::string ekRunFiles::whyNotOurs(const std::string& path) const
{
    // A path outside the folder is never refused here.
    const std::string name = nameOf(path);
    if (name.empty()) {
        return {};
    }
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    struct stat info {};
    // lstat examines a link itself rather than its target. A name with nothing under it is free.
    if (::lstat(text.c_str(), &info) != 0) {
        return {};  // a free name
    }
    // Inputs are checked before run names, so a device file named "simulinput.kovra" in the output
    // folder is refused even though the name is a run's own.
    if (isInput(text)) {
        return "it is a file this run reads";
    }
    if (isRunName(name)) {
        // A link planted under a run's name is replaced, never followed.
        return {};
    }
    // Reached only for names that are not a run's own.
    if (S_ISLNK(info.st_mode)) {
        return "it is a link no run made";
    }
    const Identity id{static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino)};
    // Both the name and the identity must match a record entry. If the user put another file under
    // a recorded name, its inode differs and the file is refused.
    for (const auto& [recordedName, recordedId] : recorded) {
        if (recordedName == name && recordedId == id) {
            return {};
        }
    }
    return "it is a file no run made";
}

void ekRunFiles::hold(kov_Replacement* sealed, const std::string& path)
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    // pending holds the replacement until commit or abandon hands it back to the library.
    pending.emplace_back(sealed, text);
}

bool ekRunFiles::isHeld(const std::string& path) const
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    // Matched by the normalized string, not by file identity.
    for (const auto& held : pending) {
        if (held.second == text) {
            return true;
        }
    }
    return false;
}

void ekRunFiles::addInPlace(const std::string& path)
{
    std::string text = path;
    kov_normalizeSeparatorsA(text.data());
    // Paths here are spared by removeEarlierFiles and added to the record by commit.
    inPlace.push_back(text);
}

int ekRunFiles::removeStaleTemporaries() const
{
    int removed = 0;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) {
        return 0;
    }
    std::vector<std::string> stale;
    // Names are gathered first and unlinked only after the directory is closed, so the listing is
    // not changed while it is read.
    while (const dirent* entry = ::readdir(folder)) {
        const std::string of = temporaryOf(entry->d_name);
        // A temporary is stale when the file it stands for is a run name or any recorded name.
        bool ours = !of.empty() && isRunName(of);
        for (const auto& [name, id] : recorded) {
            ours = ours || (!of.empty() && name == of);
        }
        if (ours) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    for (const std::string& entry : stale) {
        struct stat info {};
        const std::string path = dir + entry;
        // Only regular files are removed; a link or folder that looks like a temporary stays.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

void ekRunFiles::removeEarlierFiles(const std::vector<std::string>& written, nuSigma* sigma) const
{
    std::vector<std::string> candidates;
    // Candidates are the run-named entries directly in the folder, plus recorded module copies,
    // which may lie in subfolders.
    if (DIR* folder = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (isRunName(entry->d_name)) {
                candidates.emplace_back(entry->d_name);
            }
        }
        ::closedir(folder);
    }
    for (const auto& [name, id] : recorded) {
        if (!isRunName(name)) {
            candidates.push_back(name);
        }
    }
    for (const std::string& name : candidates) {
        const std::string path = dir + name;
        // Skipped: files this run just put in place, files it writes in place, and anything
        // whyNotOurs refuses, such as inputs or module files whose identity no longer matches the
        // record.
        if (std::find(written.begin(), written.end(), path) != written.end() ||
            std::find(inPlace.begin(), inPlace.end(), path) != inPlace.end() ||
            !whyNotOurs(path).empty()) {
            continue;
        }
        struct stat info {};
        // Folders and other non-regular entries are never removed; links under run names are.
        if (::lstat(path.c_str(), &info) != 0 ||
            !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            continue;
        }
        if (S_ISREG(info.st_mode) && kov_isReadOnlyA(path.c_str()) != 0) {
            // The user made it read-only: it is theirs to keep.
            sigma->update(ek_format(L"[WARNING] \"%ls\" of an earlier run is read-only: it is "
                                    L"kept beside this run's files\n",
                                    kov_toWide(path).c_str())
                              .c_str(),
                          2);
            ek_resetSigma(sigma);
            continue;
        }
        ::unlink(path.c_str());
    }
}

bool ekRunFiles::commit(nuSigma* sigma)
{
    bool ok = true;
    std::vector<std::string> written;
    // Reserved first: short of memory, nothing is in place yet and the
    // pending files can still be given up whole.
    written.reserve(pending.size());
    std::vector<std::pair<kov_Replacement*, std::string>> renames;
    // Swapping empties pending at once, so a later abandon or the destructor never touches
    // replacements already handed to commit.
    renames.swap(pending);
    for (auto& [replacement, path] : renames) {
        char reason[512] = "";
        kov_Replacement* taken = replacement;
        replacement = nullptr;  // freed by the commit, whatever it answers
        // Nonzero is success. A failure marks the output lost and is reported, but the other files
        // are still committed.
        if (kov_replaceCommit(taken, reason, sizeof reason) != 0) {
            written.push_back(std::move(path));
        } else {
            ok = false;
            sigma->outputLost = true;
            sigma->error(L"cannot put \"" + kov_toWide(path) + L"\" in place: " +
                         kov_toWide(reason));
        }
    }
    // A run that put nothing in place removes nothing of the earlier run.
    if (!written.empty()) {
        removeEarlierFiles(written, sigma);
    }

    // The record: what stands now of what runs made here.
    std::vector<std::pair<std::string, Identity>> entries;
    // Only regular files inside the folder enter the record, each name once. Because entries are
    // deduplicated by name, the first path added under a name wins.
    const auto add = [&entries, this](const std::string& path, const Identity* expected) {
        const std::string name = nameOf(path);
        struct stat info {};
        if (name.empty() || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            return;
        }
        const Identity id{static_cast<unsigned long long>(info.st_dev),
                          static_cast<unsigned long long>(info.st_ino)};
        if ((expected != nullptr && !(*expected == id)) ||
            std::any_of(entries.begin(), entries.end(),
                        [&name](const auto& entry) { return entry.first == name; })) {
            return;
        }
        entries.emplace_back(name, id);
    };
    // Written and in-place files go first, so their current identities take a name before any
    // older recorded identity for it.
    for (const std::string& path : written) {
        add(path, nullptr);
    }
    for (const std::string& path : inPlace) {
        add(path, nullptr);
    }
    // Recorded files that were removed, or replaced by another file (a different identity), drop
    // out of the record.
    for (const auto& [name, id] : recorded) {
        add(dir + name, &id);
    }
    // The record is written even when some commits failed, so files that did go into place stay
    // known as runs' own.
    writeRecord(entries);
    return ok;
}

void ekRunFiles::abandon()
{
    for (auto& [replacement, path] : pending) {
        // Each pending replacement is given up; clearing the list makes a second abandon do
        // nothing.
        kov_replaceAbandon(replacement);
    }
    pending.clear();
}
