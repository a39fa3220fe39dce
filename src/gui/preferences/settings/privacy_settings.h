// The PRIVACY section of the Settings page (filed under the data category)
// and every handler behind it: the status card of what the program does
// with the screen and the activity, the monitoring switches, the person's
// own sensitive apps and title keywords, protection from screen capture,
// the two opt-ins that send something to the maker, the data controls
// (pause, log folder, the one-file export, deleting activity data, the two
// clears, resetting the privacy settings) and encryption at rest.
//
// The section reaches the rest of the program only through PrivacyWindow
// and the UI ports (its boxes, the save picker, the export question and its
// toasts); a slot left empty does what its comment says.  Every switch here that
// the AI engines read ends by invalidating both engines' model clients.
// GUI thread only, except the one-file export and the encryption rewrite,
// which each run on a thread of their own and come back through
// run_on_main.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/preferences/settings/settings_neighbours.h"

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvane {
class ConfigManager;
class DictationHistory;
class MissionStore;
class MonitorThread;
namespace settings {
class Entry;
}
}  // namespace orvane
namespace orvane::ai {
class ConversationStore;
class ProfileStore;
}  // namespace orvane::ai
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kPrivacyTitle[] = "PRIVACY";

inline constexpr char EXPORT_JSON_LABEL[] = "Export as one JSON file";
inline constexpr char EXPORT_JSON_TIP[] =
    "One JSON file, saved where you choose: your settings, profile, missions and tasks, activity, task log and chat "
    "history. For everything on this computer, notes, captures and goals included, use Download my data under "
    "Backup & restore.";
inline constexpr char kExportJsonName[] = "zuveve_export.json";

// The anchors of the notes beside this section's switches.
inline constexpr char kTrackAppsAnchor[] = "privacy.track_apps";
inline constexpr char kTrackIdleAnchor[] = "privacy.track_idle";
inline constexpr char kCloudScreenshotsAnchor[] = "privacy.cloud_screenshots";

// Status card values.
inline constexpr char kQuietNoAi[] = "Quiet, no AI (blocks still on)";

// The status card's AI mode word for a stored privacy mode: "Balanced",
// "Maximum quality", "Fully local", else the stored value itself.
QString privacy_mode_label(const QString& mode);

// What the five lines of the status card say.
struct PrivacyStatus {
    QString ai_mode, cloud, stored, summaries, monitoring;
};
// From the configuration, whether the live monitor is paused and whether
// every kind of notification is quiet.
PrivacyStatus privacy_status(const ConfigManager& config, bool live_paused, bool everything_quiet);

// The store files the encryption switch rewrites, under the folder of
// config.json, in order: conversation.json and seven files of data/.
std::vector<std::string> encrypted_store_files(const std::string& config_folder);

// The one-file export: the members of its object in order, each left out
// when its source is missing (see the .cpp).
struct OneFileSources {
    json config;                                 // the whole configuration (scrubbed here)
    std::optional<std::vector<json>> dictation;  // plain records; nothing: no member
    std::optional<json> profile;
    MissionStore* missions = nullptr;
    std::optional<std::vector<json>> plan_proposals;
    std::optional<std::vector<json>> conversation;
};
json build_one_file_export(const OneFileSources& sources);

// The 0.5 pause as the section uses it; every part always given (the
// window's shared pause).
struct PauseSeam {
    // Flips the shared pause (a running timed or indefinite pause resumes,
    // else monitoring pauses until turned back on) and relabels every pause
    // control; answers the new state.
    std::function<bool()> toggle;
    // Whether the live monitor is paused now.
    std::function<bool()> live_paused;
    // Whether every kind of notification is quiet.
    std::function<bool()> everything_quiet;
    // Hands the section's pause button to the shared pause, which keeps its
    // label in step.
    std::function<void(QAbstractButton* button)> register_button;

    template <class Census>
    void describe(Census& c) const {
        c.required("toggle", toggle);
        c.required("live_paused", live_paused);
        c.required("everything_quiet", everything_quiet);
        c.required("register_button", register_button);
    }
};

