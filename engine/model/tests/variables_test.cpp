// Device variables and value expressions: definition, comment marks,
// reference expansion (constants, variables, nesting), evaluation, reserved
// names, the variable limit and the text limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <string>

#include "caseName.h"
#include "deviceTestSupport.h"
#include "kovConstants.h"
#include "kovKeyRules.h"
#include "kovbase.h"

namespace {

// Size of a device value buffer; valueOf sizes its output array to exactly this, so getVariable
// must fit a value and its terminator in VALUE_SIZE wide characters.
constexpr size_t VALUE_SIZE = ElecDevice::VARIABLE_VALUE_SIZE;

class VariablesTest : public DeviceTest {
protected:
    // Defines name = text through a value buffer of the documented size.
    bool define(const wchar_t* name, const std::wstring& text, int line = 0)
    {
        // The 64 spare characters let the over-long texts of the limit tests below fit in the
        // buffer, so setVariable itself has to refuse them.
        wchar_t value[VALUE_SIZE + 64] = {};
        kov_copyW(value, sizeof value / sizeof value[0], text.c_str());
        return device->setVariable(name, value, line);
    }

    std::wstring valueOf(const wchar_t* name) const
    {
        wchar_t out[VALUE_SIZE] = {};
        // A failed lookup becomes the "<undefined>" marker, which tests compare against directly
        // instead of checking a flag.
        if (!device->getVariable(name, out)) {
            return L"<undefined>";
        }
        return out;
    }

    double numberOf(const wchar_t* name) const
    {
        const std::wstring text = valueOf(name);
        wchar_t* end = nullptr;
        const double value = kov_wcstod(text.c_str(), &end);
        // The whole stored text must read as one number: for "2.5", end stops on the terminator,
        // while a quoted text stops at once and fails here.
        EXPECT_EQ(*end, L'\0') << "not a number: " << std::string(text.begin(), text.end());
        return value;
    }

