// The calculator's readers on files far beyond their limits: sessions and
// -run files, the settings file (and the GUI library's settings loader
// Config_load) and the self-test file, each given 300 MB
// of newlines, 300 MB of NUL bytes and one line of 300 MB. Prints the time
// each read took and the peak memory of the process; every reader stops at
// its limits, so neither grows with the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "CalcFiles.h"
#include "CalcSettings.h"
#include "benchClock.h"
#include "kovbase.h"
#include "kovParser.h"

namespace {

std::string writeFile(const std::string& name, char fill, bool oneLine)
{
    const std::string path = "/tmp/kovra-calc-readers-" + name;
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, fill);
    for (int i = 0; i < 300; ++i) {
        out << block;
    }
    if (oneLine) {
        out << "\n2+2\n";
    }
    return path;
}

}  // namespace

int main()
{
    const struct {
        const char* name;
        char fill;
        bool oneLine;
    } files[] = {{"newlines", '\n', false}, {"nuls", '\0', false}, {"oneline", '7', true}};
    std::printf("%-10s %-11s %10s %s\n", "file", "reader", "ms", "stopped because");
    for (const auto& f : files) {
        const std::string path = writeFile(f.name, f.fill, f.oneLine);
        Clock::time_point start = Clock::now();
        const CalcFileRead read = CalcFile_read(path.c_str(), CALC_EXPRESSION_LIMITS);
        std::printf("%-10s %-11s %10.2f %s\n", f.name, "session", msSince(start),
                    read.reason.c_str());
        start = Clock::now();
        Config* config = Config_create();
        CalcSettings settings{};
        EditorPrefs prefs{};
        kov_Parser* parser = kov_ParserCreate();
        std::string reason;
        Settings_readConfig(config, path.c_str(), &settings, &prefs, parser, &reason);
        std::printf("%-10s %-11s %10.2f %s\n", f.name, "settings", msSince(start), reason.c_str());
        // The settings loader of the GUI library (the editor's settings go
        // through it): bounded to its limit of 1 MiB.
        start = Clock::now();
        const int loaded = Config_load(nullptr, config, path.c_str());
        std::printf("%-10s %-11s %10.2f %s\n", f.name, "Config_load", msSince(start),
                    loaded ? "read" : "not read: beyond its limit");
        Config_destroy(&config);
        start = Clock::now();
        // The self-test prints its cases: they go nowhere here.
        std::fflush(stdout);
        const int kept = ::dup(1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        kov_ParserTest(path.c_str());
        std::fflush(stdout);
        ::dup2(kept, 1);
        ::close(kept);
        ::close(nowhere);
        std::printf("%-10s %-11s %10.2f\n", f.name, "self-test", msSince(start));
        kov_ParserDelete(&parser);
        std::remove(path.c_str());
    }
    std::printf("peak memory: %ld KiB\n", peakKilobytes());
    return 0;
}
