// The console's transcript against every way the user can change text:
// every key binding of the console's key map (the text control's standard
// key commands, the window's keys, every typed character and the editing
// keys with each modifier), from the prompt's start and end, the
// transcript, a selection reaching into it and a rectangular selection;
// then drops, the middle button, the input method and the paste paths.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <set>
#include <string>
#include <vector>

#include "Console.h"
#include "CalcState.h"
#include "CalcWindowFixture.h"
#include "guiCommon.h"
#include "iupQt.h"
#include "iupScintillaMessages.h"
#include "kovraHandles.h"

namespace {

// Modifiers as the key map's integer codes hold them.
constexpr int SHIFT = Qt::ShiftModifier;
constexpr int CTRL = Qt::ControlModifier;
constexpr int ALT = Qt::AltModifier;

struct Key {
    int code;  // Qt key with its modifiers, as the key map holds it
    std::string name() const { return QKeySequence(code).toString().toStdString(); }
};

// Every key the console knows of: the control's key map (key and
// alternate key of each command), the window's bindings, each typed
// character, and the editing and function keys with every modifier.
std::vector<Key> everyKey(QsciScintilla* editor)
{
    std::set<int> codes;
    for (QsciCommand* command : editor->standardCommands()->commands()) {
        for (int code : {command->key(), command->alternateKey()}) {
            if (code != 0) {
                codes.insert(code);
            }
        }
    }
    for (int c = 0x20; c < 0x7F; ++c) {
        codes.insert(c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c);
    }
    const int modifiers[] = {
        0, SHIFT, CTRL, ALT, SHIFT | CTRL, SHIFT | ALT, CTRL | ALT, SHIFT | CTRL | ALT};
    std::vector<int> keys = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return,
                             Qt::Key_Enter,     Qt::Key_Tab,    Qt::Key_Escape, Qt::Key_Home,
                             Qt::Key_End,       Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp,
                             Qt::Key_PageDown,  Qt::Key_Left,   Qt::Key_Right};
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f) {
        keys.push_back(f);
    }
    for (char c : std::string("ACDLTUVXYZ0+-")) {
        keys.push_back(c);  // the letters of line commands, case changes, undo and zoom
    }
    for (int key : keys) {
        for (int m : modifiers) {
            codes.insert(key | m);
        }
    }
    // Alt+F4 closes the window (with any other modifier too): tested on its
    // own.
    for (int m : modifiers) {
        codes.erase(ALT | m | Qt::Key_F4);
    }
    std::vector<Key> all;
    for (int code : codes) {
        all.push_back({code});
    }
    return all;
}

// The window's keys act on the console only while it has the focus, which
// the windowing system gives once the window is active.
void focus(Ihandle* console)
{
    IupSetFocus(console);
    QDeadlineTimer deadline(5000);
    while (IupGetFocus() != console && !deadline.hasExpired()) {
        IupFlush();
    }
    ASSERT_EQ(IupGetFocus(), console);
}

