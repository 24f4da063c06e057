// The window's look as the program sets it: the colours-and-font dialog
// answered through the seam restyles the console and the keypad at once
// (and Cancel changes nothing), the colours published for the GUI library,
// the action-bar button size, and the console's one-time preparation.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "CalcLexer.h"
#include "Console.h"
#include "Numpad.h"
#include "WindowMain.h"
#include "iupQt.h"
#include "kovragui.h"

#include "CalcWindowFixture.h"
#include "guiCommon.h"
#include "kovraHandles.h"
#include "iupScintillaMessages.h"

namespace {

class AppearanceTest : public CalcWindowFixture {
protected:
    // Options > Colors and Font... with the dialog's buttons clicked in turn.
    void colorsDialog(std::initializer_list<const char*> clicks)
    {
        IupScriptBegin();
        for (const char* click : clicks) {
            IupScriptAnswer("Colors and Font", click);
        }
        IupTestClick(IupGetHandle(KOV_OptionsColors));
        EXPECT_EQ(IupScriptEnd(), 0);
    }
};

TEST_F(AppearanceTest, TheColoursDialogRestylesTheConsoleAndKeypadOnOkOnly)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(prefs->styles[0].fontStyle & 1, 0);
    ASSERT_EQ(Editor_send(console, SCI_STYLEGETBOLD, 0, 0), 0);

    // Bold ticked, then Cancel: neither the record nor the console changes.
    colorsDialog({KOV_WindowColor_Bold, KOV_WindowColor_Cancel});
    EXPECT_EQ(prefs->styles[0].fontStyle & 1, 0);
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETBOLD, 0, 0), 0);
    EXPECT_STREQ(IupGetAttribute(IupGetHandle("Numpad_Btn_7"), "FONTSTYLE"), "");

    // A text colour set in the record reaches the console only through the
    // dialog's OK, which also takes the ticked Bold.
    prefs->styles[0].fore = 0x336699;
    EXPECT_NE(Editor_send(console, SCI_STYLEGETFORE, 0, 0), 0x336699);
    colorsDialog({KOV_WindowColor_Bold, KOV_WindowColor_OK});
    EXPECT_EQ(prefs->styles[0].fontStyle & 1, 1);
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETBOLD, 0, 0), 1);
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 0, 0), 0x336699);
    EXPECT_STREQ(IupGetAttribute(IupGetHandle("Numpad_Btn_7"), "FONTSTYLE"), "Bold");
    EXPECT_STREQ(IupGetAttribute(IupGetHandle("Numpad_Btn_Run"), "FONTSTYLE"), "Bold");
    EXPECT_STREQ(IupGetGlobal(KOV_ColorDefault), "153 102 51");

    // What the dialog set is what the next start shows.
    WindowMain_close();
    open();
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 0, 0), 0x336699);
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETBOLD, 0, 0), 1);
}

TEST(CalcColours, PublishedForTheGuiLibraryAsRedGreenBlue)
{
    const struct {
        long textBack;
        long lineNumberBack;
        const char* separator;  // lighter on a dark background, darker on a light one
    } cases[] = {
        {0xFFFFFF, 0xF0F0F0, "192 192 192"},
        {0x202020, 0x303030, "96 96 96"},
        {0x0000C0, 0x102030, "96 80 64"},  // red byte 0xC0 (192) is below 193: lighter
        {0x0000C1, 0x102030, "0 0 0"},     // 0xC1: darker, clamped at 0
    };
    for (const auto& c : cases) {
        EditorPrefs prefs{};
        EditorPrefs_init(&prefs, 0);
        prefs.styles[0].fore = 0x0A141E;  // r 30, g 20, b 10
        prefs.styles[0].back = c.textBack;
        prefs.styles[20].back = c.lineNumberBack;
        prefs.styles[22].back = 0x403020;
        ASSERT_EQ(Settings_publishColors(&prefs), 1);
        EXPECT_STREQ(IupGetGlobal(KOV_ColorDefault), "30 20 10");
        EXPECT_STREQ(IupGetGlobal(KOV_ColorSelection), "32 48 64");
        EXPECT_STREQ(IupGetGlobal(KOV_ColorSelectionMotion), "42 58 74");
        char back[32];
        std::snprintf(back, sizeof back, "%ld %ld %ld", c.textBack & 0xFF, (c.textBack >> 8) & 0xFF,
                      (c.textBack >> 16) & 0xFF);
        EXPECT_STREQ(IupGetGlobal(KOV_ColorBack), back);
        EXPECT_STREQ(IupGetGlobal(KOV_ColorSeparator), c.separator) << std::hex << c.textBack;
    }
    EXPECT_EQ(Settings_publishColors(nullptr), 0);
}

