// Files a reader takes whole: a regular file within the reader's limit is
// read, and everything else is refused at once with the reason, never read
// for long nor waited for (a FIFO, a device, a kernel file that never ends,
// a folder, a link to any of them).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "caseName.h"
#include "kovbase.h"
#include "tempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t LIMIT = 1024;

TEST(KovWholeFile, ARegularFileWithinTheLimitIsReadWhole)
{
    TempFolder folder;
    const std::string text(LIMIT, 'x');
    const std::string path = folder.write("data.txt", text);
    std::string bytes;
    std::wstring why = L"junk";
    ASSERT_TRUE(kov_readWholeFileW(kov_toWide(path).c_str(), LIMIT, &bytes, &why));
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(why, L"");
    // A link to it is the file.
    ASSERT_EQ(::symlink(path.c_str(), folder.file("link.txt").c_str()), 0);
    ASSERT_TRUE(
        kov_readWholeFileW(kov_toWide(folder.file("link.txt")).c_str(), LIMIT, &bytes, nullptr));
    EXPECT_EQ(bytes, text);
    // The stream form reads the same bytes, an empty file included.
    for (const std::string& content : {text, std::string()}) {
        const std::string name = folder.write("stream.txt", content);
        FILE* stream = kov_FileOpenWholeW(kov_toWide(name).c_str(), LIMIT, nullptr);
        ASSERT_NE(stream, nullptr);
        std::string read;
        char buffer[256];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
            read.append(buffer, got);
        }
        kov_FileClose(&stream);
        EXPECT_EQ(read, content);
    }
}

struct Refused {
    const char* name;
    // Makes the thing in folder and returns its path; empty to skip (the
    // system has none).
    std::string (*make)(const TempFolder& folder);
    const wchar_t* why;  // how the reason begins
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

std::string existing(const char* path) { return fs::exists(path) ? path : std::string(); }

// A file of /sys, as every Linux system has one or another.
std::string sysFile()
{
    for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum"}) {
        if (fs::exists(path)) {
            return path;
        }
    }
    return {};
}

const Refused REFUSED[] = {
    {"OneByteOverTheLimit",
     [](const TempFolder& f) { return f.write("big.txt", std::string(LIMIT + 1, 'x')); },
     L"has 1025 bytes, more than the 1 KiB such a file may have"},
    {"Missing", [](const TempFolder& f) { return f.file("missing.txt"); }, L"does not exist"},
    {"Folder",
     [](const TempFolder& f) {
         fs::create_directory(f.file("folder.txt"));
         return f.file("folder.txt");
     },
     L"is a folder, not a regular file"},
    {"Fifo",
     [](const TempFolder& f) {
         return ::mkfifo(f.file("fifo.txt").c_str(), 0600) == 0 ? f.file("fifo.txt")
                                                                : std::string();
     },
     L"is a FIFO, not a regular file"},
    {"DevZero", [](const TempFolder&) { return existing("/dev/zero"); },
     L"is a device, not a regular file"},
    // Reports 0 bytes and yields gigabytes.
    {"ProcPagemap", [](const TempFolder&) { return existing("/proc/self/pagemap"); },
     L"is a file the kernel makes up (/proc, /sys), not a file of data"},
    // Reports 4096 bytes and yields a few.
    {"SysFile", [](const TempFolder&) { return sysFile(); },
     L"is a file the kernel makes up (/proc, /sys), not a file of data"},
    {"LinkToFolder",
     [](const TempFolder& f) {
         fs::create_directory(f.file("target"));
         fs::create_symlink(f.file("target"), f.file("link.txt"));
         return f.file("link.txt");
     },
     L"is a link to a folder, not a regular file"},
    {"LinkToFifo",
     [](const TempFolder& f) {
         if (::mkfifo(f.file("fifo").c_str(), 0600) != 0) {
             return std::string();
         }
         fs::create_symlink(f.file("fifo"), f.file("link.txt"));
         return f.file("link.txt");
     },
     L"is a link to a FIFO, not a regular file"},
    {"LinkToDevZero",
     [](const TempFolder& f) {
         fs::create_symlink("/dev/zero", f.file("zero.txt"));
         return f.file("zero.txt");
     },
     L"is a link to a device, not a regular file"},
    {"LinkToPagemap",
     [](const TempFolder& f) {
         fs::create_symlink("/proc/self/pagemap", f.file("pagemap.txt"));
         return f.file("pagemap.txt");
     },
     L"is a file the kernel makes up (/proc, /sys), not a file of data"},
};

class KovWholeFileRefusal : public testing::TestWithParam<Refused> {};

TEST_P(KovWholeFileRefusal, IsRefusedAtOnceWithItsReason)
{
    TempFolder folder;
    const std::string path = GetParam().make(folder);
    if (path.empty()) {
        GTEST_SKIP() << "this system has no such file";
    }
    std::string bytes = "junk";
    std::wstring why;
    EXPECT_FALSE(kov_readWholeFileW(kov_toWide(path).c_str(), LIMIT, &bytes, &why));
    EXPECT_EQ(why.rfind(GetParam().why, 0), 0u) << kov_toUtf8(why);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(kov_FileOpenWholeW(kov_toWide(path).c_str(), LIMIT, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KovWholeFileRefusal, testing::ValuesIn(REFUSED), NamedByPrint());

}  // namespace

namespace {

// Which texts read as UTF-16: the byte-order marks and ASCII written two
// bytes a character, never UTF-8 or a text with a stray zero byte.
TEST(Utf16Text, MarksAndZeroBytesBesideEveryCharacter)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf16;
    } cases[] = {
        {"little-endian mark", std::string("\xFF\xFE", 2), true},
        {"big-endian mark", std::string("\xFE\xFF", 2), true},
        {"little-endian ASCII",
         std::string("0\0.\0"
                     "5\0\n\0",
                     8),
         true},
        {"big-endian ASCII",
         std::string("\0"
                     "0\0.\0"
                     "5\0\n",
                     8),
         true},
        {"UTF-8", "0.5\t1e16\n", false},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "0.5\n",
         false},
        {"one stray zero byte", std::string("0.5\0\t1e16\n", 10), false},
        {"a single byte", "7", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kov_isUtf16Text(c.bytes.data(), c.bytes.size()), c.utf16) << c.name;
    }
    EXPECT_FALSE(kov_isUtf16Text(nullptr, 4));
}

}  // namespace