void press(Ihandle* console, int code)
{
    QWidget* target = iupScintillaWidget(console);
    const int key = code & ~Qt::KeyboardModifierMask;
    const auto modifiers = Qt::KeyboardModifiers(code & Qt::KeyboardModifierMask);
    QString text;
    if (key >= 0x20 && key < 0x7F && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c(key);
        text = (modifiers & Qt::ShiftModifier) ? c.toUpper() : c.toLower();
    }
    static quint64 time = 1000000;
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    down.setTimestamp(time++);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    up.setTimestamp(time++);
    // Sent as the window system sends it to the focused console: the
    // application's key routing first, then the control's own key map.
    focus(console);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

void setClipboard(const char* text)
{
    Ihandle* clipboard = IupClipboard();
    IupSetStrAttribute(clipboard, "TEXT", text);
    IupDestroy(clipboard);
}

std::string statusLine()
{
    const char* title = IupGetAttribute(IupGetHandle(KOV_WindowMain_Status), "TITLE");
    return title != nullptr ? title : "";
}

class ConsoleGuardTest : public CalcWindowFixture {
protected:
    ConsoleGuardTest() { docFolder = "/no/such/doc/"; }

    QsciScintilla* editor() const { return iupScintillaWidget(console); }

    void type(const std::string& text)
    {
        for (char c : text) {
            IupTestKey(console, static_cast<unsigned char>(c));
        }
    }

    // "3+3" evaluated, "5*5" waiting on the prompt.
    void startOver()
    {
        Console_clear(console);
        type("3+3");
        IupTestKey(console, K_CR);
        type("5*5");
        ASSERT_EQ(Console_text(console), "3+3\n6\n5*5");
    }

    long promptStart() const
    {
        return Editor_send(console, SCI_POSITIONFROMLINE,
                           static_cast<uptr_t>(Editor_send(console, SCI_GETLINECOUNT) - 1));
    }

    std::vector<long> markers(int lines) const
    {
        std::vector<long> bits;
        for (int line = 0; line < lines; ++line) {
            bits.push_back(Editor_send(console, SCI_MARKERGET, static_cast<uptr_t>(line)));
        }
        return bits;
    }

public:
    Ihandle* consoleHandle() const { return console; }
    QPoint pointAt(long position) const { return pointOf(position); }

protected:
    QPoint pointOf(long position) const
    {
        return QPoint(
            static_cast<int>(Editor_send(console, SCI_POINTXFROMPOSITION, 0, position)) + 1,
            static_cast<int>(Editor_send(console, SCI_POINTYFROMPOSITION, 0, position)) + 2);
    }
};

// The caret and selections a key may meet.
struct Place {
    const char* name;
    void (*set)(Ihandle* console, long promptStart);
};

const Place PLACES[] = {
    {"at the prompt's start",
     [](Ihandle* c, long start) { Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(start)); }},
    {"at the prompt's end",
     [](Ihandle* c, long) {
         Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(Editor_send(c, SCI_GETLENGTH)));
     }},
    {"in the transcript", [](Ihandle* c, long) { Editor_send(c, SCI_GOTOPOS, 4); }},
    {"selecting from the transcript",
     [](Ihandle* c, long) { Editor_send(c, SCI_SETSEL, 1, Editor_send(c, SCI_GETLENGTH)); }},
    {"in a rectangle reaching into the transcript",
     [](Ihandle* c, long start) {
         Editor_send(c, SCI_SETSELECTIONMODE, SC_SEL_RECTANGLE);
         Editor_send(c, SCI_SETRECTANGULARSELECTIONANCHOR, 0);
         Editor_send(c, SCI_SETRECTANGULARSELECTIONCARET, static_cast<uptr_t>(start + 1));
         Editor_send(c, SCI_SETSELECTIONMODE, SC_SEL_STREAM);
     }},
};

// Whatever key is pressed, wherever the caret stands, the transcript keeps
// its text and its marks, and only Enter (or F12) on the prompt turns the
// prompt into transcript.
TEST_F(ConsoleGuardTest, NoKeyOfTheKeyMapChangesTheTranscript)
{
    const std::vector<Key> keys = everyKey(editor());
    ASSERT_GT(keys.size(), 300u);
    setClipboard("99");
    for (const Place& place : PLACES) {
        for (const Key& key : keys) {
            startOver();
            const long start = promptStart();
            const std::string transcript = Console_text(console).substr(0, start);
            const std::vector<long> marks = markers(2);
            place.set(console, start);
            press(console, key.code);
            Iup_destroyNamed(KOV_WindowAbout);
            const std::string text = Console_text(console);
            const std::string context = key.name() + " " + place.name + ": \"" + text + "\"";
            ASSERT_EQ(text.substr(0, transcript.size()), transcript) << context;
            EXPECT_EQ(markers(2), marks) << context;
            const int base = key.code & ~Qt::KeyboardModifierMask;
            const bool evaluates =
                base == Qt::Key_Return || base == Qt::Key_Enter || base == Qt::Key_F12;
            if (!evaluates) {
                EXPECT_EQ(text.find('\n', transcript.size()), std::string::npos) << context;
            }
        }
    }
}

