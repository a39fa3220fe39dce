#include "ai/companion_rules.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "ai/safe_settings.h"
#include "core/app_names.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/triggered_nudges.h"
#include "monitor/block_categories.h"
#include "monitor/block_modes.h"
#include "monitor/block_windows.h"
#include "monitor/browser_seam.h"
#include "monitor/site_parts.h"

namespace orvane::companion_rules {

namespace {

using settings::Setting;

std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

std::string text_field(const json& obj, std::string_view key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return trim(it->get<std::string>());
}

json field(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? json(nullptr) : *it;
}

// Lower case, trimmed, spaces and hyphens as underscores.
std::string word_key(const json& written) {
    if (!written.is_string()) return {};
    std::string w = lower(trim(written.get<std::string>()));
    for (char& c : w)
        if (c == ' ' || c == '-') c = '_';
    return w;
}

QDate today_or(std::optional<QDate> today) { return today ? *today : local_now().date(); }

// ------------------------------------------------------------ rule kinds

struct RuleKind {
    const char* rule;
    const Setting<json>* list;
    const Setting<json>* hours;
    const char* words;
};

const std::array<RuleKind, 4>& rule_kinds() {
    static const std::array<RuleKind, 4> kinds = {{
        {"blocked_app", &settings::apps_blocked, &settings::apps_block_windows, "your blocked apps"},
        {"blocked_website", &settings::websites_blocked, &settings::websites_block_windows, "your blocked websites"},
        {"moderated_app", &settings::apps_moderated, &settings::apps_moderate_windows, "your limited apps"},
        {"category", &settings::categories_blocked, &settings::categories_block_windows, "your blocked categories"},
    }};
    return kinds;
}

const RuleKind* kind_of(std::string_view rule) {
    for (const RuleKind& k : rule_kinds())
        if (rule == k.rule) return &k;
    return nullptr;
}

// The rule whose hours an add or remove action touches.
const RuleKind* kind_of_action(std::string_view action) {
    static const std::map<std::string, std::string, std::less<>> kActions = {
        {"add_blocked_app", "blocked_app"},         {"remove_blocked_app", "blocked_app"},
        {"add_blocked_website", "blocked_website"}, {"remove_blocked_website", "blocked_website"},
        {"add_moderated_app", "moderated_app"},     {"remove_moderated_app", "moderated_app"},
        {"block_category", "category"},             {"unblock_category", "category"}};
    const auto it = kActions.find(action);
    return it == kActions.end() ? nullptr : kind_of(it->second);
}

bool is_category(const RuleKind& k) { return std::string_view(k.rule) == "category"; }
bool is_app_rule(std::string_view rule) { return rule == "blocked_app" || rule == "moderated_app"; }

std::vector<std::string> texts(const json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const json& item : list)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

// Whether a name stands on a rule's list: the category key exactly (trimmed,
// lower case), any other name by its normal form.
bool on_list(const RuleKind& k, const json& list, const std::string& name) {
    for (const std::string& e : texts(list)) {
        if (is_category(k) ? lower(trim(e)) == name : same_rule_name(e, name)) return true;
    }
    return false;
}

// The keys of the hours that stand for a name.
std::vector<std::string> hour_keys(const RuleKind& k, const json& hours, const std::string& name) {
    std::vector<std::string> out;
    if (!hours.is_object()) return out;
    for (auto it = hours.begin(); it != hours.end(); ++it) {
        if (is_category(k) ? it.key() == name : same_rule_name(it.key(), name)) out.push_back(it.key());
    }
    return out;
}

// The rule's name as it stands (or would stand) on its list, and whether it
// is there.  A category is its key.
std::pair<std::string, bool> rule_name_on_list(const RuleKind& k, const json& list, const json& change) {
    const std::string written = change_name(change);
    if (is_category(k)) {
        const auto key = resolve_category(json(written));
        if (!key) return {"", false};
        return {*key, on_list(k, list, *key)};
    }
    if (written.empty()) return {"", false};
    for (const std::string& e : texts(list))
        if (same_rule_name(e, written)) return {e, true};
    return {written, false};
}

// ----------------------------------------------------------------- days

constexpr std::array<const char*, 7> kDays = {"monday", "tuesday", "wednesday", "thursday",
                                              "friday", "saturday", "sunday"};

// The weekdays a word means (Monday 0), none for an unknown word.
std::vector<int> day_word(std::string w) {
    if (!w.empty() && w.back() == '.') w.pop_back();
    if (w == "weekdays" || w == "weekday") return {0, 1, 2, 3, 4};
    if (w == "weekends" || w == "weekend") return {5, 6};
    if (w == "everyday" || w == "daily" || w == "every_day") return {0, 1, 2, 3, 4, 5, 6};
    if (w == "tues") return {1};
    if (w == "thur" || w == "thurs") return {3};
    if (w == "weds") return {2};
    for (int i = 0; i < 7; ++i) {
        const std::string full = kDays[static_cast<std::size_t>(i)];
        if (w == full || w == full.substr(0, 3)) return {i};
    }
    return {};
}

// Days as written (a text split at commas and white space, or a list of such
// texts), in week order without repeats.
std::vector<int> read_days(const json& written) {
    std::vector<std::string> words;
    auto split = [&words](const std::string& t) {
        std::string cur;
        for (char c : t) {
            if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
                if (!cur.empty()) words.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) words.push_back(cur);
    };
    if (written.is_string()) split(written.get<std::string>());
    else if (written.is_array())
        for (const json& item : written)
            if (item.is_string()) split(item.get<std::string>());
    std::array<bool, 7> seen{};
    for (const std::string& w : words)
        for (int d : day_word(lower(trim(w)))) seen[static_cast<std::size_t>(d)] = true;
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
        if (seen[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

json day_names(const std::vector<int>& days) {
    json out = json::array();
    for (int d : days) out.push_back(kDays[static_cast<std::size_t>(d)]);
    return out;
}

bool given(const json& v) {
    if (v.is_null()) return false;
    if (v.is_string()) return !trim(v.get<std::string>()).empty();
    if (v.is_array()) return !v.empty();
    return true;
}

// The first of two fields that was written.
json either(const json& obj, std::string_view a, std::string_view b) {
    const json first = field(obj, a);
    return given(first) ? first : field(obj, b);
}

std::string two_digits(int h, int m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
    return buf;
}

// "H", "HH", "H:MM" or "HH:MM" with white space around: (hours, minutes)
// as written, or nothing.
std::optional<std::pair<int, int>> digits_time(std::string_view t) {
    auto digit = [&t](std::size_t i) { return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); };
    std::size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    const std::size_t h0 = i;
    while (digit(i)) ++i;
    if (i - h0 < 1 || i - h0 > 2) return std::nullopt;
    const int h = std::stoi(std::string(t.substr(h0, i - h0)));
    int m = 0;
    if (i < t.size() && t[i] == ':') {
        if (!digit(i + 1) || !digit(i + 2) || digit(i + 3)) return std::nullopt;
        m = (t[i + 1] - '0') * 10 + (t[i + 2] - '0');
        i += 3;
    }
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i != t.size()) return std::nullopt;
    return std::make_pair(h, m);
}

// A 24-hour time of a schedule as "HH:MM", or nothing.
std::optional<std::string> schedule_time(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto t = digits_time(v.get<std::string>());
    if (!t || t->first > 23 || t->second > 59) return std::nullopt;
    return two_digits(t->first, t->second);
}

std::optional<QDate> read_date(const json& v, const QDate& today) {
    if (!v.is_string()) return std::nullopt;
    const std::string w = lower(trim(v.get<std::string>()));
    if (w == "today" || w == "tonight") return today;
    if (w == "tomorrow") return today.addDays(1);
    const QDate d = QDate::fromString(QString::fromStdString(w), Qt::ISODate);
    if (!d.isValid() || w.size() != 10) return std::nullopt;
    return d;
}

std::string first_chars(const std::string& s, int n) {
    const QString q = QString::fromStdString(s);
    return q.size() <= n ? s : q.left(n).toStdString();
}

// ---------------------------------------------------------- config writes

json list_of(const json& v) { return v.is_array() ? v : json::array(); }
json map_of(const json& v) { return v.is_object() ? v : json::object(); }

}  // namespace

// ====================================================================== names

std::string name_form(std::string_view name) {
    std::string s = lower(trim(name));
    for (const char* scheme : {"https://", "http://"})
        if (starts_with(s, scheme)) {
            s.erase(0, std::string_view(scheme).size());
            break;
        }
    if (starts_with(s, "www.")) s.erase(0, 4);
    while (!s.empty() && s.back() == '/') s.pop_back();
    if (ends_with(s, ".exe")) s.resize(s.size() - 4);
    return trim(s);
}

bool same_rule_name(std::string_view a, std::string_view b) {
    const std::string fa = name_form(a);
    return !fa.empty() && fa == name_form(b);
}

std::optional<std::string> resolve_category(const json& written) {
    static const std::map<std::string, std::string, std::less<>> kAliases = {
        {"games", "video_games"},     {"gaming", "video_games"},   {"videogames", "video_games"},
        {"video_game", "video_games"}, {"social", "social_media"}, {"socials", "social_media"},
        {"shopping_sites", "shopping"}, {"stores", "shopping"},    {"streaming_video", "streaming"},
        {"video", "streaming"},        {"porn", "adult"},          {"nsfw", "adult"},
        {"adult_content", "adult"},    {"betting", "gambling"}};
    std::string w = word_key(written);
    if (const auto it = kAliases.find(w); it != kAliases.end()) w = it->second;
    if (w.empty() || !block_categories::find(w)) return std::nullopt;
    return w;
}

std::optional<std::string> resolve_window_rule(const json& written) {
    static const std::map<std::string, std::string, std::less<>> kAliases = {
        {"app", "blocked_app"},           {"apps", "blocked_app"},           {"blocked_apps", "blocked_app"},
        {"website", "blocked_website"},   {"websites", "blocked_website"},   {"site", "blocked_website"},
        {"sites", "blocked_website"},     {"blocked_site", "blocked_website"}, {"blocked_websites", "blocked_website"},
        {"moderated", "moderated_app"},   {"moderated_apps", "moderated_app"}, {"limited_app", "moderated_app"},
        {"limited_apps", "moderated_app"}, {"limit", "moderated_app"},       {"time_limit", "moderated_app"},
        {"categories", "category"},       {"blocked_category", "category"}};
    const std::string w = word_key(written);
    if (kind_of(w)) return w;
    if (const auto it = kAliases.find(w); it != kAliases.end()) return it->second;
    return std::nullopt;
}

std::string change_name(const json& change) {
    for (const char* k : {"value", "app", "site", "website", "category", "name"}) {
        std::string v = text_field(change, k);
        if (!v.empty()) return v;
    }
    return {};
}

// ==================================================================== changes

json& normalize_change(json& change) {
    if (!change.is_object() || text_field(change, "action") != "set_setting") return change;
    const std::string key = text_field(change, "key");
    if (key == "default_nudge_style") {
        change["key"] = "default_show_as";
        change["value"] = triggered_nudges::show_as_from_legacy_style(field(change, "value"));
    } else if (key == "default_show_as") {
        const auto v = triggered_nudges::show_as_value(field(change, "value"));
        change["value"] = v ? json(*v) : json(nullptr);
    }
    return change;
}

std::optional<json> normalize_schedule(const json& written) {
    if (!written.is_object()) return std::nullopt;
    const std::vector<int> days = read_days(field(written, "days"));
    const auto start = schedule_time(either(written, "start_time", "start"));
    const auto end = schedule_time(either(written, "end_time", "end"));
    if (days.empty() || !start || !end || !(*start < *end)) return std::nullopt;
    json lists = json::object();
    bool any = false;
    for (const char* k : {"apps_blocked", "apps_moderated", "websites_blocked", "websites_moderated"}) {
        json v = field(written, k);
        if (v.is_string()) v = json::array({v});
        json out = json::array();
        if (v.is_array())
            for (const json& item : v) {
                const std::string t = trim(app_names::text_of(item));
                if (!t.empty()) out.push_back(t);
            }
        any = any || !out.empty();
        lists[k] = out;
    }
    if (!any) return std::nullopt;
    std::string name = text_field(written, "name");
    if (name.empty()) {
        std::string day = std::string(kDays[static_cast<std::size_t>(days[0])]).substr(0, 3);
        day[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(day[0])));
        name = day + " " + *start + " to " + *end;
    }
    const json enabled = field(written, "enabled");
    json s = json::object();
    s["name"] = first_chars(name, 60);
    s["enabled"] = !(enabled.is_boolean() && !enabled.get<bool>());
    s["days"] = day_names(days);
    s["start_time"] = *start;
    s["end_time"] = *end;
    for (const char* k : {"apps_blocked", "apps_moderated", "websites_blocked", "websites_moderated"}) s[k] = lists[k];
    return s;
}

std::optional<std::string> read_clock(const json& written) {
    if (!written.is_string()) return std::nullopt;
    std::string t;
    for (char c : lower(trim(written.get<std::string>())))
        if (c != '.') t += c;
    t = trim(t);
    if (t == "noon" || t == "midday") return std::string("12:00");
    if (t == "midnight") return std::string("00:00");
    std::string suffix;
    if (ends_with(t, "am") || ends_with(t, "pm")) {
        suffix = t.substr(t.size() - 2);
        t.resize(t.size() - 2);
    }
    const auto hm = digits_time(t);
    if (!hm) return std::nullopt;
    int h = hm->first;
    const int m = hm->second;
    if (!suffix.empty()) {
        if (h < 1 || h > 12) return std::nullopt;
        if (suffix == "am") h = h == 12 ? 0 : h;
        else h = h == 12 ? 12 : h + 12;
    } else if (h == 24 && m == 0) {
        h = 0;  // the midnight that ends a day, written the way a window says "until midnight"
    }
    if (h > 23 || m > 59) return std::nullopt;
    return two_digits(h, m);
}

std::pair<json, std::string> normalize_window(const json& change, std::optional<QDate> today) {
    if (!change.is_object()) return {nullptr, WHY_NO_HOURS};
    const QDate day = today_or(today);
    const json on_written = either(change, "on", "date");
    std::optional<QDate> on;
    if (given(on_written)) {
        on = read_date(on_written, day);
        if (!on) return {nullptr, WHY_BAD_DATE};
        if (*on < day) return {nullptr, WHY_PAST_DATE};
    }
    std::vector<int> days;
    const json days_written = field(change, "days");
    if (!on && given(days_written)) {
        days = read_days(days_written);
        if (days.empty()) return {nullptr, WHY_BAD_DAYS};
        if (days.size() == 7) days.clear();
    }
    const json start_w = either(change, "start", "start_time"), end_w = either(change, "end", "end_time");
    std::string start = "00:00", end = "00:00";
    if (given(start_w) || given(end_w)) {
        const auto s = read_clock(start_w), e = read_clock(end_w);
        if (!s || !e) return {nullptr, WHY_BAD_TIMES};
        start = *s;
        end = *e;
    }
    if (start == end && !on && days.empty()) return {nullptr, WHY_WHOLE_DAY};
    json win = json::object();
    win["enabled"] = true;
    win["start"] = start;
    win["end"] = end;
    if (on) win["on"] = on->toString(Qt::ISODate).toStdString();
    else if (!days.empty()) win["days"] = day_names(days);
    return {win, ""};
}

std::set<std::size_t> superseded_windows(const json& changes) {
    std::set<std::size_t> out;
    if (!changes.is_array()) return out;
    std::map<std::pair<std::string, std::string>, std::size_t> last;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const json& c = changes[i];
        if (text_field(c, "action") != "set_rule_window") continue;
        const json rule_w = given(field(c, "rule")) ? field(c, "rule") : field(c, "kind");
        const auto rule = resolve_window_rule(rule_w);
        if (!rule) continue;
        std::string name;
        if (*rule == "category") name = resolve_category(json(change_name(c))).value_or("");
        else name = name_form(change_name(c));
        if (name.empty()) continue;
        const auto key = std::make_pair(*rule, name);
        if (const auto it = last.find(key); it != last.end()) out.insert(it->second);
        last[key] = i;
    }
    return out;
}

