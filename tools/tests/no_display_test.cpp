// Every program of the suite that opens a window, started where no window
// can open (no DISPLAY, or a display no X server answers on): it says that
// there is no display and exits with status 1, where the windowing layer
// alone would abort it (SIGABRT, status 134) after advising to reinstall.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "tempFolder.h"

namespace {

// The programs that open a window, as the suite builds them.
const char* const WINDOW_PROGRAMS[] = {"KovraDevice", "KovraCalc", "kovraplot", "kovradatabase"};

struct Display {
    const char* name;
    const char* environment;  // what env sets on top of a display-less environment
};

const Display DISPLAYS[] = {
    {"Unset", ""},
    // A display number no X server of this machine serves.
    {"NoServer", "DISPLAY=:987"},
};

class NoDisplay : public testing::TestWithParam<std::tuple<const char*, Display>> {};

TEST_P(NoDisplay, TheProgramSaysSoAndExitsWithOne)
{
    const auto& [program, display] = GetParam();
    TempFolder folder(TempFolder::prefixForTest("kovra-"));
    const std::string log = folder.file("run.log");
    // HOME in the scratch folder: nothing the program might write at exit
    // reaches the user's settings.
    const std::string command = "cd '" + folder.folder().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                                folder.folder().string() + "' XDG_CONFIG_HOME='" +
                                folder.folder().string() + "' " + display.environment +
                                " timeout 60 '" KOVRA_BIN_DIR "/" + program + "' > '" + log +
                                "' 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << program;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << program << ": " << readAll(log);
    EXPECT_NE(readAll(log).find("no display"), std::string::npos)
        << program << ": " << readAll(log);
}

INSTANTIATE_TEST_SUITE_P(EveryWindowProgram, NoDisplay,
                         testing::Combine(testing::ValuesIn(WINDOW_PROGRAMS),
                                          testing::ValuesIn(DISPLAYS)),
                         [](const testing::TestParamInfo<NoDisplay::ParamType>& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
