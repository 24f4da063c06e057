// Every function of the module that writes over a file a script may hold
// (a network, a tensor, a cost file, a new log) against every way a save
// fails: the file it replaces stays whole and the call says that it failed
// (a Lua error, or the 0 save and tensor_save return). The module's other
// writes append to a log (set_log with append, and the lines after a log's
// first): a line the disk refuses is lost alone, nothing before it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "saveFailures.h"

namespace {

// A state with a trained network and a tensor, as a script holds them.
lua_State* stateWithObjects()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const char* setup = "package.cpath = '" KOVRA_BIN_DIR "/?.so;' .. package.cpath\n"
                        "nrv = require 'nrvlua'\n"
                        "net = nrv.create('w', nrv.CRITERION_MSE, nrv.VALIDATION_LOSS)\n"
                        "nrv.add_layer(net, 2, nrv.ACTIVATION_NONE)\n"
                        "nrv.add_layer(net, 1, nrv.ACTIVATION_SIGMOID)\n"
                        "nrv.compile(net)\n"
                        "nrv.set_train_data(net, 2, nrv.tensor_from_table({0, 1, 1, 0}),\n"
                        "                   nrv.tensor_from_table({1, 0}))\n"
                        "nrv.train(net, 3, 1, 0, 0.01, 0)\n"
                        "t = nrv.tensor_from_table({1, 2, 3, 4, 5, 6, 7, 8})\n";
    if (luaL_dostring(L, setup) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
    }
    return L;
}

// Each writer runs its Lua call on P in a state of its own.
FileWriter luaWriter(const char* name, const char* call)
{
    return {name, [call](const std::string& path) {
                lua_State* L = stateWithObjects();
                lua_pushstring(L, path.c_str());
                lua_setglobal(L, "P");
                const bool failed = luaL_dostring(L, call) != 0 || lua_toboolean(L, -1) != 0;
                lua_close(L);
                return failed;
            }};
}

const FileWriter WRITERS[] = {
    luaWriter("Save", "return nrv.save(net, P, false) == 0"),
    luaWriter("SaveWithOptimiserState", "return nrv.save(net, P, true) == 0"),
    luaWriter("TensorSave", "local ok, r = pcall(nrv.tensor_save, t, P) return not ok or r == 0"),
    luaWriter("SaveCost", "return not pcall(nrv.save_cost, net, P)"),
    luaWriter("SetLogAnew", "return not pcall(nrv.set_log, net, P, false)"),
};

class NrvluaWriters : public WriterFailureTest {};

TEST_P(NrvluaWriters, AFailedSaveLeavesTheFileWholeAndSaysSo)
{
    expectFailureLeavesFileWhole("saved.bin");
}

TEST(NrvluaWritersWithoutFailure, EachWriterReplacesTheFile)
{
    expectEachWriterReplaces(WRITERS, "saved.bin");
}

INSTANTIATE_TEST_SUITE_P(EveryWriterAndFailure, NrvluaWriters,
                         testing::Combine(testing::ValuesIn(WRITERS),
                                          testing::ValuesIn(SAVE_FAILURES)),
                         writerCaseName);

}  // namespace
