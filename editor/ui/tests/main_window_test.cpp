// The main window driven as a user would: start-up with a file, the fields
// of the right side (valid, refused, expressions, variables), the layer
// commands and their refusal while a dialog is open, and the title and
// action-bar markers.
#include <sys/stat.h>
#include <utime.h>

#include "MainWindowFixture.h"
#include "kovbase.h"
#include "kovraHandles.h"

// Drives the main window as a user would, then reads back the device record, the document's
// filename and modified flag, the title and info strings, and the widget attributes. Each test
// calls start() with a command line, mostly a shipped example file, and uses the fixture's
// helpers: type() commits a field as Enter does, key() presses a bound key, and IupScriptAnswer
// scripts the reply to a confirmation asked later. utime and chmod change the file on disk so the
// title markers can be checked.
TEST_F(MainWindowTest, StartsWithTheFileOfTheCommandLineAndShowsIt)
{
    std::string file = example("silicon-pn.kovra");
    start({file});
    ASSERT_NE(device(), nullptr);
    EXPECT_EQ(device()->layerCount, 2);
    EXPECT_EQ(std::string(doc()->filename), file);
    EXPECT_EQ(title(), file + " - KovraDevice");
    EXPECT_EQ(info(), "silicon-pn.kovra");
    EXPECT_EQ(attr(KOV_DeviceName, "VALUE"), "Silicon p-n junction");
    EXPECT_EQ(attr(KOV_WindowMain_Thickness, "VALUE"), "0.5");
    EXPECT_EQ(attr(KOV_WindowMain_Doping, "VALUE"), "1e+18");
    EXPECT_EQ(IupGetInt(h(KOV_WindowMain_LayerList), "COUNT"), 2);
    EXPECT_EQ(attr(KOV_WindowMain_LayerList, "1"), "1 Si (N)");
    EXPECT_EQ(attr(KOV_Actionbar_Btn_Save, "ACTIVE"), "NO");
    EXPECT_NE(status().find("loaded"), std::string::npos);
}

TEST_F(MainWindowTest, CommandLinesThatNameNoSingleExistingFileOpenTheTemplate)
{
    std::string file = example("silicon-pn.kovra");
    // Two names on the command line, even of the same existing file, name no single file, so the
    // template opens with an empty filename and the bare title.
    start({file, file});
    EXPECT_EQ(std::string(doc()->filename), "");
    EXPECT_EQ(title(), "KovraDevice");
    stop();
    // A single name that does not exist also opens the template, and the status line gives the
    // reason.
    start({folder.file("missing.kovra")});
    EXPECT_EQ(std::string(doc()->filename), "");
    // A mistyped name is not passed over in silence.
    EXPECT_EQ(status(), "Cannot open '" + folder.file("missing.kovra") + "': no such file");
}

TEST_F(MainWindowTest, EnterCommitsAFieldAndRedrawsWithoutLeavingIt)
{
    start({example("silicon-pn.kovra")});
    type(KOV_WindowMain_Thickness, "0.75");
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.75);
    EXPECT_TRUE(Document_isModified(doc()));
    // The " * " marker in the info string and the active Save button both follow the modified flag
    // set by the commit.
    EXPECT_NE(info().find(" * "), std::string::npos);
    EXPECT_EQ(attr(KOV_Actionbar_Btn_Save, "ACTIVE"), "YES");
}

TEST_F(MainWindowTest, RefusedValuesLeaveTheRecordAndTheDocumentUnchanged)
{
    start({example("silicon-pn.kovra")});
    // The three inputs are not a number, negative, and very large; after each refusal the
    // thickness is still the file's 0.5.
    for (const char* bad : {"abc", "-5", "1e99"}) {
        type(KOV_WindowMain_Thickness, bad);
        EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.5) << bad;
    }
    EXPECT_FALSE(Document_isModified(doc()));
    // A refusal also stops the store before a command.
    IupSetAttribute(h(KOV_WindowMain_Thickness), "VALUE", "abc");
    EXPECT_EQ(WindowMain_applyFields(0, 0), 0);
}

TEST_F(MainWindowTest, ExpressionsAndVariablesAreEvaluated)
{
    start({example("variables.kovra")});
    // The file's emitter is $emitter = 0.3.
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.3);
    type(KOV_WindowMain_Thickness, "2*0.4");
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.8);
    type(KOV_WindowMain_Thickness, "$emitter + 0.1");
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.4);
    // An unknown variable is refused like any bad value, so the thickness keeps the 0.4 of the
    // expression before it: 0.3 + 0.1.
    type(KOV_WindowMain_Thickness, "$nosuch");
    EXPECT_DOUBLE_EQ(layerReal(1, "Thickness"), 0.4);
}