void apply_rule_window(ConfigManager& config, const BrowserServices& browsers, json& change,
                       std::optional<QDate> today) {
    if (!change.is_object()) return;
    const json rule_w = given(field(change, "rule")) ? field(change, "rule") : field(change, "kind");
    const auto rule = resolve_window_rule(rule_w);
    change[change_keys::RULE] = rule ? json(*rule) : json(nullptr);
    change[change_keys::WINDOW] = nullptr;
    if (!rule) {
        change[change_keys::WINDOW_WHY] = WHY_NO_RULE_KIND;
        return;
    }
    const RuleKind& k = *kind_of(*rule);
    const json list = k.list->get(config);
    auto [name, listed] = rule_name_on_list(k, list, change);
    change[change_keys::NAME] = name;
    if (name.empty()) {
        change[change_keys::WINDOW_WHY] = is_category(k) ? WHY_NOT_A_CATEGORY : WHY_NO_NAME;
        return;
    }
    const json hours = map_of(k.hours->get(config));
    const std::vector<std::string> keys = hour_keys(k, hours, name);

    if (text_field(change, "action") == "clear_rule_window") {
        change[change_keys::REMOVED] = keys.size();
        if (keys.empty()) return;
        config.update([&](json& tree) {
            json h = map_of(k.hours->read(tree));
            for (const std::string& key : keys) h.erase(key);
            k.hours->put(tree, h);
        });
        return;
    }

    auto [window, why] = normalize_window(change, today);
    if (window.is_null()) {
        change[change_keys::WINDOW_WHY] = why;
        return;
    }
    if (std::string_view(k.rule) == "blocked_website" && !listed) {
        const auto [host, path] = site_and_path(name);
        if (!path.empty()) {
            if (!site_parts::matchable(host, path)) {
                change[change_keys::WINDOW_WHY] =
                    "That isn't an address a browser can match, so " + host + " was left as it was.";
                return;
            }
            if (!site_parts::availability(browsers, config).first) {
                change[change_keys::WINDOW_WHY] = site_parts::refusal(browsers, config, host);
                return;
            }
            name = host + path;
            change[change_keys::NAME] = name;
        }
    }
    // Structured bindings named through init-captures: clang before 16
    // cannot capture them by [&].
    config.update([&, &name = name, &window = window, listed = listed](json& tree) {
        if (!listed) {
            json l = list_of(k.list->read(tree));
            l.push_back(name);
            k.list->put(tree, l);
        }
        json h = map_of(k.hours->read(tree));
        for (const std::string& key : keys) h.erase(key);
        h[lower(name)] = window;
        k.hours->put(tree, h);
    });
    if (!listed) change[change_keys::ADDED] = true;
    change[change_keys::WINDOW] = window;
}

