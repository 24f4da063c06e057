// The module's calls that make an object (a network, a tensor, a layer),
// made to run out of memory at each of their allocations in turn: each
// raises its error, and nothing it made stays behind. A network or tensor
// made by the library but never handed to the script is freed, and the
// handle tables hold no half entry, which the close-down would free a
// second time.
//
// The allocations fail through this program's own operator new, which the
// module's C++ code calls as well: the n-th allocation after arming throws
// std::bad_alloc.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <unistd.h>

#include "failingAllocator.h"

namespace {

// A network and a tensor saved to files, for the loads.
const char SETUP[] = R"(
package.cpath = ')" KOVRA_BIN_DIR R"(/?.so;' .. package.cpath
nrv = require 'nrvlua'
net = nrv.create('n', nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM)
nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(net, 1, nrv.ACTIVATION_SIGMOID)
nrv.compile(net)
netFile = os.tmpname()
nrv.save(net, netFile, true)
t = nrv.tensor_from_table({1, 2, 3})
tensorFile = os.tmpname()
nrv.tensor_save(t, tensorFile)
open = nrv.create('o')
)";

struct Call {
    const char* name;
    const char* code;  // the call, whose result is kept, as scripts keep it
};

const Call CALLS[] = {
    {"create", "kept = nrv.create('m')"},
    {"load", "kept = nrv.load(netFile)"},
    {"tensor_create", "kept = nrv.tensor_create(4, nrv.TENSOR_ZERO, 'z')"},
    {"tensor_copy", "kept = nrv.tensor_copy(t)"},
    {"tensor_from_table", "kept = nrv.tensor_from_table({4, 5})"},
    {"tensor_load", "kept = nrv.tensor_load(tensorFile)"},
    {"add_layer", "kept = nrv.add_layer(open, 4, nrv.ACTIVATION_NONE)"},
    {"add_layer_conv",
     "kept = nrv.add_layer_conv(open, 1, 2, 2, 1, 1, nrv.ACTIVATION_NONE, 0, 'c', "
     "1, 0)"},
};

// Runs code in L with the countdown armed at failAt (0: none) around the
// Lua call alone; the error text, or "" when it ran.
std::string run(lua_State* L, const char* code, long failAt = 0)
{
    failCountdown = failAt;
    const int status = luaL_dostring(L, code);
    failCountdown = 0;
    std::string error = status != 0 ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return error;
}

class FailedAllocation : public ::testing::TestWithParam<Call> {};

// The layer count of the network "open", from its summary (the module
// has no call that counts layers).
int layersOfOpen(lua_State* L)
{
    std::fflush(stdout);
    const int saved = dup(1);
    std::FILE* capture = std::tmpfile();
    dup2(fileno(capture), 1);
    run(L, "nrv.summary(open)");
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::rewind(capture);
    int layers = -1;
    if (std::fscanf(capture, "network o: %d layers", &layers) != 1) {
        layers = -1;
    }
    std::fclose(capture);
    return layers;
}

// A state that makes the script's objects, runs the call with its k-th
// allocation failing for k = 1, 2, ... until it goes through (none when
// failing is false), and closes; the blocks it leaves allocated.
long blocksLeftBy(const Call& call, bool failing, int* failures)
{
    const long before = liveBlocks;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    EXPECT_EQ(run(L, SETUP), "");
    for (long k = 1; failing && k < 1000; ++k) {
        failureHit = false;
        const std::string error = run(L, call.code, k);
        if (!failureHit) {
            EXPECT_EQ(error, "") << call.name;
            break;
        }
        ++*failures;
        const std::string failed = std::string("nrvlua.") + call.name + ": failed";
        EXPECT_NE(error.find(failed), std::string::npos)
            << call.name << ", allocation " << k << ": " << error;
    }
    if (!failing) {
        EXPECT_EQ(run(L, call.code), "");
    }
    // A failed add_layer or add_layer_conv added no layer: the network
    // holds the one layer of the call that went through.
    const bool addsLayer = std::string(call.name).rfind("add_layer", 0) == 0;
    EXPECT_EQ(layersOfOpen(L), addsLayer ? 1 : 0) << call.name;
    // The script's objects still work, and the close-down frees each once.
    EXPECT_EQ(run(L, "nrv.add_layer(open, 2, nrv.ACTIVATION_NONE) assert(nrv.tensor_size(t) == 3)"),
              "");
    run(L, "os.remove(netFile) os.remove(tensorFile)");
    lua_close(L);
    return liveBlocks - before;
}

TEST_P(FailedAllocation, RaisesAndLeavesNothingBehind)
{
    const Call& call = GetParam();
    int failures = 0;
    blocksLeftBy(call, false, &failures);  // what the first run sets up once is made
    const long clean = blocksLeftBy(call, false, &failures);
    const long failed = blocksLeftBy(call, true, &failures);
    EXPECT_GT(failures, 0) << call.name << " made no allocation that could fail";
    EXPECT_EQ(failed, clean) << "blocks left allocated by the failed calls";
}

INSTANTIATE_TEST_SUITE_P(EveryCallThatMakesAnObject, FailedAllocation, ::testing::ValuesIn(CALLS),
                         [](const ::testing::TestParamInfo<Call>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
