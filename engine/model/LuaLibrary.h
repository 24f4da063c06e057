// Library functions of the model scripts' own, in place of LuaJIT's where
// those could keep a run busy without the engine's budget seeing it (a
// library function runs without the instruction hook). Each charges its
// work to the budget of the entry it runs in (LuaEngineCore::charge) and
// behaves as LuaJIT's does: the same results and the same messages.
#pragma once

#include <cstdint>

struct luaL_Reg;
struct lua_State;

// string.find, match, gmatch and gsub on a backtracking matcher that counts
// its steps: a pattern can take time exponential in its length ("a*a*a*b"
// on a long run of a's). The classes are LuaJIT's (%a %c %d %g %l %p %s %u
// %w %x %z, ASCII only), a pattern ends at its first zero byte, and a
// match holds at most 32 captures and 200 nested items ("pattern too
// complex"). Ends with a null entry.
const luaL_Reg* kov_luaPatternFunctions();

// table.sort (LuaJIT's quicksort: the same order and messages), foreach,
// foreachi and maxn, charging each comparison or element. Ends with a null
// entry.
const luaL_Reg* kov_luaTableFunctions();

// Raises "attempt to change a read-only library table" when the value at
// index is one of the read-only views of the shared libraries: the
// functions that write raw (rawset, table.insert, ...) would otherwise
// write around the view.
void kov_luaRefuseReadOnly(lua_State* L, int index);

// An integer argument as LuaJIT takes it: the number cut towards zero to
// 64 bits, of which the low 32 are kept (0 for NaN, infinities and numbers
// beyond 64 bits).
int32_t kov_luaInteger(double value);
