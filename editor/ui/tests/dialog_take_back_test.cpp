// Escape and the close box leave the document as it was when the dialog
// opened: every dialog of the main window's registry, and in each every
// kind of change its controls make (a value typed, another item chosen in
// a list, a toggle turned, a button pressed - a model or file dropped, a
// variable added or deleted), each followed by a switch of the dialog's
// inner lists (layer, contact, trap), which stores what stands in the
// fields. The device text the editor would save and the modified mark are
// the same afterwards. OK applies what the same changes do.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DialogFrame.h"
#include "Dialogs.h"
#include "DialogWalk.h"
#include "MainWindowFixture.h"
#include "caseName.h"
#include "kovraHandles.h"
#include "param.h"

namespace {

// Two layers (so that the layer lists switch), two traps, a model and a
// bias file that a "No" drops, a variable that a record follows and one
// that none does.
const char* const DEVICE = R"(# Kovra <SL>
$w=0.4
$d=1e16

[Device]
    Name="take back"
[Layer1]
    Material="Si"
    Thickness=1
    Dopant.Type="A"
    Dopant.N=1e16
    Mobility.Model="mob.lua"
    Trap1.Type="D"
    Trap1.N=1e14
    Trap1.Nr=1e19
    Trap1.E=0.2
    Trap1.Taun=1e-8
    Trap1.Taup=1e-8
    Trap2.Type="Acceptor"
    Trap2.N=2e14
    Trap2.Nr=1e19
    Trap2.E=0.3
    Trap2.Taun=1e-8
    Trap2.Taup=1e-8
    Mesh.Points=60
[Layer2]
    Material="Si"
    Thickness=$w
    Dopant.Type="D"
    Dopant.N=1e17
    Mesh.Points=40
[Anode]
    Anode.Type="Schottky"
    Anode.Phi=0.5
[Cathode]
[Voltage]
    Voltage.Source="bias.voltage"
[Light]
    Light.Source="Mono"
    Light.Start=0.5
    Light.Flux=1e15
[Numeric]
    Numeric.Method="Newton"
    Numeric.Mesh="Layer"
[Command]
)";

bool isTextField(Ihandle* ih)
{
    const char* kind = IupGetClassName(ih);
    return kind != nullptr && std::strcmp(kind, "text") == 0;
}

void collect(Ihandle* ih, std::vector<Ihandle*>* controls)
{
    if (ih == nullptr) {
        return;
    }
    const char* kind = IupGetClassName(ih);
    if (kind != nullptr && (std::strcmp(kind, "text") == 0 || std::strcmp(kind, "list") == 0 ||
                            std::strcmp(kind, "toggle") == 0 || std::strcmp(kind, "button") == 0)) {
        controls->push_back(ih);
    }
    for (int i = 0; i < IupGetChildCount(ih); ++i) {
        collect(IupGetChild(ih, i), controls);
    }
}

// The controls of the open dialog, in the order its tree holds them.
std::vector<Ihandle*> controlsOf(const std::string& dialog)
{
    std::vector<Ihandle*> controls;
    collect(IupGetHandle(dialog.c_str()), &controls);
    return controls;
}

bool isNamed(Ihandle* ih, const std::string& dialog, const char* word)
{
    return IupGetHandle((dialog + "_" + word).c_str()) == ih;
}

bool isViewList(Ihandle* ih, const std::string& dialog)
{
    for (const char* word : DIALOG_VIEW_LISTS) {
        if (isNamed(ih, dialog, word)) {
            return true;
        }
    }
    return false;
}

// A value the field's record takes that differs from the one it holds:
// a little more (or less, at the top of its range), a text with a letter
// more; a field without a record (a variable's name or value) its text
// with one more character.
std::string differentValue(Ihandle* field)
{
    const auto* record = reinterpret_cast<const ParamRecord*>(IupGetAttribute(field, KOV_Record));
    const char* shown = IupGetAttribute(field, "VALUE");
    const std::string text = shown != nullptr ? shown : "";
    if (record == nullptr || record->type == PARAM_TEXT) {
        return text.empty()
                   ? "7"
                   : text + (std::isdigit(static_cast<unsigned char>(text.back())) ? "1" : "x");
    }
    char out[64];
    if (record->type == PARAM_INTEGER) {
        const int v = record->value.integer;
        std::snprintf(out, sizeof out, "%d", v + 1 <= record->maximum.integer ? v + 1 : v - 1);
        return out;
    }
    const double v = record->value.real;
    double next = v == 0.0 ? std::min(1.0, record->maximum.real / 2) : v * 1.05;
    if (next > record->maximum.real) {
        next = v * 0.95;
    }
    std::snprintf(out, sizeof out, "%.6g", next);
    return out;
}

