// The developer handlers of the timers shared with the phone: a Pomodoro
// that says it came from the phone, the running countdown ended now, and
// readouts of the timer store, the sync cadence and the held wait with the
// clock timers are measured on; and one ring of every phone signed in to
// the account.  The readouts change nothing.  The ring goes out on a
// thread of its own, so the window never waits on the backend.
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/sync_clock.h"
#include "data/cowork.h"
#include "data/timers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/task_clock_handlers.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/developer/dev_tools/timer_readouts.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/preferences/sync/wait_side.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "sync/clock.h"
#include "sync/sync_engine.h"
#include "sync/timer_push.h"

namespace orvane::gui::dev_tools {

namespace {

namespace gs = gui::sync;
namespace os = orvane::sync;

constexpr char kTimers[] = "Timers";
constexpr char kPush[] = "Push";
constexpr char kNoTimerStoreOnDashboard[] = "No timer store on this dashboard.";

QString what(const std::exception& e) { return QString::fromUtf8(e.what()); }

// ------------------------------------------------------------ phone Pomodoro

void phone_pomodoro(DevTools& dev) {
    TimerStore* store = dev.window().stores().timer_store;
    if (!store) return dev.dev_result(kTimers, kNoTimerStoreOnDashboard, true);
    try {
        const double now = sync_clock().now();
        const json record{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                          {"preset", "pomodoro"},
                          {"mode", "countdown"},
                          {"label", "Pomodoro"},
                          {"length_sec", 120},
                          {"started_at", now},
                          {"paused_at", 0.0},
                          {"paused_total_sec", 0.0},
                          {"ended_at", 0.0},
                          {"outcome", ""},
                          {"device", "phone"},
                          {"created_at", now},
                          {"updated_at", now}};
        store->sync_upsert(record);
    } catch (const std::exception& e) {
        return dev.dev_result(kTimers, QStringLiteral("sync_upsert failed: ") + what(e), true);
    } catch (...) {
        return dev.dev_result(kTimers, QStringLiteral("sync_upsert failed: ") + q(caught_kind()), true);
    }
    dev.dev_result(kTimers,
                   QStringLiteral("Applied a 2 minute Pomodoro that says it came from your phone, through the same "
                                  "call a pull makes.\n\nThe header pill should be showing it now, counting down from "
                                  "02:00. Anything that was running has been marked replaced, which is the one-active "
                                  "rule doing its job.\n\nIt will ring and settle on its own in two minutes."));
}

// ------------------------------------------------------------ end now

void refresh_pill(dashboard::Dashboard& w) {
    try {
        if (auto* pill = qobject_cast<timer_pill::TimerPill*>(w.header_parts().timer_pill.data())) pill->refresh();
    } catch (...) {
        log_caught("dev end timer: the pill");
    }
}

void end_now(DevTools& dev) {
    dashboard::Dashboard& w = dev.window();
    TimerStore* store = w.stores().timer_store;
    if (!store) return dev.dev_result(kTimers, kNoTimerStoreOnDashboard, true);
    std::optional<Timer> running;
    try {
        running = store->active();
    } catch (...) {
        log_caught("dev end timer: active");
        running.reset();
    }
    if (!running) return dev.dev_result(kTimers, QStringLiteral("Nothing is running right now."));
    const Timer t = *running;
    const QString label = q(t.label.empty() ? t.preset : t.label);

    if (!t.countdown()) {
        try {
            store->stop(t.id, "stopped");
        } catch (const std::exception& e) {
            return dev.dev_result(kTimers, QStringLiteral("Could not stop it: ") + what(e), true);
        } catch (...) {
            return dev.dev_result(kTimers, QStringLiteral("Could not stop it: ") + q(caught_kind()), true);
        }
        refresh_pill(w);
        return dev.dev_result(kTimers, label + QStringLiteral(" counts up, so there is nothing to run out. Stopped "
                                                              "it instead."));
    }

    std::vector<Timer> changed;
    try {
        // The record is rewritten in place (a pause is cleared and its
        // banked time folded into an earlier start), then the store's own
        // settle finishes it at its true end, one second ago.
        json record = t.to_dict();
        record["started_at"] = sync_clock().now() - static_cast<double>(t.length_sec) - 1.0;
        record["paused_at"] = 0.0;
        record["paused_total_sec"] = 0.0;
        record["updated_at"] = stamp();
        store->sync_upsert(record);
        changed = store->settle();
    } catch (const std::exception& e) {
        return dev.dev_result(kTimers, QStringLiteral("Could not settle it: ") + what(e), true);
    } catch (...) {
        return dev.dev_result(kTimers, QStringLiteral("Could not settle it: ") + q(caught_kind()), true);
    }
    refresh_pill(w);
    for (const Timer& c : changed) {
        if (c.id != t.id || c.outcome != "finished") continue;
        try {
            w.on_timer_finished(c.to_dict());
        } catch (...) {
            log_caught("dev end timer: the finish");
        }
    }
    dev.dev_result(kTimers, QStringLiteral("Wound ") + label +
                                QStringLiteral(" back past its own end and settled it.\n\nThe capsule and the bell are "
                                               "the real ones: same handler, same quiet hours rule reminders use, so "
                                               "nothing appears if Reminders are muted in the Focus menu."));
}

// ------------------------------------------------------------ readouts

void timer_state(DevTools& dev) {
    dashboard::Dashboard& w = dev.window();
    if (!w.stores().timer_store) return dev.dev_result(kTimers, kNoTimerStoreOnDashboard, true);
    dev.dev_result(kTimers, timer_state_text(*w.stores().timer_store, w.stores().cowork_store, sync_clock().now()));
}

void sync_cadence(DevTools& dev) {
    gs::SyncDriver* driver = gs::driver_of(dev.window());
    if (!driver)
        return dev.dev_result(kTimers, QStringLiteral("Could not read the cadence: no sync on this window."), true);
    TimerStore* store = dev.window().stores().timer_store;
    CadenceReading r;
    const double now = orvane::now();
    try {
        r.interval_ms = driver->sync_cadence_interval_ms(now);
    } catch (const std::exception& e) {
        return dev.dev_result(kTimers, QStringLiteral("Could not read the cadence: ") + what(e), true);
    } catch (...) {
        return dev.dev_result(kTimers, QStringLiteral("Could not read the cadence: ") + q(caught_kind()), true);
    }
    const auto gate = [](const char* part, auto&& fn) {
        try {
            return fn();
        } catch (...) {
            log_caught(part);
            return decltype(fn())();
        }
    };
    r.now = now;
    r.budget_left = gate("dev cadence: budget", [&] { return driver->sync_timer_budget_left(); });
    r.timer_running = gate("dev cadence: timer", [&] { return store && store->active().has_value(); });
    r.hot_until = driver->_sync_hot_until;
    r.hot_interval_ms = driver->_sync_hot_interval_ms;
    r.ready = gate("dev cadence: ready", [&] { return driver->sync_ready(); });
    r.next_allowed_at = driver->_sync_next_allowed_at;
    r.in_flight = gate("dev cadence: in flight", [&] { return driver->sync_cycle_in_flight(); });
    r.followup = driver->_sync_followup_reason;
    r.spent = gate("dev cadence: spent", [&] { return driver->sync_timer_cycles_today_count(); });
    r.cycles.assign(driver->_sync_cycle_log.begin(), driver->_sync_cycle_log.end());
    dev.dev_result(kTimers, cadence_text(r));
}

void wait_channel(DevTools& dev) {
    dashboard::Dashboard& w = dev.window();
    gs::SyncDriver* driver = gs::driver_of(w);
    gs::WaitSide* side = driver ? gs::wait_side_of(*driver) : nullptr;
    WaitReading r;
    r.now = orvane::now();
    try {
        if (!side) throw std::runtime_error("no sync on this window");
        r.wanted = side->wait_channel_wanted();
    } catch (const std::exception& e) {
        return dev.dev_result(kTimers, QStringLiteral("Could not read the rule: ") + what(e), true);
    } catch (...) {
        return dev.dev_result(kTimers, QStringLiteral("Could not read the rule: ") + q(caught_kind()), true);
    }
    try {
        r.ready = driver->sync_ready();
    } catch (...) {
        r.ready = false;
    }
    try {
        r.kinds = side->wait_kinds();
    } catch (...) {
        r.kinds.clear();
    }
    if (gs::WaitChannel* channel = side->_wait_channel) {
        try {
            r.channel = channel->state();
        } catch (const std::exception& e) {
            return dev.dev_result(kTimers, QStringLiteral("Could not read the channel: ") + what(e), true);
        } catch (...) {
            return dev.dev_result(kTimers, QStringLiteral("Could not read the channel: ") + q(caught_kind()), true);
        }
    }
    if (gs::TimerPushBooking* booking = gs::timer_push_booking_of(w)) {
        if (booking->_timer_push_sender) {
            try {
                r.ring = booking->_timer_push_sender->stats();
            } catch (...) {
                r.ring = os::PushStats{};
            }
        }
        if (booking->_timer_push_state) r.booked_at = booking->_timer_push_state->fire_at;
    }
    dev.dev_result(kTimers, wait_text(r));
}

// ------------------------------------------------------------ the push test

constexpr char kPushBody[] = "This is the phone ring test. It works.";

void push_test(DevTools& dev) {
    std::shared_ptr<os::WorkerTransport> transport;
    try {
        ConfigManager* config = dev.config();
        if (config) {
            const auto session = load_session(*config);
            if (session && !session->second.empty())
                transport = os::WorkerTransport::for_config(*config, session->second);
        }
    } catch (const std::exception& e) {
        return dev.dev_result(kPush, QStringLiteral("Could not build a transport: ") + what(e), true);
    } catch (...) {
        return dev.dev_result(kPush, QStringLiteral("Could not build a transport: ") + q(caught_kind()), true);
    }
    if (!transport)
        return dev.dev_result(kPush,
                              QStringLiteral("No account session on this machine, so there is nobody to ring.\nSign "
                                             "in under Account first."),
                              true);
    const QString backend = dev.current_backend_url();
    const std::string key = "test:" + std::to_string(static_cast<long long>(std::floor(orvane::now())));
    QPointer<DevTools> d(&dev);
    dev.off_main("dev-push-test", [transport, backend, key, d]() -> std::function<void()> {
        PushAnswer answer;
        try {
            answer.body = transport->send_push(key, os::PUSH_TITLE, kPushBody, os::PUSH_URL);
        } catch (const os::SyncUnavailable& e) {
            answer.unavailable = true;
            answer.error = e.what();
        } catch (const std::exception& e) {
            answer.failed = true;
            answer.error = e.what();
        }
        return [d, answer, backend, key] {
            if (!d) return;
            const PushReport report = push_report(q(key), backend, answer);
            d->dev_result(kPush, report.message, report.error);
        };
    });
}

}  // namespace

void register_timer_push_handlers(HandlerRegistry& r) {
    add_argless(r, "_dev_timer_phone_pomodoro", phone_pomodoro);
    add_argless(r, "_dev_timer_end_now", end_now);
    add_argless(r, "_dev_timer_state", timer_state);
    add_argless(r, "_dev_timer_sync_cadence", sync_cadence);
    add_argless(r, "_dev_timer_wait_channel", wait_channel);
    add_argless(r, "_dev_push_test", push_test);
}

}  // namespace orvane::gui::dev_tools
