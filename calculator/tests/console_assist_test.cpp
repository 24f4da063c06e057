// The console's help while typing and its surroundings, driven headless:
// the completion lists (offered, refused, accepted), the right-button menu,
// the edit keys, the action bar, Always on Top and the colours that the
// settings file keeps.
#include <fstream>
#include <sstream>

#include "Console.h"
#include "CalcState.h"
#include "WindowAbout.h"
#include "WindowMain.h"
#include "CalcWindowFixture.h"
#include "guiCommon.h"
#include "iupScintillaMessages.h"
#include "iupTestApp.h"
#include "tempFolder.h"
#include "caseName.h"
#include "kovraHandles.h"

namespace {

// Each character goes in as its own key press, so the console handles it as a typed character
// rather than as pasted text. The cast keeps bytes above 127 from turning into negative key codes
// where char is signed.
void type(Ihandle* console, const std::string& text)
{
    for (char c : text) {
        IupTestKey(console, static_cast<unsigned char>(c));
        IupFlush();  // the control reports caret moves when it updates
    }
}

// Reads the highlighted item of the open completion list. The buffer starts empty, so a reply that
// writes nothing gives an empty string.
std::string currentChoice(Ihandle* console)
{
    char item[256] = "";
    Editor_send(console, SCI_AUTOCGETCURRENTTEXT, 0, reinterpret_cast<sptr_t>(item));
    return item;
}

class CalcAssistTest : public CalcWindowFixture {
protected:
    // Set in the constructor so it is already in place when SetUp opens the window.
    CalcAssistTest() { docFolder = "/no/such/doc/"; }
    void SetUp() override { open(); }
    // The window as shown, with the console holding the focus.
    void open()
    {
        CalcWindowFixture::open();
        // A failed assertion in the base open may leave no console, so stop before focusing it.
        if (HasFatalFailure()) {
            return;
        }
        // Key presses sent by the tests are meant for the console, and the restart tests call
        // open() again, so focus is set here each time.
        IupSetFocus(console);
        IupFlush();
    }
    // A byte offset into the control's text, comparable with sizes of Console_text.
    long caretOffset() { return static_cast<long>(Editor_send(console, SCI_GETCURRENTPOS, 0, 0)); }
};

struct OfferCase {
    const char* typed;
    bool offered;
    const char* choice;  // the item chosen when offered
};

// The cases mark the edges of the offer: a single letter ("c") and digits ("12") get no list, a
// word after an operator ("2*si") does, and "xacos" gets none.
const OfferCase OFFERS[] = {
    {"co", true, "cos()"},   {"lo", true, "log()"},    {"fo", true, "format:real"},
    {"2*si", true, "sin()"}, {"xacos", false, ""},     {"c", false, ""},
    {"12", false, ""},       {"2*sq", true, "sqrt()"},
};

TEST_F(CalcAssistTest, CompletionListsAreOfferedAfterTwoCharactersOfAWord)
{
    for (const OfferCase& c : OFFERS) {
        Console_clear(console);
        type(console, c.typed);
        const bool active = Editor_send(console, SCI_AUTOCACTIVE, 0, 0) != 0;
        EXPECT_EQ(active, c.offered) << c.typed;
        if (active) {
            EXPECT_EQ(currentChoice(console), c.choice) << c.typed;
        }
        // Cancelled so each case starts with no list open.
        Editor_send(console, SCI_AUTOCCANCEL, 0, 0);
    }
}

struct AcceptCase {
    const char* typed;
    const char* text;  // the console afterwards
    long caret;        // caret offset afterwards (-1: the end)
};

const AcceptCase ACCEPTS[] = {
    {"co", "cos()", 4},                         // waits for its argument between the parentheses
    {"po", "pow(,)", 4},                        // the caret between "(" and ","
    {"it", "iter:", -1},                        // waits for its count
    {"un", "unit:degree\nunit: degree\n", -1},  // the first list holding the word wins
    {"cl", "", 0},                              // a command runs at once: the console is cleared
    {"fo", "format:real\nformat: real\n", -1},  // evaluated at once
};

TEST_F(CalcAssistTest, EnterTakesTheChosenWordAndEvaluatesOnlyWholeCommands)
{
    for (const AcceptCase& c : ACCEPTS) {
        Console_clear(console);
        type(console, c.typed);
        // Without a list, Enter would evaluate the typed line instead of accepting a choice, so
        // the case stops here.
        ASSERT_NE(Editor_send(console, SCI_AUTOCACTIVE, 0, 0), 0) << c.typed;
        IupTestKey(console, K_CR);
        EXPECT_EQ(Console_text(console), c.text) << c.typed;
        // For example, the "un" case leaves "unit:degree\nunit: degree\n", 24 bytes, so the caret
        // must sit at 24.
        const long end = static_cast<long>(Console_text(console).size());
        EXPECT_EQ(caretOffset(), c.caret < 0 ? end : c.caret) << c.typed;
    }
}

TEST_F(CalcAssistTest, TheRightButtonMenuOffersWhatTheCaretAllows)
{
    // After Enter the text is "21*2\n42\n": offsets 0 to 3 hold the input, 4 the line end, and 5
    // to 7 span the answer "42".
    type(console, "21*2");
    IupTestKey(console, K_CR);
    // Select the answer in the transcript: Copy, but no Cut or Paste there.
    Editor_send(console, SCI_SETSEL, 5, 7);
    // The scripted answer picks the menu item by its label, and IupScriptEnd must report 0 for the
    // test to pass.
    IupScriptBegin();
    IupScriptAnswer(nullptr, "Copy");
    Console_showContextMenu();
    EXPECT_EQ(IupScriptEnd(), 0);
    Ihandle* clipboard = IupClipboard();
    EXPECT_STREQ(IupGetAttribute(clipboard, "TEXT"), "42");
    IupDestroy(clipboard);
    // The popup menu is created for each showing, so no handle may outlive it.
    EXPECT_EQ(IupGetHandle(KOV_WindowMain_Menu), nullptr) << "destroyed after use";
    IupScriptBegin();
    IupScriptAnswer(nullptr, "Clear");
    Console_showContextMenu();
    EXPECT_EQ(IupScriptEnd(), 0);
    EXPECT_EQ(Console_text(console), "");
}

TEST_F(CalcAssistTest, CutCopyAndPasteKeysWorkOnThePromptOnly)
{
    type(console, "6*7");
    // Cutting "6" leaves "*7" with the caret at 0, so the paste restores "6*7".
    Editor_send(console, SCI_SETSEL, 0, 1);  // "6"
    IupTestKey(console, K_cX);
    EXPECT_EQ(Console_text(console), "*7");
    IupTestKey(console, K_cV);
    EXPECT_EQ(Console_text(console), "6*7");
    IupTestKey(console, K_CR);
    // After Enter the selection covers "6*7" in the transcript. Copy fills the clipboard, while
    // cut and paste leave the text unchanged.
    Editor_send(console, SCI_SETSEL, 0, 3);  // the line in the transcript
    IupTestKey(console, K_cC);
    IupTestKey(console, K_cX);  // cut never reaches the transcript
    IupTestKey(console, K_cV);
    EXPECT_EQ(Console_text(console), "6*7\n42\n");
    // The caret moves to the end, back in the prompt, where the same paste now appends "6*7".
    Editor_send(console, SCI_GOTOPOS, Editor_send(console, SCI_GETLENGTH, 0, 0), 0);
    IupTestKey(console, K_cV);
    EXPECT_EQ(Console_text(console), "6*7\n42\n6*7");
}

TEST_F(CalcAssistTest, TheActionBarFollowsTheSelection)
{
    // All six buttons must exist with an image and a non-empty tip before their states are
    // checked.
    for (const char* name :
         {KOV_Actionbar_Btn_Cut, KOV_Actionbar_Btn_Copy, KOV_Actionbar_Btn_Paste,
          KOV_Actionbar_Btn_Reset, KOV_Actionbar_Btn_Tools, KOV_Actionbar_Btn_Run}) {
        Ihandle* button = IupGetHandle(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_NE(IupGetAttribute(button, "IMAGE"), nullptr) << name;
        EXPECT_STRNE(IupGetAttribute(button, "TIP"), "") << name;
    }
    EXPECT_STREQ(IupGetAttribute(IupGetHandle(KOV_Actionbar_Btn_Run), "TIP"), "Calculate");
    type(console, "1+1");
    // The flush lets the control's update reach the bar before its state is read. With no
    // selection, Copy is inactive.
    IupFlush();
    EXPECT_STREQ(IupGetAttribute(IupGetHandle(KOV_Actionbar_Btn_Copy), "ACTIVE"), "NO");
    // Selecting "1+" turns Copy and Cut on, and cutting leaves "1", which Run then evaluates to
    // "1\n1\n".
    Editor_send(console, SCI_SETSEL, 0, 2);
    IupFlush();
    EXPECT_STREQ(IupGetAttribute(IupGetHandle(KOV_Actionbar_Btn_Copy), "ACTIVE"), "YES");
    EXPECT_STREQ(IupGetAttribute(IupGetHandle(KOV_Actionbar_Btn_Cut), "ACTIVE"), "YES");
    IupTestClick(IupGetHandle(KOV_Actionbar_Btn_Cut));
    EXPECT_EQ(Console_text(console), "1");
    IupTestClick(IupGetHandle(KOV_Actionbar_Btn_Run));
    EXPECT_EQ(Console_text(console), "1\n1\n");
}

TEST_F(CalcAssistTest, AlwaysOnTopTogglesAndIsNotStored)
{
    IupTestClick(IupGetHandle(KOV_ViewTop));
    EXPECT_STREQ(IupGetAttribute(dialog, "TOPMOST"), "YES");
    IupTestClick(IupGetHandle(KOV_ViewTop));
    EXPECT_STREQ(IupGetAttribute(dialog, "TOPMOST"), "NO");
    // A third click leaves the window on top at closing, so a stored setting would show up in the
    // file.
    IupTestClick(IupGetHandle(KOV_ViewTop));
    WindowMain_close();
    // The whole settings file is read and must not contain the text "Top" anywhere.
    std::ifstream file(config.file("kovracalc.kovr"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("Top"), std::string::npos);
    open();
    EXPECT_STRNE(IupGetAttribute(dialog, "TOPMOST"), "YES");
}

TEST_F(CalcAssistTest, ColoursAndSyntaxFlagSurviveARestartAndReachTheConsole)
{
    // Change the default text colour through the colours dialog's record.
    App_getEditorPrefs()->styles[0].fore = 0x123456;
    // The menu item toggles the flag, so this click turns syntax colouring off.
    IupTestClick(IupGetHandle(KOV_OptionsHighlight));  // syntax off
    EXPECT_EQ(App_getEditorPrefs()->syntaxEnabled, 0);
    WindowMain_close();
    // The restart reloads the preferences from the settings file, so the colour and the flag come
    // back from disk.
    open();
    EXPECT_EQ(App_getEditorPrefs()->styles[0].fore, 0x123456);
    EXPECT_EQ(App_getEditorPrefs()->syntaxEnabled, 0);
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 0, 0), 0x123456);
    // Syntax off: a keyword shows in the default colour.
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 5, 0), 0x123456);
    // Turning it on again gives style 5 the foreground kept in the preferences.
    IupTestClick(IupGetHandle(KOV_OptionsHighlight));  // on again
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 5, 0), App_getEditorPrefs()->styles[5].fore);
}

