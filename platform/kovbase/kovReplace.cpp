// Replacing a file's whole content so that a reader (or the next start of
// a program) finds either the old file or the whole new one, never a cut
// one: the new text goes to a temporary file in the same folder, is flushed
// to the disk and renamed over the old file. Any failure leaves the old
// file as it was and removes the temporary.
#include "kovbase.h"
#include "kovSignalFiles.h"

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
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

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

void ignoreResult(int) {}

void setReason(char* reason, size_t size, const char* text)
{
    if (reason != nullptr && size > 0) {
        kov_copyA(reason, size, text);
    }
}

// A text given as a string; a plain text above is copied without making
// one, so that a failure is told even when memory has run out.
void setReason(char* reason, size_t size, const std::string& text)
{
    setReason(reason, size, text.c_str());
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
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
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
        // Listed before it exists: a program ended by a signal leaves none.
        kov_listForSignal(name.c_str());
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *named = name;
            return fd;
        }
        const int error = errno;
        kov_unlistForSignal(name.c_str());
        errno = error;
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Removes a named temporary and takes it off the signal list.
void removeTemporary(const std::string& named)
{
    if (!named.empty()) {
        ::unlink(named.c_str());
        kov_unlistForSignal(named.c_str());
    }
}

// Gives the unnamed file a name in its folder, just before the rename.
// False with errno set.
bool nameUnnamed(int fd, const std::string& folder, const std::string& prefix, std::string* named)
{
    std::string self = "/proc/self/fd/";
    self += std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomTempName(folder, prefix);
        kov_listForSignal(name.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *named = name;
            return true;
        }
        const int error = errno;
        kov_unlistForSignal(name.c_str());
        errno = error;
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Copies what the unnamed file holds into a named one (where no /proc can
// name it) and flushes that to the disk. False with errno set.
bool copyToNamed(int from, const std::string& folder, const std::string& prefix, mode_t mode,
                 std::string* named)
{
    const int to = openNamed(folder, prefix, mode, named);
    if (to < 0) {
        return false;
    }
    bool ok = ::fchmod(to, mode) == 0;
    char buffer[65536];
    off_t at = 0;
    while (ok) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ssize_t done = 0;
        while (ok && done < got) {
            const ssize_t n = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                if (n == 0) {
                    errno = EIO;
                }
                ok = false;
            } else {
                done += n;
            }
        }
        at += got;
    }
    ok = ok && ::fsync(to) == 0;
    int error = ok ? 0 : errno;
    if (::close(to) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        removeTemporary(*named);
        named->clear();
        errno = error;
    }
    return ok;
}

}  // namespace

namespace {

// What a folder held that looked like temporaries when it was last listed,
// and when. A folder is listed at most once a minute: a program that writes
// hundreds of files into one would list it for each, and a temporary made
// after a listing is not yet stale when the next listing comes.
struct FolderTemporaries {
    time_t listed = 0;
    std::vector<std::string> names;
};

std::map<std::string, FolderTemporaries>& folderTemporaries()
{
    static std::map<std::string, FolderTemporaries> folders;
    return folders;
}

std::mutex& folderTemporariesLock()
{
    static std::mutex lock;
    return lock;
}

// ".<file name>.<six characters>.kovtmp", of any file.
bool looksLikeTemporary(const std::string& entry)
{
    const size_t suffix = std::strlen(TEMP_SUFFIX);
    return entry.size() > 1 + TEMP_RANDOM + 1 + suffix && entry[0] == '.' &&
           entry.compare(entry.size() - suffix, suffix, TEMP_SUFFIX) == 0 &&
           entry[entry.size() - suffix - TEMP_RANDOM - 1] == '.';
}

}  // namespace

int kov_temporaryTargetA(const char* entry, char* name, size_t nameSize)
{
    if (entry == nullptr || !looksLikeTemporary(entry)) {
        return 0;
    }
    const std::string text = entry;
    const size_t length = text.size() - 1 - std::strlen(TEMP_SUFFIX) - TEMP_RANDOM - 1;
    if (name != nullptr && nameSize > 0) {
        kov_copyA(name, nameSize, text.substr(1, length).c_str());
    }
    return 1;
}

