// The library functions model scripts are offered, each with what its work
// costs: free (a bounded amount), charged before the call from its
// arguments, or replaced by one of our own that charges as it works. A
// function of the opened libraries that is not in the table is not offered,
// so a new function of a later LuaJIT cannot slip past the budget.
#include "LuaEngineCore.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "LuaLibrary.h"

namespace {

enum class Offer { Free, Charged };

struct OfferedFunction {
    const char* library;  // null: a global
    const char* name;
    Offer offer;
    lua_CFunction cost;  // Charged: charges the cost from the call's arguments
};

constexpr long long BYTES_PER_STEP = LuaEngineCore::BYTES_PER_STEP;
// A line on the console costs its reader far more than a step.
constexpr long long PRINT_CALL_STEPS = 100;
// An element of a table read and joined (concat).
constexpr long long ELEMENT_STEPS = 5;
// More results than this a library function refuses at once ("too many
// results to unpack", "string slice too long"): no work to charge.
constexpr double RESULTS_MAX = LUAI_MAXCSTACK;

long long bytesToSteps(double bytes)
{
    const double steps = bytes / static_cast<double>(BYTES_PER_STEP);
    return steps >= 1e18 ? static_cast<long long>(1e18) : static_cast<long long>(steps);
}

long long countToSteps(double count)
{
    if (!(count > 0.0)) {
        return 0;
    }
    return count >= 1e18 ? static_cast<long long>(1e18) : static_cast<long long>(count);
}

// The length of a text argument, without converting anything; 0 otherwise.
double textLength(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING ? static_cast<double>(lua_objlen(L, index)) : 0.0;
}

// An integer argument as the library takes it, or fallback when absent or
// not a number (the library then refuses the call itself).
double integerArgument(lua_State* L, int index, double fallback)
{
    if (lua_isnoneornil(L, index) || !lua_isnumber(L, index)) {
        return fallback;
    }
    return kov_luaInteger(lua_tonumber(L, index));
}

// A position in a text of length len as string.sub and byte count it:
// negative from the end.
double textPosition(double position, double len)
{
    return position < 0 ? len + position + 1 : position;
}

int charge(lua_State* L, long long steps)
{
    LuaEngineCore::charge(L, steps);
    return 0;
}

int costPerArgument(lua_State* L) { return charge(L, lua_gettop(L)); }

int costPrint(lua_State* L)
{
    double bytes = 0;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        bytes += textLength(L, i);
    }
    return charge(L, PRINT_CALL_STEPS + countToSteps(bytes));
}

int costFirstText(lua_State* L) { return charge(L, 1 + bytesToSteps(textLength(L, 1))); }

int costUnpack(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    const double first = integerArgument(L, 2, 1);
    const double last = integerArgument(L, 3, static_cast<double>(lua_objlen(L, 1)));
    const double count = last - first + 1;
    return charge(L, count < RESULTS_MAX ? countToSteps(count) : 0);
}

int costCollectGarbage(lua_State* L)
{
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
    if (lua_isnoneornil(L, 1) || std::strcmp(option, "collect") == 0 ||
        std::strcmp(option, "step") == 0) {
        // A collection walks the whole state.
        const double bytes = lua_gc(L, LUA_GCCOUNT, 0) * 1024.0 + lua_gc(L, LUA_GCCOUNTB, 0);
        return charge(L, bytesToSteps(bytes));
    }
    return 0;
}

int costByte(lua_State* L)
{
    const double len = textLength(L, 1);
    const double first = std::max(1.0, textPosition(integerArgument(L, 2, 1), len));
    const double last =
        std::min(len, textPosition(integerArgument(L, 3, integerArgument(L, 2, 1)), len));
    const double count = last - first + 1;
    return charge(L, count < RESULTS_MAX ? countToSteps(count) : 0);
}

int costSub(lua_State* L)
{
    const double len = textLength(L, 1);
    const double first = std::max(1.0, textPosition(integerArgument(L, 2, 1), len));
    const double last = std::min(len, textPosition(integerArgument(L, 3, -1), len));
    return charge(L, 1 + bytesToSteps(std::max(0.0, last - first + 1)));
}

int costFormat(lua_State* L)
{
    // Each text is read and may be written twice over (%q).
    double bytes = textLength(L, 1);
    for (int i = 2; i <= lua_gettop(L); ++i) {
        bytes += 2 * textLength(L, i);
    }
    return charge(L, 1 + bytesToSteps(bytes));
}

int costRep(lua_State* L)
{
    const double count = integerArgument(L, 2, 0);
    const double piece = textLength(L, 1) + textLength(L, 3);
    if (count <= 0 || piece <= 0) {
        return 0;  // an empty result, made at once
    }
    const double bytes = count * piece;
    if (bytes > static_cast<double>(LuaEngineCore::MEMORY_CEILING)) {
        return 0;  // refused for its memory before any work
    }
    const double perPiece = textLength(L, 3) > 0 ? 2 : 1;
    return charge(L, countToSteps(count * perPiece) + bytesToSteps(bytes));
}

