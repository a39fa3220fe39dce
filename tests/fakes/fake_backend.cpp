#include "fakes/fake_backend.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>

#include "fakes/refused_port.h"

namespace orvane::test {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string text_of(const json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const std::string& s, double fallback) {
    try {
        std::size_t used = 0;
        const double v = std::stod(s, &used);
        return used == s.size() && std::isfinite(v) ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

std::set<std::string> kinds_of(const std::map<std::string, std::string>& query) {
    std::set<std::string> out;
    auto it = query.find("kinds");
    if (it == query.end()) return out;
    std::string rest = it->second;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t comma = std::min(rest.find(',', start), rest.size());
        const std::string k = trimmed(rest.substr(start, comma - start));
        if (!k.empty()) out.insert(k);
        start = comma + 1;
    }
    return out;
}

// Words that hold an e-mail address or a link are kept off the site.
bool holds_contact(const std::string& note) {
    static const std::regex contact(R"(([^\s@]+@[^\s@]+\.[^\s@]+)|(https?://)|(www\.)|(\b[a-z0-9-]+\.(com|net|org|io|app|co)\b))",
                                    std::regex::icase);
    return std::regex_search(note, contact);
}

class CountingQueue final : public httplib::TaskQueue {
public:
    explicit CountingQueue(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {}
    void enqueue(std::function<void()> fn) override {
        ++*count_;
        pool_.enqueue(std::move(fn));
    }
    void shutdown() override { pool_.shutdown(); }

private:
    std::shared_ptr<std::atomic<int>> count_;
    httplib::ThreadPool pool_{32};
};

FakeBackend::Recorded record_of(const httplib::Request& req) {
    FakeBackend::Recorded rec;
    rec.method = req.method;
    rec.path = req.path;
    for (const auto& [k, v] : req.params) rec.query[k] = v;
    if (const auto q = req.target.find('?'); q != std::string::npos) rec.raw_query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) rec.headers[lower(k)] = v;
    rec.body = req.body;
    for (const auto& [name, part] : req.files) rec.files[name] = part.content;
    return rec;
}

}  // namespace

FakeBackend::FakeBackend() : server_(std::make_unique<httplib::Server>()) {
    // Held requests and held waits each keep a worker; room for plenty.
    // Every accepted connection becomes one task, which is how they are counted.
    server_->new_task_queue = [count = accepts_] { return new CountingQueue(count); };
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(record_of(req), &req, &res);
    };
    const char* any = R"(/.*)";
    server_->Get(any, handler);
    server_->Post(any, handler);
    server_->Put(any, handler);
    server_->Delete(any, handler);
    server_->Patch(any, handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    server_->stop();
    thread_.join();
}

int FakeBackend::closed_port() { return refused_port(); }

// ------------------------------------------------------------------ scripting

void FakeBackend::queue(const std::string& route, Reply r) {
    std::lock_guard lock(mu_);
    script_[route].push_back(std::move(r));
}

void FakeBackend::add_transcript(std::string text) {
    std::lock_guard lock(mu_);
    transcripts_.push_back(std::move(text));
}

void FakeBackend::absent(const std::string& route, bool gone) {
    std::lock_guard lock(mu_);
    if (gone) absent_.insert(route);
    else absent_.erase(route);
}

void FakeBackend::release() {
    {
        std::lock_guard lock(mu_);
        ++release_gen_;
    }
    cv_.notify_all();
}

std::vector<FakeBackend::Recorded> FakeBackend::requests() const {
    std::lock_guard lock(mu_);
    return got_;
}

std::vector<FakeBackend::Recorded> FakeBackend::requests(const std::string& route) const {
    std::lock_guard lock(mu_);
    std::vector<Recorded> out;
    for (const auto& r : got_)
        if (r.route() == route) out.push_back(r);
    return out;
}

int FakeBackend::count(const std::string& route) const {
    std::lock_guard lock(mu_);
    auto it = counts_.find(route);
    return it == counts_.end() ? 0 : it->second;
}

std::size_t FakeBackend::total() const {
    std::lock_guard lock(mu_);
    return got_.size();
}

bool FakeBackend::wait_for(const std::string& route, int n, int limit_ms) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] {
        auto it = counts_.find(route);
        return it != counts_.end() && it->second >= n;
    });
}

bool FakeBackend::wait_held(const std::string& route, int limit_ms) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] {
        auto it = holding_.find(route);
        return it != holding_.end() && it->second > 0;
    });
}

