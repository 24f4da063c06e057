// Replacing a file's content in one step: the old file stays whole on every
// failure (a write that fails midway, a read-only file or folder), the
// permissions and a link are kept, and no temporary is left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "fileSizeLimit.h"
#include "kovSignalFiles.h"
#include "kovbase.h"
#include "tempFolder.h"
#include "unprivileged.h"
#include "waitUntil.h"

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(KovReplaceFile, ReplacesTheContentKeepingPermissionsAndLeavesNothingElse)
{
    TempFolder folder;
    const std::string path = folder.write("cell.kovra", "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string text = "new content\n";
    char reason[128] = "junk";
    ASSERT_EQ(kov_replaceFileA(path.c_str(), text.data(), text.size(), reason, sizeof reason), 1);
    EXPECT_STREQ(reason, "");
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(folder.names(), std::set<std::string>{"cell.kovra"});

    // A new file is made as any program makes one (umask applied).
    const std::string fresh = folder.file("fresh.kovra");
    ASSERT_EQ(kov_replaceFileA(fresh.c_str(), "x", 1), 1);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
}

TEST(KovReplaceFile, AWriteThatFailsMidwayLeavesTheOldFileWhole)
{
    TempFolder folder;
    const std::string old(3000, 'o');
    const std::string path = folder.write("cell.kovra", old);
    const std::string text(20000, 'n');
    char reason[128] = "";
    int written = -1;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        written = kov_replaceFileA(path.c_str(), text.data(), text.size(), reason, sizeof reason);
    }
    EXPECT_EQ(written, 0);
    EXPECT_STREQ(reason, "File too large");
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(folder.names(), std::set<std::string>{"cell.kovra"});
}

// The streaming form: what is written goes to the file only at the commit,
// and a write the disk refuses midway (a file larger than the buffer of
// the stream) makes the commit fail with the disk's reason, the old file
// whole. A writer that gives up abandons: nothing changes either.
TEST(KovReplaceFile, AStreamReachesTheFileOnlyWhenCommittedWhole)
{
    TempFolder folder;
    const std::string old = "old content\n";
    const std::string path = folder.write("net.nrv", old);
    char reason[128] = "junk";
    kov_Replacement* r = kov_replaceBeginA(path.c_str(), 0, reason, sizeof reason);
    ASSERT_NE(r, nullptr) << reason;
    for (int i = 0; i < 1000; ++i) {
        std::fprintf(kov_replaceStream(r), "line %d\n", i);
    }
    EXPECT_EQ(readAll(path), old);  // nothing reaches the file before the commit
    ASSERT_EQ(kov_replaceCommit(r, reason, sizeof reason), 1) << reason;
    EXPECT_EQ(readAll(path).substr(0, 14), "line 0\nline 1\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"net.nrv"});

    const std::string saved = readAll(path);
    r = kov_replaceBeginA(path.c_str(), 0);
    ASSERT_NE(r, nullptr);
    std::fputs("half", kov_replaceStream(r));
    kov_replaceAbandon(r);
    EXPECT_EQ(readAll(path), saved);
    EXPECT_EQ(folder.names(), std::set<std::string>{"net.nrv"});
}

TEST(KovReplaceFile, AStreamThatTheDiskRefusesMidwayLeavesTheOldFileWhole)
{
    TempFolder folder;
    const std::string old(3000, 'o');
    const std::string path = folder.write("net.nrv", old);
    const std::string chunk(10000, 'n');
    char reason[128] = "";
    int result = -1;
    bool streamFailed = false;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        kov_Replacement* r = kov_replaceBeginA(path.c_str(), 0, reason, sizeof reason);
        ASSERT_NE(r, nullptr) << reason;
        for (int i = 0; i < 3; ++i) {
            std::fwrite(chunk.data(), 1, chunk.size(), kov_replaceStream(r));
        }
        streamFailed = std::ferror(kov_replaceStream(r)) != 0;
        result = kov_replaceCommit(r, reason, sizeof reason);
    }
    EXPECT_TRUE(streamFailed);  // the writer learns it as it writes
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(reason, "File too large");
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(folder.names(), std::set<std::string>{"net.nrv"});
}

