#include "gui/chat_widget/chat_text.h"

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
#include "core/text.h"
#include "data/task_match.h"
#include "gui/companion/change_text.h"
#include "monitor/triggered_nudges.h"

namespace orvane::gui::chat {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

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

struct Row {
    const char* markers[8];
    const char* sentence;
};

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
    const auto has = [&low](std::string_view m) { return !m.empty() && low.find(m) != std::string::npos; };
    static const Row rows[] = {
        {{"no api key"}, kErrNoKey},
        {{"sign in to orvane"}, kErrSignIn},
        {{"upstream_unreachable", "bad gateway", "service unavailable", "upstream_error", "502", "503", "504"},
         kErrBackend},
        {{"invalid_api_key", "invalid x-api-key", "authentication"}, kErrAuth},
        {{"overloaded", "rate limit", "429"}, kErrOverloaded},
        {{"name or service not known", "connection error", "getaddrinfo failed", "max retries"}, kErrOffline},
    };
    for (const Row& r : rows) {
        bool hit = false;
        for (const char* m : r.markers)
            if (m && has(m)) hit = true;
        // The backend's own host names a failure of ours, not the model's.
        if (r.sentence == kErrBackend)
            for (const std::string& f : backend_fragments(backend_url)) hit = hit || has(f);
        if (hit) return QString::fromUtf8(r.sentence);
    }
    if (has("credit balance") || has("billing"))
        return QStringLiteral("Anthropic says your account is out of credits.  Top up at ") +
               QString::fromLatin1(kBillingConsole) + QStringLiteral(" and try again.");
    return QString::fromUtf8(kErrOther);
}

QString format_timestamp(double ts, bool absolute) {
    if (!std::isfinite(ts) || ts < 0 || ts > 253402300799.0) return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ts * 1000.0)).toLocalTime();
    if (!at.isValid()) return {};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(at, absolute ? QStringLiteral("ddd MMM d, h:mm AP") : QStringLiteral("h:mm AP"));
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

std::string fmt_change(const json& change, const ConfigManager* config, const MissionStore* missions) {
    const std::string action = get_str(change, "action");
    if (action == "let_go_tasks" || action == "remove_tasks") return describe_clear(change, missions);
    if (change_words::RULE_ACTIONS().count(action)) {
        const std::string s = change_words::rule_change(change, config);
        if (!s.empty()) return s;
    }
    if (action == "set_setting") {
        const std::string key = value_text(field(change, "key"));
        if (key == "default_show_as" || key == "default_nudge_style") {
            json copy = change;
            companion_rules::normalize_change(copy);
            return triggered_nudges::default_label(field(copy, "value"));
        }
        return "Set " + spoken_key(change) + ": " + value_text(field(change, "value"));
    }
    if (action == "set_chat_widget") return "Chat widget " + spoken_key(change) + ": " + value_text(field(change, "value"));
    if (action == "add_triggered_nudge") {
        const std::string show_as = config ? triggered_nudges::show_as_for_change(change, *config) : "notification";
        return triggered_nudges::label(change, show_as);
    }
    if (action == "clear_triggered_nudges") return "Clear my notifications and nudges on apps and sites";
    if (action == "send_browser_nudge") {
        std::string place = trim(first_of(change, {"browser", "target"}));
        if (agent::wants_current(place)) place = "the browser I'm in";
        const std::string body = first_chars(trim(first_of(change, {"text", "message", "value"})), 60);
        return "Say in " + place + ": " + body;
    }
    if (action == "add_schedule") {
        const json& s = field(change, "schedule");
        const std::string name = is_set(field(s, "name")) ? value_text(field(s, "name")) : "Unnamed";
        const std::string start = is_set(field(s, "start_time")) ? value_text(field(s, "start_time")) : "?";
        const std::string end = is_set(field(s, "end_time")) ? value_text(field(s, "end_time")) : "?";
        return "Add schedule '" + name + "' (" + schedule_days(field(s, "days")) + ", " + start + " to " + end + ")";
    }
    if (action == "remove_schedule") return "Remove schedule: " + value_text(field(change, "name"));
    if (action == "set_rule_window" || action == "clear_rule_window") return companion_rules::window_label(change);
    if (action == "add_task") {
        std::string s = "Add task: " + first_of(change, {"title"});
        if (is_set(field(change, "estimated_minutes")))
            s += " (" + value_text(field(change, "estimated_minutes")) + " min)";
        return s;
    }
    if (action == "complete_task") return "Mark complete: " + first_of(change, {"title"});
    if (action == "remove_task") return "Remove task: " + first_of(change, {"title"});
    if (action == "set_reminder") {
        std::string s = "Set reminder: " + first_of(change, {"content", "text", "value"});
        // A present zero counts: "in 0 min".
        if (change.is_object() && change.contains("in_minutes")) s += " in " + value_text(field(change, "in_minutes")) + " min";
        else if (is_set(field(change, "at"))) s += " at " + value_text(field(change, "at"));
        return s;
    }
    if (action == "log_win") return "Log win: " + first_of(change, {"text", "value"});
    if (action == "apply_focus_profile") return "Apply focus profile: " + first_of(change, {"name", "value"});
    if (action == "start_cowork") {
        std::string s = "Start co-working: " + first_of(change, {"intent", "value"});
        const std::string m = first_of(change, {"minutes", "duration_minutes"});
        if (!m.empty()) s += " (" + m + " min)";
        return s;
    }
    if (action == "add_goal") {
        std::string s = "Add a goal: " + first_of(change, {"title", "value"});
        if (is_set(field(change, "horizon"))) s += " (" + value_text(field(change, "horizon")) + ")";
        return s;
    }
    if (action == "update_main_goal") return "Update mission to: " + value_text(field(change, "value"));
    if (action == "add_learning_card") {
        std::string s = "Add card: " + first_chars(value_text(field(change, "front")), 40);
        if (is_set(field(change, "deck"))) s += "  ->  " + value_text(field(change, "deck"));
        return s;
    }
    if (action == "add_learning_deck") {
        const json& cards = field(change, "cards");
        return "Create deck \"" + value_text(field(change, "deck")) + "\" with " +
               std::to_string(cards.is_array() ? cards.size() : 0) + " card(s)";
    }
    if (action == "delete_learning_deck") return "Delete deck: " + first_of(change, {"deck", "value"});
    if (action == "block_category" || action == "unblock_category")
        return std::string(action == "block_category" ? "Block" : "Unblock") + " category: " +
               value_text(field(change, "value"));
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