int drop_rule_windows(ConfigManager& config, std::string_view action, const json& name, bool finished_only,
                      std::optional<QDate> today) {
    const RuleKind* k = kind_of_action(action);
    if (!k) return 0;
    std::string n;
    if (is_category(*k)) n = resolve_category(name).value_or("");
    else n = name.is_string() ? trim(name.get<std::string>()) : std::string();
    if (n.empty()) return 0;
    const QDateTime at = today ? QDateTime(*today, QTime(0, 0)) : local_now();
    int removed = 0;
    config.update_if([&](json& tree) {
        json h = map_of(k->hours->read(tree));
        for (const std::string& key : hour_keys(*k, h, n)) {
            if (finished_only && !block_windows::is_expired(h[key], at)) continue;
            h.erase(key);
            ++removed;
        }
        if (removed) k->hours->put(tree, h);
        return removed > 0;
    });
    return removed;
}

std::string window_label(const json& change, bool done) {
    std::string rule = text_field(change, change_keys::RULE);
    if (rule.empty()) {
        const json rule_w = given(field(change, "rule")) ? field(change, "rule") : field(change, "kind");
        rule = resolve_window_rule(rule_w).value_or("");
    }
    std::string name = text_field(change, change_keys::NAME);
    if (name.empty()) name = change_name(change);
    if (name.empty()) name = "it";
    if (rule == "category") {
        if (const auto key = resolve_category(json(name)))
            if (const auto* c = block_categories::find(*key)) name = c->label;
    } else if (is_app_rule(rule) && name != "it") {
        name = app_names::shown_name(name);
    }
    if (text_field(change, "action") == "clear_rule_window") {
        if (!done) return "Take the hours off " + name;
        return name + (rule == "moderated_app" ? " is limited whenever it is open again" : " is blocked all day again");
    }
    json window = field(change, change_keys::WINDOW);
    if (!window.is_object()) window = normalize_window(change).first;
    const std::string description = window.is_object() ? block_windows::describe(window, true) : std::string();
    if (description.empty()) return "Set hours on " + name;
    const std::string verb = rule == "moderated_app" ? (done ? "Limited" : "Limit") : (done ? "Blocked" : "Block");
    return verb + " " + name + " " + block_windows::only(description);
}

