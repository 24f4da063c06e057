// Keys held with Alt or Ctrl in the main window are commands: Alt with a
// menu's mnemonic letter opens that menu, after any dialog has been opened
// and closed over the window too, and none of them types into a text field.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "DialogWalk.h"
#include "MainWindowFixture.h"
#include "kovraHandles.h"

namespace {

// The menus of the bar that opened, each once per opening.
std::map<Ihandle*, int> openings;
std::map<Ihandle*, Icallback> ownOpen;

int recordOpening(Ihandle* submenu)
{
    ++openings[submenu];
    Icallback own = ownOpen[submenu];
    return own != nullptr ? own(submenu) : IUP_DEFAULT;
}

struct Mnemonic {
    Ihandle* submenu;
    std::string title;
    char letter;  // lower case
};

class MainWindowKeysTest : public MainWindowTest {
protected:
    // The bar's menus with their mnemonic letters, read from the bar itself;
    // each is watched for opening.
    std::vector<Mnemonic> watchMenus()
    {
        std::vector<Mnemonic> found;
        Ihandle* bar = h(KOV_WindowMain_Menubar);
        EXPECT_NE(bar, nullptr);
        for (int i = 0; bar != nullptr && i < IupGetChildCount(bar); ++i) {
            Ihandle* submenu = IupGetChild(bar, i);
            const char* title = IupGetAttribute(submenu, "TITLE");
            if (title == nullptr) {
                continue;
            }
            const std::string text = title;
            const size_t at = text.find('&');
            if (at == std::string::npos || at + 1 >= text.size()) {
                continue;
            }
            const char letter = static_cast<char>(std::tolower(text[at + 1]));
            ownOpen[submenu] = IupGetCallback(submenu, "OPEN_CB");
            IupSetCallback(submenu, "OPEN_CB", recordOpening);
            found.push_back({submenu, text, letter});
        }
        EXPECT_GE(found.size(), 5U) << "the bar's menus have mnemonics";
        return found;
    }

    // Alt with each mnemonic letter typed in the name field opens its menu
    // and leaves the name as it was.
    void altLettersOpenMenus(const std::vector<Mnemonic>& menus, const std::string& after)
    {
        Ihandle* name = h(KOV_DeviceName);
        const std::string before = IupGetAttribute(name, "VALUE");
        for (const Mnemonic& m : menus) {
            openings.clear();
            IupTestKey(name, iup_XkeyAlt(std::toupper(m.letter)));
            IupFlush();
            EXPECT_EQ(openings[m.submenu], 1)
                << after << ": Alt+" << m.letter << " opens " << m.title;
            EXPECT_EQ(IupGetAttribute(name, "VALUE"), before)
                << after << ": Alt+" << m.letter << " typed into the name";
        }
    }
};

TEST_F(MainWindowKeysTest, AltLetterOpensItsMenuBeforeAndAfterEveryDialog)
{
    start({example("silicon-pn.kovra")});
    const std::vector<Mnemonic> menus = watchMenus();
    altLettersOpenMenus(menus, "at start");
    for (const std::string& dialog : WindowMain_dialogNames()) {
        lookAndOk(dialog);
        altLettersOpenMenus(menus, "after " + dialog);
    }
    EXPECT_FALSE(Document_isModified(doc())) << "no key changed the device";
}

// Keys with Alt (and Shift with it) on every letter and digit leave a text
// field as it was; the name field and the thickness field stand for the
// window's fields.
TEST_F(MainWindowKeysTest, NoAltKeyTypesIntoAField)
{
    start({example("silicon-pn.kovra")});
    for (const char* field : {KOV_DeviceName, KOV_WindowMain_Thickness}) {
        Ihandle* text = h(field);
        const std::string before = IupGetAttribute(text, "VALUE");
        for (int c = '0'; c <= 'z'; ++c) {
            if (!std::isalnum(c) || std::isupper(c)) {
                continue;
            }
            const int base = std::isalpha(c) ? std::toupper(c) : c;
            for (int code : {iup_XkeyAlt(base), iup_XkeyAlt(iup_XkeyShift(base))}) {
                IupTestKey(text, code);
                IupFlush();
                EXPECT_EQ(IupGetAttribute(text, "VALUE"), before)
                    << field << ": Alt+" << static_cast<char>(c) << " shift "
                    << iup_isShiftXkey(code);
            }
        }
        // Close any menu the mnemonics opened.
        IupTestKey(text, K_ESC);
        IupFlush();
    }
    EXPECT_FALSE(Document_isModified(doc()));
}

}  // namespace
