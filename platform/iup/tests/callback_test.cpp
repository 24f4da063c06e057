// Callback dispatch: each element kind calls its callbacks with its own
// handle and the arguments its callback name promises, when the user acts
// (a click, a key, a choice, the close box, a timer tick), and honours what
// the callback returns: IUP_IGNORE refuses the action, IUP_DEFAULT lets it
// happen, IUP_CONTINUE passes a key on to the parents, IUP_CLOSE ends the
// main loop.
#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "iupQt.h"
#include "iupTestApp.h"
#include "waitUntil.h"

namespace {

// One recorded callback call: the handle it was given and the arguments after that handle, joined
// into one string so a case can compare them with a single text.
struct Call {
    Ihandle* who;
    std::string args;
};
// Shared by every recorder and by both key callbacks; each test clears it before it acts, so
// calls[0] is always the first dispatch that test caused.
std::vector<Call> calls;
// What the record functions return to the element. Tests set it before firing so the element sees
// the return code of the case.
int reply = IUP_DEFAULT;

int record(Ihandle* ih)
{
    calls.push_back({ih, ""});
    return reply;
}

int recordInt(Ihandle* ih, int value)
{
    calls.push_back({ih, std::to_string(value)});
    return reply;
}

int recordEdit(Ihandle* ih, int c, char* after)
{
    // For typing 'a' into the empty field, c is recorded as 0 and the text after the edit is "a",
    // giving "0 a".
    calls.push_back({ih, std::to_string(c) + " " + after});
    return reply;
}

// Choosing the second item "GaAs" gives "GaAs 2 1": the text, the 1-based item and the state.
int recordChoice(Ihandle* ih, char* text, int item, int state)
{
    calls.push_back(
        {ih, std::string(text) + " " + std::to_string(item) + " " + std::to_string(state)});
    return reply;
}

// How the test provokes the callback; fire() handles each value in its own branch.
enum class Fire { CLICK, TYPE_A, SELECT_SECOND, CLOSE_BOX, SHOW, TIMER_TICK, CTRL_N };

struct CallbackCase {
    const char* what;
    const char* kind;
    const char* callback;
    Icallback function;
    Fire fire;
    // Becomes reply before firing, so it is the code the element must honour.
    int returned;
    const char* args;        // the arguments after the handle, as recorded
    const char* effectName;  // attribute read from the element afterwards (nullptr: none)
    const char* effectValue;
};

// Plain one-argument callbacks already are Icallback. The variadic overload passes functions with
// more parameters through iupCallbackCast, so every table row can hold its function in the one
// field type.
Icallback cb(int (*f)(Ihandle*)) { return f; }
template <typename... Args>
Icallback cb(int (*f)(Ihandle*, Args...))
{
    return iupCallbackCast(f);
}

// Paired rows differ only in the returned code and the effect. For example, a text edit answered
// IUP_DEFAULT leaves VALUE "a", and one answered IUP_IGNORE leaves it "".
const CallbackCase CALLBACK_CASES[] = {
    {"button click", "button", "ACTION", cb(record), Fire::CLICK, IUP_DEFAULT, "", nullptr,
     nullptr},
    {"toggle click gives the new state", "toggle", "ACTION", cb(recordInt), Fire::CLICK,
     IUP_DEFAULT, "1", "VALUE", "ON"},
    {"toggle click reports the change", "toggle", "VALUECHANGED_CB", cb(record), Fire::CLICK,
     IUP_DEFAULT, "", "VALUE", "ON"},
    {"text edit accepted", "text", "ACTION", cb(recordEdit), Fire::TYPE_A, IUP_DEFAULT, "0 a",
     "VALUE", "a"},
    {"text edit refused", "text", "ACTION", cb(recordEdit), Fire::TYPE_A, IUP_IGNORE, "0 a",
     "VALUE", ""},
    {"text edit reported", "text", "VALUECHANGED_CB", cb(record), Fire::TYPE_A, IUP_DEFAULT, "",
     "VALUE", "a"},
    {"list choice", "list", "ACTION", cb(recordChoice), Fire::SELECT_SECOND, IUP_DEFAULT,
     "GaAs 2 1", "VALUE", "2"},
    {"menu item chosen", "item", "ACTION", cb(record), Fire::CLICK, IUP_DEFAULT, "", nullptr,
     nullptr},
    {"auto-toggle item switches before its action", "autotoggle", "ACTION", cb(record), Fire::CLICK,
     IUP_DEFAULT, "", "VALUE", "ON"},
    {"close box kept open", "dialog", "CLOSE_CB", cb(record), Fire::CLOSE_BOX, IUP_IGNORE, "",
     "VISIBLE", "YES"},
    {"close box closes", "dialog", "CLOSE_CB", cb(record), Fire::CLOSE_BOX, IUP_DEFAULT, "",
     "VISIBLE", "NO"},
    {"dialog shown", "dialog", "SHOW_CB", cb(recordInt), Fire::SHOW, IUP_DEFAULT, "0", "VISIBLE",
     "YES"},
    {"dialog key binding", "dialog", "K_cN", cb(record), Fire::CTRL_N, IUP_DEFAULT, "", nullptr,
     nullptr},
    {"timer keeps running", "timer", "ACTION_CB", cb(record), Fire::TIMER_TICK, IUP_DEFAULT, "",
     "RUN", "YES"},
    {"timer stopped by its action", "timer", "ACTION_CB", cb(record), Fire::TIMER_TICK, IUP_CLOSE,
     "", "RUN", "NO"},
};

// Lets googletest print a case by its description in failure messages, not as raw bytes.
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.what; }