int costConcat(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    const double separator = textLength(L, 2);
    const double first = integerArgument(L, 3, 1);
    const double last = integerArgument(L, 4, static_cast<double>(lua_objlen(L, 1)));
    // The elements up to the first that is no text or number, where the
    // library stops with its error.
    double bytes = 0;
    long long elements = 0;
    for (double i = first; i <= last; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        const int type = lua_type(L, -1);
        bytes += (type == LUA_TSTRING ? textLength(L, -1) : 24.0) + separator;
        lua_pop(L, 1);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) {
            break;
        }
        if (++elements % 1024 == 0) {
            charge(L, 1024 * ELEMENT_STEPS);
        }
    }
    return charge(L, (elements % 1024) * ELEMENT_STEPS + bytesToSteps(bytes));
}

// The smallest position LuaJIT's table functions may take a number for:
// most of them keep the low 32 bits of its integer, table.insert turns a
// number beyond 32 bits into the smallest integer and moves every element
// down to it (2^31 of them, whatever the table). Charged as the larger work.
double lowestPosition(lua_State* L, int index, double fallback)
{
    const double kept = integerArgument(L, index, fallback);
    if (lua_isnoneornil(L, index) || !lua_isnumber(L, index)) {
        return kept;
    }
    const double value = lua_tonumber(L, index);
    const bool within = value > -2147483649.0 && value < 2147483648.0;
    return within ? kept : std::min(kept, -2147483648.0);
}

int costInsert(lua_State* L)
{
    kov_luaRefuseReadOnly(L, 1);
    if (lua_gettop(L) != 3 || lua_type(L, 1) != LUA_TTABLE) {
        return charge(L, 1);
    }
    const double length = static_cast<double>(lua_objlen(L, 1));
    return charge(L, 1 + countToSteps(length - lowestPosition(L, 2, length + 1) + 1));
}

int costRemove(lua_State* L)
{
    kov_luaRefuseReadOnly(L, 1);
    if (lua_type(L, 1) != LUA_TTABLE) {
        return charge(L, 1);
    }
    // Only a position within the table moves the elements behind it.
    const double length = static_cast<double>(lua_objlen(L, 1));
    const double position = integerArgument(L, 2, length);
    const bool within = position >= 1 && position <= length;
    return charge(L, 1 + (within ? countToSteps(length - position) : 0));
}

int costMove(lua_State* L)
{
    kov_luaRefuseReadOnly(L, 1);
    kov_luaRefuseReadOnly(L, 5);  // the destination, when given
    return charge(L, 1 + countToSteps(integerArgument(L, 3, 0) - lowestPosition(L, 2, 1) + 1));
}

// string.find, match, gmatch and gsub and table.sort, foreach, foreachi and
// maxn are our own (LuaLibrary.h); pcall, xpcall and require the sandbox's.
const OfferedFunction OFFERED[] = {
    // Base functions.
    {nullptr, "assert", Offer::Free, nullptr},
    {nullptr, "collectgarbage", Offer::Charged, costCollectGarbage},
    {nullptr, "error", Offer::Free, nullptr},
    {nullptr, "getfenv", Offer::Free, nullptr},
    {nullptr, "getmetatable", Offer::Free, nullptr},
    {nullptr, "ipairs", Offer::Free, nullptr},
    {nullptr, "next", Offer::Free, nullptr},
    {nullptr, "pairs", Offer::Free, nullptr},
    {nullptr, "print", Offer::Charged, costPrint},
    {nullptr, "rawequal", Offer::Free, nullptr},
    {nullptr, "rawget", Offer::Free, nullptr},
    {nullptr, "rawset", Offer::Free, nullptr},
    {nullptr, "select", Offer::Charged, costPerArgument},
    {nullptr, "setfenv", Offer::Free, nullptr},
    {nullptr, "setmetatable", Offer::Free, nullptr},
    {nullptr, "tonumber", Offer::Charged, costFirstText},
    {nullptr, "tostring", Offer::Free, nullptr},
    {nullptr, "type", Offer::Free, nullptr},
    {nullptr, "unpack", Offer::Charged, costUnpack},
    // string
    {LUA_STRLIBNAME, "byte", Offer::Charged, costByte},
    {LUA_STRLIBNAME, "char", Offer::Charged, costPerArgument},
    {LUA_STRLIBNAME, "format", Offer::Charged, costFormat},
    {LUA_STRLIBNAME, "len", Offer::Free, nullptr},
    {LUA_STRLIBNAME, "lower", Offer::Charged, costFirstText},
    {LUA_STRLIBNAME, "rep", Offer::Charged, costRep},
    {LUA_STRLIBNAME, "reverse", Offer::Charged, costFirstText},
    {LUA_STRLIBNAME, "sub", Offer::Charged, costSub},
    {LUA_STRLIBNAME, "upper", Offer::Charged, costFirstText},
    // table
    {LUA_TABLIBNAME, "concat", Offer::Charged, costConcat},
    {LUA_TABLIBNAME, "getn", Offer::Free, nullptr},
    {LUA_TABLIBNAME, "insert", Offer::Charged, costInsert},
    {LUA_TABLIBNAME, "move", Offer::Charged, costMove},
    {LUA_TABLIBNAME, "remove", Offer::Charged, costRemove},
    // math: each on a number or two, but max and min take any number
    {LUA_MATHLIBNAME, "abs", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "acos", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "asin", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "atan", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "atan2", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "ceil", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "cos", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "cosh", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "deg", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "exp", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "floor", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "fmod", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "frexp", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "ldexp", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "log", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "log10", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "max", Offer::Charged, costPerArgument},
    {LUA_MATHLIBNAME, "min", Offer::Charged, costPerArgument},
    {LUA_MATHLIBNAME, "modf", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "pow", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "rad", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "random", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "randomseed", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "sin", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "sinh", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "sqrt", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "tan", Offer::Free, nullptr},
    {LUA_MATHLIBNAME, "tanh", Offer::Free, nullptr},
    // bit: band, bor and bxor take any number of arguments
    {LUA_BITLIBNAME, "arshift", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "band", Offer::Charged, costPerArgument},
    {LUA_BITLIBNAME, "bnot", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "bor", Offer::Charged, costPerArgument},
    {LUA_BITLIBNAME, "bswap", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "bxor", Offer::Charged, costPerArgument},
    {LUA_BITLIBNAME, "lshift", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "rol", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "ror", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "rshift", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "tobit", Offer::Free, nullptr},
    {LUA_BITLIBNAME, "tohex", Offer::Free, nullptr},
};

