#include "dictation_wiring.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "dictation/cloud_fallback.h"
#include "dictation/insert_text.h"
#include "dictation/speech_worker.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/dictionary_window.h"
#include "gui/anywhere/dictation/history_popup.h"
#include "gui/anywhere/dictation/mic_services.h"
#include "gui/anywhere/dictation/window_handles.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "monitor/monitor_thread.h"

namespace orvane::app {

bool run_on_gui_thread(std::function<void()> fn) {
    try {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || !fn) return false;
        return queue_on(app, [fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
            }
        });
    } catch (...) {
        return false;
    }
}

dictation::NoticeSink fallback_notices(gui::controls::UiPorts& ui, QObject& window) {
    //     Made on the GUI thread; the recording's thread only copies the
    //     guard, and it is read back on the GUI thread, where the window goes.
    return [ui = &ui, live = QPointer<QObject>(&window)](const std::string& message, const std::string& accent,
                                                        int duration_ms) {
        return run_on_gui_thread([ui, live, text = QString::fromStdString(message),
                                  accent = QString::fromStdString(accent), duration_ms] {
            if (!live) return;
            gui::surfaces::CapsuleOptions options;
            options.accent = accent;
            options.duration_ms = duration_ms;
            ui->capsule(text, options);
        });
    };
}

std::unique_ptr<gui::dictation::DictationAnywhere> make_dictation_anywhere(gui::dashboard::Dashboard& window,
                                                                           ConfigManager* config,
                                                                           ShellServices& shell) {
    using gui::dictation::DictationAnywhere;
    gui::dictation::DictationServices services;
    services.config = config;
    services.speech = window.speech();
    services.track = [track = shell.track, config](const std::string& event) {
        if (track) track(event, config);
    };
    services.run_on_main = [live = QPointer<gui::dashboard::Dashboard>(&window)](std::function<void()> fn) {
        on_gui_while(live, std::move(fn));
    };
    services.engine = [w = &window]() -> std::shared_ptr<ai::CaptureEngine> {
        if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w->get_ai())) return ai::capture_engine_of(engine);
        return nullptr;
    };
    services.make_worker = gui::dictation::program_speech_worker;
    //     The privacy test's window in front is the monitor's, read at each
    //     start: the window is lent the monitor after this controller is made.
    services.active_context = [w = &window]() -> std::optional<std::pair<std::string, std::string>> {
        MonitorThread* monitor = w->monitor();
        if (!monitor) return std::nullopt;
        const auto context = monitor->get_active_context();
        if (!context) return std::nullopt;
        return std::make_pair(context->app, context->window_title);
    };
    services.insert = dictation::insert_text;
    services.pill_made = [w = &window](gui::dictation::DictationIndicator* pill) {
        gui::dictation::DictationHandles::of(w)->indicator = pill;
    };
    //     The pill's, the typing pill's and the no-field card's history
    //     opener is the program's own: the Rera goes away before the
    //     history opens (the flows are made after this controller).
    QPointer<gui::dashboard::Dashboard> win(&window);
    services.open_history = [win, ui = &window.ui(), history = services.speech.history] {
        auto* flows =
            win ? win->findChild<gui::anywhere_flows::AnywhereFlows*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (flows) flows->show_dictation_history();
        else if (!gui::dictation::show_dictation_history(*ui, history))
            log::info("dictation: no dictation history to show");
    };
    //     "My words..." over the main window.
    services.open_dictionary = [win, ui = &window.ui(), dictionary = services.speech.dictionary] {
        std::unique_ptr<gui::dictation::DictationDictionaryDialog> done(
            gui::dictation::open_dictation_dictionary(*ui, win.data(), dictionary));
        if (!done) log::info("dictation: no dictation dictionary to show");
    };
    wiring::note("DictationServices", services);
    auto controller = std::make_unique<DictationAnywhere>(window.ui(), std::move(services));
    QPointer<DictationAnywhere> c = controller.get();
    DictationCallbacks& callbacks = shell.dictation;
    callbacks.is_active = [c] { return c && c->is_active(); };
    callbacks.start = [c] {
        if (c) c->start_dictation();
    };
    callbacks.stop = [c] {
        if (c) c->confirm_dictation();
    };
    callbacks.cancel = [c] {
        if (c) c->cancel_dictation();
    };
    callbacks.toggle = [c] {
        if (c) c->toggle_dictation();
    };
    gui::dictation::DictationHandles* handles = gui::dictation::DictationHandles::of(&window);
    handles->toggle = callbacks.toggle;
    wiring::note("DictationHandles", *handles);
    return controller;
}

std::unique_ptr<gui::shortcuts::TapOrHold> make_dictation_key(const ShellServices& shell) {
    const DictationCallbacks& dictation = shell.dictation;
    return std::make_unique<gui::shortcuts::TapOrHold>(
        gui::shortcuts::TapOrHold::Callbacks{.is_active = dictation.is_active,
                                             .start = dictation.start,
                                             .stop = dictation.stop,
                                             .cancel = dictation.cancel});
}

void attach_dictation_key(gui::dictation::DictationAnywhere& dictation, gui::shortcuts::TapOrHold& key,
                          gui::dashboard::Dashboard& window, ConfigManager* config) {
    QPointer<gui::dictation::DictationAnywhere> c = &dictation;
    key.add_listener(gui::dictation::hands_free_listener(
        [c]() -> gui::dictation::DictationIndicator* { return c ? c->active_pill() : nullptr; }, config));
    gui::dictation::DictationHandles::of(&window)->gesture = &key;
}

}  // namespace orvane::app
