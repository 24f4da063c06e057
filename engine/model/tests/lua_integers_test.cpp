// Every library function a model script is offered answers extreme
// arguments (0, -1, 2^31-1, 2^31, 2^53, 1e10, -1e10, infinities, NaN, huge
// negatives) as plain LuaJIT does: the same results, the same changes to a
// table argument, the same errors. The functions are listed from the
// sandbox's own globals; the reference is a plain LuaJIT state with all
// its libraries.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "LuaEngineCore.h"
#include "caseName.h"

namespace {

// Functions whose answer is not a function of their arguments (random
// numbers, the collector's figures, console output) or that the sandbox
// gives on purpose another meaning (require finds modules only beside the
// device; getfenv and setfenv never hand out or change the shared
// globals).
// A string's metatable is shown as a read-only view (getmetatable).
const std::set<std::string> NOT_COMPARED = {
    "math.random", "math.randomseed", "collectgarbage", "print",
    "require",     "getfenv",         "setfenv",        "getmetatable",
};

const char* const EXTREMES[] = {
    "0",    "-1",    "2^31-1", "2^31", "-2^31", "2^53",
    "1e10", "-1e10", "1/0",    "-1/0", "0/0",   "-2^63-2^20",
};

// Argument lists into which one extreme is put: a text, a table, numbers,
// and texts with patterns that match (a found piece, the empty pattern, a
// position capture, a replacement), so that a start position or a count
// of replacements is seen at work.
const char* const BASES[] = {"'aaa', 2, 3, 4",      "T, 2, 3, 'v'", "2, 3, 4, 5",
                             "'abc', 'c', 1, true", "'abc', '', 1", "'abc', '()', 1",
                             "'abc', 'b', 'x', 1"};

// Shows the results (or the error) and the table T afterwards.
const char* const SHOW =
    "local function one(v)\n"
    "  if type(v) == 'number' then return string.format('%.17g', v) end\n"
    "  if type(v) == 'string' then\n"
    "    return #v < 64 and (v:gsub('0x%x+', 'ADDRESS')) or ('#' .. #v)\n"
    "  end\n"
    "  if type(v) == 'table' then\n"
    "    local keys = {}\n"
    "    for k in next, v do keys[#keys + 1] = k end\n"
    "    if #keys > 16 then return 'table of ' .. #keys end\n"
    "    local parts = {}\n"
    "    for i = 1, #keys do\n"
    "      local e = v[keys[i]]\n"
    "      parts[i] = tostring(keys[i]) .. '=' .. (type(e) == 'table' and 'table' or tostring(e))\n"
    "    end\n"
    "    local sorted = {}\n"
    "    for i = 1, #parts do\n"
    "      local p, at = parts[i], #sorted + 1\n"
    "      for j = 1, #sorted do if p < sorted[j] then at = j break end end\n"
    "      for j = #sorted, at, -1 do sorted[j + 1] = sorted[j] end\n"
    "      sorted[at] = p\n"
    "    end\n"
    "    return '{' .. table.concat(sorted, ',') .. '}'\n"
    "  end\n"
    "  return type(v)\n"
    "end\n"
    "local function show(ok, ...)\n"
    "  local t = {tostring(ok)}\n"
    "  for i = 1, select('#', ...) do t[#t + 1] = one((select(i, ...))) end\n"
    "  return table.concat(t, ' ')\n"
    "end\n";

// The chunk of one case: calls F with ARGS and returns the text.
std::string caseChunk(const std::string& function, const std::string& args)
{
    return std::string(SHOW) + "local T = {1, 2, 3}\n" + "local r = show(pcall(" + function + ", " +
           args + "))\n" + "return r .. ' | T ' .. one(T)\n";
}

// The offered functions, from the sandbox's globals and libraries.
std::vector<std::string> offeredFunctions(lua_State* L)
{
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string name = lua_tostring(L, -2);
            if (lua_isfunction(L, -1)) {
                names.push_back(name);
            } else if (lua_istable(L, -1) && name != "_G") {
                // A library's view shows its entries through its metatable.
                lua_getmetatable(L, -1);
                lua_getfield(L, -1, "__index");
                lua_pushnil(L);
                while (lua_next(L, -2) != 0) {
                    if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                        names.push_back(name + "." + lua_tostring(L, -2));
                    }
                    lua_pop(L, 1);
                }
                lua_pop(L, 2);
            }
        }
        lua_pop(L, 1);
    }
    return names;
}

