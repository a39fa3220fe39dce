#include "monitor/triggered_nudges.h"

#include <QString>
#include <cmath>

#include "core/settings.h"
#include "core/text.h"

namespace orvane::triggered_nudges {

namespace {

std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

std::string text_or_empty(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

bool all_lower(const std::string& s) { return lower(s) == s; }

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
    const json v = settings::triggered_nudges.get(config);
    if (!v.is_array()) return out;
    for (const json& e : v)
        if (e.is_object()) out.push_back(e);
    return out;
}

std::optional<std::string> show_as_value(const json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string w = lower(trim(value.get<std::string>()));
    for (char& c : w)
        if (c == ' ') c = '_';
    for (const char* n : {"notification", "notify", "capsule", "banner", "small"})
        if (w == n) return std::string(NOTIFICATION);
    for (const char* n : {"nudge", "overlay", "full", "fullscreen", "full_screen", "full-screen"})
        if (w == n) return std::string(NUDGE);
    return std::nullopt;
}

std::string show_as_from_legacy_style(const json& value) {
    const std::string w = lower(trim(text_or_empty(value)));
    for (const char* n : {"full", "warn", "overlay", "fullscreen"})
        if (w == n) return NUDGE;
    return NOTIFICATION;
}

std::string show_as_of(const json& entry) {
    if (!entry.is_object()) return NOTIFICATION;
    if (auto v = show_as_value(entry.value("show_as", json()))) return *v;
    return show_as_from_legacy_style(entry.value("style", json()));
}

std::optional<std::string> explicit_default(const ConfigManager& config) {
    if (auto v = show_as_value(json(settings::default_show_as.get(config)))) return v;
    const std::string legacy = trim(settings::default_nudge_style.get(config));
    if (!legacy.empty()) return show_as_from_legacy_style(json(legacy));
    return std::nullopt;
}

std::string default_show_as(const ConfigManager& config) { return explicit_default(config).value_or(DEFAULT_SHOW_AS); }

std::string show_as_for_change(const json& change, const ConfigManager& config) {
    if (change.is_object()) {
        if (auto v = show_as_value(change.value("show_as", json()))) return *v;
        const std::string style = trim(text_or_empty(change.value("style", json())));
        if (!style.empty()) return show_as_from_legacy_style(json(style));
    }
    return default_show_as(config);
}

std::string describe_match(const json& match) {
    std::vector<std::string> words;
    const std::string m = text_or_empty(match);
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
    const json match = c.contains("match") && !trim(text_or_empty(c["match"])).empty() ? c["match"] : c.value("value", json());
    const std::string where = describe_match(match);
    if (lower(trim(text_or_empty(c.value("mode", json())))) == "pin")
        return kind + " if " + p + " leave the window " + p + " pinned";
    long long every = minutes_of(c.value("every", json()));
    if (every <= 0) every = minutes_of(c.value("every_minutes", json()));
    if (every > 0) return kind + " every " + std::to_string(every) + " min on " + where;
    if (lower(trim(text_or_empty(c.value("when", json())))) == "leave") return kind + " when " + p + " drift off " + where;
    return kind + " when " + p + " open " + where;
}

}  // namespace orvane::triggered_nudges
