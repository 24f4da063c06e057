// The rule for the name of a run's output folder, shared by the device-file
// reader (which makes a missing folder) and the run (which locks and fills
// it): a folder the rule refuses is neither made nor given any file.
#pragma once

#include <string>

namespace ekOutputFolder {

// Characters of a folder name as written.
constexpr size_t LENGTH_MIN = 3, LENGTH_MAX = 990;

// Whether folder may hold a run's files: 3 to 990 characters, and not the
// root of the file system however written ("/", "//", "/./").
bool isValidName(const std::wstring& folder);

// Why a file or folder could not be made in a folder, from the system's
// error number, in the user's terms: a folder that exists but takes no new
// files (a system folder such as /proc answers "No such file or
// directory") is named as such.
std::wstring whyNotMade(int error);

// Makes the folder with the folders above it when it does not exist
// ('\' and '/' both separate folders); empty when it exists then, else
// why not. Nothing else of the folder, nor its mode, is touched.
std::wstring make(const std::wstring& folder);

// Empty when a file can be made in the existing folder; else why not. A
// probe file is made and removed at once.
std::wstring whyNoFiles(const std::wstring& folder);

}  // namespace ekOutputFolder
