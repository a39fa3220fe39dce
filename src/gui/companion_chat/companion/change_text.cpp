#include "gui/companion_chat/companion/change_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "ai/change_words.h"
#include "ai/companion_rules.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "data/task_match.h"
#include "data/triggered_nudges.h"
#include "gui/companion_chat/companion/seams.h"
#include "monitor/block_modes.h"

namespace orvane::gui::companion {

namespace {

namespace cr = companion_rules;

std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

const json& field(const json& change, const char* key) {
    static const json none;
    if (!change.is_object()) return none;
    const auto it = change.find(key);
    return it == change.end() ? none : *it;
}

// A field as the person would read it: a text as it is, a number as its
// digits, anything else empty.
std::string text_of(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    return {};
}

// The first of the fields that has a non-empty text, trimmed.
std::string first_text(const json& change, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const std::string t = trim(text_of(field(change, k)));
        if (!t.empty()) return t;
    }
    return {};
}

bool given(const json& v) { return !v.is_null() && !(v.is_string() && trim(v.get<std::string>()).empty()); }

long long count_of(const json& change, const char* key) {
    const json& v = field(change, key);
    return v.is_number() ? static_cast<long long>(v.get<double>()) : 0;
}

bool flag_of(const json& change, const char* key) {
    const json& v = field(change, key);
    return v.is_boolean() && v.get<bool>();
}

json one(json change) { return json::array({std::move(change)}); }

// The list setting an add or remove action names, or null.
const settings::Setting<json>* list_of(std::string_view action) {
    if (action.ends_with("blocked_app")) return &settings::apps_blocked;
    if (action.ends_with("moderated_app")) return &settings::apps_moderated;
    if (action.ends_with("blocked_website")) return &settings::websites_blocked;
    if (action.ends_with("moderated_website")) return &settings::websites_moderated;
    return nullptr;
}

bool is_list_add(std::string_view a) {
    return a == "add_blocked_app" || a == "add_blocked_website" || a == "add_moderated_app" ||
           a == "add_moderated_website";
}
bool is_list_remove(std::string_view a) {
    return a == "remove_blocked_app" || a == "remove_blocked_website" || a == "remove_moderated_app" ||
           a == "remove_moderated_website";
}

bool on_list(const json& list, const std::string& name) {
    if (!list.is_array() || name.empty()) return false;
    for (const json& e : list)
        if (e.is_string() && cr::same_rule_name(e.get<std::string>(), name)) return true;
    return false;
}

std::optional<std::string> category_key(const json& change) {
    return cr::resolve_category(json(first_text(change, {"value", "category", "key"})));
}

bool category_blocked(const ConfigManager& config, const std::string& key) {
    const json list = settings::categories_blocked.get(config);
    if (!list.is_array()) return false;
    for (const json& e : list)
        if (e.is_string() && cr::resolve_category(e).value_or(e.get<std::string>()) == key) return true;
    return false;
}

std::string task_phrase(const json& change) { return first_text(change, {"match", "value", "title"}); }

json undo_before(const UndoSources& from, const json& change, UndoPlan& plan) {
    const ConfigManager& config = *from.config;
    const std::string action = trim(text_of(field(change, "action")));
    const std::string v = text_of(field(change, "value"));
    if (action == "set_setting") {
        const std::string key = trim(text_of(field(change, "key")));
        if (key.empty() || !safe_settings::is_ai_settable(key)) return json::array();
        const json present = config.get({"settings", key}, json());
        if (present.is_null() || present == field(change, "value")) return json::array();
        return one({{"action", "set_setting"}, {"key", key}, {"value", present}});
    }
    if (is_list_add(action)) {
        if (const auto* list = list_of(action)) plan.was_present = on_list(list->get(config), trim(v));
        return json::array();  // settled after the handler, from the value it saved
    }
    if (action == "block_category" || action == "unblock_category") {
        const auto key = category_key(change);
        plan.was_present = key && category_blocked(config, *key);
        return json::array();
    }
    if (action == "let_go_tasks") {
        if (!from.task_log) return json::array();
        json items = json::array();
        for (const json& e : from.task_log->unfinished_earlier()) items.push_back(e);
        json ids = json::array();
        for (const json& e : matching(task_phrase(change), items))
            if (e.contains("id")) ids.push_back(e["id"]);
        if (ids.empty()) return json::array();
        return one({{"action", "undo_let_go_tasks"}, {"ids", ids}});
    }
    if (action == "remove_tasks") {
        if (!from.missions) return json::array();
        const auto day = from.missions->today_mission();
        if (!day) return json::array();
        const std::string phrase = task_phrase(change);
        json tasks = json::array();
        for (std::size_t i = 0; i < day->tasks.size(); ++i) {
            const Task& t = day->tasks[i];
            if (is_open(t) && matches(phrase, t.title))
                tasks.push_back({{"index", static_cast<long long>(i)}, {"task", t.to_json()}});
        }
        if (tasks.empty()) return json::array();
        return one({{"action", "restore_tasks"}, {"tasks", tasks}});
    }
    if (action == "pause_monitoring") return one({{"action", "resume_monitoring"}});
    if (action == "set_rule_window" || action == "clear_rule_window") {
        json w = cr::window_inverse(config, change);
        return w.is_array() ? w : json::array();
    }
    if (action == "set_app_threshold") {
        const std::string app = lower(trim(text_of(field(change, "app"))));
        if (app.empty()) return json::array();
        const json thresholds = settings::apps_thresholds.get(config);
        if (thresholds.is_object())
            if (const auto it = thresholds.find(app); it != thresholds.end() && it->is_object())
                return one({{"action", "set_app_threshold"},
                            {"app", app},
                            {"warn_min", it->value("warn_min", json())},
                            {"hard_min", it->value("hard_min", json())}});
        return one({{"action", "clear_app_threshold"}, {"app", app}});
    }
    return json::array();
}

}  // namespace

