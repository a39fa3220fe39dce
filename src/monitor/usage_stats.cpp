#include "monitor/usage_stats.h"

#include <QDate>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/caught.h"
#include "core/clock.h"
#include "core/store_files.h"
#include "monitor/rules.h"

namespace orvane {

namespace {

// The lists as they are, both together: matched with the monitor's own rule.
std::vector<std::string> rule_forms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool listed(const std::string& app, const std::vector<std::string>& patterns) {
    return rules::match_app(app, patterns).has_value();
}

double sum(const StatsManager::AppSeconds& m) {
    double total = 0.0;
    for (const auto& [app, s] : m) total += s;
    return total;
}

void add_to(StatsManager::AppSeconds& m, const std::string& app, double seconds) {
    for (auto& [k, v] : m)
        if (k == app) {
            v += seconds;
            return;
        }
    m.emplace_back(app, seconds);
}

}  // namespace

StatsManager::StatsManager(std::optional<std::string> path)
    : path_(path ? *path : app_data_root() + "/stats.json") {
    load();
}

std::string StatsManager::date_text(int days_back) {
    return local_now().date().addDays(-days_back).toString(Qt::ISODate).toStdString();
}

void StatsManager::load() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    const StoreFile file = read_store_file(path_);
    json doc = file.state == FileState::Plain || file.state == FileState::Decrypted
                   ? parse_or_discarded(file.text)
                   : json(json::value_t::discarded);
    bool good = doc.is_object();
    if (good)
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (!it.value().is_object()) good = false;
    if (!good) {
        set_aside_bad(path_);
        return;
    }
    const std::string cutoff = date_text(KEEP_DAYS);
    DayMap days;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() < cutoff) continue;
        AppSeconds apps;
        for (auto a = it.value().begin(); a != it.value().end(); ++a)
            if (a.value().is_number()) apps.emplace_back(a.key(), a.value().get<double>());
        days.emplace_back(it.key(), std::move(apps));
    }
    std::lock_guard lock(mu_);
    days_ = std::move(days);
}

void StatsManager::record(const std::string& app, double seconds) {
    const std::string today = date_text(0);
    std::lock_guard lock(mu_);
    for (auto& [date, apps] : days_)
        if (date == today) {
            add_to(apps, app, seconds);
            return;
        }
    days_.emplace_back(today, AppSeconds{{app, seconds}});
}

bool StatsManager::save(std::string* error) const {
    std::lock_guard saving(save_mu_);
    json doc = json::object();
    {
        std::lock_guard lock(mu_);
        for (const auto& [date, apps] : days_) {
            json day = json::object();
            for (const auto& [app, s] : apps) day[app] = s;
            doc[date] = std::move(day);
        }
    }
    try {
        write_file_atomic(path_, dump(doc, 2, true), /*force_to_disk=*/false);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    } catch (...) {
        if (error) *error = caught_kind();
    }
    return false;
}

StatsManager::AppSeconds StatsManager::get_today() const { return get_date(date_text(0)); }

StatsManager::AppSeconds StatsManager::get_date(const std::string& date) const {
    std::lock_guard lock(mu_);
    for (const auto& [d, apps] : days_)
        if (d == date) return apps;
    return {};
}

StatsManager::AppSeconds StatsManager::range_locked(int days) const {
    AppSeconds out;
    for (int back = 0; back < days; ++back) {
        const std::string date = date_text(back);
        for (const auto& [d, apps] : days_)
            if (d == date)
                for (const auto& [app, s] : apps) add_to(out, app, s);
    }
    return out;
}

StatsManager::AppSeconds StatsManager::get_range(int days) const {
    std::lock_guard lock(mu_);
    return range_locked(days);
}

StatsManager::AppSeconds StatsManager::top_apps(int days, int limit) const {
    AppSeconds r = get_range(days);
    std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (limit >= 0 && r.size() > static_cast<std::size_t>(limit)) r.resize(static_cast<std::size_t>(limit));
    return r;
}

double StatsManager::total_seconds(int days) const { return sum(get_range(days)); }

double StatsManager::focused_seconds_today(const std::vector<std::string>& blocked,
                                           const std::vector<std::string>& moderated) const {
    const auto patterns = rule_forms(blocked, moderated);
    double total = 0.0;
    for (const auto& [app, s] : get_today())
        if (!listed(app, patterns)) total += s;
    return total;
}

double StatsManager::distracted_seconds_today(const std::vector<std::string>& blocked,
                                              const std::vector<std::string>& moderated) const {
    const auto patterns = rule_forms(blocked, moderated);
    double total = 0.0;
    for (const auto& [app, s] : get_today())
        if (listed(app, patterns)) total += s;
    return total;
}

std::string StatsManager::format_duration(double seconds) {
    const long long whole = static_cast<long long>(seconds);
    const long long h = whole / 3600;
    const long long m = (whole % 3600) / 60;
    if (h >= 1) return std::to_string(h) + "h " + std::to_string(m) + "m";
    return std::to_string(m) + "m";
}

std::string StatsManager::build_daily_summary(const std::vector<std::string>& blocked,
                                              const std::vector<std::string>& moderated) const {
    const AppSeconds today = get_today();
    if (today.empty()) return "No usage recorded today.";
    std::string out = "Total: " + format_duration(sum(today)) +
                      "  |  Focused: " + format_duration(focused_seconds_today(blocked, moderated)) +
                      "  |  Distracted: " + format_duration(distracted_seconds_today(blocked, moderated)) + "\n";
    const AppSeconds top = top_apps(1, 3);
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (i) out += "  \u2022  ";
        out += top[i].first + " (" + format_duration(top[i].second) + ")";
    }
    return out;
}

std::string StatsManager::build_weekly_summary(const std::vector<std::string>& blocked,
                                               const std::vector<std::string>& moderated) const {
    const AppSeconds week = get_range(7);
    if (week.empty()) return "No usage recorded this week.";
    const auto patterns = rule_forms(blocked, moderated);
    double focused = 0.0;
    for (const auto& [app, s] : week)
        if (!listed(app, patterns)) focused += s;
    std::string out = "This week - Total: " + format_duration(sum(week)) + ", Focused: " + format_duration(focused);
    for (const auto& [app, s] : top_apps(7, 5)) out += "\n  \u2022 " + app + ": " + format_duration(s);
    return out;
}

void StatsManager::clear(bool save_now) {
    {
        std::lock_guard lock(mu_);
        days_.clear();
    }
    if (save_now) save();
}

}  // namespace orvane
