#include "monitor/block_windows.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/text.h"

namespace orvane::block_windows {

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool enabled_window(const json& win) { return win.is_object() && truthy(win.value("enabled", json())); }

bool whole_number(const std::string& t, int& out) {
    const std::string s = trim(t);
    std::size_t i = 0;
    if (i < s.size() && s[i] == '+') ++i;
    if (i == s.size() || s.size() - i > 6) return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// Weekday names of the window, in stored order without repeats; empty means every day.
std::vector<int> read_days(const json& win) {
    std::vector<int> out;
    const json d = win.value("days", json());
    if (!d.is_array()) return out;
    for (const auto& item : d) {
        if (!item.is_string()) continue;
        const std::string name = QString::fromStdString(trim(item.get<std::string>())).toLower().toStdString();
        for (int i = 0; i < 7; ++i)
            if (name == DAY_NAMES[i] && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    }
    return out;
}

std::optional<QDate> read_date(const json& win) {
    const json v = win.value("on", json());
    if (!v.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(trim(v.get<std::string>()));
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid() || t.size() != 10) return std::nullopt;
    return d;
}

struct Reading {
    std::optional<int> start, end;  // as written (nothing when missing or not a time)
    bool overnight = false;
    std::vector<int> days;
    std::optional<QDate> on;
};

Reading read_window(const json& win) {
    Reading r;
    r.start = parse_time(win.value("start", json()));
    r.end = parse_time(win.value("end", json()));
    r.overnight = r.start && r.end && *r.end != 0 && *r.start > *r.end;
    r.days = read_days(win);
    r.on = read_date(win);
    return r;
}

bool has_day(const std::vector<int>& days, int d) { return std::find(days.begin(), days.end(), d) != days.end(); }

int weekday_index(const QDate& d) { return d.dayOfWeek() - 1; }  // Monday 0

QDateTime resolve(std::optional<QDateTime> now) { return now ? *now : local_now(); }

std::string clock_text(std::optional<int> minutes, bool twelve_hour) {
    if (!minutes) return {};
    const int h = *minutes / 60, m = *minutes % 60;
    char buf[16];
    if (!twelve_hour) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
    } else {
        int h12 = h % 12;
        if (h12 == 0) h12 = 12;
        std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, m, (h % 24) < 12 ? "AM" : "PM");
    }
    return buf;
}

std::string date_text(const QDate& d, bool twelve_hour) {
    if (twelve_hour) return std::string(kMonths[d.month() - 1]) + " " + std::to_string(d.day());
    return d.toString(Qt::ISODate).toStdString();
}

std::string capitalised(const char* day) {
    std::string s(day);
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

std::optional<int> parse_time(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    const auto colon = s.find(':');
    if (colon == std::string::npos || s.find(':', colon + 1) != std::string::npos) return std::nullopt;
    int h = 0, m = 0;
    if (!whole_number(s.substr(0, colon), h) || !whole_number(s.substr(colon + 1), m)) return std::nullopt;
    if (h < 0 || h > 24 || m < 0 || m > 59) return std::nullopt;
    return h * 60 + m;
}

bool window_is_open(const json& win, std::optional<QDateTime> when) {
    if (!enabled_window(win)) return true;
    const QDateTime now = resolve(when);
    const QDate today = now.date();
    const int cur = now.time().hour() * 60 + now.time().minute();
    const Reading r = read_window(win);
    // In the in-force test a missing start or end reads as midnight.
    const bool start_missing = !win.contains("start"), end_missing = !win.contains("end");
    std::optional<int> start = start_missing ? std::optional<int>(0) : r.start;
    std::optional<int> end = end_missing ? std::optional<int>(0) : r.end;

    if (r.on) {
        if (r.overnight) {
            if (today == *r.on) return cur >= *start;
            if (today == r.on->addDays(1)) return cur < *end;
            return false;
        }
        if (today != *r.on) return false;
    } else if (!r.days.empty()) {
        if (r.overnight) {
            return (cur >= *start && has_day(r.days, weekday_index(today))) ||
                   (cur < *end && has_day(r.days, weekday_index(today.addDays(-1))));
        }
        if (!has_day(r.days, weekday_index(today))) return false;
    }
    if (!start || !end) return true;
    if (*start == *end) return true;
    if (*start < *end) return *start <= cur && cur < *end;
    return cur >= *start || cur < *end;
}

bool is_expired(const json& win, std::optional<QDateTime> when) {
    if (!enabled_window(win)) return false;
    const Reading r = read_window(win);
    if (!r.on) return false;
    const QDateTime now = resolve(when);
    const QDate today = now.date();
    if (*r.on >= today) return false;
    if (*r.on == today.addDays(-1) && r.overnight) return now.time().hour() * 60 + now.time().minute() >= *r.end;
    return true;
}

std::string describe(const json& win, bool twelve_hour, std::optional<QDateTime> when) {
    if (!enabled_window(win)) return {};
    const QDateTime now = resolve(when);
    const QDate today = now.date();
    const Reading r = read_window(win);
    const std::string start = clock_text(r.start, twelve_hour), end = clock_text(r.end, twelve_hour);
    const std::string times = (!start.empty() && !end.empty() && start != end) ? start + " to " + end : "";

    if (r.on) {
        if (is_expired(win, now)) return "finished, it ran on " + date_text(*r.on, twelve_hour);
        if (*r.on < today) return "until " + end + " this morning";
        const bool is_today = *r.on == today, is_tomorrow = *r.on == today.addDays(1);
        std::string on = is_today ? "today" : is_tomorrow ? "tomorrow" : date_text(*r.on, twelve_hour);
        if (!times.empty() && r.overnight) {
            if (is_today || is_tomorrow)
                return start + " " + (is_today ? "tonight" : "tomorrow night") + " to " + end;
            return start + " on " + on + " to " + end + " the next morning";
        }
        if (!is_today && !is_tomorrow) on = "on " + on;
        return times.empty() ? "all day " + on : times + " " + on;
    }
    if (!r.days.empty()) {
        std::string spell;
        if (r.days.size() == 7) {
            spell = "every day";
        } else if (r.days.size() == 1) {
            spell = "on " + capitalised(DAY_NAMES[r.days[0]]) + "s";
        } else {
            spell = "on ";
            for (std::size_t i = 0; i < r.days.size(); ++i)
                spell += (i ? ", " : "") + capitalised(DAY_NAMES[r.days[i]]);
        }
        return times.empty() ? spell : trim(times + " " + spell);
    }
    return times;
}

std::string only(std::string_view description) {
    const std::string d = trim(description);
    if (d.empty()) return d;
    if (d.rfind("all day", 0) == 0 || d.rfind("on ", 0) == 0 || d == "every day") return d;
    return "only " + d;
}

}  // namespace orvane::block_windows