TEST_F(MainWindowTest, LayerCommandsInsertMoveAndDelete)
{
    start({example("silicon-pn.kovra")});
    ASSERT_EQ(device()->layerCount, 2);
    // The inserted layer lands at number 2 and becomes the selection, both in the window's state
    // and in the list's VALUE.
    WindowMain_insertLayer();
    EXPECT_EQ(device()->layerCount, 3);
    EXPECT_EQ(WindowMain_selectedLayerNumber(), 2);
    EXPECT_EQ(IupGetInt(h(KOV_WindowMain_LayerList), "VALUE"), 2);
    EXPECT_TRUE(Document_isModified(doc()));

    // The last layer (the thick base) moves up one place.
    WindowMain_selectLayer(3);
    double base = layerReal(3, "Thickness");
    // Moving by -1 turns layer 3 into layer 2, and the selection follows it, so the base's
    // thickness read before the move is found at number 2.
    WindowMain_moveLayer(-1);
    EXPECT_EQ(WindowMain_selectedLayerNumber(), 2);
    EXPECT_DOUBLE_EQ(layerReal(2, "Thickness"), base);

    // The scripted answer is taken by the confirmation deleteLayer asks. NO leaves 3 layers; YES
    // removes the selected layer 2, and the selection falls back to layer 1.
    IupScriptAnswer("Delete the selected layer?", "NO");
    WindowMain_deleteLayer();
    EXPECT_EQ(device()->layerCount, 3);
    IupScriptAnswer("Delete the selected layer?", "YES");
    WindowMain_deleteLayer();
    EXPECT_EQ(device()->layerCount, 2);
    EXPECT_EQ(WindowMain_selectedLayerNumber(), 1);
}

TEST_F(MainWindowTest, LayerCommandsAreRefusedWhileADialogIsOpen)
{
    start({example("silicon-pn.kovra")});
    WindowAbout_show(nullptr);
    ASSERT_EQ(Dialog_isShown(), 1);
    // While the About dialog counts as shown, all three layer commands return without effect and
    // leave the document unmodified; after it closes, insert works again.
    WindowMain_insertLayer();
    WindowMain_moveLayer(+1);
    WindowMain_deleteLayer();  // would ask; asks nothing
    EXPECT_EQ(device()->layerCount, 2);
    EXPECT_FALSE(Document_isModified(doc()));
    WindowAbout_close(nullptr);
    EXPECT_EQ(Dialog_isShown(), 0);
    WindowMain_insertLayer();
    EXPECT_EQ(device()->layerCount, 3);
}

TEST_F(MainWindowTest, DeletingTheLastLayerIsRefusedAndNineLayersAreTheMost)
{
    start({example("silicon-pn.kovra")});
    // Ten inserts on 2 layers would give 12, yet the count stops at 9, so every insert past the
    // ninth layer is refused.
    for (int i = 0; i < 10; ++i) {
        WindowMain_insertLayer();
    }
    EXPECT_EQ(device()->layerCount, 9);
    EXPECT_EQ(IupGetInt(h(KOV_WindowMain_LayerList), "COUNT"), 9);
    // Nine deletes on 9 layers would leave none, yet one remains, so deleting the last layer is
    // refused.
    for (int i = 0; i < 9; ++i) {
        IupScriptAnswer("Delete the selected layer?", "YES");
        WindowMain_deleteLayer();
    }
    EXPECT_EQ(device()->layerCount, 1);
}

TEST_F(MainWindowTest, KeysWalkTheStackFromAnodeToCathode)
{
    start({example("silicon-pn.kovra")});
    // The contacts bracket the layers. A step of -1 reaches contact 1 and stays there at the end.
    // A step of +1 enters layer 1, where the contact reads -1. Two more steps pass layer 2 and
    // reach contact 2, and -1 returns to layer 2, whose thickness field shows 20.
    WindowMain_stepSelection(0, -1);
    EXPECT_EQ(WindowMain_selectedContact(), 1);
    WindowMain_stepSelection(0, -1);
    EXPECT_EQ(WindowMain_selectedContact(), 1);
    WindowMain_stepSelection(0, +1);
    EXPECT_EQ(WindowMain_selectedLayerNumber(), 1);
    EXPECT_EQ(WindowMain_selectedContact(), -1);
    WindowMain_stepSelection(0, +1);
    WindowMain_stepSelection(0, +1);
    EXPECT_EQ(WindowMain_selectedContact(), 2);
    WindowMain_stepSelection(0, -1);
    EXPECT_EQ(WindowMain_selectedLayerNumber(), 2);
    EXPECT_EQ(attr(KOV_WindowMain_Thickness, "VALUE"), "20");
}

