// Sockets the way the program's servers need them: a listening socket on
// 127.0.0.1 and its connections, all non-blocking, driven by one wait over
// many sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::os {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle NO_SOCKET = -1;

// Options for a listening socket before it is bound: the port may be bound
// again at once after a stop (connections the server closed linger), but
// never shared with another socket while this one holds it.
void exclusive_listen_options(std::intptr_t socket);

// Closes a socket the program holds on its own (one a transfer library
// connected and handed over).  Answers 0, or -1 when the system refused.
int close_socket(std::intptr_t socket);

// A non-blocking listening TCP socket on 127.0.0.1:`port` (0: a free port)
// with the options above; its port goes to `bound_port`.  NO_SOCKET when the
// port cannot be bound.
SocketHandle listen_loopback(int port, int backlog, int& bound_port);

// The next connection waiting on `listener`, non-blocking, with small
// writes sent at once; NO_SOCKET when none waits.
SocketHandle accept_connection(SocketHandle listener);

// What one non-blocking read or write did.
inline constexpr long IO_WOULD_BLOCK = -1;  // nothing yet; wait and try again
inline constexpr long IO_FAILED = -2;       // the connection is broken
// Bytes read (> 0), 0 when the peer has closed its side, or one of the two above.
long receive_some(SocketHandle socket, char* buffer, std::size_t size);
// Bytes written (> 0), or one of the two above.  Never raises a signal.
long send_some(SocketHandle socket, const char* data, std::size_t size);
// Nothing more will be sent: the peer reads the end of the stream.
void shutdown_sending(SocketHandle socket);
// Ends the connection both ways from any thread, without closing the
// socket: a read or connect blocked on it on another thread returns at once,
// and its owner still closes it.
void shutdown_both(SocketHandle socket);

struct SocketWait {
    SocketHandle socket = NO_SOCKET;
    bool for_writing = false;  // else for reading (or a waiting connection)
    bool ready = false;        // set by wait_sockets: ready, closed or failed
};
// Waits up to `timeout_ms` (-1: without a bound) until one of the sockets is
// ready; the number ready, 0 when the time ran out, -1 on a failure.
int wait_sockets(std::vector<SocketWait>& waits, int timeout_ms);

// Wakes a wait_sockets on another thread: its socket() goes into that wait
// and turns ready on wake(); drain() makes it quiet again.
class SocketWaker {
public:
    SocketWaker();
    ~SocketWaker();
    SocketWaker(const SocketWaker&) = delete;
    SocketWaker& operator=(const SocketWaker&) = delete;
    bool ok() const { return read_ != NO_SOCKET; }
    SocketHandle socket() const { return read_; }
    void wake();
    void drain();

private:
    SocketHandle read_ = NO_SOCKET;
    SocketHandle write_ = NO_SOCKET;
};

}  // namespace orvane::os
