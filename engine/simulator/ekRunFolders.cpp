// Folders of a run.
#include "ekRunFolders.h"
#include "ekOutputFolder.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ekFormat.h"
#include "focore.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

constexpr const wchar_t* LOG_NAME = L"simulog.txt";
// The lock of a run in its output folder; hidden, as it holds nothing.
constexpr const char* LOCK_NAME = ".simulock";
constexpr size_t INPUT_MIN = 2, INPUT_MAX = 1021;

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring withSeparator(std::wstring folder)
{
    if (!folder.empty() && !isSeparator(folder.back())) {
        folder += L'/';
    }
    return folder;
}

// A folder given relative to the current one ("d/", "./") as a full path:
// the output folder and the paths built on it must not depend on a short
// relative text (which the path checks refuse) or on the current folder
// staying the same.
std::wstring absoluteFolder(std::wstring folder)
{
    // A drive letter ("C:\\cells\\") marks a full path of a file made elsewhere.
    if (isSeparator(folder.front()) || (folder.size() >= 2 && folder[1] == L':')) {
        return folder;
    }
    while (folder.size() >= 2 && folder[0] == L'.' && isSeparator(folder[1])) {
        folder.erase(0, 2);
    }
    char current[FO_PATH_SIZE];
    if (kov_getCurrentDir(current, sizeof current) == 0) {
        return folder;
    }
    return withSeparator(kov_toWide(current)) + folder;
}

}  // namespace

std::wstring ek_inputFolder(const wchar_t* input)
{
    const size_t length = input != nullptr ? std::wcslen(input) : 0;
    if (length < INPUT_MIN || length > INPUT_MAX) {
        return {};
    }
    // The first character is not looked at: a separator there would make
    // the root the folder, which is not a folder a device file is given by.
    for (size_t i = length - 1; i >= 1; --i) {
        if (isSeparator(input[i])) {
            return absoluteFolder(std::wstring(input, i + 1));
        }
    }
    return {};
}

bool ek_outputFolder(const wchar_t* input, const std::wstring& inputFolder, nuParam* param,
                     nuSigma* sigma, std::wstring* folder, std::wstring* log)
{
    const std::wstring wanted = param->outDir;
    if (wanted == L".") {
        // The device file's folder; a bare file name lives in the current one.
        if (!inputFolder.empty()) {
            param->setOutDir(inputFolder.c_str());
        } else {
            const size_t length = input != nullptr ? std::wcslen(input) : 0;
            char current[FO_PATH_SIZE];
            if (length >= INPUT_MIN && length <= INPUT_MAX &&
                kov_getCurrentDir(current, sizeof current) != 0) {
                param->setOutDir(kov_toWide(current).c_str());
            }
        }
        // A folder that could not be found stays ".", which the path set-up
        // refuses with its own message.
        *folder = param->outDir == std::wstring(L".") ? std::wstring(param->outDir)
                                                      : withSeparator(param->outDir);
        *log = withSeparator(*folder) + LOG_NAME;
        const std::wstring why =
            *folder == L"." ? std::wstring() : ekOutputFolder::whyNoFiles(*folder);
        if (!why.empty()) {
            sigma->error(ek_format(L"cannot make the output files in %ls (%ls)", folder->c_str(),
                                   why.c_str()));
            return false;
        }
        return true;
    }
    if (!wanted.empty() && kov_dirExistsW(wanted.c_str()) != 0) {
        *folder = withSeparator(absoluteFolder(wanted));
        *log = *folder + LOG_NAME;
        return true;
    }

    // A folder of its own beside the device file.
    char path[FO_PATH_SIZE];
    kov_wideToUtf8(path, sizeof path, input);
    std::string inputPath = path;
    if (inputPath.find_first_of("/\\") == std::string::npos) {
        char current[FO_PATH_SIZE];
        if (kov_getCurrentDir(current, sizeof current) != 0) {
            inputPath = std::string(current) + inputPath;
        }
    }
    if (inputPath.size() > FO_PATH_SIZE - 1) {
        inputPath.clear();
    }
    wchar_t made[FO_PATH_SIZE] = {};
    wchar_t name[FO_PATH_SIZE] = {};
    wchar_t madeLog[FO_PATH_SIZE] = {};
    const bool ok =
        fo_createOutputDir(inputPath.c_str(), LOG_NAME, made, name, madeLog, param->outDirDate);
    // The folder made for the run gets the checks of a folder the file
    // names (Command.OutDir), with the same words; it is never made
    // writable behind the user's back: a read-only one is refused.
    if (made[0] == L'\0') {
        sigma->error(L"invalid output directory");
        return false;
    }
    if (!ekOutputFolder::isValidName(made)) {
        sigma->error(ek_format(L"invalid output directory %ls (the root folder and names of "
                               L"more than %d characters are refused)",
                               made, static_cast<int>(ekOutputFolder::LENGTH_MAX)));
        return false;
    }
    std::wstring why = ok ? std::wstring() : ekOutputFolder::make(made);
    if (!why.empty()) {
        sigma->error(ek_format(L"cannot make the output folder %ls (%ls)", made, why.c_str()));
        return false;
    }
    why = ekOutputFolder::whyNoFiles(made);
    if (!why.empty()) {
        sigma->error(ek_format(L"cannot make the output files in %ls (%ls)", made, why.c_str()));
        return false;
    }
    *folder = made;
    *log = madeLog;
    return true;
}

int ek_lockOutputFolder(const std::wstring& folder, nuSigma* sigma)
{
    std::string path = kov_toUtf8(withSeparator(folder));
    kov_normalizeSeparatorsA(path.data());
    path += LOCK_NAME;
    int lock = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock < 0 && (errno == EACCES || errno == EPERM)) {
        // The lock file of another user in a folder both may write: a lock
        // needs no write access to its file, so the run locks it as it
        // stands (a regular file only; no FIFO is waited for).
        const int error = errno;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            lock = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat opened {};
            if (lock >= 0 && (::fstat(lock, &opened) != 0 || !S_ISREG(opened.st_mode))) {
                ::close(lock);
                lock = -1;
            }
            if (lock < 0) {
                sigma->error(L"cannot lock the output directory \"" + folder +
                             L"\": its lock file \"" + kov_toWide(path) + L"\" belongs to user " +
                             std::to_wstring(info.st_uid) +
                             L" and this user may neither write nor read it (its owner may "
                             L"remove it, or give the run another Command.OutDir)");
                return -1;
            }
        } else {
            errno = error;
        }
    }
    if (lock < 0) {
        sigma->error(L"cannot lock the output directory \"" + folder + L"\": " +
                     ekOutputFolder::whyNotMade(errno));
        return -1;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        sigma->error(L"the output directory \"" + folder + L"\" is in use by another run");
        return -1;
    }
    return lock;
}

void ek_unlockOutputFolder(int& lock)
{
    if (lock >= 0) {
        ::close(lock);  // releases the lock
        lock = -1;
    }
}
