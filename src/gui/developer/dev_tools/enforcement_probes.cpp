#include "gui/developer/dev_tools/enforcement_probes.h"

#include <cmath>
#include <exception>

#include "core/config_manager.h"
#include "data/triggered_nudges.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/nudges/rules/rules_page.h"
#include "monitor/enforce_reprieve.h"
#include "monitor/firmness.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dev_tools {

namespace {

namespace tn = triggered_nudges;

QString ql(const char* s) { return QString::fromUtf8(s); }

QString error_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

const QString kNoMonitor = QStringLiteral("No monitor wired.");

// Whole minutes as the status lines write them.
QString whole(const json& minutes) {
    const double m = minutes.is_number() ? minutes.get<double>() : 0.0;
    return QString::number(std::lround(m));
}

// The intervention handlers' previews, once the program has made those
// handlers (it hands the previews over and connects the window's warnings
// together); null before, and in a build without the developer section.
dashboard::NudgePreviews* previews_of(dashboard::Dashboard& window) {
    dashboard::DeveloperSection* developer = window.developer();
    return developer ? developer->nudge_previews() : nullptr;
}

bool handlers_attached(dashboard::Dashboard& window) { return previews_of(window) != nullptr; }

ConfigManager& config_of(DevTools& dev) {
    ConfigManager* config = dev.config();
    if (!config) throw std::runtime_error("no configuration on this window");
    return *config;
}

// Arms a trigger with the sample mark and answers its record.
json arm(DevTools& dev, tn::NewTrigger t) {
    t.sample = true;
    return tn::add(config_of(dev), t);
}

}  // namespace

json test_day_plan() {
    return json::array({json{{"label", "Test work block A"}, {"minutes", 1}},
                        json{{"label", "Test break"}, {"minutes", 1}},
                        json{{"label", "Test work block B"}, {"minutes", 1}}});
}

json sticky_reason() { return json{{"force", true}, {"lock", STICKY_LOCK_SECONDS}, {"headline", STICKY_HEADLINE}}; }

// --------------------------------------------------------------- content tools

void test_triggered_nudge(DevTools& dev) {
    dashboard::NudgePreviews* previews = previews_of(dev.window());
    if (!previews) {
        dev.dev_toast(ql(NO_NUDGE_HANDLERS), true);
        return;
    }
    try {
        previews->preview_triggered_nudge(ql(SAMPLE_NOTIFICATION));
    } catch (...) {
        // A sample that could not be shown says nothing more.
    }
}

void manual_warning(DevTools& dev) {
    try {
        // The dialog of Apps & Sites with no rule picked.
        rules::warn_selected_item(dev.window().ui(), dev.window());
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Preview a nudge"), error_of(e), true);
    }
}

void arm_test_triggered_nudge(DevTools& dev, const std::string& show_as_in) {
    const bool nudge = show_as_in == tn::NUDGE;
    const std::string show_as = nudge ? tn::NUDGE : tn::NOTIFICATION;
    try {
        tn::NewTrigger t;
        t.match = NOTEPAD_KEYWORD;
        t.match_type = "any";
        t.once = true;
        t.show_as = show_as;
        t.message =
            std::string(nudge ? "Test nudge" : "Test notification") + ": you opened Notepad, so the trigger works.";
        arm(dev, t);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Arm for Notepad"), QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(nudge ? QStringLiteral("Nudge armed") : QStringLiteral("Notification armed"),
                   QStringLiteral("Open Notepad and you should get ") +
                       (nudge ? QStringLiteral("a nudge, the full card that dims the screen. ")
                              : QStringLiteral("a notification, the small card at the top of the screen. ")) +
                       QStringLiteral("It fires once."));
}

void arm_pin_trigger(DevTools& dev) {
    try {
        tn::NewTrigger t;
        t.match = "";
        t.message = PIN_MESSAGE;
        t.once = false;
        t.mode = "pin";
        t.description = PIN_DESCRIPTION;
        t.show_as = tn::NUDGE;
        arm(dev, t);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Pin trigger"), QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(QStringLiteral("Pin trigger armed"),
                   QStringLiteral("Open Notepad. Within ~10s Orvane runs a quick vision check to lock onto it (needs "
                                  "cloud screenshots ON). Once locked, switch to another window and you'll get the "
                                  "warning. No more vision checks after the lock."));
}

