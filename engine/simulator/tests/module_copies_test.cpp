// The Lua modules a run leaves beside its input copies: every module the
// run loaded, however the script spelled its require, so that the output
// folder, moved on its own, runs again alike; and a file of the user's
// under a module's name in the output folder, which stays as it is.
#include <filesystem>
#include <string>

#include "caseName.h"
#include "runFixture.h"

namespace {

namespace fs = std::filesystem;

// A p-n junction at equilibrium whose first layer takes its mobility from
// the script at mobility (its electron mobility is the global mu, which a
// module sets); its results go to the folder outDir.
std::string junction(const std::string& mobility, const std::string& outDir)
{
    return "# Kovra <SL>\n"
           "[Device]\n    Name=\"modules\"\n"
           "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"N\"\n"
           "    Dopant.N=1e17\n    Mesh.Points=40\n"
           "    Mobility.Model=\"" +
           mobility +
           "\"\n"
           "[Layer2]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"P\"\n"
           "    Dopant.N=1e17\n    Mesh.Points=40\n"
           "[Voltage]\n    Voltage.Source=\"None\"\n"
           "[Light]\n    Light.Source=\"None\"\n"
           "[Command]\n    Command.OutDir=\"" +
           outDir + "\"\n";
}

const char* const MOBILITY_FUNCTION = "function kov_mobility(z, thickness, T, N)\n"
                                      "  return mu, 400, false\n"
                                      "end\n";

// The electron mobility the summary shows for the first layer.
std::string firstLayerMobility(const std::string& summary)
{
    const size_t layer = summary.find("Layer1:");
    const size_t un = summary.find("un = ", layer);
    if (layer == std::string::npos || un == std::string::npos) {
        return "";
    }
    return summary.substr(un, summary.find(' ', un + 5) - un);
}

// Ways a script may come to call require: each loads the module "m" (or
// "sub.m"), which sets mu, and none names it in the one plain form
// `require "m"`.
struct Spelling {
    const char* what;
    const char* call;
    const char* module;  // its file below the module folder
};

const Spelling SPELLINGS[] = {
    {"long bracket of level one", "local q = require [=[m]=]\n", "m.lua"},
    {"comment before the name", "require(--[[c]]\"m\")\n", "m.lua"},
    {"name built by concatenation", "require(\"\" .. \"m\")\n", "m.lua"},
    {"require under another name", "local r = require; r \"m\"\n", "m.lua"},
    {"require in parentheses", "(require)(\"m\")\n", "m.lua"},
    {"name from a table", "local names = {'m'} require(names[1])\n", "m.lua"},
    {"module in a subfolder by a built name", "require(('sub.%s'):format('m'))\n", "sub/m.lua"},
    {"required only at a later mesh point (a graded model)",
     "function kov_mobility(z, thickness, T, N)\n"
     "  if z > 0.25 then require('' .. 'm') end\n"
     "  return mu or 1111, 400, true\n"
     "end\n",
     "m.lua"},
};

class ModuleCopies : public RunFixture, public ::testing::WithParamInterface<Spelling> {};

TEST_P(ModuleCopies, EveryModuleTheRunLoadedIsCopiedAndTheCopiesRunAlone)
{
    const Spelling& spelling = GetParam();
    write(std::string("in/") + spelling.module, "mu = 777\n");
    const std::string call = spelling.call;
    const bool whole = call.find("kov_mobility") != std::string::npos;
    write("in/mob.lua", whole ? call : call + MOBILITY_FUNCTION);
    const std::string device = write("in/pn.kovra", junction(at("in/mob.lua"), at("out")));
    fs::create_directories(scratch / "out");
    ASSERT_TRUE(run(device)) << log;
    const std::string first = read(at("out/simuldevice.txt"));
    ASSERT_TRUE(fs::exists(at(std::string("out/") + spelling.module))) << log;
    EXPECT_EQ(read(at(std::string("out/") + spelling.module)), "mu = 777\n");

    // The folder moved on its own runs as the first run did.
    fs::rename(scratch / "out", scratch / "moved");
    fs::remove_all(scratch / "in");
    ASSERT_TRUE(run(at("moved/simulinput.kovra"))) << log;
    EXPECT_EQ(firstLayerMobility(read(at("moved/simuldevice.txt"))), firstLayerMobility(first));
}

INSTANTIATE_TEST_SUITE_P(Spellings, ModuleCopies, ::testing::ValuesIn(SPELLINGS),
                         [](const ::testing::TestParamInfo<Spelling>& info) {
                             return caseName(info.param.what);
                         });

class ModuleNamedLikeAUserFile : public RunFixture {
protected:
    // help.lua beside the device sets mu 800; the output folder is lua/,
    // beside it, where the user's own help.lua sets mu 900.
    std::string writeDevice(const std::string& userText)
    {
        write("help.lua", "mu = 800\n");
        write("lua/help.lua", userText);
        write("lua/l.lua", std::string("require \"help\"\n") + MOBILITY_FUNCTION);
        return write("pn.kovra", junction(at("lua/l.lua"), "lua"));
    }
};

TEST_F(ModuleNamedLikeAUserFile, TheUsersFileStaysAndTheWarningSaysWhatARerunLoads)
{
    warnings = true;
    ASSERT_TRUE(run(writeDevice("mu = 900\n"))) << log;
    EXPECT_EQ(read(at("lua/help.lua")), "mu = 900\n");
    // The warning names the user's file and says that a run of the copies
    // loads it; it does not claim the copies name the module's own file.
    const size_t warning = log.find("input copy \"" + at("lua/help.lua") + "\" not written");
    ASSERT_NE(warning, std::string::npos) << log;
    const std::string line = log.substr(warning, log.find('\n', warning) - warning);
    EXPECT_NE(line.find("a run of the copies loads that file"), std::string::npos) << line;
    EXPECT_EQ(line.find("the copies name"), std::string::npos) << line;

    // What the warning says is what happens.
    ASSERT_TRUE(run(at("lua/simulinput.kovra"))) << log;
    EXPECT_EQ(firstLayerMobility(read(at("lua/simuldevice.txt"))), "un = 900");
}

TEST_F(ModuleNamedLikeAUserFile, AUserFileHoldingTheModulesTextNeedsNoWarning)
{
    warnings = true;
    ASSERT_TRUE(run(writeDevice("mu = 800\n"))) << log;
    EXPECT_EQ(log.find("help.lua\" not written"), std::string::npos) << log;
    ASSERT_TRUE(run(at("lua/simulinput.kovra"))) << log;
    EXPECT_EQ(firstLayerMobility(read(at("lua/simuldevice.txt"))), "un = 800");
}

}  // namespace
