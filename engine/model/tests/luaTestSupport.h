// Shared by the Lua engine and model tests: a scratch folder that disappears
// with the test, the paths of the fixture and example scripts, and a call of
// a script given by its body.
#pragma once

#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LuaEngineCore.h"
#include "tempFolder.h"

namespace luatest {

inline std::filesystem::path fixtureDir()
{
    return std::filesystem::path(KOVRA_SOURCE_DIR) / "engine/model/tests/lua";
}

inline std::filesystem::path exampleDir()
{
    return std::filesystem::path(KOVRA_SOURCE_DIR) / "examples/lua";
}

inline std::wstring widePath(const std::filesystem::path& p) { return p.wstring(); }

class ScratchDir {
public:
    explicit ScratchDir(const std::string& leaf = "")
        : folderPath(leaf.empty() ? root.folder() : root.folder() / leaf)
    {
        std::filesystem::create_directories(folderPath);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return folderPath; }

    std::filesystem::path write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = folderPath / name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file;
    }

private:
    TempFolder root{"kovra_lua_"};
    std::filesystem::path folderPath;
};

struct CallOutcome {
    bool ok = false;
    double value = 0.0;
    std::string message;
    double processorSeconds = 0.0;  // of this thread: a busy machine does not stretch it
};

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs kov_f() of a script whose body is `body` (with its return), expecting
// two results.
inline CallOutcome callBody(LuaEngineCore& engine, const std::string& body)
{
    const std::string script = "function kov_f()\n" + body + "\nend\n";
    double value = -1.0, graded = 0.0;
    double* out[LuaEngineCore::MAX_OUTPUTS] = {&value, &graded};
    const double* in[LuaEngineCore::MAX_INPUTS] = {};
    int status = 0;
    CallOutcome o;
    const double start = threadSeconds();
    o.ok = engine.call(script.c_str(), "kov_f", in, out, &status);
    o.processorSeconds = threadSeconds() - start;
    o.value = value;
    o.message = engine.getMessageA();
    return o;
}

}  // namespace luatest