// A plain state whose memory is capped, so that a reference call asking
// for gigabytes fails at once instead of taking the machine.
struct Reference {
    static constexpr size_t CEILING = 64u * 1024u * 1024u;
    size_t used = 0;
    lua_State* L = nullptr;

    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize)
    {
        auto* r = static_cast<Reference*>(self);
        if (newSize == 0) {
            std::free(block);
            r->used -= oldSize;
            return nullptr;
        }
        if (newSize > oldSize && r->used + (newSize - oldSize) > CEILING) {
            return nullptr;
        }
        void* moved = std::realloc(block, newSize);
        if (moved != nullptr) {
            r->used = r->used - oldSize + newSize;
        }
        return moved;
    }

    Reference()
    {
        L = lua_newstate(&Reference::allocate, this);
        luaL_openlibs(L);
    }
    ~Reference() { lua_close(L); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    std::string run(const std::string& chunk)
    {
        std::string out;
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=script") != 0 ||
            lua_pcall(L, 0, 1, 0) != 0) {
            out = std::string("driver failed: ") + lua_tostring(L, -1);
        } else {
            out = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return out;
    }
};

// The script of a case: the chunk as a function's body, whose text comes
// back through an error, the one text the engine passes on ("R::" keeps
// the engine from reading a line number out of it). Both sides run it
// alike, so a position in a message (error's level) is the same.
std::string caseScript(const std::string& chunk)
{
    return "function kov_f()\n" + chunk + "\nend\n" +
           "function kov_text() error('R::' .. kov_f(), 0) end\n";
}

std::string referenceRun(Reference& reference, const std::string& chunk)
{
    const std::string text =
        reference.run(caseScript(chunk) + "local ok, e = pcall(kov_text) return tostring(e)\n");
    return text.rfind("R::", 0) == 0 ? text.substr(3) : "call failed: " + text;
}

std::string sandboxRun(LuaEngineCore& engine, const std::string& chunk)
{
    const std::string script = caseScript(chunk);
    double a = 0, b = 0;
    double* out[LuaEngineCore::MAX_OUTPUTS] = {&a, &b};
    const double* in[LuaEngineCore::MAX_INPUTS] = {};
    int status = 0;
    engine.call(script.c_str(), "kov_text", in, out, &status);
    const std::string message = engine.getMessageA();
    return message.rfind("R::", 0) == 0 ? message.substr(3) : "call failed: " + message;
}

// An answer that says only that a bound was met: the reference's memory
// cap or the sandbox's budget, which meet different calls.
bool boundMet(const std::string& text)
{
    return text.find("not enough memory") != std::string::npos ||
           text.find("budget") != std::string::npos ||
           text.find("memory ceiling") != std::string::npos ||
           text.find("ran past") != std::string::npos;
}

