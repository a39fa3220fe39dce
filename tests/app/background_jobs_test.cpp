// The background job table on recorded timers and a manual clock: the
// weekly AI jobs' gate and week, their stamps, the adaptive modes (auto
// applies through the GUI thread), one run per job at a time, the tray
// summaries in their minute, and the two prewarms' conditions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>

#include "ai/ai_state.h"
#include "background_jobs.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/settings.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "monitor/quieting.h"

namespace orvane::app {
namespace {

constexpr double kJobsDay = 86400.0;

struct RecordedJobTimers final : JobTimers {
    std::vector<JobRow> armed;
    void arm(const JobRow& row) override { armed.push_back(row); }
};

class ScriptedWeeklyEngine final : public WeeklyEngine {
public:
    std::mutex mu;
    std::vector<std::string> calls;
    std::optional<json> result = json{{"ok", true}};
    json auto_changes = json::array({{{"action", "set_setting"}}});
    bool apply_given = false;

    std::optional<json> consolidate_memories() override { return note("consolidate"); }
    std::optional<json> adaptive_tuning(const std::function<void(const json&)>& apply) override {
        {
            std::lock_guard lock(mu);
            apply_given = static_cast<bool>(apply);
        }
        if (apply) apply(auto_changes);
        return note("tuning");
    }
    std::optional<json> refresh_rhythm() override { return note("rhythm"); }

private:
    std::optional<json> note(const char* what) {
        std::lock_guard lock(mu);
        calls.push_back(what);
        return result;
    }
};

struct JobsRig {
    ManualClock clock{1'780'000'000.0};
    ScopedClock use{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<ScriptedWeeklyEngine> engine = std::make_shared<ScriptedWeeklyEngine>();
    std::shared_ptr<RecordedJobTimers> timers = std::make_shared<RecordedJobTimers>();
    std::vector<std::function<void()>> held;  // workers not started yet
    bool hold = false;
    std::vector<json> applied;
    std::vector<std::pair<QString, int>> balloons;
    std::unique_ptr<BackgroundJobs> jobs;

    explicit JobsRig(bool real_threads = false) {
        JobServices s;
        s.config = &config;
        s.engine = engine;
        s.timers = [t = timers](QObject*) { return t; };
        s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        s.apply_changes = [this](const json& changes) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread()) << "changes applied off the GUI thread";
            applied.push_back(changes);
        };
        s.daily_summary = [](const auto&, const auto&) { return std::string("daily text"); };
        s.weekly_summary = [](const auto&, const auto&) { return std::string("weekly text"); };
        s.balloon = [this](const QString& title, const QString&, int ms) { balloons.emplace_back(title, ms); };
        if (real_threads)
            s.spawn = thread_per_job();
        else
            s.spawn = [this](const std::string&, std::function<void()> work) {
                if (hold) held.push_back(std::move(work));
                else work();
            };
        jobs = std::make_unique<BackgroundJobs>(std::move(s));
    }
    void run_weekly() {
        jobs->memory_consolidation();
        jobs->adaptive_tuning();
        jobs->rhythm_refresh();
        QCoreApplication::processEvents();
    }
};

TEST(BackgroundJobs, TheTableArmsOnce) {
    JobsRig rig;
    rig.jobs->add({"another area's poll", 40000, 300000, [] {}});
    rig.jobs->arm();
    rig.jobs->arm();
    std::vector<std::tuple<std::string, int, int>> rows;
    for (const JobRow& r : rig.timers->armed) rows.emplace_back(r.name, r.first_ms, r.repeat_ms);
    EXPECT_EQ(rows, (std::vector<std::tuple<std::string, int, int>>{{"memory-consolidation", 15000, 0},
                                                                     {"adaptive-tuning", 45000, 0},
                                                                     {"rhythm-refresh", 75000, 0},
                                                                     {"tray-summaries", 60000, 60000},
                                                                     {"another area's poll", 40000, 300000}}));
    rig.jobs->add({"too late", 1, 0, [] {}});
    EXPECT_EQ(rig.jobs->rows().size(), 5u);
}

TEST(BackgroundJobs, EverythingQuietRunsNothing) {
    JobsRig rig;
    quiet::reset_gate_memory();
    quiet::set_all(rig.config, true);
    rig.run_weekly();
    EXPECT_TRUE(rig.engine->calls.empty());
    EXPECT_EQ(settings::last_memory_consolidation_at.get(rig.config), 0);
    EXPECT_EQ(settings::last_rhythm_refresh_at.get(rig.config), 0);
    quiet::set_all(rig.config, false);
    quiet::reset_gate_memory();
}

TEST(BackgroundJobs, AWeekBetweenRunsAndStampsOnlyWithAResult) {
    struct Case {
        const char* name;
        double days_since;  // < 0: never ran
        bool result;
        bool runs;
        bool stamped;
        const char* said;  // the log's line, "" when it does not run
    };
    const Case cases[] = {
        {"never ran", -1, true, true, true, "Running memory consolidation (first run)"},
        {"six days ago", 6, true, false, false, ""},
        {"seven days ago", 7, true, true, true, "Running memory consolidation (last run 7 days ago)"},
        {"an empty result", -1, false, true, false, "Running memory consolidation (first run)"},
    };
    for (const Case& c : cases) {
        test::LogWatch log;
        JobsRig rig;
        const double before = c.days_since < 0 ? 0 : rig.clock.now() - c.days_since * kJobsDay;
        settings::last_memory_consolidation_at.set(rig.config, before);
        settings::last_rhythm_refresh_at.set(rig.config, before);
        if (!c.result) rig.engine->result.reset();
        rig.jobs->memory_consolidation();
        rig.jobs->rhythm_refresh();
        EXPECT_EQ(rig.engine->calls.size(), c.runs ? 2u : 0u) << c.name;
        const double want = c.stamped ? rig.clock.now() : before;
        EXPECT_EQ(settings::last_memory_consolidation_at.get(rig.config), want) << c.name;
        EXPECT_EQ(settings::last_rhythm_refresh_at.get(rig.config), want) << c.name;
        EXPECT_NE(log.line_with("Running memory consolidation").find(c.said), std::string::npos) << c.name;
        if (!*c.said) EXPECT_EQ(log.line_with("Running memory consolidation"), "") << c.name;
    }
}

TEST(BackgroundJobs, RhythmSwitchedOff) {
    JobsRig rig;
    settings::rhythm_enabled.set(rig.config, false);
    rig.jobs->rhythm_refresh();
    EXPECT_TRUE(rig.engine->calls.empty());
}

TEST(BackgroundJobs, AdaptiveModes) {
    struct Case {
        const char* mode;
        bool runs;
        bool applies;
    };
    const Case cases[] = {{"Suggest ", true, false}, {"auto", true, true}, {"off", false, false}, {" OFF", false, false}};
    for (const Case& c : cases) {
        JobsRig rig(true);
        settings::adaptive_mode.set(rig.config, c.mode);
        rig.jobs->adaptive_tuning();
        for (int i = 0; i < 1000 && rig.jobs->workers().running() > 0; ++i) QTest::qWait(10);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.engine->calls.size(), c.runs ? 1u : 0u) << c.mode;
        EXPECT_EQ(rig.engine->apply_given, c.applies) << c.mode;
        EXPECT_EQ(rig.applied.size(), c.applies ? 1u : 0u) << c.mode;
    }
}

TEST(BackgroundJobs, OneRunPerJobAtATime) {
    JobsRig rig;
    rig.hold = true;
    rig.jobs->memory_consolidation();
    rig.jobs->memory_consolidation();
    ASSERT_EQ(rig.held.size(), 1u) << "a second run started while the first still works";
    EXPECT_TRUE(rig.jobs->workers().busy("memory-consolidation"));
    rig.held[0]();
    EXPECT_FALSE(rig.jobs->workers().busy("memory-consolidation"));
    EXPECT_EQ(rig.jobs->workers().running(), 0);
}

TEST(BackgroundJobs, ALateResultIsDropped) {
    JobsRig rig(true);
    settings::adaptive_mode.set(rig.config, "auto");
    rig.jobs->adaptive_tuning();
    for (int i = 0; i < 200 && rig.jobs->workers().running() > 0; ++i) QThread::msleep(10);
    rig.jobs.reset();  // the jobs went before the hop ran
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.applied.empty());
}

