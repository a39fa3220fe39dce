#include "ai/local/ollama_provider.h"

#include <QUrl>

#include <chrono>

#include "core/config_manager.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/text.h"
#include "monitor/privacy.h"

namespace orvane::ai {

namespace {

std::string status_phrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "HTTP " + std::to_string(status);
    }
}

bool loopback_host(const std::string& url) {
    const QString host = QUrl(QString::fromStdString(url)).host();
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || host.startsWith(QLatin1String("127."));
}

std::string text_setting(const ConfigManager* config, const char* key) {
    if (!config) return {};
    const json v = config->setting(key, "");
    return v.is_string() ? trim(v.get<std::string>()) : std::string();
}

}  // namespace

OllamaProvider::OllamaProvider(ConfigManager* config)
    : config_(config),
      now_([] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }),
      screenshot_(local::default_screenshot_source(config)),
      last_error_(config) {}

bool OllamaProvider::enabled() const {
    if (!config_) return true;
    if (config_->setting("local_ai_enabled", false) != json(true)) return false;
    const json backend = config_->setting("local_ai_backend", "llamacpp");
    return backend == json("ollama") || backend == json("");
}

std::string OllamaProvider::model() const { return text_setting(config_, "local_model_name"); }

std::string OllamaProvider::endpoint() const {
    std::string e = text_setting(config_, "local_ai_endpoint");
    if (e.empty()) e = DEFAULT_ENDPOINT;
    while (!e.empty() && e.back() == '/') e.pop_back();
    return e;
}

// The tags request, the probe's and the model list's.
http::Response OllamaProvider::get_tags() const {
    http::Options o;
    o.connect_timeout_ms = PROBE_TIMEOUT_MS;
    o.total_timeout_ms = PROBE_TIMEOUT_MS;
    o.max_retries = 0;
    http::Request req;
    req.method = "GET";
    req.url = endpoint() + "/api/tags";
    req.headers = {{"User-Agent", "Orvane/1"}};
    return http::HttpClient(o).send(req);
}

bool OllamaProvider::probe() {
    const http::Response r = get_tags();
    if (r.failure == http::Failure::Connect) {
        last_error_.set("connection refused (" + r.error + ")");
        return false;
    }
    if (r.failure != http::Failure::None) {
        last_error_.set(r.error.empty() ? std::string("the server's answer broke off") : r.error);
        return false;
    }
    if (r.status == 200) {
        last_error_.set("");
        return true;
    }
    if (r.status >= 400) {
        last_error_.set("connection refused (" + status_phrase(r.status) + ")");
        return false;
    }
    last_error_.set("HTTP " + std::to_string(r.status));
    return false;
}

bool OllamaProvider::is_available() {
    if (!enabled() || model().empty()) return false;
    const double now = now_();
    {
        std::lock_guard lock(cache_mu_);
        if (cached_ && now - cached_at_ < REACHABILITY_CACHE_SEC) return *cached_;
    }
    const bool up = probe();
    std::lock_guard lock(cache_mu_);
    cached_ = up;
    cached_at_ = now;
    return up;
}

void OllamaProvider::invalidate_cache() {
    std::lock_guard lock(cache_mu_);
    cached_.reset();
    cached_at_ = 0;
}

std::vector<std::string> OllamaProvider::list_models() {
    const http::Response r = get_tags();
    std::vector<std::string> names;
    try {
        if (r.failure != http::Failure::None) throw std::runtime_error(r.error);
        if (!r.ok()) throw std::runtime_error("HTTP " + std::to_string(r.status));
        const json j = json::parse(r.body);
        if (!j.is_object() || !j.contains("models") || !j["models"].is_array())
            throw std::runtime_error("the server's model list has no models");
        for (const auto& m : j["models"])
            if (m.is_object() && m.contains("name") && m["name"].is_string() && !m["name"].get<std::string>().empty())
                names.push_back(m["name"].get<std::string>());
    } catch (const std::exception& e) {
        last_error_.set(e.what());
        return {};
    }
    return names;
}

json OllamaProvider::status() {
    const std::string m = model();
    json out = json::object();
    out["reachable"] = false;
    out["models"] = json::array();
    out["selected_model"] = m.empty() ? json(nullptr) : json(m);
    out["endpoint"] = endpoint();
    if (!enabled()) {
        out["error"] = local::DISABLED_STATUS;
        return out;
    }
    const bool up = probe();
    out["reachable"] = up;
    if (up) out["models"] = list_models();
    if (up) {
        out["error"] = nullptr;
    } else {
        const std::string e = last_error_.get();
        out["error"] = e.empty() ? "endpoint " + endpoint() + " not reachable" : e;
    }
    return out;
}

std::pair<bool, std::string> OllamaProvider::quick_test() {
    if (!enabled()) return {false, local::DISABLED_QUICK};
    if (model().empty()) return {false, local::PICK_MODEL};
    if (!probe()) {
        const std::string e = last_error_.get();
        return {false, e.empty() ? std::string("endpoint not reachable") : e};
    }
    const auto text = one_message(local::QUICK_TEST_PROMPT, 8, 0.0);
    if (!text) {
        const std::string e = last_error_.get();
        return {false, e.empty() ? std::string("model returned no output") : e};
    }
    return {true, local::first_chars(*text, local::QUICK_ANSWER_CHARS)};
}

