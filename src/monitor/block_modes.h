// What happens when something hits a hard block: the block settings, the
// pure decision, the countdown registry and the fixed sentences of the block
// cards.  Nothing here closes a process, writes a file or logs a line.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/settings.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::block_modes {

// ----------------------------------------------------------------- settings

inline constexpr const char* WARN_FIRST = "warn_first";
inline constexpr const char* CLOSE_NOW = "close_now";
inline constexpr const char* NEVER_CLOSE = "never_close";

struct ModeText {
    const char* value;
    const char* label;  // on the rules page
    const char* note;   // under it
};
inline constexpr ModeText MODES[] = {
    {WARN_FIRST, "Warn me first, then close it",
     "An app is closed once the warning runs out. A website is never closed: its tab stays open and is blocked "
     "instead."},
    {CLOSE_NOW, "Close it right away",
     "An app is closed at once. A website is never closed: its tab stays open and is blocked instead."},
    {NEVER_CLOSE, "Never close it, just nudge me",
     "Nothing is closed and no website is cut off. You get the block card as a nudge."},
};
std::string mode_label(std::string_view mode);
std::string mode_note(std::string_view mode);

inline constexpr int ZERO_WAIT_MAX_MIN = 10;
inline constexpr int HOLD_DEFAULT_MIN = 60;
inline constexpr int HOLD_MAX_MIN = 240;
inline constexpr double ALIVE_CHECK_EVERY_S = 2.0;
inline constexpr double WARNED_CLOSE_RETRY_S = 60.0;
inline constexpr int NEVER_CLOSE_RENUDGE_S = 600;
inline constexpr double SITE_SEEN_GRACE_S = 90.0;
inline constexpr int HARD_AFTER_WARN_GAP_MIN = 5;
inline constexpr const char* SITE_PREFIX = "site:";

struct BlockSettings {
    std::string mode = settings::block_behavior.default_value();
    int warning_min = settings::block_warning_minutes.default_value();
    bool wait_for_break = settings::block_wait_for_game_break.default_value();
    int wait_max_min = settings::block_wait_max_minutes.default_value();

    double warning_s() const { return warning_min * 60.0; }
    double wait_max_s() const { return wait_max_min * 60.0; }
};

// Read at every use; never fails, a bad value reads as its default.
BlockSettings settings_from_config(const ConfigManager& config);
// False only in never-close mode: then no website block may be written.
bool cuts_sites_off(const ConfigManager& config);

std::string normalize_mode(const json& raw);
int normalize_warning_minutes(const json& raw);
bool normalize_wait_for_break(const json& raw);
int normalize_wait_max_minutes(const json& raw);

// A limited app's heads-up and hard limit in minutes.  A hard limit at or
// before the heads-up moves to heads-up + 5 and `adjusted` says so.
struct TimeLimits {
    double warn = settings::warn_after_minutes.default_value();
    double hard = settings::hard_block_after_minutes.default_value();
    bool adjusted = false;
};
TimeLimits resolve_time_limits(const json& warn_min, const json& hard_min);
// Minutes as a person reads them: "35" when whole, "7.5" otherwise.
std::string minutes_text(double minutes);

// ----------------------------------------------------------------- decision

inline constexpr const char* HELD = "held";
inline constexpr const char* PENDING = "pending";
inline constexpr const char* RECENT = "recent";
inline constexpr const char* CLOSE = "close";
inline constexpr const char* DEFER_CLOSE = "defer_close";
inline constexpr const char* WARN = "warn";
inline constexpr const char* HOLD_WARNING = "hold_warning";
inline constexpr const char* NUDGE = "nudge";

std::string decide(const json& mode, bool held, bool pending, bool warned_today, bool wait_for_break, bool in_play);

// Seconds left at which the one reminder fires.
double reminder_at_s(double warning_s);

// ------------------------------------------------------------- names, keys

std::string norm_name(std::string_view raw);
std::string site_key(std::string_view browser_process);
std::string norm_key(std::string_view key);
bool same_target(std::string_view a, std::string_view b);
std::string display_name(std::string_view raw);

// --------------------------------------------------------------- countdowns

struct Countdown {
    std::string key;
    std::string app;
    std::string target;
    std::string kind;   // "blocked_app", "time_limit", "mission_block"
    std::string label;
    bool is_site = false;
    double warning_s = 0;
    std::string phase;  // "held", "running", "due", "pending_close"
    double created_at = 0;
    double phase_since = 0;
    double deadline = 0;
    bool reminded = false;
    bool announced = false;
    bool warned = true;
    bool dry_run = false;
    double sim_play_until = 0;
    int limit_min = 0;
    double last_seen = 0;
    double last_alive_check = 0;
    bool closed_at_break = false;
    std::string cancel_reason;
    json reason = json::object();  // in memory only

