// Tensor and utility functions of the module.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "kovbase.h"
#include "nrvluaCheck.h"

namespace nrvlua {
namespace {

// Elements a Lua table or tensor handed between the two sides may hold.
constexpr size_t MAX_TABLE_SIZE = size_t(1) << 27;

// A tensor the library made, entered under a new handle; 0 (the tensor
// destroyed) when the module's tables are gone.
Handle keepTensor(lua_State* L, nrv_tensor* t)
{
    Handle handle = 0;
    try {
        handle = enter(L, Kind::TENSOR, t);
    } catch (...) {
        nrv_tensor_destroy(t);  // out of memory: no script holds it yet
        throw;
    }
    if (t != nullptr && handle == 0) {
        nrv_tensor_destroy(t);
    }
    return handle;
}

const char BANNER[] = "\n"
                      "nrvlua 1.0: Lua binding of the nrvcore deep-learning library\n"
                      "float32 tensors; dense and 2-D convolution layers; OpenBLAS\n"
                      "\n";

int version(lua_State* L)
{
    checkCount(L, "version", 0, 0, "(should be none)");
    lua_pushstring(L, BANNER);
    return 1;
}

// randn and rand: two finite numbers in, one finite draw out.
int randn(lua_State* L)
{
    checkCount(L, "randn", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    const float mean = finiteArg(L, 1, "randn");
    const float stddev = finiteArg(L, 2, "randn");
    // Normal draws stay within 9 standard deviations, so this bound keeps
    // every draw a finite float, whatever the generator gives.
    if (std::fabs(double(mean)) + 9.0 * std::fabs(double(stddev)) > double(FLT_MAX)) {
        Lua_error(L, "nrvlua.randn: invalid argument #2 (draws could pass the single-precision "
                     "range)");
    }
    lua_pushnumber(L, nrv_randn(mean, stddev));
    return 1;
}

int rand(lua_State* L)
{
    checkCount(L, "rand", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    const float low = finiteArg(L, 1, "rand");
    const float high = finiteArg(L, 2, "rand");
    // [low, high) holds no number unless high lies above low, as floats.
    if (!(high > low)) {
        Lua_error(L, "nrvlua.rand: invalid argument #2 (high must lie above low in single "
                     "precision)");
    }
    lua_pushnumber(L, nrv_rand(low, high));
    return 1;
}

int milliseconds(lua_State* L)
{
    checkCount(L, "milliseconds", 0, 0, "(should be none)");
    lua_pushinteger(L, lua_Integer(nrv_milliseconds()));
    return 1;
}

int print_duration(lua_State* L)
{
    checkCount(L, "print_duration", 3, 3, "(should be 3)");
    Lua_checkArgType(L, 1, NRVLUA_STRING);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    Lua_checkArgType(L, 3, NRVLUA_STRING);
    nrv_print_duration(lua_tostring(L, 1), intArg(L, 2, "print_duration"), lua_tostring(L, 3)[0]);
    return 0;
}

int tensor_create(lua_State* L)
{
    checkCount(L, "tensor_create", 3, 4, "(should be 3 or 4)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    Lua_checkArgType(L, 3, NRVLUA_STRING);
    checkOptional(L, 4, NRVLUA_NUMBER);
    const int size = intArg(L, 1, "tensor_create");
    const int kind = intArg(L, 2, "tensor_create");
    const char* name = nameArg(L, 3, "tensor_create");
    nrv_tensor* source = optionalTensorArg(L, 4, "tensor_create");
    checkOpen(L, "tensor_create");
    pushHandle(L, keepTensor(L, nrv_tensor_create(size, kind, name, source)));
    return 1;
}

int tensor_from_table(lua_State* L)
{
    checkCount(L, "tensor_from_table", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_TABLE);
    const size_t n = lua_objlen(L, 1);
    if (n < 1 || n > MAX_TABLE_SIZE) {
        Lua_error(L, "nrvlua.tensor_from_table: invalid table size");
    }
    checkOpen(L, "tensor_from_table");
    nrv_tensor* t = nrv_tensor_create(int(n), NRV_TENSOR_ZERO, "from_table", nullptr);
    if (!t) {
        Lua_error(L, "nrvlua.tensor_from_table: %s", KOV_NO_MEMORY);
    }
    // Every value is checked before the tensor gets a handle: a refused
    // table leaves nothing behind. A numeric string ("2") is its number;
    // any other value that is no number (a word, a table, a boolean, nil
    // inside the border) is refused as NaN is, never stored as 0.
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, int(i));
        const bool number = lua_isnumber(L, -1) != 0;
        const float value = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (!number || !std::isfinite(value)) {
            nrv_tensor_destroy(t);
            Lua_error(L, "nrvlua.tensor_from_table: invalid value #%zu (%s)", i,
                      number ? "not a finite number" : "not a number");
        }
        t->data[i - 1] = value;
    }
    clearStatistics(t);
    pushHandle(L, keepTensor(L, t));
    return 1;
}

int tensor_to_table(lua_State* L)
{
    checkCount(L, "tensor_to_table", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_tensor* t = tensorArg(L, 1, "tensor_to_table");
    // Making the table may run a finalizer that resizes or refills the
    // tensor (a destroyed one stays whole until the call ends): its size
    // and elements are read afresh once the table stands, and the table is
    // made again in the rare case the size changed meanwhile. Filling a
    // table made to size allocates nothing.
    int size = 0;
    do {
        size = t->size;
        if (size < 1 || size_t(size) > MAX_TABLE_SIZE) {
            Lua_error(L, "nrvlua.tensor_to_table: invalid tensor size");
        }
        lua_settop(L, 1);
        lua_createtable(L, size, 0);
    } while (t->size != size);
    const float* data = t->data;
    for (int i = 0; i < size; ++i) {
        lua_pushnumber(L, data[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int tensor_reset(lua_State* L)
{
    checkCount(L, "tensor_reset", 2, 3, "(should be 2 or 3)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    checkOptional(L, 3, NRVLUA_NUMBER);
    nrv_tensor* t = tensorArg(L, 1, "tensor_reset");
    nrv_tensor* source = optionalTensorArg(L, 3, "tensor_reset");
    nrv_tensor_reset(t, intArg(L, 2, "tensor_reset"), source);
    clearStatistics(t);
    checkStatus(L, t, "tensor_reset");
    return 0;
}

int tensor_set(lua_State* L)
{
    checkCount(L, "tensor_set", 3, 3, "(should be 3)");
    for (int k = 1; k <= 3; ++k) {
        Lua_checkArgType(L, k, NRVLUA_NUMBER);
    }
    nrv_tensor* t = tensorArg(L, 1, "tensor_set");
    const int index = intArg(L, 2, "tensor_set");
    nrv_tensor_set(t, index, finiteArg(L, 3, "tensor_set"));
    clearStatistics(t);
    checkStatus(L, t, "tensor_set");
    return 0;
}

int tensor_get(lua_State* L)
{
    checkCount(L, "tensor_get", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    nrv_tensor* t = tensorArg(L, 1, "tensor_get");
    const float value = nrv_tensor_get(t, intArg(L, 2, "tensor_get"));
    checkStatus(L, t, "tensor_get");
    lua_pushnumber(L, value);
    return 1;
}

int tensor_size(lua_State* L)
{
    checkCount(L, "tensor_size", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    lua_pushinteger(L, nrv_tensor_size(tensorArg(L, 1, "tensor_size")));
    return 1;
}

int tensor_copy(lua_State* L)
{
    checkCount(L, "tensor_copy", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_tensor* copy = nrv_tensor_copy(tensorArg(L, 1, "tensor_copy"));
    if (copy) {
        clearStatistics(copy);
    }
    pushHandle(L, keepTensor(L, copy));
    return 1;
}

int tensor_stats(lua_State* L)
{
    checkCount(L, "tensor_stats", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_tensor* t = tensorArg(L, 1, "tensor_stats");
    nrv_tensor_stats(t);
    checkStatus(L, t, "tensor_stats");
    for (float s : t->stats) {
        lua_pushnumber(L, s);
    }
    return 4;
}

// One body for the four statistics; its messages name tensor_mean for all.
int statistic(lua_State* L, float (*function)(nrv_tensor*))
{
    checkCount(L, "tensor_mean", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    lua_pushnumber(L, function(tensorArg(L, 1, "tensor_mean")));
    return 1;
}
int tensor_mean(lua_State* L) { return statistic(L, nrv_tensor_mean); }
int tensor_stddev(lua_State* L) { return statistic(L, nrv_tensor_stddev); }
int tensor_max(lua_State* L) { return statistic(L, nrv_tensor_max); }
int tensor_min(lua_State* L) { return statistic(L, nrv_tensor_min); }

int tensor_normalize(lua_State* L)
{
    checkCount(L, "tensor_normalize", 3, 3, "(should be 3)");
    for (int k = 1; k <= 3; ++k) {
        Lua_checkArgType(L, k, NRVLUA_NUMBER);
    }
    nrv_tensor* t = tensorArg(L, 1, "tensor_normalize");
    const float mean = finiteArg(L, 2, "tensor_normalize");
    const float stddev = finiteArg(L, 3, "tensor_normalize");
    if (!(stddev > 0.f)) {
        Lua_error(L, "nrvlua.tensor_normalize: invalid argument #3 (stddev <= 0)");
    }
    nrv_tensor_normalize(t, mean, stddev);
    checkStatus(L, t, "tensor_normalize");
    return 0;
}

int tensor_denormalize(lua_State* L)
{
    checkCount(L, "tensor_denormalize", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_tensor* t = tensorArg(L, 1, "tensor_denormalize");
    nrv_tensor_denormalize(t);
    checkStatus(L, t, "tensor_denormalize");
    lua_pushvalue(L, 1);
    return 1;
}

int tensor_print(lua_State* L)
{
    checkCount(L, "tensor_print", 3, 3, "(should be 3)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    Lua_checkArgType(L, 3, NRVLUA_NUMBER);
    nrv_tensor_print(tensorArg(L, 1, "tensor_print"), lua_tostring(L, 2),
                     intArg(L, 3, "tensor_print"));
    return 0;
}

int tensor_save(lua_State* L)
{
    checkCount(L, "tensor_save", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    nrv_tensor* t = tensorArg(L, 1, "tensor_save");
    const char* file = fileArg(L, 2, "tensor_save");
    // Written beside the file and renamed over it once whole: a save that
    // fails midway (a full disk) leaves the file saved before.
    char reason[256] = "";
    kov_Replacement* replacement = kov_replaceBeginA(file, 0, reason, sizeof reason);
    if (!replacement) {
        Lua_error(L, "nrvlua.tensor_save: cannot create file: '%s' (%s)", file, reason);
    }
    FILE* stream = kov_replaceStream(replacement);
    uint64_t bytes = 0;
    if (nrv_tensor_save(stream, t, &bytes, 0) != 1 && !std::ferror(stream)) {
        kov_replaceAbandon(replacement);
        std::snprintf(reason, sizeof reason, "the tensor could not be written");
    } else if (kov_replaceCommit(replacement, reason, sizeof reason) == 1) {
        // A write the disk refused fails the commit, with its reason.
        lua_pushinteger(L, 1);
        return 1;
    }
    char failure[512];
    std::snprintf(failure, sizeof failure, "cannot write file '%s': %s", file, reason);
    return pushSaveFailure(L, failure);
}

int tensor_load(lua_State* L)
{
    checkCount(L, "tensor_load", 1, 2, "(should be 1 or 2)");
    Lua_checkArgType(L, 1, NRVLUA_STRING);
    checkOptional(L, 2, NRVLUA_NUMBER);
    const char* file = fileArg(L, 1, "tensor_load");
    nrv_tensor* into = optionalTensorArg(L, 2, "tensor_load");
    checkOpen(L, "tensor_load");
    FILE* f = std::fopen(file, "rb");
    if (!f) {
        Lua_error(L, "nrvlua.tensor_load: cannot open file: '%s'", file);
    }
    uint64_t bytes = 0, records = 0;
    nrv_tensor* t = nullptr;
    try {
        t = nrv_tensor_load(f, &bytes, &records, 0, &into);
    } catch (...) {
        std::fclose(f);  // out of memory: the file is not left open
        throw;
    }
    std::fclose(f);
    if (t) {
        clearStatistics(t);
    }
    pushHandle(L, t && t == into ? handleArg(L, 2) : keepTensor(L, t));
    return 1;
}

int tensor_destroy(lua_State* L)
{
    checkCount(L, "tensor_destroy", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    auto* t = static_cast<nrv_tensor*>(lookupArg(L, Kind::TENSOR, 1));
    if (!t) {
        lua_pushinteger(L, 0);
        return 1;
    }
    destroyTensor(L, t);
    lua_pushvalue(L, 1);
    return 1;
}

int argmax(lua_State* L)
{
    checkCount(L, "argmax", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    // Script tensors and the tensors live networks hand out; nothing else.
    auto* t = static_cast<nrv_tensor*>(lookupArg(L, Kind::TENSOR, 1));
    if (!t) {
        t = static_cast<nrv_tensor*>(lookupArg(L, Kind::OWNED, 1));
    }
    if (!t) {
        Lua_error(L, "nrvlua.argmax: invalid argument #1 (nil tensor)");
    }
    lua_pushinteger(L, nrv_argmax(t));
    return 1;
}

}  // namespace

const luaL_Reg tensorFunctions[] = {{"version", version},
                                    {"randn", randn},
                                    {"rand", rand},
                                    {"milliseconds", milliseconds},
                                    {"print_duration", print_duration},
                                    {"tensor_create", tensor_create},
                                    {"tensor_from_table", tensor_from_table},
                                    {"tensor_to_table", tensor_to_table},
                                    {"tensor_reset", tensor_reset},
                                    {"tensor_set", tensor_set},
                                    {"tensor_get", tensor_get},
                                    {"tensor_size", tensor_size},
                                    {"tensor_copy", tensor_copy},
                                    {"tensor_stats", tensor_stats},
                                    {"tensor_mean", tensor_mean},
                                    {"tensor_stddev", tensor_stddev},
                                    {"tensor_max", tensor_max},
                                    {"tensor_min", tensor_min},
                                    {"tensor_normalize", tensor_normalize},
                                    {"tensor_denormalize", tensor_denormalize},
                                    {"tensor_print", tensor_print},
                                    {"tensor_save", tensor_save},
                                    {"tensor_load", tensor_load},
                                    {"tensor_destroy", tensor_destroy},
                                    {"argmax", argmax},
                                    {nullptr, nullptr}};

}  // namespace nrvlua