TEST(KovReplaceFile, RefusalsNameTheirReasonAndChangeNothing)
{
    TempFolder folder;
    const std::string readOnly = folder.write("locked.kovra", "kept\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    std::filesystem::create_directory(folder.file("taken.kovra"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        // Refused by its mode even for a program that could write it.
        {readOnly, "the file is read-only"},
        {folder.file("taken.kovra"), "not a regular file"},
        {folder.file("missing/cell.kovra"), "cannot write in folder '"},
        // A folder that takes no new file, whoever asks.
        {"/proc/kovra-test-cell.kovra", "cannot write in folder '/proc'"},
        {"", "no file name"},
    };
    for (const auto& c : cases) {
        char reason[256] = "";
        EXPECT_EQ(kov_replaceFileA(c.path.c_str(), "new\n", 4, reason, sizeof reason), 0) << c.path;
        EXPECT_EQ(std::string(reason).rfind(c.reason, 0), 0u) << c.path << ": " << reason;
    }
    EXPECT_EQ(readAll(readOnly), "kept\n");
    EXPECT_EQ(modeOf(readOnly), 0444u);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"locked.kovra", "taken.kovra"}));
}

TEST(KovReplaceFile, AReadOnlyFolderIsRefused)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("system"));
    const std::string path = folder.write("system/cell.kovra", "kept\n");
    // Root writes into read-only folders: the replace runs as an ordinary user.
    shareWithUnprivileged(folder.path());
    ASSERT_EQ(::chmod(folder.file("system").c_str(), 0555), 0);
    const std::optional<std::string> answer = runUnprivileged([&] {
        char reason[256] = "";
        const int replaced = kov_replaceFileA(path.c_str(), "new\n", 4, reason, sizeof reason);
        return std::to_string(replaced) + " " + reason;
    });
    ::chmod(folder.file("system").c_str(), 0755);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->rfind("0 ", 0), 0u) << *answer;
    EXPECT_NE(answer->find("Permission denied"), std::string::npos) << *answer;
    EXPECT_EQ(readAll(path), "kept\n");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("system"))) {
        EXPECT_EQ(entry.path().filename(), "cell.kovra");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(KovReplaceFile, ALinkedFileStaysALink)
{
    TempFolder folder;
    const std::string target = folder.write("real.kovra", "old\n");
    const std::string link = folder.file("link.kovra");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(kov_replaceFileA(link.c_str(), "new\n", 4), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readAll(target), "new\n");
}

// The streaming form: the old file stays in place until the commit, a
// write that fails midway leaves it whole, and an abandoned replacement
// leaves nothing.
TEST(KovReplaceStream, ReplacesOnlyAtTheCommitAndLeavesTheOldFileOnAnyFailure)
{
    TempFolder folder;
    const std::string path = folder.write("simulout_dist_1.txt", "old\n");
    kov_Replacement* replacement = kov_replaceBeginA(path.c_str(), 0);
    ASSERT_NE(replacement, nullptr);
    for (int i = 0; i < 1000; ++i) {
        std::fputs("a row of a long table\n", kov_replaceStream(replacement));
    }
    EXPECT_EQ(readAll(path), "old\n");
    ASSERT_EQ(kov_replaceCommit(replacement), 1);
    EXPECT_EQ(readAll(path).size(), 22000u);
    EXPECT_EQ(folder.names(), std::set<std::string>{"simulout_dist_1.txt"});

    replacement = kov_replaceBeginA(path.c_str(), 0);
    ASSERT_NE(replacement, nullptr);
    std::fputs("given up", kov_replaceStream(replacement));
    kov_replaceAbandon(replacement);
    EXPECT_EQ(readAll(path).size(), 22000u);
    EXPECT_EQ(folder.names(), std::set<std::string>{"simulout_dist_1.txt"});

    const std::string old = readAll(path);
    char reason[128] = "";
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        replacement = kov_replaceBeginA(path.c_str(), 0, reason, sizeof reason);
        ASSERT_NE(replacement, nullptr);
        for (int i = 0; i < 1000; ++i) {
            std::fputs("a row that will not fit\n", kov_replaceStream(replacement));
        }
        EXPECT_EQ(kov_replaceCommit(replacement, reason, sizeof reason), 0);
    }
    EXPECT_STREQ(reason, "File too large");
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(folder.names(), std::set<std::string>{"simulout_dist_1.txt"});
}

