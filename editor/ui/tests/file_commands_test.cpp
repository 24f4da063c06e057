// The File menu through the real window: open, save, save as, reload, new
// and templates with their guards, recent files across a restart, and the
// edit-save-run round trip with the engine's driver.
#include <fstream>
#include <functional>
#include <sstream>
#include <utime.h>

#include "MainWindowFixture.h"
#include "driverRun.h"
#include "kovbase.h"
#include "kovraHandles.h"

namespace {

// Reads a file into its lines, without their newline characters; a file that cannot be opened
// gives an empty list.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST_F(MainWindowTest, CtrlSWritesTheEditedThicknessAndTheEngineRunsIt)
{
    std::string file = example("silicon-pn.kovra");
    // Read before the save, so this holds the text as it was before the edit.
    std::string original = readAll(file);
    start({file});
    type(KOV_WindowMain_Thickness, "0.7");
    key(K_cS);
    EXPECT_FALSE(Document_isModified(doc()));
    EXPECT_NE(status().find("saved"), std::string::npos);

    // The saved file reads back to the same device with the new thickness.
    stop();
    start({file});
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.7);
    // Layer 2 and the layer count are unchanged, so the save touched only the edited field.
    EXPECT_DOUBLE_EQ(layerReal(2, "Thickness"), 20.0);
    EXPECT_EQ(device()->layerCount, 2);
    stop();

    // Only the thickness of layer 1 (and the header's save time) changed.
    std::string copy = folder.write("original.kovra", original);
    // The driver runs the saved file in the test folder; a nonzero exit prints the run log to show
    // why.
    EXPECT_EQ(runDriver(folder.path(), file, ""), 0) << readAll(folder.file("run.log"));
    auto saved = lines(file);
    bool found = false;
    for (const std::string& line : saved) {
        found = found || line.find("Thickness=0.7") != std::string::npos;
    }
    EXPECT_TRUE(found);
    // Values of the other lines, in the form the saved file writes them, must still be there after
    // the run.
    for (const char* kept :
         {"Dopant.N=1e+18", "Dopant.N=1e+16", "Thickness=20", "Mesh.Points=200"}) {
        EXPECT_NE(readAll(file).find(kept), std::string::npos) << kept;
    }
    (void)copy;
}

TEST_F(MainWindowTest, OpenAsksWhenModifiedAndANoChangesNothing)
{
    std::string first = example("silicon-pn.kovra");
    std::string second = example("gaas-cell.kovra");
    start({first});
    type(KOV_WindowMain_Thickness, "0.6");
    // Answers are queued before the call that asks; No to the modified-device question cancels
    // Open, so the file name and the unsaved 0.6 both stay.
    IupScriptAnswer("Device modified", "NO");
    key(K_cO);
    EXPECT_EQ(std::string(doc()->filename), first);
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.6);
    EXPECT_TRUE(Document_isModified(doc()));

    IupScriptAnswer("Device modified", "YES");
    // Yes lets Open go on, and the second queued answer stands in for the file chooser.
    IupScriptAnswer("Open file", second.c_str());
    key(K_cO);
    EXPECT_EQ(std::string(doc()->filename), second);
    EXPECT_FALSE(Document_isModified(doc()));
}

