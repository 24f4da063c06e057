// The device name field: a name the device file cannot hold is refused
// where it was typed (status line and one console line) whichever way the
// field is left, and the save neither keeps the old name silently nor
// writes the refused one.
#include <fstream>
#include <functional>
#include <string>

#include "MainWindowFixture.h"
#include "Output.h"
#include "iupScintillaMessages.h"
#include "kovraHandles.h"

namespace {

struct Finish {
    const char* name;
    std::function<void(Ihandle* field)> act;
};

// The ways a typed name is taken: Enter in it, leaving it for another field.
const Finish FINISHES[] = {
    {"Enter", [](Ihandle* field) { IupTestKey(field, K_CR); }},
    {"Leave", [](Ihandle*) { IupSetFocus(IupGetHandle(KOV_WindowMain_Thickness)); }},
};

class MainWindowNameTest : public MainWindowTest, public testing::WithParamInterface<Finish> {
protected:
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_P(MainWindowNameTest, AQuoteInTheNameIsRefusedWhereItWasTyped)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    Ihandle* name = h(KOV_DeviceName);
    const std::string before = IupGetAttribute(name, "VALUE");
    ASSERT_FALSE(before.empty());
    IupSetFocus(name);
    IupFlush();
    IupSetAttribute(name, "VALUE", "Cell \"x\" #3");
    GetParam().act(name);
    IupFlush();
    const std::string refusal = "Name cannot hold a double quote";
    EXPECT_NE(status().find(refusal), std::string::npos) << status();
    const std::string line = "[ERROR]   " + refusal;
    EXPECT_EQ(count(consoleText(), line), 1U) << consoleText();
    EXPECT_EQ(attr(KOV_DeviceName, "VALUE"), "Cell \"x\" #3") << "the field keeps the text";
    EXPECT_FALSE(Document_isModified(doc()));

    // Saving is refused as long as the field holds the name, and says so.
    key(K_cS);
    EXPECT_NE(status().find("Not saved"), std::string::npos) << status();
    EXPECT_EQ(readAll(file).find("Cell"), std::string::npos) << "nothing written";
    EXPECT_EQ(count(consoleText(), line), 1U) << "said once: " << consoleText();

    // A name without the quote is taken.
    IupSetFocus(name);
    IupSetAttribute(name, "VALUE", "Cell x #3");
    GetParam().act(name);
    IupFlush();
    EXPECT_TRUE(Document_isModified(doc()));
    key(K_cS);
    EXPECT_NE(readAll(file).find("Name=\"Cell x #3\""), std::string::npos) << readAll(file);
}

// The field's caption in the status line names the name alone, not the
// value of another key (a temperature given as an expression is followed
// by its value under its own caption).
TEST_F(MainWindowTest, TheNameFieldShowsItsOwnCaption)
{
    const std::string file = example("silicon-pn.kovra");
    std::string text = readAll(file);
    const std::string plain = "Temperature=300";
    ASSERT_NE(text.find(plain), std::string::npos);
    text.replace(text.find(plain), plain.size(), "Temperature=273.15 + 27");
    std::ofstream(file, std::ios::binary) << text;
    start({file});
    IupSetFocus(h(KOV_WindowMain_Thickness));
    IupFlush();
    IupSetFocus(h(KOV_DeviceName));
    IupFlush();
    EXPECT_EQ(attr(KOV_Statusbar_Pane1, "TITLE"), "Device Name");
}

INSTANTIATE_TEST_SUITE_P(Finishes, MainWindowNameTest, testing::ValuesIn(FINISHES),
                         [](const testing::TestParamInfo<Finish>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