json window_inverse(const ConfigManager& config, const json& change) {
    json out = json::array();
    const json rule_w = given(field(change, "rule")) ? field(change, "rule") : field(change, "kind");
    const auto rule = resolve_window_rule(rule_w);
    if (!rule) return out;
    const RuleKind& k = *kind_of(*rule);
    const auto [name, listed] = rule_name_on_list(k, k.list->get(config), change);
    if (name.empty()) return out;
    const bool setting = text_field(change, "action") == "set_rule_window";
    if (setting && !listed) {
        static const std::map<std::string, std::string, std::less<>> kRemove = {
            {"blocked_app", "remove_blocked_app"},
            {"blocked_website", "remove_blocked_website"},
            {"moderated_app", "remove_moderated_app"},
            {"category", "unblock_category"}};
        out.push_back(json{{"action", kRemove.at(*rule)}, {"value", name}});
        return out;
    }
    const json hours = map_of(k.hours->get(config));
    for (const std::string& key : hour_keys(k, hours, name)) {
        const json& w = hours[key];
        if (!w.is_object() || !truthy(w.value("enabled", json()))) continue;
        json undo = {{"action", "set_rule_window"}, {"rule", *rule}, {"value", name}};
        for (const char* f : {"start", "end", "days", "on"})
            if (w.contains(f)) undo[f] = w[f];
        out.push_back(undo);
        return out;
    }
    if (setting) out.push_back(json{{"action", "clear_rule_window"}, {"rule", *rule}, {"value", name}});
    return out;
}

// ============================================================= the rules block

namespace {

constexpr std::size_t kListShown = 30;

// Items as text, trimmed, empty ones dropped; "none", or the first 30 joined
// with ", " and " and N more".
std::string name_list(const std::vector<std::string>& items) {
    std::vector<std::string> kept;
    for (const std::string& i : items) {
        std::string t = trim(i);
        if (!t.empty()) kept.push_back(std::move(t));
    }
    if (kept.empty()) return "none";
    std::string out;
    for (std::size_t i = 0; i < kept.size() && i < kListShown; ++i) out += (i ? ", " : "") + kept[i];
    if (kept.size() > kListShown) out += " and " + std::to_string(kept.size() - kListShown) + " more";
    return out;
}

std::vector<std::string> text_items(const json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const json& item : list) out.push_back(app_names::text_of(item));
    return out;
}

