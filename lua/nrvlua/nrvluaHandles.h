// The handles a script holds: each names one object of the library for its
// life and never another. A handle is a number drawn once from a counter
// of the process (never from the object's address, which the memory of a
// destroyed object passes on to the next one made): a destroyed object's
// handle names nothing from then on, whatever is made after it, in any Lua
// state of the process.
#pragma once

#include <lua.hpp>

#include <cstdint>

namespace nrvlua {

// The kinds of object a handle names; a handle of one kind names nothing of
// another.
enum class Kind {
    TENSOR,   // tensors the script made (tensor_create, tensor_from_table, ...)
    LAYER,    // layers added to live networks
    NETWORK,  // networks (create, load)
    OWNED,    // tensors live networks own and hand out (outputs, sample views)
};

using Handle = uint64_t;

// The handle tables of a Lua state, made by the first open of the module
// and freed by the close of the last; false when they could not be made.
bool openHandles(lua_State* L);
// Destroys every tensor and network still named by a handle, then the
// tables; later lookups find nothing.
void closeHandles(lua_State* L);
// Whether the tables exist (the module is open in this state).
bool handlesOpen(lua_State* L);

// The object a handle names, or null (0, a handle of another kind, one
// whose object is gone, or any other number).
void* lookup(lua_State* L, Kind kind, Handle handle);
// A new handle for object (or the one it already has); 0 when the tables
// are gone.
Handle enter(lua_State* L, Kind kind, void* object);
// Makes room for one more entry of kind (it may run out of memory), so
// that the next enter of that kind allocates nothing: a call that changes
// an object the script holds (a layer added to its network) makes room
// first, so that it cannot fail once the change is made.
void makeRoom(lua_State* L, Kind kind);
// The handle of an object entered before; 0 when it has none.
Handle handleOf(lua_State* L, Kind kind, const void* object);
// Forgets the object's handle: it names nothing from now on.
void removeEntry(lua_State* L, Kind kind, const void* object);

// Frees a tensor or a network (with its layers and the tensors it owns)
// that a script destroys: its handles name nothing from now on. While a
// call of the module runs, the object itself is freed only once the
// outermost call has returned (see CallScope).
void destroyTensor(lua_State* L, void* tensor);
void destroyNetwork(lua_State* L, void* network);

struct Tables;

// Every function of the module runs inside one. A call can run Lua code
// before it returns: each Lua allocation it makes (a table, a string, an
// error message) may run a collection step and with it a script's
// finalizer, and a finalizer may destroy the very object the call is
// working on, or close the module. Objects destroyed, and tables closed,
// while any call runs are only unnamed then and freed when the outermost
// call ends (returning or raising), so no call ever reads freed memory.
class CallScope {
public:
    explicit CallScope(lua_State* L);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Tables* tables_;
};

// Argument k as a handle: its integer value (0 for anything that is none).
Handle handleArg(lua_State* L, int k);
void pushHandle(lua_State* L, Handle handle);

}  // namespace nrvlua
