// Handle tables of the module, one set per Lua state in its registry.
#include "nrvluaHandles.h"

#include <atomic>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nrvcore.h"

namespace nrvlua {
namespace {

// Registry key of the state's tables.
const char HANDLES_KEY[] = "nrvlua_handles";

// Handles start beyond every 32-bit number, so that no sample number,
// index or count is ever a handle (predict(N, T) tells a tensor from a
// sample so), and stay below 2^53, where a Lua number holds every integer.
constexpr Handle FIRST_HANDLE = Handle(1) << 32;
std::atomic<Handle> nextHandle{FIRST_HANDLE};

constexpr int KIND_COUNT = 4;

struct Table {
    std::unordered_map<Handle, void*> objects;
    std::unordered_map<const void*, Handle> handles;
    // One entry's nodes made ahead by makeRoom, which enter then uses.
    std::unordered_map<Handle, void*>::node_type spareObject;
    std::unordered_map<const void*, Handle>::node_type spareHandle;
};

}  // namespace

struct Tables {
    Table kinds[KIND_COUNT];
    Table& of(Kind kind) { return kinds[static_cast<int>(kind)]; }
    // Calls of the module running now (a finalizer's call inside another
    // call counts twice), what they must free once the last has ended, and
    // whether the module was closed meanwhile.
    int depth = 0;
    std::vector<void*> deferredTensors, deferredNetworks;
    bool closed = false;
};

namespace {

Tables* tablesOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, HANDLES_KEY);
    auto* tables = static_cast<Tables*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return tables;
}

void freeDeferred(Tables* tables)
{
    // Moved out first: freeing runs no Lua code, but keeps the lists whole
    // whatever it does.
    std::vector<void*> tensors, networks;
    tensors.swap(tables->deferredTensors);
    networks.swap(tables->deferredNetworks);
    for (void* t : tensors) {
        nrv_tensor_destroy(t);
    }
    for (void* n : networks) {
        nrv_destroy(n);
    }
}

void freeTables(Tables* tables)
{
    freeDeferred(tables);
    for (const auto& [handle, tensor] : tables->of(Kind::TENSOR).objects) {
        nrv_tensor_destroy(tensor);
    }
    // Layers and owned tensors go with their networks.
    for (const auto& [handle, network] : tables->of(Kind::NETWORK).objects) {
        nrv_destroy(network);
    }
    delete tables;
}

}  // namespace

bool openHandles(lua_State* L)
{
    auto* tables = new (std::nothrow) Tables;
    if (tables == nullptr) {
        return false;
    }
    lua_pushlightuserdata(L, tables);
    lua_setfield(L, LUA_REGISTRYINDEX, HANDLES_KEY);
    return true;
}

void closeHandles(lua_State* L)
{
    Tables* tables = tablesOf(L);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, HANDLES_KEY);
    if (tables == nullptr) {
        return;
    }
    if (tables->depth > 0) {
        tables->closed = true;  // the outermost call frees them as it ends
        return;
    }
    freeTables(tables);
}

void destroyTensor(lua_State* L, void* tensor)
{
    Tables* tables = tablesOf(L);
    removeEntry(L, Kind::TENSOR, tensor);
    if (tables != nullptr && tables->depth > 0) {
        tables->deferredTensors.push_back(tensor);
    } else {
        nrv_tensor_destroy(tensor);
    }
}

void destroyNetwork(lua_State* L, void* network)
{
    auto* n = static_cast<nrv_network*>(network);
    for (int i = 0; i < nrv_layer_count(n); ++i) {
        removeEntry(L, Kind::LAYER, nrv_get_layer(n, i));
    }
    for (int i = 0; i < nrv_owned_tensor_count(n); ++i) {
        removeEntry(L, Kind::OWNED, nrv_owned_tensor(n, i));
    }
    removeEntry(L, Kind::NETWORK, n);
    Tables* tables = tablesOf(L);
    if (tables != nullptr && tables->depth > 0) {
        tables->deferredNetworks.push_back(n);
    } else {
        nrv_destroy(n);
    }
}

