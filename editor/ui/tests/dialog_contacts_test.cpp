// The Contacts dialog: the frame's fields bound to the anode's or the
// cathode's records, the type and boundary lists, the contact list and the
// contact's index model.
#include "DialogTestSupport.h"

#include <fstream>
#include "tempFolder.h"
#include "kovraHandles.h"

namespace {

// Every helper call below (type, click, ctl, message, value) takes this description to reach the
// Contacts dialog's controls by their words.
const DialogDescription& C = ContactDialog;

Contact* anode(Device* device) { return device->anode; }

// The buffer starts as an empty string, so if Contact_getValueText writes nothing the result is ""
// rather than stack garbage.
std::string contactText(Contact* contact, const char* key)
{
    char text[PARAM_VALUE_SIZE] = "";
    Contact_getValueText(contact, key, text);
    return text;
}

// Acts as a user picking a row: VALUE is set first, then the list's ACTION callback is called by
// hand with the row's text, its number and state 1. This runs the dialog's own switching code,
// which stores the open fields before rebinding.
void chooseContact(int number)
{
    Ihandle* list = IupGetHandle(KOV_WindowContact_ContactList);
    IupSetInt(list, "VALUE", number);
    // IupGetCallback returns the generic callback type. Casting through void(*)() to the list
    // ACTION signature (handle, text, item, state) lets it be called with all four arguments.
    auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
        reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
    action(list, IupGetAttribute(list, "VALUESTRING"), number, 1);
}

class ContactTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialog opens on the contact held in this global attribute: 1 is the anode and 2 the
        // cathode. Resetting it here keeps a contact chosen in an earlier test from carrying over.
        IupSetInt(nullptr, KOV_WindowContact_Selected, 1);
    }
};

// (field, text) -> the anode's record, modified flag, refusal words.
struct ContactCase {
    const char* word;
    const char* key;
    const char* text;
    // The expected value text afterwards. It can differ from what was typed: "1e3" is stored as
    // "1000", while "2*5e4" keeps its expression.
    const char* stored;   // null: unchanged
    // A substring expected in the dialog's message line; null means the value must be accepted and
    // the dialog closed by OK.
    const char* refusal;  // null: taken
};

TEST_F(ContactTest, TableOfEntries)
{
    // Defines $phi so that the "$phi" case is accepted and stored as the variable reference,
    // unlike "$nowhere", which names no variable.
    ASSERT_EQ(Device_setVariable(device(), "$phi", "4.1"), 1);
    const ContactCase cases[] = {
        {"Thickness", "Anode.Thickness", "0.05", "0.05", nullptr},
        {"Phi", "Anode.Phi", "$phi", "$phi", nullptr},
        {"Rn", "Anode.Rn", "2*5e4", "2*5e4", nullptr},
        {"Rp", "Anode.Rp", "1e3", "1000", nullptr},
        {"n", "Anode.Index.n", "2.1", "2.1", nullptr},
        {"k", "Anode.Index.k", "0.3", "0.3", nullptr},
        {"Rp", "Anode.Rp", "-5", nullptr, "Rp (cm/s): invalid value"},
        {"n", "Anode.Index.n", "abc", nullptr, "n: invalid expression for Anode.Index.n"},
        {"Phi", "Anode.Phi", "$nowhere", nullptr, "Phi (eV):"},
        {"Thickness", "Anode.Thickness", "5000", nullptr, "Thickness (um): invalid value"},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " <- " + c.text);
        // Captured before typing, so a refused case can check that the record kept exactly this
        // text.
        const std::string before = contactText(anode(device()), c.key);
        // Clearing the flag per case lets each case prove on its own whether it modified the
        // document.
        Document_setModified(document(), 0);
        WindowContact_show();
        type(C, c.word, c.text);
        click(C, "OK");
        if (c.refusal == nullptr) {
            EXPECT_FALSE(Dialog_isOpen(&C));
            EXPECT_EQ(contactText(anode(device()), c.key), c.stored);
            EXPECT_TRUE(Document_isModified(document()));
        } else {
            EXPECT_TRUE(Dialog_isOpen(&C)) << "a refused value keeps the dialog open";
            EXPECT_EQ(contactText(anode(device()), c.key), before);
            EXPECT_NE(message(C).find(c.refusal), std::string::npos) << message(C);
            EXPECT_EQ(value(ctl(C, c.word)), c.text) << "the refused text stays";
            EXPECT_FALSE(Document_isModified(document()));
            // A refused value leaves the dialog open. Closing it means the next case's show starts
            // from the records instead of the refused text still sitting in the field.
            Dialog_close(&C);
        }
    }
}