// A link under the name is followed by default (a user's linked file stays
// a link) and replaced by the file with KOV_REPLACE_LINK (a folder a
// program fills, where a planted link must not lead its writing elsewhere).
TEST(KovReplaceStream, ALinkIsFollowedOrReplacedAsAsked)
{
    TempFolder folder;
    TempFolder outside;
    const std::string victim = outside.write("victim.txt", "precious\n");
    const std::string link = folder.file("simulout_jv.txt");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    kov_Replacement* replacement = kov_replaceBeginA(link.c_str(), KOV_REPLACE_LINK);
    ASSERT_NE(replacement, nullptr);
    std::fputs("result\n", kov_replaceStream(replacement));
    ASSERT_EQ(kov_replaceCommit(replacement), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readAll(link), "result\n");
    EXPECT_EQ(readAll(victim), "precious\n");

    // A read-only file behind the name is refused all the same.
    ASSERT_EQ(::chmod(link.c_str(), 0444), 0);
    char reason[128] = "";
    EXPECT_EQ(kov_replaceBeginA(link.c_str(), KOV_REPLACE_LINK, reason, sizeof reason), nullptr);
    EXPECT_STREQ(reason, "the file is read-only");
    EXPECT_EQ(readAll(link), "result\n");
}

TEST(KovReplaceFile, TemporariesAKilledSaveLeftAreRemovedAndNothingElse)
{
    TempFolder folder;
    const std::string path = folder.write("kovradevice.kovr", "[GUI]\n");
    // What a save killed between naming its temporary and the rename
    // leaves, an hour ago; one of this very moment (another program
    // saving); and files of the user that merely look alike.
    const std::string stale = folder.write(".kovradevice.kovr.Ab3dE9.kovtmp", "half");
    const std::string current = folder.write(".kovradevice.kovr.Zz9yX8.kovtmp", "busy");
    folder.write("kovradevice.kovr.backup", "mine");
    folder.write(".kovradevice.kovr.toolong1.kovtmp", "mine");
    folder.write(".other.kovr.Ab3dE9.kovtmp", "mine");
    struct utimbuf hourAgo {};
    hourAgo.actime = hourAgo.modtime = std::time(nullptr) - 3600;
    ASSERT_EQ(::utime(stale.c_str(), &hourAgo), 0);
    ASSERT_EQ(kov_replaceFileA(path.c_str(), "[GUI]\nx=1\n", 10), 1);
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"kovradevice.kovr", ".kovradevice.kovr.Zz9yX8.kovtmp",
                                     "kovradevice.kovr.backup", ".kovradevice.kovr.toolong1.kovtmp",
                                     ".other.kovr.Ab3dE9.kovtmp"}));
    EXPECT_EQ(kov_removeStaleTemporariesA(path.c_str()), 0);
}

// A program killed while it saves (kill -9) leaves the old file or the
// whole new one, never a cut or empty one, and no temporary.
TEST(KovReplaceFile, AKillDuringASaveLeavesAWholeFile)
{
    TempFolder folder;
    const std::string old = "old content\n";
    const std::string path = folder.write("cell.kovra", old);
    const std::string text(32 << 20, 'n');  // long enough to be killed while writing
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;) {
            kov_replaceFileA(path.c_str(), text.data(), text.size());
        }
    }
    // Killed once the first save has gone through, while it saves again.
    std::error_code error;
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::file_size(path, error) == text.size(); },
                          WAIT_DEADLINE, std::chrono::milliseconds(1)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = readAll(path);
    EXPECT_TRUE(now == old || now == text) << "a file of " << now.size() << " bytes";
    EXPECT_EQ(folder.names(), std::set<std::string>{"cell.kovra"});
}