    double seconds_left(double now) const;
};

struct BlockRequest {
    std::string key, app, target, kind;
    BlockSettings settings;
    bool in_play = false;
    bool is_site = false;
    std::string label;
    json limit_min = 0;
    json reason = json::object();
    std::optional<double> now;
};

struct CountdownEvent {
    std::string event;  // "warn", "remind", "wait", "close", "cancel"
    Countdown countdown;
};

// Facts the driver supplies per countdown; a callable that fails (throws or
// is empty) counts as not playing, still running, or the rule gone.
struct AdvanceFacts {
    std::function<bool(const Countdown&)> in_play;
    std::function<bool(const Countdown&)> alive;
    std::function<bool(const Countdown&)> rule_ok;
    bool active = true;
};

// The in-memory registry of pending countdowns, companion holds and the
// keys closed after a warning today.  One re-entrant lock guards it all;
// every record handed out is a copy.
class BlockController {
public:
    using ClockFn = std::function<double()>;
    using TodayFn = std::function<std::string()>;
    // Defaults: orvane::now() and the local date of it ("YYYY-MM-DD").
    explicit BlockController(ClockFn clock = {}, TodayFn today = {});

    std::string request(const BlockRequest& r);
    void note_seen(std::string_view key, std::optional<double> now = std::nullopt);
    bool should_renudge(std::string_view key, double interval_s, std::optional<double> now = std::nullopt);
    void note_nudged(std::string_view key, std::optional<double> now = std::nullopt);
    bool is_held(const std::vector<std::string>& names, std::optional<double> now = std::nullopt);
    bool was_warned_today(std::string_view key);
    void mark_warned(std::string_view key);
    // (minutes granted, the countdowns it called off)
    std::pair<int, std::vector<Countdown>> hold(std::string_view app, const json& minutes = json(),
                                                std::optional<double> now = std::nullopt);
    int release(std::string_view app);
    // Name -> seconds left, for holds that have not ended, in the order granted.
    std::vector<std::pair<std::string, double>> holds(std::optional<double> now = std::nullopt);
    std::vector<Countdown> pending() const;
    std::optional<Countdown> get(std::string_view key) const;
    std::optional<Countdown> cancel(std::string_view key, std::string_view reason = {});
    std::optional<Countdown> close_now(std::string_view key, std::optional<double> now = std::nullopt);
    Countdown start_simulation(std::string_view label, double warning_s, double play_s = 0, std::string_view key = {},
                               std::optional<double> now = std::nullopt);
    std::vector<CountdownEvent> advance(const BlockSettings& settings, const AdvanceFacts& facts,
                                        std::optional<double> now = std::nullopt);
    std::string prompt_block(std::optional<double> now = std::nullopt);

private:
    double now_or(std::optional<double> now) const;
    void roll_day();
    bool held_locked(const std::vector<std::string>& names, double now);
    Countdown* find(const std::string& key);
    const Countdown* find(const std::string& key) const;
    void erase(const std::string& key);

    mutable std::recursive_mutex mu_;
    ClockFn clock_;
    TodayFn today_;
    std::vector<Countdown> countdowns_;  // registration order, one per key
    std::vector<std::pair<std::string, double>> holds_;
    std::string warned_day_;
    std::set<std::string> warned_;
    std::map<std::string, double> last_warned_close_;
    std::map<std::string, double> last_nudge_;
};

// ---------------------------------------------------------------- sentences

using Row = std::pair<std::string, std::string>;

std::string minutes_phrase(const json& minutes);
std::string seconds_phrase(const json& seconds);
std::string warning_length_phrase(double warning_s);

std::string warning_message(const Countdown& cd);
std::string warning_footnote(bool is_site = false, bool can_ask = true);
Row warning_row(const Countdown& cd, std::string_view clock);
std::string reminder_message(const Countdown& cd, double seconds_left);
std::string closed_message(const Countdown& cd);
std::string closed_by_user_message(const Countdown& cd);
Row closed_row(const Countdown& cd);
std::string warned_again_message(std::string_view label, bool is_site = false);
extern const Row WARNED_AGAIN_ROW;
std::string never_close_message(std::string_view kind, std::string_view label, int limit_min = 0);
extern const Row NEVER_CLOSE_ROW;
std::string hold_confirmation(std::string_view label, int minutes);

}  // namespace orvane::block_modes
