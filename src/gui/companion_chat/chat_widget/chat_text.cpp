#include "gui/companion_chat/chat_widget/chat_text.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "agent/browser_message.h"
#include "ai/change_words.h"
#include "ai/companion_rules.h"
#include "ai/safe_settings.h"
#include "core/config_manager.h"
#include "core/rule_words.h"
#include "core/text.h"
#include "core/time_text.h"
#include "data/task_match.h"
#include "data/triggered_nudges.h"
#include "gui/companion_chat/chat_widget/chat_helpers.h"
#include "gui/companion_chat/companion/change_text.h"

namespace orvane::gui::chat {

namespace {

const json& field(const json& change, const char* key) {
    static const json none;
    if (!change.is_object()) return none;
    const auto it = change.find(key);
    return it == change.end() ? none : *it;
}

bool is_set(const json& v) { return !v.is_null() && !(v.is_string() && v.get<std::string>().empty()); }

// The first of the fields that is set, as text.
std::string first_of(const json& change, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (is_set(field(change, k))) return value_text(field(change, k));
    return {};
}

std::string spoken_key(const json& change) {
    std::string key = value_text(field(change, "key"));
    std::replace(key.begin(), key.end(), '_', ' ');
    return key;
}

// Cut to n characters (not bytes).
std::string first_chars(const std::string& s, int n) { return qs(s).left(n).toStdString(); }

std::string schedule_days(const json& days) {
    std::string out;
    if (!days.is_array()) return out;
    for (const json& d : days) {
        QString w = qs(value_text(d)).left(3);
        if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1).toLower();
        out += (out.empty() ? "" : ", ") + w.toStdString();
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------ conversation

std::vector<std::string> backend_fragments(const std::string& backend_url) {
    const std::string host = to_lower_ascii(QUrl(qs(trim(backend_url))).host().toStdString());
    if (host.empty()) return {};
    const auto dot = host.find('.');
    if (dot == std::string::npos) return {host};
    const std::string first = host.substr(0, dot), rest = host.substr(dot + 1);
    return {first, rest.find('.') != std::string::npos ? rest : host};
}

QString humanize_error(const QString& error, const std::string& backend_url) {
    const std::string low = error.trimmed().toLower().toStdString();
    if (low.empty()) return QString::fromUtf8(kErrEmpty);
    // The backend's own host in a failure names an outage of ours.
    std::vector<std::string> backend{"upstream_unreachable", "bad gateway", "service unavailable", "upstream_error",
                                     "502", "503", "504"};
    for (const std::string& f : backend_fragments(backend_url)) backend.push_back(f);
    const QString credits = QStringLiteral("Anthropic says your account is out of credits.  Top up at ") +
                            QString::fromLatin1(kBillingConsole) + QStringLiteral(" and try again.");
    const std::vector<std::pair<std::vector<std::string>, QString>> rows = {
        {{"no api key"}, QString::fromUtf8(kErrNoKey)},
        {{"sign in to orvane"}, QString::fromUtf8(kErrSignIn)},
        {backend, QString::fromUtf8(kErrBackend)},
        {{"invalid_api_key", "invalid x-api-key", "authentication"}, QString::fromUtf8(kErrAuth)},
        {{"overloaded", "rate limit", "429"}, QString::fromUtf8(kErrOverloaded)},
        {{"name or service not known", "connection error", "getaddrinfo failed", "max retries"},
         QString::fromUtf8(kErrOffline)},
        {{"credit balance", "billing"}, credits},
    };
    for (const auto& [markers, sentence] : rows)
        for (const std::string& m : markers)
            if (!m.empty() && low.find(m) != std::string::npos) return sentence;
    return QString::fromUtf8(kErrOther);
}

QString format_timestamp(double ts, bool absolute) {
    if (!std::isfinite(ts) || ts < 0 || ts > 253402300799.0) return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ts * 1000.0)).toLocalTime();
    if (!at.isValid()) return {};
    const QString time = QString::fromStdString(clock_time(at.time()));
    if (!absolute) return time;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(at.date(), QStringLiteral("ddd MMM d, ")) + time;
}

QString quote_into(const QString& text, const QString& before) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return before;
    QString line = t.section(QLatin1Char('\n'), 0, 0);
    if (line.size() > 160) line = line.left(157) + QStringLiteral("\u2026");
    return QStringLiteral("> ") + line + QStringLiteral("\n\n") + before;
}

// ------------------------------------------------------------------ changes

