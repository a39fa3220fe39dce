#include "ai/local/local_prompts.h"

#include <cmath>
#include <stdexcept>

#include "ai/answer_cleanup.h"
#include "core/app_names.h"
#include "core/config_manager.h"
#include "core/text.h"
#include "data/task_in_hand.h"
#include "monitor/privacy.h"

namespace orvane::ai::local {

namespace {

std::string text_of(const json& obj, const char* key, const std::string& def = {}) {
    if (!obj.is_object()) return def;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return def;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool non_empty_text(const json& obj, const char* key) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return false;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->empty();
}

std::string whole(const json& stats, const char* key) {
    auto it = stats.find(key);
    if (it == stats.end()) return "0";
    if (!it->is_number()) throw std::runtime_error(std::string("today_stats.") + key + " is not a number");
    if (it->is_number_float()) return std::to_string(static_cast<long long>(std::trunc(it->get<double>())));
    return it->dump();
}

}  // namespace

std::string first_chars(const std::string& text, int n) {
    std::size_t i = 0;
    int count = 0;
    while (i < text.size() && count < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        ++count;
    }
    return text.substr(0, std::min(i, text.size()));
}

std::string chat_role_line(const char* sep) {
    return std::string(
               "You are Orvane, a calm, supportive focus companion who holds the user to the commitments "
               "they made themselves.") +
           sep + "Be direct and helpful." + sep + "Don't be preachy.";
}

std::string chat_system_message(const json& options, const char* sep) {
    std::string out = chat_role_line(sep);
    const json profile = options.is_object() ? options.value("profile", json()) : json();
    if (profile.is_object()) {
        const std::pair<const char*, const char*> rows[] = {{"Long-term goals", "long_term_goals"},
                                                            {"Computer goals", "computer_goals"},
                                                            {"Custom instructions", "user_custom_instructions"}};
        for (const auto& [label, key] : rows)
            if (non_empty_text(profile, key)) out += std::string("\n  ") + label + ": " + text_of(profile, key);
    }
    const json mission = options.is_object() ? options.value("today_mission", json()) : json();
    if (mission.is_object() && non_empty_text(mission, "main_goal"))
        out += "\n  Today's mission: " + text_of(mission, "main_goal");
    return out;
}

std::string coach_sentence() {
    return "You are a calm focus coach who holds the user to the commitments they made themselves.";
}

std::string classify_prompt(const json& context, const json& mission_in, const ClassifyPrompt& how) {
    const json mission = mission_in.is_object() ? mission_in : json::object();
    std::string goal;
    if (how.none_set_when_empty) {
        goal = text_of(mission, "main_goal");
        if (trim(goal).empty()) goal = "(none set)";
    } else {
        goal = mission.contains("main_goal") ? text_of(mission, "main_goal") : std::string("(none)");
    }
    std::string tasks;
    if (mission.contains("tasks") && mission["tasks"].is_array())
        for (const auto& t : mission["tasks"]) {
            const std::string title = text_of(t, "title");
            if (title.empty()) continue;
            if (!tasks.empty()) tasks += ", ";
            tasks += title;
        }
    if (tasks.empty()) tasks = " - ";
    std::string out = "Classify the user's current activity against today's mission. JSON only.\n\nMission: " + goal +
                      "\nTasks: " + tasks + "\n";
    if (how.task_in_hand_line) {
        std::string in_hand;
        try {
            in_hand = in_hand_title(mission);
        } catch (...) {
        }
        if (!in_hand.empty()) out += "Task in hand right now: " + in_hand + "\n";
    }
    out +=
        "Active app: " + text_of(context, "app") + "\nWindow title: " + text_of(context, "window_title") +
        "\n\nRespond ONLY with strict JSON:\n"
        R"({"state":"on_task|probably_on_task|unclear|probably_distracted|distracted|blocked_activity","confidence":0.0,"reason":"<short>","doing":"<one short line>","completed_tasks":[]})";
    return out;
}

std::optional<Verdict> read_classification(const std::string& answer) {
    const auto j = extract_json(answer);
    if (!j || !j->is_object()) return std::nullopt;
    Verdict v;
    v.state = j->contains("state") ? text_of(*j, "state") : "unclear";
    const json c = j->value("confidence", json(0.5));
    v.confidence = c.is_number() ? c.get<double>() : 0.5;
    v.reason = text_of(*j, "reason");
    v.doing = text_of(*j, "doing");
    if (j->contains("completed_tasks") && (*j)["completed_tasks"].is_array())
        for (const auto& t : (*j)["completed_tasks"])
            if (t.is_string()) v.completed_tasks.push_back(t.get<std::string>());
    return v;
}

std::string nudge_prompt_embedded(const json& context, const std::string& main_goal, const std::string& tone) {
    return coach_sentence() + "  Tone: " + tone + ".  The user's mission today is: '" +
           (main_goal.empty() ? std::string("their work") : main_goal) + "'.  They've drifted to " +
           app_names::shown_name(text_of(context, "app")) + " (window: '" + text_of(context, "window_title") +
           "').  Write ONE short sentence that nudges them back.  No quotation marks, no preface.";
}

std::string nudge_prompt_ollama(const json& context, const std::string& main_goal, const std::string& tone) {
    const std::string goal = trim(main_goal);
    const bool no_goal_day = context.is_object() && context.value("no_goal_day", json(false)) == json(true);
    std::string mission;
    if (goal.empty() && no_goal_day)
        mission = "The user set no mission today (it is optional). Never say they did, and never name a goal. ";
    else mission = "The user said today's mission was: '" + (goal.empty() ? std::string("their work") : goal) + "'. ";
    const std::string task = trim(text_of(context, "task_in_hand"));
    if (!task.empty())
        mission +=
            "The task in hand right now is: '" + task + "'. Bring them back to that task, without hurrying them. ";
    return coach_sentence() + " Tone: " + tone + ". " + mission + "They've drifted to " +
           app_names::shown_name(text_of(context, "app")) + " (window: '" + text_of(context, "window_title") +
           "'). Write ONE short sentence that nudges them back. No quotation marks. No preface.";
}

std::string mission_prompt(const std::string& user_text, const json& profile) {
    std::string block;
    for (const char* key : {"long_term_goals", "computer_goals", "preferred_coaching_tone"})
        if (non_empty_text(profile, key)) block += std::string("  ") + key + ": " + text_of(profile, key) + "\n";
    std::string out = "Convert the user's daily intent into structured JSON. JSON ONLY, no commentary.\n\n";
    if (!block.empty()) out += "User profile:\n" + block + "\n";
    out += "Intent: " + user_text + "\n\n";
    out +=
        R"(Schema: {"main_goal":"...", "tasks":[{"title":"...","priority":"high|medium|low","estimated_minutes":30,"allowed_apps":[],"allowed_keywords":[],"blocked_apps":[],"blocked_keywords":[]}], "distraction_rules":[],"strictness":"medium","suggested_focus_minutes":45,"coaching_preferences":"gentle"})";
    return out;
}

std::optional<json> read_mission(const std::string& answer, const std::string& user_text) {
    auto j = extract_json(answer);
    if (!j || !j->is_object()) return std::nullopt;
    if (!j->contains("main_goal")) {
        const std::string goal = first_chars(trim(user_text), 120);
        (*j)["main_goal"] = goal.empty() ? std::string("Stay focused") : goal;
    }
    if (!j->contains("tasks")) (*j)["tasks"] = json::array();
    if (!j->contains("distraction_rules")) (*j)["distraction_rules"] = json::array();
    if (!j->contains("strictness")) (*j)["strictness"] = "medium";
    if (!j->contains("suggested_focus_minutes")) (*j)["suggested_focus_minutes"] = 45;
    if (!j->contains("coaching_preferences")) (*j)["coaching_preferences"] = "gentle";
    return j;
}

std::string summary_prompt(const json& context) {
    const json stats = context.is_object() && context.contains("today_stats") && context["today_stats"].is_object()
                           ? context["today_stats"]
                           : json::object();
    return "Write a calm 2-paragraph end-of-day review. Be honest but supportive.\n\nGoal: " +
           text_of(context, "main_goal", " - ") + "\nFocused minutes: " + whole(stats, "focused_minutes") +
           "\nDistracted minutes: " + whole(stats, "distracted_minutes") +
           "\nTasks completed: " + whole(stats, "tasks_completed") + "\nNudges sent: " + whole(stats, "nudges_sent") +
           "\n";
}

ScreenshotSource default_screenshot_source(const ConfigManager* config) {
    return [config] { return screen::take_screenshot_counted(config, privacy::sensitive_window_test(config)); };
}

void LastError::set(const std::string& text) {
    std::lock_guard lock(mu_);
    if (!known_ && config_) {
        const json held = config_->setting("local_ai_last_error", "");
        text_ = held.is_string() ? held.get<std::string>() : std::string();
        known_ = true;
    }
    if (known_ && text_ == text) return;
    text_ = text;
    known_ = true;
    if (!config_) return;
    try {
        config_->set({"settings", "local_ai_last_error"}, text);
    } catch (...) {
    }
}

std::string LastError::get() const {
    std::lock_guard lock(mu_);
    return text_;
}

}  // namespace orvane::ai::local