// The cathode's velocities take what the engine runs: 0 (which the engine
// refuses) and 1e9 are refused in the dialog with the engine's range, the
// limits themselves are stored.
// A file without a contact thickness runs with none (no metal film, no
// absorption in it): the dialog shows that, and setting only the index
// writes no thickness, so the run is what the dialog showed.
TEST_F(ContactTest, AFileWithoutAThicknessShowsTheNoneTheRunUses)
{
    TempFolder folder;
    const std::string file = folder.write(
        "contacts.kovra", "# Kovra <SL>\n[Device]\n    Name=\"d\"\n[Layer1]\n    Thickness=1\n");
    // The file has a device and one layer but no contact section, so both contacts keep whatever
    // the loader gives a missing thickness.
    ASSERT_EQ(Device_load(document(), file.c_str()), 1);
    for (int contact : {1, 2}) {
        SCOPED_TRACE(contact);
        // Selecting before the show makes the dialog open directly on contact 1, then 2, without
        // going through the list.
        IupSetInt(nullptr, KOV_WindowContact_Selected, contact);
        WindowContact_show();
        EXPECT_EQ(value(ctl(C, "Thickness")), "0");
        type(C, "n", "1.8");
        type(C, "k", "0.1");
        click(C, "OK");
        EXPECT_FALSE(Dialog_isOpen(&C)) << message(C);
    }
    std::string text;
    ASSERT_TRUE(Device_text(document(), &text));
    EXPECT_NE(text.find("Anode.Index.n=1.8"), std::string::npos) << text;
    // Neither a default thickness (0.01) nor an Anode.Thickness key may appear. Setting n and k
    // alone must not write a thickness the file never had.
    EXPECT_EQ(text.find("Thickness=0.01"), std::string::npos) << text;
    EXPECT_EQ(text.find("Anode.Thickness"), std::string::npos) << text;
}

TEST_F(ContactTest, CathodeVelocitiesAreRefusedWithTheEnginesRange)
{
    Contact* c = device()->cathode;
    const struct {
        const char* text;
        // 0 doubles as the "refused" marker because 0 is itself refused, so no accepted case can
        // expect it.
        double stored;  // 0: refused
    } cases[] = {{"0", 0}, {"1e9", 0}, {"1e-4", 1e-4}, {"1e8", 1e8}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        // The record pointer is fetched each round and read again after OK. The check relies on a
        // store writing into the same record rather than replacing it.
        const ParamRecord* rn = Contact_findParam(c, "Cathode.Rn");
        const double before = rn->value.real;
        WindowContact_show();
        // The Rn field belongs to whichever contact is shown, so the cathode is picked explicitly
        // after the show.
        chooseContact(2);
        type(C, "Rn", entry.text);
        click(C, "OK");
        if (entry.stored != 0) {
            EXPECT_FALSE(Dialog_isOpen(&C));
            EXPECT_EQ(rn->value.real, entry.stored);
            continue;
        }
        EXPECT_TRUE(Dialog_isOpen(&C));
        EXPECT_EQ(rn->value.real, before);
        // Both 1e-4 and 1e8 are stored, so the refusal's range is inclusive at both ends.
        EXPECT_NE(message(C).find("accepted: from 0.0001 to 1e+08 cm/s"), std::string::npos)
            << message(C);
        Dialog_close(&C);
    }
}

