// The recent-file list: the front position, moves, and dropping of vanished
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "RecentFiles.h"

namespace {

// The exists callback consults the existing set, so each test decides which paths count as present
// files without touching the disk.
struct RecentFixture : testing::Test {
    RecentFileList list{};
    std::set<std::string> existing;
    RecentFileExists exists = [this](const char* p) { return existing.count(p) > 0; };

    // Copies paths into consecutive slots from 0 and marks each one existing.
    void fill(std::initializer_list<const char*> paths)
    {
        int i = 0;
        for (const char* p : paths) {
            std::strcpy(list[i++], p);
            existing.insert(p);
        }
    }
    std::string at(int i) const { return list[i]; }
};

}  // namespace

TEST_F(RecentFixture, NewFileGoesFirstAndTheOthersMoveDown)
{
    fill({"/a.kovra", "/b.kovra"});
    existing.insert("/c.kovra");
    RecentFiles_add(list, "/c.kovra", exists);
    EXPECT_EQ(at(0), "/c.kovra");
    EXPECT_EQ(at(1), "/a.kovra");
    EXPECT_EQ(at(2), "/b.kovra");
    EXPECT_EQ(at(3), "");
}

// Adding the path already first changes nothing; adding the third moves it to the front, the
// entries above it move down one and /d.kovra below stays put.
TEST_F(RecentFixture, FirstAlreadyLeavesTheListAndThirdMovesToTheFront)
{
    fill({"/a.kovra", "/b.kovra", "/c.kovra", "/d.kovra"});
    RecentFiles_add(list, "/a.kovra", exists);
    EXPECT_EQ(at(0), "/a.kovra");
    EXPECT_EQ(at(1), "/b.kovra");
    RecentFiles_add(list, "/c.kovra", exists);
    EXPECT_EQ(at(0), "/c.kovra");
    EXPECT_EQ(at(1), "/a.kovra");
    EXPECT_EQ(at(2), "/b.kovra");
    EXPECT_EQ(at(3), "/d.kovra");
}

// The shift from the front stops at the vanished slot: /a.kovra moves into it, /gone.kovra is
// dropped, and /c.kovra keeps slot 2.
TEST_F(RecentFixture, AVanishedEntryIsWhereTheShiftStops)
{
    fill({"/a.kovra", "/gone.kovra", "/c.kovra"});
    existing.erase("/gone.kovra");
    existing.insert("/n.kovra");
    RecentFiles_add(list, "/n.kovra", exists);
    EXPECT_EQ(at(0), "/n.kovra");
    EXPECT_EQ(at(1), "/a.kovra");
    EXPECT_EQ(at(2), "/c.kovra");
}

TEST_F(RecentFixture, AFullListDropsTheOldestAndMissingFilesAreNotAdded)
{
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
        std::string p = "/f" + std::to_string(i) + ".kovra";
        std::strcpy(list[i], p.c_str());
        existing.insert(p);
    }
    // A path whose file is missing is not added, so the front entry stays /f0.kovra.
    RecentFiles_add(list, "/missing.kovra", exists);
    EXPECT_EQ(at(0), "/f0.kovra");
    existing.insert("/new.kovra");
    RecentFiles_add(list, "/new.kovra", exists);
    EXPECT_EQ(at(0), "/new.kovra");
    // Each entry moved down one slot, /f10.kovra from 10 to 11.
    EXPECT_EQ(at(11), "/f10.kovra");
}

TEST_F(RecentFixture, LongPathsAreCutAndPruningKeepsExistingFilesInOrder)
{
    std::string longPath = "/" + std::string(2000, 'p');
    existing.insert(longPath);
    // The cut path is marked existing too, so the add succeeds whether the check is made on the
    // full or the cut path.
    existing.insert(longPath.substr(0, RECENT_FILE_PATH_SIZE - 1));
    RecentFiles_add(list, longPath.c_str(), exists);
    // Kept to RECENT_FILE_PATH_SIZE - 1 characters, leaving room for the terminating zero.
    EXPECT_EQ(std::strlen(list[0]), size_t(RECENT_FILE_PATH_SIZE - 1));

    RecentFileList other{};
    std::strcpy(other[0], "/x.kovra");
    std::strcpy(other[1], "/gone.kovra");
    std::strcpy(other[2], "/y.kovra");
    existing = {"/x.kovra", "/y.kovra"};
    // Prune returns the number of entries kept and packs them to the front in their order,
    // emptying the freed slot.
    EXPECT_EQ(RecentFiles_prune(other, exists), 2);
    EXPECT_STREQ(other[0], "/x.kovra");
    EXPECT_STREQ(other[1], "/y.kovra");
    EXPECT_STREQ(other[2], "");
}

// Menu titles: a file's name alone while no other entry shares it; files
// of one name are told apart by the fewest last folders that differ, or by
// their whole folder.
TEST(RecentTitles, EqualNamesAreToldApartByTheirFolders)
{
    // In the nested case /p/run has no folder left that tells it apart, so it shows its whole
    // folder, while the other needs its last three folders.
    const struct {
        const char* what;
        std::vector<std::string> paths;
        std::vector<std::string> titles;
    } cases[] = {
        {"distinct names", {"/a/x.kovra", "/b/y.kovra"}, {"x.kovra", "y.kovra"}},
        {"four eq3 in different folders",
         {"/home/u/cellA/eq3.kovra", "/home/u/cellB/eq3.kovra", "/tmp/eq3.kovra",
          "/home/u/cellC/eq3.kovra"},
         {"eq3.kovra (.../cellA)", "eq3.kovra (.../cellB)", "eq3.kovra (.../tmp)",
          "eq3.kovra (.../cellC)"}},
        {"same last folder",
         {"/p/one/run/eq3.kovra", "/p/two/run/eq3.kovra", "/p/one/other.kovra"},
         {"eq3.kovra (.../one/run)", "eq3.kovra (.../two/run)", "other.kovra"}},
        {"one folder inside the other",
         {"/p/run/eq3.kovra", "/q/p/run/eq3.kovra"},
         {"eq3.kovra (/p/run)", "eq3.kovra (.../q/p/run)"}},
        {"Windows folders",
         {"C:\\a\\eq3.kovra", "C:\\b\\eq3.kovra"},
         {"eq3.kovra (.../a)", "eq3.kovra (.../b)"}},
        {"empty places are no names", {"", "/a/eq3.kovra", ""}, {"", "eq3.kovra", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Titles come from the whole list at once, since whether a name needs its folders depends
        // on the other entries.
        const std::vector<std::string> titles = RecentFiles_titles(c.paths);
        EXPECT_EQ(titles, c.titles);
        // Entries shown are never two alike.
        std::set<std::string> shown;
        for (size_t i = 0; i < titles.size(); ++i) {
            // Empty places give empty titles, which may repeat, so only real paths are checked for
            // uniqueness.
            if (!c.paths[i].empty()) {
                EXPECT_TRUE(shown.insert(titles[i]).second) << titles[i];
            }
        }
    }
}
