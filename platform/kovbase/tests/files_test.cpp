// File services: opening by UTF-8 path, line reading, tests and copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kovbase.h"
#include "tempFolder.h"

namespace {

// Tests get UTF-8 paths from TempFolder; this turns them into the wide form that the W functions
// take.
std::wstring widePath(const std::string& path) { return kov_toWide(path); }

TEST(KovFileOpen, NonAsciiPathIsUtf8OnDisk)
{
    TempFolder folder;
    // An empty path would make the name built below relative, so the file would land in the
    // working folder.
    ASSERT_FALSE(folder.path().empty());
    const std::wstring path = widePath(folder.path()) + L"r\u00E9sultat \u20AC.txt";
    FILE* file = kov_FileOpenW(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(kov_FileWriteW(file, L"\u00E9\n"));
    kov_FileClose(&file);
    // kov_FileClose takes the pointer's address and sets it to nullptr, so a later close or use
    // sees the handle is gone.
    EXPECT_EQ(file, nullptr);
    // The name on disk is the UTF-8 form of the wide name.
    EXPECT_EQ(readAll(folder.file("r\xC3\xA9sultat \xE2\x82\xAC.txt")), "\xC3\xA9\n");
    EXPECT_EQ(kov_fileExistsW(path.c_str()), 1);
}

TEST(KovFileOpen, BackslashSeparatorsAreAccepted)
{
    TempFolder folder;
    folder.write("data.txt", "x");
    std::string windows = folder.file("data.txt");
    // Every '/' becomes '\\'; both the open and the existence test must still find the same file
    // through that form.
    for (char& c : windows) {
        if (c == '/') {
            c = '\\';
        }
    }
    FILE* file = kov_FileOpenA(windows.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    kov_FileClose(&file);
    EXPECT_EQ(kov_fileExistsA(windows.c_str()), 1);
    // A null or empty wide path is refused with nullptr, not passed on to be opened.
    EXPECT_EQ(kov_FileOpenW(nullptr, "r"), nullptr);
    EXPECT_EQ(kov_FileOpenW(L"", "r"), nullptr);
}

TEST(KovFileReadLine, StripsBomAndLineEndsAndReadsALastLineWithoutEnd)
{
    TempFolder folder;
    // Only the mark at the very start of the file is stripped: the one before "keep" is mid-file
    // and comes back as U+FEFF. The CR LF ends "one" and then an empty line, and "last" has no
    // end.
    const std::string path =
        folder.write("lines.txt", "\xEF\xBB\xBFone\r\n\r\ntw\xC3\xB6\n\xEF\xBB\xBFkeep\nlast");
    FILE* file = kov_FileOpenA(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    wchar_t line[64];
    // cut starts true, so each read must clear it itself for the checks below to pass.
    bool cut = true;
    const wchar_t* expected[] = {L"one", L"", L"tw\u00F6", L"\uFEFFkeep", L"last"};
    for (const wchar_t* want : expected) {
        ASSERT_TRUE(kov_FileReadLineW(file, line, 64, &cut));
        EXPECT_STREQ(line, want);
        EXPECT_FALSE(cut);
    }
    // After the last line a further read returns false.
    EXPECT_FALSE(kov_FileReadLineW(file, line, 64, &cut));
    kov_FileClose(&file);
}

// LF, CR LF and a lone CR each end a line, whatever mix a file holds, with
// or without a byte-order mark and an end after its last line: every form
// reads as the same lines, by the wide and the 8-bit reader alike.
TEST(KovFileReadLine, EveryLineEndReadsAsTheSameLines)
{
    // An empty line, a tab and outer spaces are here, so a reader that trims or drops empty lines
    // fails.
    const std::vector<std::string> lines = {"# header", "", "0.1\t2", "  x y  ", "last"};
    const struct {
        const char* name;
        std::vector<std::string> ends;  // after each line, cycled
    } forms[] = {
        {"LF", {"\n"}},
        {"CRLF", {"\r\n"}},
        {"CR", {"\r"}},
        {"mixed", {"\n", "\r", "\r\n"}},
        {"CR then CRLF", {"\r", "\r\n"}},
    };
    TempFolder folder;
    for (const auto& form : forms) {
        for (const bool bom : {false, true}) {
            for (const bool lastEnded : {false, true}) {
                // With the mark, each form is also tested with three bytes before the first line.
                std::string text = bom ? "\xEF\xBB\xBF" : "";
                for (size_t i = 0; i < lines.size(); ++i) {
                    text += lines[i];
                    // Five lines get four ends, or five when lastEnded; i % size cycles the ends,
                    // so in "mixed" the fourth line gets "\n" again.
                    if (i + 1 < lines.size() || lastEnded) {
                        text += form.ends[i % form.ends.size()];
                    }
                }
                // In "CR then CRLF" the text reads "# header\r" then "\r\n" after the empty line,
                // so a lone CR before a CR LF must still yield that empty line.
                SCOPED_TRACE(std::string(form.name) + (bom ? " with BOM" : "") +
                             (lastEnded ? "" : ", no end after the last line"));
                const std::string path = folder.write("lines.txt", text);
                // Two separate handles, so the wide and the 8-bit reader each start at the first
                // byte and keep their own position.
                FILE* wide = kov_FileOpenA(path.c_str(), "rb");
                FILE* narrow = kov_FileOpenA(path.c_str(), "rb");
                ASSERT_NE(wide, nullptr);
                ASSERT_NE(narrow, nullptr);
                wchar_t wideLine[64];
                char narrowLine[64];
                for (const std::string& want : lines) {
                    // A 64-character buffer exceeds every line, so no line here is cut.
                    ASSERT_TRUE(kov_FileReadLineW(wide, wideLine, 64));
                    EXPECT_EQ(kov_toUtf8(wideLine), want);
                    ASSERT_TRUE(kov_FileReadLineA(narrow, narrowLine, 64));
                    EXPECT_EQ(std::string(narrowLine), want);
                }
                EXPECT_FALSE(kov_FileReadLineW(wide, wideLine, 64));
                EXPECT_FALSE(kov_FileReadLineA(narrow, narrowLine, 64));
                kov_FileClose(&wide);
                kov_FileClose(&narrow);
            }
        }
    }
}

// A NUL byte is no text: the line is read up to it and the reader told,
// whether the line is short or long; a line without one says nothing.
TEST(KovFileReadLine, ANulByteIsToldApartFromALongLine)
{
    TempFolder folder;
    // The explicit length 12 keeps the NUL in the content; a plain literal would end at "ab".
    const std::string path =
        folder.write("nul.txt", std::string("ab\0cd\nplain\n", 12) + std::string(100, 'z') + "\n");
    FILE* file = kov_FileOpenA(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    wchar_t line[32];
    // nul starts false and cut true, so the first read must set one and clear the other.
    bool cut = true, nul = false;
    ASSERT_TRUE(kov_FileReadLineW(file, line, 32, &cut, &nul));
    EXPECT_STREQ(line, L"ab");
    EXPECT_TRUE(nul);
    EXPECT_FALSE(cut);
    ASSERT_TRUE(kov_FileReadLineW(file, line, 32, &cut, &nul));
    EXPECT_STREQ(line, L"plain");
    EXPECT_FALSE(nul);
    EXPECT_FALSE(cut);
    // The 100-z line cannot fit 31 characters plus the terminator, so cut is set while nul stays
    // false: the two flags tell the cases apart.
    ASSERT_TRUE(kov_FileReadLineW(file, line, 32, &cut, &nul));
    EXPECT_FALSE(nul);
    EXPECT_TRUE(cut);
    kov_FileClose(&file);
}

TEST(KovFileReadLine, OverlongLineIsCutAndTheRestSkipped)
{
    TempFolder folder;
    const std::string longLine(5000, 'x');
    // Multibyte characters at the cut: the kept part holds whole characters.
    const std::string path =
        folder.write("long.txt", "\xE2\x82\xAC\xE2\x82\xAC" + longLine + "\r\nnext\n");
    FILE* file = kov_FileOpenA(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Eight slots hold seven characters: the two € (six bytes on disk) and five x; the other 4995
    // x and the CR LF are skipped.
    wchar_t line[8];
    bool cut = false;
    ASSERT_TRUE(kov_FileReadLineW(file, line, 8, &cut));
    EXPECT_TRUE(cut);
    EXPECT_STREQ(line, L"\u20AC\u20ACxxxxx");
    ASSERT_TRUE(kov_FileReadLineW(file, line, 8, &cut));
    EXPECT_FALSE(cut);
    EXPECT_STREQ(line, L"next");
    kov_FileClose(&file);
}

TEST(KovFileReadLine, ExactFitIsNotCut)
{
    TempFolder folder;
    const std::string path = folder.write("fit.txt", "abc\r\n");
    FILE* file = kov_FileOpenA(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Four slots hold "abc" and its terminator exactly; the CR LF after it must not count as
    // overflow.
    wchar_t line[4];
    bool cut = true;
    ASSERT_TRUE(kov_FileReadLineW(file, line, 4, &cut));
    EXPECT_STREQ(line, L"abc");
    EXPECT_FALSE(cut);
    kov_FileClose(&file);
}

TEST(KovFileTests, ExistenceSizeAndRemoval)
{
    TempFolder folder;
    const std::wstring file = widePath(folder.write("f.bin", std::string(1234, 'a')));
    const std::wstring dir = widePath(folder.path());
    const std::wstring missing = dir + L"missing";
    EXPECT_EQ(kov_fileExistsW(file.c_str()), 1);
    // A folder is no file, and the dirExists checks below answer the reverse.
    EXPECT_EQ(kov_fileExistsW(dir.c_str()), 0);  // a folder is no file
    EXPECT_EQ(kov_dirExistsW(dir.c_str()), 1);
    EXPECT_EQ(kov_dirExistsA(folder.path().c_str()), 1);
    EXPECT_EQ(kov_dirExistsW(file.c_str()), 0);
    EXPECT_EQ(kov_fileExistsW(missing.c_str()), 0);
    EXPECT_EQ(kov_fileExistsW(nullptr), 0);
    EXPECT_EQ(kov_getFileSizeW(file.c_str()), 1234);
    EXPECT_EQ(kov_getFileSizeW(missing.c_str()), -1);
    EXPECT_EQ(kov_removeFileW(file.c_str()), 1);
    EXPECT_EQ(kov_fileExistsW(file.c_str()), 0);
    // A second removal of the same path finds nothing and returns 0.
    EXPECT_EQ(kov_removeFileW(file.c_str()), 0);
}

// A path that holds something other than a regular file is named for what
// it is, so that a message need not call it missing.
TEST(KovFileTests, WhatStandsAtAPathThatIsNoRegularFile)
{
    TempFolder folder;
    const std::string fifo = folder.path() + "/pipe";
    // mkfifo makes a named pipe, which is neither a regular file nor a folder.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring file = widePath(folder.write("f.txt", "x"));
    EXPECT_STREQ(kov_otherFileKindW(widePath(fifo).c_str()), L"a FIFO");
    EXPECT_STREQ(kov_otherFileKindW(widePath(folder.path()).c_str()), L"a folder");
    // /dev/null is a character device on POSIX systems.
    EXPECT_STREQ(kov_otherFileKindW(L"/dev/null"), L"a device");
    // A regular file, a missing path and a null pointer all give nullptr: only an existing entry
    // of another kind is named.
    EXPECT_EQ(kov_otherFileKindW(file.c_str()), nullptr);
    EXPECT_EQ(kov_otherFileKindW((widePath(folder.path()) + L"/missing").c_str()), nullptr);
    EXPECT_EQ(kov_otherFileKindW(nullptr), nullptr);
    // A FIFO does not count as an existing file.
    EXPECT_EQ(kov_fileExistsW(widePath(fifo).c_str()), 0);
    // The same answers for a UTF-8 path.
    EXPECT_STREQ(kov_otherFileKindA(fifo.c_str()), "a FIFO");
    EXPECT_STREQ(kov_otherFileKindA(folder.path().c_str()), "a folder");
    EXPECT_STREQ(kov_otherFileKindA("/dev/null"), "a device");
    EXPECT_EQ(kov_otherFileKindA(folder.write("g.txt", "x").c_str()), nullptr);
    EXPECT_EQ(kov_otherFileKindA((folder.path() + "/missing").c_str()), nullptr);
    EXPECT_EQ(kov_otherFileKindA(nullptr), nullptr);
}

TEST(KovFileCopy, CopiesBytesAndRefusesAMissingSource)
{
    TempFolder folder;
    std::string content;
    // i * 7 cast to char runs through all 256 byte values, since 7 is odd; for example i = 37
    // gives 259, stored as 3. NULs and high bytes are included, so a text-mode copy or one that
    // stops at NUL would differ.
    for (int i = 0; i < 200000; ++i) {
        content.push_back(static_cast<char>(i * 7));
    }
    const std::wstring source = widePath(folder.write("in.bin", content));
    const std::wstring target = widePath(folder.file("out.bin"));
    EXPECT_EQ(kov_copyFileW(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(readAll(folder.file("out.bin")), content);
    // A missing source returns 0 before the target is opened, so the earlier copy survives.
    EXPECT_EQ(kov_copyFileW(widePath(folder.file("none")).c_str(), target.c_str()), 0);
    EXPECT_EQ(readAll(folder.file("out.bin")), content);  // target untouched
}

TEST(KovFileCopy, CopyIntoAStreamAppendsAndRefusesWhatIsNoFile)
{
    TempFolder folder;
    const std::wstring source = widePath(folder.write("in.txt", "body\n"));
    // "head\n" is written first, so the copy must append at the stream's position rather than
    // rewrite the file.
    FILE* out = std::fopen(folder.file("out.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("head\n", out);
    EXPECT_EQ(kov_copyIntoW(source.c_str(), out), 1);
    EXPECT_EQ(kov_copyIntoW(widePath(folder.file("none")).c_str(), out), 0);
    // An empty name gives the folder's own path; copying from a folder is refused.
    EXPECT_EQ(kov_copyIntoW(widePath(folder.file("")).c_str(), out), 0);  // the folder itself
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_EQ(readAll(folder.file("out.txt")), "head\nbody\n");
}

TEST(KovFileCopy, CopyOntoItselfKeepsTheContent)
{
    TempFolder folder;
    const std::wstring path = widePath(folder.write("same.txt", "keep me"));
    // A copy that truncated its target first would empty the file, since source and target are one
    // file.
    EXPECT_EQ(kov_copyFileW(path.c_str(), path.c_str()), 1);
    EXPECT_EQ(readAll(folder.file("same.txt")), "keep me");
}

TEST(KovMakeWritable, AddsOwnerWriteBits)
{
    TempFolder folder;
    const std::string file = folder.write("ro.txt", "x");
    // 0444 clears every write bit, so the call below must add the owner's.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(kov_fileReadWriteW(widePath(file).c_str()), 1);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);

    const std::string dir = folder.file("sub");
    // 0500 gives the owner read and search only; afterwards all three owner bits must be set.
    ASSERT_EQ(mkdir(dir.c_str(), 0500), 0);
    EXPECT_EQ(kov_dirReadWrite(dir.c_str()), 1);
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0700, 0700u);

    // A missing file or folder gives 0 from both functions.
    EXPECT_EQ(kov_fileReadWriteW(widePath(folder.file("missing")).c_str()), 0);
    EXPECT_EQ(kov_dirReadWrite(folder.file("missing").c_str()), 0);
}

}  // namespace

// The 8-bit reader strips the leading mark and line ends but keeps UTF-8 bytes as they are; a
// 16-byte buffer keeps 15 of the 20 y and skips the rest of that line.
TEST(KovFileReadLineA, ReadsTheSameLinesAsBytesAndCutsAnOverlongOne)
{
    TempFolder folder;
    const std::string path = folder.write(
        "bytes.txt", "\xEF\xBB\xBFone\r\ntw\xC3\xB6\n" + std::string(20, 'y') + "\nlast");
    FILE* file = kov_FileOpenA(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[16];
    bool cut = true;
    ASSERT_TRUE(kov_FileReadLineA(file, line, sizeof line, &cut));
    EXPECT_STREQ(line, "one");
    EXPECT_FALSE(cut);
    ASSERT_TRUE(kov_FileReadLineA(file, line, sizeof line, &cut));
    EXPECT_STREQ(line, "tw\xC3\xB6");
    EXPECT_FALSE(cut);
    ASSERT_TRUE(kov_FileReadLineA(file, line, sizeof line, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::string(line), std::string(15, 'y'));
    ASSERT_TRUE(kov_FileReadLineA(file, line, sizeof line, &cut));
    EXPECT_STREQ(line, "last");
    // "last" has no line end, yet it is read; the read after it returns false.
    EXPECT_FALSE(kov_FileReadLineA(file, line, sizeof line, &cut));
    kov_FileClose(&file);
}
