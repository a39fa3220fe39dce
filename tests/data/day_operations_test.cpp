#include <QSignalSpy>

#include "data/store_fixture.h"
#include "data/task_match.h"

namespace orvane {

namespace {
int goal_lines(MissionStore& s) {
    int n = 0;
    for (const auto& e : s.today_events(500))
        if (e.app_name == SELF_APP_NAME && e.window_title == "goal_created") ++n;
    return n;
}
std::string last_goal_note(MissionStore& s) {
    std::string note;
    for (const auto& e : s.today_events(500))
        if (e.window_title == "goal_created") note = e.notes;
    return note;
}
std::vector<std::string> titles(const DailyMission& d) {
    std::vector<std::string> out;
    for (const auto& t : d.tasks) out.push_back(t.title);
    return out;
}
}  // namespace

TEST_F(StoreTest, SetMissionSignalsAndGoalLines) {
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    DailyMission ahead;
    ahead.date = "2025-01-09";
    ahead.main_goal = "Plan";
    store().set_mission(ahead);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(goal_lines(store()), 0);

    DailyMission d;
    d.date = "";
    d.main_goal = "Write";
    d.no_goal_day = true;
    const DailyMission stored = store().set_mission(d);
    EXPECT_EQ(stored.date, today_str());
    EXPECT_FALSE(stored.no_goal_day);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(goal_lines(store()), 1);
    EXPECT_EQ(last_goal_note(store()), "Mission set: Write");

    store().set_mission(stored);
    EXPECT_EQ(goal_lines(store()), 1);
    store().update(today_str(), [](DailyMission& m) { m.main_goal = "Write more"; });
    EXPECT_EQ(goal_lines(store()), 2);

    store().reset_today();
    store().open_day_without_a_mission();
    EXPECT_EQ(goal_lines(store()), 3);
    EXPECT_EQ(last_goal_note(store()), "Working from today's list");
}

TEST_F(StoreTest, GoalLineIsNotRepeatedAfterARestart) {
    DailyMission d;
    d.main_goal = "Write";
    store().set_mission(d);
    restart().set_mission(*store().today_mission());
    EXPECT_EQ(goal_lines(store()), 1);

    // With today's activity full the line may have scrolled out: the day as
    // it stands counts as said.
    for (int i = 0; i < 200; ++i) store().log_event(ActivityEvent{});
    EXPECT_EQ(goal_lines(store()), 0);
    restart().set_mission(*store().today_mission());
    EXPECT_EQ(goal_lines(store()), 0);
}

TEST_F(StoreTest, OpenDayWithoutAMission) {
    const auto a = store().open_day_without_a_mission();
    const auto b = store().open_day_without_a_mission();
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(store().all_missions().size(), 1u);
    EXPECT_TRUE(b.no_goal_day);
    EXPECT_EQ(b.updated_at, 0.0);

    store().reset_today();
    DailyMission d;
    d.main_goal = "Goal";
    const auto set = store().set_mission(d);
    clk_.advance(10);
    const auto opened = store().open_day_without_a_mission();
    EXPECT_EQ(opened.to_json(), store().today_mission()->to_json());
    EXPECT_FALSE(opened.no_goal_day);
    EXPECT_EQ(opened.updated_at, set.updated_at);
}

TEST_F(StoreTest, CompleteReopenAndSetStatus) {
    EXPECT_FALSE(store().mark_today_complete());
    EXPECT_FALSE(store().reopen_today());

    DailyMission d;
    d.main_goal = "G";
    d.status = "Done";
    store().set_mission(d);
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    const std::string before = file_text();
    clk_.advance(5);
    EXPECT_TRUE(store().mark_today_complete());
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(store().reopen_today(true));
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store().mark_today_complete());
    EXPECT_EQ(store().today_mission()->status, "completed");
    EXPECT_EQ(changed.count(), 1);

    DailyMission past;
    past.date = "2025-01-05";
    past.main_goal = "P";
    store().set_mission(past);
    EXPECT_TRUE(store().set_status("2025-01-05", " Completed"));
    EXPECT_EQ(store().mission_for("2025-01-05")->status, "completed");
    EXPECT_FALSE(store().set_status("2025-01-05", "completed"));
    EXPECT_FALSE(store().set_status("2025-01-05", "done"));
    EXPECT_FALSE(store().set_status("2025-01-04", "active"));
    // The stored status is compared without case, not stripped.
    store().update("2025-01-05", [](DailyMission& m) { m.status = "Completed "; });
    EXPECT_TRUE(store().set_status("2025-01-05", "completed"));
    EXPECT_EQ(store().mission_for("2025-01-05")->status, "completed");
}

