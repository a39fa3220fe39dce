#include "data/time_blocks.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

std::string today_text() { return local_now().date().toString(Qt::ISODate).toStdString(); }

std::string given_or_today(const std::optional<std::string>& today) { return today ? *today : today_text(); }

// "HH:MM" with an hour 0..23 and a minute 0..59: (hour, minute).
std::optional<std::pair<int, int>> read_clock(std::string_view hhmm) {
    const auto colon = hhmm.find(':');
    if (colon == std::string_view::npos || hhmm.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    const auto whole = [](std::string_view part) -> std::optional<int> {
        if (part.empty() || part.size() > 2) return std::nullopt;
        int v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const auto h = whole(hhmm.substr(0, colon));
    const auto m = whole(hhmm.substr(colon + 1));
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return std::make_pair(*h, *m);
}

// The state keys, each read as one copy under the configuration's lock and
// written as one whole value.
json state_value(const ConfigManager& config, const char* key) { return config.get({"state", key}, json()); }

json state_mapping(const ConfigManager& config, const char* key) {
    json v = state_value(config, key);
    return v.is_object() ? v : json::object();
}

void put_state(ConfigManager& config, const char* key, json value) { config.set({"state", key}, std::move(value)); }

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A whole number from a value given as a number or a text; nothing for a
// fraction, a word or any other kind.
std::optional<long long> exact_whole(const json& v) {
    if (v.is_boolean()) return std::nullopt;
    std::optional<double> d = v.is_string() ? json_number_or_text(v) : json_number(v);
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
    return to_whole<long long>(*d);
}

std::map<std::string, json> planned_map(const ConfigManager& config) {
    std::map<std::string, json> out;
    try {
        const json all = state_mapping(config, PLANNED_KEY);
        for (auto it = all.begin(); it != all.end(); ++it) out[it.key()] = it.value();
    } catch (const std::exception&) {
        log_caught("time blocks: planned read");  // reads as no plans
    }
    return out;
}

// The one write path: empty days and days before today minus PLANNED_KEEP_DAYS go.
void write_planned(ConfigManager& config, const std::map<std::string, json>& days, const std::string& today,
                   bool trim_old = true) {
    const QDate keep_from = date_of(today).addDays(-PLANNED_KEEP_DAYS);
    json out = json::object();
    for (const auto& [day, blocks] : days) {
        if (!blocks.is_array() || blocks.empty()) continue;
        if (trim_old && keep_from.isValid()) {
            const QDate d = date_of(day);
            if (d.isValid() && d < keep_from) continue;
        }
        out[day] = blocks;
    }
    put_state(config, PLANNED_KEY, std::move(out));
}

json start_map(const ConfigManager& config) {
    try {
        return state_mapping(config, START_KEY);
    } catch (const std::exception&) {
        log_caught("time blocks: start times read");
        return json::object();
    }
}

bool before_today(std::string_view day, const std::string& today) { return std::string(day) < today; }

}  // namespace

json clean_blocks(const json& blocks) {
    json out = json::array();
    if (!blocks.is_array()) return out;
    for (const auto& item : blocks) {
        if (!item.is_object()) continue;
        std::string label = trim(get_str(item, "label"));
        if (label.empty()) label = trim(get_str(item, "title"));
        if (label.empty()) continue;
        const auto it = item.find("minutes");
        const std::optional<double> raw = it == item.end() ? std::nullopt : json_number_or_text(*it);
        if (!raw || !(*raw > 0)) continue;  // NaN and 0 drop the block too
        const double minutes = std::clamp(*raw, 1.0, static_cast<double>(MAX_MINUTES));
        out.push_back(json{{"label", cut_chars(label, MAX_BLOCK_LABEL)}, {"minutes", minutes}});
    }
    return out;
}

json planned_for(const ConfigManager& config, std::string_view day) {
    const auto days = planned_map(config);
    const auto it = days.find(std::string(day));
    return it == days.end() ? json::array() : clean_blocks(it->second);
}

std::vector<std::string> planned_days(const ConfigManager& config) {
    std::vector<std::string> out;
    for (const auto& [day, blocks] : planned_map(config))
        if (!clean_blocks(blocks).empty()) out.push_back(day);
    return out;  // a std::map is ordered: "YYYY-MM-DD" ascends
}

json set_planned(ConfigManager& config, std::string_view day, const json& blocks, std::optional<std::string> today) {
    const std::string now_day = given_or_today(today);
    if (day.empty() || before_today(day, now_day)) return json::array();
    const json clean = clean_blocks(blocks);
    auto days = planned_map(config);
    if (clean.empty()) days.erase(std::string(day));
    else days[std::string(day)] = clean;
    write_planned(config, days, now_day);
    if (clean.empty()) clear_start_at(config, day);
    return clean;
}

std::optional<json> add_planned_block(ConfigManager& config, std::string_view day, const json& label,
                                      const json& minutes, std::optional<std::string> today) {
    const json one = clean_blocks(json::array({json{{"label", label}, {"minutes", minutes}}}));
    const std::string now_day = given_or_today(today);
    if (one.empty() || day.empty() || before_today(day, now_day)) return std::nullopt;
    json blocks = planned_for(config, day);
    blocks.push_back(one[0]);
    set_planned(config, day, blocks, now_day);
    return one[0];
}

std::optional<json> remove_planned_block(ConfigManager& config, std::string_view day, long long index,
                                         std::optional<std::string> today) {
    const std::string now_day = given_or_today(today);
    if (day.empty() || before_today(day, now_day)) return std::nullopt;
    json blocks = planned_for(config, day);
    if (index < 0 || index >= static_cast<long long>(blocks.size())) return std::nullopt;
    json removed = blocks[static_cast<std::size_t>(index)];
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
    set_planned(config, day, blocks, now_day);
    return removed;
}

json take_planned(ConfigManager& config, std::string_view day) {
    auto days = planned_map(config);
    json blocks = json::array();
    if (const auto it = days.find(std::string(day)); it != days.end()) {
        blocks = clean_blocks(it->second);
        days.erase(it);
        // Straight back, without the two-week trim: Start applies no date rule.
        if (!blocks.empty()) write_planned(config, days, today_text(), false);
    }
    clear_start_at(config, day);
    return blocks;
}

bool is_running(const ConfigManager& config, std::optional<std::string> day) {
    try {
        const json active = state_value(config, ACTIVE_KEY);
        const json date = state_value(config, DATE_KEY);
        return active.is_boolean() && active.get<bool>() && date.is_string() &&
               date.get<std::string>() == given_or_today(day);
    } catch (const std::exception&) {
        log_caught("time blocks: running read");
        return false;
    }
}

json ran_on(const ConfigManager& config, std::string_view day) {
    try {
        const json date = state_value(config, DATE_KEY);
        if (date.is_string() && date.get<std::string>() == day) return clean_blocks(state_value(config, BLOCKS_KEY));
    } catch (const std::exception&) {
        log_caught("time blocks: last plan read");
    }
    return json::array();
}

long long total_minutes(const json& blocks) {
    double sum = 0;
    if (blocks.is_array())
        for (const json& b : blocks)
            if (b.is_object()) sum += json_number(b.value("minutes", json())).value_or(0.0);
    return to_whole<long long>(std::round(sum));
}

std::string length_text(double minutes) {
    const long long m = std::max(0LL, to_whole<long long>(std::round(minutes)));
    const long long h = m / 60, rest = m % 60;
    if (h > 0 && rest > 0) return std::to_string(h) + " h " + std::to_string(rest) + " min";
    if (h > 0) return std::to_string(h) + " h";
    return std::to_string(rest) + " min";
}

std::string clock_text(std::string_view hhmm) {
    const auto t = read_clock(hhmm);
    if (!t) return {};
    return std::to_string(t->first) + ":" + two(t->second);
}

bool has_start_times(const ConfigManager& config) { return !start_map(config).empty(); }

std::string start_at(const ConfigManager& config, std::string_view day) {
    const json times = start_map(config);
    const auto it = times.find(std::string(day));
    if (it == times.end() || !it->is_string()) return {};
    const auto t = read_clock(it->get<std::string>());
    if (!t || planned_for(config, day).empty()) return {};
    return two(t->first) + ":" + two(t->second);
}

std::optional<std::string> set_start_at(ConfigManager& config, std::string_view day, const json& hh, const json& mm,
                                        std::optional<double> now) {
    const auto h = exact_whole(hh), m = exact_whole(mm);
    if (!h || !m || *h < 0 || *h > 23 || *m < 0 || *m > 59) return std::nullopt;
    const QDateTime at = local_from_epoch(now.value_or(orvane::now()));
    const std::string today = at.date().toString(Qt::ISODate).toStdString();
    if (day.empty() || before_today(day, today) || planned_for(config, day).empty()) return std::nullopt;
    // The current minute counts as gone.
    if (day == today && (*h < at.time().hour() || (*h == at.time().hour() && *m <= at.time().minute())))
        return std::nullopt;
    json times = start_map(config);
    json kept = json::object();
    for (auto it = times.begin(); it != times.end(); ++it)
        if (!before_today(it.key(), today)) kept[it.key()] = it.value();
    const std::string text = two(static_cast<int>(*h)) + ":" + two(static_cast<int>(*m));
    kept[std::string(day)] = text;
    put_state(config, START_KEY, std::move(kept));
    return text;
}

bool clear_start_at(ConfigManager& config, std::string_view day) {
    json times = start_map(config);
    const auto it = times.find(std::string(day));
    if (it == times.end()) return false;
    times.erase(it);
    try {
        put_state(config, START_KEY, std::move(times));
    } catch (const std::exception&) {
        log_caught("time blocks: start time clear");
        return false;
    }
    return true;
}

StartCall start_due(const ConfigManager& config, double now, std::string_view held) {
    const QDateTime at_now = local_from_epoch(now);
    StartCall call;
    call.what = NOTHING;
    call.day = at_now.date().toString(Qt::ISODate).toStdString();
    call.at = start_at(config, call.day);
    if (call.at.empty()) return call;
    const auto t = read_clock(call.at);
    const QDateTime due(at_now.date(), QTime(t->first, t->second, 0), Qt::LocalTime);
    const double due_at = static_cast<double>(due.toMSecsSinceEpoch()) / 1000.0;
    if (now < due_at) return call;
    std::string reason(held);
    // A new plan never displaces a running one.
    if (reason.empty() && is_running(config, call.day)) reason = "running";
    if (!reason.empty()) {
        call.what = WAIT;
        call.held = reason;
        return call;
    }
    const double late = now - due_at;
    call.what = late <= GRACE_MINUTES * 60.0 ? START : ASK;
    call.late_minutes = to_whole<long long>(late / 60.0);
    return call;
}

}  // namespace orvane
