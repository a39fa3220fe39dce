#include <winsock2.h>
#include <ws2tcpip.h>

#include "oslayer/sockets.h"

namespace orvane::os {

namespace {

// Winsock must be started once before the first socket of the process.
bool winsock_ready() {
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

SOCKET as_socket(SocketHandle s) { return static_cast<SOCKET>(s); }

bool set_non_blocking(SOCKET s) {
    u_long yes = 1;
    return ::ioctlsocket(s, FIONBIO, &yes) == 0;
}

}  // namespace

// Windows lets another socket take over a port bound without this.
void exclusive_listen_options(std::intptr_t socket) {
    const BOOL yes = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
}

int close_socket(std::intptr_t socket) { return ::closesocket(static_cast<SOCKET>(socket)) == 0 ? 0 : -1; }

SocketHandle listen_loopback(int port, int backlog, int& bound_port) {
    if (!winsock_ready()) return NO_SOCKET;
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return NO_SOCKET;
    exclusive_listen_options(static_cast<std::intptr_t>(s));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (!set_non_blocking(s) || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s, backlog) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::closesocket(s);
        return NO_SOCKET;
    }
    bound_port = ntohs(addr.sin_port);
    return static_cast<SocketHandle>(s);
}

SocketHandle accept_connection(SocketHandle listener) {
    for (;;) {
        const SOCKET s = ::accept(as_socket(listener), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (::WSAGetLastError() == WSAECONNRESET) continue;
            return NO_SOCKET;
        }
        // A socket accepted from a non-blocking listener is non-blocking too.
        const BOOL yes = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
        return static_cast<SocketHandle>(s);
    }
}

long receive_some(SocketHandle socket, char* buffer, std::size_t size) {
    const int cap = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    const int n = ::recv(as_socket(socket), buffer, cap, 0);
    if (n >= 0) return n;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? IO_WOULD_BLOCK : IO_FAILED;
}

long send_some(SocketHandle socket, const char* data, std::size_t size) {
    const int cap = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    const int n = ::send(as_socket(socket), data, cap, 0);
    if (n > 0) return n;
    if (n == 0) return IO_WOULD_BLOCK;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? IO_WOULD_BLOCK : IO_FAILED;
}

void shutdown_sending(SocketHandle socket) { ::shutdown(as_socket(socket), SD_SEND); }

void shutdown_both(SocketHandle socket) { ::shutdown(as_socket(socket), SD_BOTH); }

int wait_sockets(std::vector<SocketWait>& waits, int timeout_ms) {
    std::vector<WSAPOLLFD> fds(waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) {
        fds[i].fd = as_socket(waits[i].socket);
        fds[i].events = waits[i].for_writing ? POLLWRNORM : POLLRDNORM;
        fds[i].revents = 0;
    }
    const int n = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms);
    for (std::size_t i = 0; i < waits.size(); ++i) waits[i].ready = n > 0 && fds[i].revents != 0;
    return n < 0 ? -1 : n;
}

// A loopback datagram socket that sends to itself: Windows has no pipe that
// a socket wait can watch.
SocketWaker::SocketWaker() {
    if (!winsock_ready()) return;
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (!set_non_blocking(s) || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::closesocket(s);
        return;
    }
    read_ = static_cast<SocketHandle>(s);
    write_ = read_;
}

SocketWaker::~SocketWaker() {
    if (read_ != NO_SOCKET) ::closesocket(as_socket(read_));
}

void SocketWaker::wake() {
    if (write_ == NO_SOCKET) return;
    const char one = 1;
    (void)::send(as_socket(write_), &one, 1, 0);
}

void SocketWaker::drain() {
    char buf[64];
    while (read_ != NO_SOCKET && ::recv(as_socket(read_), buf, sizeof buf, 0) > 0) {
    }
}

}  // namespace orvane::os
