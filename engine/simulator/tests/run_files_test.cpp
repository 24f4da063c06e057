// What a run may touch in its output folder: the files runs made there
// (results, input copies, log, temporaries), never a file of the user's (an
// input, a module, a link, anything no run made), whatever Command.OutDir
// says; and the earlier run's results stay until the new run's stand.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ekRunFiles.h"
#include "runFixture.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file as the user left it: its bytes, whether it is a link (and where
// to), and its mode (of the file a link leads to).
struct Snapshot {
    std::string text;
    std::string linkTarget;
    mode_t mode = 0;
    bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    return out << "{" << s.text.size() << " bytes, link '" << s.linkTarget << "', mode 0"
               << std::oct << s.mode << std::dec << "}";
}

// Where a test puts its results: Command.OutDir as each form of it.
enum class OutDir { Default, Dot, ScriptFolder, RenamedCopy };

const char* outDirName(OutDir form)
{
    switch (form) {
    case OutDir::Default: return "Default";
    case OutDir::Dot: return "Dot";
    case OutDir::ScriptFolder: return "ScriptFolder";
    case OutDir::RenamedCopy: return "RenamedCopy";
    }
    return "Unknown";
}

class RunFilesTest : public RunFixture {
protected:
    // A p-n junction swept over a bias file whose first layer takes its
    // mobilities from lua/mob.lua, which requires "helper" (loaded from
    // the device file's folder: 1300 and 480 cm2/Vs) and "shared" (a link
    // to a module of a shared library, mode 0640). An older lua/helper.lua
    // beside the script gives 300 and 100: a run that copied it over the
    // loaded one would run the next time with those.
    std::string writeDevice(const std::string& outDir)
    {
        write("dev/helper.lua", "local m = {}\nm.un = 1300\nm.up = 480\nreturn m\n");
        write("dev/lua/helper.lua", "local m = {}\nm.un = 300\nm.up = 100\nreturn m\n");
        const std::string shared = write("lib/shared.lua", "return { factor = 1 }\n");
        ::chmod(shared.c_str(), 0640);
        fs::create_symlink(shared, scratch / "dev" / "shared.lua");
        write("dev/lua/mob.lua", "local h = require \"helper\"\n"
                                 "local s = require(\"shared\")\n"
                                 "function kov_mobility(z, thickness, T, N)\n"
                                 "  return h.un * s.factor, h.up * s.factor, false\n"
                                 "end\n");
        write("dev/bias.txt", "0\n0.1\n0.2\n");
        return write("dev/cell.kovra",
                     "# Kovra <SL>\n"
                     "[Device]\n    Name=\"owned\"\n"
                     "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"P\"\n"
                     "    Dopant.N=1e17\n    Mesh.Points=60\n"
                     "    Mobility.Model=\"lua/mob.lua\"\n"
                     "[Layer2]\n    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"N\"\n"
                     "    Dopant.N=1e16\n    Mesh.Points=60\n"
                     "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"
                     "[Numeric]\n    Numeric.Method=\"Newton\"\n" +
                         (outDir.empty() ? std::string()
                                         : "[Command]\n    Command.OutDir=\"" + outDir + "\"\n"));
    }

    Snapshot snapshot(const std::string& name) const
    {
        Snapshot s;
        const fs::path path = scratch / name;
        s.text = read(path.string());
        std::error_code error;
        if (fs::is_symlink(path, error)) {
            s.linkTarget = fs::read_symlink(path, error).string();
        }
        struct stat info {};
        s.mode = ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
        return s;
    }

    // The mobilities of layer 1 as the run's device summary gives them.
    std::string layer1Mobilities(const std::string& folder) const
    {
        const std::string summary = read(at(folder + "/simuldevice.txt"));
        const size_t un = summary.find("un = ");
        const size_t end = summary.find(" cm2/Vs\n", un);
        return un == std::string::npos || end == std::string::npos ? summary
                                                                   : summary.substr(un, end - un);
    }

    // The folder a run of the device without Command.OutDir fills: the one
    // new folder beside the device file.
    std::string madeFolder() const
    {
        for (const auto& entry : fs::directory_iterator(scratch / "dev")) {
            if (entry.is_directory() && entry.path().filename() != "lua") {
                return "dev/" + entry.path().filename().string();
            }
        }
        return "dev/none";
    }
};

class OutDirForms : public RunFilesTest, public testing::WithParamInterface<OutDir> {};

