// Runs the built simulation driver the way the tests that check a saved
// device need it: started in a folder, its output kept in run.log there.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// kovracomp -run file options, started in folder (file may be relative to
// it); its output goes to folder/run.log. The exit status, or -1 when the
// driver did not exit. "-nowarn" by default; "" keeps the warnings.
inline int runDriver(const std::string& folder, const std::string& file,
                     const std::string& options = "-nowarn")
{
    const std::string command = "cd '" + folder + "' && '" + KOVRA_BIN_DIR + "/kovracomp' -run '" +
                                file + "' " + options + " > run.log 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
