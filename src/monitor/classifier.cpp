#include "monitor/classifier.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "core/config_manager.h"
#include "core/text.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "monitor/privacy.h"
#include "monitor/rules.h"

namespace orvane {

namespace {

// A number the way the stored value reads as one: numbers, booleans and
// numeric text; anything else is an error.
double to_number(const json& v, const char* what) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string s = trim(v.get<std::string>());
        if (!s.empty()) {
            char* end = nullptr;
            const double d = std::strtod(s.c_str(), &end);
            if (end && *end == '\0') return d;
        }
    }
    throw std::runtime_error(std::string(what) + " is not a number");
}

std::vector<std::string> lower_texts(const json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const json& item : list) {
        if (!item.is_string()) continue;
        std::string v = to_lower_ascii(item.get<std::string>());
        if (!v.empty()) out.push_back(std::move(v));
    }
    return out;
}

void add_unique(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const auto& v : from)
        if (std::find(to.begin(), to.end(), v) == to.end()) to.push_back(v);
}

void collect_allow_patterns(const json& list, std::vector<std::string>& out, const char* what) {
    if (list.is_null()) return;
    if (!list.is_array()) throw std::runtime_error(std::string(what) + " is not a list");
    for (const json& entry : list) {
        if (!entry.is_object()) throw std::runtime_error(std::string(what) + " holds an entry that is not a record");
        std::string p = to_lower_ascii(trim(get_str(entry, "pattern")));
        if (!p.empty()) out.push_back(std::move(p));
    }
}

bool contains(const std::string& hay, const std::string& needle) {
    return !needle.empty() && hay.find(needle) != std::string::npos;
}

struct Idle {
    bool tracking = true;
    double seconds = 0.0;
    double threshold = 300.0;
};

ClassificationResult overlay(ClassificationResult r, const Idle& idle) {
    if (!idle.tracking || idle.seconds < idle.threshold) return r;
    const auto whole = to_whole<long long>(idle.seconds);
    return ClassificationResult::make(states::UNCLEAR, 0.3, pformat("idle %ss (%s)", whole, r.reason),
                                      idle.seconds < AWAY_CERTAIN_SECONDS);
}

}  // namespace

bool is_focused_state(std::string_view s) { return s == states::ON_TASK || s == states::PROBABLY_ON_TASK; }

bool is_distracted_state(std::string_view s) {
    return s == states::PROBABLY_DISTRACTED || s == states::DISTRACTED || s == states::BLOCKED_ACTIVITY;
}

bool is_no_nudge_state(std::string_view s) {
    return is_focused_state(s) || s == states::UNCLEAR || s == states::SENSITIVE_CONTEXT ||
           s == states::MONITORING_PAUSED;
}

const ExeNameSet& productive_apps() {
    static const ExeNameSet apps{
        "wt.exe",          "cmd.exe",          "vim.exe",          "anki.exe",           "atom.exe",
        "code.exe",        "nvim.exe",         "pwsh.exe",         "excel.exe",          "figma.exe",
        "tabby.exe",       "cursor.exe",       "idea64.exe",       "notion.exe",         "sketch.exe",
        "afterfx.exe",     "blender.exe",      "clion64.exe",      "onenote.exe",        "postman.exe",
        "pycharm.exe",     "rider64.exe",      "winword.exe",      "conemu64.exe",       "evernote.exe",
        "goland64.exe",    "insomnia.exe",     "obsidian.exe",     "powerpnt.exe",       "windsurf.exe",
        "alacritty.exe",   "gitkraken.exe",    "lightroom.exe",    "notepad++.exe",      "photoshop.exe",
        "pycharm64.exe",   "datagrip64.exe",   "phpstorm64.exe",   "powershell.exe",     "rubymine64.exe",
        "sourcetree.exe",  "webstorm64.exe",   "illustrator.exe",  "premiere pro.exe",   "sublime_text.exe",
        "android studio.exe", "docker desktop.exe", "github desktop.exe", "code - insiders.exe",
        "windowsterminal.exe"};
    return apps;
}

const ExeNameSet& distracting_apps() {
    static const ExeNameSet apps{
        "steam.exe",          "origin.exe",          "minecraft.exe",          "battle.net.exe",
        "ea desktop.exe",     "gog galaxy.exe",      "leagueclient.exe",       "robloxplayer.exe",
        "epicwebhelper.exe",  "gameoverlayui.exe",   "leagueclientux.exe",     "steamwebhelper.exe",
        "ubisoftconnect.exe", "robloxplayerbeta.exe", "epicgameslauncher.exe", "minecraftlauncher.exe",
        "riotclientservices.exe", "battle.net launcher.exe"};
    return apps;
}

ClassificationResult ClassificationResult::make(std::string state, double confidence, std::string reason,
                                                bool needs_ai_followup) {
    ClassificationResult r;
    r.state = std::move(state);
    r.confidence = std::clamp(confidence, 0.0, 1.0);
    r.reason = std::move(reason);
    r.needs_ai_followup = needs_ai_followup;
    return r;
}

LocalClassifier::LocalClassifier(const ConfigManager& config, const ProfileSource* profiles)
    : config_(config), profiles_(profiles) {}

