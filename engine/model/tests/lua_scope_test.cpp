// Every model call runs its script in a namespace of its own: globals do not
// outlive the call nor pass from one layer's script to another's, and the
// shared libraries cannot be changed by a script.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "LuaEngineCore.h"
#include "ekLayer.h"
#include "kovbase.h"
#include "luaTestSupport.h"
#include "nuSigma.h"

namespace {

// Each test gets its own LuaEngineCore, initialized in SetUp; a failed init stops the test before
// its body runs.
class LuaScopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.init()); }
    LuaEngineCore engine;
};

TEST_F(LuaScopeTest, AScriptsGlobalsStartFreshAtEveryCall)
{
    // The script counts its runs in the global COUNT and kov_f returns 1000 + COUNT; were globals
    // kept, the second call would see COUNT = 2 and return 1002, so 1001 on every call shows COUNT
    // starts unset each time.
    const std::string counter = "COUNT = (COUNT or 0) + 1\n"
                                "function kov_f() return 1000 + COUNT, 0 end\n";
    for (int i = 0; i < 3; ++i) {
        // Another body runs before each call, so the fresh namespace is checked after a different
        // script as well as after a repeat of the same one.
        const luatest::CallOutcome r = luatest::callBody(engine, "return 0, 0");
        ASSERT_TRUE(r.ok) << r.message;
        double value = 0, graded = 0;
        // Two result slots for kov_f's two values; the remaining MAX_OUTPUTS entries are null from
        // the aggregate initializer.
        double* out[LuaEngineCore::MAX_OUTPUTS] = {&value, &graded};
        const double* in[LuaEngineCore::MAX_INPUTS] = {};
        int status = 0;
        ASSERT_TRUE(engine.call(counter.c_str(), "kov_f", in, out, &status))
            << engine.getMessageA();
        EXPECT_EQ(value, 1001) << "call " << i;
    }
}

TEST_F(LuaScopeTest, NoScriptSeesWhatAnotherLeftBehind)
{
    const luatest::ScratchDir dir;
    // first.lua leaves the globals mu0 = 500 and helper = 7 behind, and its kov_mobility returns
    // 700 and 300.
    const auto first = dir.write("first.lua", "mu0 = mu0 or 500\n"
                                              "helper = 7\n"
                                              "function kov_mobility(z, t, T, N)\n"
                                              "  return mu0 + 200, mu0 - 200, 0\n"
                                              "end\n");
    // defaults.lua reads both of first.lua's globals: had they leaked, it would return 500 and 457
    // instead of 1400 and 450.
    const auto defaults = dir.write("defaults.lua", "mu0 = mu0 or 1400\n"
                                                    "function kov_mobility(z, t, T, N)\n"
                                                    "  return mu0, (helper or 0) + 450, 0\n"
                                                    "end\n");
    // Defines no kov_mobility, so only a function kept from an earlier script could answer the
    // call.
    const auto noFunction = dir.write("nofunction.lua", "-- names no model function\nx = 1\n");

    // Both layers report into one sigma and share one engine, so only the engine's per-call
    // namespace keeps their scripts apart.
    nuSigma sigma;
    ekLayer layer1{&sigma};
    ekLayer layer2{&sigma};
    layer1.setLuaEngine(&engine);
    layer2.setLuaEngine(&engine);
    double mobn = 0, mobp = 0;

    ASSERT_TRUE(layer1.updateMobilityScript(first.wstring().c_str(), true));
    ASSERT_TRUE(layer1.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    // 500 + 200 = 700 and 500 - 200 = 300.
    EXPECT_EQ(mobn, 700);
    EXPECT_EQ(mobp, 300);

    // The second layer's idiom takes its own default, not the first's value.
    ASSERT_TRUE(layer2.updateMobilityScript(defaults.wstring().c_str(), true));
    ASSERT_TRUE(layer2.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    // mu0 takes this script's own default 1400, and helper is nil, so (nil or 0) + 450 = 450.
    EXPECT_EQ(mobn, 1400);
    EXPECT_EQ(mobp, 450);

    // A script without the function is refused, as it is on its own, and
    // does not run the first layer's function.
    ASSERT_TRUE(layer2.updateMobilityScript(noFunction.wstring().c_str(), true));
    // Both earlier scripts defined kov_mobility as a global; a kept global would let this call
    // succeed.
    EXPECT_FALSE(layer2.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    EXPECT_NE(std::wstring(sigma.message).find(L"function not found"), std::wstring::npos)
        << sigma.message;
}

TEST_F(LuaScopeTest, AResultThatIsNoNumberIsNamedWithItsFunctionValueAndLayer)
{
    const luatest::ScratchDir dir;
    const auto script = dir.write("wrong.lua", "function kov_mobility(z, t, T, N)\n"
                                               "  return 1350, 'fast', 0\n"
                                               "end\n");
    nuSigma sigma;
    ekLayer layer{&sigma};
    layer.setLuaEngine(&engine);
    double mobn = 0, mobp = 0;
    ASSERT_TRUE(layer.updateMobilityScript(script.wstring().c_str(), true));
    EXPECT_FALSE(layer.updateMobilityLua(0.0, 0.01, 1.0, &mobn, &mobp));
    const std::wstring message = sigma.message;
    // Each part is searched for separately: the sentence naming model, function, value and result
    // position, then the " in [" marker and the script's file name, so text between them may vary.
    for (const wchar_t* part :
         {L"mobility model: invalid returned value: kov_mobility returned the text \"fast\" as its "
          L"result 2, where a number is expected",
          L" in [", L"wrong.lua"}) {
        EXPECT_NE(message.find(part), std::wstring::npos) << kov_toUtf8(message);
    }
}

// The shared tables a script reaches, listed from the engine's own globals.
std::vector<std::string> sharedLibraries(lua_State* L)
{
    // Walks the engine state's own global table (LUA_GLOBALSINDEX, as in Lua 5.1 and LuaJIT), not
    // a script's namespace, so it lists what every script shares.
    std::vector<std::string> names;
    // A nil key starts lua_next; each round leaves the key at -2 and the value at -1.
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // The string type check comes before lua_tostring because lua_tostring converts a number
        // key in place, which would upset lua_next; _G is the global table itself, not a library.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
            std::string(lua_tostring(L, -2)) != "_G") {
            names.emplace_back(lua_tostring(L, -2));
        }
        // Pops the value only; the key stays for the next lua_next, which pops it when it returns
        // 0, leaving the stack as it was.
        lua_pop(L, 1);
    }
    return names;
}

// Ways of writing into a table; LIB stands for the library's name and KEY
// for one of its functions.
const char* const WRITES[] = {
    "LIB.kovra_added = 1",
    "LIB.KEY = nil",
    "LIB.KEY = function() return 0 end",
    "rawset(LIB, 'KEY', 1)",
    "rawset(LIB, 'kovra_added', 1)",
    "table.insert(LIB, 1)",
    "table.insert(LIB, 1, 1)",
    "table.remove(LIB, 1)",
    "table.sort(LIB)",
    "setmetatable(LIB, {})",
    "setfenv(LIB.KEY, {})",
    "getmetatable('').__index = {}",
    "getmetatable('').__index.KEY = nil",
    "rawset(getmetatable(''), '__index', {})",
    "setfenv(0, {})",
    "getfenv(0).LIB = nil",
    "rawset(getfenv(0), 'LIB', nil)",
    "setfenv(abs, {})",
    "getfenv(LIB.KEY).LIB = nil",
};

// Replaces each occurrence from left to right; for example replaceAll("LIB.KEY", "LIB", "math")
// gives "math.KEY".
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains from is not
        // replaced again and the loop ends.
        at += to.size();
    }
    return text;
}

