#include "data/triggered_nudges.h"

#include <QString>
#include <cmath>

#include "core/clock.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane::triggered_nudges {

namespace {

bool all_lower(const std::string& s) { return unicode_lower(s) == s; }

std::string capitalise_words(const std::string& s) {
    QString q = QString::fromStdString(s);
    bool start = true;
    for (auto& ch : q) {
        if (ch.isSpace()) {
            start = true;
        } else if (start) {
            ch = ch.toUpper();
            start = false;
        }
    }
    return q.toStdString();
}

// A whole number of minutes from a number or numeric text, 0 otherwise.
long long minutes_of(const json& v) {
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        try {
            d = std::stod(trim(v.get<std::string>()));
        } catch (const std::exception&) {
            return 0;  // not a number: no interval
        }
    }
    if (!std::isfinite(d) || d < 1) return 0;
    return static_cast<long long>(std::min(d, 1e9));
}

}  // namespace

std::vector<json> load(const ConfigManager& config) {
    std::vector<json> out;
    try {
        const json v = settings::triggered_nudges.get(config);
        if (!v.is_array()) return out;
        for (const json& e : v)
            if (e.is_object()) out.push_back(e);
    } catch (...) {
        log_caught("triggered_nudges: load");
        out.clear();
    }
    return out;
}