TEST(SeededTaskId, IsTheNameBasedIdUnderTheFixedNamespace) {
    // Computed independently with another language's UUID library.
    EXPECT_EQ(seeded_task_id("2025-01-08", "water plants"), "6397d3c8-b5a3-5e5d-b751-8e257fb10e8e");
    EXPECT_EQ(seeded_task_id("2025-01-08", "caf\xC3\xA9 run"), "7e27aba3-1c08-552b-b6b6-99c062b513f4");
}

TEST_F(StoreTest, SeedingRecurringTasksByRule) {
    // 2025-01-07 is a Tuesday.
    DailyMission tue;
    tue.date = "2025-01-07";
    tue.tasks = {task("Weekly review"), task("Gym"), task("Water plants"), task("Once")};
    tue.tasks[0].recurring = "weekly";
    tue.tasks[1].recurring = "days:sat,sun";
    tue.tasks[2].recurring = "Daily";
    tue.tasks[2].priority = "high";
    tue.tasks[2].estimated_minutes = 5;
    store().set_mission(tue);

    struct Case {
        QDate day;
        std::vector<std::string> seeded;
    };
    const Case cases[] = {
        {QDate(2025, 1, 8), {"Water plants"}},                   // Wednesday
        {QDate(2025, 1, 11), {"Gym", "Water plants"}},           // Saturday
        {QDate(2025, 1, 14), {"Weekly review", "Water plants"}},  // Tuesday
    };
    for (const auto& c : cases) {
        clk_.set_local(QDateTime(c.day, QTime(8, 0)));
        EXPECT_EQ(store().seed_recurring_into_today(true, true), static_cast<int>(c.seeded.size()));
        const auto today = *store().today_mission();
        EXPECT_EQ(titles(today), c.seeded) << c.day.toString().toStdString();
        EXPECT_EQ(today.updated_at, 0.0);  // seeding never stamps the day
        EXPECT_EQ(store().seed_recurring_into_today(true, true), 0);
        store().remove_day(today_str());
        store().set_mission(tue);  // keep the Tuesday as the latest source
        store().update(today_str(), [](DailyMission&) {});
    }
    clk_.set_local(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
    ASSERT_EQ(store().seed_recurring_into_today(true, true), 1);
    const Task seeded = store().today_mission()->tasks.at(0);
    EXPECT_EQ(seeded.id, seeded_task_id("2025-01-09", "water plants"));
    EXPECT_EQ(seeded.recurring, "daily");
    EXPECT_EQ(seeded.priority, "high");
    EXPECT_EQ(seeded.estimated_minutes, 5);
}

TEST_F(StoreTest, SeedingSkipsDeletedRetitledAndStoppedTasks) {
    DailyMission mon;
    mon.date = "2025-01-06";
    mon.tasks = {task("Stretch"), task("stretch "), task("Read")};
    mon.tasks[0].recurring = "daily";
    mon.tasks[1].recurring = "";  // same key, later in the list: not the source
    mon.tasks[2].recurring = "daily";
    store().set_mission(mon);
    DailyMission tue;
    tue.date = "2025-01-07";
    tue.tasks = {task("read")};  // the latest copy no longer repeats
    store().set_mission(tue);

    // Nothing fires without a day and without create_day.
    EXPECT_EQ(store().seed_recurring_into_today(), 0);
    EXPECT_FALSE(store().has_mission_for_today());

    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    EXPECT_EQ(store().seed_recurring_into_today(false, true), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(titles(*store().today_mission()), (std::vector<std::string>{"Stretch"}));

    // Deleted today: not seeded again.
    store().update(today_str(), [](DailyMission& m) { m.tasks.clear(); });
    EXPECT_EQ(store().seed_recurring_into_today(true, true), 0);

    // Retitled today: not seeded beside it.
    store().remove_day(today_str());
    clk_.set_local(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
    store().seed_recurring_into_today(true, true);
    store().update(today_str(), [](DailyMission& m) { m.tasks[0].title = "Stretch longer"; });
    EXPECT_EQ(store().seed_recurring_into_today(true, true), 0);
    EXPECT_EQ(store().today_mission()->tasks.size(), 1u);

    // A day where nothing fires is not created.
    store().remove_day("2025-01-06");
    store().remove_day(today_str());
    clk_.set_local(QDateTime(QDate(2025, 1, 10), QTime(8, 0)));
    EXPECT_EQ(store().seed_recurring_into_today(true, true), 0);
    EXPECT_FALSE(store().has_mission_for_today());
}

TEST_F(StoreTest, History) {
    for (const char* date : {"2025-01-01", "2025-01-06", "2025-01-08", "2025-01-09"}) {
        DailyMission d;
        d.date = date;
        d.main_goal = "g";
        store().set_mission(d);
    }
    set_day(2025, 1, 7);
    store().add_minutes("focused", 3.0);  // counters without a record
    set_day(2025, 1, 6);
    store().add_minutes("focused", 4.0);
    set_day(2025, 1, 8);

    auto dates = [](const std::vector<HistoryEntry>& h) {
        std::vector<std::string> out;
        for (const auto& e : h) out.push_back(e.date);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(dates(store().history(7)), (V{"2025-01-08", "2025-01-06"}));
    EXPECT_EQ(dates(store().history(1)), (V{"2025-01-08"}));
    EXPECT_TRUE(store().history(1, false).empty());
    EXPECT_EQ(dates(store().history(30, false)), (V{"2025-01-06", "2025-01-01"}));
    const auto h = store().history(7);
    EXPECT_EQ(h[1].stats.focused_minutes, 4.0);
    EXPECT_EQ(h[0].stats.date, "2025-01-08");
}

TEST_F(StoreTest, RemoveDayOfUnknownDate) {
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    EXPECT_FALSE(store().remove_day("2025-01-03"));
    store().flush();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path_)));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(store().remove_day("2025-01-03", true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(store().remove_day("  "));
    EXPECT_TRUE(store().tombstones().empty());
}

TEST_F(StoreTest, TodayAllowList) {
    EXPECT_FALSE(store().add_today_allowlist("youtube"));
    DailyMission d;
    d.main_goal = "G";
    store().set_mission(d);
    const auto e = store().add_today_allowlist("  YouTube.com ", std::string(300, 'r'), std::string(130, 'w'));
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)["pattern"], "youtube.com");
    EXPECT_EQ((*e)["source_response"].get<std::string>().size(), 240u);
    EXPECT_EQ((*e)["rationale"].get<std::string>().size(), 120u);
    EXPECT_FALSE(store().add_today_allowlist("youtube.COM"));
    EXPECT_FALSE(store().add_today_allowlist("   "));
    EXPECT_EQ(store().today_mission()->user_today_allowlist.size(), 1u);

    EXPECT_FALSE(store().remove_today_allowlist("other"));
    EXPECT_TRUE(store().remove_today_allowlist(" YOUTUBE.com"));
    EXPECT_TRUE(store().today_mission()->user_today_allowlist.empty());
}

TEST_F(StoreTest, CountersAndNudges) {
    QSignalSpy stats(&store(), &MissionStore::stats_changed);
    store().add_minutes("idle", 5.0, "x");
    EXPECT_EQ(stats.count(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path_)));

    store().add_minutes("focused", 2.0);
    store().add_minutes("distracted", 1.5, "  " + std::string(150, 's') + " ");
    const json bd = store().today_breakdown();
    EXPECT_TRUE(bd["focused"].empty());
    EXPECT_EQ(bd["distracted"][std::string(120, 's')], 1.5);
    EXPECT_EQ(store().today_stats().focused_minutes, 2.0);

    store().increment({{"tasks_completed", 1}, {"bogus", 3}});
    EXPECT_EQ(store().today_stats().tasks_completed, 1);
    EXPECT_EQ(stats.count(), 3);

    store().record_nudge("said", "site", "why", "");
    EXPECT_EQ(store().today_breakdown()["nudges"][0]["kind"], "nudge");
    for (int i = 0; i < 300; ++i) store().record_nudge();
    EXPECT_EQ(store().today_stats().nudges_sent, 301);
    EXPECT_EQ(store().today_breakdown()["nudges"].size(), 300u);

    // get_stats does not store; today_stats does.
    EXPECT_EQ(store().get_stats("2025-01-02").date, "2025-01-02");
    EXPECT_FALSE(file_json()["stats"].contains("2025-01-02"));
}

