// The driver of sync in the running program.
//
// It decides when one pull-then-push cycle runs (the minute tick, a brisk
// extra cadence after timer changes, a local timer change, a tab opened,
// the toggle, Sync now), runs each on a worker thread, folds the result
// into a status record and a back-off, and brings every sync thread down
// at exit.  Nothing leaves the computer unless the Settings toggle is on
// and the person said yes (the consent record); both are asked again by
// every path at the moment it would start a cycle.
//
// The driver also owns the "SYNC ACROSS DEVICES" section of Settings, the
// two consent sheets asked before a cycle, Sync now and the deletion of
// the server copy (sync_settings.cpp).
//
// Everything here runs on the GUI thread except the cycle itself.  The
// window is reached through DriverWindow; the held wait and the phone's
// timer ring are seams (DriverSeams) their owners fill.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/window_api/sync_section_source.h"
#include "gui/preferences/sync/sync_status.h"
#include "gui/preferences/sync/sync_worker.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::consent_dialog {
struct ConsentAsk;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::sync {

inline constexpr int SYNC_INTERVAL_MS = 60000;
inline constexpr double SYNC_MIN_GAP_S = 20.0;
inline constexpr double SYNC_MAX_BACKOFF_S = 1800.0;
inline constexpr double SYNC_SIGNED_OUT_WAIT_S = 900.0;
inline constexpr double SYNC_RATE_LIMIT_DEFAULT_S = 60.0;
inline constexpr int SYNC_HOT_INTERVAL_MS = 5000;
inline constexpr int SYNC_ACTIVE_INTERVAL_MS = 15000;
inline constexpr double SYNC_HOT_WINDOW_S = 600.0;
inline constexpr double SYNC_TIMER_COALESCE_S = 1.0;
inline constexpr int SYNC_TIMER_DAY_BUDGET = 4000;
inline constexpr int SYNC_SHUTDOWN_WAIT_MS = 8000;
inline constexpr int SYNC_SHUTDOWN_APPLY_GRACE_MS = 20000;
inline constexpr int SYNC_WAIT_CHANNEL_STOP_MS = 2000;
inline constexpr int SYNC_STARTUP_DELAY_MS = 6000;
inline constexpr int SYNC_FOLLOWUP_RETRIES = 3;
inline constexpr int SYNC_FOLLOWUP_GAP_MS = 400;
inline constexpr std::size_t SYNC_CYCLE_LOG = 12;

// The msg of a good cycle: "{pulled} in, {pushed} out", with
// ", {skipped} too big to send" when records came back skipped.
std::string cycle_counts_msg(int pulled, int pushed, int skipped);
// The wait after a failed cycle with the streak already counted:
// min(60 × 2^min(streak, 5), 1800) seconds.
double backoff_seconds(int streak);
// Whether a tab of this label starts a cycle when opened.
bool tab_wants_sync(const QString& label);

// What the driver reaches of the main window.  An empty slot does nothing
// (stores: none; timer_active: no timer store).
struct DriverWindow {
    ConfigManager* config = nullptr;
    // Parent of the sheets, boxes and toasts (none: no toast).
    QWidget* window = nullptr;
    // The window's minute timer (the run marker's heartbeat rides on it);
    // none: the driver makes its own.
    QTimer* minute_timer = nullptr;
    // Built on the GUI thread for each cycle.
    std::function<StoresMap()> stores;
    // The Notes panel saves the open note's pending keys; it repaints its
    // library list; the Today page repaints.
    std::function<void()> flush_notes;
    std::function<void()> refresh_notes_list;
    std::function<void()> refresh_today;
    // Whether the timer store holds a timer that has not ended; empty
    // means there is no timer store.
    std::function<bool()> timer_active;
    // The label of the tab at an index ("" when none).
    std::function<QString(int)> tab_label;
    std::function<void()> open_phone_app_card;

