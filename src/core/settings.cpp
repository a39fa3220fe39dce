#include "core/settings.h"

#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/text.h"

namespace orvane::settings {

namespace {

std::vector<const Entry*>& registry() {
    static std::vector<const Entry*> entries;
    return entries;
}

const json& missing() {
    static const json m(json::value_t::discarded);
    return m;
}

}  // namespace

// Entries are defined once, in settings.h, and register as they are
// constructed: in the order they are written there.
Entry::Entry(std::string_view path, unsigned flags) : path_(path), flags_(flags) {
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) {
        key_ = path;
    } else {
        section_ = path.substr(0, dot);
        key_ = path.substr(dot + 1);
    }
    registry().push_back(this);
}

json Entry::stored(const ConfigManager& config) const {
    return section_.empty() ? config.get({key_}, missing()) : config.get({section_, key_}, missing());
}

const json* Entry::find_in(const json& tree) const {
    if (!tree.is_object()) return nullptr;
    const json* node = &tree;
    if (!section_.empty()) {
        auto s = node->find(section_);
        if (s == node->end() || !s->is_object()) return nullptr;
        node = &*s;
    }
    auto it = node->find(key_);
    return it == node->end() ? nullptr : &*it;
}

void Entry::store(ConfigManager& config, json value) const {
    if (section_.empty())
        config.set({key_}, std::move(value));
    else
        config.set({section_, key_}, std::move(value));
}

bool Entry::put_in(json& tree, json value) const {
    if (!tree.is_object()) return false;
    json* node = &tree;
    if (!section_.empty()) {
        json& s = (*node)[std::string(section_)];
        if (s.is_null()) s = json::object();
        if (!s.is_object()) return false;
        node = &s;
    }
    (*node)[std::string(key_)] = std::move(value);
    return true;
}

void Entry::erase_in(json& tree) const {
    if (!tree.is_object()) return;
    json* node = &tree;
    if (!section_.empty()) {
        auto s = node->find(section_);
        if (s == node->end() || !s->is_object()) return;
        node = &*s;
    }
    node->erase(std::string(key_));
}

const std::vector<const Entry*>& all() { return registry(); }

const Entry* find(std::string_view path) {
    for (const Entry* e : registry())
        if (e->path() == path) return e;
    return nullptr;
}

// ------------------------------------------------------------ normalisers

Normaliser<bool> truth() {
    return [](const json& v) -> std::optional<bool> { return truthy(v); };
}

Normaliser<bool> only_bool() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_boolean()) return v.get<bool>();
        return std::nullopt;
    };
}

Normaliser<bool> switch_words() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_null()) return std::nullopt;
        if (v.is_string()) {
            const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
            return !(t == "false" || t == "off" || t == "no" || t == "0" || t.empty());
        }
        return truthy(v);
    };
}

Normaliser<bool> yes_words() {
    return [](const json& v) -> std::optional<bool> {
        if (v.is_string()) {
            const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
            return t == "true" || t == "on" || t == "yes" || t == "1";
        }
        return truthy(v);
    };
}

namespace {

std::optional<double> in_range(const json& v, const Range& r) {
    const std::optional<double> d = r.text ? json_number_or_text(v) : json_number(v);
    if (!d || std::isnan(*d)) return std::nullopt;
    if (r.zero_is_unreadable && *d == 0) return std::nullopt;
    if (*d < r.lo) return r.below_is_unreadable ? std::nullopt : std::optional<double>(r.lo);
    return std::min(*d, r.hi);
}

}  // namespace

Normaliser<double> number(Range r) {
    return [r](const json& v) { return in_range(v, r); };
}

Normaliser<int> whole(Range r) {
    return [r](const json& v) -> std::optional<int> {
        const std::optional<double> d = r.text ? json_number_or_text(v) : json_number(v);
        if (!d || std::isnan(*d)) return std::nullopt;
        if (r.zero_is_unreadable && *d == 0) return std::nullopt;
        // Truncated first: 0.5 under a floor of 1 is below it, as 0 is.
        const double w = std::trunc(*d);
        if (w < r.lo && r.below_is_unreadable) return std::nullopt;
        return to_whole<int>(w, static_cast<int>(r.lo), static_cast<int>(r.hi), 0);
    };
}

Normaliser<int> nearest(std::vector<int> choices) {
    return [choices = std::move(choices)](const json& v) -> std::optional<int> {
        const std::optional<double> d = json_number_or_text(v);
        if (!d || std::isnan(*d) || *d <= 0 || choices.empty()) return std::nullopt;
        int best = choices.front();
        double best_gap = std::fabs(*d - best);
        for (int c : choices) {
            const double gap = std::fabs(*d - c);
            if (gap < best_gap || (gap == best_gap && c < best)) {
                best = c;
                best_gap = gap;
            }
        }
        return best;
    };
}

Normaliser<std::string> text() {
    return [](const json& v) -> std::optional<std::string> {
        if (v.is_string()) return v.get<std::string>();
        return std::nullopt;
    };
}

Normaliser<std::string> one_of(std::vector<std::string> choices) {
    return [choices = std::move(choices)](const json& v) -> std::optional<std::string> {
        if (!v.is_string()) return std::nullopt;
        const std::string t = to_lower_ascii(trim(v.get_ref<const std::string&>()));
        for (const auto& c : choices)
            if (t == c) return c;
        return std::nullopt;
    };
}

Normaliser<json> any() {
    return [](const json& v) -> std::optional<json> { return v; };
}

Normaliser<json> list() {
    return [](const json& v) -> std::optional<json> {
        if (v.is_array()) return v;
        return std::nullopt;
    };
}

Normaliser<json> mapping() {
    return [](const json& v) -> std::optional<json> {
        if (v.is_object()) return v;
        return std::nullopt;
    };
}

long long self_care_breaks_on(const ConfigManager& config, std::string_view date) {
    const json breaks = self_care_breaks.get(config);
    if (date.empty() || get_str(breaks, "date") != date) return 0;
    return std::max(0LL, get_int(breaks, "count"));
}

}  // namespace orvane::settings
