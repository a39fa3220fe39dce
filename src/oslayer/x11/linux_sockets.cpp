#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "oslayer/sockets.h"

namespace orvane::os {

// SO_REUSEADDR alone: a restart is not refused for connections still in
// TIME_WAIT, and, unlike SO_REUSEPORT, a second socket cannot bind the port.
void exclusive_listen_options(std::intptr_t socket) {
    const int yes = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

int close_socket(std::intptr_t socket) { return ::close(static_cast<int>(socket)) == 0 ? 0 : -1; }

SocketHandle listen_loopback(int port, int backlog, int& bound_port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return NO_SOCKET;
    exclusive_listen_options(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return NO_SOCKET;
    }
    bound_port = ntohs(addr.sin_port);
    return fd;
}

SocketHandle accept_connection(SocketHandle listener) {
    for (;;) {
        const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            return fd;
        }
        // A connection that went away before it was taken: try the next one.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return NO_SOCKET;
    }
}

long receive_some(SocketHandle socket, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(static_cast<int>(socket), buffer, size, MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? IO_WOULD_BLOCK : IO_FAILED;
    }
}

long send_some(SocketHandle socket, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::send(static_cast<int>(socket), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) return IO_WOULD_BLOCK;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? IO_WOULD_BLOCK : IO_FAILED;
    }
}

void shutdown_sending(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_WR); }

void shutdown_both(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }

int wait_sockets(std::vector<SocketWait>& waits, int timeout_ms) {
    std::vector<pollfd> fds(waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) {
        fds[i].fd = static_cast<int>(waits[i].socket);
        fds[i].events = waits[i].for_writing ? POLLOUT : POLLIN;
    }
    int n = 0;
    do {
        n = ::poll(fds.data(), fds.size(), timeout_ms);
    } while (n < 0 && errno == EINTR);
    for (std::size_t i = 0; i < waits.size(); ++i) waits[i].ready = n > 0 && fds[i].revents != 0;
    return n;
}

SocketWaker::SocketWaker() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return;
    read_ = pair[0];
    write_ = pair[1];
}

SocketWaker::~SocketWaker() {
    if (read_ != NO_SOCKET) ::close(static_cast<int>(read_));
    if (write_ != NO_SOCKET) ::close(static_cast<int>(write_));
}

void SocketWaker::wake() {
    if (write_ == NO_SOCKET) return;
    const char one = 1;
    (void)::send(static_cast<int>(write_), &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SocketWaker::drain() {
    char buf[64];
    while (read_ != NO_SOCKET && ::recv(static_cast<int>(read_), buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace orvane::os
