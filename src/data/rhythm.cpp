#include "data/rhythm.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <typeinfo>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/small_store.h"

namespace orvane {

namespace {

constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

enum class Attention { Focus, Drift, None };

Attention kind_of(const std::string& classification) {
    // The stored words are lower case already; only others pay for a copy.
    const bool lower = std::none_of(classification.begin(), classification.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    std::string lowered;
    if (!lower) lowered = to_lower_ascii(classification);
    const std::string& c = lower ? classification : lowered;
    if (c == "on_task" || c == "probably_on_task") return Attention::Focus;
    if (c == "distracted" || c == "probably_distracted") return Attention::Drift;
    return Attention::None;
}

bool own_process(const std::string& app) {
    const std::string a = to_lower_ascii(app);
    return a == "zuveve.exe" || a == "orvane.exe" || a == "zuveve" || a == "orvane";
}

long long whole_or_zero(const json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? to_whole<long long>(d) : 0;  // held to the range, never cast past it
    }
    return 0;
}

double real(const json& v, double fallback = 0.0) { return v.is_number() ? v.get<double>() : fallback; }

// A key written as decimal text in [lo, hi], or nothing.
std::optional<int> key_number(const std::string& key, int lo, int hi) {
    if (key.empty() || key.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

std::vector<std::pair<int, long long>> read_hours(const json& v) {
    std::vector<std::pair<int, long long>> out;
    if (!v.is_object()) return out;
    for (const auto& [k, n] : v.items())
        if (const auto h = key_number(k, 0, 23)) out.emplace_back(*h, whole_or_zero(n));
    return out;
}

json hours_json(const std::vector<std::pair<int, long long>>& hours) {
    json o = json::object();
    for (const auto& [h, n] : hours) o[std::to_string(h)] = n;
    return o;
}

std::string hour_label(int h) {
    if (h == 0 || h == 24) return "12am";
    if (h < 12) return std::to_string(h) + "am";
    if (h == 12) return "12pm";
    return std::to_string(h - 12) + "pm";
}

}  // namespace

RhythmReport RhythmReport::fresh() {
    RhythmReport r;
    r.generated_at = orvane::now();
    return r;
}

json RhythmReport::to_json() const {
    json j = json::object();
    j["generated_at"] = generated_at;
    j["window_days"] = window_days;
    j["has_enough_data"] = has_enough_data;
    j["focus_events_by_hour"] = hours_json(focus_events_by_hour);
    j["drift_events_by_hour"] = hours_json(drift_events_by_hour);
    json days = json::object();
    for (const auto& [d, w] : by_weekday)
        days[std::to_string(d)] = json{{"focus_events", w.focus_events},
                                       {"drift_events", w.drift_events},
                                       {"mission_completed", w.mission_completed},
                                       {"missions_set", w.missions_set},
                                       {"focused_minutes", w.focused_minutes}};
    j["by_weekday"] = std::move(days);
    json apps = json::array();
    for (const auto& [name, n] : top_drift_apps) apps.push_back(json::array({name, n}));
    j["top_drift_apps"] = std::move(apps);
    j["peak_focus_hours"] = peak_focus_hours;
    j["best_weekday"] = best_weekday;
    j["drift_weekday"] = drift_weekday;
    j["mission_completion_rate"] = mission_completion_rate;
    j["missions_set"] = missions_set;
    j["missions_completed"] = missions_completed;
    j["insights"] = insights;
    return j;
}

RhythmReport RhythmReport::from_json(const json& j) {
    RhythmReport r = fresh();
    if (!j.is_object()) return r;
    const auto at = [&](const char* key) -> const json& {
        static const json none;
        const auto it = j.find(key);
        return it == j.end() ? none : *it;
    };
    r.generated_at = real(at("generated_at"), r.generated_at);
    if (at("window_days").is_number()) r.window_days = whole_or_zero(at("window_days"));
    if (at("has_enough_data").is_boolean()) r.has_enough_data = at("has_enough_data").get<bool>();
    r.focus_events_by_hour = read_hours(at("focus_events_by_hour"));
    r.drift_events_by_hour = read_hours(at("drift_events_by_hour"));
    if (at("by_weekday").is_object())
        for (const auto& [k, v] : at("by_weekday").items()) {
            const auto d = key_number(k, 0, 6);
            if (!d || !v.is_object()) continue;
            WeekdayRhythm w;
            w.focus_events = whole_or_zero(v.value("focus_events", json()));
            w.drift_events = whole_or_zero(v.value("drift_events", json()));
            w.mission_completed = whole_or_zero(v.value("mission_completed", json()));
            w.missions_set = whole_or_zero(v.value("missions_set", json()));
            w.focused_minutes = real(v.value("focused_minutes", json()));
            r.by_weekday.emplace_back(*d, w);
        }
    if (at("top_drift_apps").is_array())
        for (const json& p : at("top_drift_apps"))
            if (p.is_array() && p.size() == 2 && p[0].is_string())
                r.top_drift_apps.emplace_back(p[0].get<std::string>(), whole_or_zero(p[1]));
    if (at("peak_focus_hours").is_array())
        for (const json& h : at("peak_focus_hours"))
            if (h.is_number()) r.peak_focus_hours.push_back(static_cast<int>(whole_or_zero(h)));
    if (at("best_weekday").is_string()) r.best_weekday = at("best_weekday").get<std::string>();
    if (at("drift_weekday").is_string()) r.drift_weekday = at("drift_weekday").get<std::string>();
    r.mission_completion_rate = real(at("mission_completion_rate"));
    r.missions_set = whole_or_zero(at("missions_set"));
    r.missions_completed = whole_or_zero(at("missions_completed"));
    if (at("insights").is_array())
        for (const json& s : at("insights"))
            if (s.is_string()) r.insights.push_back(s.get<std::string>());
    return r;
}

RhythmReport analyze_days(const std::vector<std::pair<std::string, DayReading>>& days, int window_days) {
    RhythmReport r = RhythmReport::fresh();
    r.window_days = window_days;
    std::array<long long, 24> focus{}, drift{};
    std::array<WeekdayRhythm, 7> week{};
    std::vector<std::pair<std::string, long long>> apps;  // in the order first met
    int days_with_signal = 0;

    // The local hour and weekday of a quarter of an hour, remembered: every
    // zone's offset is a whole number of quarters, so one conversion serves
    // each quarter (the lines of a day come in time order).
    long long last_quarter = -1;
    int last_hour = -1, last_weekday = -1;
    for (const auto& [date, reading] : days) {
        bool signal = false;
        for (const ActivityEvent& e : reading.events) {
            const Attention kind = kind_of(e.classification);
            if (kind == Attention::None) continue;
            if (!(e.timestamp > 0) || !std::isfinite(e.timestamp) || e.timestamp > 1e13) continue;
            const auto quarter = static_cast<long long>(e.timestamp / 900.0);
            if (quarter != last_quarter) {
                const QDateTime local = local_from_epoch(e.timestamp);
                last_quarter = quarter;
                last_hour = local.isValid() ? local.time().hour() : -1;
                last_weekday = local.isValid() ? local.date().dayOfWeek() - 1 : -1;
            }
            const int hour = last_hour;
            const int weekday = last_weekday;
            if (hour < 0 || hour > 23 || weekday < 0 || weekday > 6) continue;
            signal = true;
            if (kind == Attention::Focus) {
                ++focus[static_cast<std::size_t>(hour)];
                ++week[static_cast<std::size_t>(weekday)].focus_events;
                continue;
            }
            ++drift[static_cast<std::size_t>(hour)];
            ++week[static_cast<std::size_t>(weekday)].drift_events;
            const std::string app = trim(e.app_name);
            if (app.empty() || own_process(app)) continue;
            const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& p) { return p.first == e.app_name; });
            if (it != apps.end()) ++it->second;
            else apps.emplace_back(e.app_name, 1);
        }
        const QDate d = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
        const int weekday = d.isValid() ? d.dayOfWeek() - 1 : -1;
        if (reading.stats && weekday >= 0) {
            // The developer section's sample minutes are not the person's.
            const double focused =
                std::max(0.0, reading.stats->focused_minutes - sample_minutes(reading.breakdown, "focused"));
            week[static_cast<std::size_t>(weekday)].focused_minutes += focused;
            if (focused > 0) signal = true;
        }
        if (reading.day && weekday >= 0) {
            signal = true;
            if (!reading.day->no_goal_day) {
                ++r.missions_set;
                ++week[static_cast<std::size_t>(weekday)].missions_set;
                std::string status = to_lower_ascii(trim(reading.day->status));
                if (status.empty()) status = "active";
                if (status == "completed" || status == "done") {
                    ++r.missions_completed;
                    ++week[static_cast<std::size_t>(weekday)].mission_completed;
                }
            }
        }
        if (signal) ++days_with_signal;
    }

