// The Traps dialog: which trap records reach the device file (a trap is
// written whole or not at all, and not above the count), the same value
// rules as every other field, the count list and the trap model.
#include "DialogTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include "kovraHandles.h"

namespace {

const DialogDescription& T = TrapDialog;

// Picks an item of one of the dialog's lists as a user would: the handle is found by the
// KOV_WindowTrap_ prefix plus the word (for example "CountList"), VALUE is set first and then the
// list's ACTION callback is called by hand with the item's text and state 1, so the dialog reacts
// to the choice as it would to a click.
void chooseFrom(const char* word, int item)
{
    Ihandle* list = IupGetHandle((std::string(KOV_WindowTrap_) + word).c_str());
    IupSetInt(list, "VALUE", item);
    // IupGetCallback hands back a generic function pointer; the cast through void (*)() to the
    // list ACTION signature (handle, text, item, state) is what lets the callback be called
    // directly.
    auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
        reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
    action(list, IupGetAttribute(list, "VALUESTRING"), item, 1);
}

class TrapTest : public DialogTest {
protected:
    // Each test gets a folder of its own and a dialog that opens on layer 2, the layer that trap()
    // and savedLayer2() read by default.
    void SetUp() override
    {
        DialogTest::SetUp();
        // The process id in the folder's name keeps test runs started side by side from writing
        // into the same files.
        folder = std::string(KOVRA_BIN_DIR) + "/../dialog-trap-" + std::to_string(::getpid()) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        recorder.mainLayer = 2;
    }
    void TearDown() override
    {
        // The folder is removed whether the test passed or failed.
        QDir(QString::fromStdString(folder)).removeRecursively();
        DialogTest::TearDown();
    }
    // Builds the key "Trap<k>.<name>" and finds that record in the layer, for example k = 3 and
    // name "Taun" give "Trap3.Taun" in layer 2; the 32-byte buffer holds such keys, and snprintf
    // cuts anything longer.
    ParamRecord* trap(int k, const char* name, int number = 2)
    {
        char key[32];
        std::snprintf(key, sizeof key, "Trap%d.%s", k, name);
        return Layer_findParam(layer(number), key);
    }
    std::string text(int k, const char* name) { return recordText(trap(k, name)); }
    // A trap counts as written only when every one of its six records has a nonzero revision; a
    // single record at zero makes the answer false, so a trap written in part fails here.
    bool written(int k)
    {
        for (const char* name : {"Type", "N", "Nr", "E", "Taun", "Taup"}) {
            if (trap(k, name)->revision == 0) {
                return false;
            }
        }
        return true;
    }
    // The opposite test: every record of the trap at revision zero. A trap written in part passes
    // neither this nor written(), which is how the tests check that a trap goes to the file whole
    // or not at all.
    bool noneWritten(int k)
    {
        for (const char* name : {"Type", "N", "Nr", "E", "Taun", "Taup"}) {
            if (trap(k, name)->revision != 0) {
                return false;
            }
        }
        return true;
    }
    // The [Layer2] section of the saved device file.
    std::string savedLayer2()
    {
        const std::string path = folder + "saved.kovra";
        // The section is cut from the file exactly as Device_save writes it, so what is checked is
        // what the engine would read.
        EXPECT_EQ(Device_save(document(), path.c_str()), 1);
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        const std::string file = all.str();
        const size_t from = file.find("[Layer2]");
        // The section ends at the next "[", the next section's header; when no section follows, to
        // is npos and substr runs to the end of the file. A file without [Layer2] gives an empty
        // string.
        const size_t to = file.find("[", from + 1);
        return from == std::string::npos ? std::string() : file.substr(from, to - from);
    }
    // Trap 1 of layer 2 entered through the dialog and stored.
    void addTrap(const char* n)
    {
        WindowTrap_show();
        // Count 1 is chosen first so that trap 1 exists in the dialog before its fields are typed.
        chooseFrom("CountList", 1);
        type(T, "N", n);
        type(T, "Nr", "1e19");
        type(T, "E", "0");
        type(T, "Taun", "1e-8");
        type(T, "Taup", "1e-8");
        // Item 2 of the type list is stored as "Acceptor", as the test below reads back.
        IupSetInt(ctl(T, "TypeList"), "VALUE", 2);
        // OK answers IUP_IGNORE when every value is taken and the dialog closes; on a refusal the
        // dialog's message is printed with the failure.
        ASSERT_EQ(click(T, "OK"), IUP_IGNORE) << message(T);
    }
    std::string folder;
};

// (field, text) -> trap 1's record, modified flag, refusal words. Every
// field takes expressions and variables; a refusal changes nothing of the
// trap, not even the fields before it.
struct TrapCase {
    // The field's name in the dialog, which is also the suffix of the record key (for example
    // "Taun" for Trap1.Taun).
    const char* word;
    const char* text;
    const char* stored;  // null: refused
    // A piece of the dialog's message that must appear; null when the value is taken.
    const char* refusal;
};

TEST_F(TrapTest, TableOfEntries)
{
    // $nt gives the cases that refer to a variable a value to work out.
    ASSERT_EQ(Device_setVariable(device(), "$nt", "3e14"), 1);
    // Plain numbers are stored in the writer's form ("2e15" becomes "2e+15", "2e-9" becomes
    // "2e-09"), while expressions and variable references are kept as typed; "$nowhere" is refused
    // because no such variable is defined.
    const TrapCase cases[] = {
        {"N", "2e15", "2e+15", nullptr},
        {"N", "$nt", "$nt", nullptr},
        {"N", "$nt*2", "$nt*2", nullptr},
        {"Nr", "1e18*10", "1e18*10", nullptr},
        {"E", "0.56/2", "0.56/2", nullptr},
        {"Taun", "$nt/1e22", "$nt/1e22", nullptr},
        {"Taup", "2e-9", "2e-09", nullptr},
        {"N", "lots", nullptr, "Trap N not valid: invalid expression for Trap1.N"},
        {"Nr", "1e30", nullptr, "Trap Nr not valid: invalid value"},
        {"E", "$nowhere", nullptr, "Trap E not valid"},
        {"Taun", "-1", nullptr, "Trap Taun not valid: invalid value"},
        {"Taup", "x", nullptr, "Trap Taup not valid"},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " <- " + c.text);
        WindowTrap_show();
        chooseFrom("CountList", 1);
        ParamRecord* record = trap(1, c.word);
        // Both texts are taken before any typing, so the refusal branch can prove that neither the
        // refused field nor the N typed before it reached the layer.
        const std::string before = recordText(record);
        const std::string n = text(1, "N");
        Document_setModified(document(), 0);
        // A nonzero density is typed each time because a trap of density 0 is written not at all
        // (see the next test), which would make written(1) fail in the accepted cases.
        type(T, "N", "1e15");
        type(T, c.word, c.text);
        click(T, "OK");
        if (c.refusal == nullptr) {
            EXPECT_FALSE(Dialog_isOpen(&T));
            EXPECT_EQ(recordText(record), c.stored);
            EXPECT_TRUE(written(1));
            EXPECT_TRUE(Document_isModified(document()));
        } else {
            EXPECT_TRUE(Dialog_isOpen(&T));
            EXPECT_EQ(recordText(record), before);
            EXPECT_EQ(text(1, "N"), n) << "nothing of the trap is taken";
            EXPECT_NE(message(T).find(c.refusal), std::string::npos) << message(T);
            // The refused text stays in the field, so the user can correct it rather than type it
            // again.
            EXPECT_EQ(value(ctl(T, c.word)), c.text);
            EXPECT_FALSE(Document_isModified(document()));
            // The dialog is closed after a refusal so the next case starts from a fresh
            // WindowTrap_show.
            Dialog_close(&T);
        }
    }
}

