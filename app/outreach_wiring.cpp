#include "outreach_wiring.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "core/caught.h"
#include "core/shell_services.h"
#include "gui/dashboard/dashboard.h"
#include "gui/dashboard/neighbours.h"
#include "gui/settings/privacy_settings.h"
#include "gui/startup_appearance/usage_ask.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/update/update_wiring.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

std::function<void(const std::string& event)> usage_counter(ConfigManager* config) {
    return [config](const std::string& event) {
        try {
            shell_services().track(event, config);
        } catch (...) {
            log_caught("a usage count");
        }
    };
}

void install_outreach(gui::dashboard::WindowHooks& hooks) {
    hooks.track_usage = [](Dashboard& w, const QString& event) {
        try {
            shell_services().track(event.toStdString(), w.config());
        } catch (...) {
            log_caught("a usage count");
        }
    };
    hooks.preview_sound = [](Dashboard&, const QString& sound) { gui::theme::sounds::preview(sound.toStdString()); };
    gui::update::install(hooks);
}

void arm_outreach(Dashboard& window, std::function<bool()> onboarded) {
    gui::update::arm_startup_check(window);
    gui::startup_appearance::UsageAsk ask;
    ask.window = &window;
    ask.config = window.config();
    ask.onboarded = std::move(onboarded);
    QPointer<Dashboard> win(&window);
    ask.track = [win](const QString& event) {
        if (win) win->hooks().track_usage(*win, event);
    };
    // The Privacy section's switch follows the Yes; its own handler would
    // count the opt-in a second time, so it hears nothing of it.
    ask.show_opt_in = [win](bool on) {
        if (!win) return;
        QCheckBox* box = win->privacy_settings()->controls().analytics;
        if (!box) return;
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    gui::startup_appearance::arm_usage_ask(ask);
}

}  // namespace orvane::app
