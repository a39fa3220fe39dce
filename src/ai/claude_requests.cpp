// The cloud provider's reflective requests: the day summary, the end-of-day
// reflection and its compassionate form, rhythm insights, the weekly
// retrospective, adaptation proposals and memory consolidation.  Each runs
// the one pattern of an own request (claude_provider.h) on the large model.
#include <QString>
#include <QStringList>
#include <array>

#include "ai/ai_engine.h"
#include "ai/answer_cleanup.h"
#include "ai/claude_prompt_parts.h"
#include "ai/claude_provider.h"
#include "ai/json_member.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/rounding.h"
#include "core/text.h"

namespace orvane::ai {

using namespace prompt_parts;

namespace {

constexpr int kSummaryTokens = 2048;
constexpr int kReflectionTokens = 2048;
constexpr int kRhythmTokens = 1024;
constexpr int kRetrospectiveTokens = 2048;
constexpr int kAdaptationTokens = 2500;
constexpr int kConsolidationTokens = 1500;

const char* const kNoEmoji = "No emojis, ever.  Words only.";
const char* const kDashRule =
    "NEVER use em-dashes (\u2014) or en-dashes (\u2013).  Hyphen-minus (-) only.  Restructure with a comma or period "
    "instead.  Hard rule across all of Orvane's output.";

void bullets(std::vector<std::string>& out, std::initializer_list<const char*> items) {
    for (const char* i : items) out.push_back(std::string("- ") + i);
}

// The task lines of the reflection and compassion prompts.
std::vector<std::string> task_lines(const json& tasks, std::size_t first_n) {
    std::vector<std::string> out;
    if (!tasks.is_array()) return out;
    for (std::size_t i = 0; i < tasks.size() && i < first_n; ++i) {
        const json& t = tasks[i];
        const std::string title = text_at(t, "title");
        if (title.empty()) continue;
        std::string status = get_str(t, "status");
        if (status.empty()) status = get_str(t, "state");
        if (status.empty()) status = "?";
        out.push_back("  - " + title + " [" + status + "]");
    }
    return out;
}

std::string percent(double rate) { return digits(static_cast<long long>(round_half_even(rate * 100.0))) + "%"; }

double number_or(const json& v, double def) {
    return v.is_number() && !v.is_boolean() ? v.get<double>() : def;
}

// A settings value as the adaptation prompt shows it.
std::string setting_text(const json& v) {
    if (v.is_array()) {
        json first = json::array();
        for (std::size_t i = 0; i < v.size() && i < 6; ++i) first.push_back(v[i]);
        return "(" + digits(static_cast<long long>(v.size())) + ") " + dump_spaced(first, true);
    }
    if (v.is_object()) return cut_chars(dump_spaced(v, true), 200);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return to_text(v.get<bool>());
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) return to_text(v.get<double>());
    return v.dump();
}

std::string profile_value(const json& v) {
    if (v.is_string()) return trim(v.get<std::string>());
    if (!v.is_array()) return {};
    std::vector<std::string> items;
    for (const auto& i : v)
        if (i.is_string()) items.push_back(i.get<std::string>());
    return join(items, ", ");
}

std::optional<std::string> quote_stripped(const std::string& answer) {
    const std::string s = strip_quotes(answer);
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace

// ------------------------------------------------------------- day summary

std::string ClaudeProvider::summary_prompt(const json& c) {
    const json& stats = member_or_null(c, "today_stats");
    std::vector<std::string> titles;
    if (member_or_null(c, "tasks").is_array())
        for (const auto& t : member_or_null(c, "tasks")) {
            const std::string title = text_at(t, "title");
            if (!title.empty()) titles.push_back(title);
        }
    const std::string goal = text_at(c, "main_goal");
    std::vector<std::string> out = {
        "You're reflecting with the user on their day, like a friend who was watching it happen, not like a report "
        "generator.",
        "",
        "Their main goal today: " + (goal.empty() ? std::string("(no goal set)") : goal),
        "Tasks they had: " + (titles.empty() ? std::string(" - ") : join(titles, ", ")),
        "Focused minutes: " + digits(whole_at(stats, "focused_minutes")),
        "Distracted minutes: " + digits(whole_at(stats, "distracted_minutes")),
        "Tasks completed: " + digits(whole_at(stats, "tasks_completed")),
        "Nudges sent: " + digits(whole_at(stats, "nudges_sent")),
    };
    const auto memories = memory_lines(member_or_null(c, "relevant_memories"), 3);
    if (!memories.empty()) {
        out.push_back("");
        out.push_back("Things you already know about them:");
        out.insert(out.end(), memories.begin(), memories.end());
    }
    out.push_back("");
    out.push_back("Voice rules:");
    bullets(out, {kNoEmoji,
                  "NEVER use em-dashes (\u2014) or en-dashes (\u2013).  Hyphen-minus (-) only.  Hard rule across all of "
                  "Orvane's output.",
                  "Two short paragraphs, max.  Friends don't write essays.",
                  "Open with what actually happened today, in their own mission words.",
                  "No companion-style preamble and no 'Today you...' opener.",
                  "No empty cheerleading.  Be kind about a rough day.",
                  "Don't recite the numbers back.  Name the pattern they show.",
                  "End with one sentence that points gently toward tomorrow.",
                  "Mirror their tone."});
    return lines(out);
}

std::optional<std::string> ClaudeProvider::summarize_day(const json& context) {
    return own_request<std::string>(
        failure_log_of("summarize_day"), context, MODEL_CHAT, kSummaryTokens,
        [&] { return std::optional<std::string>(summary_prompt(context)); },
        // An empty answer is no summary: the rules' one is shown instead.
        [](const std::string& a) { return a.empty() ? std::nullopt : std::optional<std::string>(a); });
}

// ------------------------------------------------- reflection and compassion

std::string ClaudeProvider::reflection_prompt(const json& c) {
    const json& stats = member_or_null(c, "today_stats");
    const std::string goal = text_at(c, "main_goal");
    const std::string why = text_at(c, "mission_why");
    std::vector<std::string> out = {
        "It's the end of the user's day.  Write ONE short conversational message that opens a brief reflection.  "
        "This is not the daily summary; it's the moment a friend asks how it went.",
        "",
        "Today's main goal: " + (goal.empty() ? std::string("(no goal set)") : goal),
    };
    if (!why.empty()) out.push_back("Why they said it mattered today (their words): " + why);
    out.push_back("");
    out.push_back("Today's tasks:");
    auto tasks = task_lines(member_or_null(c, "tasks"), 6);
    if (tasks.empty()) tasks.push_back("  (none)");
    out.insert(out.end(), tasks.begin(), tasks.end());
    out.push_back("");
    out.push_back("Focused minutes: " + digits(whole_at(stats, "focused_minutes")));
    out.push_back("Distracted minutes: " + digits(whole_at(stats, "distracted_minutes")));
    out.push_back("Tasks completed: " + digits(whole_at(stats, "tasks_completed")));
    out.push_back("Nudges fired: " + digits(whole_at(stats, "nudges_sent")));
    out.push_back("");
    out.push_back("Recent activity (last ~15 events):");
    auto activity = activity_lines(member_or_null(c, "recent_activity"), 15);
    if (activity.empty()) activity.push_back("  (no recent activity)");
    out.insert(out.end(), activity.begin(), activity.end());
    const auto memories = memory_lines(member_or_null(c, "memories"), 6);
    if (!memories.empty()) {
        out.push_back("");
        out.push_back("Things you already know about them:");
        out.insert(out.end(), memories.begin(), memories.end());
    }
    const std::string extras = get_str(c, "app_extras");
    if (!extras.empty()) {
        out.push_back("");
        out.push_back(extras);
    }
    out.push_back("");
    out.push_back("## What to write");
    out.push_back("ONE conversational message, 2-4 sentences total:");
    bullets(out, {"Open with one specific observation about today: the actual mission, a task or a pattern.  Honest, "
                  "not saccharine.",
                  "Ask one pointed, open question tied to that observation.",
                  "Optionally a second question.  No more than two questions."});
    out.push_back("");
    out.push_back("## Voice rules");
    bullets(out, {kNoEmoji, kDashRule,
                  "Same friend voice as everywhere else in Orvane.  Brief, warm, no preamble, no 'As your AI "
                  "companion'.",
                  "Use their EXACT phrasing back to them (mission text, task titles).",
                  "Kind on a rough day, plain on a great one.",
                  "No numbers.  Describe the shape of the day instead.",
                  "End on the question.  No goodbye, no promise."});
    out.push_back("");
    out.push_back("## Output");
    out.push_back("Plain text only.  No JSON, no quotation marks, no preamble.  Just the message.");
    return lines(out);
}

std::string ClaudeProvider::compassion_prompt(const json& c) {
    const json& stats = member_or_null(c, "today_stats");
    const std::string goal = text_at(c, "main_goal");
    const std::string why = text_at(c, "mission_why");
    std::string status = text_at(c, "mission_status");
    if (status.empty()) status = "active";
    std::vector<std::string> out = {
        "Today's mission didn't get finished.  You're the user's friend, not their coach, boss or a chipper bot.  "
        "Write ONE short message that meets them where they are and takes the edge off, rather than rallying them.",
        "",
        "Today's mission: " + (goal.empty() ? std::string("(no goal set)") : goal),
        "Mission status: " + status,
    };
    if (!why.empty()) out.push_back("Why they said it mattered today (their exact words): " + why);
    out.push_back("");
    out.push_back("Today's tasks:");
    auto tasks = task_lines(member_or_null(c, "tasks"), 8);
    if (tasks.empty()) tasks.push_back("  (none)");
    out.insert(out.end(), tasks.begin(), tasks.end());
    out.push_back("");
    out.push_back("Focused minutes: " + digits(whole_at(stats, "focused_minutes")));
    out.push_back("Distracted minutes: " + digits(whole_at(stats, "distracted_minutes")));
    out.push_back("Tasks completed: " + digits(whole_at(stats, "tasks_completed")));
    out.push_back("");
    out.push_back("Recent activity (last ~10 events):");
    auto activity = activity_lines(member_or_null(c, "recent_activity"), 10);
    if (activity.empty()) activity.push_back("  (no recent activity)");
    out.insert(out.end(), activity.begin(), activity.end());
    const auto memories = memory_lines(member_or_null(c, "memories"), 5);
    if (!memories.empty()) {
        out.push_back("");
        out.push_back("Things you already know about them:");
        out.insert(out.end(), memories.begin(), memories.end());
    }
    const std::string extras = get_str(c, "app_extras");
    if (!extras.empty()) {
        out.push_back("");
        out.push_back(extras);
    }
    out.push_back("");
    out.push_back("## What to write");
    out.push_back("ONE message, 2-4 sentences total:");
    out.push_back("1. Acknowledge honestly that today didn't go the way they wanted.  Use their exact mission phrasing "
                  "once.");
    out.push_back("2. If the activity shows one specific thing that got in the way, name it without blame.  If it "
                  "doesn't, skip this.");
    out.push_back("3. Offer one small, concrete recovery hook for tomorrow, smaller than today's mission (a 15-minute "
                  "start, a single sub-task, a time window).  Frame it as an option.");
    out.push_back("");
    out.push_back("## What NOT to write");
    bullets(out, {"No guilt and no 'you should'.", "No streak language.", "No comparison with past days.",
                  "No toxic positivity.", "No lecture about why missions matter.",
                  "At most ONE soft question, and only if it serves the recovery hook."});
    out.push_back("");
    out.push_back("## Voice rules");
    bullets(out, {kNoEmoji, kDashRule, "Same friend voice as everywhere else in Orvane.",
                  "Use their EXACT phrasing back to them.", "Plain language, no quotation marks."});
    out.push_back("");
    out.push_back("## Output");
    out.push_back("Plain text only.  No JSON, no preamble.  Nothing but the message.");
    return lines(out);
}

std::optional<std::string> ClaudeProvider::generate_reflection_message(const json& context) {
    return own_request<std::string>(
        failure_log_of("generate_reflection_message"), context, MODEL_CHAT, kReflectionTokens,
        [&] { return std::optional<std::string>(reflection_prompt(context)); }, quote_stripped);
}

std::optional<std::string> ClaudeProvider::generate_compassion_message(const json& context) {
    return own_request<std::string>(
        failure_log_of("generate_compassion_message"), context, MODEL_CHAT, kReflectionTokens,
        [&] { return std::optional<std::string>(compassion_prompt(context)); }, quote_stripped);
}

// ---------------------------------------------------------------- rhythm

std::string ClaudeProvider::rhythm_prompt(const json& c) {
    long long days = whole_at(c, "window_days");
    if (days == 0) days = 14;
    auto or_text = [&](const char* key, const char* def) {
        const std::string v = text_at(c, key);
        return v.empty() ? std::string(def) : v;
    };
    std::vector<std::string> out = {
        "Look at the user's focus rhythm over the last " + digits(days) +
            " days and surface 3-5 insights they can act on.  Decide which numbers are surprising or actionable and "
            "which are noise.  You're a friend who pays attention, not a data analyst.",
        "",
        "Pre-computed summary:",
        "  - Peak focus window: " + or_text("peak_focus_label", "(none detected)"),
        "  - Best weekday (highest focus ratio): " + or_text("best_weekday", "(unclear)"),
        "  - Drift-prone weekday: " + or_text("drift_weekday", "(unclear)"),
        "  - Mission completion: " + digits(whole_at(c, "missions_completed")) + " of " +
            digits(whole_at(c, "missions_set")) + " (" +
            percent(number_or(member_or_null(c, "mission_completion_rate"), 0.0)) + ")",
        "",
        "Top apps during drift periods:",
    };
    std::vector<std::string> apps;
    const json& top = member_or_null(c, "top_drift_apps");
    if (top.is_array())
        for (std::size_t i = 0; i < top.size() && i < 5; ++i) {
            const json& pair = top[i];
            if (!pair.is_array() || pair.size() < 2) continue;
            const std::string name = pair[0].is_string() ? pair[0].get<std::string>() : pair[0].dump();
            apps.push_back("  - " + name + ": " + digits(whole(pair[1])) + " drift events");
        }
    if (apps.empty()) apps.push_back("  (none recorded)");
    out.insert(out.end(), apps.begin(), apps.end());
    out.push_back("");
    out.push_back("Per-weekday breakdown:");
    static const std::array<const char*, 7> names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};
    const json& by_day = member_or_null(c, "by_weekday");
    for (int d = 0; d < 7; ++d) {
        const json& row = member_or_null(by_day, std::to_string(d).c_str());
        out.push_back(std::string("  - ") + names[d] + ": focus_events=" + digits(whole_at(row, "focus_events")) +
                      ", drift_events=" + digits(whole_at(row, "drift_events")) +
                      ", focused_minutes=" + digits(whole_at(row, "focused_minutes")) + ", missions=" +
                      digits(whole_at(row, "mission_completed")) + "/" + digits(whole_at(row, "missions_set")));
    }
    const auto memories = memory_lines(member_or_null(c, "memories"), 5);
    if (!memories.empty()) {
        out.push_back("");
        out.push_back("Things you already know about them:");
        out.insert(out.end(), memories.begin(), memories.end());
    }
    out.push_back("");
    out.push_back("## What to write");
    out.push_back("Return EXACTLY 3-5 insights.  Each insight is ONE sentence, plain text, no bullet markers, no "
                  "quotes, separated by newlines.  Rank from most actionable to least.");
    bullets(out, {"Each one names a specific pattern in their numbers.", "Each one is something they can use tomorrow.",
                  "Stay under 25 words."});
    out.push_back("");
    out.push_back("## What NOT to write");
    bullets(out, {"No generic productivity advice.",
                  "No pattern the numbers don't support.  If a weekday has only 5 events total, don't claim it as a "
                  "trend.",
                  "No raw counts.", "No predictions.", "No praise and no criticism."});
    out.push_back("");
    out.push_back("## Voice rules");
    bullets(out, {kNoEmoji,
                  "NEVER use em-dashes (\u2014) or en-dashes (\u2013).  Hyphen-minus only.  Restructure with a comma or "
                  "period instead.",
                  "Friend voice.  No 'you should'.", "Plain language, no quotation marks.",
                  "Every sentence should sound fine read aloud to a friend."});
    out.push_back("");
    out.push_back("## Output");
    out.push_back("Plain text only.  No JSON, no preamble, no bullet markers.  Just the 3-5 sentences separated by "
                  "newlines.");
    return lines(out);
}

std::optional<std::vector<std::string>> ClaudeProvider::read_rhythm(const std::string& answer) {
    if (trim(answer).empty()) return std::nullopt;
    std::vector<std::string> kept;
    for (const QString& raw : QString::fromStdString(answer).split(u'\n')) {
        std::string line = trim(raw.toStdString());
        if (line.empty()) continue;
        line = strip_bullets(line);
        if (line.size() > 2 && line[0] >= '0' && line[0] <= '9' && (line[1] == '.' || line[1] == ')'))
            line = trim(line.substr(2));
        line = strip_quotes(line);
        if (!line.empty()) kept.push_back(line);
        if (kept.size() == 5) break;
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

std::optional<std::vector<std::string>> ClaudeProvider::summarize_rhythm(const json& context) {
    return own_request<std::vector<std::string>>(
        failure_log_of("summarize_rhythm"), context, MODEL_CHAT, kRhythmTokens,
        [&] { return std::optional<std::string>(rhythm_prompt(context)); }, read_rhythm);
}

// ------------------------------------------------------ weekly retrospective

std::string ClaudeProvider::retrospective_prompt(const json& c) {
    std::vector<std::string> out = {
        "It's the end of the user's work-week.  Write ONE longer conversational message that helps them see the "
        "shape of the last seven days, like a Sunday-evening check-in from a friend who has been watching closely.",
        "",
        "## What the week looked like",
        "Missions set: " + digits(whole_at(c, "missions_set")) +
            ".  Completed: " + digits(whole_at(c, "missions_completed")) +
            ".  Abandoned: " + digits(whole_at(c, "missions_abandoned")) + ".",
        "Focused minutes this week: " + digits(whole_at(c, "week_focused_minutes")) +
            ".  Distracted minutes: " + digits(whole_at(c, "week_distracted_minutes")) + ".",
        "Brain-dump items completed this week: " + digits(whole_at(c, "brain_dump_completed_week")) + ".",
        "",
        "Mission timeline (oldest first):",
    };
    std::vector<std::string> timeline;
    const json& history = member_or_null(c, "mission_history");
    if (history.is_array())
        for (std::size_t i = 0; i < history.size() && i < 14; ++i) {
            const json& m = history[i];
            const std::string goal = text_at(m, "main_goal");
            if (goal.empty()) continue;
            std::string status = text_at(m, "status");
            if (status.empty()) status = "active";
            std::string line = "  - " + get_str(m, "date") + ": " + goal + " [" + status + "]";
            const std::string why = text_at(m, "why");
            if (!why.empty())
                line += "  (why: " + (char_count(why) > 80 ? cut_chars(why, 80) + "..." : why) + ")";
            timeline.push_back(line);
        }
    if (timeline.empty()) timeline.push_back("  (no missions set this week)");
    out.insert(out.end(), timeline.begin(), timeline.end());
    std::vector<std::string> insights;
    const json& ins = member_or_null(c, "rhythm_insights");
    if (ins.is_array())
        for (std::size_t i = 0; i < ins.size() && i < 5; ++i)
            if (ins[i].is_string() && !trim(ins[i].get<std::string>()).empty())
                insights.push_back("  - " + trim(ins[i].get<std::string>()));
    if (!insights.empty()) {
        out.push_back("");
        out.push_back("Rhythm patterns Orvane already flagged this week:");
        out.insert(out.end(), insights.begin(), insights.end());
    }
    std::vector<std::string> rhythm;
    if (!text_at(c, "rhythm_peak_focus_label").empty())
        rhythm.push_back("Peak focus window: " + text_at(c, "rhythm_peak_focus_label"));
    if (!text_at(c, "rhythm_best_weekday").empty()) rhythm.push_back("Best weekday: " + text_at(c, "rhythm_best_weekday"));
    if (!text_at(c, "rhythm_drift_weekday").empty())
        rhythm.push_back("Drift-prone weekday: " + text_at(c, "rhythm_drift_weekday"));
    if (whole_at(c, "missions_set") != 0)
        rhythm.push_back("Mission completion rate (rhythm window): " +
                         percent(number_or(member_or_null(c, "rhythm_completion_rate"), 0.0)));
    if (!rhythm.empty()) {
        out.push_back("");
        out.insert(out.end(), rhythm.begin(), rhythm.end());
    }
    std::vector<std::string> open;
    const json& counts = member_or_null(c, "brain_dump_open_counts");
    if (counts.is_object())
        for (const auto& [category, count] : counts.items())
            if (whole(count) > 0) open.push_back("  - " + category + ": " + digits(whole(count)) + " open");
    if (!open.empty()) {
        out.push_back("");
        out.push_back("Open brain-dump items by category:");
        out.insert(out.end(), open.begin(), open.end());
    }
    std::vector<std::string> said;
    const json& msgs = member_or_null(c, "recent_user_messages");
    if (msgs.is_array())
        for (std::size_t i = msgs.size() > 4 ? msgs.size() - 4 : 0; i < msgs.size(); ++i) {
            if (!msgs[i].is_string()) continue;
            std::string m = trim(msgs[i].get<std::string>());
            if (m.empty()) continue;
            for (char& ch : m)
                if (ch == '\n') ch = ' ';
            if (char_count(m) > 140) m = cut_chars(m, 137) + "...";
            said.push_back("  - \"" + m + "\"");
        }
    if (!said.empty()) {
        out.push_back("");
        out.push_back("Recent things they said in chat:");
        out.insert(out.end(), said.begin(), said.end());
    }
    const auto memories = memory_lines(member_or_null(c, "memories"), 6);
    if (!memories.empty()) {
        out.push_back("");
        out.push_back("Things you already know about them:");
        out.insert(out.end(), memories.begin(), memories.end());
    }
    out.push_back("");
    out.push_back("## What to write");
    out.push_back("ONE conversational message, 4-8 sentences total.  Three moves, in this order:");
    out.push_back("1. One specific observation about the shape of the week: real missions in their exact phrasing, a "
                  "clean peak or drift weekday, completed against abandoned.  Translate it into what it means; don't "
                  "recite it.");
    out.push_back("2. One honest pattern, only if you can name it without guessing.  Otherwise skip this.");
    out.push_back("3. One small, concrete suggestion for the coming week, framed as an option.");
    out.push_back("");
    out.push_back("## Voice rules");
    bullets(out, {kNoEmoji, kDashRule, "A friend who has watched them for a week.",
                  "Use their EXACT mission phrasing.", "The shape of the week, not raw numbers.",
                  "Kind about a hard week, plainly glad about a good one.",
                  "No streak language and no comparison with weeks Orvane has no data for.",
                  "End on the suggestion or one soft question tied to it.  No pile of questions, no promises."});
    out.push_back("");
    out.push_back("## Output");
    out.push_back("Plain text only.  No JSON, no quotation marks around anything, no preamble.  Just the message.");
    return lines(out);
}

std::optional<std::string> ClaudeProvider::generate_weekly_retrospective(const json& context) {
    // The week's figures name no window: only fully local mode refuses.
    return own_request<std::string>(
        failure_log_of("generate_weekly_retrospective"), json{{"app", ""}, {"window_title", ""}}, MODEL_CHAT,
        kRetrospectiveTokens, [&] { return std::optional<std::string>(retrospective_prompt(context)); },
        quote_stripped);
}

// ------------------------------------------------------------- adaptations

std::string ClaudeProvider::adaptation_prompt(const json& c) {
    std::vector<std::string> out = {
        "You're tuning Orvane for a specific user.  Orvane's job is to keep them on-task without feeling like a nag.  "
        "Compare how they actually behave with the goals they've stated, and propose setting changes that fit them "
        "better.",
        "",
        "## Current settings (the tunable ones)",
    };
    std::vector<std::string> settings;
    const json& current = member_or_null(c, "current_settings");
    if (current.is_object())
        for (const auto& [key, value] : current.items())
            if (!value.is_null()) settings.push_back("  " + key + ": " + setting_text(value));
    if (settings.empty()) settings.push_back("  (none provided)");
    out.insert(out.end(), settings.begin(), settings.end());
    out.push_back("");
    out.push_back("## What they've told us about themselves");
    std::vector<std::string> profile;
    const json& p = member_or_null(c, "profile");
    for (auto [key, label] : {std::pair{"long_term_goals", "Long-term goals"},
                              std::pair{"common_distractions", "Common distractions"},
                              std::pair{"preferred_coaching_tone", "Preferred coaching tone"},
                              std::pair{"user_custom_instructions", "Custom instructions"}}) {
        const std::string v = profile_value(member_or_null(p, key));
        if (!v.empty()) profile.push_back(std::string("  ") + label + ": " + v);
    }
    if (profile.empty()) profile.push_back("  (no profile fields set)");
    out.insert(out.end(), profile.begin(), profile.end());
    out.push_back("");
    out.push_back("## Confirmed memories");
    auto memories = memory_lines(member_or_null(c, "memories"), 12);
    if (memories.empty()) memories.push_back("  (no memories on file)");
    out.insert(out.end(), memories.begin(), memories.end());
    const json& mission = member_or_null(c, "current_mission");
    const std::string today = mission.is_string() ? trim(mission.get<std::string>()) : std::string();
    if (!today.empty()) {
        out.push_back("");
        out.push_back("Today's mission: " + today);
    }
    out.push_back("");
    out.push_back("## Recent missions + outcomes (last week)");
    std::vector<std::string> missions;
    const json& recent = member_or_null(c, "recent_missions");
    if (recent.is_array())
        for (std::size_t i = recent.size() > 7 ? recent.size() - 7 : 0; i < recent.size(); ++i) {
            const std::string goal = text_at(recent[i], "main_goal");
            if (goal.empty()) continue;
            const json& s = member_or_null(recent[i], "stats");
            missions.push_back("  - " + get_str(recent[i], "date") + ": " + goal +
                               " (focused=" + digits(whole_at(s, "focused_minutes")) +
                               "m, distracted=" + digits(whole_at(s, "distracted_minutes")) +
                               "m, tasks_done=" + digits(whole_at(s, "tasks_completed")) + ")");
        }
    if (missions.empty()) missions.push_back("  (no recent missions)");
    out.insert(out.end(), missions.begin(), missions.end());
    out.push_back("");
    out.push_back("## Recent activity (last ~30 events)");
    auto activity = activity_lines(member_or_null(c, "recent_activity"), 30);
    if (activity.empty()) activity.push_back("  (no recent activity)");
    out.insert(out.end(), activity.begin(), activity.end());
    out.push_back("");
    out.push_back("## Your job");
    out.push_back("Propose 0 - 6 setting changes you genuinely think would help.  QUALITY OVER QUANTITY.  An empty "
                  "proposal list is a great answer when nothing's worth tuning.  Trust is destroyed by wrong "
                  "adaptations far faster than it's built by right ones.");
    out.push_back("");
    out.push_back("## Available actions (these match the existing chat DSL - do NOT invent new action names)");
    for (const char* form :
         {R"({"action": "set_setting", "key": "warn_after_minutes", "value": <int>})",
          R"({"action": "set_setting", "key": "hard_block_after_minutes", "value": <int>})",
          R"({"action": "set_setting", "key": "ai_sensitivity", "value": "low"|"medium"|"high"})",
          R"({"action": "add_blocked_app", "value": "process.exe"})",
          R"({"action": "remove_blocked_app", "value": "process.exe"})",
          R"({"action": "add_moderated_app", "value": "process.exe"})",
          R"({"action": "remove_moderated_app", "value": "process.exe"})",
          R"({"action": "add_blocked_website", "value": "example.com"})",
          R"({"action": "remove_blocked_website", "value": "example.com"})",
          R"({"action": "set_app_threshold", "app": "chrome.exe", "warn_min": <int>, "hard_min": <int>})",
          R"({"action": "set_chat_widget", "key": "checkin_interval_minutes", "value": <int>})"})
        out.push_back(form);
    out.push_back("");
    out.push_back("## Rules");
    bullets(out, {"Every proposal carries a `rationale`: one short, plain sentence written to the user that names the "
                  "specific behaviour you saw.",
                  "Every proposal carries a `confidence` of \"high\", \"medium\" or \"low\".  Use \"high\" only when "
                  "the evidence is unambiguous.",
                  "Never contradict what they wrote in their profile or custom instructions.",
                  "Never propose a change to a setting whose current value isn't shown above.",
                  "Be specific.  Not \"you get distracted a lot\" but \"you opened reddit during 4 of your last 5 "
                  "focus blocks\".",
                  "Also write a one-paragraph `summary` (about three sentences) of the week's pattern.  It is shown "
                  "at the top of the review card."});
    out.push_back("");
    out.push_back("## Output");
    out.push_back("ONLY valid JSON, no markdown fences.  Shape:");
    out.push_back(R"({"summary": "...", "proposals": [{"action": "set_setting", "key": "warn_after_minutes", "value": 7, "rationale": "...", "confidence": "medium"}]})");
    return lines(out);
}

std::optional<json> ClaudeProvider::read_adaptations(const std::string& answer) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    json proposals = json::array();
    const json& list = member_or_null(*parsed, "proposals");
    if (list.is_array())
        for (const auto& item : list) {
            if (!item.is_object() || !truthy(item.value("action", json()))) continue;
            const std::string rationale = text_at(item, "rationale");
            if (rationale.empty()) continue;
            const json conf = item.value("confidence", json());
            std::string level = "low";
            if (conf.is_string()) {
                level = QString::fromStdString(conf.get<std::string>()).toLower().toStdString();
                if (level != "high" && level != "medium" && level != "low") level = "low";
            } else if (!conf.is_null()) {
                // A confidence that is no text spoils the whole answer.
                throw std::invalid_argument("a proposal's confidence is not text");
            }
            json kept = item;
            kept.erase("rationale");
            kept.erase("confidence");
            kept["rationale"] = rationale;
            kept["confidence"] = level;
            proposals.push_back(std::move(kept));
        }
    return json{{"summary", text_at(*parsed, "summary")}, {"proposals", std::move(proposals)}};
}

std::optional<json> ClaudeProvider::propose_adaptations(const json& context) {
    return own_request<json>(
        failure_log_of("propose_adaptations"), context, MODEL_CHAT, kAdaptationTokens,
        [&] { return std::optional<std::string>(adaptation_prompt(context)); }, read_adaptations);
}

// ------------------------------------------------------ memory consolidation

std::optional<std::string> ClaudeProvider::consolidation_prompt(const json& c) {
    std::vector<std::string> memories;
    const json& list = member_or_null(c, "memories");
    if (list.is_array())
        for (const auto& m : list) {
            if (!m.is_object()) continue;
            const json id = m.value("id", json());
            const std::string content = text_at(m, "content");
            if (!truthy(id) || content.empty()) continue;
            auto field = [&](const char* key) {
                const json v = m.value(key, json());
                if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return std::string("?");
                return v.is_string() ? v.get<std::string>() : v.dump();
            };
            memories.push_back("  - id=\"" + (id.is_string() ? id.get<std::string>() : id.dump()) +
                               "\" type=" + field("type") + " confidence=" + field("confidence") +
                               " status=" + field("status") + ": \"" + content + "\"");
        }
    if (memories.empty()) return std::nullopt;
    std::vector<std::string> out = {
        "You maintain the long-term memory of a focus-companion app's user.  Keep it tight and current.",
        "",
        "Here are the memories on file right now:",
    };
    out.insert(out.end(), memories.begin(), memories.end());
    const json& mission = member_or_null(c, "current_mission");
    const std::string today = mission.is_string() ? trim(mission.get<std::string>()) : std::string();
    if (!today.empty()) {
        out.push_back("");
        out.push_back("Current daily mission: " + today);
    }
    const auto activity = activity_lines(member_or_null(c, "recent_activity"), 12);
    if (!activity.empty()) {
        out.push_back("");
        out.push_back("Recent activity (oldest \u2192 newest):");
        out.insert(out.end(), activity.begin(), activity.end());
    }
    out.push_back("");
    out.push_back("Produce a CONSOLIDATION PLAN with these operations:");
    bullets(out, {"merges: memories that say nearly the same thing.  Keep one id, drop the others, and write the best "
                  "new content.",
                  "retire: memories that are plainly stale, by id.",
                  "refresh: a better wording of a memory that is still true.",
                  "approve: inferred memories with enough supporting evidence to become confirmed."});
    out.push_back("");
    out.push_back("RULES:");
    bullets(out, {"Be CONSERVATIVE.  When in doubt, leave a memory alone.  Wrong consolidations destroy user trust "
                  "faster than helpful ones build it.",
                  "Never invent new memories - only operate on the listed ones.",
                  "Never propose anything that looks sensitive (passwords, bank info, medical, SSN).",
                  "When merging, KEEP the user_confirmed id over an inferred id if both exist.",
                  "Output ONLY valid JSON, no markdown fences."});
    out.push_back("");
    out.push_back("Format:");
    out.push_back(R"({"merges": [{"keep_id": "...", "drop_ids": ["..."], "new_content": "..."}], "retire": ["..."], "refresh": [{"id": "...", "new_content": "..."}], "approve": ["..."]})");
    out.push_back("Empty arrays are fine when there's nothing to do.");
    return lines(out);
}

std::optional<json> ClaudeProvider::read_consolidation(const std::string& answer) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    json plan = json::object();
    for (const char* key : {"merges", "retire", "refresh", "approve"}) {
        const json v = parsed->value(key, json());
        plan[key] = truthy(v) ? v : json::array();
    }
    return plan;
}

std::optional<json> ClaudeProvider::consolidate_memories(const json& context) {
    return own_request<json>(failure_log_of("consolidate_memories"), context, MODEL_CHAT, kConsolidationTokens,
                             [&] { return consolidation_prompt(context); }, read_consolidation);
}

}  // namespace orvane::ai