ClassificationResult LocalClassifier::classify(const json& context, const json& mission) const {
    using R = ClassificationResult;

    // 1. Monitoring switched off.
    if (settings::monitoring_paused.get(config_))
        return R::make(states::MONITORING_PAUSED, 1.0, "monitoring is paused in settings");

    const std::string raw_app = get_str(context, "app");
    const std::string raw_title = get_str(context, "window_title");

    // 2. A sensitive window: nothing about it may be recorded.
    const auto sens = privacy::detect_sensitive_context(raw_app, raw_title,
                                                        settings::sensitive_app_exclusions.get(config_),
                                                        settings::sensitive_title_keywords.get(config_));
    if (sens.sensitive) return R::make(states::SENSITIVE_CONTEXT, 1.0, sens.reason);

    // 3. Idle inputs.
    Idle idle;
    idle.tracking = settings::idle_tracking_enabled.get(config_);
    const json idle_value = context.is_object() ? context.value("idle_seconds", json(nullptr)) : json(nullptr);
    idle.seconds = truthy(idle_value) ? to_number(idle_value, "idle_seconds") : 0.0;
    idle.threshold = settings::idle_threshold_seconds.get(config_);

    const std::string app = to_lower_ascii(raw_app);
    const std::string title = to_lower_ascii(raw_title);
    const std::string hay = app + " " + title;
    const bool have_mission = mission.is_object();

    // 4. Taught allow patterns, then the profile's own lists.
    std::vector<std::string> allow;
    if (have_mission) collect_allow_patterns(mission.value("user_today_allowlist", json(nullptr)), allow,
                                             "user_today_allowlist");
    ExeNameSet profile_productive, profile_distracting;
    if (profiles_) {
        const json profile = profiles_->current_profile();
        if (profile.is_object()) {
            collect_allow_patterns(profile.value("user_permanent_allowlist", json(nullptr)), allow,
                                   "user_permanent_allowlist");
            for (const auto& a : lower_texts(profile.value("productive_apps", json(nullptr))))
                profile_productive.add(a);
            for (const auto& a : lower_texts(profile.value("distracting_apps", json(nullptr))))
                profile_distracting.add(a);
        }
    }
    const bool is_productive = productive_apps().contains(app) || profile_productive.contains(app);
    const bool is_distracting = distracting_apps().contains(app) || profile_distracting.contains(app);

    // 5. A taught allow rule.
    for (const std::string& patt : allow)
        if (contains(hay, patt)) return R::make(states::ON_TASK, 0.95, pformat("user-taught allowlist matched: '%s'", patt));

    // 6. Apps that only get a nudge while full screen.
    if (!truthy(context.is_object() ? context.value("is_fullscreen", json(false)) : json(false))) {
        for (const json& entry : settings::apps_fullscreen_only.get(config_)) {
            if (!entry.is_string()) continue;
            if (rules::match_app(app, {entry.get<std::string>()}))
                return R::make(states::ON_TASK, 0.9, pformat("'%s' only gets a nudge when fullscreen (not now)",
                                                             to_lower_ascii(trim(entry.get<std::string>()))));
        }
    }

    // 7. No mission today.
    if (!have_mission) {
        if (is_productive)
            return overlay(R::make(states::PROBABLY_ON_TASK, 0.5, pformat("%s is a known productive app (no mission set)", app)), idle);
        if (is_distracting)
            return R::make(states::PROBABLY_DISTRACTED, 0.5, pformat("%s is commonly distracting (no mission set)", app));
        return overlay(R::make(states::UNCLEAR, 0.3, "no mission and no productive/distracting signal", true), idle);
    }

    // 8. The mission's rules: the unions over every task of the day.
    std::vector<std::string> allowed_apps, allowed_keywords, blocked_apps, blocked_keywords;
    for (const json& task : get_like(mission, "tasks", json::array())) {
        if (!task.is_object()) continue;
        add_unique(allowed_apps, lower_texts(task.value("allowed_apps", json(nullptr))));
        add_unique(allowed_keywords, lower_texts(task.value("allowed_keywords", json(nullptr))));
        add_unique(blocked_apps, lower_texts(task.value("blocked_apps", json(nullptr))));
        add_unique(blocked_keywords, lower_texts(task.value("blocked_keywords", json(nullptr))));
    }
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };

    if (has(blocked_apps, app))
        return R::make(states::BLOCKED_ACTIVITY, 0.95, pformat("%s is in the current task's blocked list", app));

    for (const json& rule : get_like(mission, "distraction_rules", json::array())) {
        if (!rule.is_object()) continue;
        const std::string stored = get_str(rule, "pattern");
        if (!contains(hay, to_lower_ascii(stored))) continue;
        for (const std::string& kw : lower_texts(rule.value("allowed_if_keywords", json(nullptr))))
            if (contains(hay, kw))
                return R::make(states::PROBABLY_ON_TASK, 0.7, pformat("'%s' matched but allowed by keyword", stored));
        std::string action = to_lower_ascii(get_str(rule, "action"));
        if (action.empty()) action = "nudge";
        return R::make(action == "block" ? states::BLOCKED_ACTIVITY : states::PROBABLY_DISTRACTED, 0.85,
                       pformat("distraction rule matched: %s", stored));
    }

    if (has(allowed_apps, app))
        return overlay(R::make(states::ON_TASK, 0.85, pformat("%s is allowed by the current task", app)), idle);
    for (const std::string& kw : blocked_keywords)
        if (contains(hay, kw))
            return R::make(states::PROBABLY_DISTRACTED, 0.7, pformat("blocked keyword '%s' in title", kw));
    for (const std::string& kw : allowed_keywords)
        if (contains(hay, kw))
            return overlay(R::make(states::PROBABLY_ON_TASK, 0.7, pformat("allowed keyword '%s' in title", kw)), idle);
    if (is_productive)
        return overlay(R::make(states::PROBABLY_ON_TASK, 0.55, pformat("%s is a known productive app", app)), idle);
    if (is_distracting)
        return R::make(states::PROBABLY_DISTRACTED, 0.55, pformat("%s is commonly distracting", app));
    return overlay(R::make(states::UNCLEAR, 0.4, "no matching rule", true), idle);
}

}  // namespace orvane
