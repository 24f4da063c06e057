// Sessions opened in the window replay from a reset parser, whatever state
// came before, and say how far they got; the title follows every reset;
// sessions and settings that meet a reader's limit say which.
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CalcState.h"
#include "CalcWindowFixture.h"
#include "Console.h"
#include "WindowMain.h"
#include "kovraHandles.h"

namespace {

class SessionStateTest : public CalcWindowFixture {
protected:
    SessionStateTest() { docFolder = "/no/such/doc/"; }

    void enter(const std::string& text)
    {
        for (char c : text) {
            IupTestKey(console, static_cast<unsigned char>(c));
        }
        IupTestKey(console, K_CR);
    }

    // File > Open of the file, answering Yes when there is history to lose.
    int open(const std::string& file)
    {
        IupScriptBegin();
        if (App_getParser()->count > 0) {
            IupScriptAnswer("Opening new session", "YES");
        }
        IupScriptAnswer("Open file", file.c_str());
        const int opened = WindowMain_openSession();
        EXPECT_EQ(IupScriptEnd(), 0);
        return opened;
    }

    std::string status() const
    {
        return IupGetAttribute(IupGetHandle(KOV_WindowMain_Status), "TITLE");
    }
    std::string title() const { return IupGetAttribute(dialog, "TITLE"); }
};

// The same session gives the same transcript, title and status over a fresh
// window, over formats, units and variables typed before, and after other
// sessions; one that needs a variable it does not define stops at once.
TEST_F(SessionStateTest, ASessionReplaysTheSameWhateverStateItIsOpenedOver)
{
    const std::string own = config.write("own.kovracalc", "x=3\ny=x*2\ny+1\nsin(pi/2)\n2^64");
    const std::string needsX = config.write("needs.kovracalc", "y=x*2\ny+1");
    const std::vector<std::vector<std::string>> before = {
        {},
        {"format:hex", "unit:degree", "x=21;"},
        {"x=5", "unit:grad", "iter:3"},
        {"format:int", "y=7", "z=1"},
    };
    std::string ownText, ownStatus;
    for (const auto& lines : before) {
        for (const std::string& line : lines) {
            enter(line);
        }
        ASSERT_EQ(open(own), 1);
        if (ownText.empty()) {
            ownText = Console_text(console);
            ownStatus = status();
        }
        EXPECT_EQ(Console_text(console), ownText);
        EXPECT_EQ(status(), ownStatus);
        EXPECT_EQ(title(), "KovraCalc - real | radian");
        ASSERT_EQ(open(needsX), 1);
        EXPECT_EQ(Console_text(console), "y=x*2\nunknown variable: x\n");
        EXPECT_EQ(status(), "Session opened: '" + needsX + "': 0 lines replayed; line 1 failed");
    }
    EXPECT_EQ(ownText,
              "x=3\nx = 3\ny=x*2\ny = 6\ny+1\n7\nsin(pi/2)\n1\n2^64\n1.8446744073709552e+19\n");
    EXPECT_EQ(ownStatus, "Session opened: '" + own + "': 5 lines replayed");
}

// A value the format cannot show is still a value: typed with ';' it is
// stored and its line recorded, and a session holding such a line replays
// past it (it once stopped there, x never stored).
TEST_F(SessionStateTest, AValueTooLargeForTheFormatIsKeptAndTheSessionGoesOn)
{
    enter("format:hex");
    enter("x=1e300;");
    enter("x/1e299");
    EXPECT_EQ(Console_text(console), "format:hex\nformat: hex\nx=1e300;\nx/1e299\n0xA\n");
    EXPECT_EQ(App_getParser()->count, 3);
    const std::string session =
        config.write("big.kovracalc", "format:bin\nbig=2^70;\nbig/2^68\nbig");
    ASSERT_EQ(open(session), 1);
    EXPECT_EQ(status(), "Session opened: '" + session + "': 4 lines replayed");
    EXPECT_EQ(Console_text(console),
              "format:bin\nformat: bin\nbig=2^70;\nbig/2^68\n0b100\nbig\n"
              "1.1805916207174113e+21 (the value is too large for format bin)\n");
}

// A session longer than a session holds says how many lines were replayed
// and that the rest was left out; one that cannot be read says which limit
// it met, or that it is empty, and changes nothing.
TEST_F(SessionStateTest, TheStatusSaysHowFarASessionGotAndWhy)
{
    std::string forty;
    for (int i = 1; i <= 40; ++i) {
        forty += std::to_string(i) + (i < 40 ? "\n" : "");
    }
    const std::string longer = config.write("forty.kovracalc", forty);
    ASSERT_EQ(open(longer), 1);
    EXPECT_EQ(status(), "Session opened: '" + longer + "'" +
                            ": 32 lines replayed; only its first 32 lines are taken, the most a "
                            "file may hold");
    EXPECT_EQ(App_getParser()->count, 32);
    const struct {
        std::string file;
        std::string reason;
    } refused[] = {
        {config.write("empty.kovracalc", ""), "it is empty"},
        {config.write("blank.kovracalc", "\n \n\t\n"), "it holds only blank lines"},
        {config.write("flood.kovracalc", std::string(70000, '\n') + "2+2"),
         "it is larger than 64 KiB, the most a calculator file may hold"},
    };
    const std::string text = Console_text(console);
    for (const auto& r : refused) {
        EXPECT_EQ(open(r.file), 0);
        EXPECT_EQ(status(), "Cannot open the session '" + r.file + "': " + r.reason);
        EXPECT_EQ(Console_text(console), text);
    }
}

// A typed reset, Edit > Reset and the Reset button reset the format and
// unit, and the title says so at once.
TEST_F(SessionStateTest, TheTitleFollowsEveryReset)
{
    const auto typedReset = [this] { enter("reset"); };
    const auto menuReset = [] { IupTestClick(IupGetHandle(KOV_EditReset)); };
    const auto buttonReset = [] { IupTestClick(IupGetHandle("KOV_Actionbar_Btn_Reset")); };
    for (const auto& reset : {std::function<void()>(typedReset), std::function<void()>(menuReset),
                              std::function<void()>(buttonReset)}) {
        enter("format:hex");
        enter("unit:grad");
        ASSERT_EQ(title(), "KovraCalc - hex | grad");
        IupScriptBegin();
        IupScriptAnswer("Reset the calculations", "YES");
        reset();
        EXPECT_EQ(IupScriptEnd(), 0);
        EXPECT_EQ(title(), "KovraCalc - real | radian");
    }
}

// A settings file the reader stops in is said in the status line at start;
// the defaults stay.
TEST_F(SessionStateTest, SettingsThatCannotBeReadAreSaidAtStart)
{
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "it is empty"},
        {std::string(70000, '\n') + "[Common]\nViewNumpad=\"No\"\n",
         "it is larger than 64 KiB, the most a calculator file may hold"},
        {"[Common]\nWindowSize=\"" + std::string(600, '7') + "\"\n",
         "line 2 is longer than 511 characters"},
    };
    for (const auto& c : cases) {
        WindowMain_close();
        const std::string file = config.write("kovracalc.kovr", c.text);
        CalcWindowFixture::open();
        EXPECT_EQ(status(), "Settings not read from '" + file + "': " + c.reason +
                                "; it is kept as kovracalc.kovr.unread when the window closes");
        EXPECT_NE(IupGetHandle(KOV_Numpad), nullptr);  // the default keypad
    }
}