TEST_F(AppearanceTest, ActionbarButtonSizeIsPublished)
{
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(IupGetAttribute(IupGetHandle(KOV_Actionbar_Btn_Run), "RASTERSIZE"),
                          "%dx%d", &width, &height),
              2);
    const int expectedW = width >= 1 && width <= 64 && height >= 1 && height <= 64 ? width : 22;
    const int expectedH = width >= 1 && width <= 64 && height >= 1 && height <= 64 ? height : 22;
    EXPECT_EQ(IupGetInt(nullptr, KOV_MainButtonW), expectedW);
    EXPECT_EQ(IupGetInt(nullptr, KOV_MainButtonH), expectedH);
}

TEST_F(AppearanceTest, PreparationTakesTheLayoutCacheAndCharacterWidth)
{
    int charWidth = 0, charHeight = 0;
    ASSERT_EQ(std::sscanf(IupGetAttribute(dialog, "CHARSIZE"), "%dx%d", &charWidth, &charHeight),
              2);
    EXPECT_EQ(IupGetInt(nullptr, KOV_WindowMain_CharSize),
              charWidth >= 3 && charWidth <= 48 ? charWidth : 6);
    EditorPrefs* prefs = App_getEditorPrefs();
    for (int flag : {1, 0, 1}) {
        prefs->layoutCache = flag;
        Console_prepare();
        EXPECT_EQ(Editor_send(console, SCI_GETLAYOUTCACHE, 0, 0),
                  flag == 1 ? SC_CACHE_DOCUMENT : SC_CACHE_PAGE);
    }
    // A cleared console scrolls over its width less 64, never below 64.
    Console_clear(console);
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(IupGetAttribute(console, "RASTERSIZE"), "%dx%d", &width, &height), 2);
    EXPECT_EQ(Editor_send(console, SCI_GETSCROLLWIDTH, 0, 0), width - 64 < 64 ? 64 : width - 64);
}

}  // namespace

// With a background of the user's and highlighting on, an error answer is
// drawn on that background, not on a strip of its own.
TEST_F(AppearanceTest, ErrorAnswersLieOnTheUsersBackground)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    prefs->styles[0].back = 0x302010;
    prefs->syntaxEnabled = 1;
    Console_setup(console);
    for (char c : std::string("1/0")) {
        IupTestKey(console, static_cast<unsigned char>(c));
    }
    IupTestKey(console, K_CR);
    const long answer = Editor_send(console, SCI_POSITIONFROMLINE, 1);
    Editor_send(console, SCI_COLOURISE, 0, -1);
    const long style = Editor_send(console, SCI_GETSTYLEAT, static_cast<uptr_t>(answer));
    EXPECT_NE(style, 0);  // the error style, not the default one
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETBACK, static_cast<uptr_t>(style)), 0x302010);
}

// Every caption of the colours dialog shows whole ("Background" lost its
// first letter).
TEST_F(AppearanceTest, TheColoursDialogShowsItsCaptionsWhole)
{
    Ihandle* colours = WindowColor_create(App_getEditorPrefs());
    ASSERT_NE(colours, nullptr);
    IupShow(colours);
    IupFlush();
    int captions = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label == nullptr || !label->isVisible() || label->window() != iupWidget(colours)) {
            continue;
        }
        for (const char* caption : {"Font", "Size", "Text", "Background"}) {
            if (label->text() == caption) {
                ++captions;
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << caption;
            }
        }
    }
    EXPECT_EQ(captions, 4);
    IupDestroy(colours);
}

