#include "ai/mission_prompts.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <set>

#include "ai/ai_engine.h"
#include "ai/answer_cleanup.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::ai {

namespace {

constexpr const char* kEnergyRule =
    "- The user rated their energy %s/10 today (low). Keep every task small and easy to start, bias "
    "estimated_minutes lower, and suggest a shorter focus session. Still cover everything they asked for: do not "
    "drop or merge anything to shorten the list.";

// The first n characters (code points).
std::string cut_chars(const std::string& s, int n) {
    const QList<uint> u = QString::fromStdString(s).toUcs4();
    if (u.size() <= n) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), n).toStdString();
}

int char_count(std::string_view s) {
    return static_cast<int>(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUcs4().size());
}

std::string collapse_space(const std::string& s) { return QString::fromStdString(s).simplified().toStdString(); }

// A profile field as one line's value: a list joined by ", ".
std::string value_text(const json& profile, const char* key) {
    if (!profile.is_object()) return {};
    auto it = profile.find(key);
    if (it == profile.end()) return {};
    if (it->is_string()) return trim(it->get<std::string>());
    if (it->is_array()) {
        std::string out;
        for (const auto& v : *it) {
            if (!v.is_string() || trim(v.get<std::string>()).empty()) continue;
            if (!out.empty()) out += ", ";
            out += trim(v.get<std::string>());
        }
        return out;
    }
    return {};
}

json empty_task(const std::string& title, const char* priority, int minutes) {
    return json{{"title", title},           {"priority", priority},   {"estimated_minutes", minutes},
                {"allowed_apps", json::array()}, {"allowed_keywords", json::array()}, {"blocked_apps", json::array()},
                {"blocked_keywords", json::array()}};
}

std::string priority_of(const json& item) {
    const std::string p = to_lower_ascii(trim(get_str(item, "priority")));
    return p == "high" || p == "medium" || p == "low" ? p : std::string("medium");
}

// Minutes as a whole number, `fallback` when missing, zero or not a number.
int minutes_of(const json& item, int fallback, int lo, int hi) {
    double m = 0;
    const json v = item.is_object() ? item.value("estimated_minutes", json()) : json();
    if (v.is_number() && !v.is_boolean()) {
        m = v.get<double>();
    } else if (v.is_string()) {
        bool ok = false;
        m = QString::fromStdString(trim(v.get<std::string>())).toDouble(&ok);
        if (!ok) m = 0;
    }
    if (!std::isfinite(m)) m = 0;
    long long whole = static_cast<long long>(std::trunc(std::clamp(m, -1e9, 1e9)));
    if (whole == 0) whole = fallback;
    return static_cast<int>(std::clamp<long long>(whole, lo, hi));
}

std::optional<json> parse_any(const std::string& reply) {
    auto p = extract_json(reply);
    if (!p) p = salvage_truncated_json(reply);
    return p;
}

}  // namespace

