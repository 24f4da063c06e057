// The model scripts' own string.find, match, gmatch and gsub answer as
// LuaJIT's do: both run side by side in a plain state over a table of
// cases (classes, sets, anchors, captures, %b, %f, back references,
// replacements, malformed patterns, odd arguments) and over random patterns.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <random>
#include <string>
#include <vector>

#include "LuaLibrary.h"

namespace {

// A plain state with LuaJIT's string library as LIB and ours as OURS, and
// compare(code), which runs code (an expression over S) on each and gives
// both results as text: the values with their types, or the error.
class LuaPatterns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every standard library is opened, so the driver has loadstring, pcall, select and
        // table.concat, and the global string table exists to be aliased.
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        // LIB is set to the same table as the global string, so the reference side is LuaJIT's
        // string library itself.
        lua_getglobal(L, "string");
        lua_setglobal(L, "LIB");
        // OURS is a fresh table filled from the list that kov_luaPatternFunctions returns. The
        // loop stops at the first entry whose name is null, and each function is stored under its
        // own name, so S.find reaches our find when S is OURS.
        lua_newtable(L);
        for (const luaL_Reg* f = kov_luaPatternFunctions(); f->name != nullptr; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        // After the loop's lua_setfield calls, the table is back at the top of the stack, and
        // setting the global pops it, which leaves the stack empty.
        lua_setglobal(L, "OURS");
        // show turns pcall's results into text such as 'true|number:2|number:2' or
        // 'false|string:message'. Because it counts with select('#'), trailing nils are kept, and
        // a number and a string with the same text still differ. compare compiles the expression
        // once, as a chunk that takes S as its vararg, then calls it with LIB and then with OURS.
        const char* driver =
            "local function show(ok, ...)\n"
            "  local t = {tostring(ok)}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    t[#t + 1] = type(v) .. ':' .. tostring(v)\n"
            "  end\n"
            "  return table.concat(t, '|')\n"
            "end\n"
            "function compare(code)\n"
            "  local f = assert(loadstring('local S = ... return ' .. code, '=case'))\n"
            "  return show(pcall(f, LIB)), show(pcall(f, OURS))\n"
            "end\n";
        // If the driver fails to compile or run, its error message is on top of the stack and is
        // printed with the failure.
        ASSERT_EQ(luaL_dostring(L, driver), 0) << lua_tostring(L, -1);
    }
    void TearDown() override { lua_close(L); }

    // LuaJIT's result and ours for code.
    std::pair<std::string, std::string> run(const std::string& code)
    {
        // compare returns two strings, so lua_pcall asks for exactly two: LuaJIT's at -2 and ours
        // at -1.
        lua_getglobal(L, "compare");
        lua_pushstring(L, code.c_str());
        // A case that does not compile fails compare's assert, and the error is caught here rather
        // than raised through C.
        if (lua_pcall(L, 1, 2, 0) != 0) {
            // The message is copied before the pop, because the pointer from lua_tostring is valid
            // only while the value stays on the stack.
            const std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            // The second element is empty, so the pair always differs and the test's comparison
            // shows the driver's error.
            return {"driver failed: " + error, ""};
        }
        // Both results are copied before the pop, which keeps the stack balanced over thousands of
        // calls.
        std::pair<std::string, std::string> both{lua_tostring(L, -2), lua_tostring(L, -1)};
        lua_pop(L, 2);
        return both;
    }

    // SetUp opens a new state for each test, so the gm that one test defines never reaches the
    // other.
    lua_State* L = nullptr;
};

