#include <sys/socket.h>
#include <unistd.h>

#include "oslayer/sockets.h"

namespace orvane::os {

// SO_REUSEADDR alone: a restart is not refused for connections still in
// TIME_WAIT, and, unlike SO_REUSEPORT, a second socket cannot bind the port.
void exclusive_listen_options(std::intptr_t socket) {
    const int yes = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

int close_socket(std::intptr_t socket) { return ::close(static_cast<int>(socket)) == 0 ? 0 : -1; }

}  // namespace orvane::os
