// Folders of a run: the device file's folder and the output folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "caseName.h"
#include "ekOutputFolder.h"
#include "ekRunFolders.h"
#include "kovbase.h"
#include "nucore.h"
#include "resultTestSupport.h"
#include "unprivileged.h"

namespace {

TEST(RunEntryFolders, InputFolderEndsAtTheLastSeparatorOfEitherKind)
{
    const struct {
        const wchar_t* input;
        const wchar_t* folder;
    } cases[] = {
        {L"/data/cells/si.kovra", L"/data/cells/"},
        {L"C:\\data\\cells\\si.kovra", L"C:\\data\\cells\\"},
        {L"/data\\mixed/si.kovra", L"/data\\mixed/"},
        {L"si.kovra", L""},   // a bare name has no folder
        {L"/si.kovra", L""},  // the first character is not looked at
        {L"a", L""},          // too short
        {L"", L""},
        {nullptr, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ek_inputFolder(c.input), std::wstring(c.folder))
            << (c.input ? kov_toUtf8(c.input) : "null");
    }
    // A relative folder is taken from the current one, as a full path.
    char current[4096];
    ASSERT_NE(kov_getCurrentDir(current, sizeof current), 0);
    std::wstring here = kov_toWide(current);
    if (here.back() != L'/') {
        here += L'/';
    }
    EXPECT_EQ(ek_inputFolder(L"cells/si.kovra"), here + L"cells/");
    EXPECT_EQ(ek_inputFolder(L"./si.kovra"), here);
    EXPECT_EQ(ek_inputFolder(L"./cells/si.kovra"), here + L"cells/");
    const std::wstring tooLong = L"/d/" + std::wstring(1019, L'a');  // 1022 characters
    EXPECT_EQ(ek_inputFolder(tooLong.c_str()), L"");
    const std::wstring longest = L"/d/" + std::wstring(1018, L'a');  // 1021 characters
    EXPECT_EQ(ek_inputFolder(longest.c_str()), L"/d/");
}

class RunEntryOutputFolder : public ::testing::Test {
protected:
    TempFolder scratch;
    nuSigma sigma;
    nuParam param;
    std::wstring folder, log;
};

TEST_F(RunEntryOutputFolder, DotMeansTheDeviceFilesFolder)
{
    param.setOutDir(L".");
    const std::wstring input = scratch.wideFile("cell.kovra");
    ASSERT_TRUE(ek_outputFolder(input.c_str(), ek_inputFolder(input.c_str()), &param, &sigma,
                                &folder, &log));
    EXPECT_EQ(folder, scratch.wideFolder());
    EXPECT_EQ(log, scratch.wideFolder() + L"simulog.txt");
}

TEST_F(RunEntryOutputFolder, AnExistingFolderIsUsedWithItsSeparator)
{
    param.setOutDir(scratch.folder().wstring().c_str());  // no trailing separator
    ASSERT_TRUE(
        ek_outputFolder(L"/elsewhere/cell.kovra", L"/elsewhere/", &param, &sigma, &folder, &log));
    EXPECT_EQ(folder, scratch.wideFolder());
    EXPECT_EQ(log, scratch.wideFolder() + L"simulog.txt");
}

TEST_F(RunEntryOutputFolder, WithoutOneAFolderIsMadeBesideTheDeviceFile)
{
    const std::wstring input = scratch.wideFile("cell.kovra");
    ASSERT_TRUE(ek_outputFolder(input.c_str(), ek_inputFolder(input.c_str()), &param, &sigma,
                                &folder, &log));
    EXPECT_EQ(folder, scratch.wideFolder() + L"cell_out/");
    EXPECT_EQ(log, folder + L"simulog.txt");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.folder() / "cell_out"));
    EXPECT_TRUE(sigma.isOK());
}

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The folder made for the run gets the checks of a folder the file names:
// one the user made read-only is refused with the same words (root, which
// writes anyway, is left out), and its mode is never changed.
TEST_F(RunEntryOutputFolder, AReadOnlyDefaultFolderIsRefusedAndKeepsItsMode)
{
    const std::filesystem::path made = scratch.folder() / "cell_out";
    std::filesystem::create_directory(made);
    // Root writes into read-only folders: the check runs as an ordinary user.
    shareWithUnprivileged(scratch.folder());
    ASSERT_EQ(::chmod(made.c_str(), 0555), 0);
    const std::wstring input = scratch.wideFile("cell.kovra");
    const std::optional<std::string> answer = runUnprivileged([&] {
        testing::internal::CaptureStdout();
        const bool ok = ek_outputFolder(input.c_str(), ek_inputFolder(input.c_str()), &param,
                                        &sigma, &folder, &log);
        return std::string(ok ? "made\n" : "refused\n") + testing::internal::GetCapturedStdout();
    });
    EXPECT_EQ(modeOf(made), 0555u);
    ::chmod(made.c_str(), 0755);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "refused\n[ERROR]   cannot make the output files in " +
                           kov_toUtf8(made.wstring()) +
                           "/ (permission denied: the folder is not writable for this user)\n");
}

