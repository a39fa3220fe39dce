// The activity monitor: one long-lived thread that wakes every
// check_interval_seconds, reads what is in front of the person, counts the
// time per application and decides what, if anything, to do about it.  It
// tells the interface what it decided only through its queued signals.
// The steps that judge and act (drift, blocks, limits, later the holds and
// nudges) live above it and see it only through TickHost (tick_steps.h);
// the program installs them with install_steps before the thread starts.
//
// Locking: one monitor-wide lock guards the per-application state, the last
// context and the flags.  It is never held while a signal is emitted, while
// the AI engine is called or while another component's lock is taken
// (configuration, stores, statistics); readers on other threads get copies.
#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QThread>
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
#include "data/day_records.h"
#include "data/mission_store.h"  // also declares orvane::json to Qt
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"
#include "monitor/day_shape.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_reconcile.h"
#include "monitor/journal.h"
#include "monitor/pause.h"
#include "monitor/presence.h"
#include "monitor/privacy.h"
#include "monitor/rules.h"
#include "monitor/tick_steps.h"
#include "monitor/usage_stats.h"

namespace orvane {

class ConfigManager;
class GoalStore;

class MonitorThread : public QThread, public privacy::FrontWindowSource {
    Q_OBJECT
public:
    static constexpr double STARTUP_GRACE_SEC = 90.0;
    static constexpr double STATS_SAVE_EVERY_SEC = 60.0;

    struct Options {
        MissionStore* mission_store = nullptr;
        ProfileStore* profile_store = nullptr;
        GoalStore* goal_store = nullptr;
        BrowserNudgeStore* browser_nudge_store = nullptr;
        // Where the foreground, idle time and microphone are read (default: the OS layer).
        std::shared_ptr<PresenceReader> presence;
        // The program's one engine (default: the fixed sentences of NullAIEngine).
        std::shared_ptr<AIEngine> ai;
        // Hosts file and closing applications (default: the system enforcer).
        std::shared_ptr<Enforcer> enforcer;
        // stats.json (default: in the data root).
        std::optional<std::string> stats_path;
        // The client registry, the site focus and the extension offer's
        // ledger the steps read on the monitor thread (default: no browser,
        // no site, no offer).
        BrowserServices browsers;
    };

    explicit MonitorThread(ConfigManager& config, QObject* parent = nullptr);
    MonitorThread(ConfigManager& config, Options options, QObject* parent = nullptr);
    ~MonitorThread() override;

    // ---------------------------------------------------------- lifecycle
    // Ends the loop, wakes its wait and joins the thread; with `save` the
    // statistics are then saved and the mission store's pending changes
    // written.  After stop(false) nothing writes
    // stats.json any more.
    void stop(bool save = true);
    void suppress();
    void unsuppress();

    // ------------------------------------------------ pause, snooze, intent
    void pause();
    void resume();
    void snooze_current_app(int minutes);
    void reset_current_app();
    int mark_intentional(double minutes = 0, const std::string& app = {});
    std::map<std::string, double> intent_status() const;
    int clear_intentional(const std::string& app = {});
    // Monitor thread; the steps reach these through TickHost.
    void intent_expire_tick();
    bool intent_active(const std::string& app) const;
    double intent_limit_bonus(const std::string& app) const;

    // ------------------------------------ away time, wind-down, time blocks
    // GUI thread (any thread is safe); see monitor/day_shape.h.
    double start_away(std::optional<double> minutes = std::nullopt, std::optional<double> until_ts = std::nullopt) {
        return day_->start_away(minutes, until_ts);
    }
    void end_away(const std::string& reason = "movement") { day_->end_away(reason); }
    int start_wind_down(const json& minutes) { return day_->start_wind_down(minutes); }
    bool snooze_wind_down(const json& minutes = 15) { return day_->snooze_wind_down(minutes); }
    void cancel_wind_down(const std::string& reason = "user cancelled") { day_->cancel_wind_down(reason); }
    json wind_down_status() const { return day_->wind_down_status(); }
    int start_time_blocks(const json& blocks, bool announce = true) { return day_->start_time_blocks(blocks, announce); }
    bool skip_time_block() { return day_->skip_time_block(); }
    void cancel_time_blocks(const std::string& reason = "user cancelled") { day_->cancel_time_blocks(reason); }
    json time_blocks_status() const { return day_->time_blocks_status(); }
    static bool block_is_break(std::string_view label) { return DayShape::block_is_break(label); }

    // ------------------------------------------------ journal and situation
    void journal(const std::string& note);
    // Any thread.
    std::vector<std::string> context_thread(int minutes = 25, int limit = 14) const;
    // The named parts for a nudge text; a part that cannot be read is left out.
    json gather_situation() const;

    // --------------------------------------------------------- readings
    // The window in front, without idle seconds; any thread.
    std::optional<ForegroundContext> get_active_context();
    // The monitor's full-screen test (1-pixel tolerance) on a window, or on
    // the foreground window when `window` is 0; false on any failure.
    static bool is_foreground_fullscreen(std::uint64_t window = 0);