void typeInto(Ihandle* field)
{
    if (IupGetInt(field, "ACTIVE") != 0 && !IupGetInt(field, "READONLY")) {
        IupSetStrAttribute(field, "VALUE", differentValue(field).c_str());
    }
}

void typeIntoEveryField(const std::string& dialog)
{
    for (Ihandle* ih : controlsOf(dialog)) {
        if (isTextField(ih)) {
            typeInto(ih);
        }
    }
}

// Shows another item of each inner list, which stores the fields first.
void switchViews(const std::string& dialog)
{
    for (const char* word : DIALOG_VIEW_LISTS) {
        Ihandle* list = IupGetHandle((dialog + "_" + word).c_str());
        if (list != nullptr && IupGetInt(list, "ACTIVE") != 0 && IupGetInt(list, "COUNT") > 1) {
            chooseListItem(list, IupGetInt(list, "VALUE") == 1 ? 2 : 1);
        }
    }
}

// The change the control makes; false for a control that makes none here
// (Apply, OK, a read-only or inactive field, an inner list).
bool change(const std::string& dialog, Ihandle* ih)
{
    const std::string kind = IupGetClassName(ih);
    if (IupGetInt(ih, "ACTIVE") == 0 || isViewList(ih, dialog) || isNamed(ih, dialog, "Apply") ||
        isNamed(ih, dialog, "OK")) {
        return false;
    }
    if (kind == "text") {
        if (IupGetInt(ih, "READONLY")) {
            return false;
        }
        typeInto(ih);
    } else if (kind == "list") {
        const int count = IupGetInt(ih, "COUNT");
        if (count < 2) {
            return false;
        }
        chooseListItem(ih, IupGetInt(ih, "VALUE") % count + 1);
    } else if (kind == "toggle") {
        const int state = IupGetInt(ih, "VALUE") ? 0 : 1;
        IupSetInt(ih, "VALUE", state);
        auto action = reinterpret_cast<int (*)(Ihandle*, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(ih, "ACTION")));
        if (action != nullptr) {
            action(ih, state);
        }
        IupFlush();
    } else {
        // A button takes what the fields hold (a variable's name and
        // value); a question it asks is answered "No" (a model or a file
        // dropped).
        typeIntoEveryField(dialog);
        IupScriptAnswer(nullptr, "NO");
        pressButton(ih);
        if (IupScriptPending() > 0) {
            IupScriptEnd();  // the button asked nothing
            IupScriptBegin();
        }
    }
    return true;
}

std::string deviceText(Document* document)
{
    std::string text;
    EXPECT_TRUE(Device_text(document, &text));
    return text;
}

std::string dialogCaseName(const testing::TestParamInfo<std::string>& info)
{
    return caseName(info.param.substr(std::strlen("KOV_Window")));
}

// The device above in a folder of its own, with its model and bias file.
class TakeBackDevice : public MainWindowTest {
protected:
    std::string path;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        folder.write("mob.lua", "function kov_mobility(x) return 1000, 500 end\n");
        folder.write("bias.voltage", "0\n0.1\n0.2\n");
        path = folder.write("device.kovra", DEVICE);
    }
    // The file as it stands on disk, every dialog closed.
    void reopen()
    {
        Dialogs_closeAll();
        ASSERT_EQ(Document_open(path.c_str(), 0, 1), 1);
        IupFlush();
        ASSERT_FALSE(Document_isModified(doc()));
    }
};

class DialogTakeBackTest : public TakeBackDevice,
                           public testing::WithParamInterface<std::string> {};
class DialogOkTest : public TakeBackDevice {};

// The dialogs of the main window's registry, as the editor installs them.
std::vector<std::string> registeredDialogs()
{
    Dialogs_install();
    return WindowMain_dialogNames();
}

}  // namespace

