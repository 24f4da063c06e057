// A full disk for the tests of the writers: while a FileSizeLimit lives,
// no file of this process may grow beyond the limit, and a write beyond it
// fails with EFBIG midway through the file, as on a full disk (SIGXFSZ,
// which would end the process, is ignored meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previousLimit);
        rlimit lowered = previousLimit;
        lowered.rlim_cur = limit;
        limited = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return limited; }

private:
    rlimit previousLimit{};
    void (*previousSignal)(int) = nullptr;
    bool limited = false;
};
