#include "gui/day/day_watch/day_watch.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "core/caught.h"
#include "core/log.h"
#include "core/slot_census.h"

namespace orvane::gui::day_watch {

namespace {

std::string kind_of(const std::exception& e) { return typeid(e).name(); }

// Holds the busy flag for the length of a callback.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

}  // namespace

DayWatch::DayWatch(Callbacks callbacks) : cb_(std::move(callbacks)) {
    wiring::note("day_watch::Callbacks", cb_);
    if (!cb_.today || !cb_.idle || !cb_.clock)
        throw std::invalid_argument("the day watch needs readers of the date, the idle time and the clock");
    seen_day_ = read_today();
    last_look_ = read_clock();
}

std::string DayWatch::read_today() {
    try {
        return cb_.today();
    } catch (...) {
        return {};
    }
}

double DayWatch::read_idle() {
    try {
        return cb_.idle();
    } catch (...) {
        return 0.0;
    }
}

double DayWatch::read_clock() {
    try {
        return cb_.clock();
    } catch (...) {
        return last_look_;
    }
}

void DayWatch::tick() {
    check_day();
    if (presence()) came_back();
}

bool DayWatch::check_day() {
    const std::string today = read_today();
    if (today.empty() || today == seen_day_) return false;
    seen_day_ = today;
    waiting_day_ = today;
    forced_day_.clear();
    log::info(kNewDayLog);
    if (cb_.new_day) {
        try {
            cb_.new_day(today);
        } catch (const std::exception& e) {
            log::infof(kNewDayFailedLog, kind_of(e));
        }
    }
    return true;
}

bool DayWatch::presence() {
    const double now = read_clock();
    const double gap = now - last_look_;
    last_look_ = now;
    const double idle = read_idle();
    // Looks are 20 s apart while the machine runs: a long gap means it
    // slept, which the idle reading cannot show (the wake-up input resets it).
    if (gap >= AWAY_SEC) away_ = true;
    if (idle == 0.0 && !idle_capped_ && last_idle_ + std::max(0.0, gap) >= IDLE_CAP_SEC - 60) idle_capped_ = true;
    if (idle_capped_) {
        if (idle == 0.0) {
            // The reading's ceiling, not fresh input.
            last_idle_ = IDLE_CAP_SEC;
            away_ = true;
            return false;
        }
        idle_capped_ = false;
    }
    last_idle_ = idle;
    if (idle >= AWAY_SEC) {
        away_ = true;
        return false;
    }
    if (away_ && idle <= BACK_SEC) {
        away_ = false;
        return true;
    }
    return false;
}

bool DayWatch::still_needed(const std::string& day, bool forced) {
    if (forced) return true;
    bool needed = false;
    try {
        needed = cb_.needs_starting && cb_.needs_starting();
    } catch (...) {
        needed = false;
    }
    if (!needed && waiting_day_ == day) waiting_day_.clear();
    return needed;
}

void DayWatch::delivered(const std::string& day) {
    if (waiting_day_ == day) waiting_day_.clear();
    if (forced_day_ == day) forced_day_.clear();
}

bool DayWatch::came_back() {
    check_day();
    const std::string day = waiting_day_;
    if (day.empty() || busy_ || day == arrived_day_) return false;
    const bool forced = day == forced_day_;
    if (!still_needed(day, forced)) return false;
    arrived_day_ = day;
    bool open = false;
    {
        Busy hold(busy_);
        try {
            open = cb_.arrive && cb_.arrive(day, forced);
        } catch (const std::exception& e) {
            log::infof(kArrivalFailedLog, kind_of(e));
            open = false;
        }
    }
    if (open) delivered(day);
    log::infof(kArrivedLog, open ? "page open" : "waiting for the window");
    return true;
}

bool DayWatch::window_shown() {
    if (busy_) return false;
    check_day();
    const std::string day = waiting_day_;
    if (day.empty()) return false;
    const bool forced = day == forced_day_;
    if (!still_needed(day, forced)) return false;
    bool open = false;
    {
        Busy hold(busy_);
        try {
            open = cb_.open_in_window && cb_.open_in_window(day, forced);
        } catch (const std::exception& e) {
            log::infof(kOpenFailedLog, kind_of(e));
            open = false;
        }
    }
    if (open) {
        delivered(day);
        log::info(kOpenedLog);
    }
    return open;
}

void DayWatch::morning_waits(bool waiting) {
    const std::string today = read_today();
    if (!today.empty()) seen_day_ = today;
    const std::string day = today.empty() ? seen_day_ : today;
    arrived_day_ = day;
    if (waiting) {
        waiting_day_ = day;
    } else {
        waiting_day_.clear();
        forced_day_.clear();
    }
}

void DayWatch::pretend_new_day() {
    const std::string today = read_today();
    seen_day_ = today;
    waiting_day_ = today;
    forced_day_ = today;
    arrived_day_.clear();
    if (cb_.new_day) {
        try {
            cb_.new_day(today);
        } catch (const std::exception&) {
            // A pretend morning goes on without its housekeeping.
            log_caught("day watch: pretend housekeeping");
        }
    }
}

}  // namespace orvane::gui::day_watch
