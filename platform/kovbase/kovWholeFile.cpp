// Files a reader takes whole (a device file, a column data file, a script,
// an index table): checked, then read at once into memory, so that no
// file can block the reader (a FIFO waits for a writer) or keep it reading
// (a device, or a kernel file of /proc that reports 0 bytes and never
// ends).
#include "kovbase.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// File systems whose files the kernel makes up as they are read: their
// sizes say nothing and some never end (/proc/self/pagemap).
bool isKernelFileSystem(long type)
{
    static const long kinds[] = {PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEBUGFS_MAGIC,
                                 TRACEFS_MAGIC,       SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
                                 CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,     PSTOREFS_MAGIC,
                                 EFIVARFS_MAGIC,      SELINUX_MAGIC,    0x62656570 /* configfs */};
    for (const long kind : kinds) {
        if (type == kind) {
            return true;
        }
    }
    return false;
}

std::string diskPath(const wchar_t* path)
{
    std::string utf8 = kov_toUtf8(path);
    kov_normalizeSeparatorsA(utf8.data());
    return utf8;
}

void say(std::wstring* why, const std::wstring& text)
{
    if (why != nullptr) {
        *why = text;
    }
}

// "is a FIFO, not a regular file", or "is a link to a FIFO, ..." when the
// name is a link to it.
std::wstring notRegular(const std::string& path, unsigned mode)
{
    struct stat link {};
    const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const char* kind = kov_otherFileKindOfMode(mode);
    return std::wstring(L"is ") + (linked ? L"a link to " : L"") +
           kov_toWide(kind != nullptr ? kind : "no regular file") + L", not a regular file";
}

}  // namespace

std::wstring kov_byteSizeText(long long bytes)
{
    constexpr long long KIB = 1024, MIB = 1024 * 1024;
    if (bytes >= MIB && bytes % MIB == 0) {
        return std::to_wstring(bytes / MIB) + L" MiB";
    }
    if (bytes >= KIB && bytes % KIB == 0) {
        return std::to_wstring(bytes / KIB) + L" KiB";
    }
    return std::to_wstring(bytes) + L" bytes";
}

bool kov_readWholeFileW(const wchar_t* path, size_t maxBytes, std::string* bytes, std::wstring* why)
{
    say(why, L"");
    if (path == nullptr || path[0] == L'\0' || bytes == nullptr) {
        say(why, L"is no file name");
        return false;
    }
    bytes->clear();
    const std::string name = diskPath(path);
    // Looked at before it is opened: opening a device may do something
    // (a tape rewinds), and a FIFO would wait for a writer.
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        say(why, errno == ENOENT ? std::wstring(L"does not exist")
                                 : L"cannot be read: " + kov_toWide(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        say(why, notRegular(name, info.st_mode));
        return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        say(why, L"cannot be read: " + kov_toWide(std::strerror(errno)));
        return false;
    }
    struct statfs system {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        say(why, notRegular(name, info.st_mode));  // replaced since it was looked at
    } else if (::fstatfs(fd, &system) == 0 && isKernelFileSystem(system.f_type)) {
        ok = false;
        say(why, L"is a file the kernel makes up (/proc, /sys), not a file of data");
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ok = false;
        say(why, L"has " + std::to_wstring(info.st_size) + L" bytes, more than the " +
                     kov_byteSizeText(static_cast<long long>(maxBytes)) + L" such a file may have");
    }
    // Never more than the limit, whatever the file does while it is read.
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = false;
            say(why, L"cannot be read: " + kov_toWide(std::strerror(errno)));
            break;
        }
        if (got == 0) {
            break;
        }
        bytes->append(buffer, static_cast<size_t>(got));
        if (bytes->size() > maxBytes) {
            ok = false;
            say(why, L"grows beyond the " + kov_byteSizeText(static_cast<long long>(maxBytes)) +
                         L" such a file may have while it is read");
        }
    }
    ::close(fd);
    if (!ok) {
        bytes->clear();
    }
    return ok;
}

FILE* kov_FileOpenWholeW(const wchar_t* path, size_t maxBytes, std::wstring* why)
{
    std::string bytes;
    if (!kov_readWholeFileW(path, maxBytes, &bytes, why)) {
        return nullptr;
    }
    // A stream of its own over a copy of the bytes, freed when it closes;
    // one byte more, as a stream of no bytes cannot be made.
    FILE* stream = ::fmemopen(nullptr, bytes.size() + 1, "w+");
    if (stream == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) ||
        std::fflush(stream) != 0) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        say(why, L"cannot be read: out of memory");
        return nullptr;
    }
    std::rewind(stream);
    return stream;
}

bool kov_isUtf16Text(const char* bytes, size_t size)
{
    if (bytes == nullptr || size < 2) {
        return false;
    }
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) {
        return true;
    }
    // ASCII written as UTF-16: a zero after (little-endian) or before
    // (big-endian) every character of the first few.
    const size_t pairs = std::min<size_t>(size / 2, 8);
    if (pairs < 2) {
        return false;
    }
    bool little = true, big = true;
    for (size_t i = 0; i < pairs; ++i) {
        little = little && b(2 * i) != 0 && b(2 * i + 1) == 0;
        big = big && b(2 * i) == 0 && b(2 * i + 1) != 0;
    }
    return little || big;
}

bool kov_isUtf16FileW(const wchar_t* path)
{
    std::string bytes;
    if (!kov_readWholeFileW(path, static_cast<size_t>(1) << 30, &bytes, nullptr)) {
        return false;
    }
    return kov_isUtf16Text(bytes.data(), bytes.size());
}
