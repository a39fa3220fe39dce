// The cloud provider's quick requests on the small model: the co-working
// lines and the grounding line, the mid-session suggestion, the typed reply
// on the nudge card, reminder detection, and the brain dump's category and
// topics.  Each answer is held to a strict shape before it leaves here.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ai/ai_engine.h"
#include "ai/answer_cleanup.h"
#include "ai/claude_prompt_parts.h"
#include "ai/claude_provider.h"
#include "ai/json_member.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/text.h"

namespace orvane::ai {

using namespace prompt_parts;

namespace {

constexpr int kOneLinerTokens = 350;
constexpr int kNudgeReplyTokens = 300;
constexpr int kReminderTokens = 400;
constexpr int kCategoryTokens = 300;
constexpr int kTopicsTokens = 1200;
constexpr const char* kCoworkFailure = "ClaudeProvider cowork prompt error: %s";

const json kBlankGate = json{{"app", ""}, {"window_title", ""}};

const char* const kVoiceBlock =
    "## Voice rules\n"
    "- No emojis, ever.  Words only.\n"
    "- NEVER use em-dashes (\u2014) or en-dashes (\u2013).  Hyphen-minus (-) only.  Restructure with a comma or period "
    "instead.\n"
    "- You're a friend pulling up the next chair, not a coach, a productivity app or an AI assistant.\n"
    "- No preamble, no greeting.  Open with the thing.\n"
    "- Use their exact intent phrasing back to them.  If they said 'the landing page hero', say the landing page "
    "hero, not 'your task'.\n"
    "- Plain conversational language.  No quotation marks around your output, no bullet markers.";
const char* const kOneSentenceOutput = "## Output\nPlain text only.  Just the one sentence.";

std::string text_or(const json& c, const char* key, const char* def) {
    const std::string v = text_at(c, key);
    return v.empty() ? std::string(def) : v;
}

long long whole_or(const json& c, const char* key, long long def) {
    const long long v = whole_at(c, key);
    return v == 0 ? def : v;
}

void add_memories(std::vector<std::string>& out, const json& c, std::size_t first_n) {
    const auto memories = memory_lines(member_or_null(c, "memories"), first_n);
    if (memories.empty()) return;
    out.push_back("Things you already know about them:");
    out.insert(out.end(), memories.begin(), memories.end());
}

// A number of a reply's field, or nothing when it cannot be read as one.
std::optional<double> number_of(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(trim(v.get<std::string>())).toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

}  // namespace

// ------------------------------------------------- co-working and grounding

std::optional<std::string> ClaudeProvider::one_liner(const std::string& prompt) {
    return own_request<std::string>(
        kCoworkFailure, kBlankGate, MODEL_NUDGE, kOneLinerTokens, [&] { return std::optional<std::string>(prompt); },
        [](const std::string& a) {
            const std::string s = strip_bullets(strip_quotes(a));
            return s.empty() ? std::nullopt : std::optional<std::string>(s);
        });
}

std::optional<std::string> ClaudeProvider::generate_cowork_intro(const json& c) {
    if (!gate_open(kBlankGate)) return std::nullopt;
    const std::string intent = text_or(c, "intent", "this thing");
    const std::string why = text_at(c, "mission_why");
    std::vector<std::string> out = {
        "The user is about to start a co-working session: Orvane sits with them as a quiet companion while they "
        "work.  Write ONE short sentence (12-22 words) that opens the session warmly and says you're here, without a "
        "fuss.",
        "",
        "What they're working on: " + intent,
        "Duration: " + digits(whole_or(c, "duration_minutes", 50)) + " minutes",
    };
    if (!why.empty()) out.push_back("Why it matters today (their words): " + why);
    add_memories(out, c, 4);
    out.insert(out.end(), {"", "## What to write",
                           "One sentence that acknowledges what they're working on in their exact phrasing and signals "
                           "you're with them for the block.  You may touch the why lightly; no lecture about meaning.",
                           "", "## What NOT to write", "- No pep-talk language.", "- No promises about outcomes.",
                           "- NO questions.  This is an opener, not a survey.", "- Don't mention the duration in minutes.",
                           "- No commands.", "", kVoiceBlock, "", kOneSentenceOutput});
    return one_liner(lines(out));
}

std::optional<std::string> ClaudeProvider::generate_cowork_checkin(const json& c) {
    if (!gate_open(kBlankGate)) return std::nullopt;
    std::vector<std::string> out = {
        "The user is midway through a co-working session with Orvane.  Write ONE very short sentence (8-16 words) "
        "that quietly marks the halfway point without interrupting, like a glance from the next desk.",
        "",
        "What they're working on: " + text_or(c, "intent", "this"),
        "Elapsed: " + digits(whole_at(c, "elapsed_minutes")) +
            " minutes.  Remaining: " + digits(whole_at(c, "remaining_minutes")) + " minutes.",
        "",
        "## What to write",
        "One warm, quiet, low-effort sentence.  A nod, not a demand for an update.",
        "",
        "## What NOT to write",
        "- No question that needs an answer.  A light how's-it-going is fine; a what-did-you-finish is not.",
        "- No encouragement phrases.",
        "- Don't mention the minutes left; the panel shows them.",
        "- No instructions.",
        "",
        kVoiceBlock,
        "",
        kOneSentenceOutput};
    return one_liner(lines(out));
}

std::optional<std::string> ClaudeProvider::generate_cowork_outro(const json& c) {
    if (!gate_open(kBlankGate)) return std::nullopt;
    const json completed = member_or_null(c, "completed");
    std::vector<std::string> out = {
        "The co-working session just ended.  Write ONE short sentence (10-22 words) that acknowledges the block.  "
        "Treat a full block and a short one the same way; no grading.",
        "",
        "What they were working on: " + text_or(c, "intent", "this block"),
        "Target duration: " + digits(whole_at(c, "duration_minutes")) + " minutes",
        "Actual time they stayed: " + digits(whole_at(c, "actual_minutes")) + " minutes",
        "Hit the full target: " + to_text(truthy(completed)),
        "",
        "## What to write",
        "- Use their exact phrasing for what they worked on.",
        "- If they hit the target, a light mention is fine.  If they ended early, that's fine too.",
        "- Mirror their effort, don't grade it.",
        "",
        "## What NOT to write",
        "- No numerical recap.",
        "- No judgement.",
        "- No question that demands next-step planning.",
        "- No promises about future sessions.",
        "",
        kVoiceBlock,
        "",
        kOneSentenceOutput};
    return one_liner(lines(out));
}

std::optional<std::string> ClaudeProvider::generate_grounding_message(const json& c) {
    if (!gate_open(kBlankGate)) return std::nullopt;
    const std::string overwhelm = text_at(c, "overwhelm_text");
    const std::string goal = text_at(c, "mission_goal");
    std::vector<std::string> out = {
        "The user just hit the calm-down button and is stepping away.  Write ONE short sentence (10-20 words) that "
        "acknowledges it and signals that things are covered while they're gone, the way a roommate says 'go, I'll "
        "watch the door'.",
        "",
        "They want quiet for the next " + digits(whole_or(c, "duration_minutes", 30)) + " minutes.",
    };
    if (!overwhelm.empty()) out.push_back("What they wrote about what's pulling at them: " + overwhelm);
    if (!goal.empty()) out.push_back("Today's mission (in the background): " + goal);
    add_memories(out, c, 3);
    out.insert(out.end(),
               {"", "## What to write",
                "One warm, matter-of-fact sentence.  You may gently refer to what they wrote, without trying to solve "
                "it.",
                "", "## What NOT to write", "- No advice.", "- No encouragement.",
                "- Don't mention the mission as a task to come back to.", "- No questions.",
                "- No clinical wellness language.", "", kVoiceBlock, "", kOneSentenceOutput});
    return one_liner(lines(out));
}

// ------------------------------------------------------ mid-session suggestion

std::string ClaudeProvider::suggestion_prompt(const json& c) {
    const std::string app = text_at(c, "current_app");
    const std::string goal = text_at(c, "mission_goal");
    const std::string why = text_at(c, "mission_why");
    std::vector<std::string> out = {
        "The user is in a co-working session and opted in to be offered a next-step suggestion, but only when "
        "something concrete is worth adding, not every few minutes.  Most of the time you should stay quiet.",
        "",
        "What they committed to for this block: " + text_or(c, "intent", "this"),
        "Elapsed: " + digits(whole_at(c, "elapsed_minutes")) +
            " min.  Remaining: " + digits(whole_at(c, "remaining_minutes")) + " min.",
        "Currently active app: " + (app.empty() ? std::string("(none captured)") : app),
        "Suggestions you've already posted this session: " + digits(whole_at(c, "suggestions_so_far")),
    };
    if (!goal.empty()) out.push_back("Today's broader mission: " + goal);
    if (!why.empty()) out.push_back("Why it matters today (their words): " + why);
    out.push_back("");
    out.push_back("Recent activity (last ~12 events):");
    auto activity = activity_lines(member_or_null(c, "recent_activity"), 12);
    if (activity.empty()) activity.push_back("  (no activity captured yet)");
    out.insert(out.end(), activity.begin(), activity.end());
    add_memories(out, c, 4);
    out.insert(out.end(),
               {"", "## When to speak vs. stay quiet", "Stay quiet when:",
                "- They're making steady progress on the intent.",
                "- All you'd say is a how's-it-going or a keep-at-it.",
                "- Your last suggestion was less than 8 minutes ago.",
                "- You don't have a concrete next step in mind.",
                "- They opened the app for the intent and are still in it.", "Speak up when:",
                "- They seem stuck: the same window for a long time without progress, or rapid switching that looks "
                "like indecision.",
                "- The activity points to a logical next sub-task.",
                "- A concrete tactic fits what they're doing right now.", "", "## What to write when you DO speak",
                "ONE sentence (12-22 words).  Concrete, actionable.  Like a friend on the next chair offering an "
                "option, referring to what they're actually doing.",
                "", "## Voice rules", "- No emojis, ever.  Words only.",
                "- NEVER use em-dashes (\u2014) or en-dashes (\u2013).  Hyphen-minus only.  Restructure with a comma or "
                "period instead.",
                "- Friend voice.  No 'you should', no encouragement phrases.",
                "- Use their exact intent phrasing.", "- No quotation marks, no bullet markers.",
                "- No questions that demand an answer.", "", "## Output",
                "If you have something genuinely useful to add, write the one sentence as plain text.  Otherwise reply "
                "with the literal token STAY_QUIET (uppercase, no other text).  Defaulting to STAY_QUIET is the right "
                "move most of the time - this is meant to be sparse."});
    if (truthy(member_or_null(c, "user_requested"))) {
        out.insert(out.end(), {"", "## Override: the user just clicked the 'I'm stuck' button",
                               "They are explicitly asking for help RIGHT NOW.  Do NOT reply STAY_QUIET.  Give them one "
                               "concrete, specific next step to get unstuck on their intent, following the voice rules "
                               "above."});
    }
    return lines(out);
}

std::optional<std::string> ClaudeProvider::read_suggestion(const std::string& answer) {
    if (trim(answer).empty()) return std::nullopt;
    static const QRegularExpression not_word(QStringLiteral("[^\\p{L}\\p{N}]"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression runs(QStringLiteral("_+"));
    QString norm = QString::fromStdString(answer).toUpper();
    norm.replace(not_word, QStringLiteral("_"));
    norm.replace(runs, QStringLiteral("_"));
    while (norm.startsWith(u'_')) norm.remove(0, 1);
    while (norm.endsWith(u'_')) norm.chop(1);
    if (norm.contains(QLatin1String("STAY_QUIET"))) return std::nullopt;
    for (const char* word : {"QUIET", "QUIETLY", "NOTHING", "PASS"})
        if (norm == QLatin1String(word)) return std::nullopt;
    const std::string s = strip_bullets(strip_quotes(answer));
    if (char_count(s) < 6) return std::nullopt;
    return s;
}

std::optional<std::string> ClaudeProvider::generate_cowork_suggestion(const json& c) {
    const json gate{{"app", text_at(c, "current_app")}, {"window_title", ""}};
    return own_request<std::string>(
        failure_log_of("generate_cowork_suggestion"), gate, MODEL_NUDGE, kOneLinerTokens,
        [&] { return std::optional<std::string>(suggestion_prompt(c)); }, read_suggestion);
}

// -------------------------------------------------------- nudge-card reply

std::optional<json> ClaudeProvider::read_nudge_reply(const std::string& answer) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json& r = *parsed;
    long long snooze = 5;
    if (r.contains("snooze_minutes"))
        if (const auto d = number_of(r["snooze_minutes"])) snooze = static_cast<long long>(std::trunc(*d));
    snooze = std::clamp<long long>(snooze, 0, 120);
    std::string scope = lower(text_at(r, "rule_scope"));
    if (scope != "none" && scope != "today" && scope != "permanent") scope = "none";
    const std::string pattern = cut_chars(lower(text_at(r, "rule_pattern")), 80);
    if (scope != "none" && pattern.empty()) scope = "none";
    return json{{"snooze_minutes", snooze},
                {"reasoning", cut_chars(text_at(r, "reasoning"), 120)},
                {"honors_mission", truthy(r.value("honors_mission", json(false)))},
                {"rule_scope", scope},
                {"rule_pattern", pattern},
                {"rule_rationale", cut_chars(text_at(r, "rule_rationale"), 120)}};
}

std::optional<json> ClaudeProvider::parse_nudge_response(const json& c) {
    const json gate{{"app", get_str(c, "app")}, {"window_title", get_str(c, "window_title")}};
    return own_request<json>(
        failure_log_of("parse_nudge_response"), gate, MODEL_NUDGE, kNudgeReplyTokens,
        [&]() -> std::optional<std::string> {
            const std::string reply = text_at(c, "text");
            if (reply.empty()) return std::nullopt;
            const std::string app = text_or(c, "app", "(unknown)");
            const std::string goal = text_at(c, "mission_goal");
            const std::string why = text_at(c, "mission_why");
            std::vector<std::string> out = {
                "The user got a moderated-app warning from Orvane while on " + app +
                    ".  Instead of tapping a preset button they typed a free reply.  Translate it into a structured "
                    "action.",
                "",
                "User's reply: " + py_quoted(reply),
            };
            if (!goal.empty()) out.push_back("Today's mission: " + goal);
            if (!why.empty()) out.push_back("Why it matters today: " + why);
            out.insert(
                out.end(),
                {"", "## Output", "Return ONE JSON object, no surrounding prose:",
                 R"({"snooze_minutes": <int>, "reasoning": "<short, what you inferred, under 80 chars>", "honors_mission": <true|false>, "rule_scope": "none"|"today"|"permanent", "rule_pattern": "<lower-cased app, site or keyword to allow>", "rule_rationale": "<one line, under 80 chars>"})",
                 "", "## Field rules",
                 "- snooze_minutes: how long to leave them alone in this app from now.  0 when they committed to "
                 "switching away now.  5-15 for a brief grace period.  15-60 for a real break or a task they named.  "
                 "At most 120; prefer 60 over anything that would silence Orvane for the day.",
                 "- reasoning: a short sentence in their voice.  Later nudges will see it as the activity note.",
                 "- honors_mission: true when the reply is plausibly on-task, false when it's a rationalisation.", "",
                 "## Rule learning (`rule_scope`, `rule_pattern`, `rule_rationale`)",
                 "- Capture a rule ONLY when the reply says Orvane misclassified legitimate work.",
                 "- \"none\" for snoozing, breaks and avoidance.  It's also the default when in doubt.",
                 "- \"today\" for work that is specific to today.  Prefer it over \"permanent\": it's easier to widen "
                 "later than to undo.",
                 "- \"permanent\" only with explicit always-language (\"always\", \"this is my job\").",
                 "- rule_pattern is short and lower-cased, e.g. \"figma\" or \"notion\".  When no clean pattern can "
                 "be had, the scope is \"none\" and the pattern empty.",
                 "- rule_rationale is one user-friendly line, empty when the scope is \"none\".", "", "## Tone",
                 "Interpret generously.  They took the time to type; trust them unless the text is obviously "
                 "avoidant."});
            return lines(out);
        },
        read_nudge_reply);
}

// --------------------------------------------------------------- reminders

std::optional<json> ClaudeProvider::read_reminder(const std::string& answer) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) {
        log::infof("detect_reminder: non-JSON or empty response (%d chars)", static_cast<int>(char_count(answer)));
        return std::nullopt;
    }
    const json& r = *parsed;
    const bool is_reminder = r.value("is_reminder", json(false)) == json(true);
    const std::string content = text_at(r, "content");
    const std::string fire_at = text_at(r, "fire_at_iso");
    log::infof("detect_reminder result: is_reminder=%s, message chars=%d, content chars=%d, has time=%s",
               to_text(is_reminder), static_cast<int>(char_count(answer)), static_cast<int>(char_count(content)),
               to_text(!fire_at.empty()));
    if (!is_reminder || content.empty() || fire_at.empty()) return std::nullopt;
    const double confidence = number_of(r.value("confidence", json())).value_or(0.0);
    if (confidence < 0.6) return std::nullopt;
    bool travel = r.value("is_travel_aware", json(false)) == json(true);
    std::string appointment;
    long long travel_minutes = 0, prep = 0;
    if (travel) {
        appointment = text_at(r, "appointment_at_iso");
        auto minutes = [&](const char* key) {
            const auto d = number_of(r.value(key, json()));
            return d ? std::max<long long>(0, static_cast<long long>(std::trunc(*d))) : 0LL;
        };
        travel_minutes = minutes("travel_minutes");
        prep = minutes("prep_buffer_minutes");
        if (appointment.empty() || travel_minutes == 0) {
            travel = false;
            appointment.clear();
            travel_minutes = prep = 0;
        }
    }
    return json{{"is_reminder", true},
                {"is_travel_aware", travel},
                {"content", content},
                {"fire_at_iso", fire_at},
                {"appointment_at_iso", appointment},
                {"travel_minutes", travel_minutes},
                {"prep_buffer_minutes", prep},
                {"confidence", confidence},
                {"interpretation", text_at(r, "interpretation")}};
}

std::optional<json> ClaudeProvider::detect_reminder(const json& c) {
    return own_request<json>(
        failure_log_of("detect_reminder"), kBlankGate, MODEL_NUDGE, kReminderTokens,
        [&]() -> std::optional<std::string> {
            const std::string text = text_at(c, "text");
            if (text.empty()) return std::nullopt;
            long long buffer = 5;
            const json stored = member_or_null(member_or_null(c, "settings"), "reminder_default_prep_buffer_minutes");
            try {
                if (!stored.is_null()) buffer = whole(stored);
            } catch (const std::exception&) {
                buffer = 5;
            }
            std::vector<std::string> out = {
                "Decide whether the following user text is asking to set a time-anchored reminder.  Output a single "
                "JSON object.",
                "",
                "Text: " + py_quoted(text),
                "Current local time (ISO 8601): " + text_at(c, "now_iso"),
                "Timezone: " + text_or(c, "tz", "local"),
                "The user's default prep buffer: " + digits(buffer) + " minutes",
                "",
                "## When it IS a reminder",
                "Any future-dated appointment, meeting or commitment counts, even without the words 'remind me', "
                "whenever a normal person would benefit from a reminder.  Examples:",
                "- \"remind me to call mum at 6pm\"",
                "- \"ping me at 3 to send the invoice\"",
                "- \"don't let me forget the standup at 9:30\"",
                "- \"4pm: submit the timesheet\"",
                "- \"remind me on friday to water the plants\"",
                "- \"dentist at 2pm tomorrow\" (implicit)",
                "- \"meeting with Sam at 11\" (implicit)",
                "- \"pick up the kids at 3:15\" (implicit)",
                "- \"flight on thursday at 7am\" (implicit)",
                "",
                "Travel-aware examples:",
                "- \"doctor at 3pm, it's a 20 minute drive\" (travel_minutes 20)",
                "- \"interview at 10, takes me 45 min to get there\" (travel_minutes 45)",
                "- \"gym class at 6, 15 minutes from home\" (travel_minutes 15: a distance from home is the travel "
                "time)",
                "- \"concert at 8pm, half an hour away\" (travel_minutes 30)",
                "",
                "## When it is NOT a reminder",
                "- Past tense (\"I called mum at 6\").",
                "- A time with no action (\"it's 5pm already\").",
                "- No specific time (\"I should call mum sometime\").",
                "- Generic notes that mention a time without an action to be done at that time.",
                "",
                "## Travel-aware reminders (the smart part)",
                "When the text has both an appointment or arrival time AND how long it takes to get there, compute "
                "the remind time backwards:",
                "fire_at = appointment_time MINUS travel_minutes MINUS prep_buffer_minutes",
                "Use the default prep buffer above unless the user states another.  Set is_travel_aware true and give "
                "appointment_at_iso, travel_minutes, prep_buffer_minutes and the computed fire_at_iso.",
                "",
                "## Output",
                "Return ONE JSON object, no surrounding prose:",
                "Regular reminder:",
                R"({"is_reminder": true, "is_travel_aware": false, "content": "<the short action, without the time>", "fire_at_iso": "YYYY-MM-DDTHH:MM:SS", "confidence": 0.0, "interpretation": "<one readable sentence>"})",
                "Travel-aware reminder:",
                R"({"is_reminder": true, "is_travel_aware": true, "content": "<the short action>", "fire_at_iso": "YYYY-MM-DDTHH:MM:SS", "appointment_at_iso": "YYYY-MM-DDTHH:MM:SS", "travel_minutes": 0, "prep_buffer_minutes": 0, "confidence": 0.0, "interpretation": "<one sentence spelling out the arithmetic>"})",
                "Not a reminder:",
                R"({"is_reminder": false})",
                "",
                "## Time resolution",
                "- Resolve relative times against the current local time.",
                "- \"this afternoon\" is 14:00 without other clues, \"tonight\" 20:00, \"this morning\" 09:00.",
                "- A bare time without a date is today when it is still ahead, else tomorrow.",
                "- A weekday is its next instance, at 09:00 unless a time is given.",
                "- An ambiguous time in a text that is not obviously a reminder means it is not a reminder.",
                "",
                "## Confidence",
                "- 0.9 and above: explicit phrasing.",
                "- 0.7 to 0.9: clear but indirect intent.",
                "- 0.5 to 0.7: could be.",
                "- Below 0.5: prefer not a reminder."};
            return lines(out);
        },
        read_reminder);
}

// ----------------------------------------------------- brain-dump category

std::optional<json> ClaudeProvider::read_category(const std::string& answer) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json cat = parsed->value("category", json());
    std::string category = "note";
    if (cat.is_string()) {
        category = lower(cat.get<std::string>());
        static const std::set<std::string> five = {"task", "reminder", "idea", "note", "question"};
        if (!five.count(category)) category = "note";
    } else if (!cat.is_null()) {
        throw std::invalid_argument("the category is not text");
    }
    const json extra = parsed->value("extra", json());
    return json{{"category", category}, {"extra", extra.is_object() ? extra : json::object()}};
}

