// KovraCalc: the scientific calculator of the suite. Started from a
// terminal with "-test" or "-run" it prints there and exits with a status;
// otherwise it opens its window.
#include <cstdio>
#include <string>

#include "CalcCommandLine.h"
#include "WindowMain.h"
#include "kovbase.h"
#include "kovSignalFiles.h"

int main(int argc, char** argv)
{
    kov_MemoryCreate("KovraCalc");
    kov_guardWritesAgainstSignals();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    int status = 1;
    std::string problem;
    switch (CalcCommandLine_mode(argc, argv, &problem)) {
    case CalcMode::TEST: status = CalcCommandLine_test(argv[2]); break;
    case CalcMode::RUN: status = CalcCommandLine_run(argc, argv); break;
    case CalcMode::VERSION: status = CalcCommandLine_version(); break;
    case CalcMode::HELP: status = CalcCommandLine_help(); break;
    case CalcMode::WRONG: status = CalcCommandLine_wrong(problem); break;
    case CalcMode::WINDOW: {
        std::string reason;
        if (!kov_displayAvailable(&reason)) {
            kov_printf("\n! Cannot open the KovraCalc window: %s\n", reason.c_str());
            break;
        }
        status = WindowMain_run(argc, argv);
        break;
    }
    }
    kov_MemoryDestroy();
    return status;
}