TEST_F(StoreTest, ActivityLogCapAndDigests) {
    QSignalSpy logged(&store(), &MissionStore::event_logged);
    auto line = [](const std::string& app, const std::string& cls, const std::string& notes = {}) {
        ActivityEvent e;
        e.app_name = app;
        e.classification = cls;
        e.notes = notes;
        return e;
    };
    store().log_event(line("first", "on_task", "oldest"));
    for (int i = 0; i < 200; ++i) store().log_event(line("x", "on_task"));
    EXPECT_EQ(logged.count(), 201);
    EXPECT_EQ(store().today_events(500).size(), 200u);
    EXPECT_NE(store().today_events(500).front().notes, "oldest");
    EXPECT_EQ(store().today_events(3).size(), 3u);
    EXPECT_TRUE(store().today_events(0).empty());

    store().log_event(line("Steam", "distracted"));
    store().log_event(line("news", "distracted"));
    store().log_event(line("youtube", "probably_distracted"));
    store().log_event(line("youtube", "blocked_activity"));
    store().log_event(line("ORVANE", "distracted"));
    store().log_event(line("  ", "distracted"));
    store().log_event(line("editor", "on_task"));
    const auto digest = store().today_distraction_digest();
    ASSERT_EQ(digest.size(), 3u);
    EXPECT_EQ(digest[0].app, "youtube");
    EXPECT_EQ(digest[0].off_task, 2);
    EXPECT_EQ(digest[1].app, "Steam");  // equal counts keep the order first seen
    EXPECT_EQ(digest[2].app, "news");
    EXPECT_EQ(store().today_distraction_digest(1).size(), 1u);
    EXPECT_TRUE(store().today_distraction_digest(0).empty());
}