    for (int h = 0; h < 24; ++h) {
        r.focus_events_by_hour.emplace_back(h, focus[static_cast<std::size_t>(h)]);
        r.drift_events_by_hour.emplace_back(h, drift[static_cast<std::size_t>(h)]);
    }
    for (int d = 0; d < 7; ++d) r.by_weekday.emplace_back(d, week[static_cast<std::size_t>(d)]);
    if (r.missions_set > 0) r.mission_completion_rate = static_cast<double>(r.missions_completed) / static_cast<double>(r.missions_set);
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (apps.size() > 5) apps.resize(5);
    r.top_drift_apps = std::move(apps);
    r.has_enough_data = days_with_signal >= 3;

    const auto peak_it = std::max_element(focus.begin(), focus.end());  // the first of equals
    if (*peak_it > 0) {
        const int peak = static_cast<int>(peak_it - focus.begin());
        const double threshold = 0.6 * static_cast<double>(*peak_it);
        int first = peak, last = peak;
        while (last + 1 <= 23 && static_cast<double>(focus[static_cast<std::size_t>(last + 1)]) >= threshold) ++last;
        while (first - 1 >= 0 && static_cast<double>(focus[static_cast<std::size_t>(first - 1)]) >= threshold) --first;
        for (int h = first; h <= last && r.peak_focus_hours.size() < 4; ++h) r.peak_focus_hours.push_back(h);
    }