int energy_level_of(const json& level) {
    if (level.is_number_integer()) return static_cast<int>(std::clamp<long long>(level.get<long long>(), -1000, 1000));
    if (level.is_number_float()) {
        const double d = level.get<double>();
        return std::isfinite(d) ? static_cast<int>(std::clamp(std::trunc(d), -1000.0, 1000.0)) : 0;
    }
    if (level.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(trim(level.get<std::string>())).toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

json fallback_mission(std::string_view raw) {
    const std::string text = trim(raw);
    json tasks = json::array();
    const auto steps = split_into_steps(text, MISSION_MAX_STEPS);
    for (std::size_t i = 0; i < steps.size(); ++i)
        tasks.push_back(empty_task(cut_chars(steps[i], 200), i == 0 ? "high" : "medium", 30));
    if (tasks.empty()) tasks.push_back(empty_task(text.empty() ? MISSION_DEFAULT_TASK : cut_chars(text, 200), "high", 45));
    std::string goal = first_sentence(text, 300);
    if (goal.empty()) goal = MISSION_DEFAULT_GOAL;
    json m = json{{"main_goal", goal},
                  {"tasks", tasks},
                  {"distraction_rules", json::array()},
                  {"strictness", "medium"},
                  {"suggested_focus_minutes", 45},
                  {"coaching_preferences", "gentle"},
                  {"source_text", text}};
    scrub_mission_dashes(m);
    return m;
}

std::string mission_parse_system(const json& profile, int energy) {
    std::string s =
        "You convert a user's natural-language daily intent into a structured daily mission for the app Orvane.  "
        "Output strict JSON only - no fences, no commentary.\n\n";
    if (profile.is_object()) {
        auto line = [&](const char* label, std::string v, const char* def = "") {
            if (v.empty()) v = def;
            s += std::string(label) + (v.empty() ? std::string(" - ") : v) + "\n";
        };
        s += "User profile (for context - adapt the mission to fit):\n";
        line("Long-term goals: ", value_text(profile, "long_term_goals"));
        line("Computer goals: ", value_text(profile, "computer_goals"));
        line("Common distractions: ", value_text(profile, "common_distractions"));
        line("Preferred tone: ", value_text(profile, "preferred_coaching_tone"), "gentle");
        line("Strictness: ", value_text(profile, "strictness_preference"), "medium");
        line("Custom instructions: ", value_text(profile, "user_custom_instructions"));
        s += "\n";
    }
    s += "Schema:\n"
         "{\n"
         "  \"main_goal\": \"one to three sentences: what they want to do today, in their terms\",\n"
         "  \"tasks\": [\n"
         "    {\"title\": \"...\", \"priority\": \"high|medium|low\", \"estimated_minutes\": 30,\n"
         "     \"allowed_apps\": [\"process names\"], \"allowed_keywords\": [\"lower-case words\"],\n"
         "     \"blocked_apps\": [], \"blocked_keywords\": []}\n"
         "  ],\n"
         "  \"distraction_rules\": [\n"
         "    {\"type\": \"title|app|website\", \"pattern\": \"...\", \"allowed_if_keywords\": [], "
         "\"action\": \"nudge|block\"}\n"
         "  ],\n"
         "  \"strictness\": \"low|medium|high\",\n"
         "  \"suggested_focus_minutes\": 45,  (an integer 25..90)\n"
         "  \"coaching_preferences\": \"gentle|direct|firm|very_strict\"\n"
         "}\n\n"
         "Rules:\n"
         "- Read ALL of a long paragraph or dictated speech and account for the whole thing, not just the opening "
         "sentences.\n"
         "- Cover every distinct piece of work the user mentioned, one task per piece, in the order they said it.  "
         "Roughly 1 to 12 tasks, however many it actually takes.\n"
         "- Do not invent scope, and do not merge two separate things to keep the list short.\n"
         "- A distraction they mention goes into distraction_rules with action \"nudge\" by default.\n"
         "- strictness \"medium\" and coaching_preferences \"gentle\" unless the user implies otherwise.\n"
         "- Keywords are lower case, single words or short phrases.\n"
         "- Never use em-dashes or en-dashes in the goal, the titles or any text.\n"
         "- No emojis.";
    if (energy >= 1 && energy <= 4) s += "\n" + pformat(kEnergyRule, energy);
    return s;
}

std::vector<std::string> split_existing_titles(const std::vector<std::string>& titles) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& raw : titles) {
        const std::string t = cut_chars(collapse_space(raw), SPLIT_TITLE_CHARS);
        if (t.empty()) continue;
        const std::string key = QString::fromStdString(t).toCaseFolded().toStdString();
        if (!seen.insert(key).second) continue;
        out.push_back(t);
        if (static_cast<int>(out.size()) >= SPLIT_EXISTING_MAX) break;
    }
    return out;
}

std::string mission_split_system(bool has_context, bool has_existing, int energy) {
    std::string s =
        "You break a user's daily goal into a concrete checklist for the app Orvane.  Output strict JSON only, no "
        "fences, no commentary.\n\n"
        "Schema:\n"
        "{\"tasks\": [{\"title\": \"...\", \"priority\": \"high|medium|low\", \"estimated_minutes\": 30}]}\n\n"
        "Rules:\n"
        "- As many steps as the work really has, roughly 3 to 12.  Fewer rather than a padded list, but nothing the "
        "user asked for is dropped.\n"
        "- Each title is one concrete action the user can start.\n"
        "- Do not invent scope.\n"
        "- Never use em-dashes or en-dashes.\n"
        "- No emojis.\n"
        "- estimated_minutes is a realistic int (5..120).";
    if (has_context)
        s += "\n- The user's own words for today are included below the goal. Cover EVERYTHING they described there, "
             "not just the headline: one step per distinct piece of work they named.";
    if (has_existing)
        s += "\n- Some tasks are ALREADY on the user's list; they are given below the goal. Do not repeat or reword "
             "any of them. Suggest only the steps that are still missing, and return an empty tasks list if nothing "
             "is.";
    if (energy >= 1 && energy <= 4)
        s += pformat("\n- The user's energy today is %s/10, so keep the steps small and few, and bias the time "
                     "estimates lower.",
                     energy);
    return s;
}

