// Training, test data and prediction functions of the module. Samples and
// epochs count from 1 here and from 0 in the library.
#include "nrvluaCheck.h"

namespace nrvlua {
namespace {

int init_train(lua_State* L)
{
    // The count check runs before any argument is read, so a call with a missing or extra argument
    // is refused before the network handle is looked up.
    checkCount(L, "init_train", 5, 5, "(should be 5)");
    // Every argument must be a number, the network handle included, because handles reach scripts
    // as numbers.
    checkAllNumbers(L);
    nrv_network* n = networkArg(L, 1, "init_train");
    int v[4];
    for (int k = 0; k < 4; ++k) {
        // Arguments 2 to 5 land in v[0] to v[3] and reach nrv_init_train in the order the script
        // gave them, with no shift from 1-based counting.
        v[k] = intArg(L, k + 2, "init_train");
    }
    const int result = nrv_init_train(n, v[0], v[1], v[2], v[3]);
    // The library reports trouble through the network's status, not through its result, so the
    // status is checked after the call and before the result is pushed.
    checkStatus(L, n, "init_train");
    lua_pushinteger(L, result);
    return 1;
}

int init_test(lua_State* L)
{
    checkCount(L, "init_test", 4, 4, "(should be 4)");
    checkAllNumbers(L);
    nrv_network* n = networkArg(L, 1, "init_test");
    const int result = nrv_init_test(n, intArg(L, 2, "init_test"), intArg(L, 3, "init_test"),
                                     intArg(L, 4, "init_test"));
    checkStatus(L, n, "init_test");
    lua_pushinteger(L, result);
    return 1;
}

// get_train_* and get_test_*: the network must be a live one before the
// library sees it; the tensor handed back belongs to the network.
int sampleTensor(lua_State* L, const char* function, nrv_tensor* (*get)(nrv_network*, int))
{
    checkCount(L, function, 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, function);
    // The trailing 1 marks the sample number as one the script counts from 1, which the library
    // counts from 0.
    nrv_tensor* t = get(n, intArg(L, 2, function, 1));
    checkStatus(L, n, function);
    // The handle is registered as OWNED, so the script never frees a tensor that the network still
    // holds.
    pushHandle(L, handleOf(L, Kind::OWNED, t));
    return 1;
}

int get_train_input(lua_State* L)
{
    return sampleTensor(L, "get_train_input", nrv_get_train_input);
}
int get_train_target(lua_State* L)
{
    return sampleTensor(L, "get_train_target", nrv_get_train_target);
}
int get_train_output(lua_State* L)
{
    return sampleTensor(L, "get_train_output", nrv_get_train_output);
}
int get_test_input(lua_State* L) { return sampleTensor(L, "get_test_input", nrv_get_test_input); }
int get_test_target(lua_State* L)
{
    return sampleTensor(L, "get_test_target", nrv_get_test_target);
}
int get_test_output(lua_State* L)
{
    return sampleTensor(L, "get_test_output", nrv_get_test_output);
}

// set_train_data and set_test_data raise every message as set_data.
int setData(lua_State* L, int (*set)(nrv_network*, int, const nrv_tensor*, const nrv_tensor*))
{
    checkCount(L, "set_data", 4, 4, "(should be 4)");
    checkAllNumbers(L);
    nrv_network* n = networkArg(L, 1, "set_data");
    const int count = intArg(L, 2, "set_data");
    nrv_tensor* inputs = tensorArg(L, 3, "set_data");
    nrv_tensor* targets = tensorArg(L, 4, "set_data");
    // The count is passed on unshifted because it is a number of samples, not a sample number.
    const int result = set(n, count, inputs, targets);
    checkStatus(L, n, "set_data");
    lua_pushinteger(L, result);
    return 1;
}

int set_train_data(lua_State* L) { return setData(L, nrv_set_train_data); }
int set_test_data(lua_State* L) { return setData(L, nrv_set_test_data); }

int train(lua_State* L)
{
    checkCount(L, "train", 6, 6, "(should be 6)");
    checkAllNumbers(L);
    nrv_network* n = networkArg(L, 1, "train");
    // The fifth argument is read by rateArg as the learning rate, and the other four by intArg.
    // The cost comes back as a float and reaches the script as a Lua number.
    const float cost =
        nrv_train(n, intArg(L, 2, "train"), intArg(L, 3, "train"), intArg(L, 4, "train"),
                  rateArg(L, 5, "train"), intArg(L, 6, "train"));
    checkStatus(L, n, "train");
    lua_pushnumber(L, cost);
    return 1;
}

int predict(lua_State* L)
{
    checkCount(L, "predict", 2, 4, "(should be 2, 3 or 4)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    checkOptional(L, 3, NRVLUA_NUMBER);
    checkOptional(L, 4, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, "predict");
    float result;
    // Two arguments name a sample, or a tensor: handles lie beyond every
    // 32-bit number, so a value no sample number can take is a tensor
    // handle, refused as such once its tensor is gone.
    auto* alone =
        lua_gettop(L) == 2 ? static_cast<nrv_tensor*>(lookupArg(L, Kind::TENSOR, 2)) : nullptr;
    // This raises only when argument 2 is neither a live tensor handle nor a sample number from 1
    // upward. A small number that matches no live tensor falls through to the index branch.
    if (lua_gettop(L) == 2 && !alone && !intFits(L, 2, 1)) {
        Lua_error(L, "nrvlua.predict: invalid argument #2 (nil tensor)");
    }
    if (alone) {
        // A lone tensor is predicted with no target and no output.
        result = nrv_predict(n, alone, nullptr, nullptr);
    } else if (lua_gettop(L) == 2) {
        result = nrv_predict_byindex(n, intArg(L, 2, "predict", 1));
    } else {
        nrv_tensor* input = tensorArg(L, 2, "predict");
        nrv_tensor* target = optionalTensorArg(L, 3, "predict");
        nrv_tensor* output = optionalTensorArg(L, 4, "predict");
        result = nrv_predict(n, input, target, output);
        checkStatus(L, n, "predict");  // a refused prediction wrote nothing
        if (output) {
            // Statistics on the output tensor are cleared only after a successful prediction wrote
            // into it.
            clearStatistics(output);
        }
    }
    // This is the only status check for the first two branches. For the third it repeats the check
    // at the earlier line, which has already passed.
    checkStatus(L, n, "predict");
    lua_pushnumber(L, result);
    return 1;
}

int get_best_epoch(lua_State* L)
{
    checkCount(L, "get_best_epoch", 1, 1, "(should be 1)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    // The library's 0-based best epoch is shifted up by one, so library epoch 0 reads as epoch 1.
    // The status is not checked here.
    lua_pushinteger(L, nrv_get_best_epoch(networkArg(L, 1, "get_best_epoch")) + 1);
    return 1;
}

// The per-epoch figures; an epoch the run never reached is refused.
int epochFigure(lua_State* L, const char* function, float (*get)(nrv_network*, int))
{
    checkCount(L, function, 2, 2, "(should be 2)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_NUMBER);
    nrv_network* n = networkArg(L, 1, function);
    // The epoch number goes through the same 1-based conversion as sample numbers.
    const float value = get(n, intArg(L, 2, function, 1));
    checkStatus(L, n, function);
    lua_pushnumber(L, value);
    return 1;
}

int get_cost_train(lua_State* L) { return epochFigure(L, "get_cost_train", nrv_get_cost_train); }
int get_cost_validation(lua_State* L)
{
    return epochFigure(L, "get_cost_validation", nrv_get_cost_validation);
}
int get_accuracy(lua_State* L) { return epochFigure(L, "get_accuracy", nrv_get_accuracy); }

int mnistLoad(lua_State* L, const char* function,
              int (*load)(nrv_network*, const char*, const char*))
{
    checkCount(L, function, 3, 3, "(should be 3)");
    Lua_checkArgType(L, 1, NRVLUA_NUMBER);
    Lua_checkArgType(L, 2, NRVLUA_STRING);
    Lua_checkArgType(L, 3, NRVLUA_STRING);
    nrv_network* n = networkArg(L, 1, function);
    // fileArg reads both paths before loading starts, so a bad second path is refused before
    // anything is read from the first.
    const char* images = fileArg(L, 2, function);
    const char* labels = fileArg(L, 3, function);
    const int count = load(n, images, labels);
    // A count of zero counts as a failure even when the status is not FAILED. Either way the error
    // carries the network's own message.
    if (count == 0 || (n->status & NRV_STATUS_MASK) == NRV_STATUS_FAILED) {
        Lua_error(L, "nrvlua.%s: failed: '%s'", function, n->message);
    }
    lua_pushinteger(L, count);
    return 1;
}

int mnist_load_train(lua_State* L)
{
    return mnistLoad(L, "mnist_load_train", nrv_mnist_load_train);
}
int mnist_load_test(lua_State* L) { return mnistLoad(L, "mnist_load_test", nrv_mnist_load_test); }

}  // namespace

// The table ends with a null entry, which Lua's registration functions use as the end marker.
const luaL_Reg trainingFunctions[] = {{"init_train", init_train},
                                      {"get_train_input", get_train_input},
                                      {"get_train_target", get_train_target},
                                      {"get_train_output", get_train_output},
                                      {"set_train_data", set_train_data},
                                      {"train", train},
                                      {"init_test", init_test},
                                      {"get_test_input", get_test_input},
                                      {"get_test_target", get_test_target},
                                      {"get_test_output", get_test_output},
                                      {"set_test_data", set_test_data},
                                      {"predict", predict},
                                      {"get_best_epoch", get_best_epoch},
                                      {"get_cost_train", get_cost_train},
                                      {"get_cost_validation", get_cost_validation},
                                      {"get_accuracy", get_accuracy},
                                      {"mnist_load_train", mnist_load_train},
                                      {"mnist_load_test", mnist_load_test},
                                      {nullptr, nullptr}};

}  // namespace nrvlua
