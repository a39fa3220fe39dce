// What every page and feature asks of the main window that holds it: the
// window as a parent, its UI ports, configuration, stores and monitor, the
// engine, undo, page switching, the GUI hop and the links a page hands back
// (page_links.h, later_parts.h).  The concrete window (gui/window/dashboard)
// implements it; features take a `PageHost&` (or a narrower interface of
// their own) and never the window's class, so they sit below the frame
// that knows them all.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/json.h"
#include "dictation/speech_services.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window_api/later_parts.h"
#include "gui/window_api/page_links.h"
#include "gui/window_api/pause_status.h"

class QLabel;
class QPushButton;
class QWidget;

namespace orvane {
class AIEngine;
struct BrowserServices;
class ConfigManager;
class MonitorThread;
class ProfileStore;
class MissionStore;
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
class DictationDictionary;
namespace ai {
class AIActionLog;
class ConversationStore;
}  // namespace ai
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}  // namespace orvane::gui::controls
// Named by the host, defined by the areas that own them (a feature that
// uses one includes its header, which its rank allows).
namespace orvane::gui::companion {
class ChangeDispatcher;
}
namespace orvane::gui::settings_page {
class CompanionSettings;
class SettingConflictNotes;
class SettingsPage;
}  // namespace orvane::gui::settings_page

namespace orvane::gui::dashboard {

class UndoManager;

// The stores the window keeps for its pages; one not given leaves the
// feature that needs it empty.  The window never creates or frees a store.
struct WindowStores {
    ai::ConversationStore* conversation = nullptr;
    ProfileStore* profile_store = nullptr;
    MissionStore* mission_store = nullptr;
    BrainDumpStore* brain_dump_store = nullptr;
    RhythmStore* rhythm_store = nullptr;
    CoworkStore* cowork_store = nullptr;
    ReminderStore* reminder_store = nullptr;
    TimerStore* timer_store = nullptr;
    MissionTemplateStore* template_store = nullptr;
    FocusProfileStore* focus_profile_store = nullptr;
    LearningStore* learning_store = nullptr;
    WinsStore* wins_store = nullptr;
    ai::AIActionLog* ai_actions_log = nullptr;
    GoalStore* goal_store = nullptr;
    NotesStore* notes_store = nullptr;
    DictationHistory* dictation_history = nullptr;
    DictationDictionary* dictation_dictionary = nullptr;
    // The browser extension's registry and site focus, which the rules,
    // the companion's rule changes and the developer tools read (none: no
    // browser is known).  They outlive the window.
    const BrowserServices* browsers = nullptr;
};

// The header's controls, filled by the header as it builds them; each stays
// null when the header that was built has no such control.
struct HeaderParts {
    QPointer<QLabel> wordmark;
    QPointer<QWidget> rating_capsule;
    QPointer<controls::CollapsiblePill> search_btn;
    QPointer<controls::CollapsiblePill> feedback_btn;
    QPointer<controls::CollapsiblePill> features_btn;
    QPointer<controls::CollapsiblePill> cowork_main_btn;
    QPointer<QWidget> timer_pill;
    QPointer<controls::CollapsiblePill> dnd_btn;
    QPointer<QPushButton> notif_btn;
    QPointer<QLabel> offline_pill;
    QPointer<QLabel> call_pill;
    QPointer<QPushButton> signed_out_pill;
    QPointer<controls::CollapsibleStatus> status_dot;
    QPointer<controls::HeaderChrome> header_chrome;
};

class PageHost {
public:
    virtual ~PageHost() = default;

    // The window as a widget: the parent of what a page makes, the owner of
    // the parts made with it and what its dialogs open over.
    virtual QWidget& widget() = 0;
    // The window's boxes, pickers and safety operations; the configuration
    // (null only in a bare test window); the stores; the running monitor
    // (null before the start-up made it).
    virtual controls::UiPorts& ui() const = 0;
    virtual ConfigManager* config() const = 0;
    virtual const WindowStores& stores() const = 0;
    virtual MonitorThread* monitor() const = 0;
    // The monitor's engine, else one the window builds the first time.
    virtual std::shared_ptr<AIEngine> get_ai() = 0;
    // What a recording is lent: the dictation stores and the account's token.
    virtual orvane::dictation::SpeechServices speech() const = 0;
    // The header's controls (each null while the header has none), and the
    // pause states its status word shows.
    virtual HeaderParts& header_parts() = 0;
    virtual PauseStatus& pause_status() const = 0;

    // Undo: the window's one stack (null while the pages are built), and a
    // push with its info toast (toast, or "{label} · Ctrl+Z to undo").
    virtual UndoManager* undo_manager() const = 0;
    virtual void push_undo(const QString& label, std::function<void()> undo_fn, std::function<void()> redo_fn = {},
                           const QString& toast_msg = {}) = 0;

