// The bounds of every entry into the Lua engine: the step budget (counted
// by the instruction hook, charged by the allocator and by the library
// functions for the work they do), the memory ceiling, the processor-time
// bound and the stop test.
#include "LuaEngineCore.h"

#include <lua.hpp>

#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "nuSigma.h"

namespace {

// The processor clock ticks every TICK_MICROSECONDS of processor time while
// entries run; PROCESSOR_SECONDS worth of ticks in one entry end it.
constexpr long TICK_MICROSECONDS = 100000;
constexpr int TICKS_PER_SECOND = 1000000 / TICK_MICROSECONDS;
// Ticks without an entry after which the clock stops: a run of model calls
// keeps it going instead of setting it up for every call.
constexpr int IDLE_TICKS = 2;

// The engine whose entry runs; written around entries, read by the handler.
std::atomic<LuaEngineCore*> tickedEngine{nullptr};
volatile std::sig_atomic_t entryTicks = 0;
volatile std::sig_atomic_t idleTicks = 0;
volatile std::sig_atomic_t clockRunning = 0;
bool handlerInstalled = false;

void setProcessorTimer(long microseconds)
{
    itimerval timer{};
    timer.it_interval.tv_usec = microseconds;
    timer.it_value.tv_usec = microseconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

// The error raised to end the script; the engine's own message replaces it.
[[noreturn]] void raiseBound(lua_State* L)
{
    luaL_error(L, "model script stopped");
    std::abort();  // luaL_error does not return
}

}  // namespace

// ---- entries ----------------------------------------------------------------

LuaEngineCore::Entry::Entry(LuaEngineCore& owner) : engine(owner) { engine.startBudget(); }

LuaEngineCore::Entry::~Entry() { engine.endBudget(); }

LuaEngineCore::OwnWork::OwnWork(LuaEngineCore& owner) : engine(owner), previous(owner.ownWork)
{
    engine.ownWork = true;
}

LuaEngineCore::OwnWork::~OwnWork() { engine.ownWork = previous; }

void LuaEngineCore::startBudget()
{
    budgetLeft = STEP_BUDGET;
    exceeded = Bound::None;
    timeUp = 0;
    inEntry = true;
    startProcessorClock(this);
}

void LuaEngineCore::endBudget()
{
    inEntry = false;
    tickedEngine.store(nullptr);
    if (L && hookInterval != HOOK_EVERY) {
        hookInterval = HOOK_EVERY;
        lua_sethook(L, &LuaEngineCore::countHook, LUA_MASKCOUNT, HOOK_EVERY);
    }
}

// ---- steps ------------------------------------------------------------------

void LuaEngineCore::charge(lua_State* L, long long steps)
{
    LuaEngineCore* engine = fromState(L);
    if (!engine || !engine->inEntry) {
        return;
    }
    engine->budgetLeft -= steps;
    engine->checkBounds(L);
}

void LuaEngineCore::checkBounds(lua_State* state)
{
    if (exceeded != Bound::None) {
        raiseBound(state);  // a bound already hit, caught and ignored
    }
    if (budgetLeft < 0) {
        exceeded = Bound::Steps;
        raiseBound(state);
    }
    if (timeUp) {
        exceeded = Bound::Time;
        raiseBound(state);
    }
    if (stopTest && stopTest()) {
        exceeded = Bound::Stop;
        raiseBound(state);
    }
}

void LuaEngineCore::requestCheck()
{
    hookInterval = 1;
    lua_sethook(L, &LuaEngineCore::countHook, LUA_MASKCOUNT, 1);
}

void LuaEngineCore::countHook(lua_State* L, lua_Debug*)
{
    LuaEngineCore* engine = fromState(L);
    if (!engine || !engine->inEntry) {
        return;
    }
    engine->budgetLeft -= engine->hookInterval;
    if (engine->hookInterval != HOOK_EVERY) {
        engine->hookInterval = HOOK_EVERY;
        lua_sethook(L, &LuaEngineCore::countHook, LUA_MASKCOUNT, HOOK_EVERY);
    }
    engine->checkBounds(L);
}

// ---- memory -----------------------------------------------------------------

void* LuaEngineCore::allocate(void* self, void* block, size_t oldSize, size_t newSize)
{
    auto* engine = static_cast<LuaEngineCore*>(self);
    const size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        engine->allocatedBytes -= old;
        return nullptr;
    }
    if (newSize > old) {
        if (engine->allocatedBytes - old + newSize > MEMORY_CEILING && !engine->ownWork) {
            engine->exceeded = Bound::Memory;
            return nullptr;  // Lua raises "not enough memory"
        }
        // Memory a script makes is work no instruction counts (a string
        // grown by concatenation, say): the next instruction looks at the
        // budget once it is spent.
        if (engine->inEntry) {
            engine->budgetLeft -= static_cast<long long>(newSize - old) / BYTES_PER_STEP;
            if (engine->budgetLeft < 0 && engine->L) {
                engine->requestCheck();
            }
        }
    }
    void* grown = std::realloc(block, newSize);
    if (grown) {
        engine->allocatedBytes = engine->allocatedBytes - old + newSize;
    }
    return grown;
}

