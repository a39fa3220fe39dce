// The sync engine (one cycle of pull, apply, push; the purge) and its
// transport.
//
// The transport is the client of the backend service's sync routes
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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "sync/sync_store.h"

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
    // The handle that ends this transport's pull, push and purge requests
    // from another thread (the driver's at exit); a held wait uses its own
    // handle when given one.
    void set_abort(std::shared_ptr<AbortHandle> abort) { abort_ = std::move(abort); }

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
    std::shared_ptr<AbortHandle> abort_;
};

// ------------------------------------------------------------------ engine
//
// One cycle pulls what other devices wrote since the cursor, applies it
// through the adapters under last-write-wins (ties go to the incoming
// record; a day merges field by field, so older days are handed over too),
// then pushes what changed here since the push mark, in chunks bounded by
// count and by the bytes of the request body.  The engine has no thread of
// its own and never throws; everything that lasts is in the configuration's
// state keys, written after every page and every chunk, so a cycle that
// stops half-way keeps its progress.  Log lines carry kinds, ids cut to 8
// characters, counts and timings only.

class SyncAdapter;

inline constexpr const char* CURSOR_KEY = "sync_cursor";
inline constexpr const char* LAST_PUSH_KEY = "sync_last_push";
inline constexpr const char* LAST_OK_KEY = "sync_last_ok_at";

inline constexpr std::size_t PUSH_MAX_RECORDS = 200;
inline constexpr std::size_t PUSH_MAX_BYTES = 524288;
inline constexpr std::size_t PUSH_MAX_CHUNKS_PER_CYCLE = 10;
inline constexpr int MAX_PULL_PAGES = 25;
inline constexpr double NO_SESSION_LOG_GAP_S = 3600.0;

struct SkippedRecord {
    std::string id, reason;
    bool operator==(const SkippedRecord&) const = default;
};

struct CycleResult {
    int pulled = 0;   // incoming records applied
    int pushed = 0;   // outgoing records the server took
    std::vector<SkippedRecord> skipped;
    int pages = 0;
    bool ok = false;
    bool unavailable = false;
    bool signed_out = false;
    bool rate_limited = false;
    double retry_after = 0.0;
    bool cancelled = false;  // ended early by the cancel flag, progress kept
    std::string error;
};

struct PurgeResult {
    bool ok = false;
    long long deleted = 0;
    bool signed_out = false;
    bool unavailable = false;
    std::string error;
};

class SyncEngine {
public:
    // `allowed_kinds` absent: every kind (direct construction only; the
    // program builds engines with build_scoped_engine).
    SyncEngine(ConfigManager& config, std::vector<std::shared_ptr<SyncAdapter>> adapters,
               std::shared_ptr<SyncTransport> transport,
               std::optional<std::vector<std::string>> allowed_kinds = std::nullopt, bool quiet_when_idle = false);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    // One pull, then one push.  Never throws.
    CycleResult run_cycle();
    // Applies one page shaped like a pull answer (the held wait's) through
    // the path a pulled page takes; moves the cursor forward only.  -1 while
    // this engine is in a cycle.
    int apply_pull_response(const json& answer);

    // The flag the owner raises (from any thread) to end a cycle early: it
    // is read between pull pages and between push chunks.
    void set_cancel_flag(std::shared_ptr<const std::atomic<bool>> flag) { cancel_ = std::move(flag); }

    static CycleResult blank_result() { return {}; }
    // Envelopes serialised to measure a chunk (a quiet cycle serialises none).
    long long serialised() const { return serialised_; }

private:
    struct PushOutcome {
        int taken = 0;
        std::vector<SkippedRecord> skipped;
    };

    bool allowed(const std::string& kind) const;
    SyncAdapter* adapter_of(const std::string& kind) const;
    bool cancelled() const;
    double read_state(const char* key) const;
    void write_state(const char* key, double value);
    void invalidate_all();
    std::pair<int, int> pull();
    int apply_page(const json& records);
    bool is_echo(const std::string& kind, const std::string& id, double at) const;
    PushOutcome push();
    PushOutcome push_chunk(const std::vector<json>& chunk, double safe_mark);
    std::vector<std::vector<json>> cut_chunks(const std::vector<json>& sorted);
    void raise_push_mark(double mark);

    ConfigManager& config_;
    std::vector<std::string> order_;  // kinds in the order their adapters came
    std::map<std::string, std::shared_ptr<SyncAdapter>> adapters_;
    std::shared_ptr<SyncTransport> transport_;
    std::optional<std::set<std::string>> allowed_;
    bool quiet_when_idle_ = false;
    bool logged_unavailable_ = false;
    std::atomic<bool> in_cycle_{false};
    std::map<std::pair<std::string, std::string>, double> applied_;
    double conflict_mark_ = 0.0;
    // Marks stay below the local time at which this push collected: a record
    // holding a later time (another clock's) must not bury the edits made
    // here after it.
    double mark_ceiling_ = 0.0;
    std::shared_ptr<const std::atomic<bool>> cancel_;
    long long serialised_ = 0;
};

// The one way the program builds an engine: only the consented kinds get an
// adapter (the other stores are not even read), and the same kinds are the
// engine's allowed kinds.  An empty scope gives an engine whose cycle does
// nothing.
std::unique_ptr<SyncEngine> build_scoped_engine(
    ConfigManager& config, const std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>>& stores,
    std::shared_ptr<SyncTransport> transport, bool quiet_when_idle = false);

// One purge request, folded into a result; touches no local store.
PurgeResult run_purge(SyncTransport& transport);
// After the server copy is gone: the cursor back to 0 and the push mark to
// `now` (the current time unless given), so what is here counts as settled
// instead of being uploaded again.  Answers the mark written.
double reset_local_sync_state(ConfigManager& config, std::optional<double> now = std::nullopt);

// The once-an-hour line that a cycle was skipped for want of a session.
class NoSessionSkipLog {
public:
    explicit NoSessionSkipLog(double gap_s = NO_SESSION_LOG_GAP_S) : gap_(gap_s) {}
    // Whether the line was written this time.
    bool note(std::optional<double> now = std::nullopt);

private:
    std::mutex mu_;
    double gap_;
    double last_ = 0.0;
    bool written_ = false;
};

}  // namespace orvane::sync
