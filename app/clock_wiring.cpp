#include "clock_wiring.h"

#include <QPointer>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "core/caught.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/timers.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/calendar_clock/reminders/reminders_page.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

namespace {

// What the window asks of its Clock page: the panel's sub-page by name.  A
// child of the panel, so it goes with it.
class ClockPanelForWindow : public QObject, public gui::dashboard::ClockLink {
public:
    explicit ClockPanelForWindow(gui::clock_panel::ClockPanel& panel) : QObject(&panel), panel_(panel) {}
    bool show_page(const QString& page) override { return panel_.show_page(page); }

private:
    gui::clock_panel::ClockPanel& panel_;
};

// The Reminders page standing alone as the Clock page has that one page.
class RemindersAloneForWindow : public QObject, public gui::dashboard::ClockLink {
public:
    explicit RemindersAloneForWindow(QWidget& reminders) : QObject(&reminders) {}
    bool show_page(const QString& page) override {
        return page.trimmed().compare(QStringLiteral("reminders"), Qt::CaseInsensitive) == 0;
    }
};

}  // namespace

QWidget* make_reminders_tab(Dashboard& window, ConfigManager* config) {
    QPointer<Dashboard> w(&window);
    gui::reminders::RemindersWindow hooks;
    hooks.push_undo = [w](const QString& label, std::function<void()> undo, std::function<void()> redo,
                          const QString& toast) {
        if (w) w->push_undo(label, std::move(undo), std::move(redo), toast);
    };
    wiring::note("RemindersWindow", hooks);
    return new gui::reminders::RemindersPage(window.ui(), config, window.stores().reminder_store, std::move(hooks));
}

gui::dashboard::PageBuilder clock_page(ConfigManager* config, ClockEngine* engine, TimerStore* store,
                                       bool fail_panel) {
    return [config, engine, store, fail_panel](Dashboard& window) -> QWidget* {
        QWidget* reminders = nullptr;
        try {
            reminders = make_reminders_tab(window, config);
        } catch (const std::exception& e) {
            log::warningf("Reminders page build failed: %s", std::string(typeid(e).name()));
        }
        QPointer<QWidget> page(reminders);
        try {
            QPointer<Dashboard> w(&window);
            gui::clock_panel::ClockWindow hooks;
            hooks.timer_changed_locally = [w] {
                if (w) w->on_timer_changed_locally();
            };
            hooks.open_clock_tab = [w](const QString& page) { return w && w->open_clock_tab(page); };
            wiring::note("ClockWindow", hooks);
            if (fail_panel) throw std::runtime_error("clock panel");
            auto* panel = new gui::clock_panel::ClockPanel(window.ui(), config, engine, reminders, store, std::move(hooks));
            auto* link = new ClockPanelForWindow(*panel);
            window.attach_clock(*link, *link);
            return panel;
        } catch (const std::exception& e) {
            log::warningf("Clock tab build failed: %s", std::string(typeid(e).name()));
            // The Reminders page alone stands as the Clock tab (made again
            // when the failed panel took it down with it).
            if (!page) {
                try {
                    page = make_reminders_tab(window, config);
                } catch (...) {
                    log_caught("Reminders page");
                }
            }
            reminders = page;
            if (reminders) {
                auto* link = new RemindersAloneForWindow(*reminders);
                window.attach_clock(*link, *link);
            }
            return reminders;
        }
    };
}

}  // namespace orvane::app