// Calls of S.find, match, gsub and gmatch (the last through a helper that
// lists what the iterator gives).
const char* const CASES[] = {
    // plain finds, init and the plain flag
    "S.find('hello world', 'o w')",
    "S.find('hello', 'l', 1, true)",
    "S.find('a.c', '.', 1, true)",
    "S.find('a+c', '+')",
    "S.find('abc', '', 10)",
    "S.find('abc', '', 4)",
    "S.find('abc', '', -1)",
    "S.find('abc', 'b', -1)",
    "S.find('abc', 'b', -10)",
    "S.find('abc', 'b', 0)",
    "S.find('abc', 'b', 2.7)",
    "S.find('abc', 'b', '2')",
    "S.find('abc', 'a', 2^53)",
    "S.find('abc', 'a', -2^53)",
    "S.find('abc', 'abcd', 1, true)",
    "S.find('a\\0b', '\\0b')",
    "S.find('a12', 12)",
    "S.find('abc', 12)",
    "S.find('', '')",
    "S.find('abc', 'b', nil, nil)",
    // classes, sets and their complements
    "S.find('  a', '%g')",
    "S.find('a\\127', '%c')",
    "S.find('\\255', '%p')",
    "S.find('~', '%p')",
    "S.find('x y', '%S+')",
    "S.find('ABC', '[%U]')",
    "S.find('abc', '%A')",
    "S.find('x%y', '%%')",
    "S.find('xy', '%y')",
    "S.find('abc', '[%a-z]')",
    "S.find('a-c', '[a-]')",
    "S.find('a^c', '[%^]')",
    "S.find('a]c', '[]]')",
    "S.find('abc', '[]a]')",
    "S.find(']', '[^]]')",
    "S.find('abc', '[c-a]')",
    "S.find('a\\0c', '%z')",
    "S.find('a\\0c', '%Z+')",
    "S.gsub('09afAFgG', '%x', '_')",
    "S.gsub('a b\\tc\\vd\\fe\\rf', '%s', '_')",
    "S.find('\\233t\\233', '%a+')",
    // anchors and quantifiers
    "S.find('  x', '^%s*')",
    "S.find('abc', 'c$')",
    "S.find('a$c', '$c')",
    "S.find('abc', '^b', 2)",
    "S.match('abc', '^b', 2)",
    "S.match('aaab', 'a-b')",
    "S.match('aaa', 'a-b')",
    "S.match('aaab', '^(a*)(.-)$')",
    "S.match('hello', '.-(l+)(.*)')",
    "S.match(' x ', '^%s*(.-)%s*$')",
    "S.match('key = value', '^(%w+)%s*=%s*(%w+)$')",
    "S.match('1.5e3', '^[+-]?%d+%.?%d*[eE]?[+-]?%d*$')",
    "S.match('ab', 'a\\0')",
    "S.match('abc', '', 10)",
    "S.match('abc', '()', 5)",
    // captures
    "S.match('abc', '()b()')",
    "S.match('abc', '((a)(b))')",
    "S.find('THE (quick) fox', '%((%a+)%)')",
    "S.find('abc', string.rep('(a?)', 32))",
    "S.find('abc', string.rep('()', 33))",
    "S.find('abc', string.rep('(a)', 33))",
    "S.find('abc', '(a')",
    "S.find('abc', 'a)')",
    "S.find('abc', '(()')",
    "S.match('abc', ')')",
    // balance, frontier, back references
    "S.find('((a))', '%b()')",
    "S.match('f(a(b)c)', '%b()')",
    "S.find('abc', '%bac')",
    "S.find('abc', '%b')",
    "S.find('abc', '%ba')",
    "S.find(string.rep('(', 100), '%b()')",
    "S.find('THE', '%f[%a]')",
    "S.gsub('x y', '%f[%w]%w+', 'W')",
    "S.find('abc', '%f[%z]')",
    "S.find('abc', '%f')",
    "S.find('abc', '%fa')",
    "S.find('a', '%f[%a]', 2)",
    "S.match('xyzxyz', '(x.z)%1')",
    "S.match('xyzxya', '(x.z)%1')",
    "S.find('abc', '%1')",
    "S.match('aa', '()%1')",
    "S.match('abba', '(a)(b)%2%1')",
    // malformed patterns and depth
    "S.find('abc', '%')",
    "S.find('abc', '[a')",
    "S.find('abc', '[]')",
    "S.find('abc', '[a-')",
    "S.find('abc', '[%')",
    "S.find('a\\0b', '[\\0]')",
    "S.match('x', '[x%')",
    "S.match(string.rep('a', 199), string.rep('a?', 199))",
    "S.match(string.rep('a', 200), string.rep('a?', 200))",
    "S.match(string.rep('a', 250), string.rep('a*', 250))",
    "S.match(string.rep('a', 300), string.rep('a-', 300) .. '$')",
    "S.find('abc', string.rep('a', 300))",
    // gsub: replacements, limits, anchors
    "S.gsub('hello world', 'o', '0', 1)",
    "S.gsub('abc', '', '-')",
    "S.gsub('abc', 'x*', '-')",
    "S.gsub('abc', '%w', '%0%0')",
    "S.gsub('abc', '(a)(b)', '%2%1')",
    "S.gsub('abc', 'b', '%')",
    "S.gsub('abc', 'b', '%q')",
    "S.gsub('abc', 'b', '%2')",
    "S.gsub('x', 'x', '%1')",
    "S.gsub('x', '()', '%1')",
    "S.gsub('abc', '%w', '%%')",
    "S.gsub('a%b', '%%', '%%%%')",
    "S.gsub('abc', 'b', 5)",
    "S.gsub('abc', '(b)', '%1', -1)",
    "S.gsub('abc', 'b', 'x', 0.5)",
    "S.gsub('abc', '.', '%0', 2^40)",
    "S.gsub('abc', '.', '%0', '2')",
    "S.gsub('abc', '.', '%0', 'x')",
    "S.gsub('abc', '', '', 2)",
    "S.gsub('a^b', '^a', 'x')",
    "S.gsub('aaa', '^a', 'x')",
    "S.gsub('abc', 'b', {b = true})",
    "S.gsub('abc', '.', {a = 1, b = false})",
    "S.gsub('abc', '.', {a = 'x', b = 2.5})",
    "S.gsub('abc', '()', {})",
    "S.gsub('abc', 'b', function() return {} end)",
    "S.gsub('a1', '%d', function(d) return nil end)",
    "S.gsub('abc', '(b)()', function(...) return select('#', ...) end)",
    "S.gsub('abc', '.', setmetatable({}, {__index = function(t, k) return k:upper() end}))",
    "S.gsub('abc', 'b', nil)",
    "S.gsub('abc')",
    "S.gsub('abc', 'b')",
    "S.gsub(nil, 'x', 'y')",
    "S.gsub('', '', 'x')",
    "S.gsub('abc', '%w', '%9')",
    // gmatch, through the helper
    "gm(S, 'k=v, x=y', '(%w+)=(%w+)')",
    "gm(S, 'abc', 'x*')",
    "gm(S, 'abc', '()')",
    "gm(S, 'a^b', '^b')",
    "gm(S, 'abc', '^b')",
    "gm(S, 'one two  three', '%a+')",
    "gm(S, 'abc', '(')",
    "gm(S, 'abc', '')",
    "gm(S, '', '.')",
    // arguments
    "S.find(nil, 'x')",
    "S.find('abc')",
    "S.find('abc', 'a', 'x')",
    "S.match({}, 'x')",
    "S.gmatch('abc')",
};