TEST_F(ContactTest, TypeAndBoundaryShowTheEngineWordsAndKeepTheirSpelling)
{
    Contact* a = anode(device());
    // The records are set with lower-case and upper-case spellings unlike the list items, to show
    // the lists match them case-insensitively.
    ASSERT_EQ(Param_setValueText(Contact_findParam(a, "Anode.Type"), "schottky", "", 0), 1);
    ASSERT_EQ(Param_setValueText(Contact_findParam(a, "Anode.Boundary"), "DIRICHLET", "", 0), 1);
    Document_setModified(document(), 0);
    WindowContact_show();
    EXPECT_EQ(IupGetInt(ctl(C, "TypeList"), "VALUE"), 2) << "\"schottky\" is Schottky";
    EXPECT_EQ(IupGetInt(ctl(C, "ContactBoundary"), "VALUE"), 2) << "\"DIRICHLET\" is Dirichlet";
    // A Schottky anode needs a barrier for Apply to be accepted at all.
    type(C, "Phi", "0.8");  // a Schottky contact has a barrier
    click(C, "Apply");
    // Apply stores without closing the dialog. An unchanged kind is not rewritten, so the file's
    // own spelling survives.
    EXPECT_EQ(contactText(a, "Anode.Type"), "schottky") << "the same kind keeps its spelling";
    EXPECT_EQ(contactText(a, "Anode.Boundary"), "DIRICHLET");
    EXPECT_EQ(a->schottky, CONTACT_SCHOTTKY);
    // The contact's drawing colour follows its kind: row 1 of ContactColors for Schottky, row 0
    // for ohmic.
    EXPECT_EQ(a->color[0], ContactColors[1][0]);

    Document_setModified(document(), 0);
    // Choosing other items changes the kind, so the records take the list's own spellings "Ohmic"
    // and "Neumann".
    IupSetInt(ctl(C, "TypeList"), "VALUE", 1);
    IupSetInt(ctl(C, "ContactBoundary"), "VALUE", 1);
    type(C, "Phi", "0");  // an ohmic contact has no barrier
    click(C, "OK");
    EXPECT_EQ(contactText(a, "Anode.Type"), "Ohmic");
    EXPECT_EQ(contactText(a, "Anode.Boundary"), "Neumann");
    EXPECT_EQ(a->schottky, 0);
    EXPECT_EQ(a->color[0], ContactColors[0][0]);
    EXPECT_TRUE(Document_isModified(document()));
}

TEST_F(ContactTest, SwitchingContactStoresIntoTheOldOneAndIsRemembered)
{
    Contact* a = anode(device());
    Contact* c = device()->cathode;
    WindowContact_show();
    type(C, "Phi", "4.7");
    // Switching stores the typed Phi into the anode first, then rebinds the fields to the
    // cathode's records.
    chooseContact(2);
    EXPECT_EQ(contactText(a, "Anode.Phi"), "4.7");
    EXPECT_EQ(value(ctl(C, "Phi")), contactText(c, "Cathode.Phi"));
    // KOV_Record on a field holds a pointer to the record it is bound to, so this proves the
    // rebinding and not just the shown text.
    EXPECT_EQ(reinterpret_cast<ParamRecord*>(IupGetAttribute(ctl(C, "Phi"), KOV_Record)),
              Contact_findParam(c, "Cathode.Phi"));
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowContact_Selected), 2);

    // -1 is an Rn the cathode refuses, so the next switch must fail.
    type(C, "Rn", "-1");
    chooseContact(1);
    // After a refused switch both the remembered contact and the list's VALUE stay at 2, so the
    // list does not show a row the fields don't belong to.
    EXPECT_EQ(IupGetInt(ctl(C, "ContactList"), KOV_WindowContact_Selected), 2) << "a refusal stays";
    EXPECT_EQ(IupGetInt(ctl(C, "ContactList"), "VALUE"), 2);
    EXPECT_NE(message(C).find("Rn (cm/s)"), std::string::npos) << message(C);

    // The close box drops the refused text without storing it. The reopened dialog still starts on
    // contact 2, the one last shown.
    closeBox(C);
    WindowContact_show();
    EXPECT_EQ(IupGetInt(ctl(C, "ContactList"), "VALUE"), 2)
        << "opens again on the contact last shown";
    EXPECT_EQ(value(ctl(C, "Rn")), contactText(c, "Cathode.Rn"))
        << "the close box dropped the typed text";
}

