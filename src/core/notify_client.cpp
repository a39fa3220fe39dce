#include "core/notify_client.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <exception>

#include "core/auth_client.h"
#include "core/caught.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/session.h"
#include "core/text.h"

namespace orvane::notify {

namespace {

bool starts_with(const std::string& text, std::string_view head) { return text.rfind(head, 0) == 0; }

std::string text_field(const json& note, const char* key) {
    if (!note.is_object()) return {};
    const auto it = note.find(key);
    return it != note.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "+" as a blank, then %XX decoded; bytes that are not UTF-8 read as U+FFFD.
std::string decode_component(std::string raw) {
    for (char& c : raw)
        if (c == '+') c = ' ';
    const QByteArray bytes = QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw));
    return QString::fromUtf8(bytes).toStdString();
}

// The first non-empty value of each key of the address's query.
std::string query_value(const std::string& url, const std::string& key) {
    const auto q = url.find('?');
    if (q == std::string::npos) return {};
    std::string query = url.substr(q + 1);
    if (const auto hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find_first_of("&;", start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        if (eq == std::string::npos) continue;  // a key without a value counts as empty
        if (decode_component(pair.substr(0, eq)) != key) continue;
        const std::string value = decode_component(pair.substr(eq + 1));
        if (!value.empty()) return value;
    }
    return {};
}

http::Options request_options() {
    http::Options o;
    o.connect_timeout_ms = TIMEOUT_MS;
    o.total_timeout_ms = TIMEOUT_MS;
    o.max_retries = 0;
    o.follow_redirects = false;
    return o;
}

}  // namespace

std::string note_id(const json& note) {
    if (!note.is_object()) return {};
    const auto it = note.find("id");
    if (it == note.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
    return {};
}

std::string note_kind(const json& note) {
    const std::string kind = text_field(note, "kind");
    return kind.empty() ? std::string(DIRECT) : kind;
}

bool is_feedback_url(const std::string& url) {
    const std::string u = to_lower_ascii(trim(url));
    if (!starts_with(u, FEEDBACK_ACTION)) return false;
    const std::string rest = u.substr(std::char_traits<char>::length(FEEDBACK_ACTION));
    return rest.empty() || rest[0] == '?' || rest[0] == '/' || rest[0] == '#';
}

std::pair<std::string, std::string> feedback_prefill(const std::string& url) {
    try {
        const std::string u = trim(url);
        std::string subject = cut_chars(trim(query_value(u, "subject")), MAX_SUBJECT);
        std::string category = to_lower_ascii(trim(query_value(u, "category")));
        bool known = false;
        for (const char* c : FEEDBACK_CATEGORIES) known = known || category == c;
        if (!known) category.clear();
        return {subject, category};
    } catch (...) {
        return {};
    }
}

std::pair<std::string, std::string> action_from(const json& note) {
    try {
        const std::string url = trim(text_field(note, "action_url"));
        if (url.empty() || char_count(url) > static_cast<std::size_t>(MAX_ACTION_URL)) return {};
        const std::string lower = to_lower_ascii(url);
        bool allowed = is_feedback_url(url);
        for (const char* scheme : ACTION_SCHEMES) allowed = allowed || starts_with(lower, scheme);
        if (!allowed) return {};
        std::string label = cut_chars(trim(text_field(note, "action_label")), MAX_ACTION_LABEL);
        if (label.empty()) label = DEFAULT_ACTION_LABEL;
        return {url, label};
    } catch (...) {
        return {};
    }
}

json normalize_note(const json& note) {
    if (!note.is_object()) return note;
    json out = note;
    const auto [url, label] = action_from(note);
    out["action_url"] = url;
    out["action_label"] = label;
    return out;
}

Fetched fetch_notifications(const std::string& backend_url, const std::string& session_token) {
    Fetched out;
    try {
        const std::string base = auth::without_trailing_slashes(backend_url);
        const std::string token = trim(session_token);
        if (base.empty() || token.empty()) return out;
        const std::string url = base + LIST_ROUTE;
        // The session token never travels in clear.
        if (!auth::token_may_go_to(url)) {
            log::info("notifications fetch failed: insecure address");
            return out;
        }
        http::Request req;
        req.method = "GET";
        req.url = url;
        req.headers = {{"User-Agent", auth::USER_AGENT}, {auth::SESSION_HEADER, token}};
        const http::Response r = http::HttpClient(request_options()).send(req);
        if (!r.ok()) {
            log::info("notifications fetch failed: " + http::failure_word(r));
            return out;
        }
        const json answer = trim(r.body).empty() ? json::object() : parse_or_discarded(r.body);
        if (answer.is_discarded()) {
            log::info("notifications fetch failed: JSONDecodeError");
            return out;
        }
        if (!answer.is_object() || !get_bool(answer, "ok")) return out;
        const auto list = answer.find("notifications");
        if (list == answer.end() || !list->is_array()) return out;
        for (const json& n : *list) out.notifications.push_back(normalize_note(n));
        out.latest_broadcast_ts = get_int(answer, "latest_broadcast_ts", 0);
        return out;
    } catch (...) {
        log::info("notifications fetch failed: " + caught_kind());
        return Fetched{};
    }
}

bool ack_notifications(const std::string& backend_url, const std::string& session_token,
                       const std::vector<std::string>& direct_keys, long long broadcast_ts) {
    try {
        const std::string base = auth::without_trailing_slashes(backend_url);
        const std::string token = trim(session_token);
        if (base.empty() || token.empty()) return false;
        if (direct_keys.empty() && broadcast_ts == 0) return true;
        const std::string url = base + ACK_ROUTE;
        if (!auth::token_may_go_to(url)) {
            log::info("notifications ack failed: insecure address");
            return false;
        }
        http::Request req;
        req.method = "POST";
        req.url = url;
        req.headers = {
            {"User-Agent", auth::USER_AGENT}, {auth::SESSION_HEADER, token}, {"Content-Type", "application/json"}};
        req.body = json{{"direct_keys", direct_keys}, {"broadcast_ts", broadcast_ts}}.dump();
        const http::Response r = http::HttpClient(request_options()).send(req);
        if (!r.ok()) {
            log::info("notifications ack failed: " + http::failure_word(r));
            return false;
        }
        if (!trim(r.body).empty() && parse_or_discarded(r.body).is_discarded()) {
            log::info("notifications ack failed: JSONDecodeError");
            return false;
        }
        return true;
    } catch (...) {
        log::info("notifications ack failed: " + caught_kind());
        return false;
    }
}

std::vector<std::string> direct_keys_of(const json& notifications, const std::set<std::string>& stored) {
    std::vector<std::string> keys;
    if (!notifications.is_array()) return keys;
    for (const json& n : notifications) {
        if (!n.is_object() || note_kind(n) != DIRECT) continue;
        const std::string key = text_field(n, "key");
        if (key.empty() || !stored.count(note_id(n))) continue;
        keys.push_back(key);
    }
    return keys;
}

PollOutcome poll_once(ConfigManager& config, const Deliver& deliver) {
    try {
        const auto session = load_session(config);
        if (!session || trim(session->second).empty()) return PollOutcome::NoSession;
        const std::string base = auth::backend_base_url(config);
        const Fetched fetched = fetch_notifications(base, session->second);
        // Nothing came: nothing to show and nothing to acknowledge, whatever
        // the announcement marker says.
        if (fetched.notifications.empty()) return PollOutcome::Empty;
        const std::optional<std::set<std::string>> stored = deliver ? deliver(fetched.notifications) : std::nullopt;
        if (!stored) return PollOutcome::NotDelivered;
        const bool acked = ack_notifications(base, session->second, direct_keys_of(fetched.notifications, *stored),
                                             fetched.latest_broadcast_ts);
        return acked ? PollOutcome::Acknowledged : PollOutcome::AckFailed;
    } catch (...) {
        log::info("notification poll failed: " + caught_kind());
        return PollOutcome::NotDelivered;
    }
}

}  // namespace orvane::notify
