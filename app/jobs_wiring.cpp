#include "jobs_wiring.h"

#include <QCoreApplication>
#include <QPointer>
#include <stdexcept>

#include "ai/action_log.h"
#include "ai/ai_engine.h"
#include "ai/conversation_store.h"
#include "ai/local/llamacpp_provider.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "anywhere_wiring.h"
#include "core/caught.h"
#include "monitor/monitor_thread.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "core/handover.h"
#include "core/shutdown_bound.h"
#include "data/brain_dump_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "dictation/local_model.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/window/palette/window_keys.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/window/shell/tray.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "monitor/monitor_thread.h"
#include "monitor/privacy.h"
#include "monitor/window_monitor.h"

namespace orvane::app {

namespace {

// The engine's weekly requests over the stores they read and write.
class EngineWeekly final : public WeeklyEngine {
public:
    EngineWeekly(std::shared_ptr<ai::AIEngine> engine, ai::ProfileStore* profiles, MissionStore* missions,
                 std::shared_ptr<RhythmStore> rhythm)
        : engine_(std::move(engine)), profiles_(profiles), missions_(missions), rhythm_(std::move(rhythm)) {}
    std::optional<json> consolidate_memories() override {
        if (!profiles_) return std::nullopt;
        return engine_->consolidate_memories_now(*profiles_, missions_);
    }
    std::optional<json> adaptive_tuning(const std::function<void(const json&)>& apply) override {
        return engine_->run_adaptive_tuning_now(profiles_, missions_, apply);
    }
    std::optional<json> refresh_rhythm() override {
        if (!missions_ || !rhythm_) return std::nullopt;
        // A pass another caller runs now (a Refresh button) counts as this
        // week's: nothing is stamped, and the next run looks again.
        RhythmPass pass(rhythm_.get());
        if (!pass.held()) {
            log::info("Rhythm refresh skipped: a pass is already running");
            return std::nullopt;
        }
        return engine_->refresh_rhythm_now(*missions_, *rhythm_, profiles_);
    }

private:
    std::shared_ptr<ai::AIEngine> engine_;
    ai::ProfileStore* profiles_;
    MissionStore* missions_;
    std::shared_ptr<RhythmStore> rhythm_;
};

std::function<void(std::function<void()>)> hop_of(gui::dashboard::Dashboard* window) {
    QPointer<gui::dashboard::Dashboard> w(window);
    return [w](std::function<void()> fn) {
        // The GUI hop: a window that has gone by then drops the step.
        on_gui_while(w, std::move(fn));
    };
}

}  // namespace

std::unique_ptr<BackgroundJobs> make_background_jobs(const JobParts& p, QObject* owner) {
    wiring::note("JobParts", p);
    JobServices s;
    s.config = p.config;
    if (p.engine) s.engine = std::make_shared<EngineWeekly>(p.engine, p.profiles, p.missions, p.rhythm);
    s.run_on_main = hop_of(p.window);
    if (p.window)
        s.apply_changes = [w = QPointer<gui::dashboard::Dashboard>(p.window)](const json& changes) {
            if (w) w->dispatcher().apply_ai_changes(changes, "adaptive_tuning");
        };
    if (p.monitor) {
        MonitorThread* m = p.monitor;
        s.daily_summary = [m](const auto& blocked, const auto& moderated) {
            return m->stats().build_daily_summary(blocked, moderated);
        };
        s.weekly_summary = [m](const auto& blocked, const auto& moderated) {
            return m->stats().build_weekly_summary(blocked, moderated);
        };
    }
    s.balloon = p.balloon;
    s.spawn = thread_per_job();
    s.timers = qt_job_timers;
    if (p.speech_model) s.prewarm_whisper = [name = *p.speech_model] { dictation::prewarm_model(name); };
    bool local_llama = false;
    try {
        local_llama = p.config && settings::local_ai_enabled.get(*p.config) &&
                      to_lower_ascii(trim(settings::local_ai_backend.get(*p.config))) == "llamacpp";
    } catch (...) {
        local_llama = false;
    }
    if (p.engine && local_llama) {
        // Only the router's own embedded provider holds the model a prewarm
        // loads (the router is built here, on the GUI thread, only then).
        if (auto llama = std::dynamic_pointer_cast<ai::LlamaCppProvider>(p.engine->providers().lo_llamacpp()))
            s.prewarm_llm = [llama] { llama->prewarm(); };
    }
    wiring::note("JobServices", s);
    return std::make_unique<BackgroundJobs>(std::move(s), owner);
}

std::unique_ptr<CompanionJobs> make_companion_jobs(const JobParts& p, JobWorkers& workers, QObject* owner) {
    CompanionServices s;
    s.config = p.config;
    if (p.monitor) {
        MonitorThread* m = p.monitor;
        const ConfigManager* config = p.config;
        auto view = monitor::window_monitor_of(m);
        s.sensitive_in_front = [m, config] { return privacy::sensitive_in_front(*m, config); };
        s.current_app = [view] { return view->last_app(); };
        s.app_timers = [view] { return view->app_timers(); };
        s.running_apps = [view] { return view->visible_apps(); };
    }
    if (MissionStore* missions = p.missions) {
        s.top_distractions = [missions] {
            json rows = json::array();
            for (const DigestRow& r : missions->today_distraction_digest(4))
                rows.push_back({{"app", r.app}, {"off_task", r.off_task}, {"total", r.total}});
            return rows;
        };
        s.recurring_distractions = [missions] {
            json rows = json::array();
            for (const RecurringRow& r : missions->recurring_distractions())
                rows.push_back({{"app", r.app}, {"days", r.days}, {"off_task", r.off_task}});
            return rows;
        };
        s.today_mission = [missions] {
            const auto today = missions->today_mission();
            return today ? today->to_json() : json(nullptr);
        };
    }
    if (ai::ProposalFeedbackStore* feedback = p.offer_feedback)
        s.proposal_prefs = [feedback] { return feedback->prefs_hint(); };
    if (gui::chat::ChatWidget* chat = p.chat) {
        QPointer<gui::chat::ChatWidget> c(chat);
        s.update_context = [c](const json& ctx) {
            if (c) c->update_context(ctx);
        };
        s.show_chat = [c] {
            if (c) c->show_and_raise();
        };
        s.add_companion_bubble = [c](const QString& text) {
            if (c) c->add_bubble(text, false);
        };
        // The window judges whether to speak (a screen check on its worker).
        s.consider_check_in = [c](const json& ctx) {
            if (c) c->consider_check_in(ctx);
        };
    }
    if (p.engine) {
        ai::DayStores stores;
        stores.profiles = p.profiles;
        stores.missions = p.missions;
        stores.brain_dump = p.brain_dump;
        stores.conversation = p.conversation;
        stores.situation = p.situation;
        s.reflection_message = [engine = p.engine, stores] { return engine->generate_daily_reflection_message(stores); };
    }
    if (ai::ConversationStore* conversation = p.conversation)
        s.add_assistant_message = [conversation](const std::string& text) { conversation->add("assistant", text); };
    s.run_on_main = hop_of(p.window);
    wiring::note("CompanionServices", s);
    return std::make_unique<CompanionJobs>(std::move(s), workers, owner);
}

namespace {

// The tray's entries over the main window, the monitor and the start-up
// appearance; a child of the tray it answers.
class TrayActionsOfProgram final : public QObject, public gui::shell::TrayActions {
public:
    explicit TrayActionsOfProgram(const TrayParts& p)
        : config_(p.config), w_(p.window), pages_(p.day_pages), show_helm_(p.show_helm), stop_(p.stop_monitor) {}

