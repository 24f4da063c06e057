// The parameter dialog frame, driven through the Lattice dialog (its
// plainest instance) and the Temperature dialog (a second one open at once).
#include "DialogTestSupport.h"

#include <cstdio>
#include <fstream>
#include "kovraHandles.h"

namespace {

// L is the Lattice dialog's description, passed to every type/click/ctl helper below.
const DialogDescription& L = LatticeDialog;

TEST_F(DialogTest, ShownOnceRegisteredAndCounted)
{
    WindowLattice_show();
    Ihandle* first = IupGetHandle(KOV_WindowLattice);
    ASSERT_NE(first, nullptr);
    // Showing a dialog that is already open only brings it back: the handle, the open count and
    // the input counter stay as after the first show.
    WindowLattice_show();
    EXPECT_EQ(IupGetHandle(KOV_WindowLattice), first) << "a second show builds no second dialog";
    EXPECT_EQ(Dialogs_openCount(), 1);
    // KOV_WindowInput_Shown counts open parameter dialogs. TwoDialogsOpenCountAsTwo shows that
    // layer moves in the main window are refused while it is non-zero.
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowInput_Shown), 1);
    // Enter in any field acts as the OK button, because DEFAULTENTER names OK's handle.
    EXPECT_EQ(std::string(IupGetAttribute(first, "DEFAULTENTER")), KOV_WindowLattice_OK);
}

TEST_F(DialogTest, LoadShowsTheMainWindowsLayerAndBindsRecords)
{
    // The recorder stands for the main window: its current layer is what the dialog opens on.
    recorder.mainLayer = 2;
    // A value distinct from layer 1's, so the shown text proves which layer was bound.
    ASSERT_EQ(Layer_setParam(layer(2), "Lattice.a", "0.3189", nullptr, nullptr, 0), 1);
    WindowLattice_show();
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), KOV_WindowLattice_LayerSelected), 2);
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), "COUNT"), device()->layerCount);
    EXPECT_EQ(value(ctl(L, "A")), "0.3189");
    EXPECT_EQ(reinterpret_cast<ParamRecord*>(IupGetAttribute(ctl(L, "A"), KOV_Record)),
              Layer_findParam(layer(2), "Lattice.a"));
    // Polarization.Scale is bound to the device-wide records, not to the layer's, so it does not
    // follow layer switches.
    EXPECT_EQ(
        reinterpret_cast<ParamRecord*>(IupGetAttribute(ctl(L, "PolarizationScale"), KOV_Record)),
        Params_find(device()->records, device()->recordCount, "Polarization.Scale"));
}

// (field, text) -> record value, revision moved, document modified, refusal words.
struct EntryCase {
    const char* word;
    const char* key;
    // Chooses where the record is looked up: the current layer's records, or the device's own.
    bool layerRecord;
    const char* text;
    const char* stored;  // value text afterwards
    // True when the record's revision moves and the document becomes modified; a refused entry
    // does neither.
    bool counted;
    // True when the message line stays empty after Apply.
    bool taken;
    const char* refusal;  // words in the dialog's message line
};

TEST_F(DialogTest, ApplyTableOfEntries)
{
    // "2*201" is kept as an expression, "50" fails Lattice.a's range, and "$nothere" is refused
    // with the field's caption "a (nm):".
    const EntryCase cases[] = {
        {"A", "Lattice.a", true, "0.5", "0.5", true, true, ""},
        {"E31", "Lattice.e31", true, "-0.49", "-0.49", true, true, ""},
        {"C33", "Lattice.c33", true, "2*201", "2*201", true, true, ""},
        {"PolarizationScale", "Polarization.Scale", false, "0.5", "0.5", true, true, ""},
        {"A", "Lattice.a", true, "abc", nullptr, false, false, "invalid expression for Lattice.a"},
        {"A", "Lattice.a", true, "50", nullptr, false, false, "invalid value"},
        {"A", "Lattice.a", true, "$nothere", nullptr, false, false, "a (nm):"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " <- " + c.text);
        recorder.mainLayer = 1;
        WindowLattice_show();
        ParamRecord* record = c.layerRecord
                                  ? Layer_findParam(layer(1), c.key)
                                  : Params_find(device()->records, device()->recordCount, c.key);
        ASSERT_NE(record, nullptr);
        const std::string before = recordText(record);
        // The revision moves only on a real store, which is how a counted entry differs from a
        // refused one.
        const int revision = record->revision;
        Document_setModified(document(), 0);
        type(L, c.word, c.text);
        click(L, "Apply");
        EXPECT_EQ(recordText(record), c.stored ? std::string(c.stored) : before);
        EXPECT_EQ(record->revision != revision, c.counted);
        EXPECT_EQ(Document_isModified(document()) != 0, c.counted);
        if (c.taken) {
            EXPECT_EQ(message(L), "");
        } else {
            EXPECT_NE(message(L).find(c.refusal), std::string::npos) << message(L);
            EXPECT_EQ(value(ctl(L, c.word)), c.text) << "the refused text stays in its field";
        }
        // Closing between cases makes the next show rebind fresh records instead of keeping
        // refused text.
        Dialog_close(&L);
    }
}