// ------------------------------------------------------------ vocabulary

const std::vector<std::string>& ACTIONS() {
    static const std::vector<std::string> a = {
        "add_blocked_app", "add_moderated_app", "add_blocked_website", "add_moderated_website",
        "remove_blocked_app", "remove_moderated_app", "remove_blocked_website", "remove_moderated_website",
        "block_category", "unblock_category", "set_fullscreen_only", "clear_fullscreen_only",
        "set_app_threshold", "clear_app_threshold", "hold_block", "release_block_hold",
        "add_schedule", "remove_schedule", "set_rule_window", "clear_rule_window",
        "add_triggered_nudge", "clear_triggered_nudges", "set_setting", "set_palette",
        "set_theme", "set_chat_widget", "quiet_category", "unquiet_category",
        "clear_quiet", "add_task", "complete_task", "remove_task",
        "update_main_goal", "let_go_tasks", "remove_tasks", "undo_let_go_tasks",
        "restore_tasks", "pause_monitoring", "resume_monitoring", "set_reminder",
        "log_win", "apply_focus_profile", "start_cowork", "start_away",
        "end_away", "start_wind_down", "snooze_wind_down", "cancel_wind_down",
        "start_time_blocks", "skip_time_block", "cancel_time_blocks", "add_goal",
        "add_learning_card", "add_learning_deck", "delete_learning_deck", "send_browser_nudge"};
    return a;
}

bool in_vocabulary(std::string_view action) {
    const auto& a = ACTIONS();
    return std::find(a.begin(), a.end(), action) != a.end();
}

const std::set<std::string, std::less<>>& ACTING_ACTIONS() {
    static const std::set<std::string, std::less<>> s = {
        "log_win", "add_goal", "add_task", "hold_block", "remove_task", "add_schedule", "set_reminder",
        "start_cowork", "complete_task", "block_category", "add_blocked_app", "remove_schedule",
        "set_rule_window", "pause_monitoring", "unblock_category", "update_main_goal", "add_moderated_app",
        "clear_rule_window", "resume_monitoring", "set_app_threshold", "release_block_hold", "remove_blocked_app",
        "add_blocked_website", "add_triggered_nudge", "apply_focus_profile", "clear_app_threshold",
        "remove_moderated_app", "add_moderated_website", "clear_triggered_nudges", "remove_blocked_website",
        "remove_moderated_website"};
    return s;
}

