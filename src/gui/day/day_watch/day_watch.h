// The day watch.  The program stays in the tray for days while the computer
// sleeps and wakes, so a new date while it runs leads to the same morning
// as a start: delivered when the person comes back to the computer or
// opens the window, never at the moment the date changes.  The watch only
// decides the moment; what is shown is its callbacks' business.
//
// It takes the date, the idle time and the clock as readers so that days,
// sleep and absence can be driven without waiting for them.  GUI thread
// only; no callback failure reaches the caller.
#pragma once

#include <functional>
#include <string>

namespace orvane::gui::day_watch {

inline constexpr int TICK_MS = 20000;
// Seconds without input, or between two looks, that count as being away.
inline constexpr double AWAY_SEC = 900;
// After being away, input within this many seconds counts as being back.
inline constexpr double BACK_SEC = 60;
// The ceiling of the OS idle reading, which reads 0 once idle passes a day.
inline constexpr double IDLE_CAP_SEC = 86400;

inline constexpr char kNewDayLog[] = "day watch: a new day began while running";
inline constexpr char kNewDayFailedLog[] = "day watch: new day housekeeping failed (%s)";
inline constexpr char kArrivalFailedLog[] = "day watch: arrival failed (%s)";
inline constexpr char kArrivedLog[] = "day watch: the morning arrived (%s)";
inline constexpr char kOpenFailedLog[] = "day watch: opening in the window failed (%s)";
inline constexpr char kOpenedLog[] = "day watch: the morning opened with the window";

struct Callbacks {
    std::function<bool()> needs_starting;
    // True when the morning page is showing after the call.
    std::function<bool(const std::string& day, bool forced)> arrive;
    // True when the page is open.
    std::function<bool(const std::string& day, bool forced)> open_in_window;
    std::function<void(const std::string& day)> new_day;  // optional
    // Readers, all three required (the program's: today's local date, the
    // OS idle reading, the core clock; the day pages hand them on).
    std::function<std::string()> today;
    std::function<double()> idle;
    std::function<double()> clock;

    template <class Census>
    void describe(Census& c) const {
        c.required("needs_starting", needs_starting);
        c.required("arrive", arrive);
        c.required("open_in_window", open_in_window);
        c.may_lack("new_day", new_day, "no step of its own at a new day");
        c.required("today", today);
        c.required("idle", idle);
        c.required("clock", clock);
    }
};

class DayWatch {
public:
    // Throws std::invalid_argument without a reader of the date, the idle
    // time or the clock.
    explicit DayWatch(Callbacks callbacks);

    // One look: the date, then whether the person just came back.
    void tick();
    // True when a new date was seen (it then waits for its morning).
    bool check_day();
    // True when an arrival ran.
    bool came_back();
    // True when the page opened with the window.
    bool window_shown();
    // The start of a day was dealt with (begin_day): whether its morning
    // still has to come up.
    void morning_waits(bool waiting = true);
    // The developer section's "Pretend a new day began" (it calls
    // came_back() at once after).
    void pretend_new_day();

    const std::string& seen_day() const { return seen_day_; }
    const std::string& waiting_day() const { return waiting_day_; }
    const std::string& arrived_day() const { return arrived_day_; }
    const std::string& forced_day() const { return forced_day_; }
    bool away() const { return away_; }
    bool busy() const { return busy_; }

private:
    std::string read_today();
    double read_idle();
    double read_clock();
    // True at the look where an absence ends.
    bool presence();
    bool still_needed(const std::string& day, bool forced);
    void delivered(const std::string& day);

    Callbacks cb_;
    std::string seen_day_;
    std::string waiting_day_;
    std::string arrived_day_;
    std::string forced_day_;
    bool away_ = false;
    double last_look_ = 0;
    double last_idle_ = 0;
    bool idle_capped_ = false;
    bool busy_ = false;
};

}  // namespace orvane::gui::day_watch