    template <class Census>
    void describe(Census& c) const {
        c.required("stores", stores);
        c.required("flush_notes", flush_notes);
        c.required("refresh_notes_list", refresh_notes_list);
        c.required("refresh_today", refresh_today);
        c.required("timer_active", timer_active);
        c.required("tab_label", tab_label);
        c.required("open_phone_app_card", open_phone_app_card);
    }
};

// The parts of sync other areas fill: the held wait and the phone's
// timer ring.  Each may stay empty.
struct DriverSeams {
    std::function<void()> apply_wait_channel_state;
    // Whether the held wait carries the load now (none: not carrying).
    std::function<bool()> wait_channel_carrying;
    std::function<void()> clear_wait_auth_block;
    std::function<void(int ms)> stop_wait_channel;
    // The phone's booking for the shared timer, brought in line.
    std::function<void()> timer_push_reconcile;
    std::function<void()> stop_push_sender;
    // A countdown that ran out here rings on the phone.
    std::function<void(const json& timer)> timer_push_ring;
    // The one-line status of the Notes and Brain Dump tabs, repainted with
    // the Settings status line and on the minute tick.
    std::function<void()> repaint_tab_lines;

    template <class Census>
    void describe(Census& c) const {
        c.required("apply_wait_channel_state", apply_wait_channel_state);
        c.required("wait_channel_carrying", wait_channel_carrying);
        c.required("clear_wait_auth_block", clear_wait_auth_block);
        c.required("stop_wait_channel", stop_wait_channel);
        c.required("timer_push_reconcile", timer_push_reconcile);
        c.required("stop_push_sender", stop_push_sender);
        c.required("timer_push_ring", timer_push_ring);
        c.required("repaint_tab_lines", repaint_tab_lines);
    }
};

// `now`, `run_cycle`, `purge` and `session_token` are always given
// (program_driver_options has the program's).
struct DriverOptions {
    // Epoch seconds (the program's: the core clock).
    std::function<double()> now;
    // One cycle on the worker thread.
    CycleRunner run_cycle;
    // The purge request for a session token; runs on a worker thread.
    std::function<orvane::sync::PurgeResult(ConfigManager& config, const std::string& token)> purge;
    // The session token ("" when signed out).
    std::function<std::string(ConfigManager& config)> session_token;
    int startup_delay_ms = SYNC_STARTUP_DELAY_MS;

    template <class Census>
    void describe(Census& c) const {
        c.required("now", now);
        c.required("run_cycle", run_cycle);
        c.required("purge", purge);
        c.required("session_token", session_token);
    }
};
// The program's: a cycle over the window's stores, the backend's purge
// route and the saved session's token.
DriverOptions program_driver_options();

class SyncDriver : public QObject, public dashboard::SyncSectionSource {
    Q_OBJECT
public:
    // The consent sheets, the section's questions, its purge's closing box,
    // its toasts and the start-up cycle's and a follow-up's waits go through
    // `ui`.
    SyncDriver(controls::UiPorts& ui, DriverWindow window, DriverOptions options, QObject* parent = nullptr);
    ~SyncDriver() override;

    DriverSeams& seams() { return seams_; }
    // The window's minute timer, once it exists (before set-up).
    void set_minute_timer(QTimer* timer) { w_.minute_timer = timer; }
    ConfigManager* config() const { return w_.config; }

    // ---------------------------------------------------------- the driver
    // The timers, the wait channel's first state, the start-up cycle and
    // the quit hook.  Once.
    void setup_sync_timer();
    bool sync_ready() const;
    std::vector<std::string> sync_allowed_kinds() const;
    StoresMap sync_stores() const;
    bool sync_tick(const std::string& reason, bool urgent = false);
    bool sync_after_timer_change(const std::string& reason = "timer-local");
    void on_timer_changed_locally();
    void on_timer_record_for_cadence();
    void on_tab_changed_for_sync(int index);
    bool start_sync_worker(const std::string& reason,
                           std::function<void(const orvane::sync::CycleResult&)> on_done = {});
    void on_sync_done(const orvane::sync::CycleResult& result, const std::string& reason,
                      const std::function<void(const orvane::sync::CycleResult&)>& on_done);
    bool sync_cycle_in_flight() const;
    int apply_sync_cadence();
    int sync_cadence_interval_ms(std::optional<double> at = std::nullopt);
    int sync_timer_cycles_today_count();
    void sync_timer_cycle_spent();
    bool sync_timer_budget_left();
    void repaint_after_sync();
    // The minute tick and the extra tick.
    void on_sync_cadence();
    void on_sync_hot_tick();
    bool drain_sync_followup(int attempt = 0);
    void open_sync_hot_window();
    // A countdown that ran out here: the phone's ring first (a failure is
    // logged), for the finished-timer path to call.
    void timer_push_ring(const json& timer);
    // Stops everything; safe more than once and after the window is gone.
    void shutdown_sync(int wait_ms = SYNC_SHUTDOWN_WAIT_MS);