void arm_interval_trigger(DevTools& dev) {
    try {
        tn::NewTrigger t;
        t.match = NOTEPAD_KEYWORD;
        t.match_type = "any";
        t.every = 1;
        t.show_as = tn::NOTIFICATION;
        t.message = INTERVAL_MESSAGE;
        arm(dev, t);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Interval reminder"), QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(QStringLiteral("Interval reminder armed"),
                   QStringLiteral("Sit on Notepad and you'll get a notification after each full minute of "
                                  "accumulated Notepad time. Leaving pauses the clock; coming back resumes it. Clear "
                                  "it with 'Clear notifications and nudges on apps'."));
}

void clear_triggered_nudges(DevTools& dev) {
    const QString title = QStringLiteral("Notifications and nudges on apps");
    try {
        ConfigManager& config = config_of(dev);
        // Nothing of the buttons' is armed: nothing to ask about.
        if (tn::count_samples(config) > 0 &&
            !dev.window().ui().confirm(&dev.window(), ql(CLEAR_TITLE), ql(CLEAR_QUESTION), QStringLiteral("Remove"),
                                       QStringLiteral("Cancel"), false, true)) {
            dev.dev_result(title, QStringLiteral("Nothing has been changed."));
            return;
        }
        const int removed = tn::clear_samples(config);
        dev.dev_result(title, QStringLiteral("Cleared %1.").arg(removed));
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
    }
}

void start_wind_down_test(DevTools& dev) {
    const QString title = QStringLiteral("Wind-down");
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(title, kNoMonitor, true);
        return;
    }
    try {
        const int armed = monitor->start_wind_down(WIND_DOWN_TEST_MINUTES);
        dev.dev_result(QStringLiteral("Wind-down armed"),
                       QString::number(armed) +
                           QStringLiteral(" minute test budget. Stay active and the 'land the plane' capsule appears "
                                          "when it runs out (heads-up is skipped for budgets this small)."));
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
    }
}

void wind_down_status(DevTools& dev) {
    const QString title = QStringLiteral("Wind-down");
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(title, kNoMonitor, true);
        return;
    }
    try {
        const json st = monitor->wind_down_status();
        if (!st.value("active", false)) {
            dev.dev_result(title, QStringLiteral("No budget armed."));
            return;
        }
        dev.dev_result(QStringLiteral("Wind-down status"),
                       QStringLiteral("%1 of %2 min left (%3 snoozes available).")
                           .arg(whole(st.value("remaining_min", json(0))), whole(st.value("total_min", json(0))))
                           .arg(st.value("snoozes_left", 0)));
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
    }
}

void cancel_wind_down(DevTools& dev) {
    const QString title = QStringLiteral("Wind-down");
    try {
        if (MonitorThread* monitor = dev.window().monitor()) monitor->cancel_wind_down("dev button");
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(title, QStringLiteral("Cancelled (if one was armed)."));
}

void start_time_blocks_test(DevTools& dev) {
    const QString title = QStringLiteral("Time blocks");
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(title, kNoMonitor, true);
        return;
    }
    try {
        const int armed = monitor->start_time_blocks(test_day_plan());
        dev.dev_result(QStringLiteral("Day plan armed"),
                       QString::number(armed) +
                           QStringLiteral(" one-minute blocks. Watch for a hand-off capsule each minute; during 'Test "
                                          "break' drift nudges stand down; the finish capsule offers the wrap-up."));
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
    }
}

void time_blocks_status(DevTools& dev) {
    const QString title = QStringLiteral("Time blocks");
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(title, kNoMonitor, true);
        return;
    }
    try {
        const json st = monitor->time_blocks_status();
        if (!st.value("active", false)) {
            dev.dev_result(title, QStringLiteral("No plan running."));
            return;
        }
        QString line = QStringLiteral("Block %1/%2: %3 (%4 min left")
                           .arg(st.value("index", 0))
                           .arg(st.value("count", 0))
                           .arg(q(st.value("label", std::string())), whole(st.value("remaining_min", json(0))));
        if (st.value("is_break", false)) line += QStringLiteral(", break");
        const std::string next = st.value("next_label", std::string());
        line += next.empty() ? QStringLiteral("; last block") : QStringLiteral("; next: ") + q(next);
        line += QStringLiteral(").");
        dev.dev_result(QStringLiteral("Time blocks status"), line);
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
    }
}

