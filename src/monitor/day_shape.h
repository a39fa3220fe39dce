// Three ways the person shapes the monitor's day, kept in the
// configuration's `state` section so that a restart in the middle keeps
// them: away time (everything stops until they are back at the keyboard,
// after a buffer), the wind-down budget of screen time left today, and a
// running plan of time blocks.
//
// Locking: the day shape has its own lock, taken by every operation; the
// configuration's lock is taken inside it (each change is one
// ConfigManager::update), never the monitor-wide lock.  Signals, log lines
// and journal notes go out after both are released.
//
// Writes: what the tick counts by itself (the wind-down's used seconds, the
// current block's elapsed seconds) is kept here and saved at most once a
// minute; every milestone, start, snooze, skip and cancel saves at once, and
// flush() saves the rest at quit.  A restart loses at most a minute of
// counting.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;
class MonitorSignals;

class DayShape {
public:
    static constexpr double AWAY_DEFAULT_BUFFER_MIN = 5.0;
    static constexpr double AWAY_MOVEMENT_IDLE_SEC = 5.0;
    static constexpr double WIND_DOWN_HEADSUP_MIN = 15.0;
    static constexpr double WIND_DOWN_OVERTIME_GAP_MIN = 10.0;
    static constexpr int WIND_DOWN_MAX_SNOOZES = 2;
    // The longest the tick's own counting waits in memory.
    static constexpr double COUNT_SAVE_EVERY_SEC = 60.0;

    struct Services {
        ConfigManager* config = nullptr;
        MonitorSignals* sink = nullptr;
        std::function<void(const std::string&)> journal;
        // Seconds since the last input; may throw (a failure reads as a long idle).
        std::function<double()> idle_seconds;
        // Away time ended: the monitor forgets its last classification and application.
        std::function<void()> forget_last;

        template <class Census>
        void describe(Census& c) const {
            c.required("config", config);
            c.required("sink", sink);
            c.required("journal", journal);
            c.required("idle_seconds", idle_seconds);
            c.required("forget_last", forget_last);
        }
    };

    explicit DayShape(Services services);

    // ------------------------------------------------------------- away
    // The buffer's end (epoch seconds): until_ts when given, else now plus
    // the minutes (5 when none or 0).
    double start_away(std::optional<double> minutes = std::nullopt, std::optional<double> until_ts = std::nullopt);
    void end_away(const std::string& reason = "movement");
    // Tick step: whether away time holds the tick.
    bool away_hold();

    // -------------------------------------------------------- wind-down
    // The armed minutes (1..960; 60 when unreadable).
    int start_wind_down(const json& minutes);
    bool snooze_wind_down(const json& minutes = 15);
    void cancel_wind_down(const std::string& reason = "user cancelled");
    // {active} or {active, total_min, used_min, remaining_min, snoozes_left}.
    json wind_down_status() const;
    // Tick step: counts the interval against the budget.
    void wind_down_tick(double interval);

    // ------------------------------------------------------ time blocks
    // How many blocks were armed (0: nothing usable, the running plan stays).
    int start_time_blocks(const json& blocks, bool announce = true);
    bool skip_time_block();
    void cancel_time_blocks(const std::string& reason = "user cancelled");
    // {active} or {active, label, index, count, remaining_min, is_break, next_label}.
    json time_blocks_status() const;
    // Whether a label reads as a break (any break word inside it, lower case).
    static bool block_is_break(std::string_view label);
    // Tick step: counts the interval in the current block.
    void time_blocks_tick(double interval);
    // A plan runs and its current block is a break.
    bool on_break() const;

    // Saves the counting still held in memory (at quit).
    void flush();

private:
    using After = std::vector<std::function<void()>>;
    void end_away_locked(const std::string& reason, After& after);
    void advance_time_block_locked(bool skipped, After& after);
    void save_wind_count_locked();
    void save_tb_count_locked();
    static void run(After& after);

    Services s_;
    ConfigManager& config_;
    mutable std::mutex mu_;
    // Counted in memory, not saved yet, and when each was last saved.
    double wind_unsaved_ = 0.0;
    double wind_saved_at_ = 0.0;
    double tb_unsaved_ = 0.0;
    double tb_saved_at_ = 0.0;
};

}  // namespace orvane