struct PrivacyMachine {
    // The log folder ("" when none is configured).
    std::function<QString()> log_dir;
    // Whether the encrypted archive and the credential store are there.
    std::function<bool()> crypto_available;

    template <class Census>
    void describe(Census& c) const {
        c.required("log_dir", log_dir);
        c.required("crypto_available", crypto_available);
    }
};
// The program's: core's log folder and the encryption facilities' own
// check.
PrivacyMachine privacy_machine();

struct PrivacyWindow {
    // The configuration; always given.
    ConfigManager* config = nullptr;
    // Both engines drop their model client (rebuilt at their next call).
    std::function<void()> invalidate_ai_clients;
    // The Today page (after deleting activity data) and its overview
    // (after a pause change).
    std::function<void()> refresh_today;
    std::function<void()> refresh_overview;
    PauseSeam pause;
    // The activity monitor; null while there is none.
    std::function<MonitorThread*()> monitor;
    MissionStore* missions = nullptr;
    ai::ProfileStore* profiles = nullptr;
    ai::ConversationStore* conversation = nullptr;
    // The window's dictation history (none: nothing to export).
    std::function<DictationHistory*()> window_history;
    PlanningServices planning;
    AccountServices account;
    // The two clears of the section (empty in a test: the buttons are
    // disabled).
    std::function<void()> clear_conversation;
    std::function<void()> clear_stats;
    // The windows capture protection covers: the main window and, when they
    // exist, the companion window and its collapsed bubble.
    std::function<std::vector<QWidget*>()> capture_windows;
    // The companion window keeps the setting for the windows it makes later.
    std::function<void(bool excluded)> chat_capture_excluded;
    // The AI MODE section's radio buttons by mode (filled when it is built).
    std::map<QString, QPointer<QAbstractButton>>* ai_mode_buttons = nullptr;
    // What the section asks of the machine; always given (privacy_machine
    // has the program's, tests replace what they script).
    PrivacyMachine machine;
    // What boxes show over.
    std::function<QWidget*()> window;
    // Hands a callable to the GUI thread (from the section's threads).
    std::function<void(std::function<void()>)> run_on_main;

    // The window gives every one of them (a test leaves out what it does
    // not watch; the clears' buttons are then disabled).
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("refresh_today", refresh_today);
        c.required("refresh_overview", refresh_overview);
        c.part("pause", pause);
        c.required("monitor", monitor);
        c.required("missions", missions);
        c.required("profiles", profiles);
        c.required("conversation", conversation);
        c.required("window_history", window_history);
        c.part("planning", planning);
        c.part("account", account);
        c.required("clear_conversation", clear_conversation);
        c.required("clear_stats", clear_stats);
        c.required("capture_windows", capture_windows);
        c.required("chat_capture_excluded", chat_capture_excluded);
        c.required("ai_mode_buttons", ai_mode_buttons);
        c.part("machine", machine);
        c.required("window", window);
        c.required("run_on_main", run_on_main);
    }
};

class PrivacySettings : public QObject {
    Q_OBJECT
public:
    // Its boxes, questions, save picker, export question, toasts and the
    // file manager go through `ui`; refuses a window without its
    // configuration, its machine or a part of the shared pause.
    PrivacySettings(controls::UiPorts& ui, PrivacyWindow window, QObject* parent = nullptr);
    ~PrivacySettings() override;

    // Puts the builder into the page's table.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_privacy_section(SettingsPage& page, QWidget* parent);
    QLayout* _build_privacy_body();

    // ----- the status card
    QFrame* _make_privacy_status_card();
    static QLabel* _status_line(const QString& label);
    static QLabel* _small_label(const QString& text);
    // Nothing before the card is built.
    void _refresh_privacy_status();