// The transcript is there to be read and copied: the keys that select
// (Shift with the arrows, Home and End) and copy (Ctrl+C, Ctrl+Insert) work
// in it as in any text, and change nothing.
TEST_F(ConsoleGuardTest, KeysSelectAndCopyInTheTranscript)
{
    startOver();
    setClipboard("");
    Editor_send(console, SCI_GOTOPOS, 0);
    press(console, SHIFT | Qt::Key_End);
    EXPECT_EQ(Editor_send(console, SCI_GETSELECTIONEND), 3);
    press(console, CTRL | Qt::Key_Insert);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "3+3");
    press(console, SHIFT | Qt::Key_Down);
    press(console, SHIFT | Qt::Key_Home);
    press(console, CTRL | Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "3+3\n");
    Editor_send(console, SCI_GOTOPOS, 4);  // the answer "6"
    press(console, SHIFT | Qt::Key_Right);
    press(console, CTRL | Qt::Key_Insert);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "6");
    EXPECT_EQ(Console_text(console), "3+3\n6\n5*5");
}

// The cases users met: Shift/Ctrl+Backspace at the prompt's start joined it
// to the answer above, Ctrl+T swapped it into the transcript and Ctrl+D
// entered it unevaluated.
TEST_F(ConsoleGuardTest, LineCommandsAtThePromptLeaveItWhereItIs)
{
    for (int code : {SHIFT | Qt::Key_Backspace, CTRL | Qt::Key_Backspace,
                     CTRL | SHIFT | Qt::Key_Backspace, CTRL | Qt::Key_T, CTRL | Qt::Key_D}) {
        startOver();
        Editor_send(console, SCI_GOTOPOS, static_cast<uptr_t>(promptStart()));
        press(console, code);
        EXPECT_EQ(Console_text(console), "3+3\n6\n5*5")
            << QKeySequence(code).toString().toStdString();
        IupTestKey(console, K_CR);
        EXPECT_EQ(Console_text(console), "3+3\n6\n5*5\n25\n")
            << QKeySequence(code).toString().toStdString();
    }
}

// Text dropped on the transcript, copied or moved, never lands there; on the
// prompt it does.
TEST_F(ConsoleGuardTest, DropsOnTheTranscriptAreRefused)
{
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction}) {
        startOver();
        QMimeData data;
        data.setText("77");
        for (long at : {4L, promptStart() + 1}) {  // the answer "6", inside "5*5"
            const QPoint point = pointOf(at);
            QDragEnterEvent enter(point, action, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &enter);
            QDragMoveEvent move(point, action, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &move);
            QDropEvent drop(point, action, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &drop);
        }
        EXPECT_EQ(Console_text(console), "3+3\n6\n577*5") << action;
        EXPECT_EQ(markers(3), (std::vector<long>{1 << 9, 0, 1 << 9})) << action;
    }
}

// The input method's text goes where the caret is, never into the
// transcript.
TEST_F(ConsoleGuardTest, InputMethodTextIsRefusedInTheTranscript)
{
    startOver();
    for (long at : {4L, promptStart()}) {
        Editor_send(console, SCI_GOTOPOS, static_cast<uptr_t>(at));
        QInputMethodEvent event;
        event.setCommitString("9");
        QApplication::sendEvent(editor(), &event);
    }
    EXPECT_EQ(Console_text(console), "3+3\n6\n95*5");
}

