// What the benchmarks measure: the time from a start, in milliseconds
// (wall clock, and processor time, which other programs on a busy machine
// disturb less), the processor time of the engine's thread, and the memory
// of the process.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time the process has used, in milliseconds.
inline double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

// The heap the process holds now (allocated and not yet freed), in
// kilobytes: unlike the resident size, it falls again when a window is
// closed, so it tells what one window holds.
inline double heapKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

// The processor time of the calling thread, in seconds. The engine
// computes on the thread that calls it, so this is the run's own time; the
// process's clock would be the same, but once a model script's budget has
// armed its processor-time timer the kernel reads that clock only at its
// ticks, which hides a factorisation of some microseconds.
inline double threadProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The largest resident size the process has had, in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