class ContactModelTest : public ContactTest {
protected:
    void SetUp() override
    {
        ContactTest::SetUp();
        // A folder per process id beside the binaries keeps concurrent test runs apart. It is
        // removed in TearDown.
        folder =
            std::string(KOVRA_BIN_DIR) + "/../dialog-contact-" + std::to_string(::getpid()) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        std::ofstream(folder + "cell.kovra") << "# Kovra\n";
        std::ofstream(folder + "ito.lua") << "--\n";
        // Gives the document a file name in the same folder as ito.lua, which decides how the
        // chosen model path is kept.
        Document_setFilename(document(), (folder + "cell.kovra").c_str());
    }
    void TearDown() override
    {
        QDir(QString::fromStdString(folder)).removeRecursively();
        ContactTest::TearDown();
    }
    // Anode.Index.Model is "None" when no model is set, as the checks below show.
    std::string model() { return contactText(anode(device()), "Anode.Index.Model"); }
    std::string folder;
};

TEST_F(ContactModelTest, ModelGovernsTheIndexAndCancelChangesNothing)
{
    WindowContact_show();
    const std::string n = value(ctl(C, "n"));
    // Answers are queued in order: "YES" to the question, then an empty file name, which stands
    // for a cancelled file choice.
    IupScriptAnswer("Select contact index model?", "YES");
    IupScriptAnswer(nullptr, "");
    click(C, "Model");
    EXPECT_EQ(model(), "None") << "a cancelled file choice changes nothing";
    EXPECT_FALSE(Document_isModified(document()));

    IupScriptAnswer("Select contact index model?", "YES");
    // The full path is offered, but the stored value is the bare name, since the file sits beside
    // the document.
    IupScriptAnswer(nullptr, (folder + "ito.lua").c_str());
    click(C, "Model");
    EXPECT_EQ(model(), "ito.lua");
    EXPECT_TRUE(Document_isModified(document()));
    // The asterisk in the button's title marks that a model is set.
    EXPECT_EQ(std::string(IupGetAttribute(ctl(C, "Model"), "TITLE")), "Model*...");
    // With a model, n shows "Model" and k is inactive; Phi is not governed by the index model and
    // stays editable.
    EXPECT_EQ(value(ctl(C, "n")), "Model");
    EXPECT_EQ(IupGetInt(ctl(C, "k"), "ACTIVE"), 0);
    EXPECT_EQ(IupGetInt(ctl(C, "Phi"), "ACTIVE"), 1);
    click(C, "Apply");
    // Apply while n shows "Model" leaves the record at its earlier value n.
    EXPECT_EQ(contactText(anode(device()), "Anode.Index.n"), n) << "\"Model\" is never stored";

    // CANCEL at the question keeps the model, while NO clears it back to "None" and re-enables the
    // index fields.
    IupScriptAnswer("Select contact index model?", "CANCEL");
    click(C, "Model");
    EXPECT_EQ(model(), "ito.lua");
    IupScriptAnswer("Select contact index model?", "NO");
    click(C, "Model");
    EXPECT_EQ(model(), "None");
    EXPECT_EQ(std::string(IupGetAttribute(ctl(C, "Model"), "TITLE")), "Model...");
    EXPECT_EQ(IupGetInt(ctl(C, "n"), "ACTIVE"), 1);
}

TEST_F(ContactTest, Screenshot)
{
    WindowContact_show();
    screenshot(C);
}

}  // namespace
