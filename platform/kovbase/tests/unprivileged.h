// Read-only files and folders hold for every user but root, and the tests
// run as root in CI: a test of a read-only case runs its body through
// these helpers, as an unused ordinary user (65534, "nobody"), so that the
// case is checked whoever runs the tests. A forked child gives root up for
// good; a program that cannot fork (a windowing layer paints on threads a
// fork does not take along) switches its effective user for the call only.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

inline constexpr uid_t UNPRIVILEGED_UID = 65534;
inline constexpr gid_t UNPRIVILEGED_GID = 65534;

// Gives root up for good: supplementary groups, group, then user (in that
// order: without root the others can no longer be changed). True when the
// process runs as an ordinary user afterwards (also when it did before).
inline bool dropPrivileges()
{
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(UNPRIVILEGED_GID) == 0 &&
           ::setuid(UNPRIVILEGED_UID) == 0 && ::geteuid() == UNPRIVILEGED_UID &&
           ::setuid(0) != 0;  // root cannot be taken back
}

// Opens folder and everything below it to the unprivileged user (folders
// rwx and files rw for all), so that a body run as that user reaches the
// fixture; a case then makes its own files or folders read-only.
inline void shareWithUnprivileged(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto open = [&error](const fs::path& path) {
        const bool isFolder = fs::is_directory(fs::symlink_status(path, error));
        if (isFolder || fs::is_regular_file(fs::symlink_status(path, error))) {
            ::chmod(path.c_str(), isFolder ? 0777 : 0666);
        }
    };
    open(folder);
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        open(it->path());
    }
}

// Runs body in a forked child as the unprivileged user (as this user when
// it is no root) and gives what the body returned; the test's checks then
// run here on that text. A child that could not give root up, or that
// ended without an answer, fails the test and gives nothing.
inline std::optional<std::string> runUnprivileged(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe for the unprivileged child";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!dropPrivileges()) {
            ::_exit(2);
        }
        const std::string answer = body();
        size_t done = 0;
        while (done < answer.size()) {
            const ssize_t n = ::write(channel[1], answer.data() + done, answer.size() - done);
            if (n <= 0) {
                ::_exit(3);
            }
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    ssize_t n = 0;
    while (child > 0 &&
           ((n = ::read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0) {
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the unprivileged child failed (status " << status
                      << (WIFEXITED(status) && WEXITSTATUS(status) == 2
                              ? ": root could not be given up)"
                              : ")");
        return std::nullopt;
    }
    return answer;
}

// While it lives, this process acts as the unprivileged user towards the
// file system (its effective user and group; root stays the saved user and
// comes back at the end). For a body that must run in this process.
class ScopedUnprivileged {
public:
    ScopedUnprivileged()
    {
        if (::geteuid() != 0) {
            ok = true;
            return;
        }
        switched = ::setegid(UNPRIVILEGED_GID) == 0 && ::seteuid(UNPRIVILEGED_UID) == 0;
        ok = switched;
    }
    ~ScopedUnprivileged()
    {
        if (switched) {
            // Back to root first: only root may set the group back.
            if (::seteuid(0) != 0 || ::setegid(0) != 0) {
                ADD_FAILURE() << "root could not be taken back";
            }
        }
    }
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;
    bool isOk() const { return ok; }

private:
    bool switched = false;
    bool ok = false;
};