    // parseValue on a copy of text; the resulting text through *result.
    bool parse(const std::wstring& text, std::wstring* result = nullptr)
    {
        wchar_t buffer[VALUE_SIZE + 64] = {};
        kov_copyW(buffer, sizeof buffer / sizeof buffer[0], text.c_str());
        // parseValue rewrites buffer in place; it is copied back even on failure, so tests can
        // check that a refused text is left exactly as it was.
        const bool ok = device->parseValue(buffer);
        if (result != nullptr) {
            *result = buffer;
        }
        return ok;
    }
};

TEST_F(VariablesTest, ValueIsEvaluatedAndStored)
{
    // 2*0.75 + 1 is 1.5 + 1 = 2.5, which is exact in binary, so an exact comparison is sound.
    ASSERT_TRUE(define(L"thick", L"2*0.75 + 1"));
    EXPECT_EQ(numberOf(L"thick"), 2.5);
    EXPECT_EQ(device->getVariableCount(), 1);
    EXPECT_STREQ(device->getVariableName(0), L"thick");
    // An index at the count, or below zero, gives a null name or value rather than a stale slot.
    EXPECT_EQ(device->getVariableName(1), nullptr);
    EXPECT_EQ(device->getVariableValue(-1), nullptr);
}

TEST_F(VariablesTest, DefinitionRewritesTheCallersText)
{
    // The '@' mark cuts off " twelve", the surrounding blanks are dropped and 3*4 is evaluated;
    // "12" is then written back into this same array.
    wchar_t value[VALUE_SIZE] = L"  3*4   @ twelve";
    ASSERT_TRUE(device->setVariable(L"n", value, 0));
    EXPECT_STREQ(value, L"12");
    EXPECT_STREQ(device->getVariableValue(0), L"12");
}

// Every constant of the grammar's table, written as "$name", is the very
// number the bare name is: a rounded expansion would make "$_q / _q" differ
// from 1 and "$_c - 299792458" from 0.
class ConstantReferenceTest : public VariablesTest,
                              public ::testing::WithParamInterface<kov_Constant> {};

TEST_P(ConstantReferenceTest, ReferenceIsTheExactConstant)
{
    const kov_Constant& constant = GetParam();
    const std::wstring name(constant.name, constant.name + std::strlen(constant.name));
    // getVariable also answers for a constant given by its bare name, without '$'.
    EXPECT_EQ(numberOf(name.c_str()), constant.value);
    std::wstring result;
    ASSERT_TRUE(parse(L"$" + name + L" - " + name, &result));
    EXPECT_EQ(kov_wcstod(result.c_str(), nullptr), 0.0)
        << std::string(result.begin(), result.end());
    ASSERT_TRUE(parse(L"$" + name + L" / " + name, &result));
    EXPECT_EQ(kov_wcstod(result.c_str(), nullptr), 1.0)
        << std::string(result.begin(), result.end());
    ASSERT_TRUE(define(L"twice", L"2*$" + name));
    EXPECT_EQ(numberOf(L"twice"), 2 * constant.value);
}

// One case for each entry of KOV_CONSTANTS, named through caseName from the constant's own name.
INSTANTIATE_TEST_SUITE_P(Constants, ConstantReferenceTest, ::testing::ValuesIn(KOV_CONSTANTS),
                         [](const ::testing::TestParamInfo<kov_Constant>& info) {
                             return caseName(info.param.name);
                         });

TEST_F(VariablesTest, ConstantsAreFoundWhateverTheLetterCase)
{
    // Constants are found whatever the letter case, with or without '$'.
    EXPECT_EQ(valueOf(L"$PI"), valueOf(L"pi"));
    EXPECT_EQ(valueOf(L"_Q"), valueOf(L"_q"));
    EXPECT_NE(valueOf(L"_q"), L"<undefined>");
}

// Thermal voltage kT/q at 300 K from the constants.
TEST_F(VariablesTest, ThermalVoltageFromConstants)
{
    ASSERT_TRUE(define(L"Vt", L"$_k * 300 / $_q"));
    // With the table's k and q, 300 k / q comes to about 0.025852 V.
    EXPECT_NEAR(numberOf(L"Vt"), 0.025852, 1e-6);
    // Exactly the suite's k/q, so a step of Vt/1000 is not below the
    // smallest bias step that is a thousandth of the same thermal voltage.
    EXPECT_NEAR(numberOf(L"Vt"), 300 * KOV_K_OVER_Q, 300 * KOV_K_OVER_Q * 1e-9);
}

TEST_F(VariablesTest, LaterVariablesUseEarlierOnesAndKeepTheirValue)
{
    ASSERT_TRUE(define(L"a", L"2"));
    ASSERT_TRUE(define(L"b", L"$a*3"));
    // References ignore letter case: $B is b (6) and $A is a (2), so c is 8.
    ASSERT_TRUE(define(L"c", L"$B + $A"));
    EXPECT_EQ(numberOf(L"c"), 8.0);
    // Values are stored evaluated: redefining a leaves b as it was.
    ASSERT_TRUE(define(L"A", L"10"));
    EXPECT_EQ(numberOf(L"a"), 10.0);
    EXPECT_EQ(numberOf(L"b"), 6.0);
    EXPECT_EQ(device->getVariableCount(), 3);
    std::wstring result;
    ASSERT_TRUE(parse(L"$a*$b - $c", &result));
    // With a now 10, b still 6 and c still 8: 10*6 - 8 = 52.
    EXPECT_EQ(kov_wcstod(result.c_str(), nullptr), 52.0);
}

TEST_F(VariablesTest, UndefinedReferenceFailsAndLeavesTextUnchanged)
{
    EXPECT_FALSE(define(L"x", L"$undefined"));
    EXPECT_EQ(device->getVariableCount(), 0);
    // A '$' with no name after it counts as a failed reference, just like an unknown name.
    for (const wchar_t* text : {L"$undefined + 1", L"2*$", L"$ + 1"}) {
        std::wstring result;
        EXPECT_FALSE(parse(text, &result));
        EXPECT_EQ(result, text);
    }
    // The error count stays zero, so a failed reference is refused without being reported as an
    // error.
    EXPECT_EQ(sigma.err, 0);
}

TEST_F(VariablesTest, FailedRedefinitionKeepsTheOldValue)
{
    ASSERT_TRUE(define(L"gap", L"1.12"));
    // A syntax error, an unknown reference and a blank text each fail without touching the stored
    // 1.12.
    EXPECT_FALSE(define(L"gap", L"1.12 +* 2"));
    EXPECT_FALSE(define(L"gap", L"$nothing"));
    EXPECT_FALSE(define(L"gap", L"   "));
    EXPECT_EQ(valueOf(L"gap"), L"1.12");
}

// One comment-mark case: the text given to setVariable and the value expected to be stored.
struct CommentCase {
    const wchar_t* text;
    const wchar_t* stored;
};

// Prints the case text for NamedByPrint and failure messages, narrowing each wide character to
// char, which suits these ASCII texts.
std::ostream& operator<<(std::ostream& out, const CommentCase& c)
{
    return out << std::string(c.text, c.text + wcslen(c.text));
}

class VariablesCommentTest : public VariablesTest,
                             public ::testing::WithParamInterface<CommentCase> {};

// '@' wins over '&', which wins over '?', which wins over ':'.
TEST_P(VariablesCommentTest, ValueIsCutAtTheStrongestCommentMark)
{
    const CommentCase c = GetParam();
    ASSERT_TRUE(define(L"v", c.text));
    EXPECT_EQ(valueOf(L"v"), c.stored);
}

// "5 & b?c" is cut at '&' before '?' can matter; "7+1 ? x : y" is cut at '?', leaving 8; a quoted
// text keeps its quotes.
INSTANTIATE_TEST_SUITE_P(Marks, VariablesCommentTest,
                         ::testing::Values(CommentCase{L"2*3 @ note: x", L"6"},
                                           CommentCase{L"5 & b?c", L"5"},
                                           CommentCase{L"7+1 ? x : y", L"8"},
                                           CommentCase{L"9 : comment", L"9"},
                                           CommentCase{L"\"text\" @ note", L"\"text\""}),
                         NamedByPrint());

TEST_F(VariablesTest, OneToOneCharacterValuesAndQuotedTextsAreStoredAsGiven)
{
    ASSERT_TRUE(define(L"seven", L"7"));
    EXPECT_EQ(valueOf(L"seven"), L"7");
    // A quoted text is stored verbatim, so the "1+1" inside it is never evaluated.
    ASSERT_TRUE(define(L"file", L"\"spectrum 1+1.txt\""));
    EXPECT_EQ(valueOf(L"file"), L"\"spectrum 1+1.txt\"");
    // A text variable cannot take part in arithmetic.
    std::wstring result;
    EXPECT_FALSE(parse(L"$file*2", &result));
}

TEST_F(VariablesTest, ReservedNameIsRefusedWithItsLine)
{
    for (const wchar_t* name : {L"pi", L"Pi", L"PI"}) {
        sigma.reset();
        EXPECT_FALSE(define(name, L"3", 4));
        EXPECT_NE(sigma.err, 0);
        EXPECT_EQ(lastLine(), L"[ERROR]   reserved variable name at line 5: $" +
                                  std::wstring(name) +
                                  L" is a constant (pi, _q, _m, _k, _h, _c, _e and _n cannot be "
                                  L"redefined)\n");
    }
    sigma.reset();
    EXPECT_EQ(device->getVariableCount(), 0);
}

TEST_F(VariablesTest, NameMustStartWithALetterAndSpellAReference)
{
    // Refused: a leading underscore, a digit or '$' first, an empty name, and any '-', blank or
    // '.' inside.
    for (const wchar_t* name : {L"_q", L"_x", L"1a", L"$a", L"", L"a-b", L"a b", L"a.b"}) {
        EXPECT_FALSE(define(name, L"3")) << std::string(name, name + wcslen(name));
    }
    // Null name and value are refused without raising the error count.
    EXPECT_FALSE(device->setVariable(nullptr, nullptr, 0));
    EXPECT_EQ(sigma.err, 0);
    EXPECT_EQ(device->getVariableCount(), 0);
}

TEST_F(VariablesTest, SixtyFifthVariableIsRefused)
{
    for (int i = 0; i < ElecDevice::MAX_VARIABLES; ++i) {
        const std::wstring name = L"v" + std::to_wstring(i);
        // Each vi holds i + 10, so every surviving value can be checked after the limit is hit.
        ASSERT_TRUE(define(name.c_str(), std::to_wstring(i + 10)));
    }
    EXPECT_FALSE(define(L"extra", L"99"));
    EXPECT_EQ(device->getVariableCount(), ElecDevice::MAX_VARIABLES);
    EXPECT_EQ(valueOf(L"extra"), L"<undefined>");
    // Redefining one of the 64 still works.
    EXPECT_TRUE(define(L"v63", L"5"));
    // The redefinition changed only v63; every other variable keeps its i + 10.
    for (int i = 0; i < ElecDevice::MAX_VARIABLES - 1; ++i) {
        const std::wstring name = L"v" + std::to_wstring(i);
        EXPECT_EQ(numberOf(name.c_str()), i + 10);
    }
    EXPECT_EQ(numberOf(L"v63"), 5.0);
}

TEST_F(VariablesTest, NameLongerThanTheRecordIsRefused)
{
    // One character is left for the terminator, so VARIABLE_NAME_SIZE - 1 is the longest accepted
    // name.
    const std::wstring longest(ElecDevice::VARIABLE_NAME_SIZE - 1, L'n');
    const std::wstring tooLong(ElecDevice::VARIABLE_NAME_SIZE, L'n');
    EXPECT_FALSE(define(tooLong.c_str(), L"1"));
    ASSERT_TRUE(define(longest.c_str(), L"1"));
    EXPECT_EQ(std::wstring(device->getVariableName(0)), longest);
    // The cut name would otherwise answer for the long one.
    EXPECT_EQ(valueOf(tooLong.c_str()), L"<undefined>");
}

TEST_F(VariablesTest, ValueOfMoreThan255CharactersIsRefused)
{
    // "1" plus 127 copies of "+0" is 1 + 254 = 255 characters, the largest accepted text.
    std::wstring sum = L"1";
    for (int i = 0; i < 127; ++i) {
        sum += L"+0";
    }
    ASSERT_EQ(sum.size(), 255u);
    EXPECT_TRUE(define(L"fits", sum));
    EXPECT_EQ(valueOf(L"fits"), L"1");
    // Prefixing "0" makes 256 characters, refused both as a definition and by parseValue.
    EXPECT_FALSE(define(L"over", L"0" + sum));
    EXPECT_FALSE(parse(L"0" + sum));

    const std::wstring quoted = L"\"" + std::wstring(253, L'q') + L"\"";
    EXPECT_TRUE(define(L"text", quoted));
    EXPECT_EQ(valueOf(L"text"), quoted);
    EXPECT_FALSE(define(L"longText", L"\"" + std::wstring(254, L'q') + L"\""));
}

TEST_F(VariablesTest, ExpansionLongerThanAValueIsRefusedWithoutOverrun)
{
    ASSERT_TRUE(define(L"a", L"0.1234567890123"));
    std::wstring text;
    for (int i = 0; i < 20; ++i) {
        text += L"$a+";  // 60 characters, 320 expanded
    }
    // The final "0" closes the sum; the refused result must still equal text, so nothing was
    // written during expansion.
    text += L"0";
    std::wstring result;
    EXPECT_FALSE(parse(text, &result));
    EXPECT_EQ(result, text);
    EXPECT_FALSE(define(L"b", text));
}

TEST_F(VariablesTest, ValueThatIsNoNumberIsRefused)
{
    // Division by zero and an assignment disguised as a value.
    EXPECT_FALSE(define(L"inf", L"1/0"));
    EXPECT_FALSE(parse(L"y = 3"));
    // The assignment left nothing behind for a later value.
    EXPECT_FALSE(parse(L"y*2"));
    ASSERT_TRUE(define(L"z", L"4*2"));
    // A later assignment is refused too, and it does not disturb the stored z.
    EXPECT_FALSE(parse(L"w = 1"));
    EXPECT_EQ(numberOf(L"z"), 8.0);
}

TEST_F(VariablesTest, ParseValueRefusesEmptyAndNullTexts)
{
    EXPECT_FALSE(parse(L""));
    EXPECT_FALSE(device->parseValue(nullptr));
    std::wstring result;
    ASSERT_TRUE(parse(L"5", &result));
    EXPECT_EQ(result, L"5");
    // Surrounding blanks are ignored: 1e3 / 4 gives "250".
    ASSERT_TRUE(parse(L" 1e3 / 4 ", &result));
    EXPECT_EQ(result, L"250");
}

TEST_F(VariablesTest, DeletingKeepsTheOthersInOrder)
{
    ASSERT_TRUE(define(L"first", L"1"));
    ASSERT_TRUE(define(L"second", L"2"));
    ASSERT_TRUE(define(L"third", L"3"));
    // Deleting ignores letter case, as "FIRST" removes "first".
    EXPECT_TRUE(device->deleteVariable(L"FIRST"));
    EXPECT_EQ(device->getVariableCount(), 2);
    EXPECT_STREQ(device->getVariableName(0), L"second");
    EXPECT_STREQ(device->getVariableName(1), L"third");
    EXPECT_EQ(device->getVariableName(2), nullptr);
    EXPECT_EQ(valueOf(L"first"), L"<undefined>");
    // Deleting a name that is no longer there, an empty name or a null name all return false.
    EXPECT_FALSE(device->deleteVariable(L"first"));
    EXPECT_FALSE(device->deleteVariable(L""));
    EXPECT_FALSE(device->deleteVariable(nullptr));
    // The freed slot is reused.
    ASSERT_TRUE(define(L"fourth", L"4"));
    EXPECT_STREQ(device->getVariableName(2), L"fourth");
}

TEST_F(VariablesTest, GetVariableRefusesMissingArguments)
{
    wchar_t out[VALUE_SIZE];
    EXPECT_FALSE(device->getVariable(nullptr, out));
    EXPECT_FALSE(device->getVariable(L"pi", nullptr));
    // An empty name and a bare "$" are refused, like a null name or a null output.
    EXPECT_FALSE(device->getVariable(L"", out));
    EXPECT_FALSE(device->getVariable(L"$", out));
}

}  // namespace