TEST_P(DialogTakeBackTest, EscapeAndTheCloseBoxTakeBackEveryKindOfChange)
{
    const std::string dialog = GetParam();
    start({path});
    const std::string original = deviceText(doc());
    WindowMain_openDialog(dialog.c_str());
    IupFlush();
    const size_t count = controlsOf(dialog).size();
    ASSERT_GT(count, 0u);
    const DialogDescription* description = Dialog_descriptionOf(IupGetHandle(dialog.c_str()));
    ASSERT_NE(description, nullptr);
    int changes = 0;
    for (size_t i = 0; i < count; ++i) {
        reopen();
        WindowMain_openDialog(dialog.c_str());
        IupFlush();
        const std::vector<Ihandle*> controls = controlsOf(dialog);
        ASSERT_EQ(controls.size(), count);
        Ihandle* ih = controls[i];
        const char* tip = IupGetAttribute(ih, "PARAMTIP");
        const char* title = IupGetAttribute(ih, "TITLE");
        SCOPED_TRACE(std::string(IupGetClassName(ih)) + " " +
                     (tip != nullptr     ? tip
                      : title != nullptr ? title
                                         : std::to_string(i)));
        if (!change(dialog, ih)) {
            Dialog_close(description);
            continue;
        }
        ++changes;
        switchViews(dialog);
        // Escape for one change, the close box for the next.
        if (changes % 2 == 1) {
            IupTestKey(controls.front(), K_ESC);
        } else {
            auto closeBox = reinterpret_cast<int (*)(Ihandle*)>(
                IupGetCallback(IupGetHandle(dialog.c_str()), "CLOSE_CB"));
            ASSERT_NE(closeBox, nullptr);
            closeBox(IupGetHandle(dialog.c_str()));
        }
        IupFlush();
        ASSERT_EQ(IupGetHandle(dialog.c_str()), nullptr) << "closed";
        // The temperature's close box stores what was typed.
        if (description->storeOnClose && isTextField(ih)) {
            continue;
        }
        EXPECT_EQ(deviceText(doc()), original);
        EXPECT_FALSE(Document_isModified(doc())) << title;
    }
    EXPECT_GT(changes, 0) << "the dialog offers changes";
}

INSTANTIATE_TEST_SUITE_P(Registry, DialogTakeBackTest, testing::ValuesIn(registeredDialogs()),
                         dialogCaseName);

// Opening a dialog and leaving it changes nothing, not even the modified
// mark.
TEST_P(DialogTakeBackTest, OpeningAndLeavingChangesNothing)
{
    const std::string dialog = GetParam();
    start({path});
    const std::string original = deviceText(doc());
    WindowMain_openDialog(dialog.c_str());
    IupFlush();
    EXPECT_FALSE(Document_isModified(doc())) << "opening";
    IupTestKey(controlsOf(dialog).front(), K_ESC);
    IupFlush();
    EXPECT_EQ(IupGetHandle(dialog.c_str()), nullptr);
    EXPECT_EQ(deviceText(doc()), original);
    EXPECT_FALSE(Document_isModified(doc()));
}

// The changes Escape takes back, OK applies: a trap count lowered drops
// the traps above it, a variable added is defined, one deleted is gone
// and the field that followed it keeps its value; values typed before the
// trap list or the contact list switched are kept.
TEST_F(DialogOkTest, OkAppliesWhatEscapeTakesBack)
{
    start({path});
    auto field = [](const char* dialog, const char* word) {
        return IupGetHandle((std::string(dialog) + "_" + word).c_str());
    };
    auto ok = [&](const char* dialog) {
        pressButton(field(dialog, "OK"));
        EXPECT_EQ(IupGetHandle(dialog), nullptr) << dialog;
    };

    WindowMain_openDialog(KOV_WindowTrap);
    IupFlush();
    chooseListItem(field(KOV_WindowTrap, "CountList"), 1);
    ok(KOV_WindowTrap);
    std::string text = deviceText(doc());
    EXPECT_NE(text.find("Trap1.N="), std::string::npos);
    EXPECT_EQ(text.find("Trap2."), std::string::npos) << text;

    WindowMain_openDialog(KOV_WindowVariable);
    IupFlush();
    IupSetAttribute(field(KOV_WindowVariable, "VariableName"), "VALUE", "$gap");
    IupSetAttribute(field(KOV_WindowVariable, "VariableValue"), "VALUE", "1.1");
    pressButton(field(KOV_WindowVariable, "Add"));
    chooseListItem(field(KOV_WindowVariable, "VariableList"), 1);
    ASSERT_EQ(IupGetAttribute(field(KOV_WindowVariable, "VariableName"), "VALUE"),
              std::string("$w"));
    pressButton(field(KOV_WindowVariable, "Delete"));
    ok(KOV_WindowVariable);
    text = deviceText(doc());
    EXPECT_NE(text.find("$gap=1.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("$w="), std::string::npos) << text;
    EXPECT_NE(text.find("Thickness=0.4"), std::string::npos) << text;

    WindowMain_openDialog(KOV_WindowContact);
    IupFlush();
    chooseListItem(field(KOV_WindowContact, "ContactList"), 1);
    IupSetAttribute(field(KOV_WindowContact, "Phi"), "VALUE", "0.7");
    chooseListItem(field(KOV_WindowContact, "ContactList"), 2);
    ok(KOV_WindowContact);
    EXPECT_NE(deviceText(doc()).find("Anode.Phi=0.7"), std::string::npos);
    EXPECT_TRUE(Document_isModified(doc()));
}