TEST(BackgroundJobs, TraySummariesInTheirMinute) {
    JobsRig rig;
    settings::weekly_summary_enabled.set(rig.config, true);
    // Monday 2026-03-30.
    rig.clock.set_local(QDateTime(QDate(2026, 3, 30), QTime(20, 59, 30)));
    rig.jobs->tray_summaries();
    EXPECT_TRUE(rig.balloons.empty());
    rig.clock.set_local(QDateTime(QDate(2026, 3, 30), QTime(21, 0, 10)));
    rig.jobs->tray_summaries();
    rig.clock.set_local(QDateTime(QDate(2026, 3, 30), QTime(21, 0, 50)));
    rig.jobs->tray_summaries();
    EXPECT_EQ(rig.balloons, (std::vector<std::pair<QString, int>>{{"Daily Summary", 8000}, {"Weekly Summary", 10000}}));
    // Tuesday: the daily one only.
    rig.balloons.clear();
    rig.clock.set_local(QDateTime(QDate(2026, 3, 31), QTime(21, 0)));
    rig.jobs->tray_summaries();
    EXPECT_EQ(rig.balloons, (std::vector<std::pair<QString, int>>{{"Daily Summary", 8000}}));
    // Switched off.
    rig.balloons.clear();
    settings::daily_summary_enabled.set(rig.config, false);
    rig.clock.set_local(QDateTime(QDate(2026, 4, 1), QTime(21, 0)));
    rig.jobs->tray_summaries();
    EXPECT_TRUE(rig.balloons.empty());
}

TEST(BackgroundJobs, PrewarmsOnlyWhereTheyServe) {
    struct Case {
        const char* voice;
        bool local_ai;
        const char* backend;
        bool whisper;
        bool llm;
    };
    const Case cases[] = {
        {"cloud", false, "llamacpp", false, false},
        {" Local", false, "llamacpp", true, false},
        {"local", true, "llamacpp", true, true},
        {"cloud", true, "ollama", false, false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        settings::voice_backend.set(config, c.voice);
        settings::local_ai_enabled.set(config, c.local_ai);
        settings::local_ai_backend.set(config, c.backend);
        int whisper = 0, llm = 0;
        JobServices s;
        s.config = &config;
        s.timers = [](QObject*) { return std::make_shared<RecordedJobTimers>(); };
        s.spawn = [](const std::string&, std::function<void()> work) { work(); };
        s.prewarm_whisper = [&] { ++whisper; };
        s.prewarm_llm = [&] { ++llm; };
        BackgroundJobs jobs(std::move(s));
        jobs.prewarm_whisper();
        jobs.prewarm_llm();
        EXPECT_EQ(whisper, c.whisper ? 1 : 0) << c.voice;
        EXPECT_EQ(llm, c.llm ? 1 : 0) << c.backend;
    }
}

}  // namespace
}  // namespace orvane::app