    void show_and_raise() override {
        if (w_) w_->show_and_raise();
    }
    void show_helm() override {
        if (show_helm_) show_helm_();
    }
    void plan_today() override {
        if (pages_) pages_->plan_today();
        else if (w_) w_->show_and_raise();
    }
    void focus_brain_dump() override {
        if (w_) gui::palette::focus_brain_dump(*w_);
    }
    void dnd_minutes(int minutes) override { window().pause()._set_dnd_minutes(minutes); }
    void dnd_until_tomorrow() override { window().pause()._set_dnd_until_tomorrow(); }
    void dnd_indefinite() override { window().pause()._set_dnd_indefinite(); }
    void clear_dnd() override { window().pause()._clear_dnd(); }
    bool is_paused() override { return w_ && w_->_dnd_is_active(); }
    bool toggle_paused() override { return w_ && w_->toggle_monitoring_paused(); }
    void register_pause_listener(std::function<void(bool)> fn) override {
        if (w_) w_->register_pause_listener(std::move(fn));
    }
    //     A launch mode picked here shows in Settings at once, so its log-on
    //     switch writes that mode.
    void refresh_startup_mode_combo() override {
        if (!w_) return;
        if (auto* appearance = w_->appearance_settings()) appearance->refresh_startup_mode_combo();
    }
    void quit() override {
        // Named first, so the log and the next start tell a quit from the
        // tray from a crash, a kill or a log-off.
        run_marker().record_exit(exit_reason::TRAY_QUIT);
        try {
            if (stop_) stop_();
        } catch (...) {
            log_caught("tray quit: stop the monitor");
        }
        quit_the_program();
    }
    std::string save_mode(const std::string& mode) override {
        return config_ ? gui::startup_appearance::save_mode(*config_, json(mode)) : mode;
    }
    std::string saved_mode() override { return gui::startup_appearance::saved_mode(config_); }

private:
    gui::dashboard::Dashboard& window() {
        if (!w_) throw std::runtime_error("no main window");
        return *w_;
    }