    // ----- handlers
    void _on_privacy_toggle(const QString& key, bool value);
    void _refresh_user_sensitive_lists();
    void _show_default_sensitive_apps();
    void _show_default_sensitive_keywords();
    void _add_user_sensitive_app();
    void _remove_user_sensitive_app();
    void _add_user_sensitive_keyword();
    void _remove_user_sensitive_keyword();
    void _on_stealth_toggled(bool enabled);
    void refresh_capture_protection();
    void _on_usage_analytics_toggled(bool enabled);
    void _on_share_os_toggled(bool enabled);
    void _toggle_settings_monitoring_pause();
    void _open_log_folder();
    void _export_all_data();
    std::optional<std::vector<json>> _dictation_entries_for_export();
    void _delete_all_activity_data();
    void _reset_privacy_settings();
    void _toggle_local_encryption(bool checked);

    // Waits for a running export or encryption rewrite (tests).  Nothing
    // else waits for them here: each runs on a held thread with its own
    // copies (core/worker_threads.h), which the way out waits for.
    void wait_for_workers();
    bool export_running() const { return work_->exporting.load(); }
    bool migration_running() const { return work_->migrating.load(); }

    PrivacyWindow& window() { return w_; }

    struct Controls {
        QPointer<QFrame> status_card;
        QPointer<QLabel> status_ai_mode, status_cloud, status_stored, status_summaries, status_monitoring;
        // By key (the short key under `settings`).
        std::map<QString, QPointer<QCheckBox>> switches;
        QPointer<QListWidget> user_apps, user_keywords;
        QPointer<QLineEdit> app_input, keyword_input;
        QPointer<QPushButton> add_app, remove_app, add_keyword, remove_keyword;
        QPointer<QPushButton> view_apps, view_keywords;
        QPointer<QCheckBox> never_send_sensitive;
        QPointer<QCheckBox> stealth, analytics, share_os, encrypt;
        // Why the capture switch is greyed, under it (only where the desktop has no such protection).
        QPointer<QLabel> stealth_note;
        // Whether screenshots go to a cloud model now (the status card's words).
        QPointer<QLabel> screenshots_now;
        QPointer<QPushButton> pause, open_logs, export_json;
        QPointer<QPushButton> delete_activity, clear_conversation, clear_stats, reset;
    };
    const Controls& controls() const { return c_; }

private:
    QCheckBox* monitoring_switch(const settings::Entry& entry, const QString& text);
    void write_quiet(const settings::Entry& entry, const json& value);
    void invalidate();
    void poll_notes();
    // A question through the ports, Enter answering no: true only for the
    // accepting answer; a box that fails to show is a no.  The body is rich
    // text of our own.
    bool ask(const QString& title, const QString& body, const QString& yes, const QString& no, bool danger = false);
    // A box that only tells, through the ports.
    void tell(const QString& title, const QString& body);
    void toast(const QString& kind, const QString& text);
    void post(std::function<void()> fn);
    QWidget* over() const;
    ConfigManager* config() const;
    bool live_paused() const;
    bool paused_now() const;
    bool toggle_pause();
    void add_to_list(const settings::Entry& entry, QLineEdit* input);
    void remove_from_list(const settings::Entry& entry, QListWidget* list);
    void set_checked_as_clicked(QAbstractButton* control, bool on);
    void finish_export(const QString& path, const QString& error);
    void finish_migration(bool on, std::size_t left);

    controls::UiPorts& ui_;
    PrivacyWindow w_;
    QPointer<SettingsPage> page_;
    Controls c_;
    // Shared with the threads, which may outlive this section.
    struct Work {
        std::mutex mu;
        std::condition_variable ended;
        int running = 0;
        std::atomic<bool> exporting{false};
        std::atomic<bool> migrating{false};
    };
    std::shared_ptr<Work> work_ = std::make_shared<Work>();
    // Starts `body` on a held thread; the work count covers it.
    void start_work(const char* name, std::function<void()> body);
    // Hands `fn` to the GUI thread, run there while this section lives.
    static void post_from(const std::function<void(std::function<void()>)>& hop, QPointer<PrivacySettings> self,
                          std::function<void()> fn);
};

}  // namespace orvane::gui::settings_page
