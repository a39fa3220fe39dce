#include "clock_wiring.h"

#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "data/timers.h"
#include "gui/clock_panel/clock_panel.h"
#include "gui/dashboard/dashboard.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

gui::dashboard::PageBuilder clock_page(ConfigManager* config, ClockEngine* engine, TimerStore* store) {
    return [config, engine, store](Dashboard& window) -> QWidget* {
        try {
            QPointer<Dashboard> w(&window);
            gui::clock_panel::ClockWindow hooks;
            hooks.timer_changed_locally = [w] {
                if (w) w->on_timer_changed_locally();
            };
            hooks.open_clock_tab = [w](const QString& page) { return w && w->open_clock_tab(page); };
            auto* panel = new gui::clock_panel::ClockPanel(config, engine, nullptr, store, std::move(hooks));
            QPointer<gui::clock_panel::ClockPanel> shown(panel);
            window.hooks().show_clock_page = [shown](Dashboard&, const QString& page) {
                return shown && shown->show_page(page);
            };
            return panel;
        } catch (const std::exception& e) {
            log::warningf("Clock tab build failed: %s", e.what());
            return nullptr;
        }
    };
}

}  // namespace orvane::app
