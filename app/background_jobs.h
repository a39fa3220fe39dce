// The program's background jobs: one table of rows (when a job first runs,
// how often after, and its work), armed once by the start-up right after
// the monitor thread starts.  Each job is a small gate (switched on, due,
// not everything quiet) and one call into the area that does the work.
//
// This table holds the weekly AI jobs (memory tidy, adaptive tuning, rhythm
// refresh), the tray's daily and weekly summaries and the two model
// prewarms; the other areas add their own rows with `add` before `arm`.
//
// Work that blocks runs on a worker thread named after its job, at most
// one run per job at a time: a job whose previous run still works is
// skipped with a log line.  Workers never touch a widget; what they hand
// back goes through `run_on_main`, and nobody waits for them at quit (a
// result that arrives after the window has gone is dropped).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::app {

inline constexpr double kWeeklyJobSeconds = 604800.0;
inline constexpr int kMemoryConsolidationMs = 15000;
inline constexpr int kAdaptiveTuningMs = 45000;
inline constexpr int kRhythmRefreshMs = 75000;
inline constexpr int kTraySummaryMs = 60000;
inline constexpr int kDailySummaryBalloonMs = 8000;
inline constexpr int kWeeklySummaryBalloonMs = 10000;
inline constexpr char kDailySummaryTitle[] = "Daily Summary";
inline constexpr char kWeeklySummaryTitle[] = "Weekly Summary";

// One row of the job table.
struct JobRow {
    std::string name;
    int first_ms = 0;
    int repeat_ms = 0;  // 0: runs once
    std::function<void()> run;
};

// How the table's rows are put on timers (tests keep the rows and run
// them by hand).  The default uses GUI-thread QTimers.
class JobTimers {
public:
    virtual ~JobTimers() = default;
    virtual void arm(const JobRow& row) = 0;
};

// Named worker threads, one run per name at a time.  Threads are detached:
// nothing waits for them.
class JobWorkers {
public:
    // How a worker is started (tests run it in place or hold it); default:
    // a detached thread carrying the name.
    using Spawn = std::function<void(const std::string& name, std::function<void()> work)>;
    explicit JobWorkers(Spawn spawn = {});

    // Starts `work` on the worker `name` unless that worker still runs
    // ("%s still running, skipped"); whether it started.
    bool start(const std::string& name, std::function<void()> work);
    bool busy(const std::string& name) const;
    int running() const;

private:
    struct Shared {
        mutable std::mutex mu;
        std::set<std::string> busy;
    };
    std::shared_ptr<Shared> shared_;
    Spawn spawn_;
};

// The engine's weekly work, over the stores it needs (bound by the caller).
// Every call blocks and runs on a worker thread.
class WeeklyEngine {
public:
    virtual ~WeeklyEngine() = default;
    virtual std::optional<json> consolidate_memories() = 0;
    // `apply` (only in "auto" mode) gets the changes that may be applied
    // without asking; the engine stamps its own pass.
    virtual std::optional<json> adaptive_tuning(const std::function<void(const json&)>& apply) = 0;
    virtual std::optional<json> refresh_rhythm() = 0;
};

// How the table's rows go on timers, made over the jobs (the timers go
// with them): the program's is qt_job_timers.
using MakeJobTimers = std::function<std::shared_ptr<JobTimers>(QObject* jobs)>;

// The background-AI gate is the quiet module's over `config` (open when the
// gate itself fails).
struct JobServices {
    ConfigManager* config = nullptr;
    std::shared_ptr<WeeklyEngine> engine;
    // Hands a step to the GUI thread (the main window's run_on_main).
    std::function<void(std::function<void()>)> run_on_main;
    // Applies a change list on the GUI thread through the window's dispatcher.
    std::function<void(const json& changes)> apply_changes;
    // The statistics' summaries over the blocked and limited lists.
    std::function<std::string(const std::vector<std::string>&, const std::vector<std::string>&)> daily_summary;
    std::function<std::string(const std::vector<std::string>&, const std::vector<std::string>&)> weekly_summary;
    // A tray balloon (title, text, milliseconds).
    std::function<void(const QString&, const QString&, int)> balloon;
    // The prewarms' work: the local speech model, and the engine's embedded
    // model provider (empty when the router has none).
    std::function<void()> prewarm_whisper;
    std::function<void()> prewarm_llm;
    // How a worker starts (the program's: thread_per_job) and the timers.
    JobWorkers::Spawn spawn;
    MakeJobTimers timers;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("engine", engine);
        c.required("run_on_main", run_on_main);
        c.required("apply_changes", apply_changes);
        c.required("daily_summary", daily_summary);
        c.required("weekly_summary", weekly_summary);
        c.required("balloon", balloon);
        c.may_lack("prewarm_whisper", prewarm_whisper, "no local speech model is chosen");
        c.may_lack("prewarm_llm", prewarm_llm, "the embedded model is not the engine's choice");
        c.required("spawn", spawn);
        c.required("timers", timers);
    }
};

class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJobs(JobServices services, QObject* parent = nullptr);
    ~BackgroundJobs() override;

    // A row of another area, before arm.
    void add(JobRow row);
    const std::vector<JobRow>& rows() const { return rows_; }
    // Puts every row on its timer (once).
    void arm();
    JobWorkers& workers() { return workers_; }

    // The gate: false while every kind of notification is quiet.
    bool background_ai_ok() const;

    // The jobs themselves (each starts its worker and returns).
    void memory_consolidation();
    void adaptive_tuning();
    void rhythm_refresh();
    void tray_summaries();
    // The prewarms, started during the wiring.
    void prewarm_whisper();
    void prewarm_llm();

private:
    // Days since the stamp to no decimals, -1 without one; whether the
    // week has passed.
    static bool week_passed(double stamp, double now, double* days_ago);
    void hop(std::function<void()> fn) const;

    JobServices s_;
    std::shared_ptr<JobTimers> timers_;
    JobWorkers workers_;
    std::vector<JobRow> rows_;
    bool armed_ = false;
    std::string daily_mark_;
    std::string weekly_mark_;
    // Cleared when this object goes, so a late worker result is dropped.
    std::shared_ptr<std::atomic<bool>> alive_;
};

// The program's timers: a single shot after first_ms, then a repeating
// timer for rows that repeat; all owned by `owner`.
std::shared_ptr<JobTimers> qt_job_timers(QObject* owner);
// A detached thread of its own per run, named after its job.
JobWorkers::Spawn thread_per_job();

}  // namespace orvane::app
