// The transport of sync: the client of the backend service's sync routes
// (pull, push, purge, the held wait) and its phone-notification routes.
//
// Every HTTP outcome that needs an answer of its own becomes one of four
// error kinds, so callers can tell a passing outage (SyncUnavailable: try
// later) from an expired session (SyncAuthExpired: sign in again), a rate
// limit (SyncRateLimited: slow down) and an oversized batch (SyncTooLarge:
// send less); anything else is a plain SyncError.  The transport raises; it
// never retries, never follows a redirect and never logs.
//
// A transport holds its base address and the session token and nothing
// else, so one may be used from any thread.  It sends only to an address
// that may carry the token (https, or plain http to this machine).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::sync {

inline constexpr const char* HTTP_USER_AGENT = "Orvane/1";
inline constexpr double TIMEOUT_S = 15.0;
inline constexpr double WAIT_MAX_TIMEOUT_S = 25.0;
inline constexpr double WAIT_SOCKET_SLACK_S = 8.0;
inline constexpr std::size_t PUSH_TEXT_MAX = 120;

inline constexpr const char* PULL_PATH = "/v1/sync/pull";
inline constexpr const char* PUSH_PATH = "/v1/sync/push";
inline constexpr const char* PURGE_PATH = "/v1/sync/purge";
inline constexpr const char* WAIT_PATH = "/v1/sync/wait";
inline constexpr const char* PUSH_SCHEDULE_PATH = "/v1/push/schedule";
inline constexpr const char* PUSH_CANCEL_PATH = "/v1/push/cancel";
inline constexpr const char* PUSH_SEND_PATH = "/v1/push/send";
// The page a phone notification opens unless told otherwise.
inline constexpr const char* DEFAULT_PUSH_URL = "/app/timers";

// The general failure of a sync request.
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SyncUnavailable : public SyncError {
public:
    explicit SyncUnavailable(const std::string& text, int status = 0) : SyncError(text), status_(status) {}
    // The HTTP status; 0 when offline or no request was made.
    int status() const { return status_; }

private:
    int status_;
};

class SyncAuthExpired : public SyncError {
public:
    using SyncError::SyncError;
};

class SyncRateLimited : public SyncError {
public:
    // A zero or negative wait reads as 60 seconds.
    explicit SyncRateLimited(double retry_after);
    double retry_after() const { return retry_after_; }

private:
    double retry_after_;
};

class SyncTooLarge : public SyncError {
public:
    using SyncError::SyncError;
};

// Lets another thread end a request in flight: the request hands each
// socket it opens to the handle; abort() shuts that socket down, which
// wakes a read blocked on it, and the request's progress check reads the
// mark.  Shared by the waiting thread and the aborting one.
class AbortHandle {
public:
    // Keeps the socket, or, when already aborted, shuts it down at once.
    void attach(std::intptr_t socket);
    // The socket is about to be closed by its owner: forget it.
    void detach(std::intptr_t socket);
    void abort();
    // Clears the mark and the socket, ready for the next request.
    void reset();
    bool aborted() const { return aborted_.load(); }

private:
    mutable std::mutex mu_;
    std::intptr_t socket_ = -1;
    std::atomic<bool> aborted_{false};
};

// The engine's transport interface.
class SyncTransport {
public:
    virtual ~SyncTransport() = default;
    virtual json pull(double since, const std::vector<std::string>& kinds) = 0;
    virtual json push(const std::vector<json>& records) = 0;
    virtual json purge() = 0;
};

// How a held wait is asked for: the hold in whole seconds sent to the
// server, and the socket's limit beyond it.
struct WaitPlan {
    long long hold_s = 25;
    double socket_s = 33.0;
};
WaitPlan wait_plan(double timeout);

// The wait a 429 asks for: a Retry-After header in seconds (at least 1),
// else a non-zero retry_after_seconds in the body (at least 1), else 60.
double rate_limit_wait(const std::string& retry_after_header, const std::string& body);

class WorkerTransport final : public SyncTransport {
public:
    WorkerTransport(std::string base_url, std::string token);
    // Over the program's backend address (core/auth_client.h).
    static std::shared_ptr<WorkerTransport> for_config(const ConfigManager& config, const std::string& token);

    const std::string& base_url() const { return base_; }

    // GET the pull route: since (a decimal), and kinds joined by "," when any.
    json pull(double since, const std::vector<std::string>& kinds) override;
    // POST {"records": [...]}.
    json push(const std::vector<json>& records) override;
    // POST with an empty body: the server forgets everything synced.
    json purge() override;
    // The held wait: the hold is `timeout` clamped to 1..25 seconds, the
    // socket gets 8 seconds more, and `abort` (when given) can end it.
    json wait(double since, const std::vector<std::string>& kinds, double timeout = WAIT_MAX_TIMEOUT_S,
              const std::shared_ptr<AbortHandle>& abort = nullptr);

    // Phone notifications.  Titles and bodies are cut to 120 characters.
    json schedule_push(const std::string& key, double fire_at, const std::string& title, const std::string& body = {},
                       const std::string& url = DEFAULT_PUSH_URL);
    json cancel_push(const std::string& key);
    json send_push(const std::string& key, const std::string& title, const std::string& body = {},
                   const std::string& url = DEFAULT_PUSH_URL);

private:
    json request(const char* method, const std::string& path_and_query, const json* body, double socket_s,
                 const std::shared_ptr<AbortHandle>& abort) const;
    json observed(const char* path, const std::string& query, double socket_s,
                  const std::shared_ptr<AbortHandle>& abort) const;

    std::string base_;
    std::string token_;
};

// ------------------------------------------------------------------ engine state

inline constexpr const char* CURSOR_KEY = "sync_cursor";
inline constexpr const char* LAST_PUSH_KEY = "sync_last_push";

// What one purge of the server copy came to.
struct PurgeResult {
    bool ok = false;
    long long deleted = 0;
    bool signed_out = false;
    bool unavailable = false;
    std::string error;
};

}  // namespace orvane::sync
