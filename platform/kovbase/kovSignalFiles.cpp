// The list of files a signal handler removes: fixed slots, filled before
// they are marked used, so that a handler interrupting a change never reads
// a half-written path.
#include "kovSignalFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[KOV_SIGNAL_PATH_MAX + 1] = {};
};

Slot slots[KOV_SIGNAL_FILES_MAX];

}  // namespace

bool kov_listForSignal(const char* path)
{
    if (path == nullptr || path[0] == '\0' || std::strlen(path) > KOV_SIGNAL_PATH_MAX) {
        return false;
    }
    for (Slot& slot : slots) {
        if (!slot.used) {
            std::strcpy(slot.path, path);
            // The fence keeps the compiler from moving the store to used ahead of strcpy, so a
            // handler that sees the slot used also sees the whole path.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.used = 1;
            return true;
        }
    }
    return false;
}

void kov_unlistForSignal(const char* path)
{
    if (path == nullptr) {
        return;
    }
    for (Slot& slot : slots) {
        if (slot.used && std::strcmp(slot.path, path) == 0) {
            // Only the flag is cleared; the stale path stays until a later listing overwrites it,
            // and that listing writes it before marking the slot used.
            slot.used = 0;
            return;
        }
    }
}

void kov_removeListedForSignal()
{
    for (Slot& slot : slots) {
        if (slot.used) {
            ::unlink(slot.path);
            // Cleared after unlinking, so a second call tries no path again.
            slot.used = 0;
        }
    }
}

namespace {

extern "C" void removeListedAndEnd(int signal)
{
    kov_removeListedForSignal();
    // Restoring the default action and raising the signal again ends the program with that
    // signal's own status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void kov_guardWritesAgainstSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction previous {};
        // A signal whose action cannot be read, or that is already ignored, keeps its action.
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = removeListedAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
