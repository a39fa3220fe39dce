// The agent-access server's sockets: one thread ("orvane-mcp") accepts
// connections and reads each request (head, then its declared body) with
// deadlines, without ever blocking on one client; whole requests go to a
// small pool of request threads that only answer and write.  The bounds are
// in server_limits.h.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "agent/http_wire.h"

namespace orvane::agent {

// Refusals, logged once per cause and period with how many there were.
// Causes are fixed words; nothing a client sent goes in.
class RefusalLog {
public:
    void note(const char* cause, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

private:
    struct Seen {
        std::chrono::steady_clock::time_point logged;
        long unlogged = 0;
    };
    std::mutex mu_;
    std::map<std::string, Seen> seen_;
};

class HttpFront {
public:
    // `answer` turns one whole request (its body readable through
    // read_body) into the bytes to send back; it runs on a request thread.
    using Answer = std::function<std::string(const HttpRequest&)>;
    HttpFront(Answer answer, RefusalLog& refusals);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and starts the threads; the
    // bound port.  Throws std::runtime_error when the port cannot be bound.
    int start(int port);
    // Closes every connection and waits for the threads (a request being
    // answered is finished first).  A second call does nothing.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvane::agent
