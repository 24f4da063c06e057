// The settings file "kovradevice.kovr": written and read back, and the
// check of every key when read.
#include <cstring>
#include <string>

#include "docTestSupport.h"
#include "libkovra.h"

namespace {

// Tests the settings reader and writer on a Config of their own, not on a document device.
class SettingsFile : public ::testing::Test {
protected:
    // A fresh Config is created for each test and destroyed after it.
    void SetUp() override { config = Config_create(); }
    void TearDown() override { Config_destroy(&config); }
    // Reads a file of the given text into s; the result of the read.
    int read(const std::string& text)
    {
        // Each call overwrites the same file name in the temporary folder.
        const std::string path = folder.write("kovradevice.kovr", text);
        // Fills s and returns 1 when settings were read. A missing file or one with only a comment
        // returns 0.
        return Settings_readConfig(config, path.c_str(), &s);
    }
    DocRecorder recorder;
    TempFolder folder{"kovradoc-settings-"};
    Config* config = nullptr;
    // s starts zeroed; a read fills it with the defaults even when it returns 0.
    Settings s{};
};

TEST_F(SettingsFile, WrittenAndReadBack)
{
    Settings out;
    Settings_setDefaults(&out);
    // The file has to exist, because the reader keeps DefaultInput and FileLastOpen only for
    // existing files.
    const std::string input = folder.write("input.kovra", "# Kovra <SL>\n");
    std::strcpy(out.DefaultMaterial, "GaAs");
    std::strcpy(out.DefaultInput, input.c_str());
    out.DeviceColorize = COLORIZE_MESH;
    std::strcpy(out.FileRecent[0], "/a/one.kovra");
    std::strcpy(out.FileRecent[1], "/b/two with blanks.kovra");
    out.FileLastOpenEnable = 1;
    std::strcpy(out.FileLastOpen, input.c_str());
    out.WindowMainWidth = 1200;
    out.WindowMainHeight = 900;
    out.WindowMainMaximized = 1;
    out.ViewStatusbar = 0;
    const std::string path = folder.path() + "kovradevice.kovr";
    ASSERT_EQ(Settings_writeConfig(config, path.c_str(), nullptr, &out), 1);
    const std::string text = readText(path);
    // Only the two filled recent slots are written, as FileRecent01 and FileRecent02; empty slots
    // get no key.
    EXPECT_NE(text.find("FileRecent02"), std::string::npos);
    EXPECT_EQ(text.find("FileRecent03"), std::string::npos);
    EXPECT_EQ(text.find("ReopenRecent"), std::string::npos);

    ASSERT_EQ(Settings_readConfig(config, path.c_str(), &s), 1);
    EXPECT_STREQ(s.DefaultMaterial, "GaAs");
    EXPECT_STREQ(s.DefaultInput, input.c_str());
    EXPECT_EQ(s.DeviceColorize, COLORIZE_MESH);
    EXPECT_STREQ(s.FileRecent[0], "/a/one.kovra");
    EXPECT_STREQ(s.FileRecent[1], "/b/two with blanks.kovra");
    EXPECT_STREQ(s.FileRecent[2], "");
    EXPECT_EQ(s.FileLastOpenEnable, 1);
    EXPECT_STREQ(s.FileLastOpen, input.c_str());
    EXPECT_EQ(s.WindowMainWidth, 1200);
    EXPECT_EQ(s.WindowMainHeight, 900);
    EXPECT_EQ(s.WindowMainMaximized, 1);
    EXPECT_EQ(s.ViewStatusbar, 0);
    // A key left at its default reads back as its default of 1.
    EXPECT_EQ(s.ViewActionbar, 1);
}

TEST_F(SettingsFile, EachKeyIsCheckedAndABadValueKeepsItsDefault)
{
    ASSERT_EQ(read("[Common]\nDefaultMaterial=\"silicium\"\nDefaultInput=\"/no/such/file\"\n"
                   "DeviceColorize=\"mesh\"\n[Recent]\nFileRecent01=\"/x/A.kovra\"\n"
                   "FileRecent03=\"/y/B.kovra\"\nFileRecent04=\"/x/a.kovra\"\n"
                   "FileLastOpenEnable=yes\nFileLastOpen=\"/x/A.kovra\"\n"
                   "[GUI]\nWindowMainWidth=719\nWindowMainHeight=480\nWindowMainMaximized=YES\n"
                   "ViewStatusbar=no\n"),
              1);
    // "silicium" is not a built-in material name, so the default "Si" stays.
    EXPECT_STREQ(s.DefaultMaterial, "Si");  // no built-in name
    EXPECT_STREQ(s.DefaultInput, "");       // no such file
    // The word "mesh" in lower case is accepted.
    EXPECT_EQ(s.DeviceColorize, COLORIZE_MESH);
    EXPECT_STREQ(s.FileRecent[0], "/x/A.kovra");
    // FileRecent04 differs from FileRecent01 only in letter case, yet it is dropped, while the
    // equally missing "/y/B.kovra" is kept.
    EXPECT_STREQ(s.FileRecent[1], "/y/B.kovra");  // no gap, the duplicate dropped
    EXPECT_STREQ(s.FileRecent[2], "");
    EXPECT_EQ(s.FileLastOpenEnable, 0);  // "yes" is not "Yes"
    EXPECT_STREQ(s.FileLastOpen, "");
    // Width 719 is refused and the default 1024 stays. Width 720 is accepted in the screen test
    // below, so the lower bound lies between them.
    EXPECT_EQ(s.WindowMainWidth, 1024);
    // A height of 480 is accepted.
    EXPECT_EQ(s.WindowMainHeight, 480);
    EXPECT_EQ(s.WindowMainMaximized, 1);  // read ignoring case
    EXPECT_EQ(s.ViewStatusbar, 1);        // "no" is not "No"
}

// A last device that is gone is kept apart (start-up names it) and written
// back, so the setting is not lost while a drive is not mounted; one that
// exists is kept with its full path.
TEST_F(SettingsFile, ALastDeviceThatIsGoneIsKeptApartAndWrittenBack)
{
    ASSERT_EQ(read("[Recent]\nFileLastOpenEnable=Yes\nFileLastOpen=\"/gone/f01.kovra\"\n"), 1);
    // A last device that does not exist is not offered for opening; it is moved to
    // FileLastOpenMissing instead.
    EXPECT_STREQ(s.FileLastOpen, "");
    EXPECT_STREQ(s.FileLastOpenMissing, "/gone/f01.kovra");
    const std::string path = folder.path() + "again.kovr";
    ASSERT_EQ(Settings_writeConfig(config, path.c_str(), nullptr, &s), 1);
    // Writing falls back to the missing name, so the setting survives.
    EXPECT_NE(readAll(path).find("FileLastOpen=\"/gone/f01.kovra\""), std::string::npos)
        << readAll(path);

    const std::string device = folder.write("here.kovra", "# Kovra <SL>\n");
    const std::string dotted = folder.path() + "./here.kovra";
    ASSERT_EQ(read("[Recent]\nFileLastOpenEnable=Yes\nFileLastOpen=\"" + dotted + "\"\n"), 1);
    // The "./" segment is removed, so the stored path equals the written file's path.
    EXPECT_EQ(std::string(s.FileLastOpen), device);
    EXPECT_STREQ(s.FileLastOpenMissing, "");
}

TEST_F(SettingsFile, MissingOrEmptyFileGivesTheDefaults)
{
    // A missing file returns 0 and still leaves the defaults in s.
    EXPECT_EQ(Settings_readConfig(config, (folder.path() + "none.kovr").c_str(), &s), 0);
    EXPECT_STREQ(s.DefaultMaterial, "Si");
    EXPECT_EQ(s.WindowMainWidth, 1024);
    EXPECT_EQ(read("; nothing but a comment\n"), 0);
    // A null Config is refused with 0.
    EXPECT_EQ(Settings_writeConfig(nullptr, "x", nullptr, &s), 0);
}

}  // namespace

namespace {

TEST_F(SettingsFile, WindowSizeMustFitTheScreen)
{
    DocHooks hooks{};
    hooks.getSettings = []() { return &DocRecorder::current()->settings; };
    // The hook reports a 1000 by 700 screen; returning 1 makes the reader use those sizes.
    hooks.screenSize = [](int* w, int* h) {
        *w = 1000;
        *h = 700;
        return 1;
    };
    // The hooks stay installed for the reads that follow.
    Doc_setHooks(&hooks);
    ASSERT_EQ(read("[GUI]\nWindowMainWidth=1001\nWindowMainHeight=700\n"), 1);
    EXPECT_EQ(s.WindowMainWidth, 1024);  // wider than the screen: the default stays
    // A height equal to the screen's 700 is accepted, so the bound is inclusive.
    EXPECT_EQ(s.WindowMainHeight, 700);
    ASSERT_EQ(read("[GUI]\nWindowMainWidth=720\n"), 1);
    // A width of 720 fits both the lower bound and the screen.
    EXPECT_EQ(s.WindowMainWidth, 720);
}

}  // namespace