TEST_F(CalcAssistTest, ResetAndAboutGoThroughTheSharedDialogs)
{
    type(console, "a=1");
    IupTestKey(console, K_CR);
    IupScriptBegin();
    // The confirmation is answered YES, so the reset runs and the parser's count drops to 0.
    IupScriptAnswer("Reset the calculations", "YES");
    IupTestClick(IupGetHandle(KOV_Actionbar_Btn_Reset));
    EXPECT_EQ(IupScriptEnd(), 0);
    EXPECT_EQ(App_getParser()->count, 0);
    WindowAbout_show();
    Ihandle* about = IupGetHandle(KOV_WindowAbout);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(IupGetAttribute(about, "TITLE"), "About KovraCalc");
    // The global attribute reads 1 while the About window is open and 0 once it is gone.
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowPopupShown), 1);
    // The OK button gets focus first, as a user would give it.
    IupSetFocus(IupGetHandle(KOV_WindowAbout_OK));
    IupFlush();
    IupTestClick(IupGetHandle(KOV_WindowAbout_OK));
    EXPECT_EQ(IupGetHandle(KOV_WindowAbout), nullptr);
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowPopupShown), 0);
    // The flush lets focus go back before it is checked.
    IupFlush();
    EXPECT_EQ(IupGetFocus(), console) << "typing goes on in the console";
}

}  // namespace

