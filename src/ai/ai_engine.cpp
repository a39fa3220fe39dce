#include "ai/ai_engine.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>

#include "ai/ai_settings.h"
#include "ai/claude_provider.h"
#include "ai/local_providers.h"
#include "ai/net_state.h"
#include "ai/rule_based_provider.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "monitor/quieting.h"

namespace orvane::ai {

namespace {

// Messages that are small talk and never about the screen.
constexpr std::string_view kChitchatTokens[] = {
    "ok", "okay", "yes", "no", "yep", "yup", "k", "thanks", "thx", "ty",
    "cool", "nice", "lol", "haha", "sure", "hi", "hey", "hello", "bye"};
// Words that, after a turn that carried a screenshot, point at the screen again.
constexpr std::string_view kScreenFollowupTokens[] = {"now", "still", "currently", "this", "that"};
constexpr std::string_view kScreenKeywords[] = {
    "screen",        "screenshot",     "show me",          "show you",      "look at",
    "looking at",    "see this",       "see that",         "this page",     "this site",
    "this article",  "this code",      "this error",       "this window",   "this app",
    "this tab",      "on screen",      "on my screen",     "in front of",   "in front",
    "what's this",   "what is this",   "what's that",      "what is that",  "read this",
    "read that",     "summarize this", "summarize that",   "explain this",  "explain that",
    "translate this", "what am i looking", "what am i looking at", "open right now", "currently open",
    "right now",     "this image",     "the picture",      "the chart",     "ui ",
    " ui",           "interface",      "what about",       "and now",       "now?",
    " now ",         "still ",         "currently",        "at this moment", "this moment",
    "what do you see", "do you see",   "can you see",      "this one",      "this is",
    "that is",       "describe",       "what's on",        "whats on",      "watching",
    "reading",       "viewing",        "playing",          "browsing",      "scrolling"};

bool is_small_model(const std::string& model) { return model == MODEL_VISION || model == MODEL_NUDGE; }

}  // namespace

bool address_allowed(std::string_view url) {
    const QUrl u(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = u.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1") ||
        host == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    // 127.0.0.0/8, written as four numbers.
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255) return false;
    }
    return parts[0] == QLatin1String("127");
}

AIEngine::AIEngine(ConfigManager& config, EngineOptions options) : config_(config), options_(std::move(options)) {
    wiring::note("EngineOptions", options_);
}

std::string AIEngine::hosted_token() const {
    if (options_.hosted_token) return trim(options_.hosted_token());
    const auto session = load_session(config_);
    return session ? trim(session->second) : std::string();
}

std::shared_ptr<const MessagesClient> AIEngine::make_client(const std::string& base, const std::string& key,
                                                            const char* way_in) const {
    if (!address_allowed(base)) {
        // The address is never logged: it may carry names of the person's.
        log::warningf("AI client refused (%s): the address must use https, or plain http to this computer only",
                      way_in);
        return nullptr;
    }
    try {
        auto client = std::make_shared<const MessagesClient>(base, key, options_.http);
        log::infof("AI client built: %s", way_in);
        return client;
    } catch (const std::exception& e) {
        log::errorf("AI client could not be built: %s", e.what());
        return nullptr;
    }
}

std::shared_ptr<const MessagesClient> AIEngine::build_client() {
    if (!http::available()) {
        log::error("AI client unavailable: the transfer layer could not be set up");
        return nullptr;
    }
    std::string mode = settings::auth_mode(config_);
    if (mode.empty()) mode = "byok";
    const std::string backend = settings::backend_url(config_);
    if (mode == "hosted") {
        const std::string token = hosted_token();
        if (token.empty()) {
            // Nothing is cached, so signing in takes effect at the next
            // request.  The monitor asks at every look at the app in front:
            // said when the run comes into this state, not at each ask.
            if (!said_signed_out_.exchange(true)) log::info("AI client: hosted mode and nobody is signed in");
            return nullptr;
        }
        said_signed_out_.store(false);
        return make_client(backend.empty() ? settings::hosted_backend_url(config_) : backend, token, "hosted");
    }
    said_signed_out_.store(false);
    if (!backend.empty()) {
        // A backend address set in own-key mode: the legacy proxy, never the personal key.
        const std::string token = hosted_token();
        return make_client(backend, token.empty() ? settings::legacy_proxy_key(config_) : token, "legacy proxy");
    }
    const std::string key = trim(config_.get_api_key());
    if (key.empty()) return nullptr;
    return make_client(options_.vendor_base_url, key, "own key");
}

