// The drift judgement's holds that have nothing to do with today's mission
// text: the window shows work on one of the person's open goals, a build or
// a download they are waiting on is running, or the activity is productive
// whatever the mission says.  Beside them the good-moment gate (is the
// person between rounds of a game?) and the two readings the developer
// section shows.
//
// The tests run on the monitor thread; the gate and the readings on the GUI
// thread.  The busy and goal-word stamps sit behind one small lock that is
// never held while the process table, the goal store or the settings are
// read.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "monitor/presence.h"

namespace orvane {

class ConfigManager;
class GoalReader;
class ProfileStore;

namespace os {
class Processes;
}

namespace drift_holds {

// A busy scan walks the process list at most this often (seconds).
inline constexpr double BUSY_SCAN_INTERVAL_S = 5.0;
// The goal words are read again after this long (seconds).
inline constexpr double GOAL_WORDS_TTL_S = 60.0;

extern const std::vector<std::string> GOAL_STOPWORDS;
extern const std::vector<std::string> DEFAULT_BUSY_PROCESSES;
extern const std::vector<std::string> DEFAULT_BUSY_IO_APPS;
extern const std::vector<std::string> PRODUCTIVE_APPS;
extern const std::vector<std::string> PRODUCTIVE_TITLE_WORDS;
extern const std::vector<std::string> ENTERTAINMENT_WORDS;

// Whether a lower-cased process name holds a pattern.  A pattern written
// with ".exe" names a whole executable and is compared with ".exe" taken
// off both sides ("cl.exe" matches cl and cl.exe, never clang); any other
// pattern is a part of the name.
bool name_matches(std::string_view name, std::string_view pattern);

// The goal words: runs of five or more letters or digits in the titles of
// open goals without children, less the stopwords.  Walks end whatever the
// parent links say.
std::set<std::string> goal_words(const std::vector<json>& goals);

struct BusyStatus {
    bool active = false;
    std::string reason;  // empty when not active
    int seconds_left = 0;
};

struct ImmersionStatus {
    bool enabled = true;
    bool immersive = false;
    bool at_break = false;
    bool good_moment = true;
    bool pending = false;
    std::string pending_app;
    double held_for_s = 0.0;   // one decimal
    double idle_seconds = 0.0;  // one decimal
    std::string app;
    json to_json() const;
};

// Where the holds read from.  The program gives both slots (the wiring
// census reads them as the steps are installed); a test that leaves one
// out gets nothing from it.
struct HoldSources {
    ConfigManager* config = nullptr;
    // The process table; null means the platform's.
    os::Processes* processes = nullptr;
    const GoalReader* goals = nullptr;
    const ProfileStore* profiles = nullptr;
    // The monitor's last context record, for the gate and the readings.
    std::function<ForegroundContext()> last_context;
    // The immersion hold the drift judgement is keeping: app, since.
    std::function<std::pair<std::string, double>()> immersion_hold;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("last_context", last_context);
        c.required("immersion_hold", immersion_hold);
    }
};

class DriftHolds {
public:
    explicit DriftHolds(HoldSources sources);

    // The window shows work on one of the open goals.
    bool matches_roadmap_work(const ForegroundContext& ctx);
    std::set<std::string> roadmap_tokens();

    // A build or a download is running, or was seen within the cooldown.
    bool is_busy_waiting();
    // One scan of the process table (at most every 5 s unless forced).
    void scan_busy_state(bool force = false);
    std::vector<std::string> busy_process_patterns() const;
    std::vector<std::string> busy_io_apps() const;
    double busy_io_threshold_bps() const;

    // Productive whatever the mission says; no when unsure.
    bool is_productive_activity(const ForegroundContext& ctx) const;

    // Not in a game, or in one at a pause.  Without a context the monitor's
    // last one.
    bool is_good_moment_to_interrupt(const std::optional<ForegroundContext>& ctx = std::nullopt) const;

    // The developer readings.  busy_status forces a scan.
    BusyStatus busy_status();
    ImmersionStatus immersion_status() const;

private:
    os::Processes& processes() const;

    HoldSources src_;
    mutable std::mutex mu_;  // the stamps below
    double busy_until_ = 0.0;
    std::string busy_reason_;
    double busy_last_scan_ = 0.0;
    std::map<std::string, std::uint64_t> io_prev_;
    double io_prev_at_ = 0.0;
    bool io_prev_set_ = false;
    std::optional<std::set<std::string>> tokens_;
    double tokens_at_ = 0.0;
};

}  // namespace drift_holds
}  // namespace orvane
