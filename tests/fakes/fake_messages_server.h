// A stand-in for the model service's Messages API on 127.0.0.1, started by
// each test that needs it.  It keeps every request it gets (headers and
// body), checks the key in x-api-key, and answers from a script: JSON or a
// server-sent-events stream, error statuses, delays, a body that stalls and
// a stream cut off in the middle.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"

namespace httplib {
class Server;
}

namespace orvane::test {

class FakeMessagesServer {
public:
    struct Recorded {
        std::string method, path;
        std::map<std::string, std::string> headers;  // names lower-cased
        std::string body;
        json json_body() const { return parse_or_discarded(body); }
        std::string header(const std::string& lower_name) const {
            auto it = headers.find(lower_name);
            return it == headers.end() ? std::string() : it->second;
        }
        // The key the request carried: x-api-key, else an "Authorization:
        // Bearer" token (the service takes either).
        std::string key() const {
            const std::string k = header("x-api-key");
            if (!k.empty()) return k;
            const std::string auth = header("authorization");
            return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
        }
    };

    // One scripted answer.
    struct Reply {
        int status = 200;
        // The answer's JSON.  For a request with "stream": true and status
        // 200, the stream is made from it (see events_for) unless `chunks`
        // is given.
        json body;
        // Raw stream text, sent chunk by chunk as it is.
        std::vector<std::string> chunks;
        std::vector<std::pair<std::string, std::string>> headers;
        int delay_ms = 0;         // wait before answering at all
        int cut_after = -1;       // streams: close the connection after this many chunks
        int stall_after = -1;     // stop sending after this many chunks ...
        int stall_ms = 0;         // ... for this long
    };

    FakeMessagesServer();
    ~FakeMessagesServer();
    FakeMessagesServer(const FakeMessagesServer&) = delete;
    FakeMessagesServer& operator=(const FakeMessagesServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Keys it accepts (see Recorded::key); any other key gets a 401.  Empty: any key.
    void accept_keys(std::set<std::string> keys);
    // Answers in order; once they run out, a plain message saying "ok".
    void push(Reply r);
    // Requests wait in the server until release() (or the server stops).
    void hold();
    void release();

    std::vector<Recorded> requests() const;
    std::size_t count() const;
    // Waits until at least n requests have arrived (false after the limit).
    bool wait_for(std::size_t n, int limit_ms = 10000) const;

    // A whole message answer with one text block and the given usage.
    static json message(const std::string& text, json usage = nullptr, const std::string& model = "claude-haiku-5-5");
    // The standard error body of the API.
    static json error_body(const std::string& type, const std::string& message);
    // The server-sent events of a message: message_start, a ping, each
    // content block in two text deltas, message_delta, message_stop.
    static std::vector<std::string> events_for(const json& message);
    // One event in wire form.
    static std::string event(const std::string& type, const json& data);

private:
    Reply next(const Recorded& r);
    bool wait_ms(int ms);  // false when the server is stopping

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::vector<Recorded> got_;
    std::deque<Reply> script_;
    std::set<std::string> keys_;
    bool held_ = false;
    bool stopping_ = false;
};

// A port on 127.0.0.1 that takes no new connections: its queue is full and
// nobody accepts, so a connect attempt hangs until the caller gives up.
class HangingPort {
public:
    HangingPort();
    ~HangingPort();
    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool ok() const { return port_ > 0; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
};

// A port on 127.0.0.1 that refuses every connection: bound and held, so no
// other test can take it, but never listening.  A freed port would do the
// same only until a test running beside this one is given it.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool ok() const { return port_ > 0; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace orvane::test