TEST_F(TrapTest, AddedTrapIsWrittenWholeAndAZeroDensityTrapNotAtAll)
{
    ASSERT_FALSE(written(1));
    addTrap("1e15");
    EXPECT_TRUE(written(1));
    EXPECT_EQ(text(1, "Type"), "Acceptor");
    EXPECT_TRUE(Document_isModified(document()));
    std::string section = savedLayer2();
    for (const char* line : {"Trap1.Type=\"Acceptor\"", "Trap1.N=1e+15", "Trap1.Nr=1e+19",
                             "Trap1.E=0", "Trap1.Taun=1e-08", "Trap1.Taup=1e-08"}) {
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
    }
    // The engine counts written traps itself, so no count line is written while no model is set.
    EXPECT_EQ(section.find("Trap.Count"), std::string::npos)
        << "without a model the engine counts the traps";

    Document_setModified(document(), 0);
    WindowTrap_show();
    // Setting the density to 0 and pressing OK takes every record of trap 1 out of the file, and
    // this counts as a change to the document.
    type(T, "N", "0");
    click(T, "OK");
    EXPECT_TRUE(noneWritten(1));
    EXPECT_TRUE(Document_isModified(document()));
    EXPECT_EQ(savedLayer2().find("Trap1."), std::string::npos);
}