void cancel_time_blocks(DevTools& dev) {
    const QString title = QStringLiteral("Time blocks");
    try {
        if (MonitorThread* monitor = dev.window().monitor()) monitor->cancel_time_blocks("dev button");
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(title, QStringLiteral("Cancelled (if one was running)."));
}

void fire_churn_nudge(DevTools& dev) {
    const QString title = QStringLiteral("Churn");
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(title, kNoMonitor, true);
        return;
    }
    try {
        // The monitor's own signal, past its threshold and its cooldown.
        emit monitor->churn_detected(CHURN_APPS, CHURN_MINUTES);
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(QStringLiteral("Churn nudge fired"),
                   QStringLiteral("The capsule should be up: Start the sprint begins a 15 minute co-work sprint; Turn "
                                  "this off flips churn_detection_enabled to False (re-enable in Settings)."));
}

void preview_admin_warning(DevTools& dev) {
    const QString title = QStringLiteral("Admin warning");
    try {
        dev.window().ui().alert(&dev.window(), ql(ADMIN_TITLE),
                                controls::plain_html(ql(ADMIN_TEXT) + QStringLiteral("\n\n") +
                                                     site_blocking_admin_reason() + QStringLiteral("\n\n") +
                                                     ql(ADMIN_PREVIEW_NOTE)));
    } catch (const std::exception& e) {
        dev.dev_result(title, QStringLiteral("Failed: ") + error_of(e), true);
        return;
    }
    dev.dev_result(title, QStringLiteral("Previewed the non-admin blocking popup. Real trigger: non-admin launch with "
                                         "blocking configured, ~35s in, once per install "
                                         "(state.admin_block_prompt_seen)."));
}

void test_sticky_overlay(DevTools& dev) {
    if (!handlers_attached(dev.window())) {
        dev.dev_toast(ql(NO_NUDGE_HANDLERS), true);
        return;
    }
    try {
        emit dev.window().manual_warning(ql(STICKY_MESSAGE), QStringLiteral("warn"), sticky_reason());
    } catch (...) {
        // The sticky sample says nothing when it cannot be shown.
    }
}

// --------------------------------------------------------------- state helpers

void bump_drift(DevTools& dev) {
    try {
        ConfigManager& config = config_of(dev);
        for (int i = 0; i < DRIFT_BUMP_NUDGES; ++i) firmness::record_nudge(config);
        const int level = firmness::drift_level(config);
        dev.dev_result(QStringLiteral("Drift bumped"),
                       QStringLiteral("Recorded a heavy drift day. drift_level = %1.\n\nNow set a Nudge personality "
                                      "or turn on progressive firmness (Settings, Companion, Nudges and blocking) and "
                                      "trigger a nudge.")
                           .arg(level));
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Drift bump"), error_of(e), true);
    }
}

void preview_enforce(DevTools& dev) {
    const QString title = QStringLiteral("Auto-enforce");
    dashboard::NudgePreviews* previews = previews_of(dev.window());
    if (!dev.window().monitor() || !previews) {
        dev.dev_result(title, QStringLiteral("No monitor available."), true);
        return;
    }
    try {
        previews->preview_enforce_countdown(ql(FAKE_APP), ql(FAKE_PROCESS), ql(ENFORCE_PREVIEW_MESSAGE));
    } catch (const std::exception& e) {
        dev.dev_result(title, error_of(e), true);
    }
}

void reset_enforce_reprieve(DevTools& dev) {
    const QString title = QStringLiteral("Auto-enforce");
    try {
        ConfigManager& config = config_of(dev);
        reprieve::reset(config);
        const int day = reprieve::per_day(config);
        const int task = reprieve::per_task(config);
        dev.dev_result(title, QStringLiteral("Allowance reset. Caps now: %1 a day, %2 per app per task (-1 means no "
                                             "cap).")
                                  .arg(day < 0 ? -1 : day)
                                  .arg(task <= 0 ? -1 : task));
    } catch (const std::exception& e) {
        dev.dev_result(title, error_of(e), true);
    }
}

}  // namespace orvane::gui::dev_tools
