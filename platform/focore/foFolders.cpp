// Output and application folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "focore.h"
#include "kovbase.h"

namespace {

// Undated names are "<stem>_out"; dated ones are the stem, an underscore and the local time as
// eight digits, underscore, six digits.
std::string folderName(const std::string& stem, bool dated)
{
    if (!dated) {
        return stem + "_out";
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return stem + "_" + stamp;
}

// The folder, made when missing; its mode is the user's and stays as it is:
// a folder the program may not write in is refused, never made writable.
bool makeWritableFolder(const std::string& folder)
{
    // An existing entry is accepted here and checked below.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;  // a file of that name is in the way
    }
    // Needs both write and search permission to the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A null out is no request and succeeds; text too long for FO_PATH_SIZE leaves out empty and
// fails.
bool copyOut(wchar_t* out, const std::wstring& text)
{
    if (out == nullptr) {
        return true;
    }
    if (text.size() + 1 > FO_PATH_SIZE) {
        out[0] = L'\0';
        return false;
    }
    kov_copyW(out, FO_PATH_SIZE, text.c_str());
    return true;
}

}  // namespace

// Puts the folder beside the input, named after its stem: "data/run.txt" gives "data/run_out/",
// secondOut "run_out" and logPathOut "data/run_out/" plus logName. All outputs are cleared first.
bool fo_createOutputDir(const char* inputPath, const wchar_t* logName, wchar_t* folderOut,
                        wchar_t* secondOut, wchar_t* logPathOut, bool dated)
{
    for (wchar_t* out : {folderOut, secondOut, logPathOut}) {
        if (out != nullptr) {
            out[0] = L'\0';
        }
    }
    if (inputPath == nullptr || inputPath[0] == '\0') {
        return false;
    }
    std::string path = inputPath;
    kov_normalizeSeparatorsA(path.data());
    const size_t slash = path.rfind('/');
    std::string parent;
    std::string file;
    if (slash == std::string::npos) {
        char current[FO_PATH_SIZE];
        if (kov_getCurrentDir(current, sizeof current) == 0) {
            return false;
        }
        parent = current;
        file = path;
    } else {
        parent = path.substr(0, slash + 1);
        file = path.substr(slash + 1);
    }
    const size_t dot = file.rfind('.');
    // dot > 0 keeps a leading-dot name such as ".cfg" whole as its stem.
    const std::string stem = dot != std::string::npos && dot > 0 ? file.substr(0, dot) : file;
    if (stem.empty()) {
        return false;  // no file name to name the folder after
    }
    const std::string name = folderName(stem, dated);
    const std::string folder = parent + name + "/";
    const std::wstring wideFolder = kov_toWide(folder);
    if (!copyOut(folderOut, wideFolder)) {
        return false;  // too long: no usable folder
    }
    if (!makeWritableFolder(folder)) {
        return false;  // folderOut tells which folder failed
    }
    std::wstring logPath;
    if (logName != nullptr && logName[0] != L'\0') {
        logPath = wideFolder + logName;
    }
    // Without a log name logPathOut stays empty, yet the call succeeds.
    return copyOut(secondOut, kov_toWide(name)) && copyOut(logPathOut, logPath);
}

// first gets the application folder, second that folder plus "etc/"; neither is written if the
// longer one would not fit.
bool fo_getAppDirA(char* first, char* second)
{
    char folder[FO_PATH_SIZE];
    if (kov_getAppDirA(folder, sizeof folder) == 0) {
        return false;
    }
    const std::string data = std::string(folder) + "etc/";
    if (data.size() + 1 > FO_PATH_SIZE) {
        return false;
    }
    kov_copyA(first, FO_PATH_SIZE, folder);
    kov_copyA(second, FO_PATH_SIZE, data.c_str());
    return true;
}