// Each blocked name with its hours, "(only 10:00 to 14:00 today)" or
// "(finished, it ran on 2026-01-01)".
std::vector<std::string> with_hours(const json& list, const json& hours) {
    std::vector<std::string> out;
    for (const std::string& raw : text_items(list)) {
        const std::string name = trim(raw);
        json win;
        if (hours.is_object()) {
            if (auto it = hours.find(name); it != hours.end()) win = *it;
            else if (auto f = hours.find(name_form(name)); f != hours.end()) win = *f;
        }
        std::string item = name;
        if (!name.empty() && win.is_object() && truthy(win.value("enabled", json()))) {
            const std::string d = block_windows::describe(win);
            if (!d.empty()) item += " (" + (starts_with(d, "finished") ? d : "only " + d) + ")";
        }
        out.push_back(item);
    }
    return out;
}

std::string limited_apps(const ConfigManager& config) {
    const json thresholds = settings::apps_thresholds.get(config);
    const json warn_default = number_json(settings::warn_after_minutes.get(config));
    const json hard_default = number_json(settings::hard_block_after_minutes.get(config));
    std::vector<std::string> out;
    for (const std::string& raw : text_items(settings::apps_moderated.get(config))) {
        const std::string name = trim(raw);
        if (name.empty()) continue;
        json own;
        if (thresholds.is_object())
            if (auto it = thresholds.find(lower(name)); it != thresholds.end()) own = *it;
        if (own.is_object() && (own.contains("warn_min") || own.contains("hard_min"))) {
            const json w = own.contains("warn_min") ? own["warn_min"] : warn_default;
            const json h = own.contains("hard_min") ? own["hard_min"] : hard_default;
            const auto limits = block_modes::resolve_time_limits(w, h);
            out.push_back(name + " (heads up at " + block_modes::minutes_text(limits.warn) + " min, closed at " +
                          block_modes::minutes_text(limits.hard) + " min)");
        } else {
            out.push_back(name + " (their default limits)");
        }
    }
    return name_list(out);
}

std::string schedule_item(const json& s) {
    std::string name = first_chars(trim(app_names::text_of(field(s, "name"))), 60);
    if (name.empty()) name = "Unnamed";
    std::vector<std::string> days;
    for (const std::string& d : text_items(field(s, "days"))) {
        const std::string t = trim(d);
        if (!t.empty()) days.push_back(t);
    }
    std::string day_text;
    for (std::size_t i = 0; i < days.size(); ++i) day_text += (i ? ", " : "") + days[i];
    if (day_text.empty()) day_text = "no days";
    auto time_of = [&s](const char* k) {
        const std::string t = trim(app_names::text_of(field(s, k)));
        return t.empty() ? std::string("?") : t;
    };
    const json enabled = field(s, "enabled");
    std::string item = "\"" + name + "\" (" + day_text + ", " + time_of("start_time") + " to " + time_of("end_time") +
                       (enabled.is_null() || truthy(enabled) ? "" : ", switched off") + ")";
    std::vector<std::string> parts;
    const std::pair<const char*, const char*> kParts[] = {{"blocks apps", "apps_blocked"},
                                                          {"blocks websites", "websites_blocked"},
                                                          {"limits apps", "apps_moderated"},
                                                          {"limits websites", "websites_moderated"}};
    for (const auto& [words, key] : kParts) {
        std::vector<std::string> names;
        for (const std::string& n : text_items(field(s, key)))
            if (!trim(n).empty()) names.push_back(trim(n));
        if (!names.empty()) parts.push_back(std::string(words) + " " + name_list(names));
    }
    if (!parts.empty()) {
        item += ": ";
        for (std::size_t i = 0; i < parts.size(); ++i) item += (i ? "; " : "") + parts[i];
    }
    return item;
}

std::string notification_item(const json& e) {
    const std::string kind = triggered_nudges::show_as_of(e);
    if (lower(text_field(e, "mode")) == "pin") return kind + " if they leave a window they pinned";
    std::string words = text_field(e, "match");
    if (words.empty()) words = "?";
    const auto every = json_number(field(e, "every"));
    if (every && *every > 0) return kind + " every " + block_modes::minutes_text(*every) + " min on " + words;
    if (lower(text_field(e, "when")) == "leave") return kind + " when they drift off " + words;
    const json once = field(e, "once");
    return kind + " when they open " + words + (once.is_boolean() && !once.get<bool>() ? ", every time" : "");
}

std::string block_line(const ConfigManager& config) {
    const block_modes::BlockSettings bs = block_modes::settings_from_config(config);
    std::string behaviour;
    if (bs.mode == block_modes::CLOSE_NOW) behaviour = "closes it at once, no warning";
    else if (bs.mode == block_modes::NEVER_CLOSE)
        behaviour = "never closes anything or cuts a site off, just shows the block card as a nudge";
    else behaviour = "warns first, then closes it " + std::to_string(bs.warning_min) + " min after the warning";
    const std::string waiting = bs.wait_for_break
                                    ? "waits for a pause in a game (up to " + std::to_string(bs.wait_max_min) + " min)"
                                    : std::string("does not wait for a pause in a game");
    return "- What a block does: " + behaviour + "; " + waiting;
}

}  // namespace