std::shared_ptr<const MessagesClient> AIEngine::get_client() {
    if (privacy::is_fully_local(&config_)) {
        bool log_now = false;
        {
            std::lock_guard lock(mu_);
            client_.reset();
            const double t = now();
            if (!last_refusal_log_ || t - *last_refusal_log_ >= 60.0) {
                last_refusal_log_ = t;
                log_now = true;
            }
        }
        if (log_now) log::info(FULLY_LOCAL_REFUSAL);
        return nullptr;
    }
    {
        std::lock_guard lock(mu_);
        if (client_) return client_;
    }
    // Built without the lock: reading the credential store may take a while.
    auto built = build_client();
    if (!built) return nullptr;
    std::lock_guard lock(mu_);
    if (!client_) client_ = std::move(built);
    return client_;
}

void AIEngine::invalidate_client() {
    std::shared_ptr<const MessagesClient> old;
    {
        std::lock_guard lock(mu_);
        old.swap(client_);
    }
}

bool AIEngine::can_serve() {
    if (privacy::is_fully_local(&config_)) return true;
    return get_client() != nullptr;
}

bool AIEngine::is_using_backend() const {
    return settings::auth_mode(config_) == "hosted" || !settings::backend_url(config_).empty();
}

NoAuthError AIEngine::no_auth_error() const {
    return NoAuthError(settings::auth_mode(config_) == "hosted" ? NO_AUTH_HOSTED : NO_AUTH_KEY);
}

privacy::SensitiveResult AIEngine::is_sensitive(const json& context) const {
    try {
        return privacy::detect_sensitive_context_from_config(context, config_);
    } catch (const std::exception& e) {
        // A context that cannot be judged counts as private.
        log::infof("sensitive test failed: %s", e.what());
        return {true, privacy::SENSITIVE_APP};
    }
}

bool AIEngine::can_send_screenshot(const json& context, std::string_view purpose) const {
    try {
        return privacy::should_send_screenshot_to_cloud(context, config_, purpose).allowed;
    } catch (const std::exception& e) {
        log::infof("screenshot gate failed: %s", e.what());
        return false;
    }
}

bool AIEngine::should_send_text_context_to_cloud(const json& context) const {
    try {
        return privacy::should_send_text_context_to_cloud(context, config_).allowed;
    } catch (const std::exception& e) {
        log::infof("text gate failed: %s", e.what());
        return false;
    }
}

bool AIEngine::message_needs_screen(std::string_view text) const {
    QString m = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().trimmed();
    if (m.isEmpty()) return false;
    while (!m.isEmpty() && (m.endsWith(u'?') || m.endsWith(u'.') || m.endsWith(u'!'))) m.chop(1);
    const std::string s = m.toStdString();
    for (auto w : kChitchatTokens)
        if (s == w) return false;
    if (m.toUcs4().size() <= 6) return true;
    if (last_turn_used_vision()) {
        const QStringList words = m.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& w : words)
            for (auto f : kScreenFollowupTokens)
                if (w.toStdString() == f) return true;
    }
    for (auto k : kScreenKeywords)
        if (s.find(k) != std::string::npos) return true;
    return false;
}

void AIEngine::set_last_turn_used_vision(bool used) {
    std::lock_guard lock(mu_);
    last_turn_used_vision_ = used;
}

