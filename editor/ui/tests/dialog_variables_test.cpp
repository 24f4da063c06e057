// The Variables dialog: the device's variables, a name and a value at a time.
#include <QListWidget>

#include "DialogTestSupport.h"
#include "kovraHandles.h"

namespace {

const DialogDescription& D = VariableDialog;

class VariablesTest : public DialogTest {
protected:
    std::string variable(const char* name)
    {
        const char* text = Device_variableText(device(), name);
        return text != nullptr ? text : "<none>";
    }
    // IUP addresses a list's items by the attributes "1" to COUNT, so the loop runs from 1 to
    // COUNT inclusive.
    std::vector<std::string> listed()
    {
        std::vector<std::string> items;
        Ihandle* list = ctl(D, "VariableList");
        for (int i = 1; i <= IupGetInt(list, "COUNT"); ++i) {
            items.push_back(IupGetAttribute(list, std::to_string(i).c_str()));
        }
        return items;
    }
    // Chooses a list item as a click would: VALUE is set, then the list's ACTION callback is
    // called by hand with the item number and state 1.
    void chooseItem(int item)
    {
        Ihandle* list = ctl(D, "VariableList");
        IupSetInt(list, "VALUE", item);
        auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
            reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
        action(list, nullptr, item, 1);
    }
};

struct VariableCase {
    const char* button;
    const char* name;
    const char* value;
    const char* afterwards;  // value text of "$name" afterwards
    // Whether the document must be marked modified after this case alone.
    bool modified;
    const char* refusal;  // null: taken
};

TEST_F(VariablesTest, TableOfDefinitions)
{
    // The cases run in order and build on each other: the second Apply of $w with 0.5 changes
    // nothing and leaves the document unmodified, a name typed without "$" gets one ("x" is stored
    // as $x), and refusals name the variable with its "$".
    const VariableCase cases[] = {
        {"Add", "$w", "0.25", "0.25", true, nullptr},
        {"Add", "x", "2*3", "2*3", true, nullptr},
        {"Apply", "$w", "0.5", "0.5", true, nullptr},
        {"Apply", "$w", "0.5", "0.5", false, nullptr},  // the same value again
        {"Add", "1w", "3", "<none>", false, "$1w is no variable name"},
        {"Add", "$pi", "3", "<none>", false, "$pi is a constant"},
        {"Apply", "pi", "3", "<none>", false, "$pi is a constant"},
        {"Add", "$a-b", "3", "<none>", false, "$a-b is no variable name"},
        // The engine's names: a letter, then letters, digits or _.
        {"Add", "$n_base", "0.4", "0.4", true, nullptr},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.name + " = " + c.value);
        WindowVariable_show();
        Document_setModified(document(), 0);
        type(D, "VariableName", c.name);
        type(D, "VariableValue", c.value);
        click(D, c.button);
        // Adds the "$" that the dialog adds, for example "x" gives "$x", so the lookup uses the
        // stored name.
        const std::string bare = c.name[0] == '$' ? c.name : std::string("$") + c.name;
        // The pi cases are refused as a constant, and no variable of that name is checked.
        if (std::string(c.name) != "pi" && std::string(c.name) != "$pi") {
            EXPECT_EQ(variable(bare.c_str()), c.afterwards);
        }
        EXPECT_EQ(Document_isModified(document()) != 0, c.modified);
        if (c.refusal != nullptr) {
            EXPECT_NE(message(D).find(c.refusal), std::string::npos) << message(D);
        } else {
            EXPECT_EQ(message(D), "");
        }
    }
    // The list holds the variables taken, in the order they were added: $w once though it was
    // applied twice, and none of the refused names.
    EXPECT_EQ(listed(), (std::vector<std::string>{"$w", "$x", "$n_base"}));
}