std::optional<json> ClaudeProvider::categorize_brain_dump(const json& c) {
    return own_request<json>(
        failure_log_of("categorize_brain_dump"), c, MODEL_NUDGE, kCategoryTokens,
        [&]() -> std::optional<std::string> {
            const std::string text = text_at(c, "text");
            if (text.empty()) return std::nullopt;
            return lines({"Categorize this single captured thought from the user into ONE of five buckets:",
                          "  - task: an actionable thing they want to do",
                          "  - reminder: time-anchored, something to surface later",
                          "  - idea: a thought / concept worth keeping but no specific action",
                          "  - note: general observation / context worth remembering",
                          "  - question: something they're wondering about or want answered", "",
                          "For a reminder, also give the time anchor as natural-language text in extra.when.  For a "
                          "task of obvious size, give the estimated minutes in extra.estimated_minutes.  When the "
                          "category is ambiguous, note is the safe default.",
                          "", "Thought: " + text, "",
                          "Respond with ONLY a JSON object, no markdown: "
                          R"({"category": "task|reminder|idea|note|question", "extra": {}})"});
        },
        read_category);
}

// ------------------------------------------------------- brain-dump topics

std::string ClaudeProvider::clean_topic_name(const std::string& name) {
    static const QRegularExpression unwanted(QStringLiteral("[^\\w\\s'&-]"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString t = QString::fromStdString(trim(name));
    if (t.isEmpty()) return {};
    t.replace(unwanted, QStringLiteral(" "));
    const QStringList words = t.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > TOPIC_NAME_MAX_WORDS) return {};
    QStringList out;
    for (const QString& w : words) {
        const auto cps = w.toUcs4();
        bool later_upper = false;
        for (qsizetype i = 1; i < cps.size(); ++i) later_upper = later_upper || QChar::isUpper(cps[i]);
        if (QChar::isUpper(cps[0]) && later_upper) {
            out << w;
            continue;
        }
        char32_t first = QChar::toUpper(static_cast<char32_t>(cps[0]));
        out << QString::fromUcs4(&first, 1) + w.mid(QChar::requiresSurrogates(cps[0]) ? 2 : 1);
    }
    const QString joined = out.join(u' ');
    if (joined.toUcs4().size() > TOPIC_NAME_MAX_CHARS) return {};
    const QString folded = joined.toCaseFolded();
    for (const char* category : {"task", "reminder", "idea", "note", "question"})
        if (folded == QLatin1String(category)) return {};
    return joined.toStdString();
}

namespace {

// The captures and names a topic request sends: records with an id and a
// text, at most TOPIC_BATCH_MAX; non-blank names, at most TOPIC_SET_MAX.
struct TopicInputs {
    json items = json::array();
    std::vector<std::string> ids;
    json names = json::array();
    std::vector<std::string> name_list;
};

TopicInputs topic_inputs(const json& c) {
    TopicInputs in;
    const json& list = member_or_null(c, "items");
    if (list.is_array())
        for (const auto& it : list) {
            if (static_cast<int>(in.ids.size()) >= ClaudeProvider::TOPIC_BATCH_MAX) break;
            if (!it.is_object()) continue;
            const json id = it.value("id", json());
            const std::string id_text = trim(id.is_string() ? id.get<std::string>() : id.is_null() ? "" : id.dump());
            const std::string text = text_at(it, "text");
            if (id_text.empty() || text.empty()) continue;
            in.items.push_back({{"id", id_text}, {"text", text}});
            in.ids.push_back(id_text);
        }
    const json& topics = member_or_null(c, "topics");
    if (topics.is_array())
        for (const auto& t : topics) {
            if (static_cast<int>(in.name_list.size()) >= ClaudeProvider::TOPIC_SET_MAX) break;
            const std::string name = t.is_string() ? trim(t.get<std::string>()) : std::string();
            if (name.empty()) continue;
            in.names.push_back(name);
            in.name_list.push_back(name);
        }
    return in;
}

}  // namespace

std::optional<std::string> ClaudeProvider::topics_prompt(const json& c) {
    const TopicInputs in = topic_inputs(c);
    if (in.ids.empty()) return std::nullopt;
    const json& items = in.items;
    const json& names = in.names;
    return lines(
        {"Group these captured thoughts by what they are ABOUT and give each group a short topic name.", "",
         "A topic is one step above the category.  The category says what KIND of thing a capture is (task, reminder, "
         "idea, note, question); the topic says what it CONCERNS.  Good topic names: \"Orvane Marketing\", "
         "\"Health\", \"The Move\".",
         "", "Rules:",
         "- Reuse a name from topics_in_play whenever it fits. Only invent a name when nothing there is close.",
         "- At most " + digits(TOPIC_SET_MAX) +
             " distinct topics in play across everything, counting the ones already listed.",
         "- 1 to " + digits(TOPIC_NAME_MAX_WORDS) +
             " plain words, in the same language the capture is written in, Title Case, no punctuation and no emoji.",
         "- Never use a category word as a topic: task, reminder, idea, note, question.",
         "- Use an empty string when nothing fits. A capture with no topic is fine.", "",
         "topics_in_play: " + dump_spaced(names, false), "items: " + dump_spaced(items, false), "",
         "Respond with ONLY a JSON object, no markdown: "
         R"({"assignments": {"<id>": "<topic or empty string>"}, "topics": ["<every name you used>"]})"});
}

std::optional<json> ClaudeProvider::read_topics(const std::string& answer, const std::vector<std::string>& sent_ids,
                                                const std::vector<std::string>& in_play) {
    const auto parsed = extract_json(answer);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json assignments = parsed->value("assignments", json());
    if (!assignments.is_object()) return std::nullopt;
    const std::set<std::string> wanted(sent_ids.begin(), sent_ids.end());
    std::map<std::string, std::string> canonical;  // case-folded → spelling
    for (const auto& name : in_play)
        canonical.emplace(QString::fromStdString(name).toCaseFolded().toStdString(), name);
    int allowance = std::max(0, TOPIC_SET_MAX - static_cast<int>(canonical.size()));
    json out_assign = json::object();
    json used = json::array();
    for (const auto& [raw_id, raw_name] : assignments.items()) {
        const std::string id = trim(raw_id);
        if (!wanted.count(id) || out_assign.contains(id)) continue;
        const std::string name = clean_topic_name(raw_name.is_string() ? raw_name.get<std::string>() : std::string());
        if (name.empty()) continue;
        const std::string folded = QString::fromStdString(name).toCaseFolded().toStdString();
        std::string spelled;
        if (auto it = canonical.find(folded); it != canonical.end()) {
            spelled = it->second;
        } else {
            if (allowance <= 0) continue;
            canonical.emplace(folded, name);
            --allowance;
            spelled = name;
        }
        out_assign[id] = spelled;
        if (std::find(used.begin(), used.end(), json(spelled)) == used.end()) used.push_back(spelled);
    }
    if (out_assign.empty()) return std::nullopt;
    return json{{"assignments", std::move(out_assign)}, {"topics", std::move(used)}};
}

std::optional<json> ClaudeProvider::assign_brain_dump_topics(const json& c) {
    const TopicInputs in = topic_inputs(c);
    return own_request<json>(
        failure_log_of("assign_brain_dump_topics"), c, MODEL_NUDGE, kTopicsTokens, [&] { return topics_prompt(c); },
        [&](const std::string& a) { return read_topics(a, in.ids, in.name_list); });
}

}  // namespace orvane::ai
