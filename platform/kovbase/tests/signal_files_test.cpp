// The list of files a signal handler removes: what is listed goes, what was
// taken off the list stays, and what cannot be listed says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "kovSignalFiles.h"
#include "tempFolder.h"

namespace {

TEST(SignalFiles, TheHandlerRemovesWhatIsStillListed)
{
    TempFolder scratch;
    const std::string writing = scratch.write("writing.part", "half");
    const std::string renamed = scratch.write("done.txt", "whole");
    ASSERT_TRUE(kov_listForSignal(writing.c_str()));
    ASSERT_TRUE(kov_listForSignal(renamed.c_str()));
    kov_unlistForSignal(renamed.c_str());
    kov_removeListedForSignal();
    EXPECT_FALSE(scratch.exists("writing.part"));
    EXPECT_TRUE(scratch.exists("done.txt"));
    // The list is empty now: a new file of the same name stays.
    scratch.write("writing.part", "again");
    kov_removeListedForSignal();
    EXPECT_TRUE(scratch.exists("writing.part"));
}

TEST(SignalFiles, WhatCannotBeListedIsRefused)
{
    EXPECT_FALSE(kov_listForSignal(nullptr));
    EXPECT_FALSE(kov_listForSignal(""));
    EXPECT_FALSE(kov_listForSignal(std::string(KOV_SIGNAL_PATH_MAX + 1, 'a').c_str()));
    EXPECT_TRUE(kov_listForSignal(std::string(KOV_SIGNAL_PATH_MAX, 'a').c_str()));
    kov_removeListedForSignal();  // an unknown name: nothing to remove

    TempFolder scratch;
    for (int i = 0; i < KOV_SIGNAL_FILES_MAX; ++i) {
        EXPECT_TRUE(kov_listForSignal(scratch.file("f" + std::to_string(i)).c_str())) << i;
    }
    EXPECT_FALSE(kov_listForSignal(scratch.file("one too many").c_str()));
    kov_unlistForSignal(scratch.file("f7").c_str());
    EXPECT_TRUE(kov_listForSignal(scratch.file("in its place").c_str()));
    kov_removeListedForSignal();
}

// With the writes guarded, an ending signal removes the temporaries still
// listed and ends the program as it would have; a write past the file-size
// limit fails with EFBIG for the writer to report instead of ending it.
// Each case runs in a forked child, whose end the test reads.
TEST(SignalFiles, GuardedWritesFailOrEndWithoutLeavingTemporaries)
{
    TempFolder scratch;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        const std::string temporary = scratch.write(".out.txt.AbCdEf.kovtmp", "whole");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
            kov_guardWritesAgainstSignals();
            kov_listForSignal(temporary.c_str());
            raise(signal);
            _exit(0);  // not reached: the signal ends the child
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_FALSE(scratch.exists(".out.txt.AbCdEf.kovtmp")) << strsignal(signal);
    }
    const std::string target = scratch.file("big.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        kov_guardWritesAgainstSignals();
        rlimit none{0, RLIM_INFINITY};
        getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool failed = fd >= 0 && write(fd, "x", 1) == -1 && errno == EFBIG;
        _exit(failed ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace
