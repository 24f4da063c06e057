// The settings' list of recently used device files: most recent first,
// without gaps, each entry a path of at most 1023 bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

constexpr int RECENT_FILES_COUNT = 12;
constexpr int RECENT_FILE_PATH_SIZE = 1024;

using RecentFileList = char[RECENT_FILES_COUNT][RECENT_FILE_PATH_SIZE];
using RecentFileExists = std::function<bool(const char* path)>;

// Puts an existing file at the front. A path already in the list moves to
// the front; otherwise the entries up to the first empty or vanished one
// (or all twelve) move down one place, dropping that one. A file that does
// not exist changes nothing.
void RecentFiles_add(RecentFileList& list, const char* path, const RecentFileExists& exists);

// Keeps the entries that name existing files, in their order, at the front
// and clears the rest; returns how many stayed.
int RecentFiles_prune(RecentFileList& list, const RecentFileExists& exists);

// The menu titles of a list of paths: each file's name, and where two or
// more entries share a name, the name followed by as many of its last
// folders as tell them apart ("eq3.kovra (.../cellA/runs)"), or by its
// whole folder when nothing shorter does.
std::vector<std::string> RecentFiles_titles(const std::vector<std::string>& paths);
// The titles of a list's entries at their places; an empty or vanished
// entry, which is not shown, gets an empty title and tells no file apart.
std::vector<std::string> RecentFiles_listTitles(const RecentFileList& list,
                                                const RecentFileExists& exists);