// Temperature = $v*155 and Anode.Phi = $v*0.4: a $v that puts either out of
// its range is refused in the dialog naming that key and its range, and the
// device keeps its values and its $v.
TEST_F(VariablesTest, AValueThatPutsADependentOutOfRangeIsRefused)
{
    // $v = 2.5 makes Temperature 2.5 * 155 = 387.5 K and Anode.Phi 2.5 * 0.4 = 1.0; a $v of 20
    // would make Temperature 3100 K, above its 2000 K limit.
    ASSERT_EQ(Device_setVariable(device(), "$v", "2.5"), 1);
    ASSERT_EQ(
        Device_setDeviceParam(device()->records, "Temperature", "$v*155", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Device_setAnodeItem(device(), "Anode.Phi", "$v*0.4", nullptr, nullptr, 0), 1);
    ParamRecord* temperature = Params_find(device()->records, device()->recordCount, "Temperature");
    Document_setModified(document(), 0);
    WindowVariable_show();
    type(D, "VariableName", "$v");
    type(D, "VariableValue", "20");
    click(D, "Apply");
    EXPECT_NE(message(D).find("invalid value for Temperature: $v*155 (accepted: from 1 to 2000 K)"),
              std::string::npos)
        << message(D);
    // After the refused Apply, the variable and both dependent values stay as before and the
    // document is unmodified.
    click(D, "OK");
    EXPECT_EQ(variable("$v"), "2.5");
    EXPECT_DOUBLE_EQ(temperature->value.real, 387.5);
    EXPECT_DOUBLE_EQ(Contact_findParam(device()->anode, "Anode.Phi")->value.real, 1.0);
    EXPECT_FALSE(Document_isModified(document()));
}

TEST_F(VariablesTest, OkClosesOnlyWhenTheNameWasTaken)
{
    WindowVariable_show();
    type(D, "VariableName", "9lives");
    type(D, "VariableValue", "9");
    click(D, "OK");
    EXPECT_TRUE(Dialog_isOpen(&D));
    EXPECT_NE(message(D).find("$9lives is no variable name"), std::string::npos) << message(D);
    // Only the name is retyped: the value 9 typed before stays in its field and is taken with the
    // new name.
    type(D, "VariableName", "lives");
    click(D, "OK");
    EXPECT_FALSE(Dialog_isOpen(&D));
    EXPECT_EQ(variable("$lives"), "9");
    EXPECT_TRUE(Document_isModified(document()));
}

TEST_F(VariablesTest, SelectionStoresTheEditedItemThenShowsTheChosenOne)
{
    ASSERT_EQ(Device_setVariable(device(), "$a", "1"), 1);
    ASSERT_EQ(Device_setVariable(device(), "$b", "2"), 1);
    WindowVariable_show();
    EXPECT_EQ(value(ctl(D, "VariableName")), "$a");
    EXPECT_EQ(value(ctl(D, "VariableValue")), "1");
    // Choosing item 2 first stores the value typed for $a, making it 10, and only then shows $b.
    type(D, "VariableValue", "10");
    chooseItem(2);
    EXPECT_EQ(variable("$a"), "10");
    EXPECT_EQ(value(ctl(D, "VariableName")), "$b");
    EXPECT_TRUE(Document_isModified(document()));

    // An invalid name in the fields stops the switch to item 1: the selection stays on item 2 and
    // the typed name stays shown.
    type(D, "VariableName", "$2bad");
    chooseItem(1);
    EXPECT_EQ(IupGetInt(ctl(D, "VariableList"), KOV_WindowVariable_Selected), 2)
        << "a refusal stops the switch";
    EXPECT_EQ(value(ctl(D, "VariableName")), "$2bad");
    EXPECT_NE(message(D).find("$2bad is no variable name"), std::string::npos) << message(D);
}

// The dialog takes a name exactly when the device's rule, the engine's,
// does: the same table the main window's fields follow.
TEST_F(VariablesTest, ANameIsTakenByTheRuleTheFieldsFollow)
{
    WindowVariable_show();
    // Each name is judged against Device_variableNameRefusal rather than a fixed answer, so the
    // dialog and the device's rule must agree name by name; each taken name must then also work as
    // a reference in the Thickness field.
    for (const char* name : {"n_base", "$n_base2", "Tau_2", "_x", "2x", "$x.y", "PI", "v_"}) {
        SCOPED_TRACE(name);
        type(D, "VariableName", name);
        type(D, "VariableValue", "0.3");
        click(D, "Add");
        const bool taken = Device_variableNameRefusal(name).empty();
        const std::string bare = name[0] == '$' ? name : std::string("$") + name;
        EXPECT_EQ(variable(bare.c_str()) == "0.3", taken) << message(D);
        EXPECT_EQ(message(D).empty(), taken) << message(D);
        // A field of the main window takes the same name as a reference.
        if (taken) {
            ASSERT_EQ(Layer_setParam(layer(1), "Thickness", bare.c_str(), nullptr, nullptr, 0), 1);
            EXPECT_STREQ(Layer_findParam(layer(1), "Thickness")->variableRef, bare.c_str());
        }
    }
}

// After a refusal the list shows the item whose fields are shown, also when
// the other item was clicked with the mouse.
TEST_F(VariablesTest, ARefusedSwitchKeepsTheListOnTheItemShown)
{
    ASSERT_EQ(Device_setVariable(device(), "$a", "1"), 1);
    ASSERT_EQ(Device_setVariable(device(), "$b", "2"), 1);
    WindowVariable_show();
    type(D, "VariableName", "$2bad");
    // The Qt list widget behind the IUP list is fetched so the highlight itself can be checked
    // after a simulated mouse click.
    auto* widget = qobject_cast<QListWidget*>(iupWidget(ctl(D, "VariableList")));
    ASSERT_NE(widget, nullptr);
    IupTestClickItem(ctl(D, "VariableList"), 2);
    EXPECT_NE(message(D).find("$2bad is no variable name"), std::string::npos) << message(D);
    EXPECT_EQ(value(ctl(D, "VariableName")), "$2bad");
    // The dialog's selection stays on item 1, and the Qt highlight is moved back to item(0), the
    // same item counted from zero, instead of staying on the item clicked.
    EXPECT_EQ(IupGetInt(ctl(D, "VariableList"), KOV_WindowVariable_Selected), 1);
    ASSERT_EQ(widget->selectedItems().size(), 1);
    EXPECT_EQ(widget->selectedItems().front(), widget->item(0))
        << "the item clicked stays highlighted beside the fields of another";
}

TEST_F(VariablesTest, DeleteAndTheLimits)
{
    WindowVariable_show();
    EXPECT_EQ(IupGetInt(ctl(D, "Delete"), "ACTIVE"), 0) << "nothing to delete";
    EXPECT_EQ(value(ctl(D, "VariableName")), "");
    // Sixty-four variables fill the device; Dialog_load refreshes the dialog, which then greys
    // Add.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(Device_setVariable(device(), ("$v" + std::to_string(i)).c_str(), "1"), 1);
    }
    Dialog_load(&D);
    EXPECT_EQ(IupGetInt(ctl(D, "Add"), "ACTIVE"), 0) << "64 variables at most";
    // Selecting item 64 and reloading shows $v63, the last one added, since the names count from
    // $v0.
    IupSetInt(ctl(D, "VariableList"), KOV_WindowVariable_Selected, 64);
    Dialog_load(&D);
    EXPECT_EQ(value(ctl(D, "VariableName")), "$v63");
    click(D, "Delete");
    EXPECT_EQ(variable("$v63"), "<none>");
    // After the delete the list has 63 items, the selection moves down to 63 and Add is active
    // again.
    EXPECT_EQ(IupGetInt(ctl(D, "VariableList"), "COUNT"), 63);
    EXPECT_EQ(IupGetInt(ctl(D, "VariableList"), KOV_WindowVariable_Selected), 63)
        << "kept within the count";
    EXPECT_EQ(IupGetInt(ctl(D, "Add"), "ACTIVE"), 1);
    EXPECT_TRUE(Document_isModified(document()));
}