class CallbackTest : public ::testing::TestWithParam<CallbackCase> {
protected:
    void SetUp() override
    {
        // Resets the shared globals, since an earlier test may have left calls filled or reply
        // changed.
        calls.clear();
        reply = IUP_DEFAULT;
        IupScriptBegin();
    }
    void TearDown() override
    {
        // Timers and menu items are in no dialog, so they need their own destroy. When the element
        // is the dialog itself, it is destroyed only once, below.
        if (element != nullptr && element != dialog) {
            IupDestroy(element);
        }
        if (dialog != nullptr) {
            IupDestroy(dialog);
        }
        // IupScriptEnd must return 0 for the test to pass; it pairs with IupScriptBegin in SetUp.
        EXPECT_EQ(IupScriptEnd(), 0);
        IupFlush();
    }

    // The element of the case, inside a shown dialog when it is a control;
    // the field is where keys are typed.
    Ihandle* make(const std::string& kind)
    {
        // A field is made for every kind: CTRL_N types into it, and the text kind uses it as its
        // control.
        field = IupText(nullptr);
        Ihandle* control = nullptr;
        if (kind == "button") {
            control = IupButton("Run", nullptr);
        } else if (kind == "toggle") {
            control = IupToggle("Light", nullptr);
        } else if (kind == "text") {
            control = field;
        } else if (kind == "list") {
            control = IupList(nullptr);
            IupSetAttributes(control, "1=Si, 2=GaAs");
        }
        // When the control is the field or there is none, the box holds the field once.
        dialog = IupDialog(control != nullptr && control != field ? IupVbox(field, control, nullptr)
                                                                  : IupVbox(field, nullptr));
        if (kind == "dialog") {
            return dialog;
        }
        // Controls need a shown dialog so clicks and keys reach a mapped widget. The dialog kind
        // is returned unshown, because its fire step shows it itself.
        if (kind != "timer" && kind != "item" && kind != "autotoggle") {
            IupShow(dialog);
            IupFlush();
            return control;
        }
        if (kind == "timer") {
            Ihandle* timer = IupTimer();
            // A 1 ms interval makes the first tick come soon after RUN is set to YES.
            IupSetAttribute(timer, "TIME", "1");
            return timer;
        }
        Ihandle* item = IupItem("Line Numbers", nullptr);
        if (kind == "autotoggle") {
            IupSetAttributes(item, "AUTOTOGGLE=YES, VALUE=OFF");
        }
        return item;
    }