QString applied_chip_text(bool ok, const QStringList& missed, const json& changes) {
    if (!ok) return QString::fromUtf8(kChipFailed);
    if (missed.isEmpty()) return QString::fromUtf8(kChipApplied);
    const qsizetype n = changes.is_array() ? static_cast<qsizetype>(changes.size()) : 0;
    if (missed.size() >= n) return QString::fromUtf8(kChipNoneLanded);
    return QString::fromUtf8(kChipSomeMissed);
}

std::string value_text(const json& v, bool quoted) {
    if (v.is_null()) return "None";
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_string()) return quoted ? "'" + v.get<std::string>() + "'" : v.get<std::string>();
    if (v.is_number_float()) return to_text(v.get<double>());
    if (v.is_number()) return v.dump();
    std::string out;
    if (v.is_array()) {
        for (const json& e : v) out += (out.empty() ? "" : ", ") + value_text(e, true);
        return "[" + out + "]";
    }
    for (auto it = v.begin(); it != v.end(); ++it)
        out += (out.empty() ? "'" : ", '") + it.key() + "': " + value_text(it.value(), true);
    return "{" + out + "}";
}

namespace {

struct Where {
    const ConfigManager* config;
    const MissionStore* missions;
};
using Line = std::string (*)(const json& c, const Where& at);

// "Start co-working: Essay (30 min)": the first set field, then a suffix
// around the first set one of the others.
std::string with_suffix(const std::string& head, const std::string& tail_of, const char* open, const char* close) {
    return tail_of.empty() ? head : head + open + tail_of + close;
}

std::string say_in(const json& c) {
    std::string place = trim(first_of(c, {"browser", "target"}));
    if (agent::wants_current(place)) place = "the browser I'm in";
    return "Say in " + place + ": " + first_chars(trim(first_of(c, {"text", "message", "value"})), 60);
}

std::string schedule_line(const json& c) {
    const json& s = field(c, "schedule");
    const auto or_default = [&s](const char* key, const char* def) {
        return is_set(field(s, key)) ? value_text(field(s, key)) : std::string(def);
    };
    return "Add schedule '" + or_default("name", "Unnamed") + "' (" + schedule_days(field(s, "days")) + ", " +
           or_default("start_time", "?") + " to " + or_default("end_time", "?") + ")";
}

std::string reminder_line(const json& c) {
    const std::string s = "Set reminder: " + first_of(c, {"content", "text", "value"});
    // A present zero counts: "in 0 min".
    if (c.is_object() && c.contains("in_minutes")) return s + " in " + value_text(field(c, "in_minutes")) + " min";
    return is_set(field(c, "at")) ? s + " at " + value_text(field(c, "at")) : s;
}

std::string setting_line(const json& c, const Where&) {
    const std::string key = value_text(field(c, "key"));
    if (key == "default_show_as" || key == "default_nudge_style") {
        json copy = c;
        companion_rules::normalize_change(copy);
        return triggered_nudges::default_label(field(copy, "value"));
    }
    // The settings both pages name read in their shared words.
    if (std::string label = rule_words::setting_change_label(key, field(c, "value")); !label.empty())
        return "Set " + label;
    return "Set " + spoken_key(c) + ": " + value_text(field(c, "value"));
}

// Every action with its own line; the first row naming the action gives it.
// The rule actions come from their sentences before this table is read.
const std::vector<std::pair<std::vector<std::string_view>, Line>>& LINES() {
    static const std::vector<std::pair<std::vector<std::string_view>, Line>> rows = {
        {{"let_go_tasks", "remove_tasks"}, [](const json& c, const Where& at) { return describe_clear(c, at.missions); }},
        {{"set_setting"}, setting_line},
        {{"set_chat_widget"},
         [](const json& c, const Where&) { return "Chat widget " + spoken_key(c) + ": " + value_text(field(c, "value")); }},
        {{"add_triggered_nudge"},
         [](const json& c, const Where& at) {
             return triggered_nudges::label(c, at.config ? triggered_nudges::show_as_for_change(c, *at.config)
                                                         : std::string("notification"));
         }},
        {{"clear_triggered_nudges"},
         [](const json&, const Where&) { return std::string("Clear my notifications and nudges on apps and sites"); }},
        {{"send_browser_nudge"}, [](const json& c, const Where&) { return say_in(c); }},
        {{"add_schedule"}, [](const json& c, const Where&) { return schedule_line(c); }},
        {{"remove_schedule"}, [](const json& c, const Where&) { return "Remove schedule: " + value_text(field(c, "name")); }},
        {{"set_rule_window", "clear_rule_window"},
         [](const json& c, const Where&) { return companion_rules::window_label(c); }},
        {{"add_task"},
         [](const json& c, const Where&) {
             return with_suffix("Add task: " + first_of(c, {"title"}), first_of(c, {"estimated_minutes"}), " (", " min)");
         }},
        {{"complete_task"}, [](const json& c, const Where&) { return "Mark complete: " + first_of(c, {"title"}); }},
        {{"remove_task"}, [](const json& c, const Where&) { return "Remove task: " + first_of(c, {"title"}); }},
        {{"set_reminder"}, [](const json& c, const Where&) { return reminder_line(c); }},
        {{"log_win"}, [](const json& c, const Where&) { return "Log win: " + first_of(c, {"text", "value"}); }},
        {{"apply_focus_profile"},
         [](const json& c, const Where&) { return "Apply focus profile: " + first_of(c, {"name", "value"}); }},
        {{"start_cowork"},
         [](const json& c, const Where&) {
             return with_suffix("Start co-working: " + first_of(c, {"intent", "value"}),
                                first_of(c, {"minutes", "duration_minutes"}), " (", " min)");
         }},
        {{"add_goal"},
         [](const json& c, const Where&) {
             return with_suffix("Add a goal: " + first_of(c, {"title", "value"}), first_of(c, {"horizon"}), " (", ")");
         }},
        {{"update_main_goal"}, [](const json& c, const Where&) { return "Update mission to: " + value_text(field(c, "value")); }},
        {{"add_learning_card"},
         [](const json& c, const Where&) {
             return with_suffix("Add card: " + first_chars(value_text(field(c, "front")), 40), first_of(c, {"deck"}),
                                "  ->  ", "");
         }},
        {{"add_learning_deck"},
         [](const json& c, const Where&) {
             const json& cards = field(c, "cards");
             return "Create deck \"" + value_text(field(c, "deck")) + "\" with " +
                    std::to_string(cards.is_array() ? cards.size() : 0) + " card(s)";
         }},
        {{"delete_learning_deck"}, [](const json& c, const Where&) { return "Delete deck: " + first_of(c, {"deck", "value"}); }},
        {{"block_category"}, [](const json& c, const Where&) { return "Block category: " + value_text(field(c, "value")); }},
        {{"unblock_category"}, [](const json& c, const Where&) { return "Unblock category: " + value_text(field(c, "value")); }},
    };
    return rows;
}

}  // namespace

