// A bare HTTP/1.1 server on 127.0.0.1 that keeps every request exactly as
// its bytes arrived (header order and spelling included, which a parsing
// server loses), counts the TCP connections it accepts, and answers from a
// script: a status and body, a delay, closing after the answer, and closing
// a kept connection once it has been idle for a while.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

class RawHttpRecorder {
public:
    struct Reply {
        int status = 200;
        std::string body = R"({"text": "hello there"})";
        std::string content_type = "application/json";
        int delay_ms = 0;          // wait before answering
        bool close_after = false;  // "Connection: close", then close
    };

    RawHttpRecorder();
    ~RawHttpRecorder();
    RawHttpRecorder(const RawHttpRecorder&) = delete;
    RawHttpRecorder& operator=(const RawHttpRecorder&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Answers in order; once they run out, the default Reply.
    void push(Reply r);
    // Closes a connection that has waited this long for its next request.
    void close_idle_after_ms(int ms) { idle_close_ms_ = ms; }

    int accepts() const { return accepts_.load(); }
    // Waits until at least `n` connections were accepted; false on timeout.
    bool wait_for_accepts(int n, int timeout_ms = 5000) const;
    // Every complete request: request line, headers and body, as received.
    std::vector<std::string> requests() const;
    // Waits until at least `n` requests arrived; false on timeout.
    bool wait_for_requests(std::size_t n, int timeout_ms = 5000) const;

private:
    void accept_loop();
    void serve(int fd);
    Reply next_reply();

    int listen_fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};  // written at stop, wakes every poll
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepts_{0};
    std::atomic<int> idle_close_ms_{-1};
    std::thread acceptor_;
    mutable std::mutex mu_;
    mutable std::condition_variable arrived_;
    std::deque<Reply> script_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
};

}  // namespace orvane::test
