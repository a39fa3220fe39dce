// The developer handlers of browser nudges and sync.  Their probe objects
// are made at the first press over the window's nudge queue and sync driver
// and kept under the controller.  What they ask (which browser, what words,
// the consent box) goes through the window's UI ports.
#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>
#include <functional>
#include <string>

#include "data/mission_store.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/agent_window_sources.h"
#include "gui/developer/dev_probes/nudge_probes.h"
#include "gui/developer/dev_probes/sync_probes.h"
#include "gui/developer/dev_tools/agent_probe_handlers.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"
#include "gui/window/dashboard/window_sync.h"
#include "sync/adapters.h"
#include "sync/consent.h"

namespace orvane::gui::dev_tools {

namespace {

using dev_probes::DevOutlets;
using dev_probes::nudge_sources;
using dev_probes::NudgeProbes;
using dev_probes::SyncProbes;
using dev_probes::SyncSources;

// The probes' outlets, with the toast going to the section's status pulse.
DevOutlets pulse_outlets(DevTools& dev) {
    DevOutlets out = dev_outlets(dev);
    QPointer<DevTools> d(&dev);
    out.toast = [d](const QString& message, const QString& kind) {
        if (d) d->dev_toast(message, kind == QStringLiteral("warning"));
    };
    return out;
}

NudgeProbes& nudges(DevTools& dev) {
    return kept_probe<NudgeProbes>(dev, "devNudgeProbes", [](DevTools& d) {
        return new NudgeProbes(d.window().ui(), nudge_sources(d.window()), dev_outlets(d), probe_box_runner(d));
    });
}

// -------------------------------------------------------------------- sync

json cycle_record(const orvane::sync::CycleResult& r) {
    json skipped = json::array();
    for (const auto& s : r.skipped) skipped.push_back({{"id", s.id}, {"reason", s.reason}});
    return {{"ok", r.ok},
            {"pulled", r.pulled},
            {"pushed", r.pushed},
            {"pages", r.pages},
            {"skipped", skipped},
            {"signed_out", r.signed_out},
            {"rate_limited", r.rate_limited},
            {"retry_after", r.retry_after},
            {"unavailable", r.unavailable},
            {"error", r.error}};
}

// Runs fn on the window's sync driver when there is one; true when it ran.
template <class F>
bool on_driver(const QPointer<dashboard::Dashboard>& w, F&& fn) {
    sync::SyncDriver* d = w ? sync::driver_of(*w) : nullptr;
    if (!d) return false;
    fn(*d);
    return true;
}

SyncSources sync_sources(dashboard::Dashboard& window) {
    QPointer<dashboard::Dashboard> w(&window);
    SyncSources s;
    s.config = window.config();
    s.ready = [w] {
        bool ready = false;
        if (!on_driver(w, [&](sync::SyncDriver& d) { ready = d.sync_ready(); }) && w && w->config())
            ready = orvane::sync::has_consent(*w->config());
        return ready;
    };
    s.clear_backoff = [w] {
        on_driver(w, [](sync::SyncDriver& d) {
            d._sync_next_allowed_at = 0.0;
            d._sync_last_started_at = 0.0;
        });
    };
    s.start_cycle = [w](const std::string& reason, std::function<void(const json&)> done) {
        bool started = false;
        on_driver(w, [&](sync::SyncDriver& d) {
            started =
                d.start_sync_worker(reason, [done](const orvane::sync::CycleResult& r) { done(cycle_record(r)); });
        });
        return started;
    };
    s.adapters = [w] {
        if (!w) throw std::runtime_error("the window is gone");
        sync::StoresMap stores;
        if (!on_driver(w, [&](sync::SyncDriver& d) { stores = d.sync_stores(); }))
            stores = sync::window_parts(*w).stores();
        return orvane::sync::build_adapters(stores);
    };
    s.allowed_kinds = [w] {
        std::vector<std::string> kinds;
        if (!on_driver(w, [&](sync::SyncDriver& d) { kinds = d.sync_allowed_kinds(); }) && w && w->config())
            kinds = orvane::sync::consented_kinds(*w->config());
        return kinds;
    };
    auto missions = [w]() -> MissionStore* { return w ? w->stores().mission_store : nullptr; };
    s.placeholder_days = [missions]() -> std::optional<int> {
        MissionStore* store = missions();
        if (!store) return std::nullopt;
        int n = 0;
        for (const auto& day : store->sync_missions())
            if (day.updated_at <= 0) ++n;
        return n;
    };
    s.field_time_days = [missions]() -> std::optional<std::pair<int, int>> {
        MissionStore* store = missions();
        if (!store) return std::nullopt;
        const auto days = store->sync_missions();
        int with = 0;
        for (const auto& day : days)
            if (store->mission_sync_payload(day).contains(std::string(FIELD_TIMES))) ++with;
        return std::make_pair(with, static_cast<int>(days.size()));
    };
    s.today_day = [missions]() -> std::optional<json> {
        MissionStore* store = missions();
        if (!store) return std::nullopt;
        const auto day = store->today_mission();
        if (!day) return std::nullopt;
        json payload = store->mission_sync_payload(*day);
        payload["updated_at"] = day->updated_at;
        return payload;
    };
    s.ask_wider_scope = [w] {
        bool yes = false;
        on_driver(w, [&](sync::SyncDriver& d) { yes = d.maybe_ask_wider_sync_scope(true); });
        return yes;
    };
    s.refresh_labels = [w] {
        // Each guarded: one failing repaint leaves the others to run.
        on_driver(w, [](sync::SyncDriver& d) {
            for (void (sync::SyncDriver::*refresh)() :
                 {&sync::SyncDriver::refresh_sync_status_label, &sync::SyncDriver::refresh_sync_consent_label,
                  &sync::SyncDriver::refresh_sync_desc_label}) {
                try {
                    (d.*refresh)();
                } catch (const std::exception&) {
                }
            }
        });
    };
    s.uncheck_switch = [w] {
        on_driver(w, [](sync::SyncDriver& d) {
            if (!d._sync_toggle) return;
            // Unchecked without its own handler running.
            const QSignalBlocker quiet(d._sync_toggle.data());
            d._sync_toggle->setChecked(false);
        });
    };
    s.forget_asked = [w] {
        on_driver(w, [](sync::SyncDriver& d) {
            d._sync_consent_asked = false;
            d._sync_rescope_asked = false;
        });
    };
    s.set_state_off = [w] {
        on_driver(w, [](sync::SyncDriver& d) { d._sync_state = sync::SyncStatus{"off", "", 0.0}; });
    };
    s.tab_lines = [w] {
        std::vector<std::function<void(const sync_status_line::SyncLineStatus&)>> lines;
        sync::TabSyncLines* made = w ? sync::tab_sync_lines_of(*w) : nullptr;
        if (!made) return lines;
        for (const auto& line : made->_tab_sync_lines) {
            QPointer<sync_status_line::SyncStatusLine> l = line;
            if (!l) continue;
            lines.push_back([l](const sync_status_line::SyncLineStatus& status) {
                if (!l) throw std::runtime_error("the line's tab is gone");
                l->apply(status);
            });
        }
        return lines;
    };
    return s;
}

SyncProbes& syncs(DevTools& dev) {
    return kept_probe<SyncProbes>(
        dev, "devSyncProbes",
        [](DevTools& d) { return new SyncProbes(d.window().ui(), sync_sources(d.window()), pulse_outlets(d)); });
}

void add_nudge(HandlerRegistry& r, const char* name, std::function<void(NudgeProbes&)> run) {
    r.add(name, [run](DevTools& dev, const json&) { run(nudges(dev)); });
}

void add_sync(HandlerRegistry& r, const char* name, void (SyncProbes::*method)()) {
    r.add(name, [method](DevTools& dev, const json&) { (syncs(dev).*method)(); });
}

}  // namespace

void register_browser_nudge_sync_handlers(HandlerRegistry& r) {
    using V = NudgeProbes::Variant;
    add_nudge(r, "_dev_queue_browser_nudge", [](NudgeProbes& p) { p.queue_nudge(V::Test); });
    add_nudge(r, "_dev_queue_page_nudge", [](NudgeProbes& p) { p.queue_nudge(V::Page); });
    add_nudge(r, "_dev_queue_return_nudge", [](NudgeProbes& p) { p.queue_nudge(V::Return); });
    add_nudge(r, "_dev_queue_stale_nudge", [](NudgeProbes& p) { p.queue_nudge(V::Stale); });
    add_nudge(r, "_dev_queue_presented_nudge", [](NudgeProbes& p) { p.queue_presented_nudge(); });
    add_nudge(r, "_dev_collect_browser_nudge", [](NudgeProbes& p) { p.collect_browser_nudge(); });
    add_nudge(r, "_dev_show_browser_nudges", [](NudgeProbes& p) { p.show_browser_nudges(); });
    add_nudge(r, "_dev_send_browser_message", [](NudgeProbes& p) { p.send_browser_message(); });
    add_nudge(r, "_dev_show_browser_routing", [](NudgeProbes& p) { p.show_browser_routing(); });

    add_sync(r, "_dev_sync_now", &SyncProbes::sync_now);
    add_sync(r, "_dev_sync_consent", &SyncProbes::consent);
    add_sync(r, "_dev_sync_rescope", &SyncProbes::rescope);
    add_sync(r, "_dev_sync_inventory", &SyncProbes::inventory);
    add_sync(r, "_dev_sync_day_field_times", &SyncProbes::day_field_times);
    add_sync(r, "_dev_cycle_tab_sync_lines", &SyncProbes::cycle_tab_sync_lines);
}

}  // namespace orvane::gui::dev_tools