// The temporary is listed for a signal handler while it has a name, and
// taken off the list however the replacement ends: saves that worked,
// failed or were given up leave the list's room to the program's own files.
TEST(KovReplaceFile, AReplacementLeavesNothingOnTheSignalList)
{
    TempFolder folder;
    const std::string path = folder.write("cell.kovra", "old\n");
    const std::string locked = folder.write("locked.kovra", "old\n");
    ::chmod(locked.c_str(), 0444);
    for (int i = 0; i < 2 * KOV_SIGNAL_FILES_MAX; ++i) {
        ASSERT_EQ(kov_replaceFileA(path.c_str(), "new\n", 4), 1);
        ASSERT_EQ(kov_replaceFileA(locked.c_str(), "new\n", 4), 0);
        kov_Replacement* given = kov_replaceBeginA(path.c_str(), 0);
        ASSERT_NE(given, nullptr);
        std::fputs("given up\n", kov_replaceStream(given));
        kov_replaceAbandon(given);
    }
    for (int i = 0; i < KOV_SIGNAL_FILES_MAX; ++i) {
        EXPECT_TRUE(kov_listForSignal(folder.file("f" + std::to_string(i)).c_str())) << i;
    }
    kov_removeListedForSignal();
    EXPECT_EQ(readAll(path), "new\n");
    EXPECT_EQ(folder.names(), (std::set<std::string>{"cell.kovra", "locked.kovra"}));
}

}  // namespace

// The temporaries of the safe replace are told from other names, and the
// file each stands for read back, for a program that clears those of its
// own files.
TEST(KovReplaceFile, ATemporaryNamesTheFileItStandsFor)
{
    struct Case {
        const char* entry;
        const char* target;  // null: no temporary
    };
    const Case cases[] = {
        {".simulout_jv.txt.Ab3dE9.kovtmp", "simulout_jv.txt"},
        {".a.b.c.x1y2z3.kovtmp", "a.b.c"},
        {".simulout_jv.txt.toolong1.kovtmp", nullptr},
        {"simulout_jv.txt.Ab3dE9.kovtmp", nullptr},
        {"..Ab3dE9.kovtmp", nullptr},
        {".simulout_jv.txt.Ab3dE9.tmp", nullptr},
        {"notes.kovtmp", nullptr},
    };
    for (const Case& c : cases) {
        char name[64] = "unchanged";
        const int found = kov_temporaryTargetA(c.entry, name, sizeof name);
        EXPECT_EQ(found != 0, c.target != nullptr) << c.entry;
        EXPECT_EQ(std::string(name), c.target != nullptr ? c.target : "unchanged") << c.entry;
    }
    // What the replace itself leaves behind for a killed program is one.
    TempFolder folder;
    const std::string path = folder.write("cell.kovra", "old\n");
    kov_Replacement* replacement = kov_replaceBeginA(path.c_str(), 0);
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(kov_replaceSeal(replacement), 1);
    ASSERT_NE(kov_replaceTemporary(replacement), nullptr);
    const std::string temporary = kov_replaceTemporary(replacement);
    char name[64] = "";
    EXPECT_EQ(kov_temporaryTargetA(std::filesystem::path(temporary).filename().c_str(), name,
                                   sizeof name),
              1);
    EXPECT_STREQ(name, "cell.kovra");
    EXPECT_EQ(readAll(path), "old\n");  // sealed, not yet in place
    ASSERT_EQ(kov_replaceCommit(replacement), 1);
    EXPECT_FALSE(std::filesystem::exists(temporary));
}