class LuaIntegers : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaIntegers, ExtremeArgumentsAnswerAsLuaJIT)
{
    const std::string function = GetParam();
    LuaEngineCore engine;
    ASSERT_TRUE(engine.init());
    Reference reference;
    for (const char* base : BASES) {
        std::vector<std::string> parts;
        std::string text = base;
        for (size_t at = 0;;) {
            const size_t comma = text.find(", ", at);
            parts.push_back(text.substr(at, comma == std::string::npos ? comma : comma - at));
            if (comma == std::string::npos) {
                break;
            }
            at = comma + 2;
        }
        for (size_t count = 1; count <= parts.size(); ++count) {
            for (size_t position = 0; position < count; ++position) {
                for (const char* extreme : EXTREMES) {
                    std::string args;
                    for (size_t i = 0; i < count; ++i) {
                        args += (i ? ", " : "") + (i == position ? std::string(extreme) : parts[i]);
                    }
                    const std::string chunk = caseChunk(function, args);
                    // A call the sandbox's budget ends may keep plain
                    // LuaJIT busy for minutes: it is not asked.
                    const std::string ours = sandboxRun(engine, chunk);
                    if (boundMet(ours)) {
                        continue;
                    }
                    const std::string theirs = referenceRun(reference, chunk);
                    if (boundMet(theirs)) {
                        continue;
                    }
                    EXPECT_EQ(ours, theirs) << function << "(" << args << ")";
                }
            }
        }
    }
}

// Whether plain LuaJIT has the function (the short math names, abs or
// sin, are the sandbox's own Lua functions over math.abs and math.sin,
// which are compared themselves).
bool inPlainLuaJIT(Reference& reference, const std::string& name)
{
    return reference.run("return tostring(type(" + name + ") == 'function')") == "true";
}

std::vector<std::string> comparedFunctions()
{
    LuaEngineCore engine;
    engine.init();
    Reference reference;
    std::vector<std::string> names;
    for (const std::string& name : offeredFunctions(engine.getState())) {
        if (NOT_COMPARED.count(name) == 0 && inPlainLuaJIT(reference, name)) {
            names.push_back(name);
        }
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Offered, LuaIntegers, ::testing::ValuesIn(comparedFunctions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return caseName(info.param);
                         });

// table.sort over tables and comparators that break its rules: the same
// order, the same "invalid order function for sorting", the same names in
// "attempt to compare nil with number", the same table left behind.
TEST(LuaSortAsLuaJIT, OrdersComparatorsAndHolesAnswerAsLuaJIT)
{
    const char* const tables[] = {
        "{3, 1, 2}",
        "{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}",
        "{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11}",
        "{3, nil, 2, 1}",
        "{1, 2, nil, 4, 5, 6, 7}",
        "{3, 1, 'x', 2}",
        "{'b', 'a', 'c', 'B', 'A'}",
        "{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}",
        "{2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3, 6}",
        "{0/0, 1, 0/0, 2, 3}",
        "{}",
        "{1}",
    };
    const char* const comparators[] = {
        "",
        ", function(a, b) return a <= b end",
        ", function(a, b) return a >= b end",
        ", function(a, b) return true end",
        ", function(a, b) return false end",
        ", function(a, b) return a > b end",
        ", function(a, b) return (a * 7) % 5 < (b * 3) % 5 end",
        ", 1",
    };
    LuaEngineCore engine;
    ASSERT_TRUE(engine.init());
    Reference reference;
    for (const char* table : tables) {
        for (const char* comparator : comparators) {
            const std::string chunk = std::string(SHOW) + "local T = " + table + "\n" +
                                      "local r = show(pcall(table.sort, T" + comparator + "))\n" +
                                      "return r .. ' | T ' .. one(T)\n";
            const std::string ours = sandboxRun(engine, chunk);
            const std::string theirs = referenceRun(reference, chunk);
            EXPECT_EQ(ours, theirs) << "table.sort(" << table << comparator << ")";
        }
    }
}

TEST(LuaIntegersList, EveryLibraryIsAmongTheComparedFunctions)
{
    const std::vector<std::string> names = comparedFunctions();
    for (const char* library : {"string.", "table.", "math.", "bit."}) {
        size_t count = 0;
        for (const std::string& name : names) {
            count += name.rfind(library, 0) == 0 ? 1 : 0;
        }
        EXPECT_GE(count, 4u) << library;
    }
}

}  // namespace