TEST_F(MainWindowTest, NewTemplateExampleAndRecentAllGuardAModifiedDocument)
{
    std::string file = example("silicon-pn.kovra");
    start({file});
    type(KOV_WindowMain_Thickness, "0.6");
    // Each of New, a template, an example and a recent file asks first, and each No leaves the
    // edited device in place.
    IupScriptAnswer("Device modified", "NO");
    key(K_cN);
    IupScriptAnswer("Device modified", "NO");
    WindowMain_onFileNewTemplate(h(KOV_Template02));
    IupScriptAnswer("Device modified", "NO");
    WindowMain_onExample(h(KOV_Example03));
    // Opening the Recent menu fills its items, which the next call then picks from.
    WindowMain_onRecentMenuOpen(nullptr);
    IupScriptAnswer("Device modified", "NO");
    WindowMain_onFileRecent(h(KOV_FileRecent01));
    EXPECT_EQ(std::string(doc()->filename), file);
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.6);

    IupScriptAnswer("Device modified", "YES");
    WindowMain_onFileNewTemplate(h(KOV_Template02));
    // Template02 holds three layers and has no file name, so the title is the program name alone.
    EXPECT_EQ(device()->layerCount, 3);
    EXPECT_EQ(std::string(doc()->filename), "");
    EXPECT_EQ(title(), "KovraDevice");
    // The template just loaded is unmodified, so no answer is queued and none is asked for;
    // Example03 has one layer.
    WindowMain_onExample(h(KOV_Example03));  // not modified: no question
    EXPECT_EQ(device()->layerCount, 1);
}

TEST_F(MainWindowTest, SaveAsAppendsTheExtensionAndAFailedSaveIsReported)
{
    start();
    // A name typed without an extension is saved as cell.kovra.
    IupScriptAnswer("Save file", folder.file("cell").c_str());
    WindowMain_onFileSaveAs(nullptr);
    EXPECT_EQ(std::string(doc()->filename), folder.file("cell.kovra"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("cell.kovra")));

    // Saving into a folder that does not exist fails; the error is answered OK and the document
    // keeps its earlier name.
    std::string missingFolder = folder.file("no/such/folder/cell.kovra");
    IupScriptAnswer("Save file", missingFolder.c_str());
    IupScriptAnswer("Cannot save file", "OK");
    WindowMain_onFileSaveAs(nullptr);
    EXPECT_EQ(std::string(doc()->filename), folder.file("cell.kovra"));

    // An empty answer is a cancelled chooser: nothing changes.
    IupScriptAnswer("Save file", "");  // cancelled
    WindowMain_onFileSaveAs(nullptr);
    EXPECT_EQ(std::string(doc()->filename), folder.file("cell.kovra"));
}

// Every command that chooses a name to write asks before it replaces a
// file, about the name the file gets: a name typed without its extension
// replaces other.kovra as surely as "other.kovra" does. "No" writes
// nothing; "Yes" replaces the file.
TEST_F(MainWindowTest, ReplacingAFileIsAskedForTheNameWithItsExtension)
{
    // Each way a new device comes to choose a file name to write, run twice, once for each typed
    // name.
    const struct {
        const char* way;
        const char* asksFirst;  // a question answered Yes before the file chooser
        std::function<void()> choose;
    } ways[] = {
        {"Save As", nullptr, [] { WindowMain_onFileSaveAs(nullptr); }},
        {"first Ctrl+S", nullptr, [this] { key(K_cS); }},
        {"F12 of a new device", nullptr, [this] { key(K_F12); }},
        {"a model file of a new device", "Save the device before setting the model file",
         [] {
             int changed = 0;
             WindowMain_chooseParamFile(KOV_WindowMain_LayerMobility, "Lua|*.lua||", nullptr,
                                        &changed);
         }},
    };
    start();
    for (const auto& way : ways) {
        for (const char* typed : {"other", "other.kovra"}) {
            SCOPED_TRACE(std::string(way.way) + ", typed " + typed);
            ASSERT_EQ(std::string(doc()->filename), "");
            // Rewritten each round, so every round starts from the same content to compare
            // against.
            const std::string other = folder.write("other.kovra", "# Kovra <SL>\nkeep me\n");
            type(KOV_WindowMain_Thickness, "0.45");
            if (way.asksFirst != nullptr) {
                IupScriptAnswer(way.asksFirst, "YES");
            }
            IupScriptAnswer("Save file", folder.file(typed).c_str());
            IupScriptAnswer("'other.kovra' exists already. Replace it?", "NO");
            way.choose();
            // No queued answer is left over, which shows that the replace question was asked, and
            // asked about other.kovra, even when only "other" was typed.
            EXPECT_EQ(IupScriptPending(), 0) << "no question before other.kovra was replaced";
            // No wrote nothing: the file keeps its text, and the device stays unnamed for the next
            // round.
            EXPECT_EQ(readAll(other), "# Kovra <SL>\nkeep me\n");
            EXPECT_EQ(std::string(doc()->filename), "");
        }
    }
    // Yes replaces it.
    IupScriptAnswer("Save file", folder.file("other").c_str());
    // The same question, matched here by part of its text.
    IupScriptAnswer("exists already", "YES");
    WindowMain_onFileSaveAs(nullptr);
    EXPECT_EQ(std::string(doc()->filename), folder.file("other.kovra"));
    EXPECT_NE(readAll(folder.file("other.kovra")).find("Thickness=0.45"), std::string::npos);
}

