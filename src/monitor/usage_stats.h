// Seconds each application was in front, per local calendar day, kept in
// stats.json beside config.json.  These numbers never leave the machine.
//
// The monitor owns the one live instance: it records every counted tick and
// saves once a minute and when it stops.  Other readers may build their own
// instance from the file; it then lags the live one by up to a minute.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {

class StatsManager {
public:
    static constexpr int KEEP_DAYS = 30;

    // Application key to seconds, in the order the keys were first met.
    using AppSeconds = std::vector<std::pair<std::string, double>>;

    // Loads at once from `path` (default: stats.json in the data root).
    explicit StatsManager(std::optional<std::string> path = std::nullopt);

    const std::string& path() const { return path_; }

    // Adds the seconds to the application under today's date.  Memory only.
    void record(const std::string& app, double seconds);

    // Writes the whole map (stats.json.tmp, then one rename; no fsync).
    // Never throws: answers false on failure and, when asked, says why.
    // The map stays as it is, so the next save tries again.
    bool save(std::string* error = nullptr) const;

    AppSeconds get_today() const;
    AppSeconds get_date(const std::string& date) const;
    // Summed over today and the days - 1 calendar days before it.
    AppSeconds get_range(int days) const;
    // Largest first; equal seconds keep the order the range met them in.
    AppSeconds top_apps(int days = 1, int limit = 5) const;
    double total_seconds(int days = 1) const;

    // Today's seconds outside / inside the two rule lists.  An application
    // counts as listed when an entry (trimmed, lower case, without ".exe")
    // is contained in its key (lower case, without ".exe"), the same rule
    // the monitor matches with, so "steam" covers "steam.exe".
    double focused_seconds_today(const std::vector<std::string>& blocked,
                                 const std::vector<std::string>& moderated) const;
    double distracted_seconds_today(const std::vector<std::string>& blocked,
                                    const std::vector<std::string>& moderated) const;

    std::string build_daily_summary(const std::vector<std::string>& blocked,
                                    const std::vector<std::string>& moderated) const;
    std::string build_weekly_summary(const std::vector<std::string>& blocked,
                                     const std::vector<std::string>& moderated) const;

    // Empties every day and, with `save`, saves at once (clearing usage data).
    void clear(bool save = true);

    // "{h}h {m}m" from one hour up, else "{m}m", on whole seconds.
    static std::string format_duration(double seconds);

private:
    using DayMap = std::vector<std::pair<std::string, AppSeconds>>;

    void load();
    AppSeconds range_locked(int days) const;
    static std::string date_text(int days_back);

    std::string path_;
    mutable std::mutex mu_;
    // Held by save() from the copy to the rename, so a save that copied the
    // map before a change cannot land after the save that followed it.
    mutable std::mutex save_mu_;
    DayMap days_;
    // The file could not be set aside (or is read-only): never written this run.
    mutable bool read_only_ = false;
    // The load passed over values that are not seconds: the first save
    // keeps the file as it was aside before writing over it.
    mutable bool copy_first_ = false;
};

}  // namespace orvane
