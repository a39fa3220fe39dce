#include "day_wiring.h"

#include <QPointer>
#include <QString>

#include "calendar_wiring.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "data/cowork.h"
#include "data/day_records.h"
#include "data/reminders.h"
#include "data/time_blocks.h"
#include "data/timers.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/store_seams.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/presets/presets.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/window/shell/tray.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/planned_blocks.h"
#include "gui/day/today/today_tab.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"

namespace orvane::app {

ReminderDueCheck::ReminderDueCheck(ReminderStore& store, std::function<void(const std::vector<Reminder>&)> fire,
                                   QObject* parent)
    : QObject(parent), store_(store), fire_(std::move(fire)) {
    first_.setSingleShot(true);
    first_.setInterval(kFirstReminderCheckMs);
    every_.setInterval(kReminderCheckMs);
    connect(&first_, &QTimer::timeout, this, [this] { check(); });
    connect(&every_, &QTimer::timeout, this, [this] { check(); });
}

void ReminderDueCheck::start() {
    first_.start();
    every_.start();
}

std::size_t ReminderDueCheck::check() {
    std::vector<Reminder> due;
    try {
        due = store_.due();
    } catch (...) {
        log::warningf("Reminder scheduler tick failed: %s", caught_kind());
        return 0;
    }
    if (due.empty() || !fire_) return 0;
    try {
        fire_(due);
    } catch (...) {
        log::warningf("fire_due_reminders failed: %s", caught_kind());
    }
    return due.size();
}

namespace {

// The window's refresh in a window with no Today page: there is nothing to
// repaint, and the tick is the planned blocks' start check alone.
class BlocksCheckOnRefresh : public QObject, public gui::dashboard::TodayLink {
public:
    BlocksCheckOnRefresh(std::weak_ptr<gui::today::PlannedBlocks> blocks, QObject* parent)
        : QObject(parent), blocks_(std::move(blocks)) {}
    void refresh_today() override {}
    void refresh_overview() override {
        if (auto p = blocks_.lock()) {
            try {
                p->check(orvane::now());
            } catch (...) {
                log_caught("planned blocks start check");
            }
        }
    }

private:
    std::weak_ptr<gui::today::PlannedBlocks> blocks_;
};

// The reminders' card over the window's activity monitor and the tray's
// balloon (card_held is the interventions' to give).
gui::reminders::FiringSurfaces window_surfaces(gui::dashboard::Dashboard& window) {
    QPointer<gui::dashboard::Dashboard> w(&window);
    gui::reminders::FiringSurfaces s;
    s.card = [w](const QString& text, const QString& severity, const json& reason) {
        MonitorThread* monitor = w ? w->monitor() : nullptr;
        if (!monitor) return false;
        emit monitor->show_overlay(text, severity, reason);
        return true;
    };
    s.tray = [w](const QString& title, const QString& text, int ms) {
        if (!w || !w->tray() || !gui::shell::tray_available()) return false;
        w->tray()(title, text, ms);
        return true;
    };
    return s;
}


}  // namespace

void fire_due_reminders(gui::dashboard::Dashboard& window, const std::vector<Reminder>& due) {
    if (auto* firing = gui::reminders::reminder_firing_of(window)) firing->fire_due_reminders(due);
}

std::shared_ptr<gui::today::PlannedBlocks> wire_day(gui::dashboard::Dashboard& window, const DayStores& stores) {
    using namespace gui::companion;
    ChangeDispatcher& d = window.dispatcher();
    d.set_reminders(stores.reminders);
    d.set_cowork(stores.cowork);
    d.set_learning(stores.learning);
    if (stores.task_log) d.set_task_log(std::make_shared<TaskLogOnStore>(*stores.task_log));
    // Applying a profile is the Today page's own step (its presets give the
    // dispatcher the profiles); without that page the profiles are found and
    // the change says it cannot apply one.
    if (stores.focus_profiles && !gui::presets::presets_of(window))
        d.set_focus_profiles(std::make_shared<FocusProfilesOnStore>(*stores.focus_profiles, nullptr));

    // Due reminders are shown and retired by the window's firing side.
    gui::reminders::install_reminder_firing(window, stores.reminders, window_surfaces(window));

    gui::dashboard::Dashboard* w = &window;
    DayParts parts;
    parts.refresh_today = [w] {
        w->refresh_today();
    };
    // The earlier days' panel and the let-go offer are the window's lists'.
    if (gui::day_lists::DayLists* lists = gui::day_lists::day_lists_of(window)) {
        QPointer<gui::day_lists::DayLists> dl(lists);
        parts.refresh_unfinished_panel = [dl] {
            if (dl) dl->refresh_unfinished_panel();
        };
        parts.offer_undo_let_go = [dl](const std::vector<std::string>& ids, const QString& message) {
            if (dl) dl->offer_undo_let_go(ids, message);
        };
    } else {
        parts.refresh_unfinished_panel = parts.refresh_today;
    }
    parts.push_undo = [w](const QString& label, std::function<void()> undo, const QString& toast) {
        w->push_undo(label, std::move(undo), {}, toast);
        gui::surfaces::ToastOptions with_undo;
        with_undo.action_label = QStringLiteral("Undo");
        with_undo.action_callback = [w] { w->dashboard_undo(); };
        w->ui().toast_with(w, QStringLiteral("info"), toast, with_undo);
    };
    // Co-working and calm down: the header's Co-work pill, the Break
    // button, the Settings switches and the timers' ring; the companion's
    // start_cowork puts the chat into co-working here.
    gui::today::TodayPage* today = gui::today::today_page_of(window);
    const gui::cowork_flow::FlowSeams reads = gui::cowork_flow::monitor_reads(window);
    QPointer<gui::cowork_flow::CoworkFlow> flow(gui::cowork_flow::install_cowork_flow(window, reads));
    gui::cowork_flow::install_calm_down(window, today, {reads.lines});
    parts.enter_cowork_mode = [flow](const json& session, const QString& intro) {
        if (flow) flow->enter_cowork_mode(CoworkSession::from_json(session), intro);
    };
    wiring::note("DayParts", parts);
    d.set_day_parts(parts);

    // The planned-blocks start check, on the window's refresh.
    gui::today::PlannedBlocks::Parts blocks;
    blocks.config = stores.config;
    blocks.has_monitor = [w] { return w->monitor() && w->dispatcher().monitor().runs_day_modes(); };
    blocks.arm = [w](const json& plan, bool) { return w->dispatcher().monitor().start_time_blocks(plan); };
    blocks.cancel = [w](const std::string& reason) { w->dispatcher().monitor().cancel_time_blocks(reason); };
    blocks.hold = [w, config = stores.config, cowork = stores.cowork] {
        gui::today::HoldSources from;
        from.config = config;
        from.cowork = cowork;
        from.timers = w->stores().timer_store;
        from.watching = w->monitor() && w->dispatcher().monitor().runs_day_modes();
        from.monitor_paused = monitor::window_monitor_of(w->monitor())->paused();
        return gui::today::read_blocks_hold(from, orvane::now());
    };
    // The Today card and the Calendar show what started at once.
    QPointer<gui::today::LiveOverview> live(gui::today::live_overview_of(window));
    blocks.refresh_card = [live] {
        if (live) live->refresh_time_blocks_card();
    };
    blocks.refresh_calendar = [w] {
        if (auto* page = calendar_of(*w)) page->refresh();
    };
    blocks.capsule = [w](const gui::today::BlocksCapsule& c) {
        gui::surfaces::CapsuleOptions o;
        o.duration_ms = c.duration_ms;
        o.action_label = QString::fromStdString(c.action);
        o.on_action = c.on_action;
        o.secondary_label = QString::fromStdString(c.secondary);
        o.on_secondary = c.on_secondary;
        return w->ui().capsule(QString::fromStdString(c.text), o) != nullptr;
    };
    wiring::note("PlannedBlocks::Parts", blocks);
    auto planned = std::make_shared<gui::today::PlannedBlocks>(blocks);
    std::weak_ptr<gui::today::PlannedBlocks> weak = planned;
    planned->set_self(weak);
    gui::today::keep_planned_blocks(window, weak);
    if (live) {
        // The start check is the overview tick's second step; the tick logs
        // its first failure of a run.
        live->start_check = [weak] {
            if (auto p = weak.lock()) p->check(orvane::now());
        };
        live->start_planned_blocks = [weak] {
            if (auto p = weak.lock()) p->start(today_str(), true);
        };
        wiring::note("LiveOverview", *live);
        return planned;
    }
    // Without a Today page the window's refresh still runs the start check.
    if (!window.today_link()) {
        auto* link = new BlocksCheckOnRefresh(weak, &window);
        window.attach_today(*link, *link);
    }
    return planned;
}

}  // namespace orvane::app
