// The calculator's file opening and bounded line reading.
#include "CalcFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kovText.h"
#include "kovbase.h"

namespace {

std::string kindOf(mode_t mode)
{
    const char* kind = kov_otherFileKindOfMode(mode);
    return kind != nullptr ? std::string("it is ") + kind : "it is not a regular file";
}

std::string diskName(const char* fileName)
{
    std::string name = fileName != nullptr ? fileName : "";
    kov_normalizeSeparatorsA(name.data());
    return name;
}

bool isBlank(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return kov_isBlank(c); });
}

}  // namespace

std::string CalcFile_refusal(const char* fileName)
{
    struct stat info {};
    const std::string name = diskName(fileName);
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return "";
    }
    return kindOf(info.st_mode);
}

FILE* CalcFile_open(const char* fileName, std::string* reason)
{
    const std::string name = diskName(fileName);
    if (name.empty()) {
        *reason = "no file name";
        return nullptr;
    }
    // Refused before opening: opening a FIFO would wait for a writer, and a
    // folder cannot be read as a file.
    std::string refusal = CalcFile_refusal(name.c_str());
    if (!refusal.empty()) {
        *reason = refusal;
        return nullptr;
    }
    // Not blocking while opening: something that became a FIFO since the
    // check would otherwise wait here for its other end.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = kindOf(info.st_mode);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

namespace {

std::string sizeText(size_t bytes)
{
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB"
                             : std::to_string(bytes) + " bytes";
}

// The file's bytes one at a time, never more than the limit.
class BoundedInput {
public:
    BoundedInput(FILE* file, size_t limit) : file(file), limit(limit) {}
    int get()
    {
        if (used == limit) {
            overrun = std::fgetc(file) != EOF;
            return EOF;
        }
        const int c = std::fgetc(file);
        if (c != EOF) {
            ++used;
        }
        return c;
    }
    // The limit, not the end of the file, ended the reading.
    bool overran() const { return overrun; }
    size_t bytesRead() const { return used; }

private:
    FILE* file;
    size_t limit;
    size_t used = 0;
    bool overrun = false;
};

}  // namespace

CalcFileRead CalcFile_read(const char* fileName, const CalcFileLimits& limits)
{
    CalcFileRead read;
    const auto stop = [&](CalcFileStop why, const std::string& words) {
        read.stop = why;
        read.reason = words;
    };
    FILE* file = CalcFile_open(fileName, &read.reason);
    if (file == nullptr) {
        read.stop = CalcFileStop::UNREADABLE;
        return read;
    }
    BoundedInput in(file, limits.bytes);
    // A UTF-8 byte order mark (Windows editors write one) opens the file;
    // it is no character of the first line.
    char opening[3] = {};
    const size_t got = std::fread(opening, 1, sizeof opening, file);
    if (kov_withoutByteOrderMark(std::string_view(opening, got)).size() == got) {
        std::rewind(file);
    }
    std::string line;
    int lineNumber = 1;
    bool afterCR = false;  // the LF of a CR LF ends no second line
    for (int c = 0; c != EOF; ++lineNumber) {
        line.clear();
        bool nul = false;
        while ((c = in.get()) != EOF) {
            if (c == '\n' && afterCR && line.empty()) {
                afterCR = false;
                continue;
            }
            afterCR = c == '\r';
            // LF, CR LF and a lone CR each end a line, as they do in pasted
            // text: a CR inside a line would reach the console as a line
            // break that was never evaluated.
            if (c == '\n' || c == '\r') {
                break;
            }
            nul = nul || c == '\0';
            line.push_back(static_cast<char>(c));
            if (line.size() > limits.length) {
                break;
            }
        }
        const std::string where = "line " + std::to_string(lineNumber);
        if (nul) {
            stop(CalcFileStop::NUL_BYTE, where + " holds a NUL byte");
            break;
        }
        if (line.size() > limits.length) {
            stop(CalcFileStop::LONG_LINE,
                 where + " is longer than " + std::to_string(limits.length) + " characters");
            break;
        }
        if (in.overran()) {
            // A line cut by the size limit is no line of the file.
            stop(CalcFileStop::SIZE, "it is larger than " + sizeText(limits.bytes) +
                                         ", the most a calculator file may hold");
            break;
        }
        if (isBlank(line)) {
            continue;
        }
        if (read.lines.size() == limits.lines) {
            stop(CalcFileStop::LINES, "only its first " + std::to_string(limits.lines) +
                                          " lines are taken, the most a file may hold");
            break;
        }
        read.lines.push_back(line);
    }
    if (read.whole() && std::ferror(file) != 0) {
        stop(CalcFileStop::UNREADABLE, "it cannot be read");
    }
    if (read.stop == CalcFileStop::END && read.lines.empty()) {
        stop(CalcFileStop::EMPTY,
             in.bytesRead() == 0 ? "it is empty" : "it holds only blank lines");
    }
    std::fclose(file);
    return read;
}
