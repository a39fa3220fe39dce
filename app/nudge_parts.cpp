#include "nudge_parts.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <string>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/chat_engine.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/change_applier.h"
#include "core/slot_census.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/nudges/overlay/nudge_chat.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "outreach_wiring.h"
#include "program.h"
#include "wiring_census.h"

namespace orvane::app {

namespace {

// The shell's ways into the window for the handlers.
void fill_window_ways(gui::interventions::ShellHooks& shell, gui::dashboard::Dashboard* w) {
    // The hero card reads the break count from the day's state.
    shell.set_breaks_today = [w](int) { w->refresh_today(); };
    //     The nudge card's chat asks before anything that loosens a rule.
    shell.apply_ai_changes = [w](const json& changes) {
        w->dispatcher().apply_ai_changes(changes, change_sources::NUDGE_CARD);
    };
    shell.last_ai_apply_ok = [w] { return w->dispatcher().last_ai_apply_ok(); };
    shell.open_today = [w] {
        w->show_and_raise();
        for (const QString& label : w->tab_labels())
            if (label.contains(QStringLiteral("today"), Qt::CaseInsensitive)) {
                w->switch_to_tab(label);
                break;
            }
    };
    //     The calm-down suggestion's "Take a breath" opens the form.
    shell.wrap_up_the_day = [w] {
        if (auto* lb = gui::looking_back::looking_back_of(*w)) lb->wrap_up_the_day();
    };
    shell.open_calm_down_dialog = [w] {
        if (auto* calm = gui::cowork_flow::calm_down_of(*w)) calm->open_calm_down_dialog();
    };
}

}  // namespace

gui::interventions::Inputs intervention_inputs(ConfigManager& config, Stores& stores, MonitorThread& monitor,
                                               std::shared_ptr<drift::DriftJudge> drift,
                                               gui::dashboard::Dashboard& window,
                                               gui::learned_rules::LearnedRules* learned, const UsageTrack& track) {
    gui::interventions::Inputs in;
    in.config = &config;
    in.missions = stores.missions.get();
    in.profiles = stores.profiles.get();
    in.conversation = stores.conversation.get();
    in.ai = std::dynamic_pointer_cast<ai::AIEngine>(monitor.ai_ptr());
    in.window = &window;
    in.learned = learned;
    in.monitor = gui::interventions::monitor_ops(&monitor, [drift = std::move(drift)](double t) {
        if (drift) drift->set_last_enforce_at(t);
    });
    fill_window_ways(in.shell, &window);
    if (in.ai) {
        in.shell.open_chat = [engine = ai::chat_engine_of(in.ai)](gui::overlay::OverlayWindow* card) {
            gui::overlay::NudgeChat::enter(card, engine);
        };
    }
    in.shell.play = [cfg = &config](const QString& sound) { gui::theme::sounds::play(sound.toStdString(), cfg); };
    //     The automatic countdown and its close are counted (with consent).
    in.shell.track_usage = usage_counter(&config, track);
    //     The screen's guess that a task is finished is only ever a
    //     question: the pill at the top of the screen, one at a time.
    in.shell.ask_autocomplete = [](const QString& id, const QString& title, std::function<void()> confirm,
                                   std::function<void()> opt_out) {
        gui::autocomplete_confirm::ask(
            id, title, [confirm](const QString&) { confirm(); }, [opt_out](const QString&) { opt_out(); });
    };
    in.surfaces.make_card = gui::interventions::real_nudge_card;
    in.surfaces.make_self_care = gui::interventions::real_self_care;
    return in;
}

void connect_the_interventions(gui::interventions::Interventions& handlers, MonitorThread& monitor,
                               gui::dashboard::Dashboard& window) {
    handlers.connect_monitor(&monitor);
    if (auto* firing = gui::reminders::reminder_firing_of(window))
        firing->surfaces().card_held = [iv = QPointer<gui::interventions::Interventions>(&handlers)] {
            return iv && iv->card_held();
        };
    QObject::connect(&window, &gui::dashboard::Dashboard::manual_warning, &handlers,
                     [iv = &handlers](const QString& message, const QString& severity, const json& reason) {
                         iv->show_overlay(message, severity, reason);
                     });
}

gui::block_countdown::BlockCountdownDriver* start_block_driver(gui::controls::UiPorts& ui, ConfigManager& config,
                                                                Stores& stores, MonitorThread& monitor,
                                                                const monitor_steps::ProgramSteps& steps,
                                                                gui::interventions::Interventions* handlers,
                                                                gui::dashboard::Dashboard& window) {
    gui::block_countdown::DriverParts parts;
    if (handlers)
        parts.show_card = [handlers](const QString& message, const QString& severity, const json& reason) {
            handlers->show_overlay(message, severity, reason);
        };
    parts.kill = [m = &monitor](const std::string& target) {
        auto enforcer = m->enforcer_ptr();
        return enforcer ? enforcer->kill_app(target) : KillResult{};
    };
    wiring::note("block_countdown::DriverParts", parts);
    auto* driver = new gui::block_countdown::BlockCountdownDriver(steps.block_ctl, config, ui,
                                                                  gui::block_countdown::monitor_view(&monitor),
                                                                  std::move(parts), stores.missions.get(), &window);
    QObject::connect(&monitor, &MonitorThread::block_countdown, driver,
                     &gui::block_countdown::BlockCountdownDriver::on_countdown, Qt::QueuedConnection);
    if (handlers) handlers->set_close_now([driver](const std::string& key) { return driver->close_now(key); });
    if (auto engine = monitor.ai_ptr())
        engine->set_block_countdowns_provider([ctl = steps.block_ctl] { return ctl->prompt_block(); });
    driver->start();
    return driver;
}

void warm_the_nudge_card(gui::controls::UiPorts& ui, QObject& owner) {
    QTimer::singleShot(3000, &owner, [ui = &ui] {
        try {
            QElapsedTimer t;
            t.start();
            delete new gui::overlay::OverlayWindow(*ui, gui::overlay::CardInputs{.message = QStringLiteral(" ")});
            log::infof("Nudge card warmed in %sms", std::to_string(t.elapsed()));
        } catch (...) {
            log_caught("boot: nudge card warm-up");
        }
    });
}

}  // namespace orvane::app