std::string mission_split_user(const std::string& goal, const std::string& context,
                               const std::vector<std::string>& existing) {
    if (context.empty() && existing.empty()) return goal;
    std::string s = "Goal: " + goal;
    if (!context.empty()) s += "\n\nWhat the user said about today, in full:\n" + context;
    if (!existing.empty()) {
        s += "\n\nAlready on the user's list (do not repeat these):";
        for (const auto& t : existing) s += "\n- " + t;
    }
    return s;
}

int mission_split_budget(std::string_view context) {
    if (context.empty()) return SPLIT_TOKENS;
    return std::min(SPLIT_TOKENS + SPLIT_TOKENS_PER_CHAR * char_count(context), SPLIT_TOKENS_MAX);
}

json read_split_steps(const json& answer) {
    json steps = json::array();
    if (!answer.is_object()) return steps;
    auto it = answer.find("tasks");
    if (it == answer.end() || !it->is_array()) return steps;
    int looked = 0;
    for (const auto& item : *it) {
        if (looked++ >= MISSION_MAX_STEPS) break;
        if (!item.is_object()) continue;
        const std::string title = trim(get_str(item, "title"));
        if (title.empty()) continue;
        steps.push_back({{"title", strip_dashes(cut_chars(title, SPLIT_TITLE_CHARS))},
                         {"priority", priority_of(item)},
                         {"estimated_minutes", minutes_of(item, 30, 5, 240)}});
    }
    return steps;
}

std::string mission_downscale_system(int energy) {
    return pformat(
        "You help a tired user right-size their day for the app Orvane.  They rated their energy %s/10 (low) today.  "
        "Offer a smaller, kinder version of their mission that still moves things forward: protect the one thing "
        "that matters and drop or defer the rest.  Warm, never patronising.  Output strict JSON only, no fences.\n\n"
        "Schema:\n"
        "{\"revised_goal\": \"one gentle sentence\", \"reasoning\": \"one short sentence on why this is enough "
        "today\", \"revised_tasks\": [{\"title\": \"...\", \"estimated_minutes\": 20, \"priority\": "
        "\"high|medium|low\"}]}\n\n"
        "Rules:\n"
        "- One to three tasks, each smaller than the day's own.\n"
        "- Every task is achievable on a low-energy day.",
        energy);
}

std::string mission_downscale_user(const std::string& goal, const json& tasks) {
    std::string s = "Mission: " + goal;
    std::vector<std::string> titles;
    if (tasks.is_array()) {
        for (const auto& t : tasks) {
            if (static_cast<int>(titles.size()) >= DOWNSCALE_SHOWN_TASKS) break;
            const std::string title = trim(t.is_string() ? t.get<std::string>() : get_str(t, "title"));
            if (!title.empty()) titles.push_back(title);
        }
    }
    if (!titles.empty()) {
        s += "\nCurrent tasks:";
        for (const auto& t : titles) s += "\n- " + t;
    }
    return s;
}

std::optional<json> read_downscale(const json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const std::string goal = trim(get_str(answer, "revised_goal"));
    if (goal.empty()) return std::nullopt;
    json tasks = json::array();
    const json raw = answer.value("revised_tasks", json::array());
    if (raw.is_array()) {
        int looked = 0;
        for (const auto& item : raw) {
            if (looked++ >= DOWNSCALE_MAX_TASKS) break;
            if (!item.is_object()) continue;
            const std::string title = trim(get_str(item, "title"));
            if (title.empty()) continue;
            tasks.push_back({{"title", cut_chars(title, SPLIT_TITLE_CHARS)},
                             {"priority", priority_of(item)},
                             {"estimated_minutes", minutes_of(item, 20, 5, 180)}});
        }
    }
    return json{{"revised_goal", cut_chars(goal, DOWNSCALE_TEXT_CHARS)},
                {"reasoning", cut_chars(trim(get_str(answer, "reasoning")), DOWNSCALE_TEXT_CHARS)},
                {"revised_tasks", tasks}};
}

// ------------------------------------------------------------ the engine