    // Pages by name; shows the page of that name (false when it lands
    // nowhere); shows, raises and activates the window.
    virtual QStringList tab_labels() const = 0;
    virtual bool switch_to_tab(const QString& label) = 0;
    virtual void show_and_raise() = 0;
    // The work due once the window is on screen (the fade on a first show).
    virtual void after_show(bool first_show) = 0;
    // A page over the whole window in place of its header, rail and pages
    // (the day's form at a start), and the window as it was again (the
    // page hidden and out of the window's layout).
    virtual void show_over_window(QWidget& page) = 0;
    virtual void end_over_window(QWidget& page) = 0;
    // Runs the callable on the GUI thread: at once when called there, else
    // queued.  A throw is logged and goes no further.
    virtual void run_on_main(std::function<void()> fn) = 0;
    // The Today page's one repaint; nothing without a Today page.
    virtual void refresh_today() = 0;
    // The rules in the configuration changed outside Apps & Sites (a focus
    // profile applied or undone): the hosts lines made to match and every
    // list of Apps & Sites repainted.
    virtual void rules_changed() = 0;
    // One opt-in usage counter; never raises.
    virtual void track_usage(const QString& event) = 0;

    // The links a page or part hands back as it is built, with the QObject
    // whose life each shares (page_links.h, later_parts.h).
    virtual void attach_today(TodayLink& link, QObject& owner) = 0;
    virtual void attach_day_watch(DayWatchLink& link, QObject& owner) = 0;
    virtual void attach_calendar(CalendarLink& link, QObject& owner) = 0;
    virtual void attach_rules(RulesLink& link, QObject& owner) = 0;
    virtual void attach_clock(ClockLink& link, QObject& owner) = 0;
    virtual void attach_templates(TemplatesLink& link, QObject& owner) = 0;
    virtual void attach_coworking(CoworkLink& link, QObject& owner) = 0;
    virtual void attach_calm_down(CalmDownLink& link, QObject& owner) = 0;
    virtual void attach_reminder_toast(ReminderToastLink& link, QObject& owner) = 0;
    virtual void attach_goal_drafts(GoalDraftsLink& link, QObject& owner) = 0;
    virtual ReminderToastLink* reminder_toast() const = 0;

    // The window's change dispatcher: every change list of the program is
    // applied by it.
    virtual companion::ChangeDispatcher& dispatcher() const = 0;
    // The floating companion window (null before the start-up made it), and
    // it brought to the front.
    virtual QWidget* chat_widget() const = 0;
    virtual void show_chat_widget_now() = 0;

    // Settings: the page's controller and its Companion category (null
    // before the page is built), the notes beside settings that disagree
    // and their poll, a category opened (false when there is none), and the
    // short confirmation on the page's pill.
    virtual settings_page::SettingsPage* settings_page() const = 0;
    virtual settings_page::CompanionSettings* companion_settings() const = 0;
    virtual settings_page::SettingConflictNotes* setting_notes() const = 0;
    virtual void poll_setting_conflicts() = 0;
    virtual bool open_settings_category(const QString& category) = 0;
    virtual void show_saved_toast_text(const QString& text) = 0;

    // The History page repainted when it exists.
    virtual void refresh_history() = 0;
    // A warning written by hand (the window's manual_warning).
    virtual void warn_manually(const QString& message, const QString& severity) = 0;

    // Sync as pages reach it: a timer changed on this computer, the phone's
    // ring for a countdown that ran out here, the one-line sync status of a
    // tab (align "left" or "right"; null when there is none) and its Turn on.
    virtual void on_timer_changed_locally() = 0;
    virtual void timer_push_ring(const json& timer) = 0;
    virtual QWidget* make_tab_sync_line(const QString& align) = 0;
    virtual void open_sync_settings_from_tab() = 0;
};

// A page host kept past the call that handed it over (in a lambda, by a
// part that may outlive the window): empty once the window has gone.  Like
// a QPointer to the window, it stands for the window's widget where a
// parent is asked for (null once it has gone).
class HostPtr {
public:
    HostPtr() = default;
    explicit HostPtr(PageHost& host) : host_(&host), alive_(&host.widget()) {}
    explicit HostPtr(PageHost* host) : host_(host), alive_(host ? &host->widget() : nullptr) {}
    PageHost* get() const { return alive_ ? host_ : nullptr; }
    PageHost* data() const { return get(); }
    PageHost* operator->() const { return get(); }
    PageHost& operator*() const { return *get(); }
    operator QWidget*() const { return alive_.data(); }

private:
    PageHost* host_ = nullptr;
    QPointer<QWidget> alive_;
};

}  // namespace orvane::gui::dashboard
