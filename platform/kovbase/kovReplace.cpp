// Replacing a file's whole content so that a reader (or the next start of
// a program) finds either the old file or the whole new one, never a cut
// one: the new content goes to a temporary file in the same folder, through
// a stream or as one text, is flushed to the disk and renamed over the old
// file. Any failure leaves the old file as it was and removes the
// temporary. A temporary with a name is listed for the signal handler that
// ends a program (kovSignalFiles.h) until it is renamed or removed.
#include "kovSignalFiles.h"
#include "kovbase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

// Temporaries are named ".<file name>.<six characters>.kovtmp": hidden, and
// a name no user file takes, so that one a killed program left behind can
// be recognised and removed.
constexpr const char* TEMP_SUFFIX = ".kovtmp";
constexpr size_t TEMP_RANDOM = 6;
// A temporary older than this is no save in progress.
constexpr time_t STALE_SECONDS = 60;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Built by appending: g++ 12 at -O3 mistakes text put in front of a
// temporary string for an overlapping copy (-Wrestrict).
std::string tempPrefix(const std::string& target)
{
    std::string prefix = ".";
    prefix += nameOf(target);
    prefix += '.';
    return prefix;
}

bool isOurTemporary(const std::string& entry, const std::string& prefix)
{
    const size_t suffix = std::strlen(TEMP_SUFFIX);
    return entry.size() == prefix.size() + TEMP_RANDOM + suffix &&
           entry.compare(0, prefix.size(), prefix) == 0 &&
           entry.compare(entry.size() - suffix, suffix, TEMP_SUFFIX) == 0;
}