std::string action_words(std::string_view action) {
    std::string s = lower(action);
    std::replace(s.begin(), s.end(), '_', ' ');
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// ------------------------------------------------------------ undo

UndoPlan invert_ai_change(const UndoSources& from, const json& change) {
    UndoPlan plan;
    if (!from.config || !change.is_object()) return plan;
    try {
        plan.undo = undo_before(from, change, plan);
    } catch (...) {
        log_caught("change undo: before");
        plan = UndoPlan{};
    }
    return plan;
}

json settle_undo(const UndoSources& from, const json& change, const UndoPlan& plan) {
    if (!from.config || !change.is_object()) return json::array();
    try {
        const ConfigManager& config = *from.config;
        const std::string action = trim(text_of(field(change, "action")));
        const std::string v = trim(text_of(field(change, "value")));
        if (is_list_add(action)) {
            // Only what this change put on the list comes off again.
            const auto* list = list_of(action);
            if (v.empty() || plan.was_present.value_or(true) || !list || !on_list(list->get(config), v))
                return json::array();
            return one({{"action", "remove_" + action.substr(4)}, {"value", v}});
        }
        if (is_list_remove(action)) {
            if (v.empty() || count_of(change, change_keys::REMOVED) <= 0) return json::array();
            return one({{"action", "add_" + action.substr(7)}, {"value", v}});
        }
        if (action == "block_category" || action == "unblock_category") {
            const bool block = action == "block_category";
            const auto key = category_key(change);
            if (!key || plan.was_present.value_or(block) == block || category_blocked(config, *key) != block)
                return json::array();
            return one({{"action", block ? "unblock_category" : "block_category"},
                        {"key", first_text(change, {"key", "value", "category"})}});
        }
        if (action == "add_task") {
            const std::string id = trim(text_of(field(change, change_keys::TASK_ID)));
            if (id.empty()) return json::array();
            json undo = {{"action", "remove_task"}, {"id", id}};
            const std::string title = first_text(change, {"title", "value"});
            if (!title.empty()) undo["title"] = title;
            return one(std::move(undo));
        }
        if (action == "hold_block") {
            const std::string app = first_text(change, {"app", "value"});
            if (app.empty() || count_of(change, change_keys::HOLD_MINUTES) <= 0) return json::array();
            return one({{"action", "release_block_hold"}, {"app", app}});
        }
        return plan.undo.is_array() ? plan.undo : json::array();
    } catch (...) {
        log_caught("change undo: after");
        return json::array();
    }
}

// ------------------------------------------------------------ sentences

std::string summarize_ai_change(const ConfigManager* config, const json& change) {
    if (!change.is_object()) return {};
    const std::string action = trim(text_of(field(change, "action")));
    if (action.empty()) return {};
    const std::string v = text_of(field(change, "value"));
    if (action == "set_setting") {
        const std::string key = trim(text_of(field(change, "key")));
        const json& value = field(change, "value");
        if (key.empty() || value.is_null() || !safe_settings::is_ai_settable(key)) return {};
        if (key == "default_show_as") return triggered_nudges::default_label(value, true);
        std::string spoken = key;
        std::replace(spoken.begin(), spoken.end(), '_', ' ');
        return "Set " + spoken + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    if (action == "add_blocked_app" || action == "add_blocked_website") {
        std::string s = change_words::rule_change(change, config);
        const std::string where = text_of(field(change, change_keys::PART_WHERE));
        if (!where.empty() && !s.empty()) s = s.substr(0, s.size() - 1) + ", " + where + ".";
        return s;
    }
    if (action == "add_moderated_app" || action == "add_moderated_website" || is_list_remove(action) ||
        action == "set_app_threshold" || action == "clear_app_threshold" || action == "set_fullscreen_only" ||
        action == "clear_fullscreen_only")
        return change_words::rule_change(change, config);
    if (action == "block_category") return "Blocked category: " + first_text(change, {"value", "category", "key"});
    if (action == "unblock_category") return "Unblocked category: " + first_text(change, {"value", "category", "key"});
    if (action == "add_task") return "Added task: " + first_text(change, {"title", "value"});
    if (action == "complete_task") return "Completed task: " + first_text(change, {"title", "value"});
    if (action == "remove_task") return "Removed task: " + first_text(change, {"title", "value"});
    if (action == "let_go_tasks" || action == "remove_tasks") {
        const long long n = count_of(change, change_keys::CLEARED);
        std::string phrase = trim(text_of(field(change, change_keys::PHRASE)));
        if (phrase.empty()) phrase = first_text(change, {"match", "value"});
        const std::string tasks = n == 1 ? "task" : "tasks";
        const std::string say = n == 1 ? "says" : "say";
        if (action == "let_go_tasks")
            return "Let go of " + std::to_string(n) + " " + tasks + " from earlier days that " + say + " \"" + phrase +
                   "\"";
        return "Removed " + std::to_string(n) + " " + tasks + " that " + say + " \"" + phrase + "\" from today's list";
    }
    if (action == "undo_let_go_tasks" || action == "restore_tasks") return "Put back the tasks that were cleared";
    if (action == "update_main_goal") return "Set today's goal: " + first_text(change, {"goal", "value"});
    if (action == "pause_monitoring") {
        std::string m = text_of(field(change, "minutes"));
        if (!given(field(change, "minutes"))) m = text_of(field(change, "value"));
        return "Paused nudges" + (trim(m).empty() ? std::string() : " for " + trim(m) + " min");
    }
    if (action == "resume_monitoring") return "Resumed nudges";
    if (action == "add_triggered_nudge") {
        std::string kind = text_of(field(change, change_keys::SHOW_AS));
        if (kind.empty() && config) kind = triggered_nudges::show_as_for_change(change, *config);
        if (kind.empty()) kind = triggered_nudges::DEFAULT_SHOW_AS;
        return triggered_nudges::label(change, kind, "you");
    }
    if (action == "clear_triggered_nudges") return "Cleared your notifications and nudges on apps and sites";
    if (action == "add_schedule") {
        const json& s = field(change, "schedule");
        std::string name = s.is_object() ? trim(text_of(s.value("name", json()))) : std::string();
        return "Added the schedule " + (name.empty() ? std::string("Unnamed") : name);
    }
    if (action == "remove_schedule") return "Removed the schedule " + first_text(change, {"name", "value"});
    if (action == "set_rule_window" || action == "clear_rule_window") return cr::window_label(change, true);
    if (action == "hold_block") {
        const long long m = count_of(change, change_keys::HOLD_MINUTES);
        if (m <= 0) return {};
        return block_modes::hold_confirmation(block_modes::display_name(first_text(change, {"app", "value"})),
                                              static_cast<int>(m));
    }
    if (action == "release_block_hold") {
        if (!flag_of(change, change_keys::HOLD_RELEASED)) return {};
        return "Blocks are back on for " + block_modes::display_name(first_text(change, {"app", "value"}));
    }
    if (action == "set_reminder") return "Set reminder: " + first_text(change, {"content", "text", "value"});
    if (action == "log_win") return "Logged win: " + first_text(change, {"text", "value", "content"});
    if (action == "apply_focus_profile") return "Applied focus profile: " + first_text(change, {"name", "value"});
    if (action == "start_cowork") return "Started co-working: " + first_text(change, {"intent", "value", "content"});
    if (action == "add_goal") {
        std::string s = "Added goal: " + first_text(change, {"title", "value"});
        const std::string horizon = trim(text_of(field(change, "horizon")));
        if (!horizon.empty()) s += " (" + horizon + ")";
        return s;
    }
    if (action == "add_learning_card") {
        const std::string deck = trim(text_of(field(change, "deck")));
        return "Added a flashcard" + (deck.empty() ? std::string() : " to " + deck);
    }
    if (action == "add_learning_deck") return "Created deck: " + first_text(change, {"deck", "value"});
    if (action == "delete_learning_deck") return "Deleted deck: " + first_text(change, {"deck", "value"});
    if (action == "send_browser_nudge") {
        const std::string browser = trim(text_of(field(change, change_keys::BROWSER_SENT)));
        return browser.empty() ? std::string() : "Sent a message to " + browser;
    }
    if (action == "set_palette") return "Changed the accent color to " + trim(v);
    if (action == "set_theme") return "Switched theme to " + trim(v);
    if (action == "quiet_category") {
        std::string s = "Quieted " + first_text(change, {"category", "value"});
        const std::string m = trim(text_of(field(change, "minutes")));
        if (!m.empty()) s += " for " + m + " min";
        return s;
    }
    if (action == "unquiet_category") return "Turned " + first_text(change, {"category", "value"}) + " back on";
    if (action == "clear_quiet") return "Turned every kind of pop-up back on";
    if (action == "set_chat_widget") {
        // Written by outside input like any setting, so it is logged too.
        const std::string key = trim(text_of(field(change, "key")));
        const json& value = field(change, "value");
        if (key.empty() || value.is_null()) return {};
        std::string spoken = key;
        std::replace(spoken.begin(), spoken.end(), '_', ' ');
        return "Set companion window " + spoken + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    return action_words(action);
}

QString confirmation_text(const std::vector<std::string>& notes) {
    QStringList kept;
    for (const std::string& n : notes)
        if (!trim(n).empty()) kept << QString::fromStdString(n);
    if (kept.isEmpty()) return {};
    QString text;
    if (kept.size() == 1) {
        text = QStringLiteral("\u2713 ") + kept.front();
    } else {
        text = QStringLiteral("\u2713 Done: ") + kept.mid(0, 3).join(QStringLiteral("; "));
        if (kept.size() > 3) text += QStringLiteral("  +%1 more").arg(kept.size() - 3);
    }
    return text.left(180);
}

QString missed_text(const std::vector<std::string>& missed) {
    QStringList kept;
    for (const std::string& m : missed)
        if (!trim(m).empty()) kept << QString::fromStdString(m);
    if (kept.isEmpty()) return {};
    const QString text = kept.size() == 1 ? kept.front()
                                          : QStringLiteral("%1 changes didn't land. ").arg(kept.size()) + kept.front();
    return text.left(220);
}

// ------------------------------------------------------------ quiet kinds

std::optional<std::string> resolve_quiet_category(const json& word) {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> kWords = {
        {"nudges", {"nudges", "nudge", "focus_nudges", "focus", "focus_nudge"}},
        {"reminders", {"reminders", "reminder"}},
        {"self_care", {"self_care", "selfcare", "self_care_breaks", "breaks", "break", "posture", "hydration"}},
        {"learning", {"learning", "learning_popups", "flashcards", "flashcard", "cards"}},
        {"proactive", {"proactive", "suggestions", "suggestion", "gentle_suggestions", "checkins", "check_ins",
                       "check_in", "checkin"}}};
    std::string w = lower(trim(text_of(word)));
    for (char& c : w)
        if (c == ' ' || c == '-') c = '_';
    if (w.empty()) return std::nullopt;
    for (const auto& [kind, words] : kWords)
        for (const char* x : words)
            if (w == x) return std::string(kind);
    for (const auto& [kind, words] : kWords)
        if (w == kind) return w;
    return std::nullopt;
}

// ------------------------------------------------------------ pauses

namespace {

// A text that is one number ("30", " 1.5 ").
std::optional<double> whole_text_number(const std::string& s) {
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    const QString q = QString::fromStdString(s);
    if (!re.match(q).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = q.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

long long cut(double d) {
    if (!std::isfinite(d)) return 0;
    return static_cast<long long>(std::trunc(std::clamp(d, -1e9, 1e9)));
}

}  // namespace

int parse_pause_minutes(const json& change) {
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)?"));
    for (const char* key : {"minutes", "duration_minutes", "duration", "value"}) {
        const json& v = field(change, key);
        if (v.is_null()) continue;
        long long m = 0;
        if (v.is_number() && !v.is_boolean()) {
            m = cut(v.get<double>());
        } else if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (const auto d = whole_text_number(s)) {
                m = cut(*d);
            } else {
                const auto found = number.match(QString::fromStdString(s));
                if (!found.hasMatch()) continue;
                double d2 = found.captured(0).toDouble();
                const std::string low = lower(s);
                if (low.find("hour") != std::string::npos || low.find(" h") != std::string::npos) d2 *= 60;
                m = cut(d2);
            }
        } else {
            continue;
        }
        if (m > 0) return static_cast<int>(std::min<long long>(m, kLongestPauseMinutes));
    }
    return 0;
}

namespace {

// A phrase as a whole-word pattern; its blanks stand for any run of white
// space.  A phrase ending in a blank keeps that blank.
QString phrase_pattern(const char* phrase) {
    const QString p = QString::fromUtf8(phrase);
    const bool open_end = p.endsWith(QLatin1Char(' '));
    QStringList parts;
    for (const QString& w : p.split(QLatin1Char(' '), Qt::SkipEmptyParts)) parts << QRegularExpression::escape(w);
    QString out = QStringLiteral("\\b") + parts.join(QStringLiteral("\\s+"));
    out += open_end ? QStringLiteral("\\s") : QStringLiteral("\\b");
    return out;
}

bool any_phrase(const QString& text, std::initializer_list<const char*> phrases) {
    QStringList alts;
    for (const char* p : phrases) alts << phrase_pattern(p);
    const QRegularExpression re(QStringLiteral("(?:") + alts.join(QLatin1Char('|')) + QLatin1Char(')'));
    return re.match(text).hasMatch();
}

}  // namespace

PauseIntent detect_pause_intent_from_reply(std::string_view reply) {
    const QString text = QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size())).toLower();
    if (text.trimmed().isEmpty()) return {};
    static const QRegularExpression resume_nudges(QStringLiteral("\\bnudges?\\s+(?:are\\s+)?(?:on|active|back)\\b"));
    if (any_phrase(text, {"unpaused", "unpausing", "unpause", "un-pause", "resume", "resumed", "resuming", "back on"}) ||
        resume_nudges.match(text).hasMatch())
        return {};
    if (!any_phrase(text, {"paused", "pausing", "pause monitoring", "on a break", "taking a break", "i'll stop",
                           "ill stop", "stopping the nudge", "stopping the nudges", "stopped the nudge",
                           "stopped the nudges", "muting the nudge", "muting the nudges", "muted the nudge",
                           "muted the nudges", "minute break", "min break", "hour break", "hr break", "half an hour",
                           "half-hour", "halfhour", "lunch break", "coffee break", "stepping away"}))
        return {};
    for (const char* refusal : {"i won't pause", "i will not pause", "i can't pause", "i cannot pause",
                                "i don't think i should pause"})
        if (text.contains(QString::fromUtf8(refusal))) return {};
    if (any_phrase(text.left(120), {"you're still on", "you are still on", "you're on", "you are on", "you're in",
                                    "you are in", "i can see", "i see ", "looks like you're", "appears to be",
                                    "the screen shows", "your screen shows"}))
        return {};
    static const QRegularExpression hours(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(?:hours|hour|hrs|hr|h)\\b"));
    static const QRegularExpression minutes(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(?:minutes|minute|mins|min|m)\\b"));
    long long m = 0;
    if (const auto h = hours.match(text); h.hasMatch()) m = cut(h.captured(1).toDouble() * 60);
    else if (const auto mm = minutes.match(text); mm.hasMatch()) m = cut(mm.captured(1).toDouble());
    else if (any_phrase(text, {"half an hour", "half hour"})) m = 30;
    else if (any_phrase(text, {"an hour", "a hour"})) m = 60;
    if (m <= 0) m = 60;
    return {true, static_cast<int>(std::min<long long>(m, kLongestPauseMinutes)), ""};
}

}  // namespace orvane::gui::companion
