#include "gui/day/startup_appearance/startup_appearance.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <typeinfo>

#include "core/autostart.h"
#include "core/config_manager.h"
#include "core/launch_mode.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/notices.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::startup_appearance {

namespace {

std::string kind_of(const std::exception& e) { return typeid(e).name(); }

void hello(const std::string& mode, const Surfaces& s, const DayStart& day, int attempt, std::string* outcome);

// Falls back from a hello: the balloon at a start, nothing on a new day.
std::string fall_back(const Surfaces& s, const DayStart& day) {
    if (!day.started) return "quiet";
    tray_notice(s);
    return "tray";
}

void hello(const std::string& mode, const Surfaces& s, const DayStart& day, int attempt, std::string* outcome) {
    auto say = [&](std::string w) {
        if (outcome) *outcome = std::move(w);
    };
    if (foreground_is_fullscreen(s)) {
        if (attempt < FULLSCREEN_MAX_RETRIES) {
            try {
                auto retry = [mode, s, day, attempt] { hello(mode, s, day, attempt + 1, nullptr); };
                if (s.ui) s.ui->single_shot(FULLSCREEN_RETRY_MS, s.window.data(), retry);
                say("hello-waiting");
                return;
            } catch (const std::exception& e) {
                log::infof("startup hello: could not wait for fullscreen: %s", kind_of(e));
            }
        }
        say(fall_back(s, day));
        return;
    }
    surfaces::CapsuleOptions o;
    o.icon = QString();
    o.action_label = QString::fromLatin1(HELLO_ACTION);
    o.on_action = day.on_open;
    o.duration_ms = HELLO_DURATION_MS;
    const QString text = QString::fromLatin1(day.started ? HELLO_TEXT : NEW_DAY_TEXT);
    surfaces::DesktopCapsule* capsule = nullptr;
    try {
        capsule = s.ui ? s.ui->capsule(text, o) : nullptr;
    } catch (const std::exception& e) {
        log::infof("startup hello: capsule failed: %s", kind_of(e));
        capsule = nullptr;
    }
    say(capsule ? std::string("hello") : fall_back(s, day));
}

}  // namespace

const std::vector<std::string>& mode_order() { return launch::modes(); }

QString label_for(const std::string& mode) {
    if (mode == launch::MODE_HELLO) return QStringLiteral("Say hello at the top of my screen");
    if (mode == launch::MODE_TRAY) return QStringLiteral("Wait quietly in the tray");
    return QStringLiteral("Open the Orvane window");
}

std::string saved_mode(const ConfigManager* config) {
    if (!config) return launch::DEFAULT_MODE;
    try {
        return launch::normalize_mode(json(settings::startup_appearance.get(*config)));
    } catch (...) {
        return launch::DEFAULT_MODE;
    }
}

std::string save_mode(ConfigManager& config, const json& mode_in, const SetEntryMode& set_entry_mode) {
    const std::string mode = launch::normalize_mode(mode_in);
    settings::startup_appearance.set(config, mode);
    bool logon = true;
    try {
        logon = settings::start_on_windows_login.get(config);
    } catch (...) {
        logon = true;
    }
    if (logon) {
        try {
            const bool written = set_entry_mode ? set_entry_mode(mode) : autostart::set_mode(mode);
            if (!written) log::warningf("startup mode: could not update the Run entry: %s", "the entry was not written");
        } catch (const std::exception& e) {
            log::warningf("startup mode: could not update the Run entry: %s", kind_of(e));
        }
    }
    return mode;
}

bool save_start_at_logon(ConfigManager& config, bool on, const SetEnabled& set_enabled) {
    settings::start_on_windows_login.set(config, on);
    try {
        const std::string mode = saved_mode(&config);
        const bool done = set_enabled ? set_enabled(on, mode) : autostart::set_enabled(on, std::nullopt, mode);
        if (!done) log::warningf("autostart toggle failed: %s", "the entry was not written");
        return done;
    } catch (const std::exception& e) {
        log::warningf("autostart toggle failed: %s", kind_of(e));
        return false;
    }
}

