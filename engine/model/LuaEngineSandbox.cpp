// The restricted state of the Lua engine: which libraries model scripts
// get, the require of our own that loads Lua text from the device's
// folders only, and pcall and xpcall that let the bounds' errors pass.
#include "LuaEngineCore.h"

#include <lua.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kovbase.h"
#include "nuSigma.h"

namespace {

// Libraries a script may require by name: they are already open.
const char* const OPEN_LIBRARIES[] = {LUA_MATHLIBNAME, LUA_STRLIBNAME, LUA_TABLIBNAME,
                                      LUA_BITLIBNAME};

constexpr const char* LOADED_KEY = LuaEngineCore::LOADED_MODULES_KEY;
// A module is Lua text as a script is, and may be as large.
constexpr size_t MODULE_BYTES_MAX = static_cast<size_t>(LuaEngineCore::SCRIPT_BYTES_MAX);

int openOne(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    return lua_pcall(L, 1, 0, 0);
}

// A module name is a plain name: letters, digits, '_', '-' and '.' (a
// folder separator as in Lua), never a path of its own.
bool isModuleName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name.front() == '.' ||
        name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Regular files only, read whole and at once, as every file of a run. A
// candidate that is not there lets the search go on (absent true); one
// that is there but refused (a FIFO, too large, a folder) ends it, and why
// says what it is.
bool readModuleText(const std::string& path, std::string& text, bool& absent, std::string& why)
{
    std::wstring reason;
    if (kov_readWholeFileW(kov_toWide(path).c_str(), MODULE_BYTES_MAX, &text, &reason)) {
        return true;
    }
    absent = ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
    why = kov_toUtf8(reason);
    return false;
}

// The modules the running call has loaded, made at its first require: a
// module runs afresh in every call that requires it, as the script does.
void pushLoadedModules(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LOADED_KEY);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    for (const char* name : OPEN_LIBRARIES) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, LOADED_KEY);
}

}  // namespace

bool LuaEngineCore::openRestrictedLibraries()
{
    if (openOne(L, luaopen_base, "") != 0 || openOne(L, luaopen_math, LUA_MATHLIBNAME) != 0 ||
        openOne(L, luaopen_string, LUA_STRLIBNAME) != 0 ||
        openOne(L, luaopen_table, LUA_TABLIBNAME) != 0 ||
        openOne(L, luaopen_bit, LUA_BITLIBNAME) != 0) {
        return false;
    }
    // Only the functions of known cost stay: the loaders of files,
    // bytecode and chunks (load, loadstring, dofile, string.dump, ...), the
    // coroutines, whose resume would swallow a bound's error, and newproxy,
    // whose finalisers run without the instruction hook, are not among them.
    if (!offerKnownFunctions()) {
        return false;
    }

    lua_pushcfunction(L, &LuaEngineCore::requireModule);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
    lua_pushcfunction(L, &LuaEngineCore::boundedPcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "pcall");
    lua_pushcfunction(L, &LuaEngineCore::boundedXpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    return true;
}

int LuaEngineCore::requireModule(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (LuaEngineCore* owner = fromState(L)) {
        owner->modulesRequired = true;  // the next call starts with none loaded
    }
    pushLoadedModules(L);  // 2
    lua_getfield(L, 2, name.c_str());
    if (!lua_isnil(L, -1)) {
        return 1;
    }
    lua_pop(L, 1);
    if (!isModuleName(name)) {
        return luaL_error(L, "module '%s' not found: not a module name", name.c_str());
    }

    LuaEngineCore* engine = fromState(L);
    std::string relative = name;
    for (char& c : relative) {
        if (c == '.') {
            c = '/';
        }
    }
    std::string tried;
    std::string text;
    std::string found;
    if (engine == nullptr) {
        return luaL_error(L, "module '%s' not found: no module folder", name.c_str());
    }
    for (const std::string& folder : engine->luaModuleFolders) {
        const std::string candidate = folder + relative + ".lua";
        // Read once per run, as the scripts are: every call of every mesh
        // point requires it again.
        const std::wstring key = kov_toWide(candidate);
        const auto kept = engine->files.find(key);
        if (kept != engine->files.end()) {
            text = kept->second;
            found = candidate;
            break;
        }
        bool absent = true;
        std::string why;
        if (readModuleText(candidate, text, absent, why)) {
            engine->files[key] = text;
            found = candidate;
            engine->recordModuleFile(folder, relative + ".lua");
            break;
        }
        if (!absent) {
            return luaL_error(L, "module '%s' found as %s, which %s", name.c_str(),
                              candidate.c_str(), why.c_str());
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    if (found.empty()) {
        return luaL_error(L, "module '%s' not found:%s", name.c_str(), tried.c_str());
    }
    if (kov_isUtf16Text(text.data(), text.size())) {
        return luaL_error(L,
                          "module '%s' found as %s, which is UTF-16 text and not read: save it "
                          "as UTF-8 (or plain ASCII) text",
                          name.c_str(), found.c_str());
    }
    if (const int line = nulByteLine(text)) {
        return luaL_error(L,
                          "module '%s' found as %s, whose line %d holds a NUL byte, which no Lua "
                          "text holds",
                          name.c_str(), found.c_str(), line);
    }
    charge(L, static_cast<long long>(text.size()) / BYTES_PER_STEP);  // read and compiled
    const std::string chunkName = "@" + found;
    // Text only: bytecode is not checked by the loader.
    if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") != 0) {
        return lua_error(L);
    }
    // The module runs in the namespace of the call that requires it, as
    // Lua runs modules among the globals: what it defines is the script's,
    // and goes with the call.
    pushCallScope(L);
    lua_setfenv(L, -2);
    lua_pushstring(L, name.c_str());
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, 2, name.c_str());
    return 1;
}

void LuaEngineCore::recordModuleFile(const std::string& folder, const std::string& file)
{
    for (const ModuleFile& read : moduleFilesRead) {
        if (read.folder == folder && read.file == file) {
            return;
        }
    }
    moduleFilesRead.push_back({folder, file});
}

// pcall and xpcall as scripts know them, except that the error of a bound
// (budget, memory, stop) passes through: a script cannot catch its way past
// its limits.
int LuaEngineCore::boundedPcall(lua_State* L)
{
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    LuaEngineCore* engine = fromState(L);
    if (status != 0 && engine && engine->exceeded != Bound::None) {
        return lua_error(L);
    }
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

int LuaEngineCore::boundedXpcall(lua_State* L)
{
    // A handler that is no function is refused at once, as LuaJIT does.
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    lua_insert(L, 1);  // handler below the function
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    LuaEngineCore* engine = fromState(L);
    if (status != 0 && engine && engine->exceeded != Bound::None) {
        return lua_error(L);
    }
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);  // the handler's slot
    return lua_gettop(L);
}