namespace {

void listTemporaries(const std::string& folder, FolderTemporaries* listing, time_t now)
{
    listing->names.clear();
    listing->listed = now;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (looksLikeTemporary(entry->d_name)) {
            listing->names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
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
    const time_t now = std::time(nullptr);
    const std::lock_guard<std::mutex> hold(folderTemporariesLock());
    FolderTemporaries& listing = folderTemporaries()[folder];
    if (now - listing.listed >= STALE_SECONDS) {
        listTemporaries(folder, &listing, now);
    }
    int removed = 0;
    std::vector<std::string> kept;
    for (const std::string& entry : listing.names) {
        if (!isOurTemporary(entry, prefix)) {
            kept.push_back(entry);
            continue;
        }
        const std::string name = folder + "/" + entry;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            continue;  // gone
        }
        if (S_ISREG(info.st_mode) && now - info.st_mtime >= STALE_SECONDS &&
            ::unlink(name.c_str()) == 0) {
            ++removed;
        } else {
            kept.push_back(entry);
        }
    }
    listing.names = std::move(kept);
    return removed;
}

struct kov_Replacement {
    FILE* stream = nullptr;
    int fd = -1;  // the temporary file, written by the stream
    // The first error of a write to it: a full disk shows here, whatever
    // the caller did with errno since.
    int writeError = 0;
    std::string target;  // the file replaced (a followed link's target)
    std::string folder;
    std::string prefix;
    std::string named;  // the temporary's name, when it has one
    mode_t mode = 0;
    bool sync = true;  // flushed to the disk before the rename
    // Written whole and named beside the file, waiting for the rename.
    bool sealed = false;
};

namespace {

// The stream's writes, straight to the temporary file.
ssize_t streamWrite(void* cookie, const char* buffer, size_t size)
{
    auto* replacement = static_cast<kov_Replacement*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(replacement->fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (replacement->writeError == 0) {
                replacement->writeError = n == 0 ? EIO : errno;
            }
            errno = replacement->writeError;
            return 0;  // an error, for the stream
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Closing the stream leaves the file to the replacement, which names or
// removes it.
int streamClose(void*) { return 0; }

}  // namespace

kov_Replacement* kov_replaceBeginA(const char* path, int flags, char* reason, size_t reasonSize)
{
    setReason(reason, reasonSize, "");
    if (path == nullptr || path[0] == '\0') {
        setReason(reason, reasonSize, "no file name");
        return nullptr;
    }
    std::string target = path;
    kov_normalizeSeparatorsA(target.data());
    struct stat link {};
    const bool isLink = ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    char resolved[PATH_MAX];
    if (isLink && (flags & KOV_REPLACE_LINK) == 0 &&
        ::realpath(target.c_str(), resolved) != nullptr) {
        // A linked file stays a link: the file it points to is replaced.
        target = resolved;
    }

    struct stat old {};
    const bool exists =
        !(isLink && (flags & KOV_REPLACE_LINK) != 0) && ::stat(target.c_str(), &old) == 0;
    mode_t mode = 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            setReason(reason, reasonSize, "not a regular file");
            return nullptr;
        }
        // A file nobody may write is kept as it is, also by a program
        // that could replace it (root): its owner made it read-only.
        if (kov_isReadOnlyA(target.c_str()) != 0) {
            setReason(reason, reasonSize, "the file is read-only");
            return nullptr;
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // Owned here until it is handed out: running out of memory on the way
    // (a path copied below) frees it.
    std::unique_ptr<kov_Replacement> replacement(new (std::nothrow) kov_Replacement);
    if (replacement == nullptr) {
        setReason(reason, reasonSize, std::strerror(ENOMEM));
        return nullptr;
    }
    replacement->target = target;
    replacement->folder = folderOf(target);
    replacement->prefix = tempPrefix(target);
    replacement->mode = mode;
    replacement->sync = (flags & KOV_REPLACE_NO_SYNC) == 0;
    kov_removeStaleTemporariesA(target.c_str());

    int fd = openUnnamed(replacement->folder, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        fd = openNamed(replacement->folder, replacement->prefix, mode, &replacement->named);
    }
    bool ok = fd >= 0 && ::fchmod(fd, mode) == 0;
    if (ok && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // The owner is kept where the program may (root), a group of the
        // user's own as well; not being allowed is no failure.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            ignoreResult(::fchown(fd, static_cast<uid_t>(-1), old.st_gid));
        }
    }
    if (ok) {
        replacement->fd = fd;
        const cookie_io_functions_t functions = {nullptr, streamWrite, nullptr, streamClose};
        replacement->stream = ::fopencookie(replacement.get(), "w", functions);
        ok = replacement->stream != nullptr;
    }
    if (!ok) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        removeTemporary(replacement->named);
        setReason(reason, reasonSize,
                  "cannot write in folder '" + replacement->folder + "': " + std::strerror(error));
        errno = error;
        return nullptr;
    }
    return replacement.release();
}

FILE* kov_replaceStream(const kov_Replacement* replacement)
{
    return replacement != nullptr ? replacement->stream : nullptr;
}

int kov_replaceSeal(kov_Replacement* replacement, char* reason, size_t reasonSize)
{
    setReason(reason, reasonSize, "");
    if (replacement == nullptr) {
        setReason(reason, reasonSize, "no file name");
        return 0;
    }
    if (replacement->sealed) {
        return 1;
    }
    FILE* stream = replacement->stream;
    const int fd = replacement->fd;
    bool ok = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    int error = ok ? 0 : (replacement->writeError != 0 ? replacement->writeError : EIO);
    if (ok && replacement->sync && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    try {
        if (ok && replacement->named.empty() &&
            !nameUnnamed(fd, replacement->folder, replacement->prefix, &replacement->named)) {
            // No way to name it here (no /proc): copied to a named one.
            ok = copyToNamed(fd, replacement->folder, replacement->prefix, replacement->mode,
                             &replacement->named);
            error = ok ? 0 : errno;
        }
    } catch (...) {
        kov_replaceAbandon(replacement);  // out of memory naming it: the old file stays
        throw;
    }
    std::fclose(stream);
    replacement->stream = nullptr;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    replacement->fd = -1;
    if (!ok) {
        removeTemporary(replacement->named);
        setReason(reason, reasonSize, std::strerror(error));
        delete replacement;
        errno = error;
        return 0;
    }
    replacement->sealed = true;
    return 1;
}

const char* kov_replaceTemporary(const kov_Replacement* replacement)
{
    return replacement != nullptr && replacement->sealed ? replacement->named.c_str() : nullptr;
}

int kov_replaceCommit(kov_Replacement* replacement, char* reason, size_t reasonSize)
{
    if (kov_replaceSeal(replacement, reason, reasonSize) == 0) {
        return 0;
    }
    if (std::rename(replacement->named.c_str(), replacement->target.c_str()) != 0) {
        const int error = errno;
        removeTemporary(replacement->named);
        setReason(reason, reasonSize, std::strerror(error));
        delete replacement;
        errno = error;
        return 0;
    }
    kov_unlistForSignal(replacement->named.c_str());
    // The new name itself reaches the disk with the folder.
    const int dir = replacement->sync
                        ? ::open(replacement->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                        : -1;
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    delete replacement;
    return 1;
}

void kov_replaceAbandon(kov_Replacement* replacement)
{
    if (replacement == nullptr) {
        return;
    }
    if (replacement->stream != nullptr) {
        std::fclose(replacement->stream);
    }
    if (replacement->fd >= 0) {
        ::close(replacement->fd);
    }
    removeTemporary(replacement->named);
    delete replacement;
}

int kov_replaceFileA(const char* path, const char* text, size_t length, char* reason,
                     size_t reasonSize)
{
    if (text == nullptr && length > 0) {
        setReason(reason, reasonSize, "no file name");
        return 0;
    }
    kov_Replacement* replacement = kov_replaceBeginA(path, 0, reason, reasonSize);
    if (replacement == nullptr) {
        return 0;
    }
    if (length > 0 && std::fwrite(text, 1, length, replacement->stream) != length) {
        const int error = replacement->writeError != 0 ? replacement->writeError : EIO;
        kov_replaceAbandon(replacement);
        setReason(reason, reasonSize, std::strerror(error));
        return 0;
    }
    return kov_replaceCommit(replacement, reason, reasonSize);
}
