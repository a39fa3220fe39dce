#include <winsock2.h>

#include "oslayer/sockets.h"

namespace orvane::os {

// Windows lets another socket take over a port bound without this.
void exclusive_listen_options(std::intptr_t socket) {
    const BOOL yes = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
}

int close_socket(std::intptr_t socket) { return ::closesocket(static_cast<SOCKET>(socket)) == 0 ? 0 : -1; }

}  // namespace orvane::os
