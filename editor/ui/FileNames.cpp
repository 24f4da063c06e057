/*
 * Splits a path into folder, file name and stem around its last '/' or '\', and builds the
 * editor's name rules on those pieces. The rules cover extension tests, the name a save is written
 * to, resolving a folder against the device file's folder, the output-folder label and a quoted
 * tool command. Every function is a standalone string function with no shared state. The folder
 * part keeps its trailing separator, so callers can append a name to it directly.
 */
#include "FileNames.h"

#include <strings.h>

namespace {

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string FileNames_folder(const std::string& path)
{
    size_t cut = lastSeparator(path);
    // Keeping cut + 1 keeps the separator: "a/b/c.kovra" gives "a/b/", while a bare "c.kovra"
    // gives an empty string.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNames_fileName(const std::string& path)
{
    size_t cut = lastSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FileNames_stem(const std::string& path)
{
    std::string name = FileNames_fileName(path);
    size_t dot = name.rfind('.');
    // A dot at position 0 keeps a leading-dot name such as ".hidden" whole instead of reducing it
    // to an empty stem.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool FileNames_hasKovraExtension(const std::string& path)
{
    std::string name = FileNames_fileName(path);
    static const std::string ending = ".kovra";
    // The strict ">" means a name that is only ".kovra" does not count; strcasecmp compares just
    // the last six characters, so "CELL.KOVRA" matches.
    return name.size() > ending.size() &&
           strcasecmp(name.c_str() + name.size() - ending.size(), ending.c_str()) == 0;
}

bool FileNames_endsWithAny(const std::string& path, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings) {
        std::string e(ending);
        // The size check comes first so that path.size() - e.size() cannot wrap around; the
        // comparison runs over the whole path, not only the file name.
        if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) {
            return true;
        }
    }
    return false;
}

bool FileNames_namesLua(const std::string& path) { return FileNames_endsWithAny(path, {".lua"}); }

std::string FileNames_saveName(const std::string& chosen)
{
    std::string name = FileNames_fileName(chosen);
    // The first dot of the file name decides this. "mesh" and "cell." get ".kovra", and so does
    // "a.b" (three characters). "run.k" has five characters and a dot before its last one, so it
    // is kept as chosen.
    size_t dot = name.find('.');
    bool dotBeforeLast = dot != std::string::npos && dot + 1 < name.size();
    if (!dotBeforeLast || name.size() <= 4) {
        return chosen + ".kovra";
    }
    return chosen;
}

std::string FileNames_folderBesideDocument(const std::string& folder,
                                           const std::string& documentFile)
{
    const std::string base = FileNames_folder(documentFile);
    // Empty or absolute folders, and a document without a folder part, come back unchanged.
    if (folder.empty() || base.empty() || folder[0] == '/' || folder[0] == '\\') {
        return folder;
    }
    if (folder == "." || folder == "./" || folder == ".\\") {
        return base;
    }
    // The size > 2 test leaves a bare "./" to the case above, so "./out" beside "/d/cell.kovra"
    // becomes "/d/out".
    const bool dotted =
        folder.size() > 2 && folder[0] == '.' && (folder[1] == '/' || folder[1] == '\\');
    return base + (dotted ? folder.substr(2) : folder);
}

std::string FileNames_outputFolderText(const std::string& outDir, bool outDirExists,
                                       const std::string& documentFile, bool documentExists)
{
    std::string text = "Output Directory: ";
    if (!outDir.empty() && outDirExists) {
        return text + outDir;
    }
    std::string folder = FileNames_folder(documentFile);
    if (documentExists && !folder.empty()) {
        // For example, "/d/cell.kovra" yields "Output Directory: /d/cell_out".
        return text + folder + FileNames_stem(documentFile) + "_out";
    }
    return text + "automatically set";
}

std::string FileNames_toolCommand(const std::string& binDir, const std::string& program,
                                  size_t size)
{
    if (binDir.empty() || program.empty()) {
        return {};
    }
    std::string command = "\"" + binDir + program + "\"";
    // One byte is reserved for the terminator, so with the default size of 1024 the quoted command
    // may be at most 1023 characters.
    return command.size() + 1 > size ? std::string() : command;
}
