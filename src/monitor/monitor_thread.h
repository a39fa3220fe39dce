// The activity monitor: one long-lived thread that wakes every
// check_interval_seconds, reads what is in front of the person, counts the
// time per application and decides what, if anything, to do about it.  It
// tells the interface what it decided only through its queued signals.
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
#include "monitor/block_modes.h"
#include "monitor/browser_seam.h"
#include "monitor/classifier.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_reconcile.h"
#include "monitor/journal.h"
#include "monitor/pause.h"
#include "monitor/presence.h"
#include "monitor/privacy.h"
#include "monitor/rules.h"
#include "monitor/usage_stats.h"

namespace orvane {

class ConfigManager;
class GoalStore;
namespace drift {
class DriftJudge;
}

// What the rule step of a tick found for the application in front.
struct TickRuleMatch {
    bool exempt = false;                 // full-screen-only rule, not full screen
    std::optional<std::string> blocked;  // the matched blocked pattern
    std::optional<std::string> limited;  // the matched limited pattern
};

// The tick's steps that other parts of the monitor fill in.  An empty slot
// is skipped (a query slot reads as its "nothing" answer).  The monitor
// fills reconcile_sites, match_rules, blocked_app and limited_app (the last
// two from block_step.h) and drift (drift.h) itself; the others start empty.
// Set them before the thread starts; they run on the monitor thread,
// without the monitor lock, and may emit the monitor's signals.
struct TickSteps {
    // Make the hosts file hold what should be blocked now.  Runs when the
    // loop starts and on every tick; catches its own failures.
    std::function<void()> reconcile_sites;
    // Away mode holds: the tick stops before reading the foreground.
    std::function<bool()> away_active;
    // Self-care check with the record and the interval (guarded).
    std::function<void(const ForegroundContext&, double)> self_care;
    // The redacted event for a sensitive window (with a mission store and
    // settings.store_activity_summaries on).
    std::function<void(const ForegroundContext&)> log_sensitive_event;
    std::function<void(const ForegroundContext&, double)> triggered_nudges;
    std::function<void(double)> wind_down_advance;
    std::function<void(double)> time_block_advance;
    // Rule matching for the lower-cased application name.
    std::function<TickRuleMatch(const ForegroundContext&, const std::string&)> match_rules;
    // A blocked application matched: enforcement; the tick ends after it.
    std::function<void(const ForegroundContext&, const std::string& app, const std::string& pattern)> blocked_app;
    // A limited application matched: friction prompt, limits, heads-up.
    std::function<void(const ForegroundContext&, const std::string& app, const std::string& pattern)> limited_app;
    // A day plan runs and its current block is a break.
    std::function<bool()> on_break;
    // The wind-down and time-block status records while one runs, else null.
    std::function<json()> wind_down_status;
    std::function<json()> time_block_status;
    // Drift judgement with the record (as a mapping), today's mission and the interval.
    std::function<void(const json& context, const DailyMission&, double)> drift;
};

class MonitorThread : public QThread, public privacy::FrontWindowSource {
    Q_OBJECT
public:
    static constexpr double STARTUP_GRACE_SEC = 90.0;
    static constexpr double STATS_SAVE_EVERY_SEC = 60.0;
    static constexpr double FRICTION_PROMPT_THROTTLE_SEC = 3600.0;
    static constexpr double FOCUS_CELEBRATE_MIN_SEC = 900.0;
    static constexpr double FOCUS_CELEBRATE_THROTTLE_SEC = 1800.0;
    static constexpr double IDLE_LONG_SEC = 900.0;
    static constexpr double IDLE_RETURN_THROTTLE_SEC = 3600.0;
    static constexpr double IDLE_RESUME_THRESHOLD_SEC = 60.0;
    static constexpr double STUCK_VIEW_MIN_SEC = 1800.0;
    static constexpr double STUCK_VIEW_THROTTLE_SEC = 5400.0;
    static constexpr double STUCK_VIEW_IDLE_CAP_SEC = 300.0;

    struct Options {
        MissionStore* mission_store = nullptr;
        ProfileStore* profile_store = nullptr;
        GoalStore* goal_store = nullptr;
        BrowserNudgeStore* browser_nudge_store = nullptr;
        // Where the foreground, idle time and microphone are read (default: the OS layer).
        std::shared_ptr<PresenceReader> presence;
        // The program's one engine (default: built from the configuration).
        std::shared_ptr<AIEngine> ai;
        // Hosts file and closing applications (default: the system enforcer).
        std::shared_ptr<Enforcer> enforcer;
        // stats.json (default: in the data root).
        std::optional<std::string> stats_path;
    };

    explicit MonitorThread(ConfigManager& config, QObject* parent = nullptr);
    MonitorThread(ConfigManager& config, Options options, QObject* parent = nullptr);
    ~MonitorThread() override;

    // The process's live monitor, or null.
    static MonitorThread* active_monitor();

    // ---------------------------------------------------------- lifecycle
    // Ends the loop, wakes its wait and joins the thread; with `save` the
    // statistics are then saved.  After stop(false) nothing writes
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
    // Monitor thread, for the drift judgement and the limited step.
    void intent_expire_tick();
    bool intent_active(const std::string& app) const;
    double intent_limit_bonus(const std::string& app) const;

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
    double startup_grace_until() const;
    // Changes the per-application state under the monitor lock (the block
    // countdown driver after a close).  `fn` must not emit, call out or
    // take another lock.
    void update_state(const std::function<void(MonitorAppState&)>& fn);
    // "Clear all usage stats": empties the statistics, the timers and the warned marks.
    void clear_usage_stats();

    Enforcer& enforcer() { return *enforcer_; }
    const rules::Scheduler& scheduler() const { return scheduler_; }
    StatsManager& stats() { return stats_; }
    const LocalClassifier& classifier() const { return classifier_; }
    block_modes::BlockController& block_ctl() { return block_ctl_; }
    AIEngine& ai() { return *ai_; }
    std::shared_ptr<AIEngine> ai_ptr() const { return ai_; }
    ConfigManager& config() { return config_; }
    MissionStore* mission_store() const { return mission_store_; }
    ProfileStore* profile_store() const { return profile_store_; }
    GoalStore* goal_store() const { return goal_store_; }
    BrowserNudgeStore* browser_nudge_store() const { return browser_nudge_store_; }

    // The tick's filled-in steps; set before start().
    TickSteps& steps() { return steps_; }
    // The drift judgement the monitor installs as its drift step.
    drift::DriftJudge& drift_judge() { return *drift_; }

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
    bool on_break_now() const;
    void periodic_save();

    ConfigManager& config_;
    MissionStore* mission_store_;
    ProfileStore* profile_store_;
    GoalStore* goal_store_;
    BrowserNudgeStore* browser_nudge_store_;
    std::shared_ptr<PresenceReader> presence_;
    std::shared_ptr<Enforcer> enforcer_;
    std::shared_ptr<AIEngine> ai_;
    rules::Scheduler scheduler_;
    StatsManager stats_;
    LocalClassifier classifier_;
    block_modes::BlockController block_ctl_;
    HostsReconciler reconciler_;
    TickSteps steps_;
    std::unique_ptr<drift::DriftJudge> drift_;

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