bool should_show_splash(const std::vector<std::string>& args, const json& settings) {
    if (settings.is_object()) {
        auto it = settings.find(SPLASH_SETTING_KEY);
        if (it != settings.end() && !it->is_null()) {
            const json& v = *it;
            if (v.is_boolean()) return v.get<bool>();
            if (v.is_number()) return v.get<double>() != 0.0;
            if (v.is_string()) return !v.get<std::string>().empty();
            return !v.empty();
        }
    }
    return !launch::is_logon_launch(args);
}

bool foreground_is_fullscreen(const Surfaces& s) {
    try {
        return s.foreground_fullscreen && s.foreground_fullscreen();
    } catch (...) {
        return false;
    }
}

bool monitor_foreground_fullscreen() {
    try {
        return MonitorThread::is_foreground_fullscreen();
    } catch (...) {
        return false;
    }
}

bool show_without_taking_focus(const Surfaces& s) {
    QWidget* w = s.window;
    if (!w) return false;
    const bool behind = foreground_is_fullscreen(s);
    const bool first_show = !w->isVisible();
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    try {
        w->show();
        if (!behind) w->raise();
    } catch (...) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, had);
        throw;
    }
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
    if (s.after_show) {
        try {
            s.after_show(first_show);
        } catch (const std::exception& e) {
            log::infof("startup: post-show work skipped: %s", kind_of(e));
        }
    }
    log::infof("Logon start (window): shown without focus, behind_fullscreen=%s", behind ? "True" : "False");
    return true;
}

bool surface_dashboard(const std::string& mode, const Surfaces& s, bool from_logon) {
    if (launch::normalize_mode(json(mode)) != launch::MODE_WINDOW) return false;
    try {
        if (from_logon) return show_without_taking_focus(s);
        if (s.show_and_raise) {
            s.show_and_raise();
            return true;
        }
        if (!s.window) return false;
        s.window->show();
        s.window->raise();
        s.window->activateWindow();
        return true;
    } catch (const std::exception& e) {
        log::warningf("startup: could not show the window: %s", kind_of(e));
        return false;
    }
}

std::string announce(const std::string& mode, const Surfaces& s, const DayStart& day) {
    if (mode == launch::MODE_HELLO) {
        std::string outcome;
        hello(mode, s, day, 0, &outcome);
        return outcome;
    }
    if (mode == launch::MODE_TRAY) return fall_back(s, day);
    return "window";
}

std::string begin_day(const json& mode_in, const Surfaces& s, const DayStart& day) {
    const std::string mode = launch::normalize_mode(mode_in);
    bool needs = false;
    if (day.needs_starting) {
        needs = *day.needs_starting;
    } else if (s.day_needs_starting) {
        try {
            needs = s.day_needs_starting();
        } catch (...) {
            needs = false;
        }
    }
    std::string outcome;
    bool opened = false;
    if (mode == launch::MODE_WINDOW) {
        if (needs && s.open_morning) {
            try {
                s.open_morning();
                opened = true;
            } catch (const std::exception& e) {
                log::infof("day begins: Start your day could not open (%s); Today instead", kind_of(e));
            }
        }
        const bool shown = surface_dashboard(mode, s, day.from_logon);
        outcome = shown ? (opened ? "window, Start your day" : "window") : "window not shown";
    } else {
        outcome = needs || day.started ? announce(mode, s, day) : "nothing to say";
    }
    const bool waits = needs && !opened;
    if (s.morning_waits) {
        try {
            s.morning_waits(waits);
        } catch (const std::exception& e) {
            log::infof("day begins: could not note the waiting morning (%s)", kind_of(e));
        }
    }
    log::infof("Day begins (%s, %s): %s%s", mode, day.started ? "start" : "new day while running", outcome,
               waits ? ", morning waits for the window" : "");
    return outcome;
}

void tray_notice(const Surfaces& s) {
    if (!s.tray) return;
    try {
        surfaces::show_notice(QString::fromLatin1(TRAY_TITLE), QString::fromLatin1(TRAY_BODY), TRAY_NOTICE_MS);
    } catch (const std::exception& e) {
        log::infof("startup: tray notice skipped: %s", kind_of(e));
    }
}

}  // namespace orvane::gui::startup_appearance