bool writeAll(int fd, const char* text, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void ignoreResult(int) {}

void setReason(char* reason, size_t size, const std::string& text)
{
    if (reason != nullptr && size > 0) {
        kov_copyA(reason, size, text.c_str());
    }
}

// A name for the temporary: the prefix, six characters, the suffix.
std::string randomTempName(const std::string& folder, const std::string& prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state = static_cast<unsigned long long>(std::time(nullptr)) ^
                                      (static_cast<unsigned long long>(getpid()) << 20);
    std::string name = folder + "/" + prefix;
    for (size_t i = 0; i < TEMP_RANDOM; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        name += letters[(state >> 33) % (sizeof letters - 1)];
    }
    return name + TEMP_SUFFIX;
}

// A new file without a name in folder (O_TMPFILE), which nothing can leave
// behind; -1 with errno set when the file system offers none.
int openUnnamed(const std::string& folder, mode_t mode)
{
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// A new file named by the prefix in folder; -1 with errno set.
int openNamed(const std::string& folder, const std::string& prefix, mode_t mode, std::string* named)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomTempName(folder, prefix);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *named = name;
            kov_listForSignal(name.c_str());
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Gives the unnamed file a name in its folder, just before the rename.
// False with errno set.
bool nameUnnamed(int fd, const std::string& folder, const std::string& prefix, std::string* named)
{
    std::string self = "/proc/self/fd/";
    self += std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomTempName(folder, prefix);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *named = name;
            kov_listForSignal(name.c_str());
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Whether the unnamed file fd can be given a name later: linkat reaches it
// through /proc, which a sandbox may lack.
bool nameable(int fd)
{
    std::string self = "/proc/self/fd/";
    self += std::to_string(fd);
    return ::access(self.c_str(), F_OK) == 0;
}

}  // namespace

int kov_removeStaleTemporariesA(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    std::string target = path;
    kov_normalizeSeparatorsA(target.data());
    const std::string folder = folderOf(target);
    const std::string prefix = tempPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOurTemporary(entry->d_name, prefix)) {
            continue;
        }
        const std::string name = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= STALE_SECONDS && ::unlink(name.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

// A replacement in progress: the temporary beside the target, open for
// writing through a stream whose every write is checked.
struct kov_Replacement {
    std::string target;
    std::string folder;
    std::string prefix;
    std::string named;  // the temporary's name, once it has one
    int fd = -1;
    bool unnamed = false;  // made without a name (O_TMPFILE), named at the commit
    FILE* stream = nullptr;
    int writeError = 0;  // errno of the first write that failed
};

namespace {

// The stream's writes go straight to the file descriptor, so that the
// error of the first one that fails (EFBIG, ENOSPC) is kept for the reason.
ssize_t streamWrite(void* cookie, const char* data, size_t size)
{
    auto* r = static_cast<kov_Replacement*>(cookie);
    if (r->writeError != 0) {
        return 0;
    }
    if (!writeAll(r->fd, data, size)) {
        r->writeError = errno != 0 ? errno : EIO;
        return 0;  // the stream's error flag
    }
    return static_cast<ssize_t>(size);
}

// The descriptor outlives the stream: the commit flushes it to the disk
// and names it after the stream is closed.
int streamClose(void*) { return 0; }

void release(kov_Replacement* r, bool removeTemporary)
{
    if (r->stream != nullptr) {
        std::fclose(r->stream);
    }
    if (r->fd >= 0) {
        ::close(r->fd);
    }
    if (removeTemporary && !r->named.empty()) {
        ::unlink(r->named.c_str());
    }
    kov_unlistForSignal(r->named.c_str());  // renamed or removed
    delete r;
}

}  // namespace

kov_Replacement* kov_replaceBeginA(const char* path, int flags, char* reason, size_t reasonSize)
{
    (void)flags;  // 0: a link under the name is followed
    setReason(reason, reasonSize, "");
    if (path == nullptr || path[0] == '\0') {
        setReason(reason, reasonSize, "no file name");
        return nullptr;
    }
    std::string target = path;
    kov_normalizeSeparatorsA(target.data());
    // A linked file stays a link: the file it points to is replaced.
    struct stat link {};
    char resolved[PATH_MAX];
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::realpath(target.c_str(), resolved) != nullptr) {
        target = resolved;
    }

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    mode_t mode = 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            setReason(reason, reasonSize, "not a regular file");
            return nullptr;
        }
        // A file nobody may write is kept as it is, also by a program
        // that could replace it (root): its owner made it read-only.
        if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            setReason(reason, reasonSize, "the file is read-only");
            return nullptr;
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    auto* r = new (std::nothrow) kov_Replacement;
    if (r == nullptr) {
        setReason(reason, reasonSize, KOV_NO_MEMORY);
        return nullptr;
    }
    r->target = target;
    r->folder = folderOf(target);
    r->prefix = tempPrefix(target);
    kov_removeStaleTemporariesA(target.c_str());
    r->fd = openUnnamed(r->folder, mode);
    r->unnamed = r->fd >= 0 && nameable(r->fd);
    if (r->fd >= 0 && !r->unnamed) {
        ::close(r->fd);
        r->fd = -1;
        errno = EOPNOTSUPP;
    }
    if (r->fd < 0 &&
        (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        r->fd = openNamed(r->folder, r->prefix, mode, &r->named);
    }
    if (r->fd < 0) {
        setReason(reason, reasonSize,
                  "cannot write in folder '" + r->folder + "': " + std::strerror(errno));
        release(r, true);
        return nullptr;
    }
    bool ok = ::fchmod(r->fd, mode) == 0;
    if (ok && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // The owner is kept where the program may (root), a group of the
        // user's own as well; not being allowed is no failure.
        if (::fchown(r->fd, old.st_uid, old.st_gid) != 0) {
            ignoreResult(::fchown(r->fd, static_cast<uid_t>(-1), old.st_gid));
        }
    }
    const cookie_io_functions_t io = {nullptr, streamWrite, nullptr, streamClose};
    r->stream = ok ? ::fopencookie(r, "w", io) : nullptr;
    if (r->stream == nullptr) {
        setReason(reason, reasonSize, std::strerror(errno != 0 ? errno : EIO));
        release(r, true);
        return nullptr;
    }
    return r;
}

FILE* kov_replaceStream(const kov_Replacement* replacement)
{
    return replacement != nullptr ? replacement->stream : nullptr;
}

void kov_replaceAbandon(kov_Replacement* replacement)
{
    if (replacement != nullptr) {
        release(replacement, true);
    }
}

int kov_replaceCommit(kov_Replacement* r, char* reason, size_t reasonSize)
{
    setReason(reason, reasonSize, "");
    if (r == nullptr) {
        setReason(reason, reasonSize, "no file name");
        return 0;
    }
    bool ok = std::fflush(r->stream) == 0 && std::ferror(r->stream) == 0 && r->writeError == 0;
    int error = r->writeError != 0 ? r->writeError : (ok ? 0 : EIO);
    std::fclose(r->stream);
    r->stream = nullptr;
    if (ok && ::fsync(r->fd) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && r->unnamed && !nameUnnamed(r->fd, r->folder, r->prefix, &r->named)) {
        ok = false;
        error = errno;
    }
    const int fd = r->fd;
    r->fd = -1;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(r->named.c_str(), r->target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        setReason(reason, reasonSize, std::strerror(error != 0 ? error : EIO));
        release(r, true);
        errno = error != 0 ? error : EIO;
        return 0;
    }
    // The new name itself reaches the disk with the folder.
    const int dir = ::open(r->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    release(r, false);
    return 1;
}

int kov_replaceFileA(const char* path, const char* text, size_t length, char* reason,
                     size_t reasonSize)
{
    if (text == nullptr && length > 0) {
        setReason(reason, reasonSize, "no file name");
        return 0;
    }
    kov_Replacement* r = kov_replaceBeginA(path, 0, reason, reasonSize);
    if (r == nullptr) {
        return 0;
    }
    if (length > 0) {
        std::fwrite(text, 1, length, kov_replaceStream(r));
    }
    return kov_replaceCommit(r, reason, reasonSize);
}
