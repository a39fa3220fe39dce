// The window's side of AI MODE, the offline speech model's handler and
// DIAGNOSTICS: what the controller may reach of the window, and the two
// readings other areas ask the window for.
#include <QPointer>
#include <exception>

#include "ai/ai_engine.h"
#include "core/caught.h"
#include "core/settings.h"
#include "core/handover.h"
#include "data/mission_store.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

settings_page::AiModeDiagnostics* Dashboard::ai_mode() {
    if (ai_mode_) return ai_mode_;
    settings_page::AiModeWindow w = settings_page::ai_mode_services(config_);
    w.config = config_;
    w.invalidate_ai_clients = [this] { invalidate_ai_clients(); };
    w.refresh_privacy_status = [this] { refresh_privacy_status(); };
    w.ensure_local_model_for_fully_local_mode = [this] {
        if (local_ai_) local_ai_->_ensure_local_model_for_fully_local_mode();
    };
    w.ai_mode_buttons = &ai_mode_buttons_;
    w.engine = [self = QPointer<Dashboard>(this)]() -> std::shared_ptr<ai::AIEngine> {
        return self ? std::dynamic_pointer_cast<ai::AIEngine>(self->get_ai()) : nullptr;
    };
    w.admin = [this] { return admin_; };
    // From the probes' thread: the window may be gone by then.
    w.run_on_main = [self = QPointer<Dashboard>(this)](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    ai_mode_ = new settings_page::AiModeDiagnostics(ui_, std::move(w), this);
    return ai_mode_;
}

std::string Dashboard::diagnose_reflection_skip() {
    settings_page::ReflectionSkipInputs in;
    std::shared_ptr<ai::AIEngine> engine;
    if (monitor_) engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr());
    in.engine = engine != nullptr;
    if (MissionStore* missions = stores_.mission_store) {
        // Each reading that fails counts as nothing.
        try {
            if (auto mission = missions->today_mission()) in.main_goal = mission->main_goal;
        } catch (const std::exception&) {
            log_caught("reflection check mission");
        }
        try {
            in.any_event_today = !missions->today_events(1).empty();
        } catch (const std::exception&) {
            log_caught("reflection check events");
        }
        try {
            const DailyStats s = missions->today_stats();
            in.stats_sum = s.focused_minutes + s.distracted_minutes + static_cast<double>(s.tasks_completed) +
                           static_cast<double>(s.nudges_sent);
        } catch (const std::exception&) {
            log_caught("reflection check stats");
        }
    }
    in.client_available = [engine] { return engine && engine->get_client() != nullptr; };
    try {
        if (config_) in.privacy_mode = settings::privacy_mode.get(*config_);
    } catch (const std::exception&) {
        log_caught("reflection check mode");
    }
    return settings_page::diagnose_reflection_skip(in);
}

long long Dashboard::self_care_breaks_today() const { return settings_page::self_care_breaks_today(config_); }

}  // namespace orvane::gui::dashboard
