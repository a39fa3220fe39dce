#include "core/survey_client.h"

#include <atomic>
#include <cmath>
#include <set>

#include "core/auth_client.h"
#include "core/caught.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/session.h"
#include "core/text.h"

namespace orvane::survey {

namespace {

// A text field: anything but a text reads as empty; trimmed, then cut.
std::string text_of(const json& obj, const char* key, int limit) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return cut_chars(trim(it->get<std::string>()), static_cast<std::size_t>(limit));
}

bool id_char(char c, bool first) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return first ? alnum : alnum || c == '_' || c == '-';
}

// A whole number from 1 to 5 (3.0 counts; true, 3.5 and "3" do not).
std::optional<int> rating_of(const json& v) {
    double d = 0;
    if (v.is_number_integer()) d = static_cast<double>(v.get<long long>());
    else if (v.is_number_unsigned()) d = static_cast<double>(v.get<unsigned long long>());
    else if (v.is_number_float()) d = v.get<double>();
    else return std::nullopt;
    if (!std::isfinite(d) || d != std::floor(d) || d < RATING_MIN || d > RATING_MAX) return std::nullopt;
    return static_cast<int>(d);
}

http::Options request_options() {
    http::Options o;
    o.connect_timeout_ms = TIMEOUT_MS;
    o.total_timeout_ms = TIMEOUT_MS;
    o.max_retries = 0;
    o.follow_redirects = false;
    return o;
}

// The answer of a request as a JSON object, or nothing (with why).
std::optional<json> answer_object(const http::Response& r, std::string* why) {
    if (!r.ok()) {
        *why = http::failure_word(r);
        return std::nullopt;
    }
    const json answer = trim(r.body).empty() ? json::object() : parse_or_discarded(r.body);
    if (answer.is_discarded()) {
        *why = "JSONDecodeError";
        return std::nullopt;
    }
    if (!answer.is_object() || !get_bool(answer, "ok")) {
        *why = "the answer is not ok";
        return std::nullopt;
    }
    return answer;
}

}  // namespace

std::string clean_id(const json& value) {
    if (!value.is_string()) return {};
    const std::string id = to_lower_ascii(cut_chars(trim(value.get<std::string>()), MAX_ID));
    if (id.empty()) return {};
    for (std::size_t i = 0; i < id.size(); ++i)
        if (!id_char(id[i], i == 0)) return {};
    return id;
}