TEST_F(TrapTest, LoweringTheCountTakesTheTrapsAboveItOutOfTheFile)
{
    addTrap("1e15");
    WindowTrap_show();
    // For k = 2 and then 3 the count is raised to k, trap k is chosen, its density typed and Apply
    // stores it without closing, leaving three written traps and three items in the trap list.
    for (int k = 2; k <= 3; ++k) {
        chooseFrom("CountList", k);
        chooseFrom("TrapList", k);
        type(T, "N", "1e14");
        ASSERT_EQ(click(T, "Apply"), IUP_DEFAULT);
        ASSERT_EQ(message(T), "");
    }
    EXPECT_TRUE(written(2));
    EXPECT_TRUE(written(3));
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "COUNT"), 3);
    Document_setModified(document(), 0);

    // Lowering the count takes effect at once, without OK: traps 2 and 3 lose all their records
    // and the document is marked modified.
    chooseFrom("CountList", 1);
    EXPECT_TRUE(written(1));
    EXPECT_TRUE(noneWritten(2));
    EXPECT_TRUE(noneWritten(3));
    EXPECT_TRUE(Document_isModified(document())) << "the file changes";
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "COUNT"), 1);
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "VALUE"), 1) << "trap 3 is gone: trap 1 is shown";
    const std::string section = savedLayer2();
    EXPECT_NE(section.find("Trap1.N="), std::string::npos) << section;
    EXPECT_EQ(section.find("Trap2."), std::string::npos) << section;
    EXPECT_EQ(section.find("Trap3."), std::string::npos) << section;

    // Item 6 of the count list is "No trap": trap 1's records go too, the fields and lists are
    // greyed, and they still show trap 1's last values.
    chooseFrom("CountList", 6);
    EXPECT_TRUE(noneWritten(1)) << "\"No trap\" writes none";
    EXPECT_EQ(IupGetInt(ctl(T, "N"), "ACTIVE"), 0);
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "ACTIVE"), 0);
    EXPECT_EQ(IupGetInt(ctl(T, "TypeList"), "ACTIVE"), 0);
    EXPECT_EQ(value(ctl(T, "N")), text(1, "N")) << "shows trap 1's values";
    click(T, "OK");
    EXPECT_FALSE(Dialog_isOpen(&T));
    EXPECT_EQ(savedLayer2().find("Trap"), std::string::npos);
}