    void fire(Fire how)
    {
        switch (how) {
        case Fire::CLICK: IupTestClick(element); break;
        case Fire::TYPE_A: IupTestKey(element, 'a'); break;
        case Fire::SELECT_SECOND: IupTestSelect(element, 2); break;
        case Fire::CLOSE_BOX:
            IupShow(element);
            IupFlush();
            // Closes through the Qt widget, as the window's close box would, so CLOSE_CB and its
            // reply decide the outcome.
            iupWidget(element)->close();
            break;
        case Fire::SHOW: IupShow(element); break;
        case Fire::CTRL_N:
            IupShow(dialog);
            IupFlush();
            IupTestKey(field, K_cN);
            break;
        case Fire::TIMER_TICK: {
            IupSetAttribute(element, "RUN", "YES");
            // Runs pending events in 10 ms slices until a callback has been recorded.
            waitUntil([&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                return !calls.empty();
            });
            break;
        }
        }
        // The last flush lets effects such as hiding land before attributes are read.
        IupFlush();
    }

    Ihandle* dialog = nullptr;
    Ihandle* field = nullptr;
    Ihandle* element = nullptr;
};

TEST_P(CallbackTest, RunsWithTheElementAndHonoursTheReturnCode)
{
    const CallbackCase& c = GetParam();
    element = make(c.kind);
    IupSetCallback(element, c.callback, c.function);
    // The stored callback must read back as the same function pointer.
    EXPECT_EQ(IupGetCallback(element, c.callback), c.function);
    reply = c.returned;
    fire(c.fire);
    ASSERT_GE(calls.size(), 1u);
    // A timer may tick more than once before the wait ends, so only its first call is checked.
    if (c.fire != Fire::TIMER_TICK) {
        EXPECT_EQ(calls.size(), 1u) << "one action, one call";
    }
    EXPECT_EQ(calls[0].who, element) << "called with its own handle";
    EXPECT_EQ(calls[0].args, c.args);
    if (c.effectName != nullptr) {
        const char* value = IupGetAttribute(element, c.effectName);
        // A null attribute is compared as "", so an expected empty VALUE matches either an empty
        // or an unset value.
        EXPECT_STREQ(value != nullptr ? value : "", c.effectValue);
    }
    if (c.kind == std::string("timer")) {
        // Stops the timer so it does not keep ticking into later tests.
        IupSetAttribute(element, "RUN", "NO");
    }
}

INSTANTIATE_TEST_SUITE_P(Dispatch, CallbackTest, ::testing::ValuesIn(CALLBACK_CASES),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p != '\0'; ++p) {
                                 // Test names may hold only letters, digits and '_': "auto-toggle
                                 // item switches" becomes "auto_toggle_item_switches".
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A key goes to the field's K_ANY first; the reply decides whether the
// field takes it and whether the dialog's K_ANY sees it too.
struct KeyCase {
    int fieldReply;
    bool fieldTakesTheKey;
    bool dialogSeesTheKey;
};

// Only IUP_CONTINUE lets the key reach the dialog as well; IUP_IGNORE and IUP_CLOSE both keep it
// out of the field.
const KeyCase KEY_CASES[] = {
    {IUP_DEFAULT, true, false},
    {IUP_CONTINUE, true, true},
    {IUP_IGNORE, false, false},
    {IUP_CLOSE, false, false},
};

int fieldReply = IUP_DEFAULT;

int fieldKey(Ihandle* ih, int code)
{
    calls.push_back({ih, std::to_string(code)});
    return fieldReply;
}

int dialogKey(Ihandle* ih, int code)
{
    calls.push_back({ih, std::to_string(code)});
    return IUP_DEFAULT;
}

TEST(KeyDispatch, TheFieldReplyDecidesWhoElseSeesTheKey)
{
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.fieldReply);
        calls.clear();
        fieldReply = c.fieldReply;
        // Each case builds a fresh dialog, so no case inherits state from an earlier reply.
        Ihandle* field = IupText(nullptr);
        Ihandle* dialog = IupDialog(IupVbox(field, nullptr));
        IupSetCallback(field, "K_ANY", fieldKey);
        IupSetCallback(dialog, "K_ANY", dialogKey);
        IupShow(dialog);
        IupFlush();
        IupTestKey(field, 'a');
        IupFlush();
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0].who, field);
        EXPECT_EQ(calls[0].args, std::to_string('a'));
        EXPECT_STREQ(IupGetAttribute(field, "VALUE"), c.fieldTakesTheKey ? "a" : "");
        // The dialog counts as having seen the key only when a second call exists and came from
        // it; more than two calls fails the next check.
        const bool dialogSaw = calls.size() == 2 && calls[1].who == dialog;
        EXPECT_EQ(dialogSaw, c.dialogSeesTheKey);
        EXPECT_LE(calls.size(), 2u);
        IupDestroy(dialog);
        IupFlush();
    }
}

