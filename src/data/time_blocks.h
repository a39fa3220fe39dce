// Time blocks of a planned day.
//
// A time-block plan is an ordered list of labelled blocks; once started,
// the blocks run one after another from that moment.  The monitor runs a
// started plan and keeps its progress under `state` (tb_active, tb_blocks,
// tb_date, ...); this module only reads those.  What it owns:
//   - the rule for a usable block (clean_blocks), applied wherever a plan
//     is written or started, the monitor's start included;
//   - the blocks planned for a day (state.tb_planned), written by the
//     calendar and the planning engine, taken off the day once started;
//   - an optional start time per day (state.tb_start_at) and the rule that
//     decides at a given moment whether to start a day's plan, wait, ask
//     the person or do nothing (start_due).
// Planned blocks and start times live only on this computer.  Every read
// works on a copy; every write replaces
// one whole value (the configuration's get and set copy under its lock), so
// the monitor thread's writes of its own keys never meet a half-changed
// mapping.  Free of widgets: any clock can drive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;

// Keys under `state`: the planned blocks by day, the start times by day,
// and what the monitor keeps of the plan it runs.
inline constexpr const char* PLANNED_KEY = "tb_planned";
inline constexpr const char* START_KEY = "tb_start_at";
inline constexpr const char* ACTIVE_KEY = "tb_active";
inline constexpr const char* BLOCKS_KEY = "tb_blocks";
inline constexpr const char* DATE_KEY = "tb_date";

inline constexpr int MAX_MINUTES = 480;
inline constexpr std::size_t MAX_BLOCK_LABEL = 80;
// Planned days older than this many days before today go at the next write.
inline constexpr int PLANNED_KEEP_DAYS = 14;
// How late a set start time may still start the blocks by itself.
inline constexpr int GRACE_MINUTES = 10;

// The usable blocks in order, each {"label", "minutes"}: an item must be an
// object with a non-empty label (its "label", else its "title", trimmed) and
// minutes above 0 (a number, or a text that reads as one).  Labels are cut
// to 80 characters and minutes held to 1.0..480.0 as a real number;
// anything else is dropped, never repaired.
json clean_blocks(const json& blocks);

// --- planned blocks (a day is "YYYY-MM-DD"; today defaults to the local date)
// The day's planned blocks, cleaned (an empty list when none).
json planned_for(const ConfigManager& config, std::string_view day);
// The dates with planned blocks, ascending.
std::vector<std::string> planned_days(const ConfigManager& config);
// Replaces the day's plan (an empty result takes it off, with its start
// time).  Refused for an empty day or one before today: an empty list and
// nothing written.  Answers the blocks written.
json set_planned(ConfigManager& config, std::string_view day, const json& blocks,
                 std::optional<std::string> today = std::nullopt);
// The block added (cleaned), or nothing when it is not usable or the day
// is past.
std::optional<json> add_planned_block(ConfigManager& config, std::string_view day, const json& label,
                                      const json& minutes, std::optional<std::string> today = std::nullopt);
// The block taken out (index from 0), or nothing for a past day or an index
// outside the list.
std::optional<json> remove_planned_block(ConfigManager& config, std::string_view day, long long index,
                                         std::optional<std::string> today = std::nullopt);
// The day's blocks, taken off the day (its start time goes in any case).
json take_planned(ConfigManager& config, std::string_view day);

// --- the plan the monitor runs
// A plan started on that day (today by default) is running.
bool is_running(const ConfigManager& config, std::optional<std::string> day = std::nullopt);
// The blocks of the last plan started on that day, or an empty list.
json ran_on(const ConfigManager& config, std::string_view day);

// --- words
// Whole minutes of all blocks together.
long long total_minutes(const json& blocks);
// "50 min", "1 h", "2 h 10 min"; a negative length reads as 0.
std::string length_text(double minutes);
// "9:00" for "09:00"; empty for anything that is not a clock time.
std::string clock_text(std::string_view hhmm);

// --- start times
// Any day has a start time (one configuration read).
bool has_start_times(const ConfigManager& config);
// The day's start time "HH:MM" when it reads and the day has planned
// blocks; otherwise empty.
std::string start_at(const ConfigManager& config, std::string_view day);
// Sets the day's start time; nothing (and nothing written) when the time
// is not a clock time, the day is past or has no plan, or for today when
// the minute has already begun.  `now` is epoch seconds (the clock's by
// default).  Times of past days are dropped on the way.
std::optional<std::string> set_start_at(ConfigManager& config, std::string_view day, const json& hh, const json& mm,
                                        std::optional<double> now = std::nullopt);
// True when the day had a time and it is gone (false when the write failed).
bool clear_start_at(ConfigManager& config, std::string_view day);

// What to do about today's plan at a moment.
inline constexpr const char* NOTHING = "";
inline constexpr const char* START = "start";
inline constexpr const char* WAIT = "wait";
inline constexpr const char* ASK = "ask";
// Why a plan must not start at this moment (all given by the caller but
// "running").
inline constexpr const char* HELD_REASONS[] = {"not_watching", "paused", "quiet", "away", "done_for_day",
                                               "cowork", "focus", "break", "running"};

struct StartCall {
    std::string what;  // NOTHING, START, WAIT or ASK
    std::string day;
    std::string at;  // "HH:MM" of the start time, or empty
    long long late_minutes = 0;
    std::string held;
    bool operator==(const StartCall&) const = default;
};
// `now` is epoch seconds; `held` the caller's reason, or empty.
StartCall start_due(const ConfigManager& config, double now, std::string_view held = {});

}  // namespace orvane