TEST_F(LuaPatterns, AnswerAsLuaJITDoes)
{
    // gm folds a gmatch loop into one string: each step adds its first two values as 'a,b', and
    // steps are joined with ';'. A loop that yields nothing gives the empty string, and a pattern
    // error raised during iteration is caught by compare's pcall.
    ASSERT_EQ(luaL_dostring(L, "function gm(S, s, p)\n"
                               "  local t = {}\n"
                               "  for a, b in S.gmatch(s, p) do\n"
                               "    t[#t + 1] = tostring(a) .. ',' .. tostring(b)\n"
                               "  end\n"
                               "  return table.concat(t, ';')\n"
                               "end\n"),
              0);
    // EXPECT_EQ goes on after a mismatch, so every case that differs is reported with its code.
    for (const char* code : CASES) {
        const auto [theirs, ours] = run(code);
        EXPECT_EQ(ours, theirs) << code;
    }
}

// Random subjects and patterns from the characters that mean something in
// a pattern, for each of the four functions.
TEST_F(LuaPatterns, RandomPatternsAnswerAsLuaJITDoes)
{
    // A fixed seed gives the same 4000 cases on each run, so a failure repeats.
    std::mt19937 random(20260112);
    // The 'a' appears twice, so it is drawn twice as often. Parentheses, '%', '1', '-', '.' and
    // space give %b(), %1 and the classes something to match.
    const std::string subjectChars = "aab(b)c. %1-";
    // Lone '%', '[', ']' and unbalanced parentheses are included, so error messages are compared
    // as well as matches.
    const std::vector<std::string> patternPieces = {
        "a", "b", ".",  "%a", "%d", "%s",   "%W",     "[ab]", "[^a]", "[a-c]", "*", "+",  "-", "?",
        "(", ")", "()", "^",  "$",  "%b()", "%f[%a]", "%1",   "%",    "[",     "]", "%(", "c"};
    // Each format takes the subject and then the pattern. In the gsub one, snprintf turns '%%0'
    // into '%0', so each match is replaced by itself between angle brackets.
    const char* const functions[] = {"S.find(%s, %s)", "S.match(%s, %s)", "S.gsub(%s, %s, '<%%0>')",
                                     "gm(S, %s, %s)"};
    // This gm keeps only the first value of each step, because the random patterns may have no
    // captures.
    ASSERT_EQ(luaL_dostring(L, "function gm(S, s, p)\n"
                               "  local t = {}\n"
                               "  for a in S.gmatch(s, p) do t[#t + 1] = tostring(a) end\n"
                               "  return table.concat(t, ';')\n"
                               "end\n"),
              0);
    int compared = 0;
    // i % 4 picks the function, so each of the four gets 1000 cases.
    for (int i = 0; i < 4000; ++i) {
        std::string subject;
        // The subject has 0 to 9 characters, so empty subjects are tested too.
        for (int n = random() % 10; n > 0; --n) {
            subject += subjectChars[random() % subjectChars.size()];
        }
        std::string pattern;
        // The pattern has 1 to 6 pieces, so it is never empty.
        for (int n = 1 + random() % 6; n > 0; --n) {
            pattern += patternPieces[random() % patternPieces.size()];
        }
        // The longest result is about 85 bytes: a 9-character subject plus brackets, 6 pieces of
        // up to 6 characters plus brackets, and the longest format. So 256 bytes always holds it.
        char code[256];
        // Long brackets pass the text without escapes. Neither character set contains '=', so
        // ']=]' cannot end the string early.
        std::snprintf(code, sizeof code, functions[i % 4], ("[=[" + subject + "]=]").c_str(),
                      ("[=[" + pattern + "]=]").c_str());
        const auto [theirs, ours] = run(code);
        // ASSERT_EQ stops at the first random mismatch rather than flooding the output with cases
        // that likely share one cause.
        ASSERT_EQ(ours, theirs) << code;
        ++compared;
    }
    EXPECT_EQ(compared, 4000);
}

}  // namespace
