// Every way of making a new device gives one without a file name: its first
// save asks where to write, and the file it was made from (the default
// input, an example opened before) is never written over unasked.
#include <functional>

#include "MainWindowFixture.h"
#include "kovbase.h"
#include "kovraHandles.h"

namespace {

struct NewWay {
    const char* name;
    std::function<void()> make;
};

}  // namespace

class NewDeviceTest : public MainWindowTest {
protected:
    // Opens a copy of an example and makes it the default input, as a user
    // does with File > Set As Default; returns the default's path.
    std::string setDefault()
    {
        std::string file = example("silicon-pn.kovra", "default.kovra");
        Document_open(file.c_str(), 1, 1);
        WindowMain_onFileSetDefault(nullptr);
        EXPECT_EQ(std::string(App_getSettings()->DefaultInput), file);
        return file;
    }

    // The device has no name: an edit and Ctrl+S ask for a file, and the
    // device goes there, leaving the default input as it was.
    void expectUntitledAndSavedWhereChosen(const std::string& defaultFile, const char* way)
    {
        SCOPED_TRACE(way);
        EXPECT_EQ(std::string(doc()->filename), "");
        EXPECT_EQ(title().find("default.kovra"), std::string::npos) << title();
        const std::string before = readAll(defaultFile);
        type(KOV_WindowMain_Thickness, "0.35");
        const std::string chosen = folder.file(std::string("new-") + way + ".kovra");
        IupScriptAnswer("Save file", chosen.c_str());
        key(K_cS);
        EXPECT_EQ(IupScriptPending(), 0) << "Ctrl+S did not ask for a file";
        EXPECT_EQ(readAll(defaultFile), before) << "the default input was written over";
        EXPECT_EQ(std::string(doc()->filename), chosen);
        EXPECT_NE(readAll(chosen).find("Thickness=0.35"), std::string::npos);
    }
};

TEST_F(NewDeviceTest, EveryWayOfMakingANewDeviceGivesOneWithoutAFileName)
{
    std::vector<NewWay> ways = {{"ctrl-n-default", [this] { key(K_cN); }}};
    // Every item of File > New From Template and of Help > Examples.
    static const std::string templates[] = {"KOV_Template00", "KOV_Template01", "KOV_Template02",
                                            "KOV_Template03"};
    static const std::string examples[] = {"KOV_Example00", "KOV_Example01", "KOV_Example02",
                                           "KOV_Example03"};
    for (const std::string& item : templates) {
        ways.push_back(
            {item.c_str(), [this, &item] { WindowMain_onFileNewTemplate(h(item.c_str())); }});
    }
    for (const std::string& item : examples) {
        ways.push_back({item.c_str(), [this, &item] { WindowMain_onExample(h(item.c_str())); }});
    }
    start();
    const std::string defaultFile = setDefault();
    for (const NewWay& way : ways) {
        // Each way starts from the default input opened under its name.
        Document_open(defaultFile.c_str(), 1, 1);
        ASSERT_EQ(std::string(doc()->filename), defaultFile);
        way.make();
        expectUntitledAndSavedWhereChosen(defaultFile, way.name);
    }
}

TEST_F(NewDeviceTest, CtrlNFromTheDefaultInputSaysSoAndKeepsItsValues)
{
    start();
    const std::string defaultFile = setDefault();
    type(KOV_WindowMain_Thickness, "0.8");
    key(K_cS);
    key(K_cN);
    EXPECT_NE(status().find("Default input '" + defaultFile + "' loaded"), std::string::npos)
        << status();
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.8);
    EXPECT_FALSE(Document_isModified(doc()));
    // Without a file name there is nothing to reload or to make the default.
    WindowMain_onFileMenuOpen(nullptr);
    EXPECT_EQ(attr(KOV_FileReload, "ACTIVE"), "NO");
    EXPECT_EQ(attr(KOV_FileDefault, "ACTIVE"), "NO");
    expectUntitledAndSavedWhereChosen(defaultFile, "ctrl-n");
}

// The default input is also what the editor starts with: that device has no
// name either.
TEST_F(NewDeviceTest, TheDefaultInputAtStartUpIsUntitledToo)
{
    start();
    const std::string defaultFile = setDefault();
    stop();
    start();
    EXPECT_NE(status().find("Default input"), std::string::npos) << status();
    expectUntitledAndSavedWhereChosen(defaultFile, "start-up");
}

// A Save As of a new device that is cancelled writes nothing anywhere.
TEST_F(NewDeviceTest, ACancelledFirstSaveWritesNothing)
{
    start();
    const std::string defaultFile = setDefault();
    const std::string before = readAll(defaultFile);
    key(K_cN);
    type(KOV_WindowMain_Thickness, "0.45");
    IupScriptAnswer("Save file", "");
    key(K_cS);
    EXPECT_EQ(readAll(defaultFile), before);
    EXPECT_TRUE(Document_isModified(doc()));
    EXPECT_EQ(std::string(doc()->filename), "");
}