// A background given to the default style in the colours dialog is the
// background of everything the console shows: every token the lexer
// colours (numbers, operators, functions, command words, errors) lies on
// it, not on the white strip its own slot still held, and so does the
// text colour where a slot had the default's. A slot given a colour of its
// own keeps it.
TEST_F(AppearanceTest, TheDefaultColoursReachEveryTokenOfTheConsole)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    prefs->syntaxEnabled = 1;
    const long ownBack = 0x00E0FF;  // the keyword slot's own background
    prefs->styles[5].back = ownBack;
    Console_setup(console);
    for (const char* line : {"format:hex", "x=sin(pi)*2+0x1F", "foo(2)", "1/0"}) {
        for (const char* c = line; *c != '\0'; ++c) {
            IupTestKey(console, static_cast<unsigned char>(*c));
        }
        IupTestKey(console, K_CR);
    }
    Ihandle* colours = WindowColor_create(prefs);
    ASSERT_NE(colours, nullptr);
    IupShow(colours);
    IupSetAttribute(IupGetHandle(KOV_WindowColor_Back), "VALUE", "16 32 48");
    IupSetAttribute(IupGetHandle(KOV_WindowColor_Fore), "VALUE", "230 230 230");
    IupTestClick(IupGetHandle(KOV_WindowColor_OK));
    IupDestroy(colours);
    const long back = 0x302010;
    const long fore = 0xE6E6E6;
    Editor_send(console, SCI_COLOURISE, 0, -1);
    const long length = Editor_send(console, SCI_GETLENGTH);
    std::set<long> styles;
    for (long p = 0; p < length; ++p) {
        styles.insert(Editor_send(console, SCI_GETSTYLEAT, static_cast<uptr_t>(p)));
    }
    EXPECT_GE(styles.size(), 4u);  // several token classes were coloured
    for (long style : styles) {
        const long styleBack = Editor_send(console, SCI_STYLEGETBACK, static_cast<uptr_t>(style));
        EXPECT_TRUE(styleBack == back || (style == 5 && styleBack == ownBack))
            << "style " << style << " back " << std::hex << styleBack;
        EXPECT_NE(Editor_send(console, SCI_STYLEGETFORE, static_cast<uptr_t>(style)), 0x202020)
            << "style " << style << ": the old default text colour stayed";
    }
    EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 0), fore);
    EXPECT_EQ(prefs->styles[5].back, ownBack);
}

// The window shrinks no further than its contents take: with the keypad,
// every key and "Calculate" stay in sight (362x302 once cut off the last
// row); without it, the window may shrink below that again.
TEST_F(AppearanceTest, TheWindowShrinksNoFurtherThanItsContentsTake)
{
    // A desktop of large letters, where the keypad's keys take more room.
    WindowMain_close();
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSize(usual.pointSize() * 2);
    QApplication::setFont(large);
    open();
    QWidget* window = iupWidget(dialog);
    ASSERT_NE(window, nullptr);
    QSize withKeypad;
    for (const bool keypad : {true, false, true}) {
        if ((IupGetHandle(KOV_Numpad) != nullptr) != keypad) {
            WindowMain_onViewNumpad(nullptr);
        }
        ASSERT_EQ(IupGetHandle(KOV_Numpad) != nullptr, keypad);
        IupSetAttribute(dialog, "RASTERSIZE", "100x100");
        IupFlush();
        EXPECT_GE(window->width(), 362);
        EXPECT_GE(window->height(), 302);
        if (!keypad) {
            // The room the keypad took is given back.
            EXPECT_LE(window->minimumWidth(), withKeypad.width());
            EXPECT_LE(window->minimumHeight(), withKeypad.height());
            continue;
        }
        withKeypad = window->minimumSize();
        std::vector<const char*> keys = {KOV_FuncList, "Numpad_Btn_Run"};
        for (const NumpadKey& k : NumpadKeys) {
            keys.push_back(k.handle);
        }
        const QRect inside = window->rect();
        for (const char* key : keys) {
            QWidget* button = iupWidget(IupGetHandle(key));
            ASSERT_NE(button, nullptr) << key;
            const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(place))
                << key << " lies outside the window at its least size";
        }
    }
    QApplication::setFont(usual);
}

