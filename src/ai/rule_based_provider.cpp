#include "ai/rule_based_provider.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "ai/utf8_prefix.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/text.h"
#include "monitor/mission_nudge.h"

namespace orvane::ai {

namespace {

std::string fill_in(std::string pattern, std::string_view name, const std::string& value) {
    const std::string token = "{" + std::string(name) + "}";
    for (auto at = pattern.find(token); at != std::string::npos; at = pattern.find(token, at + value.size()))
        pattern.replace(at, token.size(), value);
    return pattern;
}

// A figure of today's stats as a whole number: missing or empty counts as
// 0, a fraction is cut, whole-number text reads as its number; anything
// else is a fault of the caller's record.
long long whole_figure(const json& stats, const char* key) {
    const auto it = stats.find(key);
    if (it == stats.end() || !truthy(*it)) return 0;
    if (it->is_boolean()) return 1;
    if (it->is_number()) {
        const double d = std::trunc(it->get<double>());
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) throw std::invalid_argument("figure out of range");
        return static_cast<long long>(d);
    }
    if (it->is_string()) {
        const std::string s = trim(it->get<std::string>());
        std::size_t used = 0;
        long long v = std::stoll(s, &used);  // throws on text that is no number
        if (used != s.size()) throw std::invalid_argument("figure is not a whole number");
        return v;
    }
    throw std::invalid_argument("figure is not a number");
}

}  // namespace

RuleBasedProvider::RuleBasedProvider(const ConfigManager& config) {
    auto classifier = std::make_shared<LocalClassifier>(config);
    classify_ = [classifier](const json& context, const json& mission) {
        return classifier->classify(context, mission);
    };
}

std::optional<Verdict> RuleBasedProvider::classify_activity(const json& context, const json& mission) {
    try {
        const ClassificationResult r = classify_(context, mission);
        Verdict v;
        v.state = r.state;
        v.confidence = r.confidence;
        v.reason = r.reason;
        v.doing = r.notes;
        return v;
    } catch (...) {
        log_caught("rule_based_provider: classify_activity");
        return std::nullopt;
    }
}

std::optional<std::string> RuleBasedProvider::generate_nudge(const json& context, const std::string& event_type,
                                                             const std::string& main_goal, const std::string& tone) {
    const std::string task = trim(get_str(context, "task_in_hand"));
    const bool no_goal_day = context.is_object() && truthy(context.value("no_goal_day", json()));
    const std::string goal = trim(main_goal);
    if (!task.empty() || goal.empty())
        return mission_nudge::build_mission_nudge(main_goal, event_type == "hard_block" ? "blocked_activity" : "distracted",
                                                  tone, false, no_goal_day, task);
    // The whole goal is quoted here, not its first sentence.
    const char* pattern = RB_NUDGE_GENTLE;
    if (event_type == "hard_block") pattern = RB_NUDGE_HARD_BLOCK;
    else if (tone == "very_strict") pattern = RB_NUDGE_VERY_STRICT;
    else if (tone == "firm") pattern = RB_NUDGE_FIRM;
    else if (tone == "direct") pattern = RB_NUDGE_DIRECT;
    return fill_in(pattern, "goal_phrase", goal);
}

std::optional<json> RuleBasedProvider::parse_daily_mission(const std::string& user_text, const json&) {
    const std::string text = trim(user_text);
    if (text.empty()) return std::nullopt;
    json task = json::object();
    task["title"] = utf8_prefix(text, 80);
    task["priority"] = "high";
    task["estimated_minutes"] = 45;
    task["allowed_apps"] = json::array();
    task["allowed_keywords"] = json::array();
    task["blocked_apps"] = json::array();
    task["blocked_keywords"] = json::array();
    json mission = json::object();
    mission["main_goal"] = utf8_prefix(text, 120);
    mission["tasks"] = json::array({task});
    mission["distraction_rules"] = json::array();
    mission["strictness"] = "medium";
    mission["suggested_focus_minutes"] = 45;
    mission["coaching_preferences"] = "gentle";
    return mission;
}

std::optional<std::string> RuleBasedProvider::summarize_day(const json& context) {
    if (!context.is_object()) throw std::invalid_argument("no context record");
    const json stats = context.value("today_stats", json());
    if (!truthy(stats)) return std::nullopt;
    if (!stats.is_object()) throw std::invalid_argument("today_stats is not a mapping");
    const std::string goal = trim(get_str(context, "main_goal"));
    std::string s = goal.empty() ? RB_SUMMARY : RB_SUMMARY_GOAL;
    s = fill_in(s, "focused", std::to_string(whole_figure(stats, "focused_minutes")));
    s = fill_in(s, "distracted", std::to_string(whole_figure(stats, "distracted_minutes")));
    s = fill_in(s, "tasks_done", std::to_string(whole_figure(stats, "tasks_completed")));
    s = fill_in(s, "nudges", std::to_string(whole_figure(stats, "nudges_sent")));
    // The person's goal goes in last, so braces in it stay as typed.
    return fill_in(s, "goal", goal);
}

}  // namespace orvane::ai