std::string prompt_block(ConfigManager* config, const BrowserServices& browsers) {
    if (!config) return {};
    const ConfigManager& c = *config;
    std::vector<std::string> lines;
    lines.push_back("THEIR RULES RIGHT NOW (read from their settings just now; names and numbers only):");
    lines.push_back("- Blocked apps: " +
                    name_list(with_hours(settings::apps_blocked.get(c), settings::apps_block_windows.get(c))));
    lines.push_back("- Blocked websites: " +
                    name_list(with_hours(settings::websites_blocked.get(c), settings::websites_block_windows.get(c))));
    std::string part_line;
    try {
        part_line = site_parts::prompt_line(browsers, *config);
    } catch (const std::exception&) {
        log_caught("rules block: the part-of-site line");
        part_line.clear();  // the fixed line below stands in
    }
    if (part_line.empty()) {
        part_line = "- Blocking one part of a site (";
        part_line += site_parts::EXAMPLE_PART;
        part_line += "): not possible right now";
    }
    lines.push_back(part_line);
    lines.push_back("- Limited apps (a heads up, then closed at the limit): " + limited_apps(c));
    lines.push_back("- Default limits for a limited app: heads up at " +
                    block_modes::minutes_text(settings::warn_after_minutes.get(c)) + " min, closed at " +
                    block_modes::minutes_text(settings::hard_block_after_minutes.get(c)) + " min");
    lines.push_back("- Limited websites (with the browser extension, mentioned in the browser after " +
                    std::to_string(settings::browser_site_notice_minutes.get(c)) +
                    " min on one in a day; never closed): " + name_list(text_items(settings::websites_moderated.get(c))));
    lines.push_back("- Blocked categories: " + name_list(text_items(settings::categories_blocked.get(c))));
    lines.push_back("- Nudged only when fullscreen: " + name_list(text_items(settings::apps_fullscreen_only.get(c))));
    std::vector<std::string> schedules;
    const json all_schedules = settings::schedules.get(c);
    if (all_schedules.is_array())
        for (const json& s : all_schedules)
            if (s.is_object()) schedules.push_back(schedule_item(s));
    lines.push_back("- Schedules: " + name_list(schedules));
    std::vector<std::string> never = text_items(settings::never_block_apps.get(c));
    for (const std::string& w : text_items(settings::never_block_websites.get(c))) never.push_back(w);
    lines.push_back("- Never block these, whatever any other rule says: " + name_list(never));
    std::vector<std::string> notes;
    for (const json& e : triggered_nudges::load(c)) notes.push_back(notification_item(e));
    lines.push_back("- Notifications and nudges on apps and sites: " + name_list(notes));
    const auto chosen = triggered_nudges::explicit_default(c);
    lines.push_back("- Default for a new notification or nudge: " +
                    (chosen ? *chosen + " (their own choice)" : std::string("not chosen, so ask which one they want")));
    lines.push_back(block_line(c));
    lines.push_back(
        "Check these before changing anything.  Never add what is already there.  If they ask to remove or change "
        "something that is not on these lists, say so plainly instead of guessing at a name.  If they ask to block or "
        "limit something on the never block list, say that it is on that list and ask whether to take it off first, "
        "rather than setting a rule that will not run.");
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// ================================================================= read-back

namespace {

// What was asked and, when it did not land, why ("" when it landed).
struct Outcome {
    std::string what;
    std::string why;
};

struct ListAction {
    const char* action;
    const Setting<json>* list;
    const char* verb;
    const char* words;
    bool add;
    bool app;
    bool limit;
};

const ListAction* list_action(std::string_view action) {
    static const ListAction kActions[] = {
        {"add_blocked_app", &settings::apps_blocked, "blocking the app", "your blocked apps", true, true, false},
        {"add_moderated_app", &settings::apps_moderated, "limiting the app", "your limited apps", true, true, true},
        {"add_blocked_website", &settings::websites_blocked, "blocking the website", "your blocked websites", true,
         false, false},
        {"add_moderated_website", &settings::websites_moderated, "limiting the website", "your limited websites",
         true, false, true},
        {"remove_blocked_app", &settings::apps_blocked, "unblocking the app", "your blocked apps", false, true, false},
        {"remove_moderated_app", &settings::apps_moderated, "taking off the limit on", "your limited apps", false,
         true, true},
        {"remove_blocked_website", &settings::websites_blocked, "unblocking the website", "your blocked websites",
         false, false, false},
        {"remove_moderated_website", &settings::websites_moderated, "taking off the limit on",
         "your limited websites", false, false, true},
    };
    for (const ListAction& a : kActions)
        if (action == a.action) return &a;
    return nullptr;
}

std::string app_display(const std::string& name, const char* none) {
    return name.empty() ? std::string(none) : app_names::shown_name(name);
}

bool has_zero(const json& change, const char* key) {
    const auto n = json_number(field(change, key));
    return n && *n == 0;
}

// A count the applier writes; missing reads as none done.
double count_of(const json& change, const char* key) { return json_number(field(change, key)).value_or(0); }

bool whole_number(const json& v) {
    const auto n = json_number(v);
    return n && std::isfinite(*n) && std::trunc(*n) == *n;
}

Outcome list_outcome(ConfigManager& config, const BrowserServices& browsers, const ListAction& a, const json& change) {
    const std::string name = text_field(change, "value");
    if (name.empty()) return {"that change", WHY_NO_NAME};
    Outcome o{std::string(a.verb) + " " + (a.app ? app_display(name, "that app") : name), ""};
    const std::string host = text_field(change, change_keys::PART_OF_SITE);
    if (!host.empty()) {
        const std::string why = text_field(change, change_keys::PART_WHY);
        if (!why.empty()) o.why = why;
        else if (a.limit) o.why = "Only a whole site can be limited, not one part of it, so " + host + " was left as it was.";
        else o.why = site_parts::refusal(browsers, config, host);
        return o;
    }
    bool listed = false;
    for (const std::string& e : texts(a.list->get(config)))
        if (same_rule_name(e, name)) listed = true;
    if (a.add && !listed) o.why = std::string("It isn't on ") + a.words + ".";
    else if (!a.add && listed) o.why = std::string("It is still on ") + a.words + ".";
    else if (!a.add && has_zero(change, change_keys::REMOVED))
        o.why = std::string("It wasn't on ") + a.words + ", so nothing changed there.";
    return o;
}

Outcome category_outcome(const ConfigManager& config, const std::string& action, const json& change) {
    std::string written;
    for (const char* k : {"value", "category", "key"}) {
        written = text_field(change, k);
        if (!written.empty()) break;
    }
    const bool block = action == "block_category";
    Outcome o{std::string(block ? "blocking the " : "unblocking the ") + (written.empty() ? "unnamed" : written) +
                  " category",
              ""};
    const auto key = resolve_category(json(written));
    if (!key) {
        o.why = WHY_NOT_A_CATEGORY;
        return o;
    }
    const RuleKind& k = *kind_of("category");
    if (on_list(k, settings::categories_blocked.get(config), *key) != block) o.why = "Your categories didn't change.";
    return o;
}

Outcome fullscreen_outcome(const ConfigManager& config, const std::string& action, const json& change) {
    std::string name = text_field(change, "value");
    if (name.empty()) name = text_field(change, "app");
    name = lower(name);
    const bool set = action == "set_fullscreen_only";
    Outcome o{"nudging you about " + app_display(name, "it") + (set ? " only when fullscreen" : " in a window too"), ""};
    if (name.empty()) {
        o.why = WHY_NO_NAME;
        return o;
    }
    bool listed = false;
    for (const std::string& e : texts(settings::apps_fullscreen_only.get(config)))
        if (lower(trim(e)) == name) listed = true;
    if (listed != set) o.why = "The fullscreen list didn't change.";
    return o;
}

Outcome setting_outcome(const ConfigManager& config, const json& change) {
    const std::string key = text_field(change, "key");
    std::string spoken = key;
    std::replace(spoken.begin(), spoken.end(), '_', ' ');
    Outcome o{key.empty() ? std::string("changing a setting") : "changing " + spoken, ""};
    const json value = field(change, "value");
    if (key.empty() || value.is_null()) o.why = "It had no usable value.";
    else if (safe_settings::is_blocked(key)) o.why = "That one is only yours to change, in Settings.";
    else if (config.get({"settings", key}, json()) != value) o.why = "It is still set the way it was.";
    return o;
}

Outcome threshold_outcome(const ConfigManager& config, const std::string& action, const json& change) {
    const std::string app = lower(text_field(change, "app"));
    const json thresholds = settings::apps_thresholds.get(config);
    json saved;
    if (thresholds.is_object())
        if (auto it = thresholds.find(app); it != thresholds.end()) saved = *it;
    if (action == "clear_app_threshold") {
        if (!app.empty() && !saved.is_null())
            return {"clearing the time limit on " + app_display(app, "that app"), "It still has its own limit."};
        return {};
    }
    Outcome o{"the time limit on " + app_display(app, "that app"), ""};
    if (app.empty()) {
        o.why = "No app came with it.";
        return o;
    }
    for (const char* f : {"warn_min", "hard_min"}) {
        const json asked = field(change, f);
        if (asked.is_null()) continue;
        if (!whole_number(asked)) {
            o.why = "The minutes weren't a number.";
            return o;
        }
        const json stored = saved.is_object() ? field(saved, f) : json(nullptr);
        if (!json_number(stored) || *json_number(stored) != *json_number(asked)) {
            o.why = "The saved limit is different.";
            return o;
        }
    }
    return o;
}

std::string lower_first(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

Outcome trigger_outcome(const ConfigManager& config, const json& change) {
    std::string kind = triggered_nudges::show_as_value(field(change, change_keys::SHOW_AS))
                           .value_or(triggered_nudges::show_as_for_change(change, config));
    Outcome o{"a " + lower_first(triggered_nudges::label(change, kind, "you")), ""};
    const std::string id = trim(app_names::text_of(field(change, change_keys::TRIGGER_ID)));
    if (id.empty()) {
        o.why = "It wasn't saved.";
        return o;
    }
    for (const json& e : triggered_nudges::load(config)) {
        if (trim(app_names::text_of(field(e, "id"))) != id) continue;
        const std::string saved = triggered_nudges::show_as_of(e);
        if (saved != kind) o.why = "It was saved as a " + saved + " instead.";
        return o;
    }
    o.why = "It isn't in your saved ones.";
    return o;
}

Outcome schedule_outcome(const ConfigManager& config, const std::string& action, const json& change) {
    const json saved = settings::schedules.get(config);
    auto saved_items = [&saved] {
        std::vector<json> out;
        if (saved.is_array())
            for (const json& s : saved)
                if (s.is_object()) out.push_back(s);
        return out;
    };
    if (action == "add_schedule") {
        const json written = field(change, "schedule");
        std::string name = text_field(written, "name");
        if (name.empty()) name = text_field(change, "name");
        Outcome o{trim("the schedule " + name), ""};
        const std::string id = trim(app_names::text_of(field(change, change_keys::SCHEDULE_ID)));
        if (id.empty()) {
            const std::string why = text_field(change, change_keys::SCHEDULE_WHY);
            o.why = !why.empty() ? why
                                 : "A schedule needs days, a start time before its end time on the same day, and "
                                   "something to block or limit, so it wasn't saved.";
            return o;
        }
        for (const json& s : saved_items())
            if (trim(app_names::text_of(field(s, "id"))) == id) return o;
        o.why = "It isn't in your schedules.";
        return o;
    }
    std::string name = text_field(change, "name");
    if (name.empty()) name = text_field(change, "value");
    Outcome o{trim("removing the schedule " + name), ""};
    for (const json& s : saved_items())
        if (!name.empty() && lower(text_field(s, "name")) == lower(name)) {
            o.why = "It is still there.";
            return o;
        }
    if (has_zero(change, change_keys::REMOVED)) o.why = "There wasn't a schedule by that name.";
    return o;
}

Outcome window_outcome(const ConfigManager& config, const std::string& action, const json& change) {
    const std::string rule = text_field(change, change_keys::RULE);
    std::string name = text_field(change, change_keys::NAME);
    if (name.empty()) name = change_name(change);
    const RuleKind* k = kind_of(rule);
    const std::string said = name.empty() ? std::string("that rule") : is_app_rule(rule) ? app_display(name, "that rule") : name;
    const bool clearing = action == "clear_rule_window";
    Outcome o{(clearing ? "taking the hours off " : "the hours on ") + said, ""};
    if (!k || name.empty()) {
        const std::string why = text_field(change, change_keys::WINDOW_WHY);
        o.why = why.empty() ? std::string("It didn't say which rule.") : why;
        return o;
    }
    const json hours = map_of(k->hours->get(config));
    const std::string key_name = is_category(*k) ? resolve_category(json(name)).value_or(name) : name;
    const std::vector<std::string> keys = hour_keys(*k, hours, key_name);
    if (clearing) {
        if (!keys.empty()) o.why = "It still has hours set.";
        else if (has_zero(change, change_keys::REMOVED)) o.why = "It had no hours set, so nothing changed.";
        return o;
    }
    const json window = field(change, change_keys::WINDOW);
    if (!window.is_object()) {
        const std::string why = text_field(change, change_keys::WINDOW_WHY);
        o.why = why.empty() ? std::string("They weren't saved.") : why;
        return o;
    }
    if (!on_list(*k, k->list->get(config), key_name)) {
        o.why = said + " isn't on " + k->words + ".";
        return o;
    }
    for (const std::string& key : keys)
        if (hours[key] == window) return o;
    o.why = "The saved hours are different.";
    return o;
}

Outcome tasks_outcome(const std::string& action, const json& change) {
    std::string phrase;
    for (const char* k : {change_keys::PHRASE, "match", "value"}) {
        phrase = text_field(change, k);
        if (!phrase.empty()) break;
    }
    const bool let_go = action == "let_go_tasks";
    Outcome o{std::string(let_go ? "letting go of" : "removing") + " the tasks that say \"" + phrase + "\"", ""};
    const std::string why = text_field(change, change_keys::WHY);
    if (!why.empty()) o.why = why;
    else if (count_of(change, change_keys::CLEARED) <= 0)
        o.why = std::string("Nothing ") + (let_go ? "waiting from earlier days" : "unfinished on today's list") +
                " says that.";
    return o;
}

Outcome hold_outcome(const json& change) {
    if (count_of(change, change_keys::HOLD_MINUTES) > 0) return {};
    std::string app = text_field(change, "app");
    if (app.empty()) app = text_field(change, "value");
    return {"holding the block on " + app_display(app, "that app"), "Nothing is held."};
}

// Throws whatever the reads throw; read_back turns that into "unchecked".
Outcome outcome(ConfigManager& config, const BrowserServices& browsers, const json& change) {
    const std::string action = text_field(change, "action");
    if (const ListAction* a = list_action(action)) return list_outcome(config, browsers, *a, change);
    if (action == "block_category" || action == "unblock_category") return category_outcome(config, action, change);
    if (action == "set_fullscreen_only" || action == "clear_fullscreen_only")
        return fullscreen_outcome(config, action, change);
    if (action == "set_setting") return setting_outcome(config, change);
    if (action == "set_app_threshold" || action == "clear_app_threshold")
        return threshold_outcome(config, action, change);
    if (action == "add_triggered_nudge") return trigger_outcome(config, change);
    if (action == "clear_triggered_nudges") {
        if (!triggered_nudges::load(config).empty())
            return {"clearing your notifications and nudges on apps and sites", "Some are still set."};
        return {};
    }
    if (action == "add_schedule" || action == "remove_schedule") return schedule_outcome(config, action, change);
    if (action == "set_rule_window" || action == "clear_rule_window") return window_outcome(config, action, change);
    if (action == "let_go_tasks" || action == "remove_tasks") return tasks_outcome(action, change);
    if (action == "hold_block") return hold_outcome(change);
    return {};
}

std::string upper_first(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// What was asked, in words, without reading the configuration: the sentence
// of a read-back that could not run.
std::string asked_words(const json& change) {
    const std::string action = text_field(change, "action");
    if (const ListAction* a = list_action(action)) {
        const std::string name = text_field(change, "value");
        if (!name.empty()) return std::string(a->verb) + " " + (a->app ? app_display(name, "that app") : name);
    }
    if (action == "set_setting") {
        std::string key = text_field(change, "key");
        std::replace(key.begin(), key.end(), '_', ' ');
        if (!key.empty()) return "changing " + key;
    }
    return "that change";
}

}  // namespace

std::string did_not_land(ConfigManager* config, const BrowserServices& browsers, const json& change) {
    if (!config || !change.is_object()) return {};
    const Outcome o = outcome(*config, browsers, change);
    // A handler that found nothing to change, or refused, said so itself.
    if (const auto d = change.find(change_keys::DONE); d != change.end() && d->is_boolean() && !d->get<bool>()) {
        std::string why = text_field(change, change_keys::WHY);
        if (why.empty()) why = o.why.empty() ? std::string("Nothing changed.") : o.why;
        return trim(upper_first(o.what.empty() ? asked_words(change) : o.what) + " didn't go through. " + why);
    }
    if (o.why.empty()) return {};
    return trim(upper_first(o.what) + " didn't go through. " + o.why);
}

ReadBack read_back(ConfigManager* config, const BrowserServices& browsers, const json& change) {
    std::string failure;
    try {
        const std::string sentence = did_not_land(config, browsers, change);
        if (sentence.empty()) return {};
        return {Landing::NotLanded, sentence};
    } catch (...) {
        failure = caught_kind();  // the kind only, never the message
    }
    // Never counted as landed: the person hears that it could not be checked.
    std::string action = text_field(change, "action");
    const bool word = !action.empty() && action.size() <= 40 &&
                      std::all_of(action.begin(), action.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    // Only an action word of the vocabulary's shape goes into the log.
    log::warningf("Read-back of %s could not run (%s); told as not checked", word ? action : std::string("a change"),
                  failure);
    std::string what;
    try {
        what = asked_words(change);
    } catch (const std::exception&) {
        log_caught("read-back: the words of a change");
        what = "that change";
    }
    return {Landing::Unchecked, trim(upper_first(what) + " couldn't be checked.")};
}

}  // namespace orvane::companion_rules
