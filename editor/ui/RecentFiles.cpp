/*
 * Keeps a fixed table of twelve path slots, most recent first, and builds menu titles for it.
 * Whether a file exists is always asked through the caller's callback, so these functions never
 * look at the disk themselves. RecentFiles_add and RecentFiles_prune only move whole slots, and an
 * empty slot starts with a NUL byte. RecentFiles_listTitles turns empty or vanished slots into
 * empty paths before RecentFiles_titles, so the titles stay aligned with the slots and those
 * places never take part in telling names apart.
 */
#include "RecentFiles.h"

#include <cstring>

#include "kovbase.h"

namespace {

void copyPath(char* target, const char* source)
{
    kov_copyA(target, RECENT_FILE_PATH_SIZE, source);
}

// Entries 0..last-1 move one place down (onto 1..last), dropping entry last.
void shiftDown(RecentFileList& list, int last)
{
    // The loop runs downward so each slot is copied before it is overwritten; with last = 2, slot
    // 2 takes slot 1, then slot 1 takes slot 0. With last = 0 nothing moves.
    for (int i = last; i > 0; --i) {
        std::memcpy(list[i], list[i - 1], RECENT_FILE_PATH_SIZE);
    }
}

}  // namespace

void RecentFiles_add(RecentFileList& list, const char* path, const RecentFileExists& exists)
{
    if (path == nullptr || *path == '\0' || !exists(path)) {
        return;
    }
    // The comparison and the final copy use this local copy, which is made before the list is
    // altered, so the shifting below never changes the text being stored.
    char entry[RECENT_FILE_PATH_SIZE];
    copyPath(entry, path);
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
        if (std::strcmp(list[i], entry) == 0) {
            // An entry already at slot 0 is left as it is; one found at slot 3 is dropped by
            // shifting slots 0..2 onto 1..3, and the path then takes slot 0, so no duplicate
            // remains.
            if (i > 0) {
                shiftDown(list, i);
                copyPath(list[0], entry);
            }
            return;
        }
    }
    // The default of 11 drops the oldest entry of a full list; a vanished entry at slot 4 is
    // overwritten instead, leaving slots 5..11 untouched.
    int stop = RECENT_FILES_COUNT - 1;
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
        if (list[i][0] == '\0' || !exists(list[i])) {
            stop = i;
            break;
        }
    }
    shiftDown(list, stop);
    copyPath(list[0], entry);
}

int RecentFiles_prune(RecentFileList& list, const RecentFileExists& exists)
{
    int kept = 0;
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
        if (list[i][0] != '\0' && exists(list[i])) {
            // kept never exceeds i, so moving an entry forward never overwrites one that has not
            // been read yet.
            if (kept != i) {
                std::memcpy(list[kept], list[i], RECENT_FILE_PATH_SIZE);
            }
            ++kept;
        }
    }
    for (int i = kept; i < RECENT_FILES_COUNT; ++i) {
        std::memset(list[i], 0, RECENT_FILE_PATH_SIZE);
    }
    return kept;
}

namespace {

// The parts of a path between its separators ('/' or '\\').
std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The last depth folders of a path (its name not counted), joined by '/',
// and whether they are all of its folders.
std::string lastFolders(const std::vector<std::string>& parts, size_t depth, bool* whole)
{
    // pathParts always yields at least one part, so folders cannot underflow; "a/b/c.kovra" has
    // two folders, and depth 1 gives "b".
    const size_t folders = parts.size() - 1;
    const size_t taken = depth < folders ? depth : folders;
    *whole = taken == folders;
    std::string text;
    for (size_t i = folders - taken; i < folders; ++i) {
        text += (text.empty() ? "" : "/") + parts[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> RecentFiles_titles(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> parts;
    for (const std::string& path : paths) {
        parts.push_back(pathParts(path));
    }
    std::vector<std::string> titles;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& name = parts[i].back();
        if (paths[i].empty()) {
            titles.emplace_back();  // an empty place names no file
            continue;
        }
        std::vector<size_t> same;
        for (size_t j = 0; j < paths.size(); ++j) {
            if (j != i && !paths[j].empty() && parts[j].back() == name) {
                same.push_back(j);
            }
        }
        if (same.empty()) {
            titles.push_back(name);
            continue;
        }
        // The fewest last folders that no entry of the same name shares.
        std::string folders;
        bool whole = false;
        // The loop always ends: once depth reaches the folder count, whole becomes true.
        for (size_t depth = 1;; ++depth) {
            folders = lastFolders(parts[i], depth, &whole);
            bool distinct = true;
            for (size_t j : same) {
                bool otherWhole = false;
                if (lastFolders(parts[j], depth, &otherWhole) == folders) {
                    distinct = false;
                }
            }
            if (distinct || whole) {
                break;
            }
        }
        // cut - 1 drops the separator before the name, so "/runs/eq3.kovra" gives "eq3.kovra
        // (/runs)", and "/eq3.kovra" keeps its "/".
        if (whole) {
            // The whole folder as the path writes it.
            const size_t cut = paths[i].size() - name.size();
            folders = paths[i].substr(0, cut > 0 ? cut - 1 : 0);
            titles.push_back(name + " (" + (folders.empty() ? paths[i].substr(0, cut) : folders) +
                             ")");
        } else {
            // For "x/cellA/runs/eq3.kovra" beside "y/cellB/runs/eq3.kovra", depth 1 gives "runs"
            // for both, and depth 2 tells them apart: "eq3.kovra (.../cellA/runs)".
            titles.push_back(name + " (.../" + folders + ")");
        }
    }
    return titles;
}

std::vector<std::string> RecentFiles_listTitles(const RecentFileList& list,
                                                const RecentFileExists& exists)
{
    std::vector<std::string> paths;
    for (const char* path : list) {
        paths.emplace_back(path[0] != '\0' && exists(path) ? path : "");
    }
    return RecentFiles_titles(paths);
}