TEST_F(VariablesTest, Screenshot)
{
    ASSERT_EQ(Device_setVariable(device(), "$thickness", "0.35"), 1);
    ASSERT_EQ(Device_setVariable(device(), "$doping", "1e17"), 1);
    WindowVariable_show();
    // The Add button is the dialog's default, so Enter adds the variable typed.
    EXPECT_STREQ(IupGetAttribute(IupGetHandle(KOV_WindowVariable), "DEFAULTENTER"),
                 KOV_WindowVariable_Add);
    screenshot(D);
}

// A variable built from another follows it through the dialog, and a
// change that would build a variable from itself is refused in words.
TEST_F(VariablesTest, AChangeReachesTheVariablesAndFieldsBuiltFromIt)
{
    // $base = 100 * $emitter = 30 and Thickness refers to $base, so Thickness is 30 before the
    // dialog opens.
    ASSERT_EQ(Device_setVariable(device(), "$emitter", "0.3"), 1);
    ASSERT_EQ(Device_setVariable(device(), "$base", "100 * $emitter"), 1);
    ParamRecord* thickness = Layer_findParam(device()->layers[0], "Thickness");
    ASSERT_EQ(Param_setValueText(thickness, "$base", nullptr, 0), 1);
    ASSERT_DOUBLE_EQ(thickness->value.real, 30);
    WindowVariable_show();
    type(D, "VariableName", "$emitter");
    type(D, "VariableValue", "2.0");
    // $emitter = 2.0 makes $base 200 and Thickness 200, while $base keeps its own text.
    click(D, "Apply");
    EXPECT_DOUBLE_EQ(thickness->value.real, 200);
    EXPECT_EQ(variable("$base"), "100 * $emitter");

    // $emitter built from $base, which is built from $emitter, would make a loop: it is refused
    // with a message naming both, and $emitter and Thickness keep 2.0 and 200.
    type(D, "VariableValue", "$base / 100");
    click(D, "Apply");
    EXPECT_NE(message(D).find("cannot be built from $base, which is built from $emitter"),
              std::string::npos)
        << message(D);
    EXPECT_EQ(variable("$emitter"), "2.0");
    EXPECT_DOUBLE_EQ(thickness->value.real, 200);
}

}  // namespace
