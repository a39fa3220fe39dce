#include "monitor/quieting.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <optional>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::quiet {

namespace {

double at(double t) { return t > 0 ? t : orvane::now(); }

bool known(std::string_view type) {
    const auto& c = categories();
    return std::find(c.begin(), c.end(), type) != c.end();
}

json read_flags(const ConfigManager& config) {
    json v = settings::dnd_categories.get(config);
    return v.is_object() ? v : json::object();
}

// A number, or a text that reads whole as one; nothing otherwise.
std::optional<double> to_number(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string s = trim(v.get<std::string>());
        if (s.empty()) return std::nullopt;
        try {
            std::size_t used = 0;
            const double d = std::stod(s, &used);
            if (used == s.size()) return d;
        } catch (const std::logic_error&) {
            // not a number (invalid_argument) or beyond a double (out_of_range)
        }
    }
    return std::nullopt;
}

// Type -> deadline.  One value that does not convert empties the whole map.
std::map<std::string, double> read_timers(const ConfigManager& config) {
    const json v = settings::dnd_category_until.get(config);
    std::map<std::string, double> out;
    if (!v.is_object()) return out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const auto d = to_number(it.value());
        if (!d) return {};
        out[it.key()] = *d;
    }
    return out;
}

json timers_json(const std::map<std::string, double>& timers) {
    json j = json::object();
    for (const auto& [k, v] : timers) j[k] = v;
    return j;
}

// Writes settings entries in one save; a failure is ignored.
void write_settings(ConfigManager& config, const std::function<void(json& tree)>& fn) {
    try {
        config.update(fn);
    } catch (...) {
        log_caught("quieting: write_settings");
    }
}

// Both quiet maps at once.
void write_quiet(ConfigManager& config, const json& flags, const json& timers) {
    write_settings(config, [&](json& tree) {
        settings::dnd_categories.put(tree, flags);
        settings::dnd_category_until.put(tree, timers);
    });
}

double read_state(const ConfigManager& config, const settings::Setting<double>& stamp) { return stamp.get(config); }

void write_state(ConfigManager& config, const settings::Setting<double>& stamp, double value) {
    try {
        stamp.set(config, value);
    } catch (...) {
        log_caught("quieting: write_state");
    }
}

bool flag_on(const json& flags, std::string_view type) {
    auto it = flags.find(type);
    return it != flags.end() && truthy(*it);
}

bool live_timer(const std::map<std::string, double>& timers, std::string_view type, double t) {
    auto it = timers.find(std::string(type));
    return it != timers.end() && it->second > t;
}

bool silenced(const json& flags, const std::map<std::string, double>& timers, std::string_view type, double t) {
    return flag_on(flags, type) || live_timer(timers, type, t);
}

std::string clock_text(double epoch) {
    const QDateTime dt = local_from_epoch(epoch);
    int h = dt.time().hour() % 12;
    if (h == 0) h = 12;
    const int m = dt.time().minute();
    return std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m) + (dt.time().hour() < 12 ? " AM" : " PM");
}

constexpr const char* kGateKey = "quiet gate";

}  // namespace

const std::vector<std::string>& categories() {
    static const std::vector<std::string> c{NUDGES, REMINDERS, SELF_CARE, LEARNING, PROACTIVE};
    return c;
}

std::string label(std::string_view type) {
    if (type == NUDGES) return "Focus nudges";
    if (type == REMINDERS) return "Reminders";
    if (type == SELF_CARE) return "Self-care breaks";
    if (type == LEARNING) return "Learning pop-ups";
    if (type == PROACTIVE) return "Gentle suggestions";
    return {};
}

