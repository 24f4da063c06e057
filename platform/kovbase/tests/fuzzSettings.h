// The fuzz tests run a fixed number of cases from a fixed seed, so a
// failure repeats; KOVRA_FUZZ_CASES and KOVRA_FUZZ_SEED in the environment
// allow a longer or another search by hand.
#pragma once

#include <sys/resource.h>

#include <cstdlib>

// The value of the environment variable name as a number, else fallback.
inline long fuzzSetting(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

// Sanitized code runs several times slower: a time cap of a fuzz test is
// stretched by this factor, so the sanitized build runs as many cases.
#ifdef KOVRA_SANITIZED
constexpr double FUZZ_TIME_SCALE = 5.0;
#else
constexpr double FUZZ_TIME_SCALE = 1.0;
#endif

// Seconds of processor time spent by this process and the children it has
// reaped. A fuzz test caps its running time on this clock, not the wall
// clock: on a machine busy with other work the test waits longer but runs
// as many cases, so its count of cases does not depend on the load.
class FuzzClock {
public:
    FuzzClock() : started(spent()) {}
    double seconds() const { return spent() - started; }

private:
    static double spent()
    {
        double total = 0.0;
        for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage usage{};
            if (getrusage(who, &usage) == 0) {
                total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            }
        }
        return total;
    }
    double started;
};