// An input method's composition (preedit shown as it is typed, then
// committed, or cancelled) never lands in the transcript, and where the
// caret stands on the prompt the committed text is there once.
TEST_F(ConsoleGuardTest, InputMethodCompositionsNeverLandInTheTranscript)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> events;  // {preedit, commit}
        const char* prompt;  // the prompt line after them, with the caret at its start
    } cases[] = {
        {"composed and committed",
         {{"k", ""}, {"ka", ""}, {"", "\xE3\x81\x8B"}},
         "\xE3\x81\x8B"
         "5*5"},
        {"composed and cancelled", {{"k", ""}, {"", ""}}, "5*5"},
        {"committed with a new composition", {{"", "7"}, {"8", ""}, {"", ""}}, "75*5"},
    };
    for (const auto& c : cases) {
        for (long at : {4L, -1L}) {  // the answer "6", the prompt's start
            startOver();
            Editor_send(console, SCI_GOTOPOS, static_cast<uptr_t>(at < 0 ? promptStart() : at));
            for (const auto& [preedit, commit] : c.events) {
                QList<QInputMethodEvent::Attribute> attributes;
                QInputMethodEvent event(QString::fromStdString(preedit), attributes);
                event.setCommitString(QString::fromStdString(commit));
                QApplication::sendEvent(editor(), &event);
            }
            EXPECT_EQ(Console_text(console), std::string("3+3\n6\n") + (at < 0 ? c.prompt : "5*5"))
                << c.name << (at < 0 ? " on the prompt" : " in the transcript");
        }
    }
}

// The middle button pastes the X selection where it is clicked: never into
// the transcript. (Only where the windowing system has an X selection.)
TEST_F(ConsoleGuardTest, MiddleClickPasteIsRefusedInTheTranscript)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        GTEST_SKIP() << "no X selection on this windowing system";
    }
    startOver();
    clipboard->setText("99", QClipboard::Selection);
    const QPoint point = pointOf(4);
    QMouseEvent click(QEvent::MouseButtonPress, point, editor()->viewport()->mapToGlobal(point),
                      Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &click);
    EXPECT_EQ(Console_text(console), "3+3\n6\n5*5");
}

// A refused action leaves the view where it stood: a long line
// middle-clicked onto an answer scrolled the view to its end while it was
// in, and the view then stayed scrolled, the first characters of every
// line hidden.
TEST_F(ConsoleGuardTest, ARefusedActionLeavesTheViewWhereItStood)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        GTEST_SKIP() << "no X selection on this windowing system";
    }
    std::string ones = "1";
    for (int i = 0; i < 200; ++i) {
        ones += "+1";
    }
    for (long at : {4L, promptStart() + 3}) {  // the answer "6", the prompt's end
        startOver();
        clipboard->setText(QString::fromStdString(ones), QClipboard::Selection);
        QWidget* viewport = editor()->viewport();
        const QPoint point = pointOf(at) + QPoint(40, 0);  // beyond the line's end
        QMouseEvent click(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point),
                          Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &click);
        for (int i = 0; i < 5; ++i) {
            IupFlush();
        }
        EXPECT_EQ(Console_text(console), "3+3\n6\n5*5") << at;
        EXPECT_EQ(Editor_send(console, SCI_GETXOFFSET), 0) << at;
        EXPECT_EQ(Editor_send(console, SCI_GETFIRSTVISIBLELINE), 0) << at;
    }
}

// Shift+Insert, the control's own paste, goes the way Ctrl+V, Edit > Paste
// and the menus go: each pasted line evaluated in turn, the last piece on
// the prompt, a failing line stopping the rest.
TEST_F(ConsoleGuardTest, ShiftInsertPastesAsCtrlVDoes)
{
    const char* clipboards[] = {"2+2\n3+3\n4+4", "7", "1+\n5+5\n", "2+2\r\n\r\n3+3\r\n"};
    for (const char* text : clipboards) {
        std::string viaCtrlV;
        for (int code : {CTRL | Qt::Key_V, SHIFT | Qt::Key_Insert}) {
            Console_clear(console);
            App_getParser()->count = 0;
            setClipboard(text);
            press(console, code);
            if (code == (CTRL | Qt::Key_V)) {
                viaCtrlV = Console_text(console);
            } else {
                EXPECT_EQ(Console_text(console), viaCtrlV) << text;
            }
        }
    }
    Console_clear(console);
    setClipboard("2+2\n3+3\n4+4");
    press(console, SHIFT | Qt::Key_Insert);
    EXPECT_EQ(Console_text(console), "2+2\n4\n3+3\n6\n4+4");
}

