// The settings the window changes are kept: recent files and the last
// device with their full paths, so that they reopen from any folder; a last
// device that is gone is named in the status line; and every change is in
// the settings file at once, so that an end without a close (a logout's
// SIGTERM) loses none of them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "kovraHandles.h"
#include "waitUntil.h"

namespace {

// Runs the body in another current folder and comes back.
struct InFolder {
    explicit InFolder(const std::string& folder) : before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before); }
    std::filesystem::path before;
};

}  // namespace

class SettingsKeptTest : public MainWindowTest {
protected:
    std::string settingsFile() { return folder.file("config/KovraDevice/kovradevice.kovr"); }
    std::string settingsText()
    {
        return std::filesystem::exists(settingsFile()) ? readAll(settingsFile()) : "";
    }
    void writeSettings(const std::string& text)
    {
        std::filesystem::create_directories(folder.file("config/KovraDevice"));
        folder.write("config/KovraDevice/kovradevice.kovr", text);
    }
};

TEST_F(SettingsKeptTest, ADeviceOpenedByARelativeNameReopensFromAnotherFolder)
{
    std::filesystem::create_directories(folder.file("here/rec"));
    std::filesystem::create_directories(folder.file("elsewhere"));
    const std::string file = example("silicon-pn.kovra", "here/rec/f01.kovra");
    {
        InFolder here(folder.file("here"));
        start({"rec/f01.kovra"});
        EXPECT_EQ(std::string(doc()->filename), file);
        WindowMain_onRecentMenuOpen(nullptr);
        WindowMain_onFileRecent(h(KOV_FileRecent00));  // load the last device at start-up
        EXPECT_EQ(App_getSettings()->FileLastOpenEnable, 1);
        stop();
    }
    const std::string text = settingsText();
    EXPECT_NE(text.find("FileRecent01=\"" + file + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("FileLastOpen=\"" + file + "\""), std::string::npos) << text;

    InFolder elsewhere(folder.file("elsewhere"));
    start();
    EXPECT_EQ(std::string(doc()->filename), file);
    EXPECT_NE(status().find("f01.kovra"), std::string::npos) << status();
    // Reopened under its own name: a save goes back to it without asking.
    type(KOV_WindowMain_Thickness, "0.9");
    key(K_cS);
    EXPECT_NE(readAll(file).find("Thickness=0.9"), std::string::npos);
}

// Settings written by an older editor hold names relative to the folder it
// was started in; those that name a file from there are made full.
TEST_F(SettingsKeptTest, RelativeNamesInTheSettingsFileAreReadAsFullPaths)
{
    std::filesystem::create_directories(folder.file("rec"));
    const std::string file = example("silicon-pn.kovra", "rec/f01.kovra");
    writeSettings("[Recent]\nFileLastOpenEnable=Yes\nFileLastOpen=\"rec/f01.kovra\"\n"
                  "FileRecent01=\"rec/f01.kovra\"\n");
    InFolder here(folder.path());
    start();
    EXPECT_EQ(std::string(doc()->filename), file);
    EXPECT_EQ(std::string(App_getSettings()->FileRecent[0]), file);
}

TEST_F(SettingsKeptTest, ALastDeviceThatIsGoneIsNamedInTheStatusLine)
{
    const std::string gone = folder.file("moved away/f01.kovra");
    writeSettings("[Recent]\nFileLastOpenEnable=Yes\nFileLastOpen=\"" + gone + "\"\n");
    start();
    EXPECT_EQ(std::string(doc()->filename), "");
    EXPECT_NE(status().find(gone), std::string::npos) << status();
    EXPECT_NE(status().find("Cannot reopen"), std::string::npos) << status();
    stop();
    // The setting stays for when the file is back.
    EXPECT_NE(settingsText().find("FileLastOpen=\"" + gone + "\""), std::string::npos)
        << settingsText();
}

// Each command that changes a setting writes the settings file before the
// window closes.
TEST_F(SettingsKeptTest, EveryChangeOfASettingIsWrittenAtOnce)
{
    const std::string file = example("silicon-pn.kovra");
    struct Change {
        const char* what;
        std::function<void()> act;
        std::string expected;  // a line the settings file then holds
    };
    const std::vector<Change> changes = {
        {"open a file", [&] { Document_open(file.c_str(), 1, 1); },
         "FileRecent01=\"" + file + "\""},
        {"set as default", [&] { WindowMain_onFileSetDefault(nullptr); },
         "DefaultInput=\"" + file + "\""},
        {"reset default", [&] { WindowMain_onFileResetDefault(nullptr); }, "DefaultInput=\"\""},
        {"reopen at start-up",
         [&] {
             WindowMain_onRecentMenuOpen(nullptr);
             WindowMain_onFileRecent(h(KOV_FileRecent00));
         },
         "FileLastOpenEnable=Yes"},
        {"colour by mesh", [&] { WindowMain_onColorize(h(KOV_OptionsColorizeMesh)); },
         "DeviceColorize=\"Mesh\""},
        {"hide the status bar", [&] { WindowMain_onViewStatusbar(nullptr); }, "ViewStatusbar=No"},
        {"hide the action bar", [&] { WindowMain_onViewActionbar(nullptr); }, "ViewActionbar=No"},
    };
    start();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.act();
        EXPECT_NE(settingsText().find(change.expected), std::string::npos) << settingsText();
    }
}

// The real program, ended by SIGTERM as a session's logout ends it, keeps
// the recent file it opened and the last device to reopen.
TEST_F(SettingsKeptTest, SettingsSurviveSigterm)
{
    const std::string file = example("silicon-pn.kovra");
    writeSettings("[Recent]\nFileLastOpenEnable=Yes\n");
    const std::string program = std::string(KOVRA_BIN_DIR) + "/KovraDevice";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool written = waitUntil([&] {
        const std::string text = settingsText();
        return text.find("FileRecent01=\"" + file + "\"") != std::string::npos &&
               text.find("FileLastOpen=\"" + file + "\"") != std::string::npos;
    });
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(written) << settingsText();
    EXPECT_NE(settingsText().find("FileRecent01=\"" + file + "\""), std::string::npos)
        << settingsText();
}
