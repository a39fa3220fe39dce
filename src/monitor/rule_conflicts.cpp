#include "monitor/rule_conflicts.h"

#include <QString>
#include <algorithm>
#include <map>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/text.h"
#include "core/settings.h"
#include "monitor/block_modes.h"
#include "monitor/rules.h"

namespace orvane::rule_conflicts {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A rule's place is named by the key path of the list that holds it.  Read
// on first use: the entries are built by another file, which may start after
// this one.
struct Places {
    std::string apps_blocked;
    std::string apps_moderated;
    std::string fullscreen;
    std::string sites_blocked;
    std::string sites_moderated;
    std::string never_apps;
    std::string never_sites;
    std::string schedules;
};

const Places& places() {
    static const Places p{
        std::string(settings::apps_blocked.path()),
        std::string(settings::apps_moderated.path()),
        std::string(settings::apps_fullscreen_only.path()),
        std::string(settings::websites_blocked.path()),
        std::string(settings::websites_moderated.path()),
        std::string(settings::never_block_apps.path()),
        std::string(settings::never_block_websites.path()),
        std::string(settings::schedules.path()),
    };
    return p;
}

bool is_app_place(std::string_view w) {
    return w == places().apps_blocked || w == places().apps_moderated || w == places().fullscreen || w == places().never_apps;
}

// The list a place names.
const settings::Setting<json>& list_setting(std::string_view where) {
    for (const settings::Setting<json>* s :
         {&settings::apps_blocked, &settings::apps_moderated, &settings::apps_fullscreen_only,
          &settings::websites_blocked, &settings::websites_moderated, &settings::never_block_apps,
          &settings::never_block_websites})
        if (s->path() == where) return *s;
    throw std::invalid_argument("no rule list at this place");
}

std::vector<std::string> list_at(const ConfigManager& config, std::string_view where) {
    return rules::text_list(list_setting(where).get(config));
}

bool blank(const std::string& s) { return trim(s).empty(); }

bool has_enabled_window(const json& windows, const std::string& item) {
    if (!windows.is_object()) return false;
    const std::string lowered = q(trim(item)).toLower().toStdString();
    std::string no_www = lowered;
    if (no_www.rfind("www.", 0) == 0) no_www = no_www.substr(4);
    for (const std::string& k : {lowered, no_www, normalise_name(item)}) {
        auto it = windows.find(k);
        // Read "enabled" the way the in-force test does, so a block with hours is never called all-day.
        if (it != windows.end() && it->is_object() && truthy(it->value("enabled", json()))) return true;
    }
    return false;
}

std::string cut(const std::string& s, std::size_t n) {
    const QList<uint> cps = QString::fromStdString(s).toUcs4();
    if (static_cast<std::size_t>(cps.size()) <= n) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), static_cast<qsizetype>(n)).toStdString();
}

std::string close_time(const ConfigManager& config, const std::string& name) {
    const json thresholds = settings::apps_thresholds.get(config);
    const json own = thresholds.is_object() ? thresholds.value(name, json()) : json();
    const json def_warn = settings::warn_after_minutes.get(config);
    const json def_hard = settings::hard_block_after_minutes.get(config);
    const json warn = own.is_object() && own.contains("warn_min") ? own["warn_min"] : def_warn;
    const json hard = own.is_object() && own.contains("hard_min") ? own["hard_min"] : def_hard;
    const auto limits = block_modes::resolve_time_limits(warn, hard);
    const auto bs = block_modes::settings_from_config(config);
    if (bs.mode == block_modes::NEVER_CLOSE)
        return "nudges at " + block_modes::minutes_text(limits.warn) + " min, never closes";
    if (bs.mode == block_modes::WARN_FIRST)
        return "closes at " + block_modes::minutes_text(limits.hard + bs.warning_min) + " min";
    return "closes at " + block_modes::minutes_text(limits.hard) + " min";
}

std::string schedule_detail(const json& s) {
    std::string title = get_str(s, "name");
    if (title.empty()) title = "a schedule";
    title = cut(title, 60);
    std::string when;
    const auto days = rules::text_list(s.value("days", json()));
    if (days.empty()) {
        when = "every day";
    } else {
        for (std::size_t i = 0; i < days.size(); ++i) when += (i ? ", " : "") + days[i];
    }
    const auto time_of = [&](const char* k) {
        const json v = s.value(k, json());
        return v.is_string() ? v.get<std::string>() : std::string("?");
    };
    when += ", " + time_of("start_time") + " to " + time_of("end_time");
    return title + " (" + when + ")";
}

using Pair = std::pair<const Rule*, const Rule*>;

// Every (L, R) pair sharing a normalised name, name by name in sorted order.
std::vector<Pair> pairs(const std::vector<Rule>& rules, std::string_view left, std::string_view right) {
    std::map<std::string, std::pair<std::vector<const Rule*>, std::vector<const Rule*>>> by_name;
    for (const auto& r : rules) {
        if (r.name.empty()) continue;
        if (r.where == left) by_name[r.name].first.push_back(&r);
        if (r.where == right) by_name[r.name].second.push_back(&r);
    }
    std::vector<Pair> out;
    for (const auto& [name, sides] : by_name)
        for (const Rule* l : sides.first)
            for (const Rule* r : sides.second) out.emplace_back(l, r);
    return out;
}

