#include "gui/dashboard/neighbours.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/log.h"
#include "gui/dashboard/dashboard.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "planning/planning_clients.h"

namespace orvane::gui::dashboard {

namespace {

void nothing(Dashboard&) {}

Action logged(const char* what) {
    return [what](Dashboard&) { log::infof("%s is not available in this build", what); };
}

}  // namespace

const std::vector<std::string>& dev_action_names() {
    static const std::vector<std::string> names = {
        "_dev_force_reflection", "_dev_force_compassion",     "_dev_force_rhythm",
        "_dev_force_weekly_retro", "_dev_run_health_check",   "_dev_backup_data_now",
        "_dev_roadmap_focus_tokens", "_dev_busy_status",      "_dev_immersion_status",
    };
    return names;
}

QWidget* placeholder_page(const QString& label) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholderPage"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(theme::SPACE_10, theme::SPACE_10, theme::SPACE_10, theme::SPACE_10);
    col->addStretch(1);
    auto* title = new QLabel(page);
    title->setTextFormat(Qt::PlainText);
    title->setText(QString(label).replace(QStringLiteral("&&"), QStringLiteral("&")));
    title->setProperty("h1", true);
    title->setAlignment(Qt::AlignCenter);
    auto* body = new QLabel(page);
    body->setTextFormat(Qt::PlainText);
    body->setText(QStringLiteral("This page is not part of this build yet."));
    body->setProperty("muted", true);
    body->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addWidget(body);
    col->addStretch(2);
    return page;
}

void fill_stand_ins(PageBuilders& pages) {
    const auto placeholder = [](const char* label) -> PageBuilder {
        return [label](Dashboard&) { return placeholder_page(QString::fromUtf8(label)); };
    };
    if (!pages.today) pages.today = placeholder("Today");
    if (!pages.calendar) pages.calendar = placeholder("Calendar");
    if (!pages.goals) pages.goals = placeholder("About me");
    if (!pages.apps_sites) pages.apps_sites = placeholder("Apps && Sites");
    if (!pages.assistant) pages.assistant = placeholder("Companion");
    if (!pages.brain_dump) pages.brain_dump = placeholder("Brain Dump");
    if (!pages.notes) pages.notes = placeholder("Notes");
    if (!pages.learning) pages.learning = placeholder("Learning");
    if (!pages.clock) pages.clock = placeholder("Clock");
    if (!pages.settings) pages.settings = placeholder("Settings");
    if (!pages.account) pages.account = placeholder("Account");
}

