// The module under a limit on the address space (ulimit -v), and its own
// footprint. Every call that reaches a matrix product must fail with
// "insufficient memory" when the products' buffers do not fit, instead of
// hanging inside the matrix library, which retries a buffer it cannot map
// for ever; and loading the module must not start a thread per core.
//
// Each case runs in a forked child, whose Lua state alone loads the module
// (this process never does, so every child starts with the matrix library
// unloaded), and the parent waits for it with a deadline: a hang is a
// failure, not a stuck test.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A 2-3-1 XOR network with its four samples as training and test data,
// compiled: nothing has reached a matrix product yet.
const char XOR_NETWORK[] = R"(
nrv = require 'nrvlua'
n = nrv.create('xor', nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM, false, 0.05)
nrv.add_layer(n, 2, nrv.ACTIVATION_NONE)
nrv.add_layer(n, 3, nrv.ACTIVATION_TANH)
nrv.add_layer(n, 1, nrv.ACTIVATION_SIGMOID)
nrv.compile(n)
x = nrv.tensor_from_table({0, 0, 0, 1, 1, 0, 1, 1})
y = nrv.tensor_from_table({0, 1, 1, 0})
out = nrv.tensor_create(4, nrv.TENSOR_ZERO, 'out')
nrv.set_train_data(n, 4, x, y)
nrv.set_test_data(n, 4, x, y)
)";

// limit(mb) in the child's Lua: lowers the soft limit on the address space
// to what the process holds now and mb more, so that the matrix library's
// buffer (128 MB a thread) does not fit; limit(false) puts the hard limit
// back as the soft one.
int limitAddressSpace(lua_State* L)
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (f == nullptr || std::fscanf(f, "%ld", &pages) != 1) {
        return luaL_error(L, "cannot read /proc/self/statm");
    }
    std::fclose(f);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const double room = lua_tonumber(L, 1) * 1024 * 1024;
    limit.rlim_cur = lua_toboolean(L, 1) ? rlim_t(double(pages) * 4096 + room) : limit.rlim_max;
    lua_pushboolean(L, setrlimit(RLIMIT_AS, &limit) == 0);
    return 1;
}

// Runs code in a fresh Lua state of a forked child and returns what it
// printed to the pipe: the value the code returned, or "error: " and the
// error. "hung" when the child does not end within the deadline.
std::string runInChild(const std::string& code, const char* environment = nullptr,
                       bool preloadBlas = false)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (environment != nullptr) {
            putenv(const_cast<char*>(environment));
        }
        // A host that loaded the matrix library itself: the module finds
        // it loaded, its buffers not yet mapped.
        if (preloadBlas && dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL) == nullptr) {
            _exit(3);
        }
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "limit", limitAddressSpace);
        const std::string all =
            "package.cpath = '" KOVRA_BIN_DIR "/?.so;' .. package.cpath\n" + code;
        std::string result;
        if (luaL_dostring(L, all.c_str()) != 0) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else {
            result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        }
        if (write(fds[1], result.data(), result.size()) < 0) {
            _exit(2);
        }
        _exit(0);  // no close-down: the parent only reads the answer
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(fds[0]);
            return "hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, size_t(got));
    }
    close(fds[0]);
    return answer;
}

// The call under the limit, then, with the limit raised, the call again
// (retry: what the call needs first once a call can run) must work.
std::string withLimit(const std::string& call, const std::string& retry)
{
    return std::string(XOR_NETWORK) + "assert(limit(32))\n" + "local ok, err = pcall(function() " +
           call + " end)\n" +
           "local first = ok and 'no error' or tostring(err)\n"
           "limit(false)\n"
           "local again, err2 = pcall(function() " +
           retry +
           " end)\n"
           "return first .. '|' .. (again and 'ok' or tostring(err2))";
}

// Every call whose library operation runs a matrix product; name is the
// function the failure message names.
struct Case {
    const char* name;
    const char* call;
    const char* retry;
};
const Case PRODUCT_CALLS[] = {
    {"propagate_forward", "nrv.propagate_forward(n, x)", "nrv.propagate_forward(n, x)"},
    {"propagate_backward", "nrv.propagate_backward(n)",
     "nrv.propagate_forward(n, x) nrv.loss(n, y) nrv.propagate_backward(n)"},
    {"train", "nrv.train(n, 20, 4, 0, 0.05, 0)", "nrv.train(n, 20, 4, 0, 0.05, 0)"},
    {"predict", "nrv.predict(n, x, y, out)", "nrv.predict(n, x, y, out)"},
    {"predict_byindex", "nrv.predict(n, 2)", "nrv.predict(n, 2)"},
    {"get_train_output", "nrv.get_train_output(n, 1)", "nrv.get_train_output(n, 1)"},
    {"get_test_output", "nrv.get_test_output(n, 1)", "nrv.get_test_output(n, 1)"},
};