// Two runs of the device, or of the renamed copy of an earlier run's
// folder: every file of the user's (the device file, the script, both
// helpers, the link to the shared module and the module it leads to, the
// bias file, a note in the output folder) stays as it was, bytes, link and
// mode, and both runs load the module the device folder holds.
TEST_P(OutDirForms, TheUsersFilesStayAsTheyWereAndEveryRunLoadsTheSameModule)
{
    const OutDir form = GetParam();
    const std::string outDir = form == OutDir::Dot            ? "."
                               : form == OutDir::ScriptFolder ? at("dev/lua")
                                                              : "";
    std::string device = writeDevice(outDir);
    std::vector<std::string> userFiles = {"dev/cell.kovra",     "dev/lua/mob.lua", "dev/helper.lua",
                                          "dev/lua/helper.lua", "dev/shared.lua",  "lib/shared.lua",
                                          "dev/bias.txt"};
    std::string folder = form == OutDir::Dot            ? "dev"
                         : form == OutDir::ScriptFolder ? "dev/lua"
                                                        : "";
    if (form == OutDir::RenamedCopy) {
        // An earlier run's folder, moved, with its device file renamed:
        // the renamed file names the copies beside it, which it reads.
        ASSERT_TRUE(run(device)) << log;
        const std::string made = madeFolder();
        fs::rename(scratch / made, scratch / "variant");
        fs::rename(scratch / "variant" / "simulinput.kovra", scratch / "variant" / "variant.kovra");
        device = at("variant/variant.kovra");
        folder = "variant";
        for (const auto& entry : fs::directory_iterator(scratch / "variant")) {
            const std::string name = entry.path().filename().string();
            if (read(device).find("\"" + name + "\"") != std::string::npos) {
                userFiles.push_back("variant/" + name);
            }
        }
        ASSERT_GE(userFiles.size(), 9u) << read(device);
    }
    std::map<std::string, Snapshot> before;
    for (const std::string& name : userFiles) {
        before[name] = snapshot(name);
    }
    // A note of the user's in the output folder, once the folder is known.
    const auto addNote = [&] {
        const std::string note = folder + "/notes.txt";
        write(note, "the user's own\n");
        userFiles.push_back(note);
        before[note] = snapshot(note);
    };
    if (!folder.empty()) {
        addNote();
    }
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass));
        ASSERT_TRUE(run(device)) << log;
        if (folder.empty()) {
            folder = madeFolder();
            addNote();
        }
        EXPECT_EQ(layer1Mobilities(folder), "un = 1300 cm2/Vs   up = 480") << log;
        for (const std::string& name : userFiles) {
            EXPECT_EQ(snapshot(name), before.at(name)) << name;
        }
        EXPECT_TRUE(fs::is_symlink(scratch / "dev" / "shared.lua"));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, OutDirForms,
                         testing::Values(OutDir::Default, OutDir::Dot, OutDir::ScriptFolder,
                                         OutDir::RenamedCopy),
                         [](const testing::TestParamInfo<OutDir>& info) {
                             return std::string(outDirName(info.param));
                         });

// The copies in a folder of their own run the device as it ran, once the
// inputs are gone: the modules a script requires are copied wherever the
// call stands on its line ("local h = require ...").
TEST_F(RunFilesTest, TheCopiesRunOnTheirOwnWithEveryRequiredModule)
{
    ASSERT_TRUE(run(writeDevice(at("out")))) << log;
    for (const char* module : {"out/helper.lua", "out/shared.lua"}) {
        EXPECT_TRUE(fs::is_regular_file(scratch / module)) << module;
    }
    EXPECT_EQ(read(at("out/helper.lua")), read(at("dev/helper.lua")));
    fs::remove_all(scratch / "dev");
    fs::remove_all(scratch / "lib");
    fs::rename(scratch / "out", scratch / "moved");
    ASSERT_TRUE(run(at("moved/simulinput.kovra"))) << log;
    EXPECT_EQ(layer1Mobilities("moved"), "un = 1300 cm2/Vs   up = 480");
}

// Every file a run leaves in its output folder bears a name of the run's
// own (the one list the rule reads), and a look-alike of the user's does
// not.
TEST_F(RunFilesTest, EveryFileARunMakesHasARunNameAndNoLookAlikeHasOne)
{
    const std::string device = writeDevice(at("out"));
    fs::create_directories(scratch / "out");
    ASSERT_TRUE(run(device)) << log;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(scratch / "out")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name[0] == '.' || name == "helper.lua" ||
            name == "shared.lua") {
            continue;  // hidden lock and record; the copied modules keep their names
        }
        ++files;
        EXPECT_TRUE(ekRunFiles::isRunName(name)) << name;
    }
    EXPECT_GE(files, 8u);
    for (const char* name :
         {"simulout_dist_1.txt.part7821", "simulout_notes.txt", "simulinput_x.lua",
          "simulout_dist_.txt", "simulout_dist_1234567890.txt", "helper.lua", "simulog.txt.bak",
          "sub/simulout_jv.txt", "simulinput_mobility_layer.lua"}) {
        EXPECT_FALSE(ekRunFiles::isRunName(name)) << name;
    }
}

