// Network and layer functions of the module.
#include <cstdio>

#include "nrvluaCheck.h"

namespace nrvlua {
namespace {

// Failure texts of create and load are built in a buffer of this size.
constexpr size_t FAILURE_SIZE = 320;

// A network enters its table with the tensors it owns, which argmax accepts.
Handle enterNetwork(lua_State* L, nrv_network* n)
{
    // enter gives 0 when the module's tables are gone; the loop below then enters none of the
    // owned tensors, and the 0 goes back to the caller as a failure.
    const Handle handle = enter(L, Kind::NETWORK, n);
    try {
        // The owned count is read afresh on each pass. Entering them lets argmax accept the
        // tensors the network hands out, looked up under Kind::OWNED.
        for (int i = 0; handle != 0 && i < nrv_owned_tensor_count(n); ++i) {
            enter(L, Kind::OWNED, nrv_owned_tensor(n, i));
        }
    } catch (...) {
        // Out of memory: none of it stays entered (the caller frees it).
        for (int i = 0; i < nrv_owned_tensor_count(n); ++i) {
            // Every owned tensor is forgotten, whether or not its enter was reached, and then the
            // network, so the rethrow leaves no handle naming an object the caller is about to
            // free.
            removeEntry(L, Kind::OWNED, nrv_owned_tensor(n, i));
        }
        removeEntry(L, Kind::NETWORK, n);
        throw;
    }
    return handle;
}

// Steps shared by create and load once the library has answered.
int finishConstruction(lua_State* L, nrv_network* n, const char* function)
{
    // A null network is a failure with no message to carry.
    if (!n) {
        Lua_error(L, "nrvlua.%s: failed", function);
    }
    Handle handle = 0;
    try {
        // A network the library marks as failed is not entered. Its handle stays 0, and the branch
        // below reports the library's message.
        handle = (n->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED ? 0 : enterNetwork(L, n);
    } catch (...) {
        nrv_destroy(n);  // no script holds it yet
        throw;
    }
    // Both a failed network and closed tables end here with handle 0 and the network freed. A zero
    // status carries no message, so the text then names the missing table.
    if (handle == 0) {
        char failure[FAILURE_SIZE] = {};
        // The message is copied into the buffer before nrv_destroy frees n, so the raised text
        // never reads the freed network.
        std::snprintf(failure, sizeof failure, "nrvlua.%s: failed: '%s'", function,
                      n->status ? n->message : "no network table");
        nrv_destroy(n);
        Lua_error(L, "%s", failure);
    }
    pushHandle(L, handle);
    return 1;
}

int create(lua_State* L)
{
    // Omitted arguments take defaults: create("net") uses criterion 2 (CRITERION_CCE), validation
    // 2 (VALIDATION_ARGMAX), optimizer 1 (OPTIMIZER_RMSPROP), no verbose output and a rate of
    // 0.001.
    checkCount(L, "create", 1, 6, "(should be between 1 and 6)");
    Lua_checkArgType(L, 1, NRVLUA_STRING);
    for (int k = 2; k <= 4; ++k) {
        checkOptional(L, k, NRVLUA_NUMBER);
    }
    checkOptional(L, 5, NRVLUA_BOOLEAN);
    checkOptional(L, 6, NRVLUA_NUMBER);
    const int top = lua_gettop(L);
    // The count of arguments given, not their values, picks default or argument. A nil passed as
    // argument 2 still goes through intArg.
    const int criterion = top >= 2 ? intArg(L, 2, "create") : 2;
    const int validation = top >= 3 ? intArg(L, 3, "create") : 2;
    const int optimizer = top >= 4 ? intArg(L, 4, "create") : 1;
    const bool verbose = top >= 5 ? lua_toboolean(L, 5) != 0 : false;
    const float rate = top >= 6 ? finiteArg(L, 6, "create") : 0.001f;
    checkOpen(L, "create");
    return finishConstruction(
        L, nrv_create(nameArg(L, 1, "create"), criterion, validation, optimizer, verbose, rate),
        "create");
}

int load(lua_State* L)
{
    checkCount(L, "load", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_STRING);
    const char* file = fileArg(L, 1, "load");
    checkOpen(L, "load");
    return finishConstruction(L, nrv_load(file), "load");
}

int save(lua_State* L)
{
    checkCount(L, "save", 3, 3, "(should be 3)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    Lua_checkArgType(L, 3, NRVLUA_BOOLEAN);
    nrv_network* n = networkArg(L, 1, "save");
    const char* file = fileArg(L, 2, "save");
    // Only a result of 1 counts as saved. Any other result takes the failure path below.
    if (nrv_save(n, file, lua_toboolean(L, 3) != 0) == 1) {
        lua_pushinteger(L, 1);
        return 1;
    }
    // A network not yet compiled has nothing to save: a misuse, refused
    // as every other call on one is. A file the disk did not take is a
    // result a script tests, with its reason, copied out of the network
    // before the string is made (making it may run a finalizer that
    // destroys the network).
    if (!nrv_is_compiled(n)) {
        checkStatus(L, n, "save");
    }
    char reason[NRV_MESSAGE_SIZE];
    std::snprintf(reason, sizeof reason, "%s", n->message);
    return pushSaveFailure(L, reason);
}

int destroy(lua_State* L)
{
    checkCount(L, "destroy", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    // Its layers and owned tensors go with it: their handles must not reach freed memory.
    destroyNetwork(L, networkArg(L, 1, "destroy"));
    return 0;
}

int set_log(lua_State* L)
{
    checkCount(L, "set_log", 3, 3, "(should be 3)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    Lua_checkArgType(L, 3, NRVLUA_BOOLEAN);
    nrv_network* n = networkArg(L, 1, "set_log");
    nrv_set_log(n, fileArg(L, 2, "set_log"), lua_toboolean(L, 3) != 0);
    // A log that cannot be opened is said, not passed over.
    checkStatus(L, n, "set_log");
    return 0;
}

int summary(lua_State* L)
{
    checkCount(L, "summary", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_summary(networkArg(L, 1, "summary"));
    return 0;
}

int add_layer(lua_State* L)
{
    checkCount(L, "add_layer", 3, 5, "(should be 3, 4 or 5)");
    for (int k = 1; k <= 3; ++k) {
        Lua_checkArgType(L, k, NRVLUA_NUMBER);
    }
    checkOptional(L, 4, NRVLUA_NUMBER);
    checkOptional(L, 5, NRVLUA_STRING);
    // The network is looked up before any number is read, so a bad handle is reported first.
    nrv_network* n = networkArg(L, 1, "add_layer");
    const int top = lua_gettop(L);
    const int size = intArg(L, 2, "add_layer"), activation = intArg(L, 3, "add_layer");
    const float scale = top >= 4 ? finiteArg(L, 4, "add_layer") : 0.f;
    // Without argument 5 the library gets a null name.
    const char* name = top >= 5 ? nameArg(L, 5, "add_layer") : nullptr;
    makeRoom(L, Kind::LAYER);  // before the layer is added: entering it cannot fail
    nrv_layer* layer = nrv_add_layer(n, size, activation, scale, name);
    // A null layer or a failed status both raise with the network's message. The room made above
    // then stays unused.
    if (!layer || (n->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED) {
        Lua_error(L, "nrvlua.add_layer: failed: '%s'", n->message);
    }
    enter(L, Kind::LAYER, layer);
    // The network's own handle is returned, so calls can be chained. The layer is entered, but its
    // handle is not handed back, unlike add_layer_conv.
    lua_pushvalue(L, 1);
    return 1;
}

int add_layer_conv(lua_State* L)
{
    checkCount(L, "add_layer_conv", 7, 11, "(should be between 7 and 11)");
    for (int k = 1; k <= 7; ++k) {
        Lua_checkArgType(L, k, NRVLUA_NUMBER);
    }
    checkOptional(L, 8, NRVLUA_NUMBER);
    checkOptional(L, 9, NRVLUA_STRING);
    checkOptional(L, 10, NRVLUA_NUMBER);
    checkOptional(L, 11, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, "add_layer_conv");
    const int top = lua_gettop(L);
    int v[6];
    for (int k = 0; k < 6; ++k) {
        // v[0] to v[5] are arguments 2 to 7, passed to the library in that order.
        v[k] = intArg(L, k + 2, "add_layer_conv");
    }
    const float scale = top >= 8 ? finiteArg(L, 8, "add_layer_conv") : 0.f;
    const char* name = top >= 9 ? nameArg(L, 9, "add_layer_conv") : nullptr;
    // Stride and padding both default to 1 when they are not given.
    const int stride = top >= 10 ? intArg(L, 10, "add_layer_conv") : 1;
    const int padding = top >= 11 ? intArg(L, 11, "add_layer_conv") : 1;
    makeRoom(L, Kind::LAYER);  // before the layer is added: entering it cannot fail
    nrv_layer* layer =
        nrv_add_layer_conv(n, v[0], v[1], v[2], v[3], v[4], v[5], scale, name, stride, padding);
    if (!layer || (n->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED) {
        Lua_error(L, "nrvlua.add_layer_conv: failed: '%s'", n->message);
    }
    // The new layer's handle is returned, so that get_layer_input_size and get_layer_output_size
    // can name it.
    pushHandle(L, enter(L, Kind::LAYER, layer));
    return 1;
}

int get_layer_input_size(lua_State* L)
{
    checkCount(L, "get_layer_input_size", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    // layerArg finds only objects entered as Kind::LAYER, that is, layers added through add_layer
    // or add_layer_conv.
    lua_pushinteger(L, nrv_get_layer_input_size(layerArg(L, 1, "get_layer_input_size")));
    return 1;
}

int get_layer_output_size(lua_State* L)
{
    checkCount(L, "get_layer_output_size", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    lua_pushinteger(L, nrv_get_layer_output_size(layerArg(L, 1, "get_layer_output_size")));
    return 1;
}

// The steps that take the network alone and end with the status test.
int networkStep(lua_State* L, const char* function, void (*step)(nrv_network*), bool status)
{
    checkCount(L, function, 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, function);
    step(n);
    if (status) {
        // checkStatus turns a failure recorded on the network into an error naming this function.
        checkStatus(L, n, function);
    }
    return 0;
}

int compile(lua_State* L) { return networkStep(L, "compile", nrv_compile, true); }
int reset_gradient(lua_State* L)
{
    return networkStep(L, "reset_gradient", nrv_reset_gradient, false);
}
int propagate_backward(lua_State* L)
{
    return networkStep(L, "propagate_backward", nrv_propagate_backward, true);
}

// propagate_forward and loss: the tensor is type-tested after the network lookup.
nrv_tensor* networkAndTensor(lua_State* L, const char* function, nrv_network*& n)
{
    checkCount(L, function, 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    n = networkArg(L, 1, function);
    // The second argument's type is tested only after the network lookup, so a bad network handle
    // is reported even when argument 2 is also wrong.
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    return tensorArg(L, 2, function);
}

int propagate_forward(lua_State* L)
{
    nrv_network* n;
    nrv_tensor* input = networkAndTensor(L, "propagate_forward", n);
    // n was set through the reference by networkAndTensor before it returned.
    nrv_propagate_forward(n, input);
    checkStatus(L, n, "propagate_forward");
    return 0;
}

int loss(lua_State* L)
{
    nrv_network* n;
    nrv_tensor* target = networkAndTensor(L, "loss", n);
    nrv_loss(n, target);
    checkStatus(L, n, "loss");
    return 0;
}

int update_parameters(lua_State* L)
{
    checkCount(L, "update_parameters", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, "update_parameters");
    // The rate goes through rateArg rather than finiteArg, so its own range rule applies here.
    nrv_update_parameters(n, rateArg(L, 2, "update_parameters"));
    checkStatus(L, n, "update_parameters");
    return 0;
}

int get_output(lua_State* L)
{
    checkCount(L, "get_output", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    // handleOf finds only tensors entered with the network when it was created or loaded. An
    // output that is not among them yields 0, which is pushed as is.
    pushHandle(L, handleOf(L, Kind::OWNED, nrv_get_output(networkArg(L, 1, "get_output"))));
    return 1;
}

int save_cost(lua_State* L)
{
    checkCount(L, "save_cost", 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    nrv_network* n = networkArg(L, 1, "save_cost");
    // A cost file that cannot be written raises here through the network's status, unlike save,
    // which returns its failure.
    nrv_save_cost(n, fileArg(L, 2, "save_cost"));
    checkStatus(L, n, "save_cost");
    return 0;
}

}  // namespace

// Each name here must match one in the module's function order. functionTable finds each body by
// name across this table and the two others, and the null pair ends that search.
const luaL_Reg networkFunctions[] = {{"create", create},
                                     {"set_log", set_log},
                                     {"add_layer", add_layer},
                                     {"add_layer_conv", add_layer_conv},
                                     {"get_layer_input_size", get_layer_input_size},
                                     {"get_layer_output_size", get_layer_output_size},
                                     {"summary", summary},
                                     {"compile", compile},
                                     {"reset_gradient", reset_gradient},
                                     {"propagate_forward", propagate_forward},
                                     {"loss", loss},
                                     {"propagate_backward", propagate_backward},
                                     {"update_parameters", update_parameters},
                                     {"get_output", get_output},
                                     {"destroy", destroy},
                                     {"save_cost", save_cost},
                                     {"save", save},
                                     {"load", load},
                                     {nullptr, nullptr}};

}  // namespace nrvlua