// IUP_CLOSE from any callback ends the main loop the program is waiting in.
TEST(MainLoop, ACallbackReturningCloseEndsIt)
{
    calls.clear();
    reply = IUP_CLOSE;
    Ihandle* button = IupButton("Quit", nullptr);
    Ihandle* dialog = IupDialog(IupVbox(button, nullptr));
    IupSetCallback(button, "ACTION", record);
    IupShow(dialog);
    // A 0 ms single shot queues the click to run once IupMainLoop is processing events.
    QTimer::singleShot(0, [button] { IupTestClick(button); });
    // A loop that never ends would hang the test: a guard ends it and the
    // call count tells.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { IupExitLoop(); });
    guard.start(5000);
    IupMainLoop();
    // An active guard means its 5000 ms timeout never fired, so the callback's IUP_CLOSE ended the
    // loop.
    EXPECT_TRUE(guard.isActive()) << "the loop ended by the callback, not by the guard";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, button);
    IupDestroy(dialog);
    IupFlush();
    // Puts the global back for the tests that follow.
    reply = IUP_DEFAULT;
}

// A constructor's action name binds the function registered under it.
TEST(NamedFunctions, AConstructorActionNameBindsTheRegisteredFunction)
{
    calls.clear();
    // IupSetFunction returns the function it replaces, so nullptr shows the name was free.
    EXPECT_EQ(IupSetFunction("T_OnRun", record), nullptr);
    EXPECT_EQ(IupGetFunction("T_OnRun"), record);
    Ihandle* button = IupButton("Run", "T_OnRun");
    Ihandle* dialog = IupDialog(IupVbox(button, nullptr));
    IupShow(dialog);
    IupTestClick(button);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, button);
    EXPECT_EQ(IupSetFunction("T_OnRun", nullptr), record) << "returns the function it replaced";
    EXPECT_EQ(IupGetFunction("T_OnRun"), nullptr);
    IupDestroy(dialog);
    IupFlush();
}

// An ACTION that refuses a choice puts VALUE back; the list then shows the
// item it put back, also after a click with the mouse, which would
// otherwise leave the item clicked highlighted beside a value it is not.
int refuseAllButTheFirst(Ihandle* ih, char* /*text*/, int item, int state)
{
    // Any choice of an item other than the first sets VALUE back to 1, while the callback still
    // returns IUP_DEFAULT.
    if (state == 1 && item != 1) {
        IupSetInt(ih, "VALUE", 1);
    }
    return IUP_DEFAULT;
}

TEST(ListChoices, AClickTheActionRefusesLeavesThePutBackItemShown)
{
    Ihandle* list = IupList(nullptr);
    IupSetAttributes(list, "1=Si, 2=GaAs, 3=Ge, DROPDOWN=NO, VALUE=1");
    IupSetCallback(list, "ACTION", cb(refuseAllButTheFirst));
    Ihandle* dialog = IupDialog(IupVbox(list, nullptr));
    IupShow(dialog);
    IupFlush();
    auto* widget = qobject_cast<QListWidget*>(iupWidget(list));
    // A list with DROPDOWN=NO must be a QListWidget, or the row checks below mean nothing.
    ASSERT_NE(widget, nullptr);
    IupTestClickItem(list, 3);
    EXPECT_EQ(IupGetInt(list, "VALUE"), 1);
    // IUP items count from 1 and Qt rows from 0, so VALUE 1 is row 0.
    EXPECT_EQ(widget->currentRow(), 0);
    const QList<QListWidgetItem*> shown = widget->selectedItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), widget->item(0));
    IupDestroy(dialog);
    IupFlush();
}

}  // namespace
