// The main window: a header across the top and, under it, the sidebar shell
// (the rail beside the page stack) holding the program's eleven pages.  It is built once and
// lives as long as the program; closing it only hides it, and the program
// goes on from the tray.
//
// The pages and most of what the window does belong to other areas; they
// reach the window through the slots of neighbours.h.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/json_metatype.h"
#include "dictation/speech_services.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window/dashboard/frame_parts.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/window_api/page_links.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/window_api/page_host.h"
#include "gui/preferences/notifications/inbox.h"

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace orvane {
class AIEngine;
struct BrowserServices;
class ChangeApplier;
class ClockEngine;
class ConfigManager;
class HotkeyService;
class MissionStore;
class MonitorThread;
class ProfileStore;
class BrainDumpStore;
class NotesStore;
class RhythmStore;
class CoworkStore;
class ReminderStore;
class TimerStore;
class MissionTemplateStore;
class FocusProfileStore;
class LearningStore;
class WinsStore;
class GoalStore;
class DictationHistory;
namespace ai {
class AIActionLog;
class ConversationStore;
}
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::sidebar {
class LaterPage;
class SidebarShell;
}
namespace orvane::gui::learned_rules {
class LearnedRules;
}
namespace orvane::gui::companion {
class ChangeDispatcher;
}
namespace orvane::gui::agent_settings {
class AgentAccessSettings;
class ClaudeCard;
}  // namespace orvane::gui::agent_settings
namespace orvane::agent {
class BrowserNudgeStore;
class DeclaredActivityStore;
}
namespace orvane::gui::settings_page {
class AccountAboutSettings;
class AiModeDiagnostics;
class AppearanceSettings;
struct CompanionWindow;
class CompanionSettings;
class FocusSettings;
class DataDownload;
class LocalAiSection;
class MemoryProfileSettings;
class PrivacySettings;
class SettingConflictNotes;
class SettingsPage;
struct SettingsServices;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}
namespace orvane::gui::account {
class AccountPage;
}
namespace orvane::gui::rating {
class HeaderRating;
}
namespace orvane::gui::notifications {
class NotificationsPopover;
class OutreachPolls;
class SurveyPanel;
}

namespace orvane::gui::dashboard {

class UndoManager;
class PauseControls;

// What the header's bell counts, as the header loads it: the maker's
// messages with the ids already seen, and the open surveys.
struct BellInbox {
    notifications::Inbox messages;
    json surveys = json::array();
};

// One page of the window: its label (the page's name everywhere), its
// icon's name, whether it has a help card and the Settings category of its
// gear ("" for none).
struct PageEntry {
    QString label;
    QString icon;
    bool help;
    QString gear;
};
// The eleven pages in add order (index 0 to 10).
const std::vector<PageEntry>& page_entries();

// Where the saved geometry puts the window.
struct Placement {
    int width = 900;
    int height = 660;
    std::optional<std::pair<int, int>> position;  // the frame's top-left
};
// The saved [x, y, width, height] read with its bounds: anything but four
// whole numbers, or a size out of bounds, gives the default size only; a
// position out of bounds is not applied.
Placement placement_from(const json& saved);
// Where the window goes on the screen it starts on, whose free area is
// given, with the system's frame around it (a guess before the first
// show): the saved size; the saved place when the whole frame lies inside
// the area (or, for a window larger than the area, starts inside it), else
// centred in it.  Answers the frame's top-left and the client size.
struct OnScreen {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
OnScreen place_on_screen(const Placement& p, int avail_x, int avail_y, int avail_width, int avail_height,
                         int frame_sides = 0, int frame_top = 0, int frame_bottom = 0);

inline constexpr int kDefaultWidth = 900;
inline constexpr int kDefaultHeight = 660;
inline constexpr int kMinimumWidth = 800;
inline constexpr int kMinimumHeight = 580;
inline constexpr int kRefreshMs = 3000;
// The sync cadence: once a minute, whether or not sync is on; it also keeps
// the run marker's heartbeat going.
inline constexpr int kSyncCadenceMs = 60000;
inline constexpr int kFadeInMs = 180;
inline constexpr int kTrayNoticeMs = 6000;
inline constexpr char kTrayNoticeTitle[] = "Orvane is still running";
// What the tray icon's clicks really do (shell/tray.h): a click opens the
// Rera, a double click the main window, the right button its menu.
inline constexpr char kTrayNoticeText[] =
    "Closing the window keeps Orvane working in the background. Click the tray icon to open the Rera, "
    "double-click it to open this window again, or right-click it for the menu and Quit.";
inline constexpr char kExecRaised[] = "[DEV] _exec_on_main: callable raised: %s";
inline constexpr char kUndoHint[] = "%1 \u00b7 Ctrl+Z to undo";
inline constexpr char kUndone[] = "Undone: %1";
inline constexpr char kRedone[] = "Redone: %1";
inline constexpr char kUndoFailed[] = "Couldn't undo: %1";
inline constexpr char kRedoFailed[] = "Couldn't redo: %1";
inline constexpr char kNothingToUndo[] = "Nothing to undo";
inline constexpr char kNothingToRedo[] = "Nothing to redo";

class Dashboard : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    // The tray's balloon: title, text, milliseconds.
    using TrayMessage = std::function<void(const QString& title, const QString& text, int ms)>;

    // `ui` answers the window's boxes, pickers and safety operations (the
    // program's own, or a test's fake); `frame` is the help, palette, tour
    // and the other parts of the frame built on the window.  Both outlive
    // the window.  `pages` builds the areas' pages, every builder given.
    Dashboard(controls::UiPorts& ui, FrameParts& frame, ConfigManager* config, bool admin, WindowStores stores,
              PageBuilders pages, QWidget* parent = nullptr);
    ~Dashboard() override;

    QWidget& widget() override { return *this; }
    controls::UiPorts& ui() const override { return ui_; }
    FrameParts& frame() const { return frame_; }
    // The developer section and its probes (the frame's); null for a build
    // without it.
    DeveloperSection* developer() const { return frame_.developer(); }
    // The one part the window may be without, as the wiring census reads it.
    OptionalParts optional_parts() const { return {developer()}; }
    ConfigManager* config() const override { return config_; }
    bool admin() const { return admin_; }
    const WindowStores& stores() const override { return stores_; }
    // The browser services the window was made with, or the defaults.
    const BrowserServices& browsers() const;
    // The page builders the window was made with (the wiring census reads them).
    const PageBuilders& pages() const { return pages_; }

    void set_monitor(MonitorThread* monitor);
    MonitorThread* monitor() const override { return monitor_; }
    void set_tray(TrayMessage tray);
    // The one-time "keeps working in the background" balloon, shown the
    // first time the person closes the window (once there is a tray).
    void tray_notice();
    // The tray's balloon; empty until the tray icon exists.
    const TrayMessage& tray() const { return tray_; }
    void set_hotkey_manager(HotkeyService* hotkeys) { hotkeys_ = hotkeys; }
    HotkeyService* hotkey_manager() const { return hotkeys_; }
    void set_change_applier(ChangeApplier* applier) { applier_ = applier; }
    ChangeApplier* change_applier() const { return applier_; }
    // The window's change dispatcher: every change list of the program is
    // applied by it (the window's change applier until another is set).
    companion::ChangeDispatcher& dispatcher() const override { return *dispatcher_; }

    // The allow entries a nudge reply taught (the program hands them over
    // once): the confirmation with its Undo, the Settings list of permanent
    // entries and today's dialog.  Each does nothing before that.
    // The Settings list of permanent entries is handed to it here when the
    // page was built first.
    void set_learned_rules(learned_rules::LearnedRules* learned);
    learned_rules::LearnedRules* learned_rules() const { return learned_; }
    // The program's one alarm clock (made at start-up, whether or not a
    // Clock tab exists); null only in tests that build a bare window.
    void set_clock_engine(ClockEngine* engine) { clock_engine_ = engine; }
    ClockEngine* clock_engine() const { return clock_engine_; }
    // The floating companion window, set by the application at start.
    void set_chat_widget(QWidget* chat) { chat_widget_ = chat; }
    QWidget* chat_widget() const override { return chat_widget_; }
    void on_rule_learned(const QString& scope, const QString& pattern, const QString& rationale = {});
    void refresh_custom_rules_list();
    void show_learned_today_popup();

    // Shows, raises and activates the window; every way of opening it goes here.
    void show_and_raise() override;
    // The work due once the window is on screen (the fade on a first show).
    void after_show(bool first_show) override;
    void show_over_window(QWidget& page) override;
    void end_over_window(QWidget& page) override;
    // The monitor's engine once attached; before, one built by the engine
    // factory the first time it is asked for.
    std::shared_ptr<AIEngine> get_ai() override;
    // How the window builds its engine before a monitor is attached (none:
    // the fixed sentences of NullAIEngine).  Set right after the window is made.
    void set_engine_factory(std::function<std::shared_ptr<AIEngine>(ConfigManager&)> factory) {
        engine_factory_ = std::move(factory);
    }
    // The signed-in account's token that dictation sends with a recording
    // (none: nobody is signed in).  Set right after the window is made.
    void set_account_token(orvane::dictation::TokenSource token) { account_token_ = std::move(token); }
    // Where the notice that a dictation went to the local model is shown
    // (none: nowhere).  Set right after the window is made.
    void set_speech_notices(orvane::dictation::NoticeSink notices) { speech_notices_ = std::move(notices); }
    // What the window's voice features lend each recording: the dictation
    // stores and the account's token.
    orvane::dictation::SpeechServices speech() const override {
        return {stores_.dictation_dictionary, stores_.dictation_history, account_token_, speech_notices_};
    }
    // Composes the application stylesheet and installs it when it changed.
    void apply_theme(const QString& theme_name);
    // Turns off every horizontal scroll bar of the window's scroll areas and
    // lists; answers how many it changed.
    int forbid_horizontal_scroll();
    // Runs the callable on the GUI thread: at once when called there, else
    // queued.  A throw is logged and goes no further.
    void run_on_main(std::function<void()> fn) override;

    // Local AI (local_ai_wiring.cpp).  The collapsible "LOCAL AI
    // (EXPERIMENTAL)" section with its body, made once (a later call gives
    // the same one); the Settings page places it in its account category.
    surfaces::CollapsibleSection* build_local_ai_section(QWidget* parent);
    surfaces::CollapsibleSection* local_section() const;
    settings_page::LocalAiSection* local_ai() const;
    // Opens Settings at the section, opens it and checks the status.
    void show_local_ai_setup();
    // Finishes a fully local choice saved by setup; true when something was done now.
    bool apply_fully_local_choice_from_setup();
    // The AI mode section's radio buttons by privacy mode value (filled by
    // that section when it is built).
    std::map<QString, QPointer<QAbstractButton>>& ai_mode_buttons() { return ai_mode_buttons_; }
    // AI MODE, the offline speech model's handler and DIAGNOSTICS
    // (ai_mode_wiring.cpp), made on first use.
    settings_page::AiModeDiagnostics* ai_mode();
    // Why a forced daily reflection came back empty, in one sentence.
    std::string diagnose_reflection_skip();
    // Today's tally of self-care breaks (0 for none or another day's).
    long long self_care_breaks_today() const;
    // The Settings page's controller (settings_wiring.cpp): null until the
    // page is built, and when another builder made the page.
    settings_page::SettingsPage* settings_page() const override;
    // The notes beside settings that disagree: the slots every page places
    // beside its controls, where each control lives, and the one repaint
    // (made with the window, before its pages).
    settings_page::SettingConflictNotes* setting_notes() const override { return notes_; }
    // The notes' poll (the 3000 ms refresh, with the Focus pill) and their
    // full repaint (once the pages are built, and after a rules change).
    void poll_setting_conflicts() override;
    void refresh_setting_conflicts();
    // Opens Settings at a category, building the page first when it waits;
    // false when there is no such category or the page is another
    // builder's.  The category showing now ("" when none).
    bool open_settings_category(const QString& category) override;
    QString settings_active_category() const;
    // Puts a short confirmation on the Settings page's pill (1500 ms);
    // nothing before the page exists.
    void show_saved_toast_text(const QString& text) override;
    // Repaints after the companion changed a look setting; saves nothing.
    void live_apply_setting(const QString& key);
    // The Companion category's sections (null before the Settings page is
    // built by this window).
    settings_page::CompanionSettings* companion_settings() const override;
    // The Appearance category's sections (null before the Settings page);
    // a launch mode picked in the tray's "When I log in" menu reaches its
    // refresh_startup_mode_combo (app/jobs_wiring.cpp).
    settings_page::AppearanceSettings* appearance_settings() const;
    // The Focus & wellbeing category's sections (null before the Settings
    // page is built by this window).
    settings_page::FocusSettings* focus_settings() const;
    // ANTHROPIC API KEY and ABOUT (null before the Settings page is built
    // by this window).
    settings_page::AccountAboutSettings* account_about() const;
    // The dictation dictionary window and the dictation history popup over
    // the process's stores (the window's history first); a missing store
    // says so in a warning toast.  Nothing before the Settings page.
    void open_dictation_dictionary();
    void open_dictation_history();
    // What Orvane remembers, the onboarding and profile section, the two
    // clears and Quit (data_wiring.cpp); made on first use, also before the
    // Settings page.
    settings_page::MemoryProfileSettings* memory_profile();
    // The AGENT ACCESS (MCP) section with the pairing watch and the manual
    // browser code (agent_access_wiring.cpp); made on first use, also before
    // the Settings page, since the toggle starts the watch at start-up.
    agent_settings::AgentAccessSettings* agent_access_settings();
    // The section's Claude Desktop card, kept with the window (the last
    // hand-over and the last set-up's key outlive a rebuilt section); the
    // Calendar's Connect Claude presses it too.
    agent_settings::ClaudeCard* claude_card();
    // Agent access, the planning side and the goal drafts, handed over by
    // the start-up once each exists (later_parts.h); null before that and
    // in a window nobody handed one.  Each counts only while `owner` lives.
    void attach_agent_access(AgentAccessLink& link, QObject& owner);
    AgentAccessLink* agent_access() const { return agent_owner_ ? agent_link_ : nullptr; }
    void attach_planning(PlanningLink& link, QObject& owner);
    PlanningLink* planning() const { return planning_owner_ ? planning_link_ : nullptr; }
    // The companion's check-ins, handed over with the companion window.
    void attach_checkins(CheckinLink& link, QObject& owner) { checkins_.attach(link, owner); }
    CheckinLink* checkins() const { return checkins_.get(); }
    // Co-working, Take a breath and the reminders' toast channel, handed
    // over with the day's parts.
    void attach_coworking(CoworkLink& link, QObject& owner) override { coworking_.attach(link, owner); }
    CoworkLink* coworking() const { return coworking_.get(); }
    void attach_calm_down(CalmDownLink& link, QObject& owner) override { calm_down_.attach(link, owner); }
    CalmDownLink* calm_down() const { return calm_down_.get(); }
    void attach_reminder_toast(ReminderToastLink& link, QObject& owner) override { reminder_toast_.attach(link, owner); }
    ReminderToastLink* reminder_toast() const override { return reminder_toast_.get(); }
    void attach_goal_drafts(GoalDraftsLink& link, QObject& owner) override { goal_drafts_.attach(link, owner); }
    GoalDraftsLink* goal_drafts() const { return goal_drafts_.get(); }
    LaterParts later_parts() const {
        return {agent_access(), planning(), checkins(), coworking(), calm_down(), reminder_toast(), goal_drafts()};
    }
    // The pages' links, handed over as each page is built (page_links.h);
    // null before that, in a window built without the page and once the
    // owner has gone.
    void attach_today(TodayLink& link, QObject& owner) override { today_link_.attach(link, owner); }
    TodayLink* today_link() const { return today_link_.get(); }
    void attach_day_watch(DayWatchLink& link, QObject& owner) override { day_watch_link_.attach(link, owner); }
    DayWatchLink* day_watch_link() const { return day_watch_link_.get(); }
    void attach_calendar(CalendarLink& link, QObject& owner) override { calendar_link_.attach(link, owner); }
    CalendarLink* calendar_link() const { return calendar_link_.get(); }
    void attach_rules(RulesLink& link, QObject& owner) override { rules_link_.attach(link, owner); }
    RulesLink* rules_link() const { return rules_link_.get(); }
    void attach_clock(ClockLink& link, QObject& owner) override { clock_link_.attach(link, owner); }
    ClockLink* clock_link() const { return clock_link_.get(); }
    void attach_templates(TemplatesLink& link, QObject& owner) override { templates_link_.attach(link, owner); }
    TemplatesLink* templates_link() const { return templates_link_.get(); }
    PageLinks page_links() const {
        return {today_link(),   day_watch_link(), calendar_link(),  rules_link(),
                clock_link(),   templates_link(), waiting_pages()};
    }
    // The Today page's one repaint and the live overview's tick; nothing
    // without a Today page.
    void refresh_today() override;
    void track_usage(const QString& event) override;
    void rules_changed() override;
    void refresh_overview();
    // Every list of Apps & Sites repopulated; nothing before that page.
    void refresh_all_lists();
    // The Clock page's sub-page by name; false without a Clock page or
    // without that sub-page.
    bool show_clock_page(const QString& page);
    // The declared activity store the program made (the browser blocks read
    // it); null until attached.
    void set_declared_activity(agent::DeclaredActivityStore* store) { declared_activity_ = store; }
    agent::DeclaredActivityStore* declared_activity() const { return declared_activity_; }
    // The browser nudge queue the extension collects from (the developer
    // section's nudge buttons drive it); null until attached.
    void set_browser_nudges(agent::BrowserNudgeStore* queue) { browser_nudges_ = queue; }
    agent::BrowserNudgeStore* browser_nudges() const { return browser_nudges_; }
    // The manual browser code, from the companion and the developer section.
    void connect_browser_extension();
    // Connect Claude (the Agent access card's, which the Calendar's button
    // presses too): switches agent access on when needed and hands the
    // extension to the Claude app.
    void connect_claude();
    // The Settings pairing watch, started with the desk whenever agent
    // access starts and stopped when it stops.
    void start_pairing_watch(std::shared_ptr<agent::PairingDesk> desk);
    void stop_pairing_watch();
    // The browser extension's picker (extension_wiring.cpp), with the
    // monitor's statistics when there is a monitor; a failure is logged and
    // said in an error toast.
    void open_extension_picker();
    // The Settings block "Do not have the browser extension yet?" for the
    // agent access section; its refresh is kept for the section's late
    // refresh and the developer section.
    QWidget* extension_get_block(QWidget* parent);
    void refresh_extension_get();
    // Download my data: the question, the exporter and its toasts (made on
    // first use); the window's Ctrl+E and the Settings button run it.
    settings_page::DataDownload* data_download();
    void export_data_now();
    // The PRIVACY section's Clear Conversation and Clear Usage Stats.
    void clear_conversation();
    void clear_stats();
    // The PRIVACY section and its handlers (privacy_wiring.cpp); made on
    // first use, also before the Settings page.
    settings_page::PrivacySettings* privacy_settings();
    // Applies the capture-protection setting to the main window and the
    // companion window (any window owner may call it; the first show calls
    // it while the setting is on).
    void refresh_capture_protection();
    // The companion check-ins' Save: writes what the person changed in that
    // section, repaints the notes, confirms and tells the check-in timer;
    // false before the section exists.
    bool save_chat_widget_settings();
    // Brings the floating companion to the front; nothing without one.
    void show_chat_widget_now() override;
    // The monitor's engine, else the window's own, without making one.
    std::shared_ptr<AIEngine> current_ai() const;
    // Both engines drop their model client (rebuilt at their next call).
    void invalidate_ai_clients();
    void refresh_privacy_status();
    // Selects the first page whose name holds "clock" (any case), shows its
    // sub-page ("timers", "stopwatch", "alarms", "reminders") when one is
    // named, and shows and raises the window, also from the tray.  False
    // when the window has no Clock page.
    bool open_clock_tab(const QString& page = {});
    // A timer changed on this computer / a countdown ran out here: handed
    // to the hooks the sync and ring sides fill.
    void on_timer_changed_locally() override;
    void timer_push_ring(const json& timer) override;
    QWidget* make_tab_sync_line(const QString& align) override;
    void open_sync_settings_from_tab() override;
    // Shows the first page whose name holds "apps" (any case), on its
    // Block & limit tab or its Schedules tab; a failure changes nothing.
    void show_apps_sites_page(bool schedules = false);
    void on_timer_finished(const json& timer);

    // The frame's actions (a failure is logged and goes no further, but
    // for the tour's, which the caller logs).
    void toggle_teleprompter();
    void open_phone_app_card();
    void open_features_directory();
    // After the first-run setup: the tour and the goal drafts (each lets a
    // failure through to the caller, which logs it).
    void start_dashboard_tour();
    // Drafts the About me page from the setup answers; true when the model
    // was asked, false without the goal drafts.  Without arguments: the
    // automatic draft after setup.
    bool draft_my_goals_from_onboarding(bool force = false, bool replace = false, bool announce_failure = false,
                                        bool show_me = true);
    // Drafts the Calendar's goal list from the setup answers; true when the
    // model was asked.
    bool draft_calendar_goals(bool announce_failure = true);
    // "busy" while the goal-list draft runs, "offer" when one may be asked
    // for, else empty.
    QString goal_draft_state();
    // Redraws the Calendar page when it exists; a failure is ignored.
    void refresh_calendar();
    // Repaints the History page when it exists; a failure is ignored.
    void refresh_history() override;
    void warn_manually(const QString& message, const QString& severity) override {
        emit manual_warning(message, severity);
    }
    // Relaunching with administrator rights: nothing where that cannot be
    // done (see can_relaunch_elevated).
    void restart_as_admin();
    // Whether offering a restart as administrator makes sense here.
    static bool can_relaunch_elevated();
    // A developer action by name; unknown names (and every name in a build
    // without the developer section) log.
    void run_dev_action(const std::string& name);

    // The hosted account (account_wiring.cpp): the Account tab, the session's
    // life with the header's Signed out pill, and the Settings identity card.
    account::AccountPage* account_page() const { return account_; }
    // The backend said the saved session is no longer valid: the flag, the
    // pill and (once per expiry) the capsule.
    void session_expired();
    // The header's Signed out pill: its sign-in and its show-or-hide.
    void sign_in_from_pill();
    void refresh_signed_out_pill();
    // Asks the backend about the saved session on the "auto-signin" thread
    // (once, right after the window and the hotkeys exist).
    void start_session_check();
    // The header's star capsule and its popup (null in a window whose header
    // another builder made).
    rating::HeaderRating* header_rating() const { return rating_; }
    void refresh_rating_capsule();
    // A rating that went through anywhere (the header, the feedback form).
    void on_rating_taken(int rating);
    // The feedback form (feedback_wiring.cpp), modal under the header's
    // Feedback button: empty, or starting from a subject (its first line)
    // and a kind ("bug", "feature", "praise" or "other", any case; anything
    // else leaves "Not sure").
    void open_feedback_dialog();
    void show_feedback_dialog(const QString& subject = {}, const QString& category = {});

    sidebar::SidebarShell* tabs() const { return tabs_; }
    QWidget* app_header() const { return header_; }
    HeaderParts& header_parts() override { return header_parts_; }
    const HeaderParts& header_parts() const { return header_parts_; }
    BellInbox& bell_inbox() { return bell_inbox_; }

    // The maker's messages (notifications_wiring.cpp), all on the GUI
    // thread.  Takes one poll's list: each new message goes into the inbox
    // and pops up once as a capsule; answers the ids of the list the inbox
    // holds (the poll acknowledges only those).
    std::set<std::string> receive_notifications(const json& notes);
    // The handler of a message's button: the feedback form for the
    // program's own feedback link, else the address in the browser or the
    // mail program; then the message counts as read.
    std::function<void()> notification_action(const std::string& id, const std::string& url);
    // A row's button in the popover: vetted again, then as above.
    void run_notification_action(const json& note);
    void append_notification_inbox(const json& entry);
    void mark_notification_read(const std::string& id);
    void mark_all_notifications_read();
    int notif_unread_count() const;
    void refresh_notif_bell();
    // Opens the bell's popover (showing the window first when hidden).
    notifications::NotificationsPopover* open_notifications_inbox();
    notifications::NotificationsPopover* notifications_popover() const;
    // One message poll now, on its own thread.
    void kick_notifications();
    // Arms the polls (once, at start): the first in 40 s, then every 5 min.
    void start_outreach_polls();
    notifications::OutreachPolls* outreach_polls() const { return polls_; }

    // The maker's surveys (survey_wiring.cpp), on the GUI thread.  A poll's
    // list replaces the held one, keeping the answered marks made here.
    void receive_surveys(const json& surveys);
    void persist_surveys();
    // Open surveys not yet answered (the bell adds them to its count).
    int open_survey_count() const;
    // The popover's "Take it": the panel under the bell, or nothing for a
    // survey without questions.
    notifications::SurveyPanel* open_survey(const json& survey);
    // The panel's answers: marked answered at once, sent on a thread of
    // their own while a session exists.
    void submit_survey(const std::string& survey_id, const json& answers);
    void mark_survey_answered(const std::string& survey_id);
    // One survey poll now, on its own thread.
    void kick_surveys();
    // The pause operations every surface pauses and resumes through, the
    // Quiet panel, the Focus pill, the status word's pause forms and the
    // honesty check-in.
    PauseControls& pause() const { return *pause_; }
    PauseStatus& pause_status() const override { return *pause_; }
    // The pause operations under the names the other surfaces know them by.
    bool _dnd_is_active() const;
    void set_monitoring_paused(bool paused);
    bool toggle_monitoring_paused();
    void register_pause_listener(std::function<void(bool)> fn);
    static constexpr const char* DND_TIP = dashboard::DND_TIP;
    static constexpr const char* ALL_QUIET_TIP = dashboard::ALL_QUIET_TIP;
    static constexpr const char* PAUSED_TIP = dashboard::PAUSED_TIP;
    static constexpr const char* RESUME_WORD = dashboard::RESUME_WORD;
    QVBoxLayout* central_root() const { return central_root_; }
    QTimer* refresh_timer() const { return refresh_timer_; }
    QTimer* sync_cadence_timer() const { return sync_timer_; }
    const QStringList& tab_help_order() const { return tab_help_order_; }
    const QStringList& tab_help_seen() const { return tab_help_seen_; }

    // Undo: the window's one stack (null while the pages are built), the
    // push every feature makes an action undoable with, and the two keys.
    UndoManager* undo_manager() const override { return undo_; }
    // A push before the stack exists is dropped without a word; otherwise an
    // info toast (toast_msg, or "{label} · Ctrl+Z to undo").
    void push_undo(const QString& label, std::function<void()> undo_fn, std::function<void()> redo_fn = {},
                   const QString& toast_msg = {}) override;
    void dashboard_undo();
    void dashboard_redo();

    // Pages by name.
    QStringList tab_labels() const override;
    // Shows the page of that name (old names land where their content
    // went); false, changing nothing, when it lands nowhere.
    bool switch_to_tab(const QString& label) override;
    // Saves the page showing now by name (on close).
    void remember_last_tab();
    // Opens the page saved at the last close (once, after the pages).
    void reopen_last_tab();

    // The pages the builders name in built_later are stand-ins until first
    // needed: showing one builds it, and so does asking for it (the window's
    // own ways in build the page they open).  A page nobody opens is never
    // built, so a program left in the tray holds none of them.  Whether any
    // page still waits:
    bool pages_waiting() const;
    // Their labels.
    QStringList waiting_pages() const;
    // Builds the page of that name now when it waits; false when it does
    // not (built already, or no such page).
    bool build_page(const QString& label);
    // Builds every page that still waits, now (the self-test's census).
    void build_waiting_pages();

signals:
    // A warning written by hand, or the developer's sticky one with its
    // reason record (force, lock, headline); empty for none.
    void manual_warning(QString message, QString severity, orvane::json reason = orvane::json());
    void run_on_main_requested(std::function<void()> fn);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void exec_on_main(const std::function<void()>& fn);
    void make_dispatcher();
    // The setting notes over the window (settings_wiring.cpp).
    void make_setting_notes();
    void build_pages();
    // The page at `index` of page_entries(), built now (null: it failed).
    QWidget* make_page(std::size_t index);
    void on_late_page_built();
    void restore_geometry();
    void save_geometry();
    void fade_in();
    void refresh_now();
    // Starts the 3 s refresh (not while minimised) and refreshes at once.
    void resume_refresh();
    void on_sidebar_fold_changed(bool folded);
    // The Settings page over its controller, with every section built so far.
    QWidget* make_settings_page();
    // Puts ANTHROPIC API KEY and ABOUT on the Settings page's table.
    void install_account_about_sections(settings_page::SettingsServices& s);
    // What the Companion category's sections reach of the window.
    settings_page::CompanionWindow companion_window();
    // The account page and the header's rating, before the header and the
    // pages (account_wiring.cpp).
    void make_account_area();

    controls::UiPorts& ui_;
    FrameParts& frame_;
    ConfigManager* config_;
    bool admin_;
    WindowStores stores_;
    PageBuilders pages_;
    MonitorThread* monitor_ = nullptr;
    HotkeyService* hotkeys_ = nullptr;
    ChangeApplier* applier_ = nullptr;
    std::unique_ptr<companion::ChangeDispatcher> dispatcher_;
    learned_rules::LearnedRules* learned_ = nullptr;
    // The Settings page's holder of the permanent entries' rows.
    QPointer<QVBoxLayout> custom_rules_holder_;
    ClockEngine* clock_engine_ = nullptr;
    QPointer<QWidget> chat_widget_;
    TrayMessage tray_;
    std::function<std::shared_ptr<AIEngine>(ConfigManager&)> engine_factory_;
    orvane::dictation::TokenSource account_token_;
    orvane::dictation::NoticeSink speech_notices_;
    std::shared_ptr<AIEngine> ai_;
    QWidget* header_ = nullptr;
    QVBoxLayout* central_root_ = nullptr;
    sidebar::SidebarShell* tabs_ = nullptr;
    UndoManager* undo_ = nullptr;
    PauseControls* pause_ = nullptr;
    settings_page::SettingConflictNotes* notes_ = nullptr;
    HeaderParts header_parts_;
    BellInbox bell_inbox_;
    QTimer* refresh_timer_ = nullptr;
    QTimer* sync_timer_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
    QStringList tab_help_order_;
    QStringList tab_help_seen_;
    bool shown_once_ = false;
    std::vector<QPointer<sidebar::LaterPage>> later_pages_;
    QPointer<surfaces::CollapsibleSection> local_section_;
    QPointer<settings_page::LocalAiSection> local_ai_;
    QPointer<settings_page::SettingsPage> settings_page_;
    QPointer<settings_page::CompanionSettings> companion_settings_;
    QPointer<settings_page::AppearanceSettings> appearance_settings_;
    QPointer<settings_page::FocusSettings> focus_settings_;
    QPointer<settings_page::AccountAboutSettings> account_about_;
    QPointer<settings_page::MemoryProfileSettings> memory_profile_;
    QPointer<agent_settings::AgentAccessSettings> agent_access_settings_;
    QPointer<agent_settings::ClaudeCard> claude_card_;
    AgentAccessLink* agent_link_ = nullptr;
    QPointer<QObject> agent_owner_;
    PlanningLink* planning_link_ = nullptr;
    QPointer<QObject> planning_owner_;
    HeldLink<GoalDraftsLink> goal_drafts_;
    HeldLink<TodayLink> today_link_;
    HeldLink<DayWatchLink> day_watch_link_;
    HeldLink<CheckinLink> checkins_;
    HeldLink<CoworkLink> coworking_;
    HeldLink<CalmDownLink> calm_down_;
    HeldLink<ReminderToastLink> reminder_toast_;
    HeldLink<CalendarLink> calendar_link_;
    HeldLink<RulesLink> rules_link_;
    HeldLink<ClockLink> clock_link_;
    HeldLink<TemplatesLink> templates_link_;
    agent::DeclaredActivityStore* declared_activity_ = nullptr;
    agent::BrowserNudgeStore* browser_nudges_ = nullptr;
    std::function<void()> refresh_extension_get_;
    QPointer<settings_page::DataDownload> data_download_;
    QPointer<settings_page::PrivacySettings> privacy_settings_;
    std::map<QString, QPointer<QAbstractButton>> ai_mode_buttons_;
    QPointer<settings_page::AiModeDiagnostics> ai_mode_;
    account::AccountPage* account_ = nullptr;
    rating::HeaderRating* rating_ = nullptr;
    QPointer<notifications::NotificationsPopover> notif_popover_;
    notifications::OutreachPolls* polls_ = nullptr;
};

}  // namespace orvane::gui::dashboard

Q_DECLARE_METATYPE(std::function<void()>)