std::optional<std::string> OllamaProvider::send_chat(const json& messages, int max_tokens, double temperature) {
    const std::string m = model();
    if (m.empty()) {
        last_error_.set("no model selected");
        return std::nullopt;
    }
    json body = json::object();
    body["model"] = m;
    body["messages"] = messages;
    body["stream"] = false;
    body["options"] = json{{"num_predict", max_tokens}, {"temperature", temperature}};
    http::Options o;
    o.connect_timeout_ms = REQUEST_TIMEOUT_MS;
    o.total_timeout_ms = REQUEST_TIMEOUT_MS;
    o.max_retries = 0;
    http::Request req;
    req.method = "POST";
    req.url = endpoint() + "/api/chat";
    req.headers = {{"User-Agent", "Orvane/1"}, {"Content-Type", "application/json"}};
    req.body = body.dump();
    try {
        const http::Response r = http::HttpClient(o).send(req);
        if (r.failure == http::Failure::Connect) throw std::runtime_error("connection refused (" + r.error + ")");
        if (r.failure != http::Failure::None) throw std::runtime_error(r.error);
        if (!r.ok()) throw std::runtime_error("HTTP " + std::to_string(r.status));
        const json j = json::parse(r.body);
        std::string text;
        if (j.is_object() && j.contains("message") && j["message"].is_object()) {
            const json c = j["message"].value("content", json(""));
            if (c.is_string()) text = trim(c.get<std::string>());
        }
        if (text.empty()) return std::nullopt;
        return text;
    } catch (const std::exception& e) {
        last_error_.set(e.what());
        log::warningf("OllamaProvider chat error: %s", e.what());
        return std::nullopt;
    }
}

std::optional<std::string> OllamaProvider::one_message(const std::string& text, int max_tokens, double temperature) {
    return send_chat(json::array({json{{"role", "user"}, {"content", text}}}), max_tokens, temperature);
}

std::optional<Verdict> OllamaProvider::classify_activity(const json& context, const json& mission) {
    if (!is_available()) return std::nullopt;
    local::ClassifyPrompt how;
    how.none_set_when_empty = true;
    how.task_in_hand_line = true;
    const auto text = one_message(local::classify_prompt(context, mission, how), 200, 0.2);
    if (!text) return std::nullopt;
    return local::read_classification(*text);
}

std::optional<std::string> OllamaProvider::generate_nudge(const json& context, const std::string&,
                                                          const std::string& main_goal, const std::string& tone) {
    if (!is_available()) return std::nullopt;
    return one_message(local::nudge_prompt_ollama(context, main_goal, tone), 120, 0.5);
}

std::optional<json> OllamaProvider::parse_daily_mission(const std::string& user_text, const json& profile) {
    if (!is_available()) return std::nullopt;
    const auto text = one_message(local::mission_prompt(user_text, profile), 900, 0.3);
    if (!text) return std::nullopt;
    return local::read_mission(*text, user_text);
}

std::optional<std::string> OllamaProvider::summarize_day(const json& context) {
    if (!is_available()) return std::nullopt;
    return one_message(local::summary_prompt(context), 400, 0.6);
}

std::optional<json> OllamaProvider::chat(const json& history, const json& /*context*/, const json& options) {
    if (!is_available()) return std::nullopt;
    std::optional<screen::Screenshot> shot;
    // Pictures of the screen stay on this computer: a server elsewhere is
    // sent none.
    if (config_ && config_->setting("vision_chat", true) == json(true) && privacy::screenshots_allowed(config_) &&
        loopback_host(endpoint()) && screenshot_) {
        try {
            shot = screenshot_();
        } catch (...) {
            shot.reset();
        }
        if (shot && !shot->jpeg_base64) shot.reset();
    }
    json messages = json::array({json{{"role", "system"}, {"content", local::chat_system_message(options, " ")}}});
    const std::size_t n = history.is_array() ? history.size() : 0;
    for (std::size_t i = n > local::CHAT_HISTORY ? n - local::CHAT_HISTORY : 0; i < n; ++i) {
        const json& m = history[i];
        const json role = m.is_object() ? m.value("role", json("user")) : json("user");
        const json content = m.is_object() ? m.value("content", json("")) : json("");
        if (!content.is_array()) {
            messages.push_back(json{{"role", role}, {"content", content}});
            continue;
        }
        std::string text;
        json images = json::array();
        for (const auto& b : content) {
            if (!b.is_object()) continue;
            const json type = b.value("type", json());
            if (type == json("text")) {
                const json t = b.value("text", json(""));
                if (t.is_string() && !t.get<std::string>().empty()) {
                    if (!text.empty()) text += " ";
                    text += t.get<std::string>();
                }
            } else if (type == json("image")) {
                const json src = b.value("source", json::object());
                if (src.is_object() && src.value("type", json()) == json("base64")) {
                    const json data = src.value("data", json(""));
                    if (data.is_string() && !data.get<std::string>().empty()) images.push_back(data);
                }
            }
        }
        text = trim(text);
        json rec = json{{"role", role}, {"content", text.empty() ? std::string("(image)") : text}};
        if (!images.empty()) rec["images"] = images;
        messages.push_back(std::move(rec));
    }
    if (shot) {
        for (std::size_t i = messages.size(); i-- > 1;) {
            json& m = messages[i];
            if (m.value("role", json()) != json("user")) continue;
            if (m.contains("images") && m["images"].is_array() && !m["images"].empty()) break;
            if (!m.contains("images") || !m["images"].is_array()) m["images"] = json::array();
            m["images"].push_back(*shot->jpeg_base64);
            if (shot->hidden > 0) {
                const json& c = m["content"];
                m["content"] = std::string(screen::HIDDEN_WINDOWS_CHAT_NOTE) + "\n\n" +
                               (c.is_string() ? c.get<std::string>() : c.dump());
            }
            break;
        }
    }
    const auto reply = send_chat(messages, 500, 0.6);
    if (!reply) return std::nullopt;
    return json{{"reply", *reply}, {"changes", json::array()}};
}

}  // namespace orvane::ai