TEST_F(LuaScopeTest, NoScriptChangesTheSharedLibraries)
{
    const std::vector<std::string> libraries = sharedLibraries(engine.getState());
    ASSERT_GE(libraries.size(), 4u);
    for (const std::string& library : libraries) {
        // How many entries pairs walks, before and after every write; and a
        // check that the library, the short names and the string methods
        // still work.
        const std::string count =
            "local n = 0 for k, v in pairs(" + library + ") do n = n + 1 end return n, 0";
        const luatest::CallOutcome before = luatest::callBody(engine, count);
        ASSERT_TRUE(before.ok) << before.message;
        // The writes and the check rely on next(library) giving a key; an empty table would leave
        // key nil.
        ASSERT_GT(before.value, 0) << library;
        for (const char* write : WRITES) {
            // KEY is the first entry next gives.
            std::string chunk = "local key = next(" + library + ")\n" +
                                replaceAll(replaceAll(write, "LIB", library), "KEY", "__KEY__");
            // The marker after a dot becomes an index by the local key: for math,
            // "setfenv(LIB.KEY, {})" becomes "setfenv(math[key], {})".
            chunk = replaceAll(chunk, ".__KEY__", "[key]");
            // A quoted marker becomes the variable: "rawset(LIB, 'KEY', 1)" becomes "rawset(math,
            // key, 1)".
            chunk = replaceAll(chunk, "'__KEY__'", "key");
            // pcall keeps a refused write from ending the call, and the outcome is not checked:
            // refusal or silent success both pass, as only the shared state afterwards is tested.
            luatest::callBody(engine, "pcall(function()\n" + chunk + "\nend)\nreturn 0, 0");
            const luatest::CallOutcome after = luatest::callBody(engine, count);
            EXPECT_TRUE(after.ok) << library << ": " << write << ": " << after.message;
            // The same entry count as before: the write added, removed or cleared nothing.
            EXPECT_EQ(after.value, before.value) << library << ": " << write;
            // abs(-2) = 2, #('AB') = 2 through the string methods, and select('#', next(library))
            // = 2 for a key and its value: 6 unless a short name, the string methods or the
            // library were broken.
            const luatest::CallOutcome check =
                luatest::callBody(engine, "return abs(-2) + #(('ab'):upper()) + select('#', next(" +
                                              library + ")), 0");
            EXPECT_TRUE(check.ok) << library << ": " << write << ": " << check.message;
            EXPECT_EQ(check.value, 6) << library << ": " << write;
        }
    }
}