// The polarisation fields take the device file's unit, C/m2, which the
// engine stores in C/cm2: caption, record and file name one unit.
TEST_F(DialogTest, LatticePolarisationCaptionsNameTheFilesUnit)
{
    WindowLattice_show();
    for (const auto& [word, key] :
         {std::pair{"E31", "Lattice.e31"}, {"E33", "Lattice.e33"}, {"Psp", "Lattice.Psp"}}) {
        SCOPED_TRACE(key);
        // PARAMTIP holds the field's caption, which also feeds the focus title.
        const std::string caption = IupGetAttribute(ctl(L, word), "PARAMTIP");
        const std::string unit = Layer_findParam(layer(1), key)->unit;
        EXPECT_EQ(unit, "C/m2");
        EXPECT_NE(caption.find(unit), std::string::npos) << caption;
    }
    Dialog_close(&L);
}

TEST_F(DialogTest, OkClosesOnlyWhenEveryValueWasTaken)
{
    WindowLattice_show();
    // A is typed before the E33 field, so it is stored before E33's refusal stops OK, as the next
    // checks expect.
    type(L, "A", "0.45");
    type(L, "E33", "not a number");
    click(L, "OK");
    EXPECT_TRUE(Dialog_isOpen(&L));
    EXPECT_NE(message(L).find("e33 (C/m2)"), std::string::npos) << message(L);
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.a")), "0.45")
        << "values before the refusal are taken";
    EXPECT_TRUE(Document_isModified(document())) << "and the document knows it";
    type(L, "E33", "0.73");
    // The OK callback returns IUP_IGNORE once every value is taken and the dialog has closed.
    EXPECT_EQ(click(L, "OK"), IUP_IGNORE);
    EXPECT_FALSE(Dialog_isOpen(&L));
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.e33")), "0.73");
    // Closing brings both counters back to zero.
    EXPECT_EQ(Dialogs_openCount(), 0);
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowInput_Shown), 0);
}

TEST_F(DialogTest, CloseBoxDropsTypedTextAndOkWithNothingChangedLeavesDocumentClean)
{
    WindowLattice_show();
    const std::string before = recordText(Layer_findParam(layer(1), "Lattice.a"));
    type(L, "A", "0.77");
    // The close box closes without storing, so the typed 0.77 is lost and the document stays
    // clean.
    closeBox(L);
    EXPECT_FALSE(Dialog_isOpen(&L));
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.a")), before);
    EXPECT_FALSE(Document_isModified(document()));
    WindowLattice_show();
    // An OK with nothing changed stores nothing, so the document stays unmodified.
    click(L, "OK");
    EXPECT_FALSE(Dialog_isOpen(&L));
    EXPECT_FALSE(Document_isModified(document()));
}

TEST_F(DialogTest, LayerSwitchStoresIntoTheOldLayerAndFollowsTheMainWindow)
{
    WindowLattice_show();
    type(L, "A", "0.61");
    // The switch first stores the typed value into layer 1, then rebinds to layer 2.
    chooseLayer(L, 2);
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.a")), "0.61");
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), KOV_WindowLattice_LayerSelected), 2);
    EXPECT_EQ(value(ctl(L, "A")), recordText(Layer_findParam(layer(2), "Lattice.a")));
    // The main window is asked exactly once to select layer 2, so the dialog and the canvas show
    // the same layer.
    ASSERT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(recorder.selected[0], 2);
}

