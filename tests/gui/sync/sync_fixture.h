// What the sync driver tests share: a configuration in a temporary folder
// with the toggle on and consent on record, a manual clock, a scripted
// cycle that can be held on its worker thread until the test lets it go,
// and the UI ports that answer the section's questions, record its boxes
// and toasts and hold its waits until the test runs them.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "core/config_manager.h"
#include "dialog_script.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/sync/sync_driver.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

namespace orvane::test::sync_driver {

namespace gs = orvane::gui::sync;
namespace osync = orvane::sync;

inline osync::CycleResult good(int pulled = 0, int pushed = 0, int skipped = 0) {
    osync::CycleResult r;
    r.ok = true;
    r.pulled = pulled;
    r.pushed = pushed;
    for (int i = 0; i < skipped; ++i) r.skipped.push_back({"id" + std::to_string(i), "too big"});
    return r;
}
inline osync::CycleResult failed(const char* error = "boom") {
    osync::CycleResult r;
    r.error = error;
    return r;
}

// The scripted cycle: answers the queued results in turn (a good empty
// cycle when none is queued); while `hold` is set a cycle waits until it
// is released or cancelled.
struct Script {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<osync::CycleResult> results;
    bool hold = false;
    int runs = 0;
    int cancelled = 0;

    void queue(osync::CycleResult r) {
        std::lock_guard<std::mutex> l(mu);
        results.push_back(std::move(r));
    }
    void set_hold(bool on) {
        {
            std::lock_guard<std::mutex> l(mu);
            hold = on;
        }
        cv.notify_all();
    }
    int run_count() {
        std::lock_guard<std::mutex> l(mu);
        return runs;
    }
    gs::CycleRunner runner() {
        return [this](const gs::CycleContext& c) {
            std::unique_lock<std::mutex> l(mu);
            ++runs;
            while (hold && !c.cancel->load()) cv.wait_for(l, std::chrono::milliseconds(20));
            if (c.cancel->load()) {
                ++cancelled;
                osync::CycleResult r;
                r.cancelled = true;
                r.error = "cancelled";
                return r;
            }
            if (results.empty()) return good();
            osync::CycleResult r = results.front();
            results.pop_front();
            return r;
        };
    }
};

// The fake ports.  Beside each question they keep whether it was asked as a
// danger and whether Enter answers its safe button.  The consent sheets run
// through them are answered from `sheets` in order: each step names the
// title it expects and works the sheet, shown so that Enter and the window's
// close act as on screen; a sheet beyond the script or of another title is
// counted in `unexpected_sheets` and rejected.
struct SyncPorts : FakeUiPorts {
    struct Flags {
        bool danger;
        bool cancel_default;
    };
    std::vector<Flags> confirm_flags;
    std::deque<DialogStep> sheets;
    int unexpected_sheets = 0;

    SyncPorts() {
        dialog_with = [this](QDialog& d) {
            d.show();
            if (sheets.empty() || sheets.front().title != d.windowTitle()) {
                ++unexpected_sheets;
                d.reject();
                return d.result();
            }
            const DialogStep step = std::move(sheets.front());
            sheets.pop_front();
            step.answer(&d);
            if (d.isVisible()) d.reject();  // left open: as good as a No
            return d.result();
        };
    }
    // Every scripted sheet was asked, and nothing else.
    bool sheets_done() const { return sheets.empty() && unexpected_sheets == 0; }
    bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok, const QString& cancel,
                 bool danger, bool cancel_default) override {
        confirm_flags.push_back({danger, cancel_default});
        return FakeUiPorts::confirm(parent, title, body, ok, cancel, danger, cancel_default);
    }
};

struct DriverFixture {
    TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    double t = 1'800'000'000.0;  // 2027-01-15 08:00:00 UTC
    Script script;
    int today_repaints = 0;
    int notes_repaints = 0;
    int flushes = 0;
    bool timer_active = false;
    bool carrying = false;
    SyncPorts ui;
    std::unique_ptr<gs::SyncDriver> driver;

    explicit DriverFixture(bool ready = true, QWidget* window = nullptr) {
        gs::reset_sync_shutdown_for_tests();
        if (ready) {
            osync::SYNC_ENABLED.set(config, true);
            osync::record_consent(config, std::nullopt, t - 100);
        }
        gs::DriverWindow w;
        w.config = &config;
        w.window = window;
        w.refresh_today = [this] { ++today_repaints; };
        w.refresh_notes_list = [this] { ++notes_repaints; };
        w.flush_notes = [this] { ++flushes; };
        w.timer_active = [this] { return timer_active; };
        w.tab_label = [](int index) {
            static const char* labels[] = {"Today", "Notes", "Settings", "Brain Dump"};
            return QString::fromLatin1(labels[index % 4]);
        };
        gs::DriverOptions o = gs::program_driver_options();
        o.now = [this] { return t; };
        o.run_cycle = script.runner();
        driver = std::make_unique<gs::SyncDriver>(ui, std::move(w), std::move(o));
        driver->seams().wait_channel_carrying = [this] { return carrying; };
    }
    ~DriverFixture() {
        script.set_hold(false);
        driver->shutdown_sync(5000);
        driver.reset();
        gs::reset_sync_shutdown_for_tests();
    }

    // Lets a queued follow-up come due: each time the cycle before it has
    // stopped, runs the retry waiting on the ports' clock (as the 400 ms
    // between tries leave time for), until the follow-up started or was
    // dropped.  Whether it left the queue in time.
    bool follow_up_due(int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!driver->_sync_followup_reason.empty()) {
            if (clock.elapsed() > ms) return false;
            orvane::test::run_events_once();
            if (!driver->sync_cycle_in_flight()) ui.run_timers_of(gs::SYNC_FOLLOWUP_GAP_MS);
            QTest::qWait(5);
        }
        return true;
    }

    // Waits until the current cycle was folded in and its thread stopped.
    bool settle(int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            orvane::test::run_events_once();
            if (driver->_sync_state.state != "syncing" && !driver->sync_cycle_in_flight()) return true;
            QTest::qWait(5);
        }
        return false;
    }
};

}  // namespace orvane::test::sync_driver