bool matches(const json& entry, std::string_view app, std::string_view title) {
    if (!entry.is_object()) return false;
    const std::string m = unicode_lower(trim(text_of(entry.value("match", json()))));
    if (m.empty()) return false;
    const std::string kind = text_of(entry.value("match_type", json()));
    const std::string a = unicode_lower(app), t = unicode_lower(title);
    std::size_t from = 0;
    while (from <= m.size()) {
        const std::size_t bar = m.find('|', from);
        const std::string w = trim(m.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (!w.empty()) {
            const bool in_app = a.find(w) != std::string::npos, in_title = t.find(w) != std::string::npos;
            if (kind == "app" ? in_app : kind == "title" ? in_title : (in_app || in_title)) return true;
        }
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return false;
}

std::optional<std::string> show_as_value(const json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string w = unicode_lower(trim(value.get<std::string>()));
    for (char& c : w)
        if (c == ' ') c = '_';
    for (const char* n : {"notification", "notify", "capsule", "banner", "small"})
        if (w == n) return std::string(NOTIFICATION);
    for (const char* n : {"nudge", "overlay", "full", "fullscreen", "full_screen", "full-screen"})
        if (w == n) return std::string(NUDGE);
    return std::nullopt;
}

std::string show_as_from_legacy_style(const json& value) {
    const std::string w = unicode_lower(trim(text_of(value)));
    for (const char* n : {"full", "warn", "overlay", "fullscreen"})
        if (w == n) return NUDGE;
    return NOTIFICATION;
}

std::string legacy_style_for(std::string_view show_as) { return show_as == NUDGE ? "warn" : "nudge"; }

std::string show_as_of(const json& entry) {
    if (!entry.is_object()) return NOTIFICATION;
    if (auto v = show_as_value(entry.value("show_as", json()))) return *v;
    return show_as_from_legacy_style(entry.value("style", json()));
}

std::optional<std::string> explicit_default(const ConfigManager& config) {
    try {
        if (auto v = show_as_value(json(settings::default_show_as.get(config)))) return v;
        const std::string legacy = trim(settings::default_nudge_style.get(config));
        if (!legacy.empty()) return show_as_from_legacy_style(json(legacy));
    } catch (...) {
        log_caught("triggered_nudges: explicit_default");
    }
    return std::nullopt;
}

std::string default_show_as(const ConfigManager& config) { return explicit_default(config).value_or(DEFAULT_SHOW_AS); }

std::string show_as_for_change(const json& change, const ConfigManager& config) {
    if (change.is_object()) {
        if (auto v = show_as_value(change.value("show_as", json()))) return *v;
        const std::string style = trim(text_of(change.value("style", json())));
        if (!style.empty()) return show_as_from_legacy_style(json(style));
    }
    return default_show_as(config);
}

bool migrate_config_data(json& data) {
    if (!data.is_object()) return false;
    auto it = data.find("settings");
    if (it == data.end() || !it->is_object()) return false;
    json& s = *it;
    bool changed = false;
    if (auto list = s.find("triggered_nudges"); list != s.end() && list->is_array()) {
        for (json& e : *list) {
            if (!e.is_object() || show_as_value(e.value("show_as", json()))) continue;
            e["show_as"] = show_as_from_legacy_style(e.value("style", json()));
            changed = true;
        }
    }
    if (!show_as_value(s.value("default_show_as", json()))) {
        const json legacy = s.value("default_nudge_style", json());
        if (!legacy.is_null() && !(legacy.is_string() && trim(legacy.get<std::string>()).empty())) {
            s["default_show_as"] = show_as_from_legacy_style(legacy);
            changed = true;
        }
    }
    return changed;
}

std::string describe_match(const json& match) {
    std::vector<std::string> words;
    const std::string m = text_of(match);
    std::size_t from = 0;
    while (from <= m.size()) {
        const std::size_t bar = m.find('|', from);
        const std::string w = trim(m.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (!w.empty()) words.push_back(all_lower(w) && w.find('.') == std::string::npos ? capitalise_words(w) : w);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    if (words.empty()) return "that app";
    if (words.size() == 1) return words[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) out += (i ? ", " : "") + words[i];
    return out + " or " + words.back();
}

std::string label(const json& change, std::string_view show_as, std::string_view person) {
    const std::string kind = show_as == NUDGE ? "Nudge" : "Notification";
    const std::string p(person);
    const json c = change.is_object() ? change : json::object();
    const json match = c.contains("match") && !trim(text_of(c["match"])).empty() ? c["match"] : c.value("value", json());
    const std::string where = describe_match(match);
    if (unicode_lower(trim(text_of(c.value("mode", json())))) == "pin")
        return kind + " if " + p + " leave the window " + p + " pinned";
    long long every = minutes_of(c.value("every", json()));
    if (every <= 0) every = minutes_of(c.value("every_minutes", json()));
    if (every > 0) return kind + " every " + std::to_string(every) + " min on " + where;
    if (unicode_lower(trim(text_of(c.value("when", json())))) == "leave")
        return kind + " when " + p + " drift off " + where;
    return kind + " when " + p + " open " + where;
}

std::string default_label(const json& value, bool done) {
    const std::optional<std::string> kind = show_as_value(value);
    if (!done) {
        if (!kind) return "Change the default for apps and sites";
        return std::string("Make ") + (*kind == NUDGE ? "nudges" : "notifications") + " the default for apps and sites";
    }
    if (!kind) return "The default for apps and sites is unchanged";
    return std::string(*kind == NUDGE ? "Nudges" : "Notifications") + " are now the default for apps and sites";
}

namespace {

// A number held to [lo, hi], whole; what cannot be read is 0.
long long held(const json& v, long long hi) {
    double d = 0;
    if (v.is_number()) d = v.get<double>();
    else if (v.is_string()) {
        try {
            d = std::stod(trim(v.get<std::string>()));
        } catch (const std::exception&) {
            d = 0;  // not a number: none
        }
    }
    if (!std::isfinite(d) || d < 0) return 0;
    return static_cast<long long>(std::min(d, static_cast<double>(hi)));
}

}  // namespace

json add(ConfigManager& config, const NewTrigger& t) {
    const long long every = held(t.every, MAX_EVERY_MINUTES);
    std::string mode = unicode_lower(trim(t.mode)), when = unicode_lower(trim(t.when)),
                kind = unicode_lower(trim(t.match_type));
    if (mode.empty()) mode = "keyword";
    if (when.empty() || mode == "pin") when = mode == "pin" ? "leave" : "enter";
    if (kind.empty()) kind = "any";
    json asked = json::object();
    if (!t.show_as.empty()) asked["show_as"] = t.show_as;
    if (!t.style.empty()) asked["style"] = t.style;
    const std::string show_as = show_as_for_change(asked, config);
    json rec = json::object();
    rec["id"] = secure_random_hex(8);
    rec["match"] = trim(text_of(t.match));
    rec["match_type"] = kind;
    rec["message"] = trim(t.message);
    rec["once"] = every > 0 ? false : t.once;
    rec["show_as"] = show_as;
    rec["style"] = legacy_style_for(show_as);
    rec["when"] = when;
    rec["lock"] = held(t.lock, MAX_LOCK_SECONDS);
    rec["mode"] = mode;
    rec["description"] = trim(t.description);
    rec["every"] = every;
    rec["created"] = now();
    if (t.sample) rec[SAMPLE_MARK] = true;
    try {
        config.update([&](json& tree) {
            json list = settings::triggered_nudges.read(tree);
            if (!list.is_array()) list = json::array();
            list.push_back(rec);
            settings::triggered_nudges.put(tree, list);
        });
    } catch (...) {
        log_caught("triggered_nudges: add");  // the entry is still answered
    }
    return rec;
}

bool remove(ConfigManager& config, const std::string& id) {
    bool removed = false;
    try {
        config.update_if([&](json& tree) {
            json list = settings::triggered_nudges.read(tree);
            if (!list.is_array()) return false;
            const auto before = list.size();
            json kept = json::array();
            for (json& e : list)
                if (!(e.is_object() && e.value("id", json()) == json(id))) kept.push_back(std::move(e));
            removed = kept.size() != before;
            if (removed) settings::triggered_nudges.put(tree, kept);
            return removed;
        });
    } catch (...) {
        log_caught("triggered_nudges: remove");
    }
    return removed;
}

long long every_of(const json& entry) {
    return entry.is_object() ? held(entry.value("every", json()), MAX_EVERY_MINUTES) : 0;
}

long long lock_of(const json& entry) {
    return entry.is_object() ? held(entry.value("lock", json()), MAX_LOCK_SECONDS) : 0;
}

int clear(ConfigManager& config) {
    int removed = 0;
    config.update_if([&](json& tree) {
        const json list = settings::triggered_nudges.read(tree);
        removed = list.is_array() ? static_cast<int>(list.size()) : 0;
        if (!list.is_array() || !list.empty()) settings::triggered_nudges.put(tree, json::array());
        return !list.is_array() || !list.empty();
    });
    return removed;
}

namespace {
bool is_sample(const json& e) {
    return e.is_object() && e.value(SAMPLE_MARK, json()).is_boolean() && e[SAMPLE_MARK].get<bool>();
}
}  // namespace

int count_samples(const ConfigManager& config) {
    int n = 0;
    for (const json& e : load(config))
        if (is_sample(e)) ++n;
    return n;
}

int clear_samples(ConfigManager& config) {
    int removed = 0;
    config.update_if([&](json& tree) {
        json list = settings::triggered_nudges.read(tree);
        if (!list.is_array()) return false;
        json kept = json::array();
        for (json& e : list)
            if (is_sample(e)) ++removed;
            else kept.push_back(std::move(e));
        if (removed > 0) settings::triggered_nudges.put(tree, kept);
        return removed > 0;
    });
    return removed;
}

}  // namespace orvane::triggered_nudges