    ConfigManager* const config_;
    const QPointer<gui::dashboard::Dashboard> w_;
    const QPointer<gui::day_page::DayPages> pages_;
    const std::function<void()> show_helm_;
    const std::function<void()> stop_;
};

}  // namespace

std::unique_ptr<gui::shell::Tray> make_tray(const TrayParts& p) {
    wiring::note("TrayParts", p);
    auto* actions = new TrayActionsOfProgram(p);
    //     A child of the application object, where the balloons' surfaces
    //     find it (gui::shell::tray_available).
    auto tray = std::make_unique<gui::shell::Tray>(*actions, QCoreApplication::instance());
    actions->setParent(tray.get());
    tray->show();
    if (p.window) {
        QPointer<gui::shell::Tray> t(tray.get());
        p.window->set_tray([t](const QString& title, const QString& text, int ms) {
            if (t) t->balloon(title, text, ms);
        });
    }
    if (p.day_pages) {
        p.day_pages->set_tray(tray->icon());
        // An icon made once a tray appeared after the start.
        QPointer<gui::day_page::DayPages> pages(p.day_pages);
        QObject::connect(tray.get(), &gui::shell::Tray::icon_made, p.day_pages, [pages](QSystemTrayIcon* icon) {
            if (pages) pages->set_tray(icon);
        });
    }
    return tray;
}

std::unique_ptr<gui::shell::Tray> start_tray(ConfigManager& config, gui::dashboard::Dashboard& window,
                                             MonitorThread& monitor) {
    try {
        return make_tray({.config = &config,
                          .window = &window,
                          .day_pages = gui::day_page::day_pages_of(window),
                          .show_helm = helm_member(&window),
                          .stop_monitor = [m = &monitor] {
                              ShutdownBound bound("the activity monitor", std::chrono::seconds(5), 0);
                              m->stop(true);
                          }});
    } catch (const std::exception& e) {
        log::warningf("tray icon failed to start: %s", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace orvane::app