TEST_F(TrapTest, ARefusedValueKeepsTheTrapAndTheDialogWhereTheyAre)
{
    addTrap("1e15");
    WindowTrap_show();
    // Count 2 adds trap 2 in the dialog, and the refused Taup typed for it keeps the dialog from
    // switching to another trap or another layer.
    chooseFrom("CountList", 2);
    type(T, "Taup", "-3");
    chooseFrom("TrapList", 2);
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), KOV_WindowTrap_TrapSelected), 1) << "the switch waits";
    EXPECT_NE(message(T).find("Trap Taup not valid"), std::string::npos) << message(T);
    EXPECT_TRUE(written(1)) << "the trap stays written as it was";
    chooseLayer(T, 1);
    // The layer list stays on layer 2 and nothing is recorded as selected, so the main window is
    // not moved to layer 1 either.
    EXPECT_EQ(IupGetInt(ctl(T, "LayerList"), KOV_WindowTrap_LayerSelected), 2);
    EXPECT_TRUE(recorder.selected.empty());
}

TEST_F(TrapTest, ACountChangeDropsTypedTextAndKeepsTheSelectionWithinTheCount)
{
    WindowTrap_show();
    // Count 5 then trap 4; the 9e15 typed next is never applied.
    chooseFrom("CountList", 5);
    chooseFrom("TrapList", 4);
    EXPECT_EQ(value(ctl(T, "N")), text(4, "N"));
    const std::string n4 = text(4, "N");
    type(T, "N", "9e15");
    // Dropping the count to 2 puts trap 4 out of reach: the selection falls back to trap 1, the
    // list shrinks to two items, the fields show trap 1 and trap 4's record keeps its old text.
    chooseFrom("CountList", 2);
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), KOV_WindowTrap_TrapSelected), 1)
        << "trap 4 is beyond the count";
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "COUNT"), 2);
    EXPECT_EQ(value(ctl(T, "N")), text(1, "N"));
    EXPECT_EQ(text(4, "N"), n4) << "the typed text was not stored";

    // GETFOCUS_CB is called by hand as focus would call it; the window title then names the field
    // and its unit.
    auto focus = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(ctl(T, "Taup"), "GETFOCUS_CB"));
    focus(ctl(T, "Taup"));
    EXPECT_EQ(std::string(IupGetAttribute(IupGetHandle(KOV_WindowTrap), "TITLE")),
              "Traps - Taup (s)");
}

TEST_F(TrapTest, TrapsReadFromAFileShowTheirCount)
{
    // The example file holds two traps in layer 2, an item-1 type followed by an Acceptor, and the
    // dialog shows them with the count list on 2.
    const std::string path = std::string(KOVRA_SOURCE_DIR) + "/examples/traps.kovra";
    ASSERT_EQ(Device_load(document(), path.c_str()), 1);
    WindowTrap_show();
    EXPECT_EQ(IupGetInt(ctl(T, "CountList"), "VALUE"), 2);
    EXPECT_EQ(IupGetInt(ctl(T, "TrapList"), "COUNT"), 2);
    EXPECT_EQ(value(ctl(T, "N")), "1e+16");
    EXPECT_EQ(IupGetInt(ctl(T, "TypeList"), "VALUE"), 1);
    chooseFrom("TrapList", 2);
    EXPECT_EQ(IupGetInt(ctl(T, "TypeList"), "VALUE"), 2);
    EXPECT_EQ(value(ctl(T, "Taup")), "1e-09");
    click(T, "OK");
    // OK with nothing edited leaves the document unmodified and both traps written as loaded.
    EXPECT_FALSE(Document_isModified(document())) << "looking changes nothing";
    EXPECT_TRUE(written(1));
    EXPECT_TRUE(written(2));
}

