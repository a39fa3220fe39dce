#include "companion_wiring.h"

#include <QDialog>
#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/change_applier.h"
#include "gui/companion_chat/companion/adaptive_review.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/friction_prompt.h"
#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/monitor_thread.h"

namespace orvane::app {


void undo_activity_changes(gui::dashboard::Dashboard& window, const json& changes) {
    if (gui::dashboard::PlanningLink* side = window.planning()) {
        side->undo_activity_changes(changes);
        return;
    }
    // Without a planning side there is no plan undo to take out.
    window.dispatcher().apply_ai_changes(changes, change_sources::ACTIVITY_UNDO);
}

void open_companion_activity(gui::dashboard::Dashboard& window) {
    namespace ca = gui::companion_activity;
    ai::AIActionLog* log = window.stores().ai_actions_log;
    gui::controls::UiPorts& ui = window.ui();
    if (!log) {
        ui.toast(&window, QStringLiteral("info"), QString::fromLatin1(ca::kNotAvailable));
        return;
    }
    QPointer<gui::dashboard::Dashboard> w(&window);
    ca::CompanionActivityDialog* dialog = nullptr;
    try {
        dialog = new ca::CompanionActivityDialog(ui, log, &window, [w](const json& changes) {
            if (w) undo_activity_changes(*w, changes);
        });
    } catch (const std::exception&) {
        log_caught("companion activity: open");
        ui.toast(&window, QStringLiteral("error"), QString::fromLatin1(ca::kCouldNotOpen));
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ui.run_dialog(*dialog);
}

void open_adaptive_review(gui::dashboard::Dashboard& window) {
    gui::companion::ReviewServices s;
    s.config = window.config();
    s.parent = &window;
    QPointer<gui::dashboard::Dashboard> w(&window);
    s.apply = [w](const json& changes) {
        if (w) w->dispatcher().apply_ai_changes(changes, change_sources::ADAPTIVE_REVIEW);
    };
    gui::companion::open_adaptive_review(window.ui(), s);
}

gui::companion::FrictionPrompt* wire_friction_prompt(gui::dashboard::Dashboard& window, MonitorThread* monitor) {
    auto* prompt = gui::companion::FrictionPrompt::of(&window);
    if (!prompt)
        prompt = new gui::companion::FrictionPrompt(window.ui(), window.config(), window.stores().mission_store, &window);
    if (monitor)
        QObject::connect(monitor, &MonitorThread::prompt_friction, prompt,
                         [prompt](const QString& app) { prompt->show_friction_prompt(app); }, Qt::QueuedConnection);
    return prompt;
}

}  // namespace orvane::app