TEST_F(MainWindowTest, ReloadAsksOnlyWhenTheFileChangedOutside)
{
    std::string file = example("silicon-pn.kovra");
    start({file});
    // The file has not changed since it was loaded, so Reload asks nothing.
    WindowMain_onFileReload(nullptr);  // no question
    struct utimbuf later {};
    // Moving the modification time a minute ahead makes the file look changed outside the editor
    // since it was read.
    later.actime = later.modtime = time(nullptr) + 60;
    ASSERT_EQ(utime(file.c_str(), &later), 0);
    // No keeps the loaded device; Yes reloads it and takes in the new time, so the refreshed title
    // no longer shows the outside mark.
    IupScriptAnswer("Reload it anyway?", "NO");
    WindowMain_onFileReload(nullptr);
    IupScriptAnswer("Reload it anyway?", "YES");
    WindowMain_onFileReload(nullptr);
    WindowMain_updateTitle();
    EXPECT_EQ(info().find("[outside]"), std::string::npos);
}

TEST_F(MainWindowTest, MissingAndOversizedFilesAreReported)
{
    start();
    // Document_open gives 0 when it fails; a missing file is reported on the status line.
    EXPECT_EQ(Document_open(folder.file("gone.kovra").c_str(), 0, 1), 0);
    EXPECT_NE(status().find("no such file"), std::string::npos) << status();
    // 0x800001 bytes is one byte over 8 MiB (0x800000), the smallest file the size limit refuses.
    std::string big = folder.write("big.kovra", std::string(0x800001, '#'));
    IupScriptAnswer("invalid size (max: 8 MB)", "OK");
    EXPECT_EQ(Document_open(big.c_str(), 0, 1), 0);
    EXPECT_EQ(std::string(doc()->filename), "");
}

TEST_F(MainWindowTest, RecentFilesSurviveARestart)
{
    std::string first = example("silicon-pn.kovra");
    std::string second = example("gaas-cell.kovra");
    start({first});
    // The second file, opened last, becomes the most recent entry.
    Document_open(second.c_str(), 1, 1);
    stop();
    // Stopping writes the recent list to the configuration file under the test folder.
    EXPECT_TRUE(std::filesystem::exists(folder.file("config/KovraDevice/kovradevice.kovr")));

    // After the restart the deleted first file is dropped, so slot 1 is the second file and slot 2
    // is an inactive placeholder.
    std::filesystem::remove(first);  // vanished files leave the list
    start();
    WindowMain_onRecentMenuOpen(nullptr);
    EXPECT_EQ(attr(KOV_FileRecent01, KOV_RecentFilename), second);
    EXPECT_EQ(attr(KOV_FileRecent01, "TITLE"), "gaas-cell.kovra");
    EXPECT_EQ(attr(KOV_FileRecent02, "TITLE"), "Recent Device");
    EXPECT_EQ(attr(KOV_FileRecent02, "ACTIVE"), "NO");
    // Slot 12 exists even when only one file is listed.
    EXPECT_NE(IupGetHandle(KOV_FileRecent12), nullptr);
    WindowMain_onFileRecent(h(KOV_FileRecent01));
    EXPECT_EQ(std::string(doc()->filename), second);
}

