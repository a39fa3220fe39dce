#pragma once
// A loopback port where every connection is refused, for the whole run.
//
// The socket is bound and never listened on, and it is never closed.  A
// probe socket closed again at once (the obvious way) leaves the port free:
// the next server of any test running beside this one may be handed it, and
// then requests meant to be refused reach that server instead, and that
// server counts requests it never expected.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::test {

inline int refused_port() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(fd);
            return 0;
        }
        return static_cast<int>(ntohs(addr.sin_port));  // fd kept open on purpose
    }();
    return port;
}

}  // namespace orvane::test
