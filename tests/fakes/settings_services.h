// The Settings page's services for a test or a screenshot program: every
// slot the page always uses, doing what the program's would in a window of
// its own (the accent colours and the motion switch over the configuration,
// the application stylesheet for a theme) or nothing where a window is
// needed (no tab to switch to, no notes beside the settings).  A test sets
// over it what it watches.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>

#include "core/autostart.h"
#include "core/handover.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

namespace orvane::test {

inline gui::settings_page::SettingsServices settings_services(ConfigManager& config) {
    namespace theme = gui::theme;
    gui::settings_page::SettingsServices s;
    ConfigManager* c = &config;
    s.core.config = c;
    s.core.is_dev_mode = [c] { return autostart::is_dev_mode(c); };
    s.foundation.apply_accents = [c] { theme::palettes::apply(c); };
    s.foundation.apply_motion = [c] { theme::motion::set_reduce_motion(theme::look::reduce_motion(c)); };
    s.shell.switch_to_tab = [](const QString&) { return false; };
    s.shell.apply_theme = [c](const QString&) { theme::stylesheets::compose_app_stylesheet(c); };
    // From a worker the callable waits for the GUI thread's next turn.
    s.shell.run_on_main = [](std::function<void()> fn) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) fn();
        else queue_on(app, std::move(fn));
    };
    s.hooks.poll_notes = [] {};
    s.hooks.setting_conflict_slot = [](const QStringList&) -> QWidget* {
        // Nobody paints notes: an empty holder that never shows.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("settingConflictNote"));
        holder->hide();
        return holder;
    };
    s.hooks.register_setting_target = [](const QString&, QWidget*) {};
    s.hooks.refresh_accent_swatches = [] {};
    return s;
}

// The Appearance section's window with only what it always needs: signed
// out, the personal key in the configuration, and a key check that never
// answers (a test that reads the verdict sets its own).
inline gui::settings_page::AppearanceWindow appearance_window(ConfigManager& config) {
    gui::settings_page::AppearanceWindow w;
    w.signed_in = [] { return false; };
    w.set_api_key = [c = &config](const std::string& key) { c->set_api_key(key); };
    w.check_api_key = [](const std::string&, std::function<void(int)>) {};
    return w;
}

}  // namespace orvane::test
