// The program's one way to make outgoing HTTP requests: blocking calls over
// libcurl, meant for worker threads.  Timeouts are always set; redirects are
// never followed unless a request asks for it; only http and https are
// spoken.  A failed request is tried once more when the failure is one that
// a second try may mend (no connection, 408, 429, 5xx), never for any other
// answer and never once a streamed body has reached the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::http {

// How a request went, when no HTTP answer came back.
enum class Failure {
    None,      // an HTTP answer arrived (any status)
    Connect,   // no connection: refused, unreachable, name not resolved, or the connect timeout
    Timeout,   // connected, but the whole request ran past its time
    Transfer,  // the connection broke or the answer was malformed
    Aborted,   // the caller's body sink asked to stop
    Setup,     // the request could not be started (bad address, no transfer layer)
};

struct Options {
    int connect_timeout_ms = 8000;  // to establish the connection
    int total_timeout_ms = 60000;   // for the whole request, connect included (0: no limit)
    // A transfer that moves no byte for this many seconds fails (0: off).
    int stall_timeout_s = 0;
    int max_retries = 1;            // automatic retries after a retryable failure
    double retry_delay_s = 1.0;     // wait before a retry without a usable retry-after
    double max_retry_after_s = 10.0;  // a longer retry-after is not waited for
    bool follow_redirects = false;
    int max_redirects = -1;  // with follow_redirects (-1: the transfer layer's own limit)
    // Redirects go to https only, unless this allows plain http too (tests
    // on the loopback host).
    bool plain_http_redirects = false;
    // A file of certificate authorities trusted in place of the system's
    // store (empty: the system's).  Host names are checked either way.
    std::string ca_file;
};

struct Response;

struct Request {
    std::string method = "POST";
    std::string url;
    // Header lines as (name, value).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Streaming: the body of a 2xx answer is handed here as it arrives
    // instead of being kept in Response::body.  Answer false to stop.
    std::function<bool(std::string_view chunk)> on_body;
    // Streaming: called once with the final answer's status and headers,
    // before its first body byte reaches on_body.
    std::function<void(const Response& head)> on_start;
    // Asked between the transfer layer's steps (also while no byte
    // arrives); answer false to abort the request (Failure::Aborted).
    std::function<bool()> keep_going;
    // Handed every socket the request opens, the moment it exists (before
    // it connects), so another thread can end the request by shutting it
    // down; answer false to refuse it (the request then fails).
    // on_socket_closed is told before such a socket is closed, so nobody
    // touches its number afterwards.  Not for KeptConnection.
    std::function<bool(std::intptr_t socket)> on_socket;
    std::function<void(std::intptr_t socket)> on_socket_closed;
};

struct Response {
    int status = 0;  // the HTTP status; 0 when no answer came
    // Response headers, names lower-cased, in arrival order (last answer only).
    std::vector<std::pair<std::string, std::string>> headers;
    // The headers of the answers before the last (redirects), in order.
    std::vector<std::pair<std::string, std::string>> earlier_headers;
    std::string body;  // the whole body, unless it was streamed to on_body
    Failure failure = Failure::None;
    std::string error;  // the transfer layer's description of a failure
    bool timed_out = false;  // the failure was a timeout (connect or whole request)
    bool malformed = false;  // a Transfer failure because the answer broke the protocol
    int attempts = 0;   // how many times the request was sent
    bool streamed = false;  // some of the body reached on_body

    bool ok() const { return failure == Failure::None && status >= 200 && status < 300; }
    // The value of a response header (name compared without case), or "".
    std::string header(std::string_view name) const;
};

// Whether the transfer layer could be set up (it is set up once per process).
bool available();

// Whether another try may mend this outcome: no connection, 408, 429, or 5xx.
bool retryable(const Response& r);

// Why a request came to nothing, in one word that carries no content of the
// request or answer: "HTTP <status>" when an answer came, else "Timeout",
// "ConnectionError", "SetupError" or "TransferError".  Fit for a log line.
std::string failure_word(const Response& r);

// The wait before a retry: the answer's retry-after (seconds; or
// retry-after-ms) when it is between 0 and `max_retry_after_s`, else the
// default delay.
double retry_delay(const Response& r, const Options& o);

class HttpClient {
public:
    explicit HttpClient(Options options = {}) : options_(options) {}
    const Options& options() const { return options_; }
    // Sends the request, with the automatic retry.  Never throws.
    Response send(const Request& request) const;

private:
    Response send_once(const Request& request) const;
    Options options_;
};

// One connection to one server, kept open between requests, for a client
// that talks to the same server again and again and wants no new handshake
// each time.  `open` connects ahead of the first request without sending
// anything; the next `send` goes over that connection.  Not retried: a
// failure is the caller's to judge.  One thread at a time.
class KeptConnection {
public:
    explicit KeptConnection(Options options = {});
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    // Connects to the host and port of `url` now (TCP only: an https
    // server's TLS handshake follows with the first request).  False, with
    // the reason in `error`, when no connection came within `timeout_ms`.
    bool open(const std::string& url, int timeout_ms, std::string* error = nullptr);
    // Sends one request, over the open connection when there is one, else
    // over a new one; `timeout_ms` bounds the whole exchange.  The
    // connection stays open for the next request unless the answer said it
    // closes or the exchange failed.  Never throws.
    Response send(const Request& request, int timeout_ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The events of a server-sent-events stream, as they complete.  Lines may
// end in CRLF, LF or CR, and may be split anywhere between chunks.
class SseParser {
public:
    struct Event {
        std::string event = "message";  // the event type
        std::string data;               // data lines joined with "\n"
        std::string id;
    };
    using Sink = std::function<void(const Event&)>;

    explicit SseParser(Sink sink) : sink_(std::move(sink)) {}
    void feed(std::string_view chunk);
    // The stream ended: a partly received event is dropped.
    void finish();

private:
    void line(std::string_view l);
    Sink sink_;
    std::string pending_;  // the line being received
    bool last_cr_ = false;
    Event current_;
    bool has_data_ = false;
};

}  // namespace orvane::http