// A size stored on a larger screen opens fitted to this one, the keypad's
// "Calculate" within reach (2000x1500 once opened at -488,-366 on a
// 1024x768 screen); closed, the window stores the size it had.
TEST_F(AppearanceTest, AStoredSizeLargerThanTheScreenOpensFittedToIt)
{
    WindowMain_close();
    const std::string file = config.file(CALC_SETTINGS_FILE);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find("WindowSize=");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find('\n', at) - at, "WindowSize=2000x1500");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    open();
    IupFlush();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* window = iupWidget(dialog);
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->width() << "x" << window->height();
    QWidget* run = iupWidget(IupGetHandle("Numpad_Btn_Run"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(window->rect().contains(QRect(run->mapTo(window, QPoint(0, 0)), run->size())));
    const std::string shown = IupGetAttribute(dialog, "RASTERSIZE");
    WindowMain_close();
    open();
    EXPECT_STREQ(IupGetAttribute(dialog, "RASTERSIZE"), shown.c_str());
}

// The colours dialog offers the slots that colour something the console
// shows, and no other (it listed twenty-four, "Comment" and "Preprocessor"
// among them, which the calculator never uses): every style the lexer gives
// has its slot, and a colour given to each offered slot reaches the
// console. An error answer keeps the console's own orange, so no slot
// offers it.
TEST_F(AppearanceTest, TheColoursDialogOffersTheSlotsTheConsoleUses)
{
    for (const CalcLexerStyle style : CALC_LEXER_STYLES) {
        int offering = 0;
        for (int i = 0; i < CONSOLE_COLOR_SLOT_COUNT; ++i) {
            offering += Console_styleOfSlot(CONSOLE_COLOR_SLOTS[i].slot) == style ? 1 : 0;
        }
        EXPECT_EQ(offering, style == CALC_STYLE_ERROR ? 0 : 1) << "lexer style " << style;
    }
    EditorPrefs* prefs = App_getEditorPrefs();
    Ihandle* dialog = WindowColor_create(prefs, CONSOLE_COLOR_SLOTS, CONSOLE_COLOR_SLOT_COUNT);
    ASSERT_NE(dialog, nullptr);
    IupShow(dialog);
    Ihandle* list = IupGetHandle(KOV_WindowColor_Slot);
    ASSERT_EQ(IupGetInt(list, "COUNT"), CONSOLE_COLOR_SLOT_COUNT);
    for (int i = 0; i < CONSOLE_COLOR_SLOT_COUNT; ++i) {
        const WindowColorSlot& offered = CONSOLE_COLOR_SLOTS[i];
        EXPECT_STREQ(IupGetAttribute(list, std::to_string(i + 1).c_str()), offered.name);
        IupTestSelect(list, i + 1);
        const long colour = 0x102030 + 0x010101 * i;  // 0xBBGGRR, one of its own per slot
        const std::string rgb = std::to_string(colour & 0xFF) + " " +
                                std::to_string((colour >> 8) & 0xFF) + " " +
                                std::to_string((colour >> 16) & 0xFF);
        // The caret line and the selection colour the background.
        const bool back = offered.slot == 21 || offered.slot == 22;
        IupSetStrAttribute(IupGetHandle(back ? KOV_WindowColor_Back : KOV_WindowColor_Fore),
                           "VALUE", rgb.c_str());
        IupTestClick(IupGetHandle(KOV_WindowColor_Apply));
        EXPECT_EQ(back ? prefs->styles[offered.slot].back : prefs->styles[offered.slot].fore,
                  colour)
            << offered.name;
        const int style = Console_styleOfSlot(offered.slot);
        if (style >= 0) {
            EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, static_cast<uptr_t>(style)), colour)
                << offered.name;
        } else if (offered.slot == 20) {
            EXPECT_EQ(Editor_send(console, SCI_STYLEGETFORE, 34), colour) << offered.name;
        } else if (offered.slot == 21) {
            EXPECT_EQ(Editor_send(console, SCI_GETCARETLINEBACK), colour) << offered.name;
        }
    }
    IupDestroy(dialog);
}

// The sample shows the font size of the slot, and of the size field as it
// is typed, before it is applied (it kept the dialog's own size).
TEST_F(AppearanceTest, TheColoursDialogsSampleShowsTheFontSize)
{
    EditorPrefs* prefs = App_getEditorPrefs();
    prefs->styles[5].fontSize = 22;
    Ihandle* dialog = WindowColor_create(prefs, CONSOLE_COLOR_SLOTS, CONSOLE_COLOR_SLOT_COUNT);
    ASSERT_NE(dialog, nullptr);
    IupShow(dialog);
    QWidget* sample = iupWidget(IupGetHandle(KOV_WindowColor_Sample));
    ASSERT_NE(sample, nullptr);
    Ihandle* list = IupGetHandle(KOV_WindowColor_Slot);
    int functions = 0;
    for (int i = 0; i < CONSOLE_COLOR_SLOT_COUNT; ++i) {
        functions = CONSOLE_COLOR_SLOTS[i].slot == 5 ? i + 1 : functions;
    }
    ASSERT_GT(functions, 0);
    IupTestSelect(list, functions);
    EXPECT_EQ(sample->font().pointSize(), 22);
    Ihandle* size = IupGetHandle(KOV_WindowColor_Size);
    IupSetFocus(size);
    IupSetAttribute(size, "VALUE", "1");
    IupTestKey(size, '4');  // typed: 14
    EXPECT_STREQ(IupGetAttribute(size, "VALUE"), "14");
    EXPECT_EQ(sample->font().pointSize(), 14);
    EXPECT_EQ(prefs->styles[5].fontSize, 22) << "not applied yet";
    IupDestroy(dialog);
}
