// Rhythm analysis: the last days of activity turned into numbers (the hours
// focus peaks, the weekday with the best and the worst focus, the
// applications drift goes to, how many missions were completed), with no
// model and no GUI, so it runs on a worker thread and works offline.
// RhythmStore keeps the one latest report in rhythm.json.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"

namespace orvane {

inline constexpr std::string_view RHYTHM_FILE = "rhythm.json";
inline constexpr int RHYTHM_DEFAULT_WINDOW = 14;

struct WeekdayRhythm {
    long long focus_events = 0;
    long long drift_events = 0;
    long long mission_completed = 0;
    long long missions_set = 0;
    double focused_minutes = 0.0;
    bool operator==(const WeekdayRhythm&) const = default;
};

struct RhythmReport {
    double generated_at = 0.0;  // set to now by a fresh report
    long long window_days = RHYTHM_DEFAULT_WINDOW;
    bool has_enough_data = false;
    std::vector<std::pair<int, long long>> focus_events_by_hour;  // hour 0..23, in order
    std::vector<std::pair<int, long long>> drift_events_by_hour;
    std::vector<std::pair<int, WeekdayRhythm>> by_weekday;  // 0 Monday .. 6 Sunday
    std::vector<std::pair<std::string, long long>> top_drift_apps;
    std::vector<int> peak_focus_hours;
    std::string best_weekday;
    std::string drift_weekday;
    double mission_completion_rate = 0.0;
    long long missions_set = 0;
    long long missions_completed = 0;
    std::vector<std::string> insights;

    // A report made now (generated_at set).
    static RhythmReport fresh();
    // Hour and weekday keys written as decimal text, the pairs as arrays.
    json to_json() const;
    // From any mapping: unknown keys ignored, missing or malformed ones
    // defaulted; hour and weekday keys read from text.
    static RhythmReport from_json(const json& j);
};

// The report over today and the `window_days` - 1 days before it.  Only
// reads the mission store (one copy per date).
RhythmReport analyze(const MissionStore& missions, int window_days = RHYTHM_DEFAULT_WINDOW);
// The same over readings given oldest first (the dates' own).
RhythmReport analyze_days(const std::vector<std::pair<std::string, DayReading>>& days, int window_days);

// "10am-12pm" for [10, 11], "9am" for [9], "" for none.
std::string format_hours_label(const std::vector<int>& hours);

class RhythmStore : public QObject {
    Q_OBJECT
public:
    explicit RhythmStore(std::string path, QObject* parent = nullptr);

    const std::string& path() const { return path_; }
    std::optional<RhythmReport> latest() const;
    bool has_report() const;
    // Seconds since the report was made, never below 0; nothing without one.
    std::optional<double> age_seconds() const;
    // Makes the report the current one, saves it (a failed save is logged;
    // the report stays) and emits rhythm_changed.
    void replace(const RhythmReport& report);

    // One rhythm pass at a time over this store, whoever starts it (the
    // weekly job, a Refresh button): the store has no lock around a whole
    // pass, so two passes must never write it together.  True when this
    // caller may run a pass now (and must end it); false while one runs.
    // pass_running_changed is emitted on the thread that began or ended.
    bool try_begin_pass();
    void end_pass();
    bool pass_running() const { return pass_running_.load(); }

signals:
    void rhythm_changed();
    void pass_running_changed(bool running);

private:
    const std::string path_;
    mutable std::mutex mu_;
    std::shared_ptr<const RhythmReport> report_;
    // A damaged file that could not be set aside: never written over.
    bool keep_file_ = false;
    std::atomic<bool> pass_running_{false};
};

// A pass held for a scope: `held` says whether this caller got it.
class RhythmPass {
public:
    explicit RhythmPass(RhythmStore* store) : store_(store && store->try_begin_pass() ? store : nullptr) {}
    ~RhythmPass() {
        if (store_) store_->end_pass();
    }
    RhythmPass(const RhythmPass&) = delete;
    RhythmPass& operator=(const RhythmPass&) = delete;
    bool held() const { return store_ != nullptr; }

private:
    RhythmStore* store_;
};

// The store as the AI engine reads it (the report's mapping).
std::shared_ptr<const RhythmReader> rhythm_reader(std::shared_ptr<const RhythmStore> store);

}  // namespace orvane
