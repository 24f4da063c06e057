// No model script keeps a run busy beyond its budget, whatever library
// function it calls: the work inside library functions, which no
// instruction counts, is charged as steps, and what no step counts ends at
// the processor-time bound. Every costly function the sandbox offers is
// called the costly way; the sandbox's own list of functions is checked
// against the cases here, so a function offered later needs one.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <set>
#include <string>

#include "LuaEngineCore.h"
#include "luaTestSupport.h"

namespace {

using luatest::callBody;
using Outcome = luatest::CallOutcome;

// Far above what a bound takes on a slow machine, far below the minutes
// an unbounded call runs.
constexpr double PROCESSOR_SECONDS_MAX = 30.0;

struct Costly {
    const char* function;  // as a script names it
    const char* body;
};

// Each spends its budget in the named function. Setup lines build a long
// text S (10 MB), a table T of 100,000 numbers and a function A that calls
// its argument with 7,000 arguments.
const char* const SETUP =
    "local S = string.rep('abcdefghij', 1e6)\n"
    "local T = {} for i = 1, 1e5 do T[i] = (i * 7919) % 1e5 end\n"
    "local ARGS = {} for i = 1, 7000 do ARGS[i] = 65 end\n"
    "local function A(f) local function again(...) while true do f(...) end end "
    "again(unpack(ARGS)) end\n";

const Costly COSTLY[] = {
    // a pattern that backtracks without end, and a long needle
    {"string.find", "local s = string.rep('a', 1500) s:find(string.rep('a*', 3) .. 'b')"},
    {"string.find plain", "local s, n = string.rep('a', 2^20), string.rep('a', 2^14) .. 'b' "
                          "while true do s:find(n, 1, true) end"},
    {"string.match", "string.rep('a', 1500):match(string.rep('a*', 3) .. 'b')"},
    {"string.gmatch", "for x in string.rep('a', 1500):gmatch(string.rep('a*', 3) .. 'b') do end"},
    {"string.gsub", "string.rep('a', 1500):gsub(string.rep('a*', 3) .. 'b', '')"},
    // a text made again and again (the same text: nothing new is allocated)
    {"string.rep", "while true do local x = string.rep('a', 1e7) end"},
    {"string.sub", "while true do local x = S:sub(2) end"},
    {"string.upper", "while true do local x = S:upper() end"},
    {"string.lower", "while true do local x = S:lower() end"},
    {"string.reverse", "while true do local x = S:reverse() end"},
    {"string.format", "while true do local x = string.format('%s', S) end"},
    {"string.byte", "while true do local x = S:byte(1, 7000) end"},
    {"string.char", "A(string.char)"},
    {"tonumber", "local n = string.rep('1', 1e7) while true do local x = tonumber(n) end"},
    // many arguments or elements for one call
    {"unpack", "while true do local x = unpack(ARGS) end"},
    {"select", "A(function(...) return select('#', ...) end)"},
    {"math.max", "A(math.max)"},
    {"math.min", "A(math.min)"},
    {"bit.band", "A(bit.band)"},
    {"bit.bor", "A(bit.bor)"},
    {"bit.bxor", "A(bit.bxor)"},
    {"print", "while true do print('') end"},
    {"collectgarbage", "local t = {} for i = 1, 2e5 do t[i] = {} end "
                       "while true do collectgarbage() end"},
    {"table.concat", "local t = {} for i = 1, 1e5 do t[i] = 'abcdefgh' end "
                     "while true do local x = table.concat(t) end"},
    {"table.insert", "while true do table.insert(T, 1, 0) T[#T] = nil end"},
    {"table.insert before the first element", "table.insert({}, -2^28, 1)"},
    {"table.remove", "while true do table.remove(T, 1) T[#T + 1] = 0 end"},
    {"table.move", "while true do table.move({}, 1, 2^30, 1) end"},
    {"table.move from far before the first element", "table.move({1, 2}, -2^30, 2, 1)"},
    {"table.sort", "while true do table.sort(T) end"},
    {"table.foreach", "while true do table.foreach(T, math.randomseed) end"},
    {"table.foreachi", "while true do table.foreachi(T, math.randomseed) end"},
    {"table.maxn", "while true do table.maxn(T) end"},
};

class LuaBudget : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.init()); }
    LuaEngineCore engine;
};