// Reading a library through its view reads the library itself, by
// every way a script reads a table.
TEST_F(LuaScopeTest, ALibraryReadsAsItself)
{
    // Each read yields 4 by another route: sqrt(16), #('abab') found through pairs, 4 for a string
    // key from next, ('xxxx'):len(), and the four characters "   1" from '%4d'.
    const char* const reads[] = {
        "return math.sqrt(16), 0",
        "return rawget(math, 'sqrt')(16), 0",
        "return math['sqrt'](16), 0",
        "local n = 0 for k, v in pairs(string) do if k == 'rep' then n = #v('ab', 2) end end "
        "return n, 0",
        "local k, v = next(bit) return type(k) == 'string' and 4 or 0, 0",
        "return ('x'):rep(4):len(), 0",
        "return #string.format('%4d', 1), 0",
    };
    for (const char* read : reads) {
        const luatest::CallOutcome r = luatest::callBody(engine, read);
        EXPECT_TRUE(r.ok) << read << ": " << r.message;
        EXPECT_EQ(r.value, 4) << read;
    }
}

TEST_F(LuaScopeTest, WritesIntoALibraryAreRefusedWithAMessage)
{
    // Unlike the pcall-wrapped writes, this write is unprotected, so its refusal ends the call
    // with an error instead of passing unseen.
    const luatest::CallOutcome r = luatest::callBody(engine, "math.pi = 3\nreturn 0, 0");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("read-only"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("at line 2"), std::string::npos) << r.message;
}

TEST_F(LuaScopeTest, AModuleRunsAfreshInEveryCall)
{
    const luatest::ScratchDir dir;
    // The module counts loads in the global calls and bumps its own M.n; bump returns M.n + 10 *
    // calls, so a module kept between calls would give 12, and kept globals 21, instead of 11.
    dir.write("kovra_counter.lua", "calls = (calls or 0) + 1\n"
                                   "local M = {n = 0}\n"
                                   "function M.bump() M.n = M.n + 1 return M.n + 10 * calls end\n"
                                   "return M\n");
    // Adds the scratch folder to where require looks for modules.
    ASSERT_TRUE(engine.addPackagePath(dir.path().string().c_str()));
    // Two requires in one call must give the same table: within a call the module loads once.
    const std::string body = "local c = require('kovra_counter')\n"
                             "local again = require('kovra_counter')\n"
                             "assert(c == again)\n"
                             "return c.bump(), 0";
    for (int i = 0; i < 3; ++i) {
        const luatest::CallOutcome r = luatest::callBody(engine, body);
        ASSERT_TRUE(r.ok) << r.message;
        // calls = 1 and M.n = 1: 1 + 10 * 1 = 11 on every call.
        EXPECT_EQ(r.value, 11) << "call " << i;
    }
    // The module is read once per run, as a script is: a change of the
    // file during the run does not reach its calls.
    dir.write("kovra_counter.lua", "return {bump = function() return -5 end}\n");
    // The rewritten file would make bump return -5.
    const luatest::CallOutcome kept = luatest::callBody(engine, body);
    ASSERT_TRUE(kept.ok) << kept.message;
    EXPECT_EQ(kept.value, 11);
    // The module's globals are the requiring script's, as in Lua, and
    // start fresh with its call.
    for (int i = 0; i < 2; ++i) {
        // The module writes calls into the requiring script's namespace, so it reads 1 each call,
        // neither -1 for unset nor a growing count.
        const luatest::CallOutcome r =
            luatest::callBody(engine, "require('kovra_counter') return calls or -1, 0");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.value, 1);
    }
}

TEST_F(LuaScopeTest, AModuleSavedAsUtf16IsRefusedAsUtf16)
{
    const luatest::ScratchDir dir;
    const std::string text = "return {n = 1}\n";
    // FF FE is the UTF-16 little-endian byte order mark; each ASCII character followed by a zero
    // byte is its UTF-16LE form.
    std::string wide = "\xFF\xFE";
    for (const char c : text) {
        // Appending '\0' as a char keeps the zero byte in the std::string.
        wide += std::string(1, c) + '\0';
    }
    dir.write("kovra_wide.lua", wide);
    ASSERT_TRUE(engine.addPackagePath(dir.path().string().c_str()));
    const luatest::CallOutcome r = luatest::callBody(engine, "return require('kovra_wide').n, 0");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("UTF-16"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("kovra_wide.lua"), std::string::npos) << r.message;
}

TEST_F(LuaScopeTest, GetfenvGivesTheScriptsOwnNamespace)
{
    // getfenv at level 0, at level 1 and of a library function all give the script's own _G;
    // a.mine is 5 and tostring(true) is "true", 4 characters, so 9.
    const luatest::CallOutcome r =
        luatest::callBody(engine, "mine = 5\n"
                                  "local a, b, c = getfenv(0), getfenv(1), getfenv(math.sqrt)\n"
                                  "assert(a == _G and b == _G and c == _G)\n"
                                  "return a.mine + #tostring(a.math ~= nil), 0");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.value, 9);
}

}  // namespace