// A settings file that was not read is not lost when the window closes and
// writes its settings: the user's file (a hand-edited one with a line too
// long, say) is kept beside, under the name the status line gave.
TEST_F(SessionStateTest, ASettingsFileThatWasNotReadIsKeptAside)
{
    WindowMain_close();
    const std::string text = "[Common]\nViewNumpad=\"No\"\n; " + std::string(600, '#') +
                             "\n[History]\nExpression01=\"6*7\"\n";
    config.write("kovracalc.kovr", text);
    CalcWindowFixture::open();
    enter("2+2");
    WindowMain_close();
    std::ifstream kept(config.file("kovracalc.kovr.unread"), std::ios::binary);
    const std::string keptText((std::istreambuf_iterator<char>(kept)),
                               std::istreambuf_iterator<char>());
    EXPECT_EQ(keptText, text);
    // The settings written are read at the next start, and nothing is
    // said then.
    CalcWindowFixture::open();
    EXPECT_EQ(status(), "");
    ASSERT_EQ(App_getParser()->count, 1);
    EXPECT_STREQ(App_getParser()->history[0], "2+2");
}

}  // namespace

// A carriage return inside a line of a session (a file of old Mac line
// ends, or one stray CR) or inside a history entry of the settings never
// puts a line into the transcript unevaluated: a CR ends a line as LF and
// CR LF do, in sessions as in the settings file.
TEST_F(SessionStateTest, ACarriageReturnInsideALineNeverEntersTheTranscriptUnevaluated)
{
    const struct {
        std::string text;
        std::string transcript;
    } sessions[] = {
        {"2+2\r3+3\r4+4", "2+2\n4\n3+3\n6\n4+4\n8\n"},
        {"2+2\r\r3+3\n", "2+2\n4\n3+3\n6\n"},
        {"x=1\r\ny=x+1\r", "x=1\nx = 1\ny=x+1\ny = 2\n"},
    };
    for (const auto& s : sessions) {
        ASSERT_EQ(open(config.write("cr.kovracalc", s.text)), 1);
        EXPECT_EQ(Console_text(console), s.transcript);
    }
    WindowMain_close();
    config.write(
        "kovracalc.kovr",
        "[History]\nExpression01=\"1+1\"\nExpression02=\"2+2\r3+3\"\nExpression03=\"4*4\"\n");
    CalcWindowFixture::open();
    const kov_Parser* parser = App_getParser();
    ASSERT_EQ(parser->count, 3);
    for (int i = 0; i < parser->count; ++i) {
        EXPECT_EQ(std::string(parser->history[i]).find_first_of("\r\n"), std::string::npos) << i;
    }
    for (int up = 0; up < 3; ++up) {
        IupTestKey(console, K_UP);
        EXPECT_EQ(Console_text(console).find_first_of("\r\n"), std::string::npos)
            << Console_text(console);
    }
    IupTestKey(console, K_CR);
    EXPECT_EQ(Console_text(console), "1+1\n2\n");
}