namespace {

struct MarginCase {
    int stored;
    int shown;
};

// The cases pin the clamp: a stored 10 is raised to 16, 120 is lowered to 80, 24 is kept, and the
// corrected value is written back to the preferences.
class CalcMarginTest : public CalcAssistTest, public testing::WithParamInterface<MarginCase> {};

TEST_P(CalcMarginTest, ThePromptMarginIsKeptWithinItsRangeAndMarksThePrompt)
{
    App_getEditorPrefs()->promptMarginWidth = GetParam().stored;
    ASSERT_EQ(Console_setup(console), 1);
    EXPECT_EQ(App_getEditorPrefs()->promptMarginWidth, GetParam().shown);
    EXPECT_EQ(Editor_send(console, SCI_GETMARGINWIDTHN, 3, 0), GetParam().shown);
    EXPECT_NE(Editor_send(console, SCI_MARKERGET, 0, 0) & (1 << CONSOLE_PROMPT_MARKER), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, CalcMarginTest,
                         testing::Values(MarginCase{10, 16}, MarginCase{120, 80},
                                         MarginCase{24, 24}),
                         [](const testing::TestParamInfo<MarginCase>& info) {
                             // The stored and shown widths become a readable name for each
                             // instantiated case.
                             return caseName("width " + std::to_string(info.param.stored) +
                                             " shown as " + std::to_string(info.param.shown));
                         });

}  // namespace

// A number is one word: a double click on any of its characters selects it
// whole, digits, '.', exponent and its sign (a double click on
// 1.414213562373095 selected 414213562373095); elsewhere the control's own
// word selection stands.
TEST(CalcNumberWord, TheNumberAroundAClickIsFoundWhole)
{
    const struct {
        const char* line;
        size_t at;
        const char* number;  // nullptr: none there
    } cases[] = {
        {"1.414213562373095", 0, "1.414213562373095"},
        {"1.414213562373095", 4, "1.414213562373095"},
        {"1.414213562373095", 17, "1.414213562373095"},  // just after its last digit
        {"x = 6.02e+23 (mol)", 10, "6.02e+23"},
        {"x = 6.02e+23 (mol)", 8, "6.02e+23"},
        {"2*1.5e-7+1", 6, "1.5e-7"},
        {"2*1.5e-7+1", 9, "1"},
        {"2*1.5e-7+1", 0, "2"},
        {".5+a", 1, ".5"},
        {"0xFF+0b101", 2, "0xFF"},
        {"0xFF+0b101", 7, "0b101"},
        {"0o17", 3, "0o17"},
        {"x2+3", 1, nullptr},  // part of a name
        {"sin(2)", 1, nullptr},
        {"3 + abc", 5, nullptr},
        {"1+2", 1, "1"},          // the boundary just after it
        {"(x) + 4", 4, nullptr},  // between blanks and operators: the control's word
        {"", 0, nullptr},
    };
    // The expected number decides whether a match is wanted. A failure stops the test here, before
    // a substring is taken from offsets that were never set.
    for (const auto& c : cases) {
        size_t start = 0, end = 0;
        // The result is the half-open range [start, end). For "2*1.5e-7+1" at 6 it should be start
        // 2 and end 8, giving "1.5e-7".
        const bool found = Console_numberAt(c.line, c.at, &start, &end);
        ASSERT_EQ(found, c.number != nullptr) << c.line << " at " << c.at;
        if (found) {
            EXPECT_EQ(std::string(c.line).substr(start, end - start), c.number)
                << c.line << " at " << c.at;
        }
    }
}

TEST_F(CalcAssistTest, ADoubleClickOnANumberSelectsItWhole)
{
    type(console, "sqrt(2)");
    IupTestKey(console, K_CR);
    // The control's own text, line ends as it holds them.
    std::string text;
    // Built from the control's own bytes, so offsets found here are the positions the control
    // uses.
    for (sptr_t p = 0; p < Editor_send(console, SCI_GETLENGTH); ++p) {
        text += static_cast<char>(Editor_getCharAt(console, p));
    }
    // The shortest decimal that round-trips sqrt(2) as a double.
    const std::string root = "1.4142135623730951";
    const size_t answer = text.find(root);
    ASSERT_NE(answer, std::string::npos) << text;
    // Clicks land on the first digit, on the '.', and on a digit inside the fraction, and each
    // must select the whole number.
    for (const size_t inside : {size_t(0), size_t(1), size_t(6)}) {
        const sptr_t at = static_cast<sptr_t>(answer + inside);
        // The point is taken slightly right of and below the character's top-left corner, so the
        // click falls inside that character.
        const int x = static_cast<int>(Editor_send(console, SCI_POINTXFROMPOSITION, 0, at));
        const int y = static_cast<int>(Editor_send(console, SCI_POINTYFROMPOSITION, 0, at)) + 2;
        // IUP status string with '1' at index 2 for button 1 held and 'D' at index 5 for a double
        // click.
        char status[] = "  1  D    ";
        // The handler sets the selection itself and returns IUP_IGNORE. The selection must then
        // cover exactly the answer's bytes.
        EXPECT_EQ(Console_onButton(console, IUP_BUTTON1, 1, x + 1, y, status), IUP_IGNORE);
        EXPECT_EQ(Editor_send(console, SCI_GETSELECTIONSTART), static_cast<sptr_t>(answer));
        EXPECT_EQ(Editor_send(console, SCI_GETSELECTIONEND),
                  static_cast<sptr_t>(answer + root.size()));
    }
}