class ProductUnderLimit : public ::testing::TestWithParam<Case> {};

TEST_P(ProductUnderLimit, FailsAsInsufficientMemoryAndWorksOnceTheLimitIsRaised)
{
#ifdef KOVRA_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any such limit allows";
#endif
    const Case& c = GetParam();
    const std::string answer = runInChild(withLimit(c.call, c.retry), nullptr, true);
    ASSERT_NE(answer, "hung") << c.call;
    const std::string function = std::string(c.name) == "predict_byindex" ? "predict" : c.name;
    const std::string expected = "nrvlua." + function + ": failed: 'insufficient memory";
    EXPECT_NE(answer.find(expected), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(answer.find('|') + 1), "ok") << answer;
}

INSTANTIATE_TEST_SUITE_P(EveryProductCall, ProductUnderLimit, ::testing::ValuesIn(PRODUCT_CALLS),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Short of room even to load the matrix library, a call fails the same
// way, and the library loads on a later call once there is room.
TEST(ProductUnderLimit, LoadingTheMatrixLibraryFailsAsInsufficientMemoryAndIsTriedAgain)
{
#ifdef KOVRA_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any such limit allows";
#endif
    const std::string answer =
        runInChild(withLimit("nrv.train(n, 20, 4, 0, 0.05, 0)", "nrv.train(n, 20, 4, 0, 0.05, 0)"));
    ASSERT_NE(answer, "hung");
    EXPECT_NE(answer.find("nrvlua.train: failed: 'insufficient memory"), std::string::npos)
        << answer;
    EXPECT_EQ(answer.substr(answer.find('|') + 1), "ok") << answer;
}

// A call that runs out of memory partway leaves the network as it was:
// weights, optimiser state, the last run's figures and the last forward
// pass, which a loss then reads (a pass cut short made it read past its
// output). The limit is scanned upwards, a megabyte at a time, from no room
// at all until the call goes through, so that every point where the call
// fails is met whatever the machine.
const char OUT_OF_MEMORY_SCAN[] = R"(
nrv = require 'nrvlua'
local n = nrv.create('m', nrv.CRITERION_CCE, nrv.VALIDATION_ARGMAX, nrv.OPTIMIZER_ADAM)
nrv.add_layer(n, 16, nrv.ACTIVATION_NONE)
nrv.add_layer(n, 1024, nrv.ACTIVATION_RELU)
nrv.add_layer(n, 10, nrv.ACTIVATION_SOFTMAX)
nrv.compile(n)
local function samples(count)
  local x = nrv.tensor_create(count * 16, nrv.TENSOR_RAND, 'x')
  local y = nrv.tensor_create(count * 10, nrv.TENSOR_ZERO, 'y')
  for i = 0, count - 1 do nrv.tensor_set(y, i * 10 + i % 10, 1) end
  return x, y
end
local smallX, smallY = samples(8)
local bigX, bigY = samples(2048)
nrv.set_train_data(n, 8, smallX, smallY)
nrv.train(n, 2, 4, 1, 0, 0)
nrv.set_train_data(n, 2048, bigX, bigY)
nrv.propagate_forward(n, smallX)
local file = os.tmpname()
local function state()
  nrv.save(n, file, true)
  local f = io.open(file, 'rb')
  local bytes = f:read('*a')
  f:close()
  return table.concat({bytes, nrv.argmax(nrv.get_output(n)),
                       nrv.get_best_epoch(n), nrv.get_cost_train(n, 1), nrv.get_cost_train(n, 2),
                       nrv.loss(n, smallY)}, '|')
end
local before = state()
local failures, changed, other = 0, 0, ''
for room = 0, 400 do
  assert(limit(room))
  local ok, err = pcall(function() CALL end)
  limit(false)
  if ok then break end
  if tostring(err):find('insufficient memory', 1, true) then
    failures = failures + 1
  elseif not tostring(err):find('not enough memory', 1, true) then
    other = tostring(err)
  end
  if state() ~= before then changed = changed + 1 end
end
os.remove(file)
return failures .. ' failures, ' .. changed .. ' changed' .. other
)";