// The files an earlier run made are replaced keeping the modes the user
// gave them; a read-only log is kept with a warning; the temporaries a
// killed run left under the run's names go, the user's look-alikes stay;
// and the earlier run's files this run does not make again go too.
TEST_F(RunFilesTest, ReplacedFilesKeepTheirModesAndOnlyTheRunsLeftoversGo)
{
    warnings = true;
    verbose = true;  // a log with lines
    const std::string device = writeDevice(at("out"));
    ASSERT_TRUE(run(device)) << log;
    const fs::path out = scratch / "out";
    ASSERT_EQ(::chmod((out / "simulout_jv.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((out / "simuldevice.txt").c_str(), 0640), 0);
    const std::string log1 = read((out / "simulog.txt").string());
    ASSERT_EQ(::chmod((out / "simulog.txt").c_str(), 0444), 0);
    write("out/.simulout_dist_057.txt.Ab3dE9.kovtmp", "cut short\n");
    write("out/simulout_dist_057.txt", "an earlier run's point\n");
    write("out/.notes.txt.Ab3dE9.kovtmp", "the user's\n");
    ASSERT_TRUE(run(device)) << log;
    EXPECT_EQ(modeOf(out / "simulout_jv.txt"), 0600u);
    EXPECT_EQ(modeOf(out / "simuldevice.txt"), 0640u);
    EXPECT_EQ(modeOf(out / "simulog.txt"), 0444u);
    EXPECT_EQ(read((out / "simulog.txt").string()), log1);
    EXPECT_NE(log.find("[WARNING] the log file \"" + (out / "simulog.txt").string() +
                       "\" is kept as it is (it is read-only): this run writes none"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("simulog.txt\" of an earlier run is read-only"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(out / ".simulout_dist_057.txt.Ab3dE9.kovtmp"));
    EXPECT_FALSE(fs::exists(out / "simulout_dist_057.txt"));
    EXPECT_EQ(read(at("out/.notes.txt.Ab3dE9.kovtmp")), "the user's\n");
    EXPECT_TRUE(fs::exists(out / "simulout_jv.txt"));
}

// A file of the user's under a copied module's name in the output folder
// is kept, and the run says it did not write the copy.
TEST_F(RunFilesTest, AUsersFileUnderAModulesNameIsKeptAndSaid)
{
    warnings = true;
    const std::string device = writeDevice(at("out"));
    write("out/helper.lua", "-- the user's own helper\n");
    ASSERT_EQ(::chmod(at("out/helper.lua").c_str(), 0600), 0);
    ASSERT_TRUE(run(device)) << log;
    EXPECT_EQ(read(at("out/helper.lua")), "-- the user's own helper\n");
    EXPECT_EQ(modeOf(scratch / "out" / "helper.lua"), 0600u);
    EXPECT_NE(log.find("[WARNING] input copy \"" + at("out/helper.lua") +
                       "\" not written: a file of that name stands there and is kept (it is a "
                       "file no run made)"),
              std::string::npos)
        << log;
    // A module this run copied is the run's: the next run replaces it.
    ASSERT_TRUE(fs::is_regular_file(scratch / "out" / "shared.lua"));
    write("dev/../lib/shared.lua", "return { factor = 1 } -- changed\n");
    ASSERT_TRUE(run(device)) << log;
    EXPECT_EQ(read(at("out/shared.lua")), "return { factor = 1 } -- changed\n");
}

}  // namespace

namespace {

// Names a record of the folder (".simulrun", which anyone who may write in
// the folder can write) may list for files that are no run's: none of them
// is removed, whatever identity the record gives it.
const char* const FOREIGN_NAMES[] = {
    "other.txt", "notes.lua.bak", ".hidden.lua", "sub/../other2.txt", "sub/data.md",
};

TEST_F(RunFilesTest, ARecordNamingFilesNoRunMakesRemovesNoneOfThem)
{
    const std::string device = writeDevice(at("out"));
    ASSERT_TRUE(run(device)) << log;
    std::string record = "# Kovra run record\n";
    for (const char* name : FOREIGN_NAMES) {
        const fs::path file = scratch / "out" / name;
        write((fs::path("out") / name).string(), "the user's\n");
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0) << name;
        record +=
            std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " + name + "\n";
    }
    write("out/" + std::string(ekRunFiles::RECORD_NAME), record);
    ASSERT_TRUE(run(device)) << log;
    for (const char* name : FOREIGN_NAMES) {
        EXPECT_TRUE(fs::exists(scratch / "out" / name)) << name;
    }
}

// The names the record may keep: those of module copies, as require names
// the files below a module folder, and nothing that leaves the folder or
// hides.
TEST(RunFileNames, ModuleCopyNamesAreWhatRequireLoadsAndNothingElse)
{
    for (const char* name : {"helper.lua", "sub/extra.lua", "a-b_c.lua", "x/y/z9.lua"}) {
        EXPECT_TRUE(ekRunFiles::isModuleCopyName(name)) << name;
    }
    for (const char* name :
         {"other.txt", ".lua", "../up.lua", "/etc/x.lua", "a//b.lua", ".hidden.lua", "sub/.x.lua",
          "a b.lua", "sub/", "x.lua.bak", "x.LUA"}) {
        EXPECT_FALSE(ekRunFiles::isModuleCopyName(name)) << name;
    }
}

}  // namespace