// A folder no run may fill is refused for the folder made for the run as
// for one the file names, and no system error is ever reported as its
// reason when there is none ("Success").
TEST(RunEntryFolderWords, ReasonsNeverSaySuccess)
{
    EXPECT_EQ(ekOutputFolder::whyNotMade(0), L"the system gave no reason");
    TempFolder scratch;
    scratch.write("file", "x");
    EXPECT_EQ(ekOutputFolder::make(scratch.wideFile("file") + L"/out"),
              L"a file stands where a folder of that path should be");
    // A backslash separates folders as '/' does: the folder made is the one
    // found.
    EXPECT_EQ(ekOutputFolder::make(scratch.wideFolder() + L"a\\b\\c"), L"");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.folder() / "a" / "b" / "c"));
    EXPECT_FALSE(std::filesystem::exists(scratch.folder() / "a\\b\\c"));
}

// A link to nothing, as the folder itself or as one of the folders above
// it, is named as a broken link with what it points to: no file stands
// there to be moved away.
TEST(RunEntryFolderWords, ABrokenLinkOnThePathIsNamedAsOne)
{
    TempFolder scratch;
    const std::filesystem::path link = scratch.folder() / "out";
    std::filesystem::create_symlink(scratch.folder() / "gone", link);
    const std::wstring said = L"\"" + link.wstring() + L"\" is a broken link (to \"" +
                              (scratch.folder() / "gone").wstring() + L"\", which does not exist)";
    EXPECT_EQ(ekOutputFolder::make(link.wstring()), said);
    EXPECT_EQ(ekOutputFolder::make(link.wstring() + L"/deeper/still"), said);
    EXPECT_FALSE(std::filesystem::exists(scratch.folder() / "gone"));
}

}  // namespace

namespace {

// Another user's lock file in a folder both users may write: a lock needs
// no write access to its file, so a run of this user locks it as it
// stands; one it may not even read is refused, naming the lock file and
// its owner, never as a folder that is not writable.
struct ForeignLock {
    const char* name;
    mode_t mode;
    bool locks;
};

const ForeignLock FOREIGN_LOCKS[] = {
    {"readable lock file", 0644, true},
    {"unreadable lock file", 0600, false},
};

class ForeignLockFile : public testing::TestWithParam<ForeignLock> {};

TEST_P(ForeignLockFile, LocksOrNamesTheLockFileAndItsOwner)
{
    const ForeignLock& c = GetParam();
    TempFolder scratch;
    const std::filesystem::path shared = scratch.folder() / "shared";
    std::filesystem::create_directory(shared);
    shareWithUnprivileged(scratch.folder());
    const std::filesystem::path lockFile = shared / ".simulock";
    {
        std::ofstream(lockFile.string()) << "";
    }
    ASSERT_EQ(::chmod(lockFile.c_str(), c.mode), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    struct stat info {};
    ASSERT_EQ(::stat(lockFile.c_str(), &info), 0);
    if (::getuid() != 0) {
        GTEST_SKIP() << "the lock file is this user's own: another user's needs root to make";
    }
    const std::optional<std::string> answer = runUnprivileged([&] {
        nuSigma sigma;
        testing::internal::CaptureStdout();
        int lock = ek_lockOutputFolder(shared.wstring(), &sigma);
        const std::string said = testing::internal::GetCapturedStdout();
        const bool locked = lock >= 0;
        ek_unlockOutputFolder(lock);
        return std::string(locked ? "locked\n" : "refused\n") + said;
    });
    ASSERT_TRUE(answer.has_value());
    if (c.locks) {
        EXPECT_EQ(*answer, "locked\n");
    } else {
        EXPECT_EQ(answer->rfind("refused\n", 0), 0u) << *answer;
        EXPECT_NE(answer->find("its lock file \"" + lockFile.string() + "\" belongs to user " +
                               std::to_string(info.st_uid)),
                  std::string::npos)
            << *answer;
        EXPECT_EQ(answer->find("not writable"), std::string::npos) << *answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ForeignLockFile, testing::ValuesIn(FOREIGN_LOCKS),
                         [](const testing::TestParamInfo<ForeignLock>& info) {
                             return caseName(info.param.name);
                         });

}  // namespace
