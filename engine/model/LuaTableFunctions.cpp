// table.sort, foreach, foreachi and maxn of the model scripts: each
// comparison or element is charged to the running script's budget; the
// sort is LuaJIT's own quicksort, so its results and messages are LuaJIT's.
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

// The sort of table 1 (comparator at 2, or none), elements 1..n: LuaJIT's
// own quicksort, step for step, so that a script sees the same order, the
// same "invalid order function for sorting" for a comparator such as <=,
// and the same "attempt to compare nil with number" for a hole. An
// adversarial order or comparator can make it quadratic: every comparison
// is charged, so the budget ends it.
class QuickSort {
public:
    QuickSort(lua_State* state, bool withComparator)
        : L(state), comparator(withComparator), meter(state)
    {
    }

    void sort(int n)
    {
        part(1, n);
        meter.flush();
    }

private:
    // The value at a is less than the value at b (stack indices).
    bool less(int a, int b)
    {
        meter.add(COMPARISON_STEPS + (comparator ? CALL_STEPS : 0) +
                  std::min(stringLength(L, a), stringLength(L, b)) / LuaEngineCore::BYTES_PER_STEP);
        if (!comparator) {
            return lua_lessthan(L, a, b) != 0;
        }
        lua_pushvalue(L, 2);
        lua_pushvalue(L, a - 1);  // one slot further down now
        lua_pushvalue(L, b - 2);
        lua_call(L, 2, 1);
        const bool result = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return result;
    }

    // Stores the two values on top at i (the top one) and j.
    void set2(int i, int j)
    {
        meter.add(SWAP_STEPS);
        lua_rawseti(L, 1, i);
        lua_rawseti(L, 1, j);
    }

    void part(int lo, int up)
    {
        while (lo < up) {
            // Order a[lo], a[(lo+up)/2] and a[up].
            lua_rawgeti(L, 1, lo);
            lua_rawgeti(L, 1, up);
            if (less(-1, -2)) {
                set2(lo, up);
            } else {
                lua_pop(L, 2);
            }
            if (up - lo == 1) {
                break;
            }
            int i = (lo + up) / 2;
            lua_rawgeti(L, 1, i);
            lua_rawgeti(L, 1, lo);
            if (less(-2, -1)) {
                set2(i, lo);
            } else {
                lua_pop(L, 1);
                lua_rawgeti(L, 1, up);
                if (less(-1, -2)) {
                    set2(i, up);
                } else {
                    lua_pop(L, 2);
                }
            }
            if (up - lo == 2) {
                break;
            }
            lua_rawgeti(L, 1, i);  // the pivot
            lua_pushvalue(L, -1);
            lua_rawgeti(L, 1, up - 1);
            set2(i, up - 1);
            i = lo;
            int j = up - 1;
            for (;;) {
                while (lua_rawgeti(L, 1, ++i), less(-1, -2)) {
                    if (i >= up) {
                        luaL_error(L, "invalid order function for sorting");
                    }
                    lua_pop(L, 1);
                }
                while (lua_rawgeti(L, 1, --j), less(-3, -1)) {
                    if (j <= lo) {
                        luaL_error(L, "invalid order function for sorting");
                    }
                    lua_pop(L, 1);
                }
                if (j < i) {
                    lua_pop(L, 3);
                    break;
                }
                set2(i, j);
            }
            lua_rawgeti(L, 1, up - 1);
            lua_rawgeti(L, 1, i);
            set2(up - 1, i);
            // The smaller part by recursion, the larger one in this loop.
            if (i - lo < up - i) {
                j = lo;
                i = i - 1;
                lo = i + 2;
            } else {
                j = i + 1;
                i = up;
                up = j - 2;
            }
            part(j, i);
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
    const int n = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2)) {
        luaL_checktype(L, 2, LUA_TFUNCTION);
    }
    lua_settop(L, 2);
    QuickSort(L, !lua_isnoneornil(L, 2)).sort(n);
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