CallScope::CallScope(lua_State* L) : tables_(tablesOf(L))
{
    if (tables_ != nullptr) {
        ++tables_->depth;
    }
}

CallScope::~CallScope()
{
    // Runs on return and while a Lua error unwinds the call alike; it calls
    // no Lua function.
    if (tables_ == nullptr || --tables_->depth > 0) {
        return;
    }
    if (tables_->closed) {
        freeTables(tables_);
    } else {
        freeDeferred(tables_);
    }
}

bool handlesOpen(lua_State* L) { return tablesOf(L) != nullptr; }

void* lookup(lua_State* L, Kind kind, Handle handle)
{
    Tables* tables = handle != 0 ? tablesOf(L) : nullptr;
    if (tables == nullptr) {
        return nullptr;
    }
    const auto& objects = tables->of(kind).objects;
    const auto found = objects.find(handle);
    return found != objects.end() ? found->second : nullptr;
}

Handle enter(lua_State* L, Kind kind, void* object)
{
    Tables* tables = tablesOf(L);
    if (tables == nullptr || object == nullptr) {
        return 0;
    }
    Table& table = tables->of(kind);
    const auto known = table.handles.find(object);
    if (known != table.handles.end()) {
        return known->second;
    }
    const Handle handle = nextHandle++;
    if (!table.spareObject.empty() && !table.spareHandle.empty()) {
        // Room was made: the nodes and the buckets are there, nothing is
        // allocated.
        table.spareObject.key() = handle;
        table.spareObject.mapped() = object;
        table.spareHandle.key() = object;
        table.spareHandle.mapped() = handle;
        table.objects.insert(std::move(table.spareObject));
        table.handles.insert(std::move(table.spareHandle));
        return handle;
    }
    table.objects.emplace(handle, object);
    try {
        table.handles.emplace(object, handle);
    } catch (...) {
        // Out of memory between the two: an entry in one table alone would
        // have the close-down free an object its maker frees too.
        table.objects.erase(handle);
        throw;
    }
    return handle;
}

void makeRoom(lua_State* L, Kind kind)
{
    Tables* tables = tablesOf(L);
    if (tables == nullptr) {
        return;
    }
    Table& table = tables->of(kind);
    // Nodes made under keys no entry has (handle 0, a null object) and
    // taken out again; then buckets enough that their insertion does not
    // grow the tables.
    if (table.spareObject.empty()) {
        table.objects.emplace(Handle(0), nullptr);
        table.spareObject = table.objects.extract(Handle(0));
    }
    if (table.spareHandle.empty()) {
        table.handles.emplace(nullptr, Handle(0));
        table.spareHandle = table.handles.extract(nullptr);
    }
    table.objects.reserve(table.objects.size() + 1);
    table.handles.reserve(table.handles.size() + 1);
}

Handle handleOf(lua_State* L, Kind kind, const void* object)
{
    Tables* tables = object != nullptr ? tablesOf(L) : nullptr;
    if (tables == nullptr) {
        return 0;
    }
    const auto& handles = tables->of(kind).handles;
    const auto found = handles.find(object);
    return found != handles.end() ? found->second : 0;
}

void removeEntry(lua_State* L, Kind kind, const void* object)
{
    Tables* tables = tablesOf(L);
    if (tables == nullptr) {
        return;
    }
    Table& table = tables->of(kind);
    const auto found = table.handles.find(object);
    if (found != table.handles.end()) {
        table.objects.erase(found->second);
        table.handles.erase(found);
    }
}

Handle handleArg(lua_State* L, int k)
{
    // A handle is a whole number in the range handles take; anything else
    // (a fraction, a negative, inf, nan) names nothing.
    const double value = lua_tonumber(L, k);
    if (!(value >= double(FIRST_HANDLE) && value < 9007199254740992.0) ||
        value != std::floor(value)) {
        return 0;
    }
    return Handle(value);
}

void pushHandle(lua_State* L, Handle handle) { lua_pushnumber(L, double(handle)); }

}  // namespace nrvlua