void fill_stand_ins(WindowHooks& h) {
    for (Action* a : {&h.refresh_overview, &h.setup_day_watch, &h.day_watch_window_shown, &h.init_sync_state,
                      &h.setup_sync_timer, &h.shutdown_sync, &h.setup_brain_dump_topic_timer,
                      &h.poll_setting_conflicts, &h.refresh_setting_conflicts, &h.connect_store_signals,
                      &h.refresh_help_links, &h.refresh_dnd_button, &h.open_command_palette, &h.bind_shortcuts,
                      &h.mark_all_tab_help_read, &h.on_tour_link, &h.refresh_today, &h.refresh_all_lists, &h.refresh_privacy_status,
                      &h.warn_selected_item, &h.refresh_notif_bell, &h.refresh_signed_out_pill,
                      &h.companion_schedule_saved, &h.refresh_tab_sync_lines, &h.open_sync_settings_from_tab})
        if (!*a) *a = nothing;
    if (!h.on_timer_changed_locally) h.on_timer_changed_locally = nothing;
    if (!h.on_timer_finished)
        h.on_timer_finished = [](Dashboard&, const json& timer) {
            log::infof("Timer %s finished; nothing rings for it in this build", get_str(timer, "id"));
        };
    if (!h.timer_push_ring) h.timer_push_ring = [](Dashboard&, const json&) {};
    if (!h.show_apps_sites_page) h.show_apps_sites_page = [](Dashboard&, bool) {};
    if (!h.show_clock_page) h.show_clock_page = [](Dashboard&, const QString&) { return false; };
    if (!h.on_tab_changed_for_sync) h.on_tab_changed_for_sync = [](Dashboard&, int) {};
    if (!h.open_settings_category) h.open_settings_category = [](Dashboard&, const QString&) { return false; };
    if (!h.settings_active_category) h.settings_active_category = [](Dashboard&) { return QString(); };
    if (!h.track_usage) h.track_usage = [](Dashboard&, const QString&) {};
    if (!h.check_for_updates)
        h.check_for_updates = [](Dashboard&, QAbstractButton*) { log::info("The update check is not part of this build"); };
    if (!h.on_update_available)
        h.on_update_available = [](Dashboard&, const json&) {
            log::info("A newer release is out; the update message is not part of this build");
        };
    if (!h.wrap_page) h.wrap_page = [](Dashboard&, QWidget* page, const QString&, const QString&, bool) { return page; };
    if (!h.show_tab_help) h.show_tab_help = [](Dashboard&, const QString&) {};
    if (!h.toggle_teleprompter) h.toggle_teleprompter = logged("The teleprompter");
    if (!h.open_phone_app) h.open_phone_app = logged("The phone app card");
    if (!h.open_features_directory) h.open_features_directory = logged("The features directory");
    if (!h.start_dashboard_tour) h.start_dashboard_tour = logged("The guided tour");
    if (!h.draft_my_goals_from_onboarding)
        h.draft_my_goals_from_onboarding = [](Dashboard&, const PageDraftAsk&) {
            log::info("Goal drafts from setup is not available in this build");
            return false;
        };
    if (!h.draft_calendar_goals) h.draft_calendar_goals = [](Dashboard&, bool) { return false; };
    if (!h.goal_draft_state) h.goal_draft_state = [](Dashboard&) { return QString(); };
    if (!h.refresh_calendar) h.refresh_calendar = nothing;
    if (!h.refresh_history) h.refresh_history = nothing;
    if (!h.claude_connect) h.claude_connect = logged("Connect Claude");
    if (!h.refresh_claude_button) h.refresh_claude_button = nothing;
    if (!h.pretend_planner)
        h.pretend_planner = [](Dashboard&) -> PretendPlanner {
            throw std::runtime_error("the pretend planner is not available in this build");
        };
    if (!h.client_planning_block)
        h.client_planning_block = [](Dashboard&, std::shared_ptr<planning::PlanningClients>,
                                     const planning::ConnectedApp&, QWidget*) -> QWidget* { return nullptr; };
    if (!h.start_pairing_watch)
        h.start_pairing_watch = [](Dashboard&, std::shared_ptr<agent::PairingDesk>) {
            log::info("pairing watch: not part of this build (start)");
        };
    if (!h.stop_pairing_watch)
        h.stop_pairing_watch = [](Dashboard&) { log::info("pairing watch: not part of this build (stop)"); };
    if (!h.open_feedback_dialog) h.open_feedback_dialog = logged("The feedback dialog");
    if (!h.open_notifications_inbox) h.open_notifications_inbox = logged("The notifications inbox");
    if (!h.open_cowork_dialog) h.open_cowork_dialog = logged("Co-working");
    if (!h.sign_in_from_pill) h.sign_in_from_pill = logged("Signing in");
    if (!h.export_data_now) h.export_data_now = logged("Download my data");
    if (!h.add_quiet_conflict_note) h.add_quiet_conflict_note = [](Dashboard&, QMenu*, const QString&) {};
    if (!h.dev_toast) h.dev_toast = [](Dashboard&, const QString&, bool) {};
    if (!h.dev_result)
        h.dev_result = [](Dashboard&, const QString& title, const QString&, bool error) {
            log::infof("developer result%s: %s", error ? " (error)" : "", title.toStdString());
        };
    if (!h.add_quiet_blocks_line) h.add_quiet_blocks_line = [](Dashboard&, QMenu*) {};
    for (const auto& name : dev_action_names()) {
        auto& slot = h.dev_actions[name];
        if (!slot) slot = [name](Dashboard&) { log::infof("Developer action %s is not available in this build", name); };
    }
}

}  // namespace orvane::gui::dashboard
