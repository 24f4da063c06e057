// KovraDevice [FILE]: the device editor. One argument naming an existing
// device file opens it; any other command line is ignored.
#include <cstdio>
#include <string>

#include "App.h"
#include "WindowMain.h"
#include "kovbase.h"
#include "kovSignalFiles.h"

int main(int argc, char** argv)
{
    kov_guardWritesAgainstSignals();
    // Without a display the windowing layer would abort the program.
    std::string noDisplay;
    if (!kov_displayAvailable(&noDisplay)) {
        std::fprintf(stderr, "KovraDevice: cannot open the window: %s\n", noDisplay.c_str());
        return 1;
    }
    int started = WindowMain_start(argc, argv);
    if (started > 0) {
        return started;
    }
    if (started == 0) {
        IupMainLoop();
    }
    WindowMain_close();
    WindowMain_shutdown();
    return 0;
}