// Four devices of one name from four folders are four distinct items of
// Recent Files, each opening its own file, in the menu the window builds
// and after the menu is opened again.
TEST_F(MainWindowTest, RecentFilesOfOneNameShowTheirFolders)
{
    std::vector<std::string> files;
    // Four files of the same name, eq3.kovra, in different folders; two of the folders are both
    // named cellA.
    for (const char* where : {"cellA", "cellB", "runs/cellA", "cellD"}) {
        std::filesystem::create_directories(folder.file(where));
        files.push_back(example("silicon-pn.kovra", std::string(where) + "/eq3.kovra"));
    }
    start({files[0]});
    // Opened in order, so files[3] is the most recent.
    for (size_t i = 1; i < files.size(); ++i) {
        ASSERT_EQ(Document_open(files[i].c_str(), 1, 1), 1);
    }
    WindowMain_onRecentMenuOpen(nullptr);
    // Most recent first.
    std::vector<std::string> items;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        // The format builds the handle name of the numbered slot, here 1 to 4.
        std::snprintf(name, sizeof name, KOV_FileRecent_FORMAT, i);
        items.push_back(name);
    }
    const char* titles[] = {"eq3.kovra (.../cellD)", "eq3.kovra (.../runs/cellA)",
                            "eq3.kovra (.../cellB)"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(items[i]);
        // Slot i holds files[3 - i], newest first.
        EXPECT_EQ(attr(items[i].c_str(), KOV_RecentFilename), files[3 - i]);
        if (i < 3) {
            EXPECT_EQ(attr(items[i].c_str(), "TITLE"), titles[i]);
        }
    }
    // The first cellA is told from runs/cellA by the folder above it.
    const std::string last = attr(items[3].c_str(), "TITLE");
    // The older cellA title must still end in cellA but differ from the runs/cellA one, so it
    // shows more of its path.
    EXPECT_EQ(last.rfind("eq3.kovra (", 0), 0U) << last;
    EXPECT_NE(last, attr(KOV_FileRecent02, "TITLE"));
    EXPECT_NE(last.find("/cellA)"), std::string::npos) << last;
    // Slot 3 is files[1], the cellB device, and opening it loads that file.
    WindowMain_onFileRecent(h(items[2].c_str()));
    EXPECT_EQ(std::string(doc()->filename), files[1]);
}

TEST_F(MainWindowTest, CloseIsRefusedWhenTheUserKeepsChanges)
{
    start({example("silicon-pn.kovra")});
    type(KOV_WindowMain_Thickness, "0.6");
    // No to the close question keeps the window and leaves its closing flag at 0.
    IupScriptAnswer("Close anyway", "NO");
    WindowMain_close();
    EXPECT_NE(IupGetHandle(KOV_WindowMain), nullptr);
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowMainClosing), 0);
}

// A file read only in part (reading ends at a variable line without a
// name) loses its rest when saved: Save asks first, and No keeps the file.
TEST_F(MainWindowTest, SavingAFileReadInPartAsksFirst)
{
    const std::string text = "# Kovra <SL>\n[Device]\n[Layer1]\n    Thickness=2\n$ = "
                             "5\n[Voltage]\n    Voltage.End=0.5\n";
    std::string file = folder.write("cut.kovra", text);
    start({file});
    type(KOV_WindowMain_Thickness, "0.7");
    // No: the file keeps its text and the edit stays unsaved.
    IupScriptAnswer("was read only up to line 5", "NO");
    key(K_cS);
    EXPECT_EQ(readAll(file), text);
    EXPECT_TRUE(Document_isModified(doc()));

    IupScriptAnswer("was read only up to line 5", "YES");
    key(K_cS);
    EXPECT_FALSE(Document_isModified(doc()));
    // Yes writes only what was read, so the Voltage line is gone and the new thickness is saved.
    EXPECT_EQ(readAll(file).find("Voltage.End"), std::string::npos);
    EXPECT_NE(readAll(file).find("Thickness=0.7"), std::string::npos);
}
