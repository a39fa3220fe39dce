// The developer buttons of cross-device sync: one forced cycle with its true
// result, the consent record with two ways to forget it, a return to the
// narrow scope so the re-consent sheet shows, what a cycle would upload
// (counts and sizes only, also with sync off), when each part of today was
// written, and a walk of the tabs' sync line through its states.  All on
// the GUI thread; the cycle runs on the sync worker and reports back there.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/developer/dev_probes/dev_outlets.h"
#include "gui/preferences/sync_status_line/sync_status_line.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::sync {
class SyncAdapter;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

inline constexpr int SYNC_SKIPPED_SHOWN = 20;

struct SyncSources {
    ConfigManager* config = nullptr;
    // Switched on and consent on record (none: the consent record decides).
    std::function<bool()> ready;
    // Clears the back-off and the cadence floor of the cycle driver.
    std::function<void()> clear_backoff;
    // Starts one cycle tagged `reason`; false when one already runs or none
    // can start.  `done` gets the cycle's result record on the GUI thread.
    std::function<bool(const std::string& reason, std::function<void(const json& result)> done)> start_cycle;
    // The adapters a real cycle starts from (throws when they cannot be built).
    std::function<std::vector<std::shared_ptr<sync::SyncAdapter>>()> adapters;
    // The kinds a cycle may carry (none: the consent record's).
    std::function<std::vector<std::string>()> allowed_kinds;
    // Day records the mission store would sync: how many are placeholders,
    // and (with field times, of all); nothing when unreadable.
    std::function<std::optional<int>()> placeholder_days;
    std::function<std::optional<std::pair<int, int>>()> field_time_days;
    // Today's day record as it syncs (its payload with updated_at), or nothing.
    std::function<std::optional<json>()> today_day;
    // The re-consent sheet, shown now; whether it was accepted.
    std::function<bool()> ask_wider_scope;
    // The Settings sync section: its three labels, its switch, the run's
    // "already asked" flags and the window's sync state.
    std::function<void()> refresh_labels;
    std::function<void()> uncheck_switch;
    std::function<void()> forget_asked;
    std::function<void()> set_state_off;
    // The sync lines the Notes and Brain Dump tabs built.
    std::function<std::vector<std::function<void(const sync_status_line::SyncLineStatus&)>>()> tab_lines;

    template <class Census>
    void describe(Census& c) const {
        c.required("ready", ready);
        c.required("clear_backoff", clear_backoff);
        c.required("start_cycle", start_cycle);
        c.required("adapters", adapters);
        c.required("allowed_kinds", allowed_kinds);
        c.required("placeholder_days", placeholder_days);
        c.required("field_time_days", field_time_days);
        c.required("today_day", today_day);
        c.required("ask_wider_scope", ask_wider_scope);
        c.required("refresh_labels", refresh_labels);
        c.required("uncheck_switch", uncheck_switch);
        c.required("forget_asked", forget_asked);
        c.required("set_state_off", set_state_off);
        c.required("tab_lines", tab_lines);
    }
};

// The forced cycle's report (seconds taken, the result record, the cursors).
QString sync_cycle_report(double took, const json& result, double cursor, double last_push);

class SyncProbes : public QObject {
    Q_OBJECT
public:
    // The consent box runs through `ui`, which outlives the probes.
    SyncProbes(controls::UiPorts& ui, SyncSources sources, DevOutlets outlets, QObject* parent = nullptr);

    void sync_now();
    void consent();
    void rescope();
    void inventory();
    void day_field_times();
    void cycle_tab_sync_lines();

    int tab_step() const { return tab_step_; }

private:
    bool switched_on() const;
    bool ready() const;
    void refresh() const;

    controls::UiPorts& ui_;
    SyncSources s_;
    DevOutlets out_;
    int tab_step_ = 0;
};

}  // namespace orvane::gui::dev_probes
