// table.sort, foreach, foreachi and maxn of the model scripts: each
// comparison or element is charged to the running script's budget, and the
// sort is a heap sort, whose n log n comparisons no order of the elements
// and no comparator can turn into n squared.
#include <lua.hpp>

#include <algorithm>

#include "LuaEngineCore.h"
#include "LuaLibrary.h"

namespace {

// Steps charged between two looks at the budget.
constexpr long long CHARGE_EVERY = 256;
// Steps of each piece of work, so that a step takes about as long as an
// instruction of the interpreter: a call of the function given (a library
// function runs no instruction), an entry walked with next, a comparison.
constexpr long long CALL_STEPS = 20;
constexpr long long ENTRY_STEPS = 5;
constexpr long long COMPARISON_STEPS = 8;
constexpr long long SWAP_STEPS = 4;

// Steps of work not yet charged, handed over in batches.
class Meter {
public:
    explicit Meter(lua_State* state) : L(state) {}
    void add(long long steps)
    {
        due += steps;
        if (due >= CHARGE_EVERY) {
            flush();
        }
    }
    void flush()
    {
        const long long steps = due;
        due = 0;
        LuaEngineCore::charge(L, steps);
    }

private:
    lua_State* L;
    long long due = 0;
};

long long stringLength(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING ? static_cast<long long>(lua_objlen(L, index)) : 0;
}

// The sort of table 1 (comparator at 2, or none), elements 1..n.
class HeapSort {
public:
    HeapSort(lua_State* state, bool withComparator)
        : L(state), comparator(withComparator), meter(state)
    {
    }

    void sort(int n)
    {
        for (int start = n / 2; start >= 1; --start) {
            siftDown(start, n);
        }
        for (int end = n; end > 1; --end) {
            swap(1, end);
            siftDown(1, end - 1);
        }
        meter.flush();
    }

private:
    // t[i] < t[j] as the comparator, or the < operator, says.
    bool less(int i, int j)
    {
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, j);
        // Comparing two texts reads them up to their first difference.
        meter.add(COMPARISON_STEPS + (comparator ? CALL_STEPS : 0) +
                  std::min(stringLength(L, -2), stringLength(L, -1)) /
                      LuaEngineCore::BYTES_PER_STEP);
        bool result;
        if (comparator) {
            lua_pushvalue(L, 2);
            lua_insert(L, -3);
            lua_call(L, 2, 1);
            result = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        } else {
            result = lua_lessthan(L, -2, -1) != 0;
            lua_pop(L, 2);
        }
        return result;
    }

    void swap(int i, int j)
    {
        meter.add(SWAP_STEPS);
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, j);
        lua_rawseti(L, 1, i);
        lua_rawseti(L, 1, j);
    }

    void siftDown(int root, int end)
    {
        while (2 * root <= end) {
            int child = 2 * root;
            if (child + 1 <= end && less(child, child + 1)) {
                ++child;
            }
            if (!less(root, child)) {
                return;
            }
            swap(root, child);
            root = child;
        }
    }

    lua_State* L;
    bool comparator;
    Meter meter;
};

int tableSort(lua_State* L)
{
    kov_luaRefuseReadOnly(L, 1);
    luaL_checktype(L, 1, LUA_TTABLE);
    const bool comparator = !lua_isnoneornil(L, 2);
    if (comparator) {
        luaL_checktype(L, 2, LUA_TFUNCTION);
    }
    lua_settop(L, 2);
    const size_t n = lua_objlen(L, 1);
    HeapSort(L, comparator).sort(static_cast<int>(std::min<size_t>(n, 0x7fffffff)));
    return 0;
}

int tableForeachi(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const int n = static_cast<int>(std::min<size_t>(lua_objlen(L, 1), 0x7fffffff));
    Meter meter(L);
    for (int i = 1; i <= n; ++i) {
        meter.add(CALL_STEPS);
        lua_pushvalue(L, 2);
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) {
            meter.flush();
            return 1;
        }
        lua_pop(L, 1);
    }
    meter.flush();
    return 0;
}

int tableForeach(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    Meter meter(L);
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        meter.add(ENTRY_STEPS + CALL_STEPS);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);  // key
        lua_pushvalue(L, -3);  // value
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) {
            meter.flush();
            return 1;
        }
        lua_pop(L, 2);  // result and value; the key stays for next
    }
    meter.flush();
    return 0;
}

int tableMaxn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    Meter meter(L);
    lua_Number largest = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        meter.add(ENTRY_STEPS);
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            largest = std::max(largest, lua_tonumber(L, -1));
        }
    }
    meter.flush();
    lua_pushnumber(L, largest);
    return 1;
}

const luaL_Reg FUNCTIONS[] = {{"sort", tableSort},
                              {"foreach", tableForeach},
                              {"foreachi", tableForeachi},
                              {"maxn", tableMaxn},
                              {nullptr, nullptr}};

}  // namespace

const luaL_Reg* kov_luaTableFunctions() { return FUNCTIONS; }