Conflict make(const char* kind, const char* severity, const Rule& a, const Rule& b, std::string message) {
    return Conflict{kind, severity, a.name, std::move(message), a, b};
}

}  // namespace

std::string place_name(std::string_view where) {
    static const std::map<std::string, std::string, std::less<>> names = {
        {places().apps_blocked, "Blocked Apps"},
        {places().apps_moderated, "Limited Apps"},
        {places().fullscreen, "Only nudge when fullscreen"},
        {places().sites_blocked, "Blocked Websites"},
        {places().sites_moderated, "Limited Websites"},
        {places().never_apps, "the never block list for apps"},
        {places().never_sites, "the never block list for websites"},
        {places().schedules, "Schedules"},
    };
    auto it = names.find(where);
    return it == names.end() ? std::string(where) : it->second;
}

std::string normalise_name(std::string_view raw) {
    QString s = q(raw).trimmed();
    while (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('"'))) s.chop(1);
    s = s.toLower();
    if (s.endsWith(QLatin1String(".exe"))) s.chop(4);
    return s.trimmed().toStdString();
}

std::optional<Rule> Conflict::other_than(std::string_view where, std::string_view name) const {
    const std::string n = normalise_name(name);
    if (a.where == where && a.name == n) return b;
    if (b.where == where && b.name == n) return a;
    return std::nullopt;
}

std::vector<Rule> read_rules(const ConfigManager& config) {
    std::vector<Rule> out;
    for (const std::string& w : {places().apps_blocked, places().fullscreen, places().sites_blocked, places().sites_moderated, places().never_apps, places().never_sites}) {
        json windows;
        if (w == places().apps_blocked) windows = settings::apps_block_windows.get(config);
        if (w == places().sites_blocked) windows = settings::websites_block_windows.get(config);
        for (const auto& item : list_at(config, w)) {
            if (blank(item)) continue;
            Rule r;
            r.where = w;
            r.name = normalise_name(item);
            r.display = is_app_place(w) ? app_names::shown_name(item) : item;
            r.part_time = (w == places().apps_blocked || w == places().sites_blocked) && has_enabled_window(windows, item);
            out.push_back(std::move(r));
        }
    }
    for (const auto& item : list_at(config, places().apps_moderated)) {
        if (blank(item)) continue;
        Rule r;
        r.where = places().apps_moderated;
        r.name = normalise_name(item);
        r.display = app_names::shown_name(item);
        r.detail = close_time(config, r.name);
        out.push_back(std::move(r));
    }
    const json schedules = settings::schedules.get(config);
    if (schedules.is_array()) {
        for (const auto& s : schedules) {
            if (!s.is_object() || (s.contains("enabled") && !truthy(s["enabled"]))) continue;
            const std::string detail = schedule_detail(s);
            for (const char* list : {"apps_blocked", "websites_blocked"}) {
                for (const auto& item : rules::text_list(s.value(list, json()))) {
                    if (blank(item)) continue;
                    out.push_back(Rule{places().schedules, normalise_name(item), item, detail, false});
                }
            }
        }
    }
    return out;
}