json AIEngine::parse_daily_mission(const std::string& raw_text, const json& profile, const json& energy_level) {
    const std::string text = trim(raw_text);
    json fallback = fallback_mission(text);
    try {
        if (!get_client()) return fallback;
        const std::string system = mission_parse_system(profile, energy_level_of(energy_level));
        int budget = mission_max_tokens(raw_text);
        std::optional<json> parsed;
        int reply_chars = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const json answer = create_message(json{{"model", MODEL_CHAT},
                                                    {"max_tokens", budget},
                                                    {"system", system},
                                                    {"messages", json::array({{{"role", "user"}, {"content", raw_text}}})}});
            const std::string reply = first_text(answer);
            reply_chars = char_count(reply);
            std::optional<json> p = extract_json(reply);
            if (!p) {
                p = salvage_truncated_json(reply);
                if (p)
                    log::infof("parse_daily_mission rebuilt a cut off reply (reply chars=%s, tasks=%s)", char_count(reply),
                               p->is_object() && p->contains("tasks") && (*p)["tasks"].is_array() ? (*p)["tasks"].size()
                                                                                                   : 0);
            }
            if (p && p->is_object()) parsed = std::move(p);
            if (get_str(answer, "stop_reason") != "max_tokens" || attempt == 1) break;
            budget = std::min(budget * 2, MISSION_TOKENS_MAX);
            log::infof("parse_daily_mission hit the output cap (input chars=%s, reply chars=%s); one retry at %s tokens",
                       char_count(raw_text), char_count(reply), budget);
        }
        if (!parsed) {
            log::infof("parse_daily_mission could not read the reply as JSON (reply chars=%s)", reply_chars);
            return fallback;
        }
        json m = std::move(*parsed);
        if (trim(get_str(m, "main_goal")).empty()) {
            std::string goal = first_sentence(text);
            m["main_goal"] = goal.empty() ? std::string(MISSION_DEFAULT_GOAL) : goal;
        }
        if (!m.contains("tasks") || !m["tasks"].is_array() || m["tasks"].empty()) m["tasks"] = fallback["tasks"];
        if (!m.contains("distraction_rules")) m["distraction_rules"] = json::array();
        if (!m.contains("strictness")) m["strictness"] = "medium";
        if (!m.contains("suggested_focus_minutes")) m["suggested_focus_minutes"] = 45;
        if (!m.contains("coaching_preferences")) m["coaching_preferences"] = "gentle";
        if (!m.contains("source_text")) m["source_text"] = text;
        scrub_mission_dashes(m);
        return m;
    } catch (const std::exception& e) {
        log::warningf("parse_daily_mission error: %s", e.what());
    }
    return fallback;
}

json AIEngine::propose_mission_split(const std::string& raw_goal, const json& energy_level,
                                     const std::string& raw_context, const std::vector<std::string>& existing_titles) {
    try {
        const std::string goal = trim(raw_goal);
        const std::string context = trim(raw_context);
        if (goal.empty()) return json::array();
        const auto existing = split_existing_titles(existing_titles);
        if (!get_client()) return json::array();
        const json answer = create_message(
            json{{"model", MODEL_NUDGE},
                 {"max_tokens", mission_split_budget(context)},
                 {"system", mission_split_system(!context.empty(), !existing.empty(), energy_level_of(energy_level))},
                 {"messages",
                  json::array({{{"role", "user"}, {"content", mission_split_user(goal, context, existing)}}})}});
        const auto parsed = parse_any(first_text(answer));
        return parsed ? read_split_steps(*parsed) : json::array();
    } catch (const std::exception& e) {
        log::warningf("propose_mission_split error: %s", e.what());
    }
    return json::array();
}

std::optional<json> AIEngine::suggest_mission_downscale(const std::string& raw_goal, const json& energy_level,
                                                        const json& tasks) {
    try {
        const std::string goal = trim(raw_goal);
        if (goal.empty() || !get_client()) return std::nullopt;
        const json answer = create_message(
            json{{"model", MODEL_NUDGE},
                 {"max_tokens", DOWNSCALE_TOKENS},
                 {"system", mission_downscale_system(energy_level_of(energy_level))},
                 {"messages", json::array({{{"role", "user"}, {"content", mission_downscale_user(goal, tasks)}}})}});
        const auto parsed = extract_json(first_text(answer));
        return parsed ? read_downscale(*parsed) : std::nullopt;
    } catch (const std::exception& e) {
        log::warningf("suggest_mission_downscale error: %s", e.what());
    }
    return std::nullopt;
}

}  // namespace orvane::ai