bool FakeBackend::wait_ms(std::unique_lock<std::mutex>& lock, int ms) {
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
    return !stopping_;
}

void FakeBackend::handle(const Recorded& rec, const void* req_p, void* res_p) {
    (void)req_p;
    auto& res = *static_cast<httplib::Response*>(res_p);
    std::unique_lock lock(mu_);
    got_.push_back(rec);
    ++counts_[rec.route()];
    cv_.notify_all();

    if (absent_.count(rec.route())) {
        res.status = 404;
        res.set_content(error_body("not_found", "No such route.").dump(), "application/json");
        return;
    }
    auto script = script_.find(rec.route());
    if (script != script_.end() && !script->second.empty()) {
        const Reply reply = script->second.front();
        script->second.pop_front();
        if (reply.delay_ms > 0 && !wait_ms(lock, reply.delay_ms)) return;
        if (reply.hold) {
            const long long gen = release_gen_;
            ++holding_[rec.route()];
            cv_.notify_all();
            cv_.wait(lock, [&] { return stopping_ || release_gen_ != gen; });
            --holding_[rec.route()];
            if (stopping_) return;
        }
        if (reply.silent) {
            cv_.wait(lock, [&] { return stopping_; });
            return;
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.cut) {
            res.set_chunked_content_provider(reply.content_type, [](size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(reply.raw ? *reply.raw : (reply.body.is_null() ? std::string() : reply.body.dump()),
                        reply.content_type);
        return;
    }
    const Answer a = serve(rec, lock);
    res.status = a.status;
    for (const auto& [k, v] : a.headers) res.set_header(k, v);
    if (!a.body.is_null()) res.set_content(a.body.dump(), "application/json");
}

// ------------------------------------------------------------------ the service

double FakeBackend::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + clock_offset_;
}

std::string FakeBackend::new_token(const char* prefix) {
    return std::string(prefix) + std::to_string(++token_counter_) + "-" + std::to_string(port_);
}

FakeBackend::Account* FakeBackend::account_by_session(const std::string& token) {
    auto s = sessions_.find(trimmed(token));
    if (s == sessions_.end()) return nullptr;
    auto a = accounts_.find(s->second);
    return a == accounts_.end() ? nullptr : &a->second;
}

json FakeBackend::session_answer(Account& acc) {
    const std::string token = new_token("sess-");
    sessions_[token] = lower(acc.email);
    return json{{"ok", true}, {"session_token", token}, {"user", json{{"email", acc.email}}}};
}

FakeBackend::Answer FakeBackend::serve(const Recorded& rec, std::unique_lock<std::mutex>& lock) {
    const auto fail = [](int status, const std::string& code, const std::string& message) {
        return Answer{status, error_body(code, message), {}};
    };
    const auto ok = [](json extra = json::object()) {
        json body = json{{"ok", true}};
        body.update(extra);
        return Answer{200, body, {}};
    };
    const std::string route = rec.route();
    if (route == "POST /v1/transcribe") {
        // A multipart upload, not JSON.
        if (!rec.files.count("audio")) return fail(400, "empty_audio", "No audio captured.");
        std::string text;
        if (!transcripts_.empty()) {
            text = transcripts_.front();
            transcripts_.pop_front();
        }
        return Answer{200, json{{"text", text}}, {}};
    }
    const json body = rec.body.empty() ? json::object() : rec.json_body();
    if (rec.method == "POST" && !body.is_object()) return fail(400, "bad_json", "The request body is not JSON.");
    const std::string email = lower(trimmed(text_of(body, "email")));

    // The OS share, carried by the account calls that name an account.
    const auto note_os = [&](Account& acc) {
        if (!rec.has_header("x-orvane-os")) return;
        const std::string v = rec.header("x-orvane-os");
        if (v == "clear") acc.os.reset();
        else acc.os = v;
    };

    if (route == "GET " + std::string(MANIFEST_PATH)) return Answer{200, manifest_, {}};

    // ---------------------------------------------------------- accounts
    if (route == "POST /v1/auth/signup") {
        if (email.empty() || email.find('@') == std::string::npos)
            return fail(400, "bad_email", "Enter a valid email address.");
        if (accounts_.count(email)) return fail(409, "email_taken", "An account with that email already exists.");
        const std::string password = text_of(body, "password");
        if (body.contains("password") && password.size() < 8)
            return fail(400, "weak_password", "Password must be at least 8 characters.");
        Account acc;
        acc.email = trimmed(text_of(body, "email"));
        acc.password = password;
        acc.requires_verification = new_require_verification_;
        note_os(acc);
        accounts_[email] = std::move(acc);
        return ok();
    }
    if (route == "POST /v1/auth/signin") {
        auto it = accounts_.find(email);
        if (it == accounts_.end() || it->second.password.empty() || it->second.password != text_of(body, "password"))
            return fail(401, "bad_credentials", "Wrong email or password.");
        note_os(it->second);
        if (it->second.requires_verification) return ok({{"requires_verification", true}});
        return Answer{200, session_answer(it->second), {}};
    }
    if (route == "POST /v1/auth/magic-request" || route == "POST /v1/auth/reset/request" ||
        route == "POST /v1/auth/verify-email/request") {
        if (email.empty()) return fail(400, "bad_email", "Enter a valid email address.");
        // Success either way: the answer tells nobody which addresses exist.
        if (accounts_.count(email)) {
            if (route == "POST /v1/auth/magic-request") magic_[new_token("magic/+=")] = email;
            if (route == "POST /v1/auth/reset/request") resets_[new_token("reset-")] = email;
        }
        return ok();
    }
    if (route == "GET /v1/auth/magic-consume") {
        auto q = rec.query.find("token");
        auto m = q == rec.query.end() ? magic_.end() : magic_.find(q->second);
        if (m == magic_.end()) return fail(400, "bad_token", "That sign-in link has expired.");
        Account& acc = accounts_.at(m->second);
        magic_.erase(m);
        note_os(acc);
        return Answer{200, session_answer(acc), {}};
    }
    if (route == "POST /v1/auth/reset/confirm") {
        auto r = resets_.find(text_of(body, "token"));
        if (r == resets_.end()) return fail(400, "bad_token", "That reset link has expired.");
        const std::string password = text_of(body, "new_password");
        if (password.size() < 8) return fail(400, "weak_password", "Password must be at least 8 characters.");
        Account& acc = accounts_.at(r->second);
        resets_.erase(r);
        acc.password = password;
        return Answer{200, session_answer(acc), {}};
    }

    // Routes that act for a signed-in account.
    const bool account_route = rec.path.rfind("/v1/auth/", 0) == 0 || rec.path.rfind("/v1/notifications", 0) == 0 ||
                               rec.path.rfind("/v1/surveys", 0) == 0 || rec.path == "/v1/reviews";
    if (account_route) {
        Account* acc = account_by_session(rec.header("x-session-token"));
        const bool known = route == "POST /v1/auth/signout" || route == "GET /v1/auth/me" ||
                           route == "GET /v1/auth/export" || route == "POST /v1/auth/heard-from" ||
                           route == "POST /v1/auth/account/delete" || route == "GET /v1/notifications" ||
                           route == "POST /v1/notifications/ack" || route == "GET /v1/surveys" ||
                           route == "POST /v1/surveys/respond" || route == "POST /v1/reviews";
        if (!known) return fail(404, "not_found", "No such route.");
        if (!acc) return fail(401, "not_signed_in", "You're not signed in.");
        const std::string key = lower(acc->email);
        if (route == "POST /v1/auth/signout") {
            sessions_.erase(trimmed(rec.header("x-session-token")));
            return ok();
        }
        if (route == "GET /v1/auth/me") {
            note_os(*acc);
            return ok({{"user", json{{"email", acc->email}}}});
        }
        if (route == "GET /v1/auth/export") {
            json recs = json::array();
            for (const auto& [id, r] : records_[key]) recs.push_back(r.envelope);
            return ok({{"account", json{{"email", acc->email}}}, {"sync_records", recs},
                       {"heard_from", acc->heard_from}});
        }
        if (route == "POST /v1/auth/heard-from") {
            static const std::set<std::string> sources = {"reddit", "x", "tiktok", "instagram", "youtube",
                                                          "search", "chrome_store", "product_hunt", "friend", "other"};
            const std::string source = text_of(body, "source");
            if (!sources.count(source)) return fail(400, "bad_source", "That source isn't one we know.");
            acc->heard_from = json{{"source", source}};
            if (body.contains("detail")) acc->heard_from["detail"] = body["detail"];
            return ok();
        }
        if (route == "POST /v1/auth/account/delete") {
            if (!body.value("confirm", false)) return fail(400, "confirm_required", "Confirm the deletion.");
            for (auto it = sessions_.begin(); it != sessions_.end();)
                it = it->second == key ? sessions_.erase(it) : std::next(it);
            records_.erase(key);
            accounts_.erase(key);
            return ok();
        }
        if (route == "GET /v1/notifications") {
            json notes = json::array();
            for (const auto& n : acc->direct) notes.push_back(n);
            long long latest = acc->broadcast_marker;
            for (const auto& [ts, n] : broadcasts_)
                if (ts > acc->broadcast_marker) {
                    notes.push_back(n);
                    latest = std::max(latest, ts);
                }
            return ok({{"notifications", notes}, {"latest_broadcast_ts", latest}});
        }
        if (route == "POST /v1/notifications/ack") {
            if (auto keys = body.find("direct_keys"); keys != body.end() && keys->is_array())
                for (const auto& k : *keys)
                    std::erase_if(acc->direct, [&](const json& n) { return n.is_object() && n.value("key", json()) == k; });
            if (auto ts = body.find("broadcast_ts"); ts != body.end() && ts->is_number_integer())
                acc->broadcast_marker = std::max(acc->broadcast_marker, ts->get<long long>());
            return ok();
        }
        if (route == "GET /v1/surveys") {
            json list = json::array();
            for (json s : surveys_) {
                const std::string id = text_of(s, "id");
                if (responses_[id].count(key)) s["answered"] = true;
                list.push_back(s);
            }
            return ok({{"surveys", list}});
        }
        if (route == "POST /v1/surveys/respond") {
            const std::string id = text_of(body, "survey_id");
            const bool exists = std::any_of(surveys_.begin(), surveys_.end(), [&](const json& s) { return text_of(s, "id") == id; });
            if (!exists) return fail(404, "no_survey", "That survey is closed.");
            responses_[id].emplace(key, body);  // the first response wins
            return ok();
        }
        if (route == "POST /v1/reviews") {
            const json rating = body.value("rating", json());
            if (!rating.is_number_integer() || rating.get<int>() < 1 || rating.get<int>() > 5)
                return fail(400, "bad_rating", "A rating is a whole number from 1 to 5.");
            const std::string note = text_of(body, "note");
            const bool held = !note.empty() && holds_contact(note);
            const bool published = !note.empty() && !held && body.value("publish_note", false);
            json stored = body;
            stored["account"] = acc->email;
            reviews_.push_back(stored);
            return ok({{"note_published", published}, {"note_held", held}});
        }
    }

    // ---------------------------------------------------------- outreach without a session
    if (route == "POST /v1/feedback") {
        if (trimmed(text_of(body, "message")).empty()) return fail(400, "empty_message", "Write a message first.");
        feedback_.push_back(body);
        return ok();
    }
    if (route == "POST /v1/usage") {
        usage_.push_back(body);
        return ok();
    }

    // ---------------------------------------------------------- sync and phone notifications
    if (rec.path.rfind("/v1/sync/", 0) == 0 || rec.path.rfind("/v1/push/", 0) == 0) {
        const std::string auth = rec.header("authorization");
        Account* acc = auth.rfind("Bearer ", 0) == 0 ? account_by_session(auth.substr(7)) : nullptr;
        if (!acc) return fail(401, "not_signed_in", "You're not signed in.");
        return serve_sync(rec, *acc, lock);
    }
    return fail(404, "not_found", "No such route.");
}

json FakeBackend::pull_page(const std::string& key, double since, const std::set<std::string>& kinds) {
    std::vector<const SyncRecord*> newer;
    for (const auto& [id, r] : records_[key])
        if (r.seq > since && (kinds.empty() || kinds.count(text_of(r.envelope, "kind")))) newer.push_back(&r);
    std::sort(newer.begin(), newer.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
    json records = json::array();
    double cursor = since;
    const std::size_t n = std::min<std::size_t>(newer.size(), static_cast<std::size_t>(std::max(page_size_, 1)));
    for (std::size_t i = 0; i < n; ++i) {
        records.push_back(newer[i]->envelope);
        cursor = static_cast<double>(newer[i]->seq);
    }
    if (n == 0) cursor = std::max(since, 0.0);
    return json{{"ok", true}, {"records", records}, {"more", newer.size() > n}, {"cursor", cursor}, {"now", now()}};
}

FakeBackend::Answer FakeBackend::serve_sync(const Recorded& rec, Account& acc, std::unique_lock<std::mutex>& lock) {
    const std::string key = lower(acc.email);
    const std::string route = rec.route();
    const json body = rec.body.empty() ? json::object() : rec.json_body();
    const auto ok = [](json extra = json::object()) {
        json b = json{{"ok", true}};
        b.update(extra);
        return Answer{200, b, {}};
    };
    const auto since_of = [&] {
        auto it = rec.query.find("since");
        return it == rec.query.end() ? 0.0 : number_of(it->second, 0.0);
    };
    if (route == "GET /v1/sync/pull") return Answer{200, pull_page(key, since_of(), kinds_of(rec.query)), {}};
    if (route == "GET /v1/sync/wait") {
        const double since = since_of();
        const auto kinds = kinds_of(rec.query);
        double hold = 25;
        if (auto it = rec.query.find("timeout"); it != rec.query.end()) hold = number_of(it->second, 25);
        hold = std::clamp(hold, 1.0, 25.0);
        const auto has_newer = [&] {
            for (const auto& [id, r] : records_[key])
                if (r.seq > since && (kinds.empty() || kinds.count(text_of(r.envelope, "kind")))) return true;
            return false;
        };
        ++holding_[route];
        cv_.notify_all();
        const bool got = cv_.wait_for(lock, std::chrono::duration<double>(hold),
                                      [&] { return stopping_ || has_newer() || !accounts_.count(key); });
        --holding_[route];
        if (stopping_ || !accounts_.count(key)) return Answer{503, error_body("stopping", "Going away."), {}};
        if (got) return Answer{200, pull_page(key, since, kinds), {}};
        return ok({{"records", json::array()}, {"more", false}, {"cursor", since}, {"now", now()}, {"waited", true}});
    }
    if (route == "POST /v1/sync/push") {
        if (body_limit_ > 0 && rec.body.size() > body_limit_)
            return Answer{413, error_body("too_large", "The batch is too large."), {}};
        const json list = body.value("records", json::array());
        if (!list.is_array()) return Answer{400, error_body("bad_records", "records must be a list."), {}};
        int accepted = 0;
        json skipped = json::array();
        json stamped = json::object();
        for (json env : list) {
            const std::string kind = text_of(env, "kind"), id = text_of(env, "id");
            if (kind.empty() || id.empty() || !env.contains("updated_at") || !env["updated_at"].is_number()) {
                skipped.push_back(json{{"id", id}, {"reason", "invalid"}});
                continue;
            }
            if (stamped_) {
                env["updated_at"] = now();
                stamped[id] = env["updated_at"];
            }
            auto& slot = records_[key][{kind, id}];
            // The newest updated_at wins; an older copy changes nothing.
            if (slot.seq != 0 && slot.envelope.value("updated_at", 0.0) >= env["updated_at"].get<double>()) {
                ++accepted;
                continue;
            }
            slot.envelope = env;
            slot.seq = ++change_seq_;
            ++accepted;
        }
        cv_.notify_all();
        json extra = {{"accepted", accepted}, {"skipped", skipped}};
        if (stamped_) extra["stamped"] = stamped;
        return ok(extra);
    }
    if (route == "POST /v1/sync/purge") {
        const std::size_t n = records_[key].size();
        records_.erase(key);
        return ok({{"deleted", n}});
    }
    if (route == "POST /v1/push/schedule") {
        const std::string k = text_of(body, "key");
        if (k.empty()) return Answer{400, error_body("bad_key", "A booking needs a key."), {}};
        acc.bookings[k] = body;
        return ok();
    }
    if (route == "POST /v1/push/cancel") {
        acc.bookings.erase(text_of(body, "key"));
        return ok();
    }
    if (route == "POST /v1/push/send") {
        acc.bookings.erase(text_of(body, "key"));
        acc.sent_pushes.push_back(body);
        return ok({{"sent", 1}, {"failed", 0}, {"removed", 0}});
    }
    return Answer{404, error_body("not_found", "No such route."), {}};
}

// ------------------------------------------------------------------ helpers for tests

void FakeBackend::add_account(const std::string& email, const std::string& password, bool requires_verification) {
    std::lock_guard lock(mu_);
    Account acc;
    acc.email = email;
    acc.password = password;
    acc.requires_verification = requires_verification;
    accounts_[lower(email)] = std::move(acc);
}

void FakeBackend::set_requires_verification(const std::string& email, bool on) {
    std::lock_guard lock(mu_);
    if (auto it = accounts_.find(lower(email)); it != accounts_.end()) it->second.requires_verification = on;
}

void FakeBackend::set_new_accounts_require_verification(bool on) {
    std::lock_guard lock(mu_);
    new_require_verification_ = on;
}

bool FakeBackend::has_account(const std::string& email) const {
    std::lock_guard lock(mu_);
    return accounts_.count(lower(email)) > 0;
}

std::string FakeBackend::session_for(const std::string& email) {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    if (it == accounts_.end()) return {};
    return session_answer(it->second)["session_token"].get<std::string>();
}

bool FakeBackend::session_valid(const std::string& token) const {
    std::lock_guard lock(mu_);
    return sessions_.count(token) > 0;
}

std::optional<std::string> FakeBackend::os_of(const std::string& email) const {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    return it == accounts_.end() ? std::nullopt : it->second.os;
}

std::string FakeBackend::magic_token_of(const std::string& email) const {
    std::lock_guard lock(mu_);
    for (const auto& [t, e] : magic_)
        if (e == lower(email)) return t;
    return {};
}

std::string FakeBackend::reset_token_of(const std::string& email) const {
    std::lock_guard lock(mu_);
    for (const auto& [t, e] : resets_)
        if (e == lower(email)) return t;
    return {};
}

json FakeBackend::heard_from_of(const std::string& email) const {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    return it == accounts_.end() ? json() : it->second.heard_from;
}

void FakeBackend::set_page_size(int n) {
    std::lock_guard lock(mu_);
    page_size_ = n;
}

void FakeBackend::set_clock_offset(double seconds) {
    std::lock_guard lock(mu_);
    clock_offset_ = seconds;
}

void FakeBackend::set_stamped(bool on) {
    std::lock_guard lock(mu_);
    stamped_ = on;
}

void FakeBackend::set_body_limit(std::size_t bytes) {
    std::lock_guard lock(mu_);
    body_limit_ = bytes;
}

std::vector<json> FakeBackend::sync_records(const std::string& email) const {
    std::lock_guard lock(mu_);
    std::vector<std::pair<long long, json>> list;
    if (auto it = records_.find(lower(email)); it != records_.end())
        for (const auto& [id, r] : it->second) list.emplace_back(r.seq, r.envelope);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<json> out;
    for (auto& [seq, env] : list) out.push_back(std::move(env));
    return out;
}

void FakeBackend::put_record(const std::string& email, json envelope) {
    {
        std::lock_guard lock(mu_);
        auto& slot = records_[lower(email)][{text_of(envelope, "kind"), text_of(envelope, "id")}];
        slot.envelope = std::move(envelope);
        slot.seq = ++change_seq_;
    }
    cv_.notify_all();
}

std::map<std::string, json> FakeBackend::bookings(const std::string& email) const {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    return it == accounts_.end() ? std::map<std::string, json>{} : it->second.bookings;
}

std::vector<json> FakeBackend::sent_pushes(const std::string& email) const {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    return it == accounts_.end() ? std::vector<json>{} : it->second.sent_pushes;
}

std::vector<json> FakeBackend::feedback() const {
    std::lock_guard lock(mu_);
    return feedback_;
}

std::vector<json> FakeBackend::usage() const {
    std::lock_guard lock(mu_);
    return usage_;
}

void FakeBackend::add_direct(const std::string& email, json note) {
    std::lock_guard lock(mu_);
    if (auto it = accounts_.find(lower(email)); it != accounts_.end()) {
        if (!note.contains("kind")) note["kind"] = "direct";
        it->second.direct.push_back(std::move(note));
    }
}

void FakeBackend::add_broadcast(json note, long long ts) {
    std::lock_guard lock(mu_);
    if (!note.contains("kind")) note["kind"] = "broadcast";
    broadcasts_.emplace_back(ts, std::move(note));
}

long long FakeBackend::broadcast_marker(const std::string& email) const {
    std::lock_guard lock(mu_);
    auto it = accounts_.find(lower(email));
    return it == accounts_.end() ? 0 : it->second.broadcast_marker;
}

void FakeBackend::add_survey(json survey) {
    std::lock_guard lock(mu_);
    surveys_.push_back(std::move(survey));
}

std::map<std::string, std::map<std::string, json>> FakeBackend::survey_responses() const {
    std::lock_guard lock(mu_);
    return responses_;
}

std::vector<json> FakeBackend::reviews() const {
    std::lock_guard lock(mu_);
    return reviews_;
}

void FakeBackend::set_manifest(json manifest) {
    std::lock_guard lock(mu_);
    manifest_ = std::move(manifest);
}

}  // namespace orvane::test