// A status too long for the window (a settings file deep in folders and
// the limit it met) gives up letters of the quoted file name, so that the
// words before it and the reason after it stay in sight, however long the
// reason (cut in its middle, a message lost it); the whole text is the
// status line's tip.
TEST_F(SessionStateTest, ALongStatusKeepsItsReasonInSight)
{
    const std::string deep = "/home/someone/" + std::string(120, 'd') + "/KovraCalc/";
    const struct {
        std::string before;  // up to the quoted name
        std::string reason;  // what must stay whole
        std::string after;   // may give way
    } cases[] = {
        {"Settings not read from '", "line 1 holds a NUL byte", ""},
        {"Settings not read from '", "line 3 is longer than 511 characters",
         "; it is kept as kovracalc.kovr.unread when the window closes"},
        {"Cannot open the session '", "line 2 is longer than 255 characters", ""},
        {"Session opened: '", "0 lines replayed; line 1 failed", ""},
    };
    Ihandle* status = IupGetHandle(KOV_WindowMain_Status);
    for (const auto& c : cases) {
        const std::string text = c.before + deep + "kovracalc.kovr': " + c.reason + c.after;
        WindowMain_showStatus(text.c_str());
        for (int i = 0; i < 5; ++i) {
            IupFlush();
        }
        EXPECT_EQ(std::string(IupGetAttribute(status, "TITLE")), text);
        const std::string shown = IupGetAttribute(status, "SHOWNTITLE");
        EXPECT_LT(shown.size(), text.size()) << shown;
        EXPECT_EQ(shown.rfind(c.before, 0), 0u) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    }
}
