// Whether the GUI programs of the suite have a display to open a window on.
#include "kovbase.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Whether an X server listens on the local socket of display number.
bool localServerAnswers(const std::string& number)
{
    const std::string path = "/tmp/.X11-unix/X" + number;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;  // cannot tell: let the windowing layer try
    }
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

}  // namespace

bool kov_displayAvailable(std::string* reason)
{
    if (isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY")) {
        return true;
    }
    if (!isSet("DISPLAY")) {
        *reason = "no display (DISPLAY is not set)";
        return false;
    }
    // A local display ":N" (or ":N.S") listens on its socket; one whose
    // server is gone would abort the windowing layer as surely as none.
    const std::string display = std::getenv("DISPLAY");
    if (display[0] == ':') {
        const std::string number = display.substr(1, display.find('.') - 1);
        if (!localServerAnswers(number)) {
            *reason = "no display (no X server answers on display " + display + ")";
            return false;
        }
    }
    return true;
}