const std::vector<GatedPath>& gated_paths() {
    static const std::vector<GatedPath> paths{
        {"nudge_prose", "Nudge wording (drift, time-limit heads up)", "the drift judgement and the tick"},
        {"block_prose", "Block and time-limit close wording (the close itself still happens)",
         "the blocked-application and time-limit paths"},
        {"vision", "Screenshot / vision classification when the local rules cannot tell", "the drift judgement"},
        {"site_notice_vision", "The screen reading behind a browser site notice", "the site notice"},
        {"contextual_nudges", "Contextual nudges (focus streak, late day, welcome back, stuck view)",
         "the contextual check-ins"},
        {"pin_vision", "\"Keep me on this window\" vision lock-on", "the pinned-window check"},
        {"check_ins", "Proactive companion check ins (screen analysis)", "the shell's companion check-in job"},
        {"daily_reflection", "End-of-day reflection, weekly retrospective, compassion message",
         "the shell's daily reflection job"},
        {"memory_consolidation", "Weekly memory consolidation", "the shell's weekly job"},
        {"adaptive_tuning", "Weekly adaptive tuning", "the shell's weekly job"},
        {"rhythm_refresh", "Weekly rhythm refresh", "the shell's weekly job"},
        {"brain_dump_topics", "Naming brain dump topics in the background", "the brain dump page"},
        {"cowork_timed", "Co-work halfway check in and timed suggestions (a local line stands in at halfway)",
         "the co-work chat's halfway and suggestion timers"},
    };
    return paths;
}

const std::vector<std::string>& keeps_running() {
    static const std::vector<std::string> lines{
        "Blocked apps and sites: closed and blocked exactly as before",
        "Time limits: counted and enforced, including the close",
        "Local time tracking for Today and History (no AI, no screenshots)",
        "Anything you ask for yourself: the companion chat, Suggest sub-tasks, deck generation, dictation cleanup",
    };
    return lines;
}

bool maybe_expire(ConfigManager& config, double now) {
    const double t = at(now);
    std::map<std::string, double> timers = read_timers(config);
    if (timers.empty()) return false;
    const std::size_t before = timers.size();
    std::erase_if(timers, [&](const auto& kv) { return !(kv.second > t); });
    if (timers.size() == before) return false;
    write_settings(config, [&](json& tree) { settings::dnd_category_until.put(tree, timers_json(timers)); });
    return true;
}

bool all_muted(const ConfigManager& config) {
    try {
        return settings::dnd_all.get(config);
    } catch (...) {
        log_caught("quieting: all_muted");
        return false;
    }
}

void set_all(ConfigManager& config, bool muted) {
    write_settings(config, [&](json& tree) { settings::dnd_all.put(tree, muted); });
}

bool is_muted(ConfigManager& config, std::string_view type, double now) {
    try {
        if (all_muted(config)) return true;
        if (!known(type)) return false;
        const double t = at(now);
        maybe_expire(config, t);
        return silenced(read_flags(config), read_timers(config), type, t);
    } catch (...) {
        log_caught("quieting: is_muted");
        return false;
    }
}

bool any_muted(ConfigManager& config, double now) {
    try {
        if (all_muted(config)) return true;
        const double t = at(now);
        maybe_expire(config, t);
        const json flags = read_flags(config);
        for (auto it = flags.begin(); it != flags.end(); ++it)
            if (truthy(it.value())) return true;
        for (const auto& [k, v] : read_timers(config))
            if (v > t) return true;
        return false;
    } catch (...) {
        log_caught("quieting: any_muted");
        return false;
    }
}

std::vector<std::string> muted_categories(ConfigManager& config, double now) {
    const double t = at(now);
    maybe_expire(config, t);
    std::vector<std::string> out;
    for (const auto& c : categories())
        if (is_muted(config, c, t)) out.push_back(c);
    return out;
}

bool everything_quiet(ConfigManager& config, double now) {
    try {
        if (all_muted(config)) return true;
        const double t = at(now);
        const json flags = read_flags(config);
        const auto timers = read_timers(config);
        for (const auto& c : categories())
            if (!silenced(flags, timers, c, t)) return false;
        return true;
    } catch (...) {
        log_caught("quieting: everything_quiet");
        return false;
    }
}

double timer_until(const ConfigManager& config, std::string_view type, double now) {
    const auto timers = read_timers(config);
    auto it = timers.find(std::string(type));
    return it != timers.end() && it->second > at(now) ? it->second : 0.0;
}

void set_muted(ConfigManager& config, std::string_view type, bool muted) {
    if (!known(type)) return;
    json flags = read_flags(config);
    flags[std::string(type)] = muted;
    auto timers = read_timers(config);
    timers.erase(std::string(type));
    write_quiet(config, flags, timers_json(timers));
}

void mute_for(ConfigManager& config, std::string_view type, double minutes, double now) {
    if (!known(type) || minutes == 0 || std::isnan(minutes)) return;
    json flags = read_flags(config);
    flags[std::string(type)] = false;
    auto timers = read_timers(config);
    timers[std::string(type)] = at(now) + minutes * 60.0;
    write_quiet(config, flags, timers_json(timers));
}