// A pasted line longer than the console takes is refused with the limit
// named, by every paste path; one that fits is pasted whole.
TEST_F(ConsoleGuardTest, APastedLineLongerThanTheConsoleTakesIsRefused)
{
    std::string ones = "1";
    for (int i = 0; i < 200; ++i) {
        ones += "+1";
    }
    ASSERT_EQ(ones.size(), 401u);
    const std::string fits = std::string(253, '1') + "\xC3\xA9";  // 255 bytes
    for (int code : {CTRL | Qt::Key_V, SHIFT | Qt::Key_Insert}) {
        for (const std::string& text : {ones, "2+2\n" + ones, fits + "2"}) {
            Console_clear(console);
            WindowMain_showStatus("");
            setClipboard(text.c_str());
            press(console, code);
            EXPECT_EQ(Console_text(console), "") << text.size();
            EXPECT_NE(statusLine().find("at most 255"), std::string::npos) << statusLine();
        }
        Console_clear(console);
        setClipboard(fits.c_str());
        press(console, code);
        EXPECT_EQ(Console_text(console), fits);
    }
}

// The ways besides the keys that put text where the user points: a drop,
// the middle button's X selection and the input method's commit, each at
// the prompt's end, with the text given.
struct Insertion {
    const char* name;
    void (*insert)(ConsoleGuardTest& test, const std::string& text);
    // Only where the windowing system has an X selection (under X; not on
    // the headless platform the suite runs on).
    bool xSelection = false;
    // Carries line breaks: an input method commits what is typed, no
    // lines (the text control takes a line break in a commit for Enter).
    bool carriesLines = true;
    bool possible() const { return !xSelection || QApplication::clipboard()->supportsSelection(); }
};

void dropAt(ConsoleGuardTest& test, const std::string& text, long position)
{
    QMimeData data;
    data.setText(QString::fromStdString(text));
    QWidget* viewport = iupScintillaWidget(test.consoleHandle())->viewport();
    const QPoint point = test.pointAt(position);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

void middleClickAt(ConsoleGuardTest& test, const std::string& text, long position)
{
    QApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Selection);
    QWidget* viewport = iupScintillaWidget(test.consoleHandle())->viewport();
    const QPoint point = test.pointAt(position);
    QMouseEvent click(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point),
                      Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point),
                        Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

const Insertion INSERTIONS[] = {
    {"a drop",
     [](ConsoleGuardTest& t, const std::string& text) {
         dropAt(t, text, Editor_send(t.consoleHandle(), SCI_GETLENGTH));
     }},
    {"the middle button",
     [](ConsoleGuardTest& t, const std::string& text) {
         middleClickAt(t, text, Editor_send(t.consoleHandle(), SCI_GETLENGTH));
     },
     true},
    {"Shift+Insert",
     [](ConsoleGuardTest& t, const std::string& text) {
         setClipboard(text.c_str());
         press(t.consoleHandle(), SHIFT | Qt::Key_Insert);
     }},
    {"the input method",
     [](ConsoleGuardTest& t, const std::string& text) {
         Editor_send(t.consoleHandle(), SCI_GOTOPOS,
                     static_cast<uptr_t>(Editor_send(t.consoleHandle(), SCI_GETLENGTH)));
         QInputMethodEvent event;
         event.setCommitString(QString::fromStdString(text));
         QApplication::sendEvent(iupScintillaWidget(t.consoleHandle()), &event);
     },
     false, false},
};

// Lines dropped or middle-clicked onto the prompt go the way of every paste: each line evaluated in
// turn, the last piece left on the prompt; nothing enters the transcript unevaluated, and nothing
// is dropped without a word.
TEST_F(ConsoleGuardTest, LinesDroppedOrMiddleClickedOntoThePromptAreEvaluatedInTurn)
{
    for (const Insertion& way : INSERTIONS) {
        if (!way.possible() || !way.carriesLines) {
            continue;
        }
        startOver();
        way.insert(*this, "2+2\n3+3\n4");
        EXPECT_EQ(Console_text(console), "3+3\n6\n5*52+2\n262\n3+3\n6\n4") << way.name;
        startOver();
        way.insert(*this, "\r\n1+\r\n7");  // a failing line stops the rest
        EXPECT_EQ(Console_text(console),
                  "3+3\n6\n5*5\n25\n1+\nincomplete expression: an operand is missing after '+'\n")
            << way.name;
    }
}

