#include "core/companion_schedule.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>

#include "core/settings.h"
#include "core/text.h"

namespace orvane::companion_schedule {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A whole number of at most a few digits (longer runs cannot be a day or
// a clock part, and must not overflow).
std::optional<int> small_number(std::string_view s) {
    if (!all_digits(s) || s.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::optional<int> entry_day(const json& entry) {
    if (entry.is_boolean()) return std::nullopt;
    if (entry.is_number_integer()) {
        const long long n = entry.get<long long>();
        if (n < 0 || n > 6) return std::nullopt;
        return static_cast<int>(n);
    }
    if (!entry.is_string()) return std::nullopt;
    const std::string text = to_lower_ascii(trim(entry.get<std::string>()));
    if (all_digits(text)) {
        const auto n = small_number(text);
        if (!n || *n > 6) return std::nullopt;
        return *n;
    }
    if (text.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < DAY_NAMES.size(); ++i)
        if (DAY_NAMES[i].starts_with(text)) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> read_clock(std::string_view text) {
    const std::string t = trim(text);
    const auto colon = t.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto next = t.find(':', colon + 1);
    const std::string hours = trim(std::string_view(t).substr(0, colon));
    const std::string minutes =
        trim(std::string_view(t).substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
    const auto h = small_number(hours);
    const auto m = small_number(minutes);
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return *h * 60 + *m;
}

}  // namespace

std::optional<std::vector<int>> day_numbers(const json& days) {
    if (!days.is_array()) return std::nullopt;
    std::vector<int> out;
    for (const json& entry : days)
        if (const auto d = entry_day(entry)) out.push_back(*d);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::vector<std::string>> day_names(const json& days) {
    const auto numbers = day_numbers(days);
    if (!numbers) return std::nullopt;
    std::vector<std::string> out;
    for (int d : *numbers) out.emplace_back(DAY_NAMES[static_cast<std::size_t>(d)]);
    return out;
}

bool active_day(const json& days, int weekday) {
    const auto numbers = day_numbers(days);
    if (!numbers) return true;
    return std::find(numbers->begin(), numbers->end(), weekday) != numbers->end();
}

std::vector<std::string> names_or_all(const json& days) {
    if (auto names = day_names(days)) return *names;
    return {DAY_NAMES.begin(), DAY_NAMES.end()};
}

std::optional<int> clock_minutes(const json& text, std::string_view fallback) {
    if (text.is_string())
        if (const auto m = read_clock(text.get<std::string>())) return m;
    return read_clock(fallback);
}

bool within_hours(int now, int start, int end) {
    if (start <= end) return start <= now && now <= end;
    return now >= start || now <= end;
}

bool within_active_window(const json& days, std::string_view start, std::string_view end, int weekday, int minute) {
    if (!active_day(days, weekday)) return false;
    const auto from = read_clock(start);
    const auto to = read_clock(end);
    if (!from || !to) return true;
    return within_hours(minute, *from, *to);
}

bool within_active_window(const ConfigManager& config, const QDateTime& local) {
    return within_active_window(settings::chat_widget_days.get(config), settings::chat_widget_start_time.get(config),
                                settings::chat_widget_end_time.get(config), local.date().dayOfWeek() - 1,
                                local.time().hour() * 60 + local.time().minute());
}

int reflection_minute(int target, std::optional<int> start, std::optional<int> end) {
    if (!start || !end || *start > *end) return target;
    if (target > *end) return *end;
    if (target < *start) return *start;
    return target;
}

bool reflection_due(int now, int target, std::optional<int> start, std::optional<int> end, int grace) {
    if (!start || !end) return now >= target;
    if (*start > *end) return now >= target && within_hours(now, *start, *end);
    return reflection_minute(target, start, end) <= now && now <= *end + grace;
}

}  // namespace orvane::companion_schedule
