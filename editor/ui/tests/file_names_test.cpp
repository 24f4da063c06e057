// File-name rules: folders split at '/', the extension of the file name
// itself, the Save name, the output-folder text and the tool command line.
#include <gtest/gtest.h>

#include "FileNames.h"

// Folders keep their trailing separator, and a backslash separates folders as '/' does; a bare
// file name has an empty folder.
TEST(FileNames, FoldersAndNames)
{
    EXPECT_EQ(FileNames_folder("/home/me/cell.kovra"), "/home/me/");
    EXPECT_EQ(FileNames_folder("C:\\work\\cell.kovra"), "C:\\work\\");
    EXPECT_EQ(FileNames_folder("cell.kovra"), "");
    EXPECT_EQ(FileNames_fileName("/home/me/cell.kovra"), "cell.kovra");
    // The stem drops only the last extension, so "cell.old.kovra" gives "cell.old".
    EXPECT_EQ(FileNames_stem("/w/cell.old.kovra"), "cell.old");
    // A dot in a folder name is not an extension, so "cell" stays whole.
    EXPECT_EQ(FileNames_stem("/w.d/cell"), "cell");
}

TEST(FileNames, KovraExtensionIsThatOfTheFileName)
{
    EXPECT_TRUE(FileNames_hasKovraExtension("/home/me/cell.kovra"));
    EXPECT_TRUE(FileNames_hasKovraExtension("CELL.KOVRA"));
    // Only the file name's own extension counts; a ".kovra" folder does not make "notes.txt"
    // match.
    EXPECT_FALSE(FileNames_hasKovraExtension("/home/x.kovra/notes.txt"));
    // A name made only of ".kovra" has no stem and is rejected.
    EXPECT_FALSE(FileNames_hasKovraExtension("/home/me/.kovra"));
    EXPECT_FALSE(FileNames_hasKovraExtension("/home/me/cell.kovrax"));
}

// Unlike the ".kovra" check, this one is case-sensitive, and the name must end in ".lua", not just
// contain it.
TEST(FileNames, ALuaModelGoesByItsExactEnding)
{
    const struct {
        const char* path;
        bool lua;
    } cases[] = {
        {"model.lua", true},
        {"/w/model.LUA", false},
        {"model.lua.bak", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNames_namesLua(c.path), c.lua) << c.path;
    }
}

TEST(FileNames, SaveNameGetsTheExtensionWhenItHasNone)
{
    EXPECT_EQ(FileNames_saveName("/w/cell"), "/w/cell.kovra");
    // A trailing dot is not taken as an extension, so ".kovra" is appended after it and the name
    // ends with two dots.
    EXPECT_EQ(FileNames_saveName("/w/cell."), "/w/cell..kovra");
    // A name that already ends in an extension such as ".dev" is left unchanged.
    EXPECT_EQ(FileNames_saveName("/w/cell.dev"), "/w/cell.dev");
    EXPECT_EQ(FileNames_saveName("/w/a.b"), "/w/a.b.kovra");  // four characters or fewer
    EXPECT_EQ(FileNames_saveName("/w.x/cell"),
              "/w.x/cell.kovra");  // the folder's dot does not count
}

TEST(FileNames, OutputFolderText)
{
    EXPECT_EQ(FileNames_outputFolderText("/data/out/", true, "/w/cell.kovra", true),
              "Output Directory: /data/out/");
    // With the second argument false, "/data/none/" is ignored and the folder comes from the
    // document: stem "cell.old" plus "_out", beside it.
    EXPECT_EQ(FileNames_outputFolderText("/data/none/", false, "/w/cell.old.kovra", true),
              "Output Directory: /w/cell.old_out");
    EXPECT_EQ(FileNames_outputFolderText("", false, "", false),
              "Output Directory: automatically set");
}

// Relative folders join the document's folder: "." and "./" give "/w/", and "./results/" loses its
// "./"; "../shared" is kept unresolved, and absolute folders pass through.
TEST(FileNames, OutputFoldersOfTheDeviceFileLieBesideIt)
{
    struct Case {
        const char* folder;
        const char* document;
        const char* expected;
    } cases[] = {
        {".", "/w/cell.kovra", "/w/"},
        {"./", "/w/cell.kovra", "/w/"},
        {"results", "/w/cell.kovra", "/w/results"},
        {"./results/", "/w/cell.kovra", "/w/results/"},
        {"../shared", "/w/cell.kovra", "/w/../shared"},
        {"/data/out", "/w/cell.kovra", "/data/out"},
        {"results", "", "results"},  // never saved: nothing to lie beside
        {"", "/w/cell.kovra", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNames_folderBesideDocument(c.folder, c.document), c.expected) << c.folder;
    }
}

TEST(FileNames, ToolCommandIsTheQuotedPathAndRefusesOverlongFolders)
{
    EXPECT_EQ(FileNames_toolCommand("/opt/kovra/bin/", "kovradatabase"),
              "\"/opt/kovra/bin/kovradatabase\"");
    // An empty folder gives an empty command, not a bare tool name.
    EXPECT_EQ(FileNames_toolCommand("", "kovraedit"), "");
    // A folder of 1012 characters (1010 'd' between two slashes) also gives an empty command.
    EXPECT_EQ(FileNames_toolCommand("/" + std::string(1010, 'd') + "/", "kovradatabase"), "");
}
