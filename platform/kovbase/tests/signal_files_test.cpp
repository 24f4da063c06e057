// The list of files a signal handler removes: what is listed goes, what was
// taken off the list stays, and what cannot be listed says so.
#include <gtest/gtest.h>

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

}  // namespace
