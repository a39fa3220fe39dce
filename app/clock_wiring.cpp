#include "clock_wiring.h"

#include <QBoxLayout>
#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "data/timers.h"
#include "gui/clock_panel/clock_panel.h"
#include "gui/dashboard/dashboard.h"
#include "gui/timer_pill/timer_pill.h"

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

gui::timer_pill::TimerPill* install_timer_pill(Dashboard& window, TimerStore* store) {
    if (!store) return nullptr;
    try {
        QWidget* header = window.app_header();
        auto* pill = new gui::timer_pill::TimerPill(store, header);
        QPointer<Dashboard> w(&window);
        pill->open_clock_tab = [w](const QString& page) {
            if (w) w->open_clock_tab(page);
        };
        pill->open_phone_card = [w] {
            if (w) w->open_phone_app_card();
        };
        QObject::connect(pill, &gui::timer_pill::TimerPill::changed_locally, &window,
                         [w] {
                             if (w) w->on_timer_changed_locally();
                         });
        QObject::connect(pill, &gui::timer_pill::TimerPill::timer_finished, &window, [w](const json& timer) {
            if (w) w->on_timer_finished(timer);
        });
        if (header) {
            if (auto* row = qobject_cast<QBoxLayout*>(header->layout())) row->addWidget(pill, 0, Qt::AlignVCenter);
            pill->show();
        }
        return pill;
    } catch (const std::exception& e) {
        log::warningf("Timer pill not built: %s", e.what());
        return nullptr;
    }
}

}  // namespace orvane::app