// The libraries a script sees, besides the base functions.
const char* const LIBRARIES[] = {LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME, LUA_BITLIBNAME};

// Wraps a library function so that its cost is charged first; the tail
// call keeps the library's own messages, which name the function and the
// script's line.
constexpr const char* CHARGED_WRAPPER = "local charge, f = ...\n"
                                        "return function(...) charge(...) return f(...) end\n";

bool isOffered(const char* library, const std::string& name)
{
    return std::any_of(std::begin(OFFERED), std::end(OFFERED), [&](const OfferedFunction& f) {
        const bool sameLibrary = (library == nullptr) == (f.library == nullptr) &&
                                 (library == nullptr || std::strcmp(library, f.library) == 0);
        return sameLibrary && name == f.name;
    });
}

bool isLibraryName(const std::string& name)
{
    return std::any_of(std::begin(LIBRARIES), std::end(LIBRARIES),
                       [&](const char* library) { return name == library; });
}

// Pushes the table of a library, or the globals for null.
void pushLibrary(lua_State* L, const char* library)
{
    if (library == nullptr) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    } else {
        lua_getfield(L, LUA_GLOBALSINDEX, library);
    }
}

// Removes what the table on top offers beyond the table of offered
// functions: every function not listed and, among the globals, everything
// that is neither a listed function nor a library (_G and _VERSION stay).
void removeUnlisted(lua_State* L, const char* library)
{
    std::vector<std::string> unlisted;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string name = lua_tostring(L, -2);
            const bool function = lua_isfunction(L, -1);
            const bool keptGlobal = library == nullptr && !function &&
                                    (isLibraryName(name) || name == "_G" || name == "_VERSION");
            if ((function && !isOffered(library, name)) ||
                (library == nullptr && !function && !keptGlobal)) {
                unlisted.push_back(name);
            }
        }
        lua_pop(L, 1);
    }
    for (const std::string& name : unlisted) {
        lua_pushnil(L);
        lua_setfield(L, -2, name.c_str());
    }
}

}  // namespace

bool LuaEngineCore::offerKnownFunctions()
{
    pushLibrary(L, nullptr);
    removeUnlisted(L, nullptr);
    lua_pop(L, 1);
    for (const char* library : LIBRARIES) {
        pushLibrary(L, library);
        removeUnlisted(L, library);
        lua_pop(L, 1);
    }

    if (luaL_loadbuffer(L, CHARGED_WRAPPER, std::strlen(CHARGED_WRAPPER), "=wrapper") != 0) {
        return false;
    }
    for (const OfferedFunction& f : OFFERED) {
        if (f.offer != Offer::Charged) {
            continue;
        }
        pushLibrary(L, f.library);
        lua_pushvalue(L, -2);  // the wrapper's chunk
        lua_pushcfunction(L, f.cost);
        lua_getfield(L, -3, f.name);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            lua_pop(L, 3);
            return false;
        }
        lua_setfield(L, -2, f.name);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);  // the chunk

    // Our own, in place of the library's.
    for (const auto& [library, functions] : {std::pair{LUA_STRLIBNAME, kov_luaPatternFunctions()},
                                             std::pair{LUA_TABLIBNAME, kov_luaTableFunctions()}}) {
        pushLibrary(L, library);
        for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        lua_pop(L, 1);
    }
    return true;
}