struct ScanCase {
    const char* name;
    const char* call;
};
const ScanCase SCANNED_CALLS[] = {
    {"propagate_forward", "nrv.propagate_forward(n, bigX)"},
    {"predict", "nrv.predict(n, bigX, bigY, 0)"},
    {"train", "nrv.train(n, 1, 2048, 1, 0, 0)"},
};

class OutOfMemoryPartway : public ::testing::TestWithParam<ScanCase> {};

TEST_P(OutOfMemoryPartway, LeavesTheNetworkAsItWas)
{
#ifdef KOVRA_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any such limit allows";
#endif
    std::string code = OUT_OF_MEMORY_SCAN;
    code.replace(code.find("CALL"), 4, GetParam().call);
    const std::string answer = runInChild(code);
    int failures = -1, changed = -1;
    ASSERT_EQ(std::sscanf(answer.c_str(), "%d failures, %d changed", &failures, &changed), 2)
        << answer;
    EXPECT_GT(failures, 0) << "the call never ran out of memory: " << answer;
    EXPECT_EQ(answer, std::to_string(failures) + " failures, 0 changed");
}

INSTANTIATE_TEST_SUITE_P(EveryCallThatAllocatesAPass, OutOfMemoryPartway,
                         ::testing::ValuesIn(SCANNED_CALLS),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.name);
                         });

// Loading the module and running products starts no thread of the matrix
// library, unless the user asks for threads through its variable.
TEST(ModuleFootprint, OneThreadUnlessTheUserAsksForMore)
{
    const std::string threads = std::string(XOR_NETWORK) +
                                "nrv.train(n, 2, 4, 0, 0.05, 0)\n"
                                "local status = io.open('/proc/self/status'):read('*a')\n"
                                "return status:match('Threads:%s*(%d+)')";
    EXPECT_EQ(runInChild(threads), "1");
    EXPECT_EQ(runInChild(threads, "OPENBLAS_NUM_THREADS=2"), "2");
}

// A loaded network holds what its file holds, once: the gradients (and,
// for a file without it, the optimiser's state) are made by the first
// training step, not by the load of a network that may only predict. The
// peak of each load is measured in a fresh process against the size of its
// file: 40 MB of weights alone, 120 MB with the optimiser's state.
TEST(ModuleFootprint, LoadingANetworkHoldsWhatItsFileHoldsOnce)
{
    const std::string code = R"(
nrv = require 'nrvlua'
local function kB(key)
  local status = io.open('/proc/self/status'):read('*a')
  return tonumber(status:match(key .. ':%s*(%d+)'))
end
local function grownByLoad(withState)
  local file = os.tmpname()
  local n = nrv.create('wide', nrv.CRITERION_MSE, nrv.VALIDATION_LOSS, nrv.OPTIMIZER_ADAM)
  nrv.add_layer(n, 2000, nrv.ACTIVATION_NONE)
  nrv.add_layer(n, 5000, nrv.ACTIVATION_NONE)  -- 10 million weights, 40 MB
  nrv.compile(n)
  nrv.save(n, file, withState)
  nrv.destroy(n)
  collectgarbage('collect')
  local reset = io.open('/proc/self/clear_refs', 'w')  -- the peak starts again from here
  reset:write('5')
  reset:close()
  local before = kB('VmRSS')
  local loaded = nrv.load(file)
  local grown = kB('VmHWM') - before
  -- The loaded network trains as any other.
  local x = nrv.tensor_create(2000, nrv.TENSOR_RAND, 'x')
  local y = nrv.tensor_create(5000, nrv.TENSOR_ZERO, 'y')
  nrv.set_train_data(loaded, 1, x, y)
  nrv.train(loaded, 1, 1, 0, 0.001, 0)
  nrv.destroy(loaded)
  os.remove(file)
  return grown
end
return grownByLoad(false) .. ' ' .. grownByLoad(true)
)";
    const std::string answer = runInChild(code);
    double weightsOnly = 0, withState = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "%lf %lf", &weightsOnly, &withState), 2) << answer;
    EXPECT_LT(weightsOnly, 1.15 * 40000) << "kB grown while loading a file of 40 MB";
    EXPECT_LT(withState, 1.15 * 120000) << "kB grown while loading a file of 120 MB";
}

}  // namespace