    // ------------------------------------------------------- the settings
    surfaces::CollapsibleSection* build_sync_section(const QString& accent_muted, QWidget* parent) override;
    std::pair<bool, std::vector<std::string>> sync_copy_state() const override;
    void on_sync_checkbox_toggled(bool on);
    bool sync_consent_ok();
    void on_sync_toggled(bool on);
    bool show_sync_consent_sheet();
    bool show_sync_rescope_sheet();
    void maybe_ask_about_sync();
    bool maybe_ask_for_sync_consent(bool force = false);
    bool maybe_ask_wider_sync_scope(bool force = false);
    QString sync_status_text() const;
    void refresh_sync_status_label();
    void refresh_sync_consent_label();
    void refresh_sync_desc_label();
    void run_sync_now(QAbstractButton* button = nullptr);
    void offer_purge_after_off();
    bool purge_synced_data(bool confirm = true);
    void sync_toast(const QString& message, bool ok = true);

    // --------------------------------------------------------- the fields
    SyncStatus _sync_state;
    int _sync_fail_streak = 0;
    double _sync_next_allowed_at = 0.0;
    double _sync_last_started_at = 0.0;
    QPointer<SyncWorker> _sync_worker;
    bool _sync_consent_asked = false;
    bool _sync_rescope_asked = false;
    QPointer<QTimer> _sync_timer;
    QPointer<QTimer> _sync_hot_timer;
    double _sync_hot_until = 0.0;
    int _sync_hot_interval_ms = 0;
    std::string _sync_followup_reason;
    double _sync_timer_burst_at = 0.0;
    int _sync_timer_cycles_today = 0;
    std::string _sync_timer_cycles_day;
    std::deque<std::pair<std::string, double>> _sync_cycle_log;
    // Kinds whose store file could not be read (encrypted with its key
    // missing, or damaged), looked at once: at set-up with the switch on,
    // else when it is first turned on.  No cycle starts while one of them
    // is consented, so nothing pulled is written over it.
    std::set<std::string> _unreadable_kinds;
    bool _stores_checked = false;

    // The section's widgets (null until the Settings page is built).
    QPointer<surfaces::CollapsibleSection> _sync_section;
    QPointer<QLabel> _sync_desc_lbl;
    QPointer<QCheckBox> _sync_toggle;
    QPointer<QLabel> _sync_status_lbl;
    QPointer<QPushButton> _phone_app_btn;
    QPointer<QLabel> _sync_consent_lbl;
    QPointer<QPushButton> _sync_now_btn;
    QPointer<QPushButton> _sync_purge_btn;

    // Tests: how many workers this driver started.
    int workers_started() const { return workers_started_; }

private:
    double now() const;
    void note_sync_cycle(const std::string& reason);
    void find_unreadable_stores();
    bool toggle_on() const;
    // A question over the window, its safe answer `no` the default for Enter.
    bool ask_box(const QString& title, const QString& html, const QString& no, bool danger);
    // A consent sheet over the window, run through the ports: true only for
    // its accept button.
    bool ask_consent(const consent_dialog::ConsentAsk& ask);

    controls::UiPorts& ui_;
    DriverWindow w_;
    DriverOptions o_;
    DriverSeams seams_;
    bool set_up_ = false;
    bool shut_down_ = false;
    int workers_started_ = 0;
};

}  // namespace orvane::gui::sync
