/*
 * Raises formatted Lua errors and checks the arguments that nrvlua functions receive. Each check
 * either returns the converted value or raises through Lua_error, which does not return, so
 * callers can use a result without testing it. Handle arguments are resolved by combining
 * handleArg with lookup. Only the presence of the handle tables is read here (handlesOpen), to
 * refuse calls after the module is closed.
 */
#include "nrvluaCheck.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kovbase.h"
#include "vinelib.h"

namespace {
// Message buffer: at most this many bytes with the terminator.
constexpr size_t MESSAGE_SIZE = 2048;
}  // namespace

void Lua_error(lua_State* L, const char* format, ...)
{
    // Zeroed, and vsnprintf cuts the text at 2047 characters plus the terminator, so the buffer
    // always holds a terminated string.
    char text[MESSAGE_SIZE] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    luaL_errorlevel(L, text);
    // Lua_error is declared noreturn, so control must not reach past the raise.
    __builtin_unreachable();
}

int Lua_checkArgType(lua_State* L, int k, int type)
{
    if (lua_type(L, k) == type) {
        return 1;
    }
    // When the global NRVLUAstatus holds a string, it prefixes the message.
    lua_getfield(L, LUA_GLOBALSINDEX, "NRVLUAstatus");
    if (lua_isstring(L, -1)) {
        Lua_error(L, "%s: invalid type of argument #%d", lua_tostring(L, -1), k);
    }
    // Both paths raise, so the function returns only 1, and only on a type match.
    Lua_error(L, "invalid type of argument #%d", k);
}

namespace nrvlua {

void checkCount(lua_State* L, const char* function, int least, int most, const char* counts)
{
    const int n = lua_gettop(L);
    if (n < least || n > most) {
        Lua_error(L, "nrvlua.%s: invalid number of arguments %s", function, counts);
    }
}

void checkAllNumbers(lua_State* L)
{
    // The loop stops at the first argument that is not a number.
    for (int k = 1; k <= lua_gettop(L); ++k) {
        Lua_checkArgType(L, k, NRVLUA_NUMBER);
    }
}

void checkOptional(lua_State* L, int k, int type)
{
    if (lua_gettop(L) >= k) {
        Lua_checkArgType(L, k, type);
    }
}

bool intFits(lua_State* L, int k, int offset)
{
    // Worked example: 3.7 with offset 1 truncates to 3, then gives 2. A NaN fails both
    // comparisons, so it does not fit.
    const double value = std::trunc(lua_tonumber(L, k)) - offset;
    return value >= double(INT_MIN) && value <= double(INT_MAX);  // false for NaN too
}

int intArg(lua_State* L, int k, const char* function, int offset)
{
    if (!intFits(L, k, offset)) {
        Lua_error(L, "nrvlua.%s: failed: 'index out of range'", function);
    }
    // The same value was checked above, so this cast stays within int.
    return int(std::trunc(lua_tonumber(L, k)) - offset);
}

void* lookupArg(lua_State* L, Kind kind, int k) { return lookup(L, kind, handleArg(L, k)); }

nrv_tensor* tensorArg(lua_State* L, int k, const char* function)
{
    auto* t = static_cast<nrv_tensor*>(lookupArg(L, Kind::TENSOR, k));
    if (!t) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (nil tensor)", function, k);
    }
    return t;
}

nrv_network* networkArg(lua_State* L, int k, const char* function)
{
    auto* n = static_cast<nrv_network*>(lookupArg(L, Kind::NETWORK, k));
    if (!n) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (nil NRV)", function, k);
    }
    return n;
}

nrv_layer* layerArg(lua_State* L, int k, const char* function)
{
    auto* l = static_cast<nrv_layer*>(lookupArg(L, Kind::LAYER, k));
    if (!l) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (nil layer)", function, k);
    }
    return l;
}

nrv_tensor* optionalTensorArg(lua_State* L, int k, const char* function)
{
    // lua_tonumber gives 0 for a value that is not a number, so such an argument also counts as no
    // tensor.
    if (lua_gettop(L) < k || lua_tonumber(L, k) == 0) {
        return nullptr;
    }
    return tensorArg(L, k, function);
}

const char* fileArg(lua_State* L, int k, const char* function)
{
    size_t length = 0;
    const char* file = lua_tolstring(L, k, &length);
    // lua_tolstring gives null for values other than strings and numbers; a number is taken as its
    // text.
    if (!file || length == 0) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (empty filename)", function, k);
    }
    // The system takes the name up to its first NUL: "a.nrv\0x" would
    // write a.nrv, a file the script never named.
    if (std::strlen(file) != length) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (file name holding a NUL byte)", function, k);
    }
    // A non-null result names the kind of the path, and that kind is quoted in the error.
    if (const char* kind = kov_otherFileKindA(file)) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d ('%s' is %s, not a regular file)", function,
                  k, file, kind);
    }
    return file;
}

const char* nameArg(lua_State* L, int k, const char* function)
{
    size_t length = 0;
    const char* name = lua_tolstring(L, k, &length);
    // A null name passes through as an absent name.
    if (name && std::strlen(name) != length) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (name holding a NUL byte)", function, k);
    }
    return name;
}

float finiteArg(lua_State* L, int k, const char* function)
{
    // The value is converted to float before the test, so 1e39 becomes inf and is refused.
    const float value = float(lua_tonumber(L, k));
    if (!std::isfinite(value)) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (not a finite number)", function, k);
    }
    return value;
}

float rateArg(lua_State* L, int k, const char* function)
{
    const float rate = finiteArg(L, k, function);
    // NaN is already refused, so only a negative rate fails here; 0 passes.
    if (rate < 0.f) {
        Lua_error(L, "nrvlua.%s: invalid argument #%d (negative rate)", function, k);
    }
    return rate;
}

void checkOpen(lua_State* L, const char* function)
{
    if (!handlesOpen(L)) {
        Lua_error(L, "nrvlua.%s: failed: 'module closed'", function);
    }
}

int pushSaveFailure(lua_State* L, const char* reason)
{
    // The function returns two values: 0 and the reason.
    lua_pushinteger(L, 0);
    lua_pushstring(L, reason);
    return 2;
}

void checkStatus(lua_State* L, const nrv_network* n, const char* function)
{
    // Only the bits under the mask are compared, so other status bits never trigger the raise.
    if ((n->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED) {
        Lua_error(L, "nrvlua.%s: failed: '%s'", function, n->message);
    }
}

void checkStatus(lua_State* L, const nrv_tensor* t, const char* function)
{
    if ((t->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED) {
        Lua_error(L, "nrvlua.%s: failed: '%s'", function, t->message);
    }
}

}  // namespace nrvlua