std::vector<Conflict> find_conflicts(const ConfigManager& config) {
    std::vector<Conflict> found;
    try {
        const std::vector<Rule> rules = read_rules(config);
        const auto mode = block_modes::settings_from_config(config).mode;

        const auto never_vs_blocked = [&](const Rule& never, const Rule& blocked, const std::string& what) {
            found.push_back(make("never_vs_blocked", CONFLICT, never, blocked,
                                 "You asked for " + never.display + " never to be blocked, and " + what + " " +
                                     blocked.place() +
                                     ". Never block wins, so that block does nothing until you remove it from "
                                     "one of the two."));
        };
        for (auto [l, r] : pairs(rules, places().never_apps, places().apps_blocked)) never_vs_blocked(*l, *r, "it is also in");
        for (auto [l, r] : pairs(rules, places().never_sites, places().sites_blocked)) never_vs_blocked(*l, *r, "it is also in");

        if (mode != block_modes::NEVER_CLOSE) {
            const auto never_vs_limit = [&](const Rule& never, const Rule& limited) {
                const std::string detail = limited.detail.empty() ? "" : ", which " + limited.detail;
                found.push_back(make("never_vs_limit", CONFLICT, never, limited,
                                     "You asked for " + never.display + " never to be blocked, but it has a time "
                                     "limit in " + limited.place() + detail +
                                         ". You still get a nudge at the limit, and it is not closed."));
            };
            for (auto [l, r] : pairs(rules, places().never_apps, places().apps_moderated)) never_vs_limit(*l, *r);
            for (auto [l, r] : pairs(rules, places().never_sites, places().sites_moderated)) never_vs_limit(*l, *r);
            const auto never_vs_schedule = [&](const Rule& never, const Rule& item) {
                found.push_back(make("never_vs_schedule", CONFLICT, never, item,
                                     "You asked for " + never.display + " never to be blocked, and " + item.detail +
                                         " blocks it. Never block wins, so that part of the schedule does nothing."));
            };
            for (auto [l, r] : pairs(rules, places().never_apps, places().schedules)) never_vs_schedule(*l, *r);
            for (auto [l, r] : pairs(rules, places().never_sites, places().schedules)) never_vs_schedule(*l, *r);
        }

        for (const auto& part : rules) {
            if (part.where != places().sites_blocked) continue;
            const auto slash = part.name.find('/');
            if (slash == std::string::npos) continue;
            const std::string site = part.name.substr(0, slash);
            for (const auto& never : rules) {
                if (never.where != places().never_sites || never.name.empty()) continue;
                const std::string parent = "." + never.name;
                if (never.name == site ||
                    (site.size() >= parent.size() && site.compare(site.size() - parent.size(), parent.size(), parent) == 0))
                    never_vs_blocked(never, part, part.display + " is in");
            }
            for (const auto& whole : rules) {
                if (whole.where != places().sites_blocked || whole.name != site || whole.part_time) continue;
                found.push_back(make("part_inside_block", WARNING, whole, part,
                                     "All of " + whole.display + " is already blocked, so blocking just " +
                                         part.display + " adds nothing."));
            }
        }

        const auto blocked_and_limited = [&](const Rule& blocked, const Rule& limited) {
            if (blocked.part_time) return;
            found.push_back(make("blocked_and_limited", CONFLICT, blocked, limited,
                                 blocked.display + " is blocked outright and also has a time limit. The block "
                                                   "happens first, so the limit never runs."));
        };
        for (auto [l, r] : pairs(rules, places().apps_blocked, places().apps_moderated)) blocked_and_limited(*l, *r);
        for (auto [l, r] : pairs(rules, places().sites_blocked, places().sites_moderated)) blocked_and_limited(*l, *r);

        for (auto [l, r] : pairs(rules, places().apps_blocked, places().fullscreen)) {
            if (l->part_time) continue;
            found.push_back(make("blocked_and_fullscreen", CONFLICT, *l, *r,
                                 l->display + " is blocked whenever it runs, so \"" + place_name(places().fullscreen) +
                                     "\" never applies to it."));
        }

        const auto repeats = [&](const Rule& blocked, const Rule& item) {
            if (blocked.part_time) return;
            found.push_back(make("schedule_repeats_block", WARNING, blocked, item,
                                 blocked.display + " is already blocked all day, so " + item.detail +
                                     " does not change anything."));
        };
        for (auto [l, r] : pairs(rules, places().apps_blocked, places().schedules)) repeats(*l, *r);
        for (auto [l, r] : pairs(rules, places().sites_blocked, places().schedules)) repeats(*l, *r);
    } catch (...) {
        log_caught("rule_conflicts: find_conflicts");
        return {};  // a finder that cannot read stays silent
    }
    std::stable_sort(found.begin(), found.end(), [](const Conflict& x, const Conflict& y) {
        const int sx = x.severity == CONFLICT ? 0 : 1, sy = y.severity == CONFLICT ? 0 : 1;
        if (sx != sy) return sx < sy;
        if (x.a.name != y.a.name) return x.a.name < y.a.name;
        return x.kind < y.kind;
    });
    return found;
}

std::vector<Conflict> conflicts_for(const ConfigManager& config, std::string_view where, std::string_view name) {
    std::vector<Conflict> out;
    for (auto& c : find_conflicts(config))
        if (c.other_than(where, name)) out.push_back(std::move(c));
    return out;
}

std::string summary(const std::vector<Conflict>& conflicts) {
    if (conflicts.empty()) return {};
    const auto n_conflicts =
        std::count_if(conflicts.begin(), conflicts.end(), [](const Conflict& c) { return c.severity == CONFLICT; });
    if (n_conflicts > 0) {
        const bool one = n_conflicts == 1;
        return std::to_string(n_conflicts) + " rule" + (one ? "" : "s") + " here fight" + (one ? "s" : "") +
               " another one.";
    }
    const auto n = conflicts.size();
    return std::to_string(n) + " rule" + (n == 1 ? "" : "s") + " here " + (n == 1 ? "does" : "do") + " nothing.";
}

bool never_blocked(const ConfigManager& config, std::string_view name, bool is_app) {
    try {
        const std::string target = normalise_name(name);
        if (target.empty()) return false;
        for (const auto& entry : list_at(config, is_app ? places().never_apps : places().never_sites)) {
            const std::string e = normalise_name(entry);
            if (!e.empty() && target.find(e) != std::string::npos) return true;
        }
    } catch (...) {
        log_caught("rule_conflicts: never_blocked");
    }
    return false;
}

}  // namespace orvane::rule_conflicts
