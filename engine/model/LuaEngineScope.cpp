// Each model call runs its script in a namespace of its own: a fresh
// environment table whose missing names are looked up in the shared
// globals (libraries, short math names, whatever the host put there with
// run). Nothing a script assigns outlives its call, and no script sees what
// another layer's script left behind. The shared part is read-only to
// scripts: the libraries are reached through read-only views, and the few
// functions that could write around a view (rawset, the table functions,
// setfenv) refuse to.
#include "LuaEngineCore.h"

#include <lua.hpp>

#include "LuaLibrary.h"

namespace {

// Registry keys of the scope machinery.
// Fixed registry slots (integer keys, no string to hash at every call):
// the namespaces' metatable and the namespace of the running call.
constexpr int SCOPE_META_SLOT = 0x4B6F0001;
constexpr int CURRENT_SCOPE_SLOT = 0x4B6F0002;
constexpr const char* READ_ONLY_KEY = "___KovraReadOnly___";
constexpr const char* READ_ONLY_MESSAGE = "attempt to change a read-only library table";

// The libraries a script reaches by name.
const char* const SHARED_LIBRARIES[] = {LUA_MATHLIBNAME, LUA_STRLIBNAME, LUA_TABLIBNAME,
                                        LUA_BITLIBNAME};

int refuseWrite(lua_State* L) { return luaL_error(L, READ_ONLY_MESSAGE); }

// Pushes a read-only view of the table at index: an empty table whose
// reads go to the original and whose writes are refused; its metatable is
// hidden, so the view cannot be unlocked.
void pushReadOnlyView(lua_State* L, int index)
{
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_newtable(L);           // the view
    lua_createtable(L, 0, 3);  // its metatable
    lua_pushvalue(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, refuseWrite);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    // Remembered, so that the raw writers refuse it too.
    lua_getfield(L, LUA_REGISTRYINDEX, READ_ONLY_KEY);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Replaces the value at index by the table a read-only view shows, if it
// is one; the original never reaches a script, only its entries do.
void seeThroughView(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE) {
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, READ_ONLY_KEY);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_replace(L, index);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 2);
}

// next, pairs and ipairs walk a library's view as they walk the library.
int scopedNext(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    seeThroughView(L, 1);
    if (lua_next(L, 1) != 0) {
        return 2;
    }
    lua_pushnil(L);
    return 1;
}

int scopedPairs(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));  // our next
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int scopedIpairsStep(lua_State* L)
{
    const lua_Integer i = luaL_checkinteger(L, 2) + 1;
    seeThroughView(L, 1);
    lua_pushinteger(L, i);
    lua_rawgeti(L, 1, static_cast<int>(i));
    return lua_isnil(L, -1) ? 1 : 2;
}

int scopedIpairs(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    return 3;
}

bool isSharedGlobals(lua_State* L, int index) { return lua_rawequal(L, index, LUA_GLOBALSINDEX); }

void pushCurrentScope(lua_State* L) { lua_rawgeti(L, LUA_REGISTRYINDEX, CURRENT_SCOPE_SLOT); }

// getfenv as scripts know it, except that the shared globals are never
// handed out: where LuaJIT would give them (level 0, a library function,
// a short math name) the script gets its own namespace, the globals as it
// sees them.
int scopedGetfenv(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    if (isSharedGlobals(L, -1)) {
        lua_pop(L, 1);
        pushCurrentScope(L);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushvalue(L, LUA_GLOBALSINDEX);
        }
    }
    return 1;
}

// setfenv as scripts know it, except that it changes nothing shared: the
// thread's globals (level 0) and the functions whose environment is the
// shared globals (the libraries, the short math names) keep theirs.
int scopedSetfenv(lua_State* L)
{
    if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0) {
        return luaL_error(L, "'setfenv' cannot change the shared environment");
    }
    if (lua_isfunction(L, 1)) {
        lua_getfenv(L, 1);
        const bool shared = isSharedGlobals(L, -1) || lua_iscfunction(L, 1);
        lua_pop(L, 1);
        if (shared) {
            return luaL_error(L, "'setfenv' cannot change environment of given object");
        }
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int scopedRawset(lua_State* L)
{
    kov_luaRefuseReadOnly(L, 1);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 1;
}

// rawget reads a library's view as it reads the library.
int scopedRawget(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    seeThroughView(L, 1);
    lua_rawget(L, 1);
    return 1;
}

// Replaces the global function name by a closure of f over the original.
void wrapGlobal(lua_State* L, const char* name, lua_CFunction f)
{
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

}  // namespace

void kov_luaRefuseReadOnly(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE) {
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, READ_ONLY_KEY);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
        const bool readOnly = !lua_isnil(L, -1);
        lua_pop(L, 2);
        if (readOnly) {
            luaL_error(L, READ_ONLY_MESSAGE);
        }
        return;
    }
    lua_pop(L, 1);
}

bool LuaEngineCore::sealSharedGlobals()
{
    // Weak keys: a view dropped by the host is not kept alive here.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, READ_ONLY_KEY);

    for (const char* name : SHARED_LIBRARIES) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        pushReadOnlyView(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
        lua_pop(L, 1);
    }

    // ("x"):upper() finds the string library through the strings'
    // metatable: it gets the read-only view, and getmetatable("") gives a
    // read-only view of the metatable.
    lua_pushstring(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
        lua_setfield(L, -2, "__index");
        pushReadOnlyView(L, -1);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    wrapGlobal(L, "getfenv", scopedGetfenv);
    wrapGlobal(L, "setfenv", scopedSetfenv);
    lua_pushcfunction(L, scopedRawset);
    lua_setfield(L, LUA_GLOBALSINDEX, "rawset");
    lua_pushcfunction(L, scopedRawget);
    lua_setfield(L, LUA_GLOBALSINDEX, "rawget");
    lua_pushcfunction(L, scopedNext);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_GLOBALSINDEX, "next");
    lua_pushcclosure(L, scopedPairs, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "pairs");
    lua_pushcfunction(L, scopedIpairsStep);
    lua_pushcclosure(L, scopedIpairs, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "ipairs");

    // One metatable for every namespace: missing names come from the
    // shared globals; hidden, so no script can point it elsewhere.
    lua_createtable(L, 0, 2);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_rawseti(L, LUA_REGISTRYINDEX, SCOPE_META_SLOT);
    return true;
}

void LuaEngineCore::pushCallScope(lua_State* L)
{
    pushCurrentScope(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
}

void LuaEngineCore::pushFreshScope()
{
    lua_createtable(L, 0, 4);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    lua_rawgeti(L, LUA_REGISTRYINDEX, SCOPE_META_SLOT);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, CURRENT_SCOPE_SLOT);
}

void LuaEngineCore::leaveScope()
{
    lua_pushnil(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, CURRENT_SCOPE_SLOT);
}