    double best = -1, worst = -1;
    for (int d = 0; d < 7; ++d) {
        const WeekdayRhythm& w = week[static_cast<std::size_t>(d)];
        const long long total = w.focus_events + w.drift_events;
        if (total < 3) continue;
        const double focus_share = static_cast<double>(w.focus_events) / static_cast<double>(total);
        const double drift_share = static_cast<double>(w.drift_events) / static_cast<double>(total);
        if (focus_share > best) {
            best = focus_share;
            r.best_weekday = kWeekdays[d];
        }
        if (drift_share > worst) {
            worst = drift_share;
            r.drift_weekday = kWeekdays[d];
        }
    }
    return r;
}

RhythmReport analyze(const MissionStore& missions, int window_days) {
    std::vector<std::pair<std::string, DayReading>> days;
    const QDate today = local_now().date();
    for (int back = window_days - 1; back >= 0; --back) {
        const std::string date = today.addDays(-back).toString(Qt::ISODate).toStdString();
        days.emplace_back(date, missions.read_day(date));
    }
    return analyze_days(days, window_days);
}

std::string format_hours_label(const std::vector<int>& hours) {
    if (hours.empty()) return {};
    if (hours.front() == hours.back()) return hour_label(hours.front());
    return hour_label(hours.front()) + "-" + hour_label(hours.back() + 1);
}

// ------------------------------------------------------------------ store

RhythmStore::RhythmStore(std::string path, QObject* parent) : QObject(parent), path_(std::move(path)) {
    const StoreFile file = read_plain_file(path_, kStoreFileCap);
    if (file.state == FileState::Missing) return;
    std::string why;
    if (file.state == FileState::Plain) {
        if (is_blank(file.text)) {
            report_ = std::make_shared<const RhythmReport>(RhythmReport::from_json(json::object()));
            return;
        }
        const json data = parse_checked(file.text, &why);
        if (!data.is_discarded() && data.is_object()) {
            report_ = std::make_shared<const RhythmReport>(RhythmReport::from_json(data));
            return;
        }
        if (!data.is_discarded()) why = "top level is not a mapping";
    } else {
        why = file.problem;
    }
    // Kept for a look later; the next report is written fresh.
    log::warningf("Rhythm report unreadable (%s); set aside", why);
    keep_file_ = set_aside_bad(path_).empty();
}

std::optional<RhythmReport> RhythmStore::latest() const {
    std::lock_guard lk(mu_);
    if (!report_) return std::nullopt;
    return *report_;
}

bool RhythmStore::has_report() const {
    std::lock_guard lk(mu_);
    return report_ != nullptr;
}

std::optional<double> RhythmStore::age_seconds() const {
    std::shared_ptr<const RhythmReport> r;
    {
        std::lock_guard lk(mu_);
        r = report_;
    }
    if (!r) return std::nullopt;
    return std::max(0.0, orvane::now() - r->generated_at);
}

void RhythmStore::replace(const RhythmReport& report) {
    auto next = std::make_shared<const RhythmReport>(report);
    {
        std::lock_guard lk(mu_);
        report_ = next;
    }
    if (keep_file_) return;
    try {
        write_file_atomic(path_, next->to_json().dump(2, ' ', /*ensure_ascii=*/true));
    } catch (const std::exception& e) {
        log::warningf("Rhythm: saving rhythm.json failed (%s); keeping the report in memory", std::string(typeid(e).name()));
    }
    emit rhythm_changed();
}

namespace {
class StoreRhythmReader final : public RhythmReader {
public:
    explicit StoreRhythmReader(std::shared_ptr<const RhythmStore> store) : store_(std::move(store)) {}
    std::optional<json> latest() const override {
        const auto r = store_ ? store_->latest() : std::nullopt;
        if (!r) return std::nullopt;
        return r->to_json();
    }

private:
    std::shared_ptr<const RhythmStore> store_;
};
}  // namespace

std::shared_ptr<const RhythmReader> rhythm_reader(std::shared_ptr<const RhythmStore> store) {
    return std::make_shared<StoreRhythmReader>(std::move(store));
}

bool RhythmStore::try_begin_pass() {
    bool expected = false;
    if (!pass_running_.compare_exchange_strong(expected, true)) return false;
    emit pass_running_changed(true);
    return true;
}

void RhythmStore::end_pass() {
    if (pass_running_.exchange(false)) emit pass_running_changed(false);
}

}  // namespace orvane
