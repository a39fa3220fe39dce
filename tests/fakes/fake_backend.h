// The one stand-in for the product's backend service, on 127.0.0.1 at a
// port of its own, for every account, sync and outreach test.
//
// It records every request (method, path, query, headers, body) and counts
// the calls per route.  Per route a test can queue answers (a status with a
// JSON or raw body, extra headers, a delay, a hold the test releases, a
// connection cut after the headers) or make the route absent (404).  With
// nothing queued it behaves like the service: accounts and sessions, the
// sync record model, phone notification bookings, feedback, usage, the
// maker's messages, surveys, reviews and a static release manifest.  Error
// bodies are {"error": {"code", "message"}}.
//
// Routes are named "METHOD /path", such as "POST /v1/auth/signin".
#pragma once

#include <atomic>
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

class FakeBackend {
public:
    struct Recorded {
        std::string method, path;
        std::map<std::string, std::string> query;    // decoded
        std::string raw_query;                        // as sent, without the "?"
        std::map<std::string, std::string> headers;  // names lower-cased
        std::string body;
        std::map<std::string, std::string> files;  // a multipart body's parts by name
        std::string route() const { return method + " " + path; }
        json json_body() const { return parse_or_discarded(body); }
        std::string header(const std::string& lower_name) const {
            auto it = headers.find(lower_name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool has_header(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
    };

    // One scripted answer.
    struct Reply {
        int status = 200;
        json body;               // sent as JSON unless `raw` is set
        std::optional<std::string> raw;
        std::string content_type = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        int delay_ms = 0;        // wait before answering
        bool hold = false;       // wait until release() (or the server stops)
        bool cut = false;        // send the status and headers, then close the connection
        bool silent = false;     // never answer: keep the connection until the server stops
    };
    static Reply json_reply(int status, json body) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Reply raw_reply(int status, std::string raw, std::string type = "text/html") {
        Reply r;
        r.status = status;
        r.raw = std::move(raw);
        r.content_type = std::move(type);
        return r;
    }
    static json error_body(const std::string& code, const std::string& message) {
        return json{{"error", json{{"code", code}, {"message", message}}}};
    }

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A loopback port nobody listens on (a connection is refused), held for the whole run.
    static int closed_port();

    // ------------------------------------------------------------ scripting
    void queue(const std::string& route, Reply r);
    void absent(const std::string& route, bool gone = true);
    // Lets every held request answer (and those held later, until hold_all).
    void release();

    std::vector<Recorded> requests() const;
    std::vector<Recorded> requests(const std::string& route) const;
    int count(const std::string& route) const;
    std::size_t total() const;
    // Waits until `route` has had at least n calls (false after the limit).
    bool wait_for(const std::string& route, int n, int limit_ms = 10000) const;
    // Waits until a request of `route` is being held.
    bool wait_held(const std::string& route, int limit_ms = 10000) const;
    // TCP connections accepted so far (a connection opened ahead of a
    // request counts even when no request follows).
    int accepts() const { return accepts_->load(); }

    // ------------------------------------------------------------ transcription
    // "POST /v1/transcribe" answers {"text": ...} with these texts in turn,
    // then an empty text; a queued Reply for the route comes first.
    void add_transcript(std::string text);

    // ------------------------------------------------------------ accounts
    // An account as sign-up makes one.  Answers nothing.
    void add_account(const std::string& email, const std::string& password, bool requires_verification = false);
    // Whether sign-in of this account answers requires_verification instead
    // of a session (until changed).
    void set_requires_verification(const std::string& email, bool on);
    // New sign-ups start with this.
    void set_new_accounts_require_verification(bool on);
    bool has_account(const std::string& email) const;
    // A session of an existing account, as sign-in would give.
    std::string session_for(const std::string& email);
    bool session_valid(const std::string& token) const;
    // The last x-orvane-os value the account's calls carried ("clear" forgets it).
    std::optional<std::string> os_of(const std::string& email) const;
    // The token an e-mailed sign-in link or reset link would carry.
    std::string magic_token_of(const std::string& email) const;
    std::string reset_token_of(const std::string& email) const;
    // What heard-from stored for the account.
    json heard_from_of(const std::string& email) const;

    // ------------------------------------------------------------ sync
    void set_page_size(int n);
    // Seconds added to the real clock for `now` and stamps.
    void set_clock_offset(double seconds);
    // When on, the server assigns updated_at on push and answers `stamped`.
    void set_stamped(bool on);
    // Push bodies bigger than this answer 413 (0: no limit).
    void set_body_limit(std::size_t bytes);
    // Every stored envelope of the account, in change order.
    std::vector<json> sync_records(const std::string& email) const;
    // Stores an envelope as a push from another device would.
    void put_record(const std::string& email, json envelope);

    // Phone notification bookings of the account, by key; and what was sent now.
    std::map<std::string, json> bookings(const std::string& email) const;
    std::vector<json> sent_pushes(const std::string& email) const;

    // ------------------------------------------------------------ outreach
    std::vector<json> feedback() const;
    std::vector<json> usage() const;
    // A direct message to one account (it needs a `key`), an announcement to all.
    void add_direct(const std::string& email, json note);
    void add_broadcast(json note, long long ts);
    long long broadcast_marker(const std::string& email) const;
    void add_survey(json survey);
    // survey id -> the first response of each account, by e-mail.
    std::map<std::string, std::map<std::string, json>> survey_responses() const;
    std::vector<json> reviews() const;
    void set_manifest(json manifest);
    static constexpr const char* MANIFEST_PATH = "/latest.json";

private:
    struct Account {
        std::string email, password;
        bool requires_verification = false;
        std::optional<std::string> os;
        json heard_from;
        long long broadcast_marker = 0;
        std::vector<json> direct;
        std::map<std::string, json> bookings;
        std::vector<json> sent_pushes;
    };
    struct SyncRecord {
        json envelope;
        long long seq = 0;
    };
    struct Answer {
        int status = 200;
        json body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    void handle(const Recorded& rec, const void* req, void* res);
    bool wait_ms(std::unique_lock<std::mutex>& lock, int ms);  // false when stopping
    Answer serve(const Recorded& rec, std::unique_lock<std::mutex>& lock);
    Answer serve_sync(const Recorded& rec, Account& acc, std::unique_lock<std::mutex>& lock);
    Account* account_by_session(const std::string& token);
    std::string new_token(const char* prefix);
    json session_answer(Account& acc);
    double now() const;
    json pull_page(const std::string& email, double since, const std::set<std::string>& kinds);

    std::shared_ptr<std::atomic<int>> accepts_ = std::make_shared<std::atomic<int>>(0);
    std::deque<std::string> transcripts_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    bool stopping_ = false;
    long long release_gen_ = 0;
    std::vector<Recorded> got_;
    std::map<std::string, int> counts_;
    std::map<std::string, int> holding_;
    std::map<std::string, std::deque<Reply>> script_;
    std::set<std::string> absent_;
    long long token_counter_ = 0;

    std::map<std::string, Account> accounts_;      // by lower-cased e-mail
    std::map<std::string, std::string> sessions_;  // token -> account key
    std::map<std::string, std::string> magic_;     // token -> account key
    std::map<std::string, std::string> resets_;    // token -> account key
    bool new_require_verification_ = false;

    std::map<std::string, std::map<std::pair<std::string, std::string>, SyncRecord>> records_;  // by account
    long long change_seq_ = 0;
    int page_size_ = 100;
    double clock_offset_ = 0;
    bool stamped_ = false;
    std::size_t body_limit_ = 0;

    std::vector<json> feedback_, usage_, reviews_, surveys_;
    std::vector<std::pair<long long, json>> broadcasts_;
    std::map<std::string, std::map<std::string, json>> responses_;
    json manifest_ = json{{"version", "0.0.0"}};
};

}  // namespace orvane::test
