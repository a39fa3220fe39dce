// What the change dispatcher reaches of its neighbours.  Each is a small
// interface with a do-nothing default, so a dispatcher works before the
// neighbour exists: the running monitor (hosts file, holds on blocks, away
// time, wind-down, time blocks), the day stores that other areas build
// (goals, the task log, focus profiles, wins, the rhythm report) and the
// main window's parts (rules page, quiet button, live look, toasts).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::gui::companion {

// The activity monitor as the dispatcher uses it.  The default has no
// monitor: website rules reach the hosts file on the monitor's next
// reconcile, and holds, away time, wind-down and time blocks do nothing.
class CompanionMonitor {
public:
    virtual ~CompanionMonitor() = default;
    virtual bool present() const { return false; }
    // The hosts file at once (true when done).
    virtual bool block_website(const std::string& domain) { return (void)domain, false; }
    virtual bool unblock_website(const std::string& domain) { return (void)domain, false; }
    // Makes the program's hosts lines match the rules in force now.
    virtual void sync_blocked_sites() {}
    // Holds every block on an application (minutes as given: the block
    // controller reads and keeps them); answers the minutes granted.
    virtual int hold(const std::string& app, const json& minutes) { return (void)app, (void)minutes, 0; }
    // Ends the holds on matching applications; answers how many ended.
    virtual int release(const std::string& app) { return (void)app, 0; }
    // Away time: the buffer's end (epoch seconds), 0 when it did not start.
    virtual double start_away(std::optional<double> minutes, std::optional<double> until) {
        return (void)minutes, (void)until, 0;
    }
    virtual void end_away(const std::string& reason) { (void)reason; }
    // Wind-down: the armed minutes (0: none); a snooze answers whether it took.
    virtual int start_wind_down(const json& minutes) { return (void)minutes, 0; }
    virtual bool snooze_wind_down(int minutes) { return (void)minutes, false; }
    virtual void cancel_wind_down(const std::string& reason) { (void)reason; }
    // Time blocks: how many were armed; whether a running plan moved on.
    virtual int start_time_blocks(const json& blocks) { return (void)blocks, 0; }
    virtual bool skip_time_block() { return false; }
    virtual void cancel_time_blocks(const std::string& reason) { (void)reason; }
    // Whether this monitor runs away time, wind-down and time blocks (the
    // calls above); without them the day's changes say they are not there.
    virtual bool runs_day_modes() const { return false; }
};

// The day's stores that other areas own.  Each default knows nothing and
// changes nothing, and says so: an add answers nothing.
class GoalsSeam {
public:
    virtual ~GoalsSeam() = default;
    // The new goal's id, or nothing when no goal store exists.
    virtual std::optional<std::string> add(const std::string& title, const std::string& horizon,
                                           const std::string& parent_id) {
        return (void)title, (void)horizon, (void)parent_id, std::nullopt;
    }
    // The id of the first goal whose trimmed, lower-cased title is `title`.
    virtual std::optional<std::string> titled(const std::string& title) { return (void)title, std::nullopt; }
};
class TaskLogSeam {
public:
    virtual ~TaskLogSeam() = default;
    // The waiting entries of earlier days ({id, title, date, state}).
    virtual std::vector<json> unfinished_earlier() { return {}; }
    virtual std::vector<std::string> let_go_many(const std::vector<std::string>& ids, const std::string& how) {
        return (void)ids, (void)how, std::vector<std::string>{};
    }
    virtual std::vector<std::string> undo_let_go(const std::vector<std::string>& ids) {
        return (void)ids, std::vector<std::string>{};
    }
};
class FocusProfilesSeam {
public:
    virtual ~FocusProfilesSeam() = default;
    // Every saved profile ({id, name}).
    virtual std::vector<json> all() { return {}; }
    virtual bool apply(const std::string& id) { return (void)id, false; }
};
class WinsSeam {
public:
    virtual ~WinsSeam() = default;
    // True when a win was recorded.
    virtual bool add(const std::string& text, const std::string& source) { return (void)text, (void)source, false; }
};
class RhythmSeam {
public:
    virtual ~RhythmSeam() = default;
    // The latest rhythm report as a mapping, or null before any analysis.
    virtual json latest() { return nullptr; }
};

// The main window's parts the dispatcher calls.  An empty slot does nothing.
struct WindowParts {
    // Repopulates every list of the Apps & Sites page.
    std::function<void()> refresh_all_lists;
    // Redraws the header's pause and quiet control.
    std::function<void()> refresh_dnd_button;
    // Re-applies a look setting (theme, contrast, motion, font, accent).
    std::function<void(const std::string& key)> live_apply_setting;
    // In-window notices of each kind.
    std::function<void(const QString&)> toast_success;
    std::function<void(const QString&)> toast_info;
    std::function<void(const QString&)> toast_error;

    template <class Census>
    void describe(Census& c) const {
        c.required("refresh_all_lists", refresh_all_lists);
        c.required("refresh_dnd_button", refresh_dnd_button);
        c.required("live_apply_setting", live_apply_setting);
        c.required("toast_success", toast_success);
        c.required("toast_info", toast_info);
        c.required("toast_error", toast_error);
    }
};

}  // namespace orvane::gui::companion
