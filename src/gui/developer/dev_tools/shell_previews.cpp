#include "gui/developer/dev_tools/shell_previews.h"

#include <QPointer>
#include <QStringList>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/window/help/tab_help.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/window/tour/tour.h"
#include "monitor/monitor_thread.h"
#include "oslayer/os.h"

namespace orvane::gui::dev_tools {

ShellPreviews::ShellPreviews(DevTools& dev) : QObject(&dev), dev_(dev) {}

void ShellPreviews::rerun_tour() {
    dashboard::Dashboard& w = dev_.window();
    // Never two tours at once, however fast the presses come.
    if (tour::TourChipController* running = tour::tour_of(w)) {
        try {
            running->stop_tour();
        } catch (...) {
        }
        running->setObjectName(QString());
        running->deleteLater();
    }
    try {
        for (const QString& label : w.tab_labels())
            if (label.contains(QStringLiteral("today"), Qt::CaseInsensitive)) {
                w.switch_to_tab(label);
                break;
            }
        QPointer<dashboard::Dashboard> window(&w);
        w.ui().single_shot(TOUR_RESTART_MS, this, [window] {
            if (!window) return;
            try {
                window->start_dashboard_tour();
            } catch (const std::exception& e) {
                log::infof("dev tour restart failed: %s", std::string(e.what()));
            }
        });
        dev_.dev_toast(q("Restarting tour\u2026"));
    } catch (const std::exception& e) {
        dev_.dev_result(q("Rerun Tour"), q("failed: ") + q(e.what()), true);
    }
}

void ShellPreviews::preview_capsule() {
    surfaces::CapsuleOptions o;
    o.accent = q(CAPSULE_SAMPLE_ACCENT);
    o.action_label = q("View");
    QPointer<dashboard::Dashboard> window(&dev_.window());
    o.on_action = [window] {
        if (window) window->show_and_raise();
    };
    o.duration_ms = CAPSULE_PREVIEW_MS;
    if (!dev_.window().ui().capsule(q(CAPSULE_SAMPLE), o))
        dev_.dev_result(q("Capsule"), q("failed: the capsule could not be drawn"), true);
}

void ShellPreviews::preview_capsule_every_monitor() {
    const QString title = q("Notification on every monitor");
    try {
        const int count = surfaces::monitor_count();
        if (count < 2) {
            dev_.dev_result(title, q("There is only one monitor connected, so there is nothing to copy to. With one "
                                     "monitor the setting changes nothing and a notification shows exactly as it "
                                     "always has."));
            return;
        }
        surfaces::CapsuleOptions o;
        o.action_label = q("Got it");
        o.duration_ms = EVERY_MONITOR_MS;
        const QString text = q("Sample notification, on each of your ") + QString::number(count) +
                             q(" monitors. Got it, or the close button, on any copy closes them all.");
        if (!dev_.window().ui().capsule_on_every_monitor(text, o))
            dev_.dev_result(title, q("The capsule could not be drawn."), true);
    } catch (const std::exception& e) {
        dev_.dev_result(title, q("failed: ") + q(e.what()), true);
    }
}

void ShellPreviews::start_tab_tour() {
    if (dev_.window().tab_help_order().isEmpty()) {
        dev_.dev_toast(q("This window has no page help, so there is no tour to start."));
        return;
    }
    // Every page's help unread again, then the tour from the first page.
    try {
        help::tab_help_of(dev_.window()).reset_read_state();
        // The first page's help follows a moment later.
        dev_.dev_toast(q("Starting the tab tour\u2026"));
    } catch (const std::exception& e) {
        log::infof("dev tab tour reset failed: %s", std::string(e.what()));
    }
}

void ShellPreviews::show_tray_notice() {
    dashboard::Dashboard& w = dev_.window();
    ConfigManager* config = w.config();
    if (config) {
        try {
            settings::tray_notice_shown.set(*config, false);
        } catch (...) {
        }
    }
    // Without a tray icon nothing shows and the flag stays cleared.
    if (!w.tray() || !config) {
        dev_.dev_toast(q("No tray icon on this window, so the notice cannot show."));
        return;
    }
    try {
        w.tray()(q(dashboard::kTrayNoticeTitle), q(dashboard::kTrayNoticeText), dashboard::kTrayNoticeMs);
        settings::tray_notice_shown.set(*config, true);
    } catch (const std::exception& e) {
        log::infof("dev tray notice failed: %s", std::string(e.what()));
    }
}

void ShellPreviews::dnd_one_minute() { dev_.window().pause()._set_dnd_minutes(1); }

void ShellPreviews::check_fullscreen() {
    const QString title = q("Fullscreen check");
    try {
        std::string name = "(unknown)";
        std::uint64_t window = 0;
        if (os::WindowStack* stack = os::platform().window_stack) {
            window = stack->foreground();
            if (window) {
                if (const auto pid = stack->pid(window))
                    if (const auto n = stack->process_name(*pid); n && !n->empty()) name = *n;
            }
        }
        const bool full = window != 0 && MonitorThread::is_foreground_fullscreen(window);
        QStringList only;
        if (ConfigManager* config = dev_.window().config()) {
            const json list = settings::apps_fullscreen_only.get(*config);
            if (list.is_array())
                for (const json& e : list)
                    if (e.is_string() && !e.get<std::string>().empty()) only << q(e.get<std::string>());
        }
        dev_.dev_result(title, q("Foreground app: ") + q(name) + q("\nFullscreen right now: ") +
                                   (full ? q("YES") : q("no (windowed/maximized)")) +
                                   q("\n\nOnly-flag-when-fullscreen list: ") +
                                   (only.isEmpty() ? q("(empty)") : only.join(q(", "))));
    } catch (const std::exception& e) {
        dev_.dev_result(title, q(e.what()), true);
    }
}

void ShellPreviews::check_fullscreen_delayed() {
    dashboard::Dashboard& w = dev_.window();
    controls::UiPorts& ui = w.ui();
    QPointer<dashboard::Dashboard> window(&w);
    ui.toast(window, q("info"), q("Switch to your fullscreen app now \u2014 checking in 4s\u2026"));
    ui.single_shot(FULLSCREEN_CHECK_MS, this, [window] {
        try {
            const bool full = MonitorThread::is_foreground_fullscreen();
            const QString verdict = full ? q("True") : q("False");
            log::info("dev fullscreen check: fullscreen=" + verdict.toStdString());
            if (window) window->ui().toast(window, q("info"), q("Fullscreen detected: ") + verdict);
        } catch (...) {
        }
    });
}

}  // namespace orvane::gui::dev_tools