TEST_F(DialogTest, LayerSwitchWithARefusedValueStaysAndSaysWhy)
{
    WindowLattice_show();
    // 1e9 is outside c13's range, so the switch below must be refused.
    type(L, "C13", "1e9");
    chooseLayer(L, 3);
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), KOV_WindowLattice_LayerSelected), 1);
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), "VALUE"), 1);
    EXPECT_EQ(value(ctl(L, "C13")), "1e9");
    EXPECT_NE(message(L).find("c13 (GPa)"), std::string::npos) << message(L);
    // A refused switch sends no selection to the main window.
    EXPECT_TRUE(recorder.selected.empty());
}

TEST_F(DialogTest, FocusTitleShowsTheFieldsCaption)
{
    WindowLattice_show();
    Ihandle* dialog = IupGetHandle(KOV_WindowLattice);
    // The focus callbacks are called directly, as a real focus change would call them.
    auto focus = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(ctl(L, "E31"), "GETFOCUS_CB"));
    auto lost = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(ctl(L, "E31"), "KILLFOCUS_CB"));
    focus(ctl(L, "E31"));
    // While a field has focus the dialog title appends that field's caption; losing focus restores
    // the plain title.
    EXPECT_EQ(std::string(IupGetAttribute(dialog, "TITLE")), "Lattice - e31 (C/m2)");
    lost(ctl(L, "E31"));
    EXPECT_EQ(std::string(IupGetAttribute(dialog, "TITLE")), "Lattice");
}

class ModelTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A per-process folder keeps runs apart; the document's file name is set inside it so a
        // model beside it can be kept by its bare name.
        folder =
            std::string(KOVRA_BIN_DIR) + "/../dialog-model-" + std::to_string(::getpid()) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        std::ofstream(folder + "cell.kovra") << "# Kovra\n";
        std::ofstream(folder + "gan.lua") << "-- lattice\n";
        Document_setFilename(document(), (folder + "cell.kovra").c_str());
    }
    void TearDown() override
    {
        QDir(QString::fromStdString(folder)).removeRecursively();
        DialogTest::TearDown();
    }
    std::string model() { return recordText(Layer_findParam(layer(1), "Lattice.Model")); }
    std::string folder;
};

TEST_F(ModelTest, YesStoresTheFileAndTheModelGovernsTheLayerFields)
{
    WindowLattice_show();
    const std::string a = recordText(Layer_findParam(layer(1), "Lattice.a"));
    IupScriptAnswer("Select lattice model?", "YES");
    IupScriptAnswer(nullptr, (folder + "gan.lua").c_str());
    click(L, "Model");
    EXPECT_EQ(model(), "gan.lua") << "a file beside the device is kept by its bare name";
    EXPECT_TRUE(Document_isModified(document()));
    EXPECT_EQ(std::string(IupGetAttribute(ctl(L, "Model"), "TITLE")), "Model*...");
    EXPECT_EQ(value(ctl(L, "A")), "Model");
    EXPECT_EQ(IupGetInt(ctl(L, "A"), "ACTIVE"), 0);
    // Only the layer's fields are governed by the lattice model; the device-wide scale stays
    // editable.
    EXPECT_EQ(IupGetInt(ctl(L, "PolarizationScale"), "ACTIVE"), 1)
        << "the device-wide value is not the model's";
    click(L, "Apply");
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.a")), a) << "\"Model\" is never stored";

    IupScriptAnswer("Select lattice model?", "NO");
    click(L, "Model");
    EXPECT_EQ(model(), "None");
    EXPECT_EQ(std::string(IupGetAttribute(ctl(L, "Model"), "TITLE")), "Model...");
    // With no model the button's tip reads "None" and A shows the record's value again.
    EXPECT_EQ(std::string(IupGetAttribute(ctl(L, "Model"), "TIP")), "None");
    EXPECT_EQ(value(ctl(L, "A")), a);
    EXPECT_EQ(IupGetInt(ctl(L, "A"), "ACTIVE"), 1);
}