// A line longer than the console takes is refused by every way of putting
// text on the prompt, with the limit named.
TEST_F(ConsoleGuardTest, AnOverlongLineIsRefusedByEveryInsertion)
{
    std::string ones = "1";
    for (int i = 0; i < 200; ++i) {
        ones += "+1";
    }
    for (const Insertion& way : INSERTIONS) {
        if (!way.possible()) {
            continue;
        }
        startOver();
        WindowMain_showStatus("");
        way.insert(*this, ones);
        EXPECT_EQ(Console_text(console), "3+3\n6\n5*5") << way.name;
        EXPECT_NE(statusLine().find("at most 255"), std::string::npos) << way.name << statusLine();
    }
}

// A selection from the transcript down to the prompt line with the caret at
// its top, as Select All leaves it, is typed, cut and pasted over as any
// selection reaching into the transcript: its part on the prompt line is
// changed, the transcript kept. Select All once took the caret into the
// transcript, where typing and pasting did nothing.
TEST_F(ConsoleGuardTest, ChangesOverASelectionWithTheCaretInTheTranscriptTakeItsPromptPart)
{
    const struct {
        const char* name;
        void (*select)(Ihandle* console, long promptStart);
        const char* kept;  // what stays of the prompt "5*5" after the change
    } selections[] = {
        {"Select All", [](Ihandle* c, long) { Editor_send(c, SCI_SELECTALL); }, ""},
        {"Shift+Ctrl+Home from the prompt's end",
         [](Ihandle* c, long) {
             Editor_send(c, SCI_GOTOPOS, static_cast<uptr_t>(Editor_send(c, SCI_GETLENGTH)));
             press(c, SHIFT | CTRL | Qt::Key_Home);
         },
         ""},
        {"from inside the prompt up into the transcript",
         [](Ihandle* c, long start) {
             Editor_send(c, SCI_SETSEL, static_cast<uptr_t>(start + 1), 1);
         },
         "*5"},
    };
    const struct {
        const char* name;
        void (*change)(Ihandle* console);
        const char* inserted;
    } changes[] = {
        {"typing x", [](Ihandle* c) { press(c, Qt::Key_X); }, "x"},
        {"typing (", [](Ihandle* c) { press(c, SHIFT | Qt::Key_ParenLeft); }, "("},
        {"Backspace", [](Ihandle* c) { press(c, Qt::Key_Backspace); }, ""},
        {"Delete", [](Ihandle* c) { press(c, Qt::Key_Delete); }, ""},
        {"Ctrl+V",
         [](Ihandle* c) {
             setClipboard("7");
             press(c, CTRL | Qt::Key_V);
         },
         "7"},
        {"Shift+Insert",
         [](Ihandle* c) {
             setClipboard("7");
             press(c, SHIFT | Qt::Key_Insert);
         },
         "7"},
        {"Ctrl+X",
         [](Ihandle* c) {
             setClipboard("");
             press(c, CTRL | Qt::Key_X);
         },
         ""},
        {"Edit > Paste",
         [](Ihandle* c) {
             setClipboard("7");
             Console_paste(c);
         },
         "7"},
    };
    for (const auto& selection : selections) {
        for (const auto& change : changes) {
            startOver();
            const long start = promptStart();
            selection.select(console, start);
            ASSERT_LT(Editor_send(console, SCI_GETCURRENTPOS), start) << selection.name;
            change.change(console);
            EXPECT_EQ(Console_text(console),
                      std::string("3+3\n6\n") + change.inserted + selection.kept)
                << selection.name << ", " << change.name;
        }
    }
}

}  // namespace
