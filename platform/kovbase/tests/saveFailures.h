// The ways a save can fail, for the tests that run every writer of a
// program against each of them: the disk fills up midway (a file-size
// limit stands in), the file is read-only, its folder is read-only, or its
// folder is missing. Whatever the writer, the file it replaces must stay
// whole and the call must say that it failed.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "tempFolder.h"
#include "unprivileged.h"

enum class SaveFailure { FULL_DISK, READ_ONLY_FILE, READ_ONLY_FOLDER, MISSING_FOLDER };

inline constexpr SaveFailure SAVE_FAILURES[] = {SaveFailure::FULL_DISK, SaveFailure::READ_ONLY_FILE,
                                                SaveFailure::READ_ONLY_FOLDER,
                                                SaveFailure::MISSING_FOLDER};

inline const char* saveFailureName(SaveFailure failure)
{
    switch (failure) {
    case SaveFailure::FULL_DISK: return "FullDisk";
    case SaveFailure::READ_ONLY_FILE: return "ReadOnlyFile";
    case SaveFailure::READ_ONLY_FOLDER: return "ReadOnlyFolder";
    case SaveFailure::MISSING_FOLDER: return "MissingFolder";
    }
    return "Unknown";
}

// The content a failed save must leave: long enough that a writer which
// empties the file first, or writes over its start, shows.
inline const std::string OLD_SAVE_CONTENT =
    "the file as it was before the save, which a failed save leaves whole\n";

// Bytes a file may grow to under the full-disk case: below what any writer
// writes, so that each fails midway.
inline constexpr rlim_t FULL_DISK_LIMIT = 8;

// A file to save over, made ready for one failure in its own folder
// ("place/" inside folder). path is what the writer is given; old is what
// must be there afterwards (nothing for a missing folder).
class SaveTarget {
public:
    SaveTarget(SaveFailure failure, const TempFolder& folder, const std::string& name)
        : failure(failure), place(folder.file("place"))
    {
        if (failure == SaveFailure::MISSING_FOLDER) {
            path = place + "/missing/" + name;
            return;
        }
        std::filesystem::create_directories(place);
        path = folder.write("place/" + name, OLD_SAVE_CONTENT);
        if (failure == SaveFailure::READ_ONLY_FILE) {
            ::chmod(path.c_str(), 0444);
        } else if (failure == SaveFailure::READ_ONLY_FOLDER) {
            // Root writes into read-only folders: the save runs as an
            // ordinary user, who must reach the fixture.
            shareWithUnprivileged(folder.path());
            ::chmod(place.c_str(), 0555);
        }
    }
    ~SaveTarget()
    {
        // The scratch folder is removed afterwards: writable again.
        ::chmod(place.c_str(), 0755);
    }
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    // Runs the save in a child process (the file-size limit, with SIGXFSZ
    // ignored so that a write beyond it fails as on a full disk, applies
    // there alone; a read-only folder is tried as an ordinary user);
    // saveFailed answers whether the call said it failed. True when it did.
    bool saveSaidItFailed(const std::function<bool()>& saveFailed) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (failure == SaveFailure::READ_ONLY_FOLDER && !dropPrivileges()) {
                ::_exit(4);
            }
            if (failure == SaveFailure::FULL_DISK) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{FULL_DISK_LIMIT, FULL_DISK_LIMIT};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                    ::_exit(3);
                }
            }
            ::_exit(saveFailed() ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "the save could not be run in a child process";
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1)
            << "the save ended with status " << status;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The same in this process, for a save that a child process cannot
    // make: a windowing layer paints on threads that a fork does not take
    // along, and waits for them for ever. The file-size limit then holds
    // for this process while the save runs (nothing else of the test
    // writes meanwhile).
    bool saveHereSaidItFailed(const std::function<bool()>& saveFailed) const
    {
        if (failure == SaveFailure::READ_ONLY_FOLDER) {
            const ScopedUnprivileged asUser;
            EXPECT_TRUE(asUser.isOk()) << "root could not be given up for the save";
            return saveFailed();
        }
        if (failure != SaveFailure::FULL_DISK) {
            return saveFailed();
        }
        void (*previousSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = FULL_DISK_LIMIT;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ADD_FAILURE() << "no file-size limit could be set";
        }
        const bool failed = saveFailed();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        return failed;
    }

    // The folder holds what it held before: the old file whole (or nothing
    // in a missing folder) and no temporary beside it.
    void expectUntouched() const
    {
        if (failure == SaveFailure::MISSING_FOLDER) {
            EXPECT_FALSE(std::filesystem::exists(place + "/missing"));
            return;
        }
        EXPECT_EQ(readAll(path), OLD_SAVE_CONTENT) << path;
        size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << "something was left beside " << path;
    }

    std::string path;

private:
    SaveFailure failure;
    std::string place;
};

// One writer of a program: its name for the test's cases, and the save of
// the file at path, answering true when the call said that it failed.
struct FileWriter {
    const char* name;
    std::function<bool(const std::string& path)> saveFailed;
};

using WriterCase = std::tuple<FileWriter, SaveFailure>;

// The writers of a program against every failure, one case each:
//   class MyWriters : public WriterFailureTest {};
//   TEST_P(MyWriters, ...) { expectFailureLeavesFileWhole("file.ext"); }
//   INSTANTIATE_TEST_SUITE_P(EveryWriterAndFailure, MyWriters,
//       testing::Combine(testing::ValuesIn(WRITERS), testing::ValuesIn(SAVE_FAILURES)),
//       writerCaseName);
class WriterFailureTest : public testing::TestWithParam<WriterCase> {
protected:
    // The case's writer saves over a file of that name under the case's
    // failure, in a child process: the old file stays whole and the call
    // says that it failed.
    void expectFailureLeavesFileWhole(const std::string& fileName)
    {
        const auto& [writer, failure] = GetParam();
        TempFolder folder(TempFolder::prefixForTest("kovra-"));
        SaveTarget target(failure, folder, fileName);
        EXPECT_TRUE(target.saveSaidItFailed([&] { return writer.saveFailed(target.path); }))
            << writer.name;
        target.expectUntouched();
    }
};

inline std::string writerCaseName(const testing::TestParamInfo<WriterCase>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" +
           saveFailureName(std::get<1>(info.param));
}

// Where nothing stands in their way the writers replace the file: the
// failures above are those of a save, not of a writer that always fails.
template <size_t N>
void expectEachWriterReplaces(const FileWriter (&writers)[N], const std::string& fileName)
{
    for (const FileWriter& writer : writers) {
        TempFolder folder;
        const std::string path = folder.write(fileName, OLD_SAVE_CONTENT);
        EXPECT_FALSE(writer.saveFailed(path)) << writer.name;
        const std::string written = readAll(path);
        EXPECT_FALSE(written.empty() || written == OLD_SAVE_CONTENT) << writer.name;
    }
}