TEST_F(MainWindowTest, TitleMarkersForReadOnlyAndChangedOutside)
{
    std::string file = example("silicon-pn.kovra");
    start({file});
    // Changed by another program: newer on disk than when it was loaded.
    struct utimbuf later {};
    // Both times are set 60 seconds ahead, so the file is newer on disk than at load; updateTitle
    // is called so the change is seen.
    later.actime = later.modtime = time(nullptr) + 60;
    ASSERT_EQ(utime(file.c_str(), &later), 0);
    WindowMain_updateTitle();
    EXPECT_NE(info().find("*[outside]"), std::string::npos) << info();
    // Read-only is said, and the modification with it: the changes can
    // still be saved under another name and must not be forgotten.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    type(KOV_WindowMain_Thickness, "0.6");
    EXPECT_NE(info().find("[readonly]"), std::string::npos) << info();
    ASSERT_TRUE(Document_isModified(doc()));
    EXPECT_NE(info().find(" * "), std::string::npos) << info();
    chmod(file.c_str(), 0644);
}

TEST_F(MainWindowTest, ColourModesToggleBackToDoping)
{
    start({example("silicon-pn.kovra")});
    Settings* settings = App_getSettings();
    ASSERT_EQ(settings->DeviceColorize, COLORIZE_DOPING);
    // Choosing the mode that is already active returns to doping: Eg turns bandgap on, then off
    // again. After None is chosen, the menu-open callback sets each toggle to match the setting.
    WindowMain_onColorize(h(KOV_OptionsColorizeEg));
    EXPECT_EQ(settings->DeviceColorize, COLORIZE_BANDGAP);
    WindowMain_onColorize(h(KOV_OptionsColorizeEg));
    EXPECT_EQ(settings->DeviceColorize, COLORIZE_DOPING);
    WindowMain_onColorize(h(KOV_OptionsColorizeNone));
    WindowMain_onColorizeMenuOpen(nullptr);
    EXPECT_EQ(attr(KOV_OptionsColorizeNone, "VALUE"), "ON");
    EXPECT_EQ(attr(KOV_OptionsColorizeN, "VALUE"), "OFF");
    WindowMain_onColorize(h(KOV_OptionsColorizeNone));
    EXPECT_EQ(settings->DeviceColorize, COLORIZE_DOPING);
}

TEST_F(MainWindowTest, AllEighteenKeysAreBoundAndNoOther)
{
    start();
    // Each of these eighteen keys must have a callback on the main dialog; the second list samples
    // keys that must have none.
    const char* keys[] = {"K_cN",  "K_cO",  "K_cS", "K_mF4",   "K_F12",    "K_mF12",
                          "K_F1",  "K_mF1", "K_F5", "K_F6",    "K_F7",     "K_F8",
                          "K_F10", "K_F11", "K_cC", "K_cPlus", "K_cMinus", "K_c0"};
    for (const char* k : keys) {
        EXPECT_NE(IupGetCallback(h(KOV_WindowMain), k), nullptr) << k;
    }
    for (const char* k : {"K_F2", "K_F3", "K_F9", "K_cF12", "K_cA"}) {
        EXPECT_EQ(IupGetCallback(h(KOV_WindowMain), k), nullptr) << k;
    }
    // Console keys pass on while the console does not have the focus.
    IupSetFocus(h(KOV_WindowMain_Thickness));
    // IUP_CONTINUE passes the key on to the focused field instead of copying from the console.
    EXPECT_EQ(WindowMain_onConsoleCopy(nullptr), IUP_CONTINUE);
}

TEST_F(MainWindowTest, HelpOpensTheGuideAndAboutRegistersAsADialog)
{
    start();
    key(K_F1);
    std::string launched = IupScriptLastLaunched() ? IupScriptLastLaunched() : "";
    std::string help = IupGetGlobal(KOV_HelpFilenameSimulator);
    // Whether the help file exists decides what F1 does: the scripted launcher records the file's
    // name, or the status line says "not found".
    if (kov_fileExistsA(help.c_str()) == 1) {
        EXPECT_EQ(launched, help);
    } else {
        EXPECT_NE(status().find("not found"), std::string::npos);
    }
    // The About dialog registers its handle and counts as shown; closing it clears the handle
    // again.
    key(K_mF1);
    EXPECT_NE(IupGetHandle(KOV_WindowAbout), nullptr);
    EXPECT_EQ(Dialog_isShown(), 1);
    WindowAbout_close(nullptr);
    EXPECT_EQ(IupGetHandle(KOV_WindowAbout), nullptr);
}