void clear_mutes(ConfigManager& config) {
    write_settings(config, [](json& tree) {
        settings::dnd_all.put(tree, false);
        settings::dnd_categories.put(tree, json::object());
        settings::dnd_category_until.put(tree, json::object());
    });
}

bool muted_or_paused(ConfigManager& config, double now) {
    try {
        const double t = at(now);
        if (any_muted(config, t)) return true;
        if (settings::monitoring_paused.get(config)) return true;
        return settings::pause_until.get(config) > t;
    } catch (...) {
        log_caught("quieting: muted_or_paused");
        return false;
    }
}

double update_quiet_streak(ConfigManager& config, double now) {
    const double t = at(now);
    const double start = read_state(config, settings::quiet_streak_started_at);
    const double last = read_state(config, settings::quiet_streak_last_tick);
    if (!muted_or_paused(config, t)) {
        if (start != 0.0) write_state(config, settings::quiet_streak_started_at, 0.0);
        return 0.0;
    }
    const bool stale = last != 0.0 && t - last > STREAK_GAP_SEC;
    double s = start;
    if (start == 0.0 || start > t || stale) {
        s = t;
        write_state(config, settings::quiet_streak_started_at, s);
    }
    write_state(config, settings::quiet_streak_last_tick, t);
    return s;
}

bool should_ask_avoidance(ConfigManager& config, double now) {
    const double t = at(now);
    if (!settings::quiet_checkin_enabled.get(config)) return false;
    const double hours = settings::quiet_checkin_hours.get(config);
    const double start = update_quiet_streak(config, t);
    if (start == 0.0 || t - start < hours * 3600.0) return false;
    const double asked = read_state(config, settings::quiet_checkin_asked_at);
    if (asked != 0.0 && asked >= start && t - asked < REASK_SEC) return false;
    const double declined = read_state(config, settings::quiet_checkin_declined_at);
    if (declined != 0.0 && t - declined < DECLINE_RESPECT_SEC) return false;
    return true;
}

void mark_avoidance_asked(ConfigManager& config, double now) { write_state(config, settings::quiet_checkin_asked_at, at(now)); }

void mark_avoidance_declined(ConfigManager& config, double now) {
    write_state(config, settings::quiet_checkin_declined_at, at(now));
}

bool background_ai_allowed(ConfigManager& config) {
    bool q = false;
    try {
        q = everything_quiet(config);
    } catch (...) {
        log_caught("quieting: background_ai_allowed");
        return true;
    }
    if (log::state_changed(kGateKey, q ? "quiet" : "not quiet"))
        log::infof("all quiet %s: background AI %s", q ? "on" : "off", q ? "paused" : "resumed");
    return !q;
}

std::string why(ConfigManager& config) {
    try {
        if (all_muted(config)) return "The master mute is on.";
        const double t = orvane::now();
        const bool all = everything_quiet(config, t);
        const auto muted = muted_categories(config, t);
        if (!all && muted.empty()) return "Nothing is silenced.";
        if (!all) {
            std::string names;
            for (const auto& c : muted) names += (names.empty() ? "" : ", ") + label(c);
            return "Only some kinds are silenced (" + names + "), so the rest still need me watching.";
        }
        double latest = 0.0;
        for (const auto& [k, v] : read_timers(config))
            if (v > t && known(k)) latest = std::max(latest, v);
        if (latest > 0.0)
            return "Every kind of notification is off, some on a timer; the last one comes back at " +
                   clock_text(latest) + ".";
        return "Every kind of notification is off.";
    } catch (const std::exception& e) {
        return std::string("Could not read the quiet state: ") + e.what();
    }
}

std::string report(ConfigManager& config) {
    const bool open = background_ai_allowed(config);
    std::string out = open ? "AI is ON for background work." : "AI is OFF for background work: everything is quiet.";
    out += "\n" + why(config) + "\n\nBackground AI paths:";
    for (const auto& p : gated_paths()) {
        out += std::string("\n  [") + (open ? "running" : "gated") + "] " + p.description;
        out += std::string("\n            ") + p.asked_by;
    }
    out += "\n\nAlways running, quiet or not:";
    for (const auto& line : keeps_running()) out += "\n  " + line;
    return out;
}

void reset_gate_memory() { log::forget_state(kGateKey); }

}  // namespace orvane::quiet