class LuaBudgetCostlyCalls : public LuaBudget, public testing::WithParamInterface<Costly> {};

TEST_P(LuaBudgetCostlyCalls, EndWithTheBudgetsMessage)
{
    testing::internal::CaptureStdout();  // print's case prints empty lines
    const Outcome o = callBody(engine, std::string(SETUP) + GetParam().body + "\nreturn 1, 0");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("the script ran past its budget of 200 million steps"),
              std::string::npos)
        << o.message;
    EXPECT_LT(o.processorSeconds, PROCESSOR_SECONDS_MAX);
    // The next call starts with a fresh budget.
    const Outcome next =
        callBody(engine, "local s = 0 for i = 1, 1000 do s = s + i end return s, 0");
    EXPECT_TRUE(next.ok) << next.message;
    EXPECT_EQ(next.value, 500500.0);
}

INSTANTIATE_TEST_SUITE_P(Functions, LuaBudgetCostlyCalls, testing::ValuesIn(COSTLY),
                         [](const testing::TestParamInfo<Costly>& info) {
                             std::string name = info.param.function;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

// What costs little is charged little: ordinary use, and calls that the
// library refuses at once or answers without work, stay well inside the
// budget with their own results and messages.
TEST_F(LuaBudget, CheapCallsAreChargedForNoWorkTheyDoNotDo)
{
    const char* const cheap[] = {
        "for i = 1, 1000 do local x = string.rep('', 2^30) .. string.rep('x', 2^40) end",
        "local s = string.rep('a', 2^20) for i = 1, 1000 do local x = s:sub(5, 10) .. s:byte(7) "
        "end",
        "for i = 1, 1000 do assert(table.remove({1, 2, 3}, -2^28) == nil) end",
        "for i = 1, 1000 do local t = {1, 2} table.insert(t, 2^28, 3) end",
        "for i = 1, 1000 do local ok, e = pcall(unpack, {}, 1, 1e9) "
        "assert(not ok and e:find('too many results'), e) end",
        "local s = string.rep('x', 2e4) for i = 1, 1000 do local ok, e = pcall(s.byte, s, 1, -1) "
        "assert(not ok and e:find('slice too long'), e) end",
        "for i = 1, 1000 do local t = {} for j = 1, 50 do t[j] = (j * 37) % 50 end table.sort(t) "
        "assert(t[1] == 0 and t[50] == 49) end",
        "for i = 1, 1000 do local k, v = ('key = value'):match('^(%w+)%s*=%s*(%w+)$') "
        "assert(v == 'value') end",
    };
    for (const char* body : cheap) {
        const Outcome o = callBody(engine, std::string(body) + "\nreturn 1, 0");
        EXPECT_TRUE(o.ok) << body << ": " << o.message;
    }
}

// Functions whose work is bounded whatever their arguments (a number or
// two, one table entry, one value); the prelude's short math names call
// the math functions; pcall, xpcall and require are the engine's own (a
// module is read once, and at most 4 MB).
const std::set<std::string> BOUNDED = {
    "assert", "error", "getfenv", "getmetatable", "ipairs", "next", "pairs", "rawequal", "rawget",
    "rawset", "setfenv", "setmetatable", "tostring", "type", "pcall", "xpcall", "require",
    "string.len", "table.getn", "math.abs", "math.acos", "math.asin", "math.atan", "math.atan2",
    "math.ceil", "math.cos", "math.cosh", "math.deg", "math.exp", "math.floor", "math.fmod",
    "math.frexp", "math.ldexp", "math.log", "math.log10", "math.modf", "math.pow", "math.rad",
    "math.random", "math.randomseed", "math.sin", "math.sinh", "math.sqrt", "math.tan", "math.tanh",
    "bit.arshift", "bit.bnot", "bit.bswap", "bit.lshift", "bit.rol", "bit.ror", "bit.rshift",
    "bit.tobit", "bit.tohex",
    // the prelude
    "abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "cosh", "deg", "exp", "floor", "fmod",
    "frexp", "ldexp", "log", "log10", "max", "min", "modf", "pow", "rad", "random", "randomseed",
    "sin", "sinh", "sqrt", "tan", "tanh"};

TEST_F(LuaBudget, EveryOfferedFunctionIsBoundedOrHasACostlyCase)
{
    lua_State* L = engine.getState();
    ASSERT_EQ(
        luaL_dostring(L, "local names = {}\n"
                         "for k, v in pairs(_G) do\n"
                         "  if type(v) == 'function' then names[#names + 1] = k end\n"
                         "  if type(v) == 'table' and k ~= '_G' then\n"
                         "    for f, g in pairs(v) do\n"
                         "      if type(g) == 'function' then names[#names + 1] = k .. '.' .. f "
                         "end\n"
                         "    end\n"
                         "  end\n"
                         "end\n"
                         "offered = table.concat(names, ' ')\n"),
        0)
        << lua_tostring(L, -1);
    lua_getglobal(L, "offered");
    std::string offered = lua_tostring(L, -1);
    lua_pop(L, 1);
    std::set<std::string> costly;
    for (const Costly& c : COSTLY) {
        const std::string name = c.function;
        costly.insert(name.substr(0, name.find(' ')));
    }
    size_t count = 0;
    for (size_t at = 0; at < offered.size();) {
        const size_t end = std::min(offered.find(' ', at), offered.size());
        const std::string name = offered.substr(at, end - at);
        at = end + 1;
        if (name == "offered") {
            continue;
        }
        ++count;
        EXPECT_TRUE(BOUNDED.count(name) + costly.count(name) == 1)
            << name << " is offered: name it among the bounded functions or give it a costly case";
    }
    EXPECT_EQ(count, BOUNDED.size() + costly.size());
}

// Work that no step counts (comparing two texts of 32 MB, a single
// instruction) ends at the processor-time bound.
TEST_F(LuaBudget, WorkNoStepCountsEndsAtTheProcessorTimeBound)
{
    const Outcome o = callBody(engine, "local a = string.rep('a', 2^25)\n"
                                       "local b = a:sub(1, -2) .. 'b'\n"
                                       "while true do local c = a < b end\nreturn 1, 0");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("the script ran past its budget of 5 s of processor time"),
              std::string::npos)
        << o.message;
    EXPECT_LT(o.processorSeconds, PROCESSOR_SECONDS_MAX);
}

// A stop asked for while a library function works ends the script there.
TEST_F(LuaBudget, AStopEndsALibraryCallInProgress)
{
    int asked = 0;
    engine.setStopTest([&asked] { return ++asked > 3; });
    const Outcome o =
        callBody(engine, "string.rep('a', 1500):find(string.rep('a*', 3) .. 'b') return 1, 0");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("stopped by the user"), std::string::npos) << o.message;
    EXPECT_LT(asked, 10);  // honoured at once, not after the match
}

// A finaliser would run without the instruction hook: no script gets one.
TEST_F(LuaBudget, NoScriptGetsAFinaliser)
{
    const Outcome o = callBody(engine, "local p = newproxy(true)\n"
                                       "getmetatable(p).__gc = function() while true do end end\n"
                                       "return 1, 0");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.message.find("newproxy"), std::string::npos) << o.message;
    EXPECT_TRUE(callBody(engine, "collectgarbage() return 1, 0").ok);
}

}  // namespace