// ---- processor time ---------------------------------------------------------

// SIGPROF every tick of processor time: an entry past its processor time,
// or asked to stop by a signal of the driver, is looked at before its next
// instruction, however long the instructions are.
void LuaEngineCore::onProcessorTick(int)
{
    const int savedErrno = errno;
    if (LuaEngineCore* engine = tickedEngine.load()) {
        entryTicks = entryTicks + 1;
        if (entryTicks >= PROCESSOR_SECONDS * TICKS_PER_SECOND) {
            engine->timeUp = 1;
            engine->requestCheck();
        } else if (nu_stopRequested()) {
            engine->requestCheck();
        }
    } else {
        idleTicks = idleTicks + 1;
        if (idleTicks >= IDLE_TICKS) {
            setProcessorTimer(0);
            clockRunning = 0;
        }
    }
    errno = savedErrno;
}

void LuaEngineCore::startProcessorClock(LuaEngineCore* engine)
{
    entryTicks = 0;
    idleTicks = 0;
    tickedEngine.store(engine);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (clockRunning) {
        return;
    }
    if (!handlerInstalled) {
        struct sigaction action {};
        action.sa_handler = &LuaEngineCore::onProcessorTick;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        handlerInstalled = sigaction(SIGPROF, &action, nullptr) == 0;
        if (!handlerInstalled) {
            return;  // the step budget still holds
        }
    }
    clockRunning = 1;
    setProcessorTimer(TICK_MICROSECONDS);
}

// ---- messages ---------------------------------------------------------------

namespace {
// What the user can do about a script past its budget.
const char* const WHAT_TO_DO =
    " Each call of a model function must return within it: end every loop of the script, and "
    "do in a call only the work of its one point";
}  // namespace

bool LuaEngineCore::boundFailure(std::string& text) const
{
    switch (exceeded) {
    case Bound::None: return false;
    case Bound::Steps:
        text = NU_ERROR_TAG "the script ran past its budget of " +
               std::to_string(STEP_BUDGET / 1000000) + " million steps (an endless loop?" +
               WHAT_TO_DO + ")";
        return true;
    case Bound::Time:
        text = NU_ERROR_TAG "the script ran past its budget of " +
               std::to_string(PROCESSOR_SECONDS) + " s of processor time (an endless loop?" +
               WHAT_TO_DO + ")";
        return true;
    case Bound::Memory:
        text = NU_ERROR_TAG "the script needs more than " +
               std::to_string(MEMORY_CEILING / (1024 * 1024)) + " MB of memory";
        return true;
    case Bound::Stop: text = NU_ERROR_TAG "the script was stopped by the user"; return true;
    }
    return false;
}