TEST_F(TrapTest, ALuaModelMakesTheTrapsAndItsCountIsWritten)
{
    // A one-line device file and a one-line model file in the test folder let the model be stored
    // as "deep.lua", its name beside the document, though the answer below gives its full path.
    std::ofstream(folder + "cell.kovra") << "# Kovra\n";
    std::ofstream(folder + "deep.lua") << "--\n";
    Document_setFilename(document(), (folder + "cell.kovra").c_str());
    WindowTrap_show();
    // A layer without traps opens on "No trap" (item 6), where the Model button is greyed.
    EXPECT_EQ(IupGetInt(ctl(T, "CountList"), "VALUE"), 6);
    EXPECT_EQ(IupGetInt(ctl(T, "Model"), "ACTIVE"), 0) << "no trap, no model yet";
    chooseFrom("CountList", 1);
    // The two scripted answers serve, in order, the question that clicking Model asks and then the
    // file chooser that follows a yes.
    IupScriptAnswer("Select trap model?", "YES");
    IupScriptAnswer(nullptr, (folder + "deep.lua").c_str());
    click(T, "Model");
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Trap.Model")), "deep.lua");
    EXPECT_TRUE(Document_isModified(document()));
    // The asterisk in the button's title shows that a model is set.
    EXPECT_EQ(std::string(IupGetAttribute(ctl(T, "Model"), "TITLE")), "Model*...");
    // With a model set, the fields show these fixed texts and are greyed; the trap made by the
    // count keeps its own records in the layer.
    const char* shown[][2] = {
        {"N", "0"}, {"Nr", "1e19"}, {"E", "0.0"}, {"Taun", "1e-8"}, {"Taup", "1e-8"}};
    for (const auto& s : shown) {
        EXPECT_EQ(value(ctl(T, s[0])), s[1]) << s[0];
        EXPECT_EQ(IupGetInt(ctl(T, s[0]), "ACTIVE"), 0) << s[0];
    }
    click(T, "OK");
    const std::string section = savedLayer2();
    EXPECT_NE(section.find("Trap.Model=\"deep.lua\""), std::string::npos) << section;
    EXPECT_NE(section.find("Trap.Count=1"), std::string::npos) << section;
    // The trap the count made stays in the layer: the model stands in for
    // it while it is set, the fields do not show it, and OK does not drop
    // what it does not show.
    EXPECT_NE(section.find("Trap1."), std::string::npos) << section;

    // A count of 0 beside a model is kept as it is when the layer is
    // written (the save is refused for it), never made 1 unsaid.
    Layer_findParam(layer(2), "Trap.Count")->value.integer = 0;
    EXPECT_EQ(WindowTrap_applyModel(layer(2)), 1);
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Trap.Count")), "0");
    // The count is put back to 1 so the rest of the test starts from a count the dialog accepts.
    Layer_findParam(layer(2), "Trap.Count")->value.integer = 1;

    // "No trap" beside a model is refused naming the count and the rule.
    WindowTrap_show();
    // With a model set, "No trap" is refused: the count record stays 1 and the count list returns
    // to item 1.
    chooseFrom("CountList", 6);
    EXPECT_NE(message(T).find("Trap.Count"), std::string::npos) << message(T);
    EXPECT_NE(message(T).find("from 1 to 5 with a Trap.Model"), std::string::npos) << message(T);
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Trap.Count")), "1");
    EXPECT_EQ(IupGetInt(ctl(T, "CountList"), "VALUE"), 1);

    WindowTrap_show();
    // Answering no removes the model: the record reads "None", the fields are active again and the
    // count is no longer written.
    IupScriptAnswer("Select trap model?", "NO");
    click(T, "Model");
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Trap.Model")), "None");
    EXPECT_EQ(IupGetInt(ctl(T, "N"), "ACTIVE"), 1);
    EXPECT_EQ(savedLayer2().find("Trap.Count"), std::string::npos);
}

TEST_F(TrapTest, Screenshot)
{
    WindowTrap_show();
    chooseFrom("CountList", 2);
    // A refused Taup is applied so that the screenshot shows the dialog with its refusal message.
    type(T, "Taup", "-1");
    click(T, "Apply");
    EXPECT_NE(message(T).find("Trap Taup not valid"), std::string::npos);
    screenshot(T);
}

}  // namespace