TEST_F(ModelTest, CancelledQuestionOrFileChoiceChangesNothing)
{
    // The value text includes quotes; the record then reads back as gan.lua without them.
    ASSERT_EQ(Layer_setParam(layer(1), "Lattice.Model", "\"gan.lua\"", "", nullptr, 0), 1);
    WindowLattice_show();
    Document_setModified(document(), 0);
    // A CANCEL at the question and an empty name from the file chooser both leave the model and
    // the modified flag as they were.
    IupScriptAnswer("Select lattice model?", "CANCEL");
    click(L, "Model");
    IupScriptAnswer("Select lattice model?", "YES");
    IupScriptAnswer(nullptr, "");
    click(L, "Model");
    EXPECT_EQ(model(), "gan.lua");
    EXPECT_FALSE(Document_isModified(document()));
}

TEST_F(ModelTest, AFileElsewhereIsKeptWithItsFullPath)
{
    WindowLattice_show();
    const std::string elsewhere = folder + "models/";
    QDir().mkpath(QString::fromStdString(elsewhere));
    std::ofstream(elsewhere + "a b#1.lua") << "--\n";
    IupScriptAnswer("Select lattice model?", "YES");
    IupScriptAnswer(nullptr, (elsewhere + "a b#1.lua").c_str());
    click(L, "Model");
    // A file outside the document's folder is kept with its full path, including the space and the
    // '#'.
    EXPECT_EQ(model(), elsewhere + "a b#1.lua") << "a '#' in a path is no comment";
}

TEST_F(DialogTest, NeverSavedDocumentIsNotGivenAModelFile)
{
    WindowLattice_show();
    IupScriptAnswer("Select lattice model?", "YES");
    // The document here has no file name, so the dialog asks to save first; answering NO leaves
    // the model at "None".
    IupScriptAnswer("Save the device before setting the model file?", "NO");
    click(L, "Model");
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Lattice.Model")), "None");
}

TEST_F(DialogTest, TwoDialogsOpenCountAsTwo)
{
    WindowLattice_show();
    WindowTemperature_show();
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowInput_Shown), 2);
    click(TemperatureDialog, "OK");
    EXPECT_FALSE(Dialog_isOpen(&TemperatureDialog));
    // Closing one dialog lowers the count by one; the main window stays locked until the last
    // dialog closes.
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowInput_Shown), 1)
        << "layer moves stay refused under the Lattice dialog";
    closeBox(L);
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowInput_Shown), 0);
}

TEST_F(DialogTest, ReplacedDeviceIsNeverWrittenThroughOldRecords)
{
    recorder.mainLayer = 3;
    WindowLattice_show();
    WindowTemperature_show();
    type(L, "A", "0.42");
    Device* fresh = Device_create("fresh");
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(Device_appendLayer(fresh), nullptr);
    ASSERT_EQ(Layer_setParam(fresh->layers[0], "Lattice.a", "0.55", nullptr, nullptr, 0), 1);
    // After this the dialogs' bound records point into the freed device.
    ASSERT_EQ(Document_setDevice(document(), fresh), 1);  // frees the old device
    // A store before the main window rebinds: layer 3 no longer exists, so
    // nothing is written anywhere.
    EXPECT_EQ(Dialog_store(&L), 0);
    // Rebinding resets the layer list to the new device's single layer and shows its 0.55.
    Dialogs_rebindAll();
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), "COUNT"), 1);
    EXPECT_EQ(IupGetInt(ctl(L, "LayerList"), KOV_WindowLattice_LayerSelected), 1);
    EXPECT_EQ(value(ctl(L, "A")), "0.55");
    // The Temperature dialog is rebound too, so Apply writes the new device's record.
    type(TemperatureDialog, "T", "310");
    click(TemperatureDialog, "Apply");
    EXPECT_EQ(recordText(Params_find(fresh->records, fresh->recordCount, "Temperature")), "310");
    // closeAll closes every open dialog and brings the open count to zero.
    Dialogs_closeAll();
    EXPECT_EQ(Dialogs_openCount(), 0);
    EXPECT_FALSE(Dialog_isOpen(&L));
    EXPECT_FALSE(Dialog_isOpen(&TemperatureDialog));
}

TEST_F(DialogTest, Screenshots)
{
    WindowLattice_show();
    screenshot(L);
    WindowTemperature_show();
    screenshot(TemperatureDialog);
}

}  // namespace
