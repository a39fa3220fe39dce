// The window's side of the PRIVACY section: the stores, the monitor, the
// shared pause, the companion window and the neighbours' services it
// reaches.
#include <QAbstractButton>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/handover.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

settings_page::PrivacySettings* Dashboard::privacy_settings() {
    if (privacy_settings_) return privacy_settings_;
    settings_page::PrivacyWindow p;
    p.config = config_;
    p.invalidate_ai_clients = [this] { invalidate_ai_clients(); };
    p.refresh_today = [this] { refresh_today(); };
    p.refresh_overview = [this] { refresh_overview(); };
    p.pause.toggle = [this] { return pause().toggle_monitoring_paused(); };
    p.pause.live_paused = [this] { return monitor_ && monitor_->paused(); };
    p.pause.everything_quiet = [this] { return pause()._everything_quiet(); };
    p.pause.register_button = [this](QAbstractButton* button) {
        pause().pause_monitor_btn = button;
        if (button)
            button->setText(pause()._dnd_is_active() ? QStringLiteral("Resume Monitoring")
                                                     : QStringLiteral("Pause Monitoring"));
    };
    p.monitor = [this] { return monitor_; };
    p.missions = stores_.mission_store;
    p.profiles = dynamic_cast<ai::ProfileStore*>(stores_.profile_store);
    p.conversation = stores_.conversation;
    p.window_history = [this] { return stores_.dictation_history; };
    p.planning.plan_proposals = [this]() -> std::optional<std::vector<json>> {
        PlanningLink* side = planning();
        if (!side) return std::nullopt;
        return side->plan_proposals();
    };
    p.account = settings_page::core_account_services(config_);
    p.account.track = [this](const QString& event) { frame_.outreach().track_usage(*this, event); };
    p.clear_conversation = [this] { clear_conversation(); };
    p.clear_stats = [this] { clear_stats(); };
    p.capture_windows = [this] { return std::vector<QWidget*>{this}; };
    p.chat_capture_excluded = [this](bool excluded) {
        if (auto* chat = qobject_cast<chat::ChatWidget*>(chat_widget_.data())) chat->set_capture_excluded(excluded);
    };
    p.ai_mode_buttons = &ai_mode_buttons_;
    p.window = [this]() -> QWidget* { return this; };
    p.machine = settings_page::privacy_machine();
    // From the section's threads: the window may be gone by then.
    p.run_on_main = [self = QPointer<Dashboard>(this)](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    privacy_settings_ = new settings_page::PrivacySettings(ui(), std::move(p), this);
    return privacy_settings_;
}

void Dashboard::refresh_capture_protection() { privacy_settings()->refresh_capture_protection(); }

}  // namespace orvane::gui::dashboard