bool AIEngine::last_turn_used_vision() const {
    std::lock_guard lock(mu_);
    return last_turn_used_vision_;
}

bool AIEngine::background_spend_ok() {
    try {
        return quiet::background_ai_allowed(config_);
    } catch (const std::exception& e) {
        log::infof("all-quiet gate failed: %s", e.what());
        return true;
    }
}

json AIEngine::haiku_kw() { return json{{"thinking", json{{"type", "disabled"}}}}; }

void AIEngine::track_usage(const std::string& model, const json& response_or_usage) const {
    try {
        if (!response_or_usage.is_object()) return;
        auto it = response_or_usage.find("usage");
        if (it != response_or_usage.end()) {
            if (it->is_object()) usage_stats::record_usage(usage_stats::path_beside(config_.path()), model, *it);
            return;
        }
        if (response_or_usage.contains("input_tokens"))
            usage_stats::record_usage(usage_stats::path_beside(config_.path()), model, response_or_usage);
    } catch (const std::exception& e) {
        log::infof("usage tracking failed: %s", e.what());
    }
}

json AIEngine::prepare(json body) const {
    if (!body.is_object()) body = json::object();
    if (is_small_model(get_str(body, "model"))) {
        // The small model refuses sampling options next to switched-off thinking.
        for (const char* k : {"temperature", "top_p", "top_k"}) body.erase(k);
        const json kw = haiku_kw();
        for (const auto& [k, v] : kw.items()) body[k] = v;
    }
    return body;
}

json AIEngine::create_message(json body, bool report_offline) {
    auto client = get_client();
    if (!client) throw no_auth_error();
    body = prepare(std::move(body));
    json answer;
    try {
        answer = client->create(body);
    } catch (const MessagesError& e) {
        if (report_offline) net_state::note_failure(e, settings::hosted_backend_url(config_));
        throw;
    }
    if (report_offline) net_state::mark_online();
    track_usage(get_str(body, "model"), answer);
    return answer;
}

json AIEngine::stream_message(json body, const std::function<void(std::string_view)>& on_text) {
    auto client = get_client();
    if (!client) throw no_auth_error();
    body = prepare(std::move(body));
    json answer = client->stream(body, on_text);
    track_usage(get_str(body, "model"), answer);
    return answer;
}

std::string AIEngine::load_self_knowledge() {
    // Read once, shared by every engine: the document is built into the program.
    static const std::string text =
        detail::read_self_knowledge(std::string(":/orvane/ai/") + SELF_KNOWLEDGE_FILE);
    return text;
}

const GoalReader& AIEngine::goals() const {
    static const GoalReader none;
    return options_.goals ? *options_.goals : none;
}

const RhythmReader& AIEngine::rhythm() const {
    static const RhythmReader none;
    return options_.rhythm ? *options_.rhythm : none;
}

std::vector<std::shared_ptr<Provider>> AIEngine::chain_for(const std::string& operation) {
    const auto chain = providers().chain_for(operation);
    return {chain.begin(), chain.end()};
}

ProviderRouter& AIEngine::providers() {
    // The rules see the configuration alone (no profile store), the cloud
    // provider works through this engine.
    std::call_once(providers_once_, [this] {
        providers_ = std::make_unique<ProviderRouter>(
            config_, std::make_shared<RuleBasedProvider>(config_),
            options_.cloud_provider ? options_.cloud_provider(*this) : std::make_shared<ClaudeProvider>(*this),
            std::make_shared<OllamaProvider>(config_), std::make_shared<LlamaCppProvider>(config_));
    });
    return *providers_;
}

std::shared_ptr<::orvane::AIEngine> make_engine(ConfigManager& config) { return std::make_shared<AIEngine>(config); }

namespace detail {

std::string read_self_knowledge(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed().toStdString();
    log::info("Self-knowledge document not found; using the placeholder");
    return SELF_KNOWLEDGE_PLACEHOLDER;
}

}  // namespace detail

}  // namespace orvane::ai
