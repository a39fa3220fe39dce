#include "monitor/privacy.h"

#include <stdexcept>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/exe_names.h"

namespace orvane::privacy {

namespace {

constexpr const char* kLocalSkip = "Cloud call skipped because local mode enabled";
constexpr const char* kSensitiveSkip = "Cloud call skipped because sensitive context";
constexpr const char* kScreenshotDisabled = "Claude screenshot call skipped because disabled (%s)";
constexpr const char* kReviewSkip = "Cloud screenshot skipped (review mode, auto path %s)";
constexpr const char* kScreenshotSensitive = "Cloud screenshot skipped because sensitive context";

// The user's lists, trimmed and lower-cased, empty entries dropped.
struct Lists {
    ExeNameSet apps;
    std::vector<std::string> keywords;  // lower case
};

std::vector<std::string> user_entries(const json& list, const char* what) {
    std::vector<std::string> out;
    if (list.is_null()) return out;
    if (!list.is_array()) throw std::invalid_argument(std::string(what) + " is not a list");
    for (const json& item : list) {
        if (!item.is_string()) throw std::invalid_argument(std::string(what) + " holds an entry that is not text");
        std::string v = to_lower_ascii(trim(item.get<std::string>()));
        if (!v.empty()) out.push_back(std::move(v));
    }
    return out;
}

Lists read_lists(const json& apps, const json& keywords) {
    Lists l;
    for (const std::string& a : user_entries(apps, "sensitive app list")) l.apps.add(a);
    l.keywords = user_entries(keywords, "sensitive keyword list");
    return l;
}

Lists config_lists(const ConfigManager& config) {
    return read_lists(settings::sensitive_app_exclusions.get(config), settings::sensitive_title_keywords.get(config));
}

const ExeNameSet& builtin_apps() {
    static const ExeNameSet set = [] {
        ExeNameSet s;
        for (const std::string& a : default_sensitive_apps()) s.add(a);
        return s;
    }();
    return set;
}

bool sensitive_app(std::string_view app, const Lists& lists) {
    return builtin_apps().contains(app) || lists.apps.contains(app);
}

SensitiveResult detect_with(std::string_view app, std::string_view title, const Lists& lists) {
    if (sensitive_app(app, lists)) return {true, SENSITIVE_APP};
    const std::string t = to_lower_ascii(trim(title));
    if (!t.empty()) {
        for (const auto* set : {&default_sensitive_keywords(), &lists.keywords})
            for (const std::string& k : *set)
                if (!k.empty() && t.find(k) != std::string::npos) return {true, SENSITIVE_KEYWORD};
    }
    return {};
}

bool context_empty(const json& context) {
    return context.is_null() || (context.is_object() && context.empty()) || !context.is_object();
}

std::string privacy_mode(const ConfigManager& config) {
    return settings::privacy_mode.get(config);
}

bool is_auto_purpose(std::string_view p) {
    return p == "classify" || p == "warn" || p == "encourage" || p == "analyze";
}

}  // namespace

const std::vector<std::string>& default_sensitive_apps() {
    static const std::vector<std::string> apps{
        "1password.exe",     "1password 7.exe", "1password 8.exe", "agile1pagent.exe", "bitwarden.exe",
        "keepass.exe",       "keepassxc.exe",   "lastpass.exe",    "dashlane.exe",     "enpass.exe",
        "nordpass.exe",      "roboform.exe",    "passky.exe",      "keeper.exe",       "protonpass.exe",
        "signal.exe",        "signal beta.exe", "telegram.exe",    "telegram desktop.exe", "whatsapp.exe",
        "imessage.exe",      "session.exe",     "turbotax.exe",    "taxact.exe",       "hrblock.exe",
        "h&r block.exe",     "quicken.exe",     "quickbooks.exe",  "ynab.exe",         "monarch.exe",
        "mint.exe",          "authy desktop.exe", "authy.exe"};
    return apps;
}

const std::vector<std::string>& default_sensitive_keywords() {
    static const std::vector<std::string> keywords{
        "bank",          "banking",        "password",   "login",        "account number", "credit card",
        "debit card",    "medical",        "health portal", "patient portal", "diagnosis",  "prescription",
        "rx number",     "taxes",          "tax return", "1040",         "ssn",            "social security",
        "routing number", "wire transfer", "private",    "incognito",    "inprivate",      "chase.com",
        "wellsfargo",    "bankofamerica",  "capitalone", "citi",         "fidelity",       "vanguard",
        "schwab"};
    return keywords;
}

SensitiveResult detect_sensitive_context(std::string_view active_app, std::string_view window_title,
                                         const json& excluded_apps, const json& excluded_keywords) {
    return detect_with(active_app, window_title, read_lists(excluded_apps, excluded_keywords));
}

std::string safe_app(std::string_view active_app, bool is_sensitive) {
    return is_sensitive ? std::string(REDACTED_APP) : std::string(active_app);
}

std::string safe_title(std::string_view window_title, bool is_sensitive) {
    return is_sensitive ? std::string(REDACTED_TITLE) : std::string(window_title);
}

RedactedEvent redact_event(std::string_view active_app, std::string_view window_title, bool is_sensitive) {
    if (is_sensitive) return {REDACTED_APP, REDACTED_TITLE, SENSITIVE_NOTE};
    return {std::string(active_app), std::string(window_title), {}};
}

SensitiveResult detect_sensitive_context_from_config(const json& context, const ConfigManager& config) {
    if (context_empty(context)) return {};
    return detect_with(get_str(context, "app"), get_str(context, "window_title"), config_lists(config));
}

GateResult should_send_text_context_to_cloud(const json& context, const ConfigManager& config) {
    if (privacy_mode(config) == "fully_local") {
        log::info(kLocalSkip);
        return {false, R_FULLY_LOCAL};
    }
    if (detect_sensitive_context_from_config(context, config).sensitive) {
        log::info(kSensitiveSkip);
        return {false, R_SENSITIVE};
    }
    return {true, R_ALLOWED};
}

GateResult screenshot_gate(const json& context, const ConfigManager& config, std::string_view purpose) {
    if (privacy_mode(config) == "fully_local") return {false, R_FULLY_LOCAL};
    if (!settings::cloud_screenshot_analysis_enabled.get(config)) return {false, R_MASTER_OFF};
    if (is_auto_purpose(purpose)) {
        if (!screenshots_allowed(&config)) return {false, R_SCREENSHOT_ANALYSIS_OFF};
        if (settings::ask_before_cloud_screenshots.get(config)) return {false, R_REVIEW_MODE_AUTO_SKIP};
    } else if (purpose == "chat") {
        if (!settings::vision_chat.get(config)) return {false, R_VISION_CHAT_OFF};
    }
    if (detect_sensitive_context_from_config(context, config).sensitive) return {false, R_SENSITIVE};
    return {true, R_ALLOWED};
}

GateResult should_send_screenshot_to_cloud(const json& context, const ConfigManager& config,
                                           std::string_view purpose) {
    const GateResult gate = screenshot_gate(context, config, purpose);
    const std::string p(purpose);
    if (gate.reason == R_FULLY_LOCAL) log::info(kLocalSkip);
    else if (gate.reason == R_MASTER_OFF || gate.reason == R_SCREENSHOT_ANALYSIS_OFF) log::infof(kScreenshotDisabled, p);
    else if (gate.reason == R_REVIEW_MODE_AUTO_SKIP) log::infof(kReviewSkip, p);
    else if (gate.reason == R_SENSITIVE) log::info(kScreenshotSensitive);
    return gate;
}

CloudScreenshots cloud_screenshots_now(const ConfigManager& config) {
    CloudScreenshots out;
    GateResult looking, chat;
    try {
        // Any context that is not sensitive: what the switches allow.
        looking = screenshot_gate(json::object(), config, "classify");
        chat = screenshot_gate(json::object(), config, "chat");
    } catch (...) {
        log_caught("privacy: what screenshots go to the cloud");
        looking = chat = {false, R_MASTER_OFF};  // doubt sends nothing
    }
    out.when_looking = looking.allowed;
    out.with_chat = chat.allowed;
    bool ask_first = false;
    try {
        ask_first = settings::ask_before_cloud_screenshots.get(config);
    } catch (...) {
        ask_first = true;
    }
    if (looking.reason == R_FULLY_LOCAL) out.now = SHOTS_NOW_LOCAL;
    else if (looking.reason == R_MASTER_OFF) out.now = SHOTS_NOW_OFF;
    else if (out.when_looking && out.with_chat) out.now = SHOTS_NOW_LOOKING_AND_CHAT;
    else if (out.when_looking) out.now = SHOTS_NOW_LOOKING;
    else if (out.with_chat) out.now = ask_first ? SHOTS_NOW_CHAT_APPROVED : SHOTS_NOW_CHAT;
    else out.now = SHOTS_NOW_NONE;
    return out;
}

bool screenshots_allowed(const ConfigManager* config) {
    if (!config) return true;
    try {
        return settings::screenshot_analysis_enabled.get(*config) && settings::screenshot_analysis.get(*config);
    } catch (...) {
        log_caught("privacy: screenshots_allowed");
        return false;  // nothing is captured on a doubt
    }
}

bool is_fully_local(const ConfigManager* config) {
    if (!config) return true;
    try {
        return privacy_mode(*config) == "fully_local";
    } catch (...) {
        log_caught("privacy: is_fully_local");
        return true;
    }
}

std::string fully_local_notice(const ConfigManager* config) {
    if (!config) return {};
    try {
        return privacy_mode(*config) == "fully_local" ? std::string(FULLY_LOCAL_NOTICE) : std::string();
    } catch (...) {
        log_caught("privacy: fully_local_notice");
        return {};
    }
}

WindowTest sensitive_window_test(const ConfigManager* config) {
    Lists lists;
    try {
        if (config) lists = config_lists(*config);
    } catch (...) {
        log_caught("privacy: sensitive_window_test (config_lists)");
        return [](const std::string&, const std::string&) { return true; };
    }
    return [lists = std::move(lists)](const std::string& app, const std::string& title) {
        try {
            return detect_with(app, title, lists).sensitive;
        } catch (...) {
            log_caught("privacy: sensitive_window_test (detect_with)");
            return true;
        }
    };
}

std::vector<std::string> drop_sensitive_titles(const std::vector<std::string>& titles, const ConfigManager* config) {
    const WindowTest test = sensitive_window_test(config);
    std::vector<std::string> out;
    for (const std::string& t : titles)
        if (!test({}, t)) out.push_back(t);
    return out;
}

std::vector<std::string> drop_sensitive_apps(const std::vector<std::string>& apps, const ConfigManager* config) {
    const WindowTest test = sensitive_window_test(config);
    std::vector<std::string> out;
    for (const std::string& a : apps)
        if (!test(a, {})) out.push_back(a);
    return out;
}

bool sensitive_in_front(FrontWindowSource& monitor, const ConfigManager* config) {
    try {
        if (monitor.last_tick_sensitive()) return true;
        const std::optional<json> context = monitor.foreground_context();
        if (!context || context_empty(*context)) return false;
        if (config) return detect_sensitive_context_from_config(*context, *config).sensitive;
        return detect_sensitive_context(get_str(*context, "app"), get_str(*context, "window_title")).sensitive;
    } catch (...) {
        log_caught("privacy: sensitive_in_front");
        return true;
    }
}

json redact_sensitive_context(const json& context, const ConfigManager& config) {
    if (context_empty(context)) return json::object();
    json out = context;
    bool sensitive = true;
    try {
        sensitive = detect_sensitive_context_from_config(context, config).sensitive;
    } catch (...) {
        log_caught("privacy: redact_sensitive_context");
        sensitive = true;
    }
    out["app"] = safe_app(get_str(context, "app"), sensitive);
    out["window_title"] = safe_title(get_str(context, "window_title"), sensitive);
    return out;
}

json CloudContextPayload::to_minimal_dict() const {
    json out = json::object();
    auto text = [&](const char* key, const std::optional<std::string>& v) {
        if (v && !v->empty()) out[key] = *v;
    };
    auto list = [&](const char* key, const std::optional<std::vector<std::string>>& v) {
        if (v && !v->empty()) out[key] = *v;
    };
    text("active_app", active_app);
    text("window_title", window_title);
    text("current_goal", current_goal);
    text("active_task", active_task);
    list("user_rules", user_rules);
    text("recent_classification", recent_classification);
    if (time_on_app_minutes) out["time_on_app_minutes"] = *time_on_app_minutes;
    list("other_running_apps", other_running_apps);
    return out;
}

CloudContextPayload build_cloud_classification_payload(const json& context, const json& mission,
                                                       const ConfigManager& config,
                                                       std::string_view local_classification) {
    CloudContextPayload p;
    const json redacted = redact_sensitive_context(context, config);
    p.active_app = get_str(redacted, "app");
    p.window_title = get_str(redacted, "window_title");

    if (mission.is_object()) {
        if (std::string goal = get_str(mission, "main_goal"); !goal.empty()) p.current_goal = goal;
        const json tasks = get_like(mission, "tasks", json::array());
        for (const json& task : tasks) {
            if (!task.is_object()) continue;
            if (get_str(task, "status") == "completed") continue;
            if (std::string title = get_str(task, "title"); !title.empty()) p.active_task = title;
            break;
        }
        std::vector<std::string> rules;
        for (const json& rule : get_like(mission, "distraction_rules", json::array())) {
            if (rules.size() == 6) break;
            if (!rule.is_object()) continue;
            if (std::string patt = get_str(rule, "pattern"); !patt.empty()) rules.push_back(patt);
        }
        if (!rules.empty()) p.user_rules = std::move(rules);
    }

    if (!local_classification.empty()) p.recent_classification = std::string(local_classification);

    if (privacy_mode(config) == "maximum_quality" && !context_empty(context)) {
        if (auto it = context.find("time_spent_minutes"); it != context.end() && it->is_number())
            p.time_on_app_minutes = it->get<double>();
        const Lists lists = config_lists(config);
        std::vector<std::string> others;
        for (const json& app : get_like(context, "running_apps", json::array())) {
            if (others.size() == 8) break;
            if (!app.is_string()) continue;
            const std::string name = app.get<std::string>();
            if (name.empty() || sensitive_app(name, lists)) continue;
            others.push_back(name);
        }
        if (!others.empty()) p.other_running_apps = std::move(others);
    }
    return p;
}

}  // namespace orvane::privacy
