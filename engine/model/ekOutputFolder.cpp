#include "ekOutputFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kovbase.h"

namespace ekOutputFolder {

namespace {

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Nothing but separators and "." components: the root, which a run would
// fill with its files beside the system's own.
bool isRoot(const std::wstring& folder)
{
    std::wstring collapsed;
    for (wchar_t c : folder) {
        const wchar_t d = isSeparator(c) ? L'/' : c;
        if (!(d == L'/' && !collapsed.empty() && collapsed.back() == L'/')) {
            collapsed += d;
        }
    }
    // As the bytes of the file system: a name of any characters, even those
    // no encoding holds, is compared without a conversion that could fail.
    return std::filesystem::path(kov_toUtf8(collapsed)).lexically_normal() ==
           std::filesystem::path("/");
}

// The first component of path that is a link to nothing, with what it
// points to: the folder cannot be made through it, and "a file stands
// there" would send the user looking for a file (empty: none).
std::wstring brokenLinkOnPath(const std::string& path)
{
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        struct stat own {};
        struct stat target {};
        if (!prefix.empty() && ::lstat(prefix.c_str(), &own) == 0 && S_ISLNK(own.st_mode) &&
            ::stat(prefix.c_str(), &target) != 0) {
            std::error_code error;
            const std::filesystem::path to = std::filesystem::read_symlink(prefix, error);
            return L"\"" + kov_toWide(prefix) + L"\" is a broken link (to \"" +
                   kov_toWide(to.string()) + L"\", which does not exist)";
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

}  // namespace

bool isValidName(const std::wstring& folder)
{
    return folder.size() >= LENGTH_MIN && folder.size() <= LENGTH_MAX && !isRoot(folder);
}

std::wstring whyNotMade(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return L"permission denied: the folder is not writable for this user";
    case EROFS: return L"the file system there is read-only";
    case ENOSPC:
    case EDQUOT: return L"the disk is full";
    case ENOTDIR:
    case EEXIST: return L"a file stands where a folder of that path should be";
    case ENOENT:
    case EOPNOTSUPP:
        return L"the file system there takes no new files (a system folder such as /proc or "
               L"/sys)";
    case 0: return L"the system gave no reason";  // never "Success"
    default: break;
    }
    return kov_toWide(std::strerror(error));
}

std::wstring make(const std::wstring& folder)
{
    std::string path = kov_toUtf8(folder);
    kov_normalizeSeparatorsA(path.data());
    if (kov_dirExistsA(path.c_str()) != 0) {
        return {};
    }
    // Made on the path the existence test looks at ('\' read as '/'), so
    // that the folder made is the folder then found.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (kov_dirExistsA(path.c_str()) != 0) {
        return {};
    }
    const std::wstring broken = brokenLinkOnPath(path);
    if (!broken.empty()) {
        return broken;
    }
    return whyNotMade(error ? error.value() : ENOENT);
}

std::wstring whyNoFiles(const std::wstring& folder)
{
    std::string probe = kov_toUtf8(folder);
    kov_normalizeSeparatorsA(probe.data());
    if (probe.empty() || probe.back() != '/') {
        probe += '/';
    }
    probe += ".simulprobe" + std::to_string(::getpid());
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno == EEXIST ? std::wstring() : whyNotMade(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return std::wstring();
}

}  // namespace ekOutputFolder