    // Copies of the monitor's state, for other threads.
    std::map<std::string, double> get_stats() const;  // the application timers
    MonitorAppState state() const;
    std::optional<std::string> last_app() const;
    ForegroundContext last_context() const;
    bool last_was_sensitive() const;
    double last_idle_seconds() const;
    bool paused() const;
    bool suppressed() const;
    ConfigManager& config() const { return config_; }
    double startup_grace_until() const;
    // Changes the per-application state under the monitor lock (the block
    // countdown driver after a close).  `fn` must not emit, call out or
    // take another lock.
    void update_state(const std::function<void(MonitorAppState&)>& fn);
    // "Clear all usage stats": empties the statistics, the timers and the warned marks.
    void clear_usage_stats();

    const rules::Scheduler& scheduler() const { return scheduler_; }
    // The usage statistics, for reading (the monitor alone records and saves).
    const StatsManager& stats() const { return stats_; }
    // What closes applications and edits the hosts file (the intervention
    // handlers close through it too).
    std::shared_ptr<Enforcer> enforcer_ptr() const { return enforcer_; }
    // The program's one engine (the shell hands it to the companion chat).
    std::shared_ptr<AIEngine> ai_ptr() const { return ai_; }
    // Where the foreground and idle time are read (checks on threads of
    // their own hold it, never the monitor).
    std::shared_ptr<PresenceReader> presence_ptr() const { return presence_; }

    // Lets the code above the monitor fill the tick's steps: `install` gets
    // the monitor's narrow interface and the slots as they are (the
    // monitor's own reconcile and rule matching already in place).  Call it
    // before start(); the host it is given lives as long as the monitor.
    void install_steps(const std::function<void(TickHost& host, TickSteps& steps)>& install);

    // One tick (the thread runs it every interval).
    void tick();
    // One pass of the loop body without its sleep: the sleep-gap check, the
    // tick unless paused, and the periodic statistics save.
    // `sleep_started` is the monotonic time the previous sleep began and
    // `planned_wait` how long that sleep was meant to last (below 0: the
    // current interval).  Answers the interval it used.
    double run_iteration(double sleep_started, double planned_wait = -1);
    // The interval from the settings: 10 when unreadable, at least 1 s.
    double interval() const;

    // The privacy checks' view of the window in front.
    bool last_tick_sensitive() const override { return last_was_sensitive(); }
    std::optional<json> foreground_context() override;

signals:
    void show_overlay(QString message, QString severity, orvane::json reason);
    void enforce_countdown(QString app, QString pattern, QString message);
    void block_countdown(QString key);
    void away_resumed(double minutes);
    void wind_down_finished(int snoozes_left);
    void time_blocks_finished();
    void churn_detected(int distinct_apps, int window_minutes);
    void prompt_friction(QString app);
    void self_care_toast(QString kind, QString message);
    void calm_down_suggestion(QString message);
    void confirm_autocomplete(orvane::json items);
    void welcome_back(orvane::json record);
    void triggered_nudge_fired(QString message);
    void browser_extension_offer();

protected:
    void run() override;

private:
    class Host;  // the steps' view of the monitor (monitor_thread.cpp)

    bool on_break_now() const;
    // Works out ctx.is_fullscreen when the reading left it for later.
    void settle_fullscreen(ForegroundContext& ctx);
    void periodic_save();

    ConfigManager& config_;
    MissionStore* mission_store_;
    ProfileStore* profile_store_;
    GoalStore* goal_store_;
    BrowserNudgeStore* browser_nudge_store_;
    const BrowserServices browsers_;
    std::shared_ptr<PresenceReader> presence_;
    std::shared_ptr<Enforcer> enforcer_;
    std::shared_ptr<AIEngine> ai_;
    rules::Scheduler scheduler_;
    StatsManager stats_;
    HostsReconciler reconciler_;
    TickSteps steps_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<DayShape> day_;

    mutable std::mutex mu_;  // the monitor lock
    MonitorAppState state_;
    ForegroundContext last_context_;
    bool last_was_sensitive_ = false;
    double last_idle_seconds_ = 0.0;
    double startup_grace_until_ = 0.0;

    ContextJournal journal_;
    ChurnDetector churn_;            // monitor thread only
    CallStateTracker call_tracker_;  // monitor thread only
    double stats_save_countdown_ = STATS_SAVE_EVERY_SEC;  // monitor thread only

    // The loop's run flag and its interruptible wait.
    std::mutex wait_mu_;
    std::condition_variable wake_;
    std::atomic<bool> running_{true};
    // Held around each statistics save and by stop(false), so no save can
    // land after stop(false) returns.
    std::mutex save_mu_;
    bool saves_allowed_ = true;
};

}  // namespace orvane