TEST_F(StoreTest, RecurringDistractions) {
    auto off = [&](const std::string& app, int n) {
        for (int i = 0; i < n; ++i) {
            ActivityEvent e;
            e.app_name = app;
            e.classification = "distracted";
            store().log_event(e);
        }
    };
    for (int d : {4, 6, 8}) {
        set_day(2025, 1, d);
        off("reddit", 2);
    }
    set_day(2025, 1, 7);
    off("chess", 5);
    set_day(2025, 1, 8);
    const auto rows = store().recurring_distractions();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].app, "reddit");
    EXPECT_EQ(rows[0].days, 3);
    EXPECT_EQ(rows[0].off_task, 6);
}

TEST_F(StoreTest, PhrasesCoverTodaysOpenTasks) {
    struct Log : TaskLogObserver {
        json unfinished_earlier() override { return json::array({json{{"title", "Email the invoice"}}}); }
    };
    DailyMission d;
    d.tasks = {task("Email invoice to Sam"), task("email the invoices", "completed"), task("Invoice email draft")};
    store().set_mission(d);
    Covered c = covered("email invoice", &store());
    EXPECT_TRUE(c.waiting.empty());
    ASSERT_EQ(c.today.size(), 2u);
    EXPECT_EQ(describe_clear(json{{"action", "remove_tasks"}, {"match", "email invoice"}}, &store()),
              "Remove 2 tasks that say \"email invoice\" from today's list");
    Log log;
    store().attach_task_log(&log);
    EXPECT_EQ(describe_clear(json{{"action", "let_go_tasks"}, {"match", "invoice"}}, &store()),
              "Let go of 1 task from earlier days that says \"invoice\"");
    store().attach_task_log(nullptr);
}

TEST_F(StoreTest, TaskLogIsToldOfSavesAndRemovedDays) {
    struct Log : TaskLogObserver {
        int catch_up(const DayMap& days) override { return static_cast<int>(days.size()) + 100; }
        void observe(const DayMap&, int keep) override {
            ++observed;
            keep_days = keep;
        }
        void note_day_removed(const std::string& date, const std::vector<std::string>& ids) override {
            removed = date;
            removed_ids = ids.size();
        }
        int observed = 0, keep_days = 0;
        std::string removed;
        std::size_t removed_ids = 0;
    } log;
    DailyMission d;
    d.tasks = {task("a"), task("b")};
    store().set_mission(d);
    EXPECT_EQ(store().attach_task_log(&log), 101);
    store().save();
    EXPECT_EQ(log.observed, 1);
    EXPECT_EQ(log.keep_days, 60);
    store().remove_day(today_str());
    EXPECT_EQ(log.removed, today_str());
    EXPECT_EQ(log.removed_ids, 2u);
    store().attach_task_log(nullptr);
}

}  // namespace orvane