std::optional<json> normalize_question(const json& raw) {
    try {
        if (!raw.is_object()) return std::nullopt;
        const std::string id = clean_id(raw.contains("id") ? raw["id"] : json());
        if (id.empty()) return std::nullopt;
        const std::string type = to_lower_ascii(text_of(raw, "type", MAX_TYPE));
        if (type != TEXT && type != CHOICE && type != RATING) return std::nullopt;
        const std::string prompt = text_of(raw, "prompt", MAX_PROMPT);
        if (prompt.empty()) return std::nullopt;
        json q{{"id", id}, {"type", type}, {"prompt", prompt}};
        if (type == CHOICE) {
            const auto it = raw.find("choices");
            if (it == raw.end() || !it->is_array()) return std::nullopt;
            json choices = json::array();
            std::set<std::string> distinct;
            for (const json& c : *it) {
                if (!c.is_string()) continue;
                const std::string text = cut_chars(trim(c.get<std::string>()), MAX_CHOICE_LEN);
                if (text.empty()) continue;
                choices.push_back(text);
                distinct.insert(text);
            }
            const int n = static_cast<int>(choices.size());
            if (n < MIN_CHOICES || n > MAX_CHOICES || static_cast<int>(distinct.size()) != n) return std::nullopt;
            q["choices"] = choices;
        } else if (type == RATING) {
            const std::string low = text_of(raw, "low_label", MAX_LABEL);
            const std::string high = text_of(raw, "high_label", MAX_LABEL);
            if (!low.empty()) q["low_label"] = low;
            if (!high.empty()) q["high_label"] = high;
        }
        return q;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<json> normalize_survey(const json& raw) {
    try {
        if (!raw.is_object()) return std::nullopt;
        const std::string id = clean_id(raw.contains("id") ? raw["id"] : json());
        if (id.empty()) return std::nullopt;
        const std::string title = text_of(raw, "title", MAX_TITLE);
        if (title.empty()) return std::nullopt;
        const auto list = raw.find("questions");
        if (list == raw.end() || !list->is_array() || list->empty() ||
            list->size() > static_cast<std::size_t>(MAX_QUESTIONS))
            return std::nullopt;
        json questions = json::array();
        std::set<std::string> ids;
        for (const json& q : *list) {
            std::optional<json> clean = normalize_question(q);
            if (!clean || !ids.insert(get_str(*clean, "id")).second) return std::nullopt;
            questions.push_back(std::move(*clean));
        }
        long long created = 0;
        if (const auto c = raw.find("created_at"); c != raw.end()) {
            if (c->is_number_integer()) created = std::max(0LL, c->get<long long>());
            else if (c->is_number_unsigned() && c->get<unsigned long long>() <= 9007199254740991ULL)
                created = static_cast<long long>(c->get<unsigned long long>());
        }
        return json{{"id", id},
                    {"title", title},
                    {"intro", text_of(raw, "intro", MAX_INTRO)},
                    {"questions", questions},
                    {"created_at", created},
                    {"answered", get_bool(raw, "answered")}};
    } catch (...) {
        return std::nullopt;
    }
}

json normalize_surveys(const json& raw) {
    json out = json::array();
    if (!raw.is_array()) return out;
    for (const json& s : raw)
        if (std::optional<json> clean = normalize_survey(s)) out.push_back(std::move(*clean));
    return out;
}

json clean_answers(const json& survey, const json& answers) {
    json out = json::object();
    try {
        if (!survey.is_object() || !answers.is_object()) return out;
        const auto questions = survey.find("questions");
        if (questions == survey.end() || !questions->is_array()) return out;
        for (const json& q : *questions) {
            const std::string id = get_str(q, "id");
            if (id.empty()) continue;
            const auto a = answers.find(id);
            if (a == answers.end()) continue;
            const std::string type = get_str(q, "type");
            if (type == TEXT) {
                if (!a->is_string()) continue;
                const std::string text = cut_chars(trim(a->get<std::string>()), MAX_TEXT_ANSWER);
                if (!text.empty()) out[id] = text;
            } else if (type == CHOICE) {
                if (!a->is_string()) continue;
                const std::string picked = trim(a->get<std::string>());
                const auto choices = q.find("choices");
                if (choices == q.end() || !choices->is_array()) continue;
                for (const json& c : *choices)
                    if (c.is_string() && c.get<std::string>() == picked) {
                        out[id] = picked;
                        break;
                    }
            } else if (type == RATING) {
                if (const auto r = rating_of(*a)) out[id] = *r;
            }
        }
    } catch (...) {
        return json::object();
    }
    return out;
}

std::optional<json> fetch_surveys(const std::string& backend_url, const std::string& session_token) {
    try {
        const std::string base = auth::without_trailing_slashes(backend_url);
        const std::string token = trim(session_token);
        if (base.empty() || token.empty()) return std::nullopt;
        const std::string url = base + LIST_ROUTE;
        // The session token never travels in clear.
        if (!auth::token_may_go_to(url)) {
            log::info("surveys fetch failed: insecure address");
            return std::nullopt;
        }
        http::Request req;
        req.method = "GET";
        req.url = url;
        req.headers = {{"User-Agent", auth::USER_AGENT}, {auth::SESSION_HEADER, token}};
        std::string why;
        const std::optional<json> answer = answer_object(http::HttpClient(request_options()).send(req), &why);
        if (!answer) {
            log::info("surveys fetch failed: " + why);
            return std::nullopt;
        }
        return normalize_surveys(answer->contains("surveys") ? (*answer)["surveys"] : json::array());
    } catch (...) {
        log::info("surveys fetch failed: " + caught_kind());
        return std::nullopt;
    }
}

bool submit_response(const std::string& backend_url, const std::string& session_token, const std::string& survey_id,
                     const json& answers, const std::string& app_version) {
    try {
        const std::string base = auth::without_trailing_slashes(backend_url);
        const std::string token = trim(session_token);
        if (base.empty() || token.empty() || survey_id.empty()) return false;
        const std::string url = base + RESPOND_ROUTE;
        if (!auth::token_may_go_to(url)) {
            log::info("survey submit failed for " + survey_id + ": insecure address");
            return false;
        }
        http::Request req;
        req.method = "POST";
        req.url = url;
        req.headers = {
            {"User-Agent", auth::USER_AGENT}, {auth::SESSION_HEADER, token}, {"Content-Type", "application/json"}};
        req.body = json{{"survey_id", survey_id},
                        {"answers", answers.is_object() ? answers : json::object()},
                        {"app_version", cut_chars(app_version, MAX_APP_VERSION)}}
                       .dump();
        std::string why;
        if (!answer_object(http::HttpClient(request_options()).send(req), &why)) {
            log::info("survey submit failed for " + survey_id + ": " + why);
            return false;
        }
        return true;
    } catch (...) {
        log::info("survey submit failed for " + survey_id + ": " + caught_kind());
        return false;
    }
}

std::string length_word(const json& survey) {
    const auto q = survey.is_object() ? survey.find("questions") : survey.end();
    const int n = survey.is_object() && q != survey.end() && q->is_array() ? static_cast<int>(q->size()) : 0;
    if (n <= 0) return {};
    const int minutes = std::max(1, static_cast<int>(std::lround(n * 20 / 60.0)));
    std::string words = std::to_string(n) + (n == 1 ? " question, " : " questions, ");
    words += minutes == 1 ? std::string("about a minute") : "about " + std::to_string(minutes) + " minutes";
    return words;
}

PollOutcome poll_once(ConfigManager& config, const std::function<void(const json& surveys)>& deliver) {
    try {
        const auto session = load_session(config);
        if (!session || trim(session->second).empty()) return PollOutcome::NoSession;
        const std::optional<json> list = fetch_surveys(auth::backend_base_url(config), session->second);
        // A failed fetch is not "no surveys": the held list stays as it is.
        if (!list) return PollOutcome::Failed;
        if (deliver) deliver(*list);
        return PollOutcome::Delivered;
    } catch (...) {
        log::info("survey poll failed: " + caught_kind());
        return PollOutcome::Failed;
    }
}

}  // namespace orvane::survey