std::string fmt_change(const json& change, const ConfigManager* config, const MissionStore* missions) {
    const std::string action = get_str(change, "action");
    if (action != "let_go_tasks" && action != "remove_tasks" && change_words::RULE_ACTIONS().count(action)) {
        const std::string s = change_words::rule_change(change, config);
        if (!s.empty()) return s;
    }
    for (const auto& [actions, line] : LINES())
        if (std::find(actions.begin(), actions.end(), action) != actions.end()) return line(change, {config, missions});
    // Every other action (pause and resume among them): the record as it stands.
    return value_text(change.is_object() ? change : json::object(), true);
}

Synthesized synthesize_pause_actions(const std::string& reply, const json& changes) {
    Synthesized out;
    out.changes = changes.is_array() ? changes : json::array();
    for (const json& c : out.changes) {
        const std::string a = get_str(c, "action");
        if (a == "pause_monitoring" || a == "resume_monitoring" || a == "hold_block" || a == "release_block_hold")
            return out;
    }
    try {
        const companion::PauseIntent p = companion::detect_pause_intent_from_reply(reply);
        if (p.pause && p.minutes > 0) {
            out.changes.push_back(json{{"action", "pause_monitoring"}, {"minutes", p.minutes}, {"reason", kBreakReason}});
            out.added = true;
            return out;
        }
    } catch (...) {
        // Without the pause reading the list stays as it came.
        return out;
    }
    const std::string low = qs(reply).toLower().toStdString();
    for (const char* m : {"welcome back", "resuming", "resumed monitoring", "i'll start watching again",
                          "monitoring is back on", "back to it", "picking back up"})
        if (low.find(m) != std::string::npos) {
            out.changes.push_back(json{{"action", "resume_monitoring"}});
            out.added = true;
            break;
        }
    return out;
}

bool holds_loosening(const json& changes) {
    if (!changes.is_array()) return false;
    for (const json& c : changes) {
        try {
            if (c.is_object() && safe_settings::is_loosening(c)) return true;
        } catch (...) {
            return true;  // a change that cannot be judged is asked about
        }
    }
    return false;
}

}  // namespace orvane::gui::chat
