#include <QFile>
#include <QSignalSpy>
#include <functional>
#include <map>

#include "core/log.h"
#include "data/store_fixture.h"

namespace orvane {

namespace {
FieldTime ft_of(const FieldTimes& ft, std::string_view field) {
    for (const auto& [k, v] : ft)
        if (k == field) return v;
    return {-1.0, -1.0};
}
bool has_ft(const FieldTimes& ft, std::string_view field) { return ft_of(ft, field)[0] != -1.0; }

struct LogCapture {
    LogCapture() {
        id = log::add_sink([this](log::Level l, const std::string& m) {
            if (l == log::Level::Warning) warnings.push_back(m);
        });
    }
    ~LogCapture() { log::remove_sink(id); }
    int id;
    std::vector<std::string> warnings;
};
}  // namespace

TEST_F(StoreTest, TaskChangesNeverStampTheDay) {
    DailyMission d;
    d.main_goal = "Launch";
    const double t0 = clk_.now();
    store().set_mission(d);
    EXPECT_EQ(store().today_mission()->updated_at, t0);

    clk_.advance(100);
    store().update(today_str(), [](DailyMission& m) {
        m.tasks.push_back(task("write"));
        m.source_text = "spoken words";
    });
    auto day = *store().today_mission();
    EXPECT_EQ(day.updated_at, t0);
    ASSERT_EQ(day.tasks.size(), 1u);
    EXPECT_EQ(day.tasks[0].mission_date, today_str());
    EXPECT_EQ(day.tasks[0].status, "active");  // settled as the task in hand
    const double task_stamp = day.tasks[0].updated_at;

    // The task in hand moving is not a change of a task.
    clk_.advance(100);
    store().update(today_str(), [](DailyMission& m) { m.tasks.insert(m.tasks.begin(), task("first")); });
    day = *store().today_mission();
    EXPECT_EQ(day.tasks[1].status, "pending");
    EXPECT_EQ(day.tasks[1].updated_at, task_stamp);
    EXPECT_EQ(day.updated_at, t0);

    // A fresh record object with the same content keeps the old stamp.
    DailyMission fresh = DailyMission::from_json(day.to_json());
    fresh.updated_at = clk_.now() + 999;
    store().set_mission(fresh);
    EXPECT_EQ(store().today_mission()->updated_at, t0);
}

// The shared read of today's record: the record today_mission() copies,
// nothing on a day without one, and the new day's once the date moved on.
TEST_F(StoreTest, TodaysRecordSharedIsTheOneCopied) {
    EXPECT_FALSE(store().today_mission_shared());
    DailyMission d;
    d.main_goal = "Launch";
    d.tasks = {task("write")};
    store().set_mission(d);
    const std::shared_ptr<const DailyMission> shared = store().today_mission_shared();
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, *store().today_mission());
    DailyMission next;
    next.date = "2025-01-09";
    next.main_goal = "Ship";
    store().set_mission(next);
    set_day(2025, 1, 9);
    ASSERT_TRUE(store().today_mission_shared());
    EXPECT_EQ(store().today_mission_shared()->main_goal, "Ship");
    EXPECT_EQ(shared->main_goal, "Launch") << "a record handed out stays as it was";
    set_day(2025, 1, 10);
    EXPECT_FALSE(store().today_mission_shared());
}

TEST_F(StoreTest, PlaceholderThenGoalDatesOnlyWrittenFields) {
    store().open_day_without_a_mission();
    EXPECT_EQ(store().today_mission()->updated_at, 0.0);
    EXPECT_TRUE(store().field_times(today_str()).empty());

    clk_.advance(60);
    const double t1 = clk_.now();
    store().update(today_str(), [](DailyMission& m) { m.main_goal = "Write the report"; });
    const auto day = *store().today_mission();
    EXPECT_EQ(day.updated_at, t1);
    EXPECT_FALSE(day.no_goal_day);
    const FieldTimes ft = store().field_times(today_str());
    EXPECT_EQ(ft_of(ft, "main_goal"), (FieldTime{t1, 0.0}));
    EXPECT_EQ(ft_of(ft, "no_goal_day"), (FieldTime{t1, 0.0}));
    EXPECT_EQ(ft.size(), 2u);
}

TEST_F(StoreTest, StatusMovesThatFollowTasksDoNotStamp) {
    DailyMission d;
    d.main_goal = "Goal";
    d.tasks = {task("a", "completed"), task("b", "done")};
    const double t0 = clk_.now();
    store().set_mission(d);
    clk_.advance(10);
    store().mark_today_complete();
    EXPECT_EQ(store().today_mission()->updated_at, t0);
    EXPECT_FALSE(has_ft(store().field_times(today_str()), "status"));

    // Closing a day with an open task left is an edit of the day.
    clk_.advance(10);
    store().update(today_str(), [](DailyMission& m) {
        m.status = "active";
        m.tasks.push_back(task("c"));
    });
    clk_.advance(10);
    const double t3 = clk_.now();
    store().mark_today_complete();
    EXPECT_EQ(store().today_mission()->updated_at, t3);
    EXPECT_EQ(ft_of(store().field_times(today_str()), "status")[0], t3);
}

TEST_F(StoreTest, MovingATaskStampsItAndRemovingADayTombstonesItsTasks) {
    DailyMission d;
    d.main_goal = "Goal";
    d.tasks = {task("a"), task("b"), task("c")};
    store().set_mission(d);
    DailyMission tomorrow;
    tomorrow.date = "2025-01-09";
    store().set_mission(tomorrow);

    clk_.advance(30);
    const double t1 = clk_.now();
    Task moved;
    store().update(today_str(), [&](DailyMission& m) {
        moved = m.tasks.back();
        m.tasks.pop_back();
    });
    store().update("2025-01-09", [&](DailyMission& m) { m.tasks.push_back(moved); });
    const auto tm = *store().mission_for("2025-01-09");
    ASSERT_EQ(tm.tasks.size(), 1u);
    EXPECT_EQ(tm.tasks[0].updated_at, t1);
    EXPECT_EQ(tm.tasks[0].mission_date, "2025-01-09");

    store().remove_day(today_str());
    EXPECT_EQ(store().tombstones().size(), 1u);
    EXPECT_EQ(store().tombstones()[0].id, today_str());
    EXPECT_EQ(store().task_tombstones().size(), 2u);
    // The tombstone of the task moved away never appeared.
    for (const auto& ts : store().task_tombstones()) EXPECT_NE(ts.id, moved.id);
}

// A save that adds, removes, edits and doubles tasks at once: stamps and
// tombstones follow each task, and a restart sees no change to stamp.
TEST_F(StoreTest, AddsRemovalsAndTwinsInOneSaveFollowEachTask) {
    const std::string today = today_str();
    DailyMission d;
    d.main_goal = "Goal";
    d.tasks = {task("a"), task("b"), task("c")};
    store().set_mission(d);
    DailyMission tomorrow;
    tomorrow.date = "2025-01-09";
    store().set_mission(tomorrow);
    const auto ids = [&] {
        std::map<std::string, Task> out;
        for (const auto& m : store().all_missions())
            for (const auto& t : m.tasks) out[t.title + "@" + m.date] = t;
        return out;
    };
    const auto tomb = [&](const std::string& id) {
        for (const auto& ts : store().task_tombstones())
            if (ts.id == id) return ts.deleted_at;
        return 0.0;
    };
    const double t0 = clk_.now();
    const Task a = ids()["a@" + today], b = ids()["b@" + today];

    // b out and d in ahead of the others, in one save.
    clk_.advance(30);
    const double t1 = clk_.now();
    store().update(today, [&](DailyMission& m) {
        std::erase_if(m.tasks, [&](const Task& x) { return x.id == b.id; });
        m.tasks.insert(m.tasks.begin(), task("d"));
    });
    const Task dd = ids()["d@" + today];
    EXPECT_EQ(tomb(b.id), t1);
    EXPECT_EQ(dd.updated_at, t1);
    EXPECT_EQ(ids()["a@" + today].updated_at, t0);
    EXPECT_EQ(ids()["c@" + today].updated_at, t0);

    // a held on two days, then on one, then on none: only the last is a delete.
    clk_.advance(30);
    store().update("2025-01-09", [&](DailyMission& m) { m.tasks.push_back(a); });
    store().update(today, [&](DailyMission& m) { std::erase_if(m.tasks, [&](const Task& x) { return x.id == a.id; }); });
    EXPECT_EQ(tomb(a.id), 0.0);
    EXPECT_EQ(ids()["a@2025-01-09"].mission_date, "2025-01-09");
    clk_.advance(30);
    const double t3 = clk_.now();
    store().update("2025-01-09", [&](DailyMission& m) { m.tasks.clear(); });
    EXPECT_EQ(tomb(a.id), t3);

    // c edited while d goes, then b back: its tombstone goes and it is stamped.
    clk_.advance(30);
    const double t4 = clk_.now();
    store().update(today, [&](DailyMission& m) {
        std::erase_if(m.tasks, [&](const Task& x) { return x.id == dd.id; });
        m.tasks.back().title = "c edited";
    });
    EXPECT_EQ(tomb(dd.id), t4);
    EXPECT_EQ(ids()["c edited@" + today].updated_at, t4);
    clk_.advance(30);
    const double t5 = clk_.now();
    store().update(today, [&](DailyMission& m) { m.tasks.push_back(b); });
    EXPECT_EQ(tomb(b.id), 0.0);
    EXPECT_EQ(ids()["b@" + today].updated_at, t5);

    // Read back after a restart, an unrelated save stamps no task.
    const auto before = ids();
    const auto tombs = store().task_tombstones();
    restart();
    clk_.advance(30);
    DailyMission later;
    later.date = "2025-01-10";
    later.main_goal = "Later";
    store().set_mission(later);
    for (const auto& [key, t] : ids()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(before.count(key));
        EXPECT_EQ(t.updated_at, before.at(key).updated_at);
    }
    EXPECT_EQ(store().task_tombstones(), tombs);
}

TEST_F(StoreTest, DayWrittenAgainAfterRemovalIsDatedAtLeastAtTheDelete) {
    DailyMission d;
    d.main_goal = "Goal";
    store().set_mission(d);
    clk_.advance(100);
    const double deleted = clk_.now();
    store().reset_today();

    // Opened again only to hold a task: stays a placeholder with its tombstone.
    clk_.advance(100);
    store().open_day_without_a_mission();
    EXPECT_EQ(store().today_mission()->updated_at, 0.0);
    EXPECT_EQ(store().tombstones().size(), 1u);

    clk_.advance(100);
    const double t2 = clk_.now();
    store().update(today_str(), [](DailyMission& m) { m.why = "because"; });
    EXPECT_TRUE(store().tombstones().empty());
    const FieldTimes ft = store().field_times(today_str());
    EXPECT_EQ(ft.size(), MERGE_FIELDS.size());
    for (const auto& [field, v] : ft) EXPECT_GE(v[0], deleted) << field;
    EXPECT_EQ(ft_of(ft, "why"), (FieldTime{t2, deleted}));
    EXPECT_EQ(ft_of(ft, "strictness"), (FieldTime{deleted, deleted}));
}

TEST_F(StoreTest, FileWithoutFieldTimesDatesEveryFieldAtTheOldStamp) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    json day = DailyMission{}.to_json();
    day["main_goal"] = "Old goal";
    day["updated_at"] = 1000.0;
    test::write_bytes(path_, QByteArray::fromStdString(json{{"missions", {{"2025-01-08", day}}}}.dump()));
    const double t = clk_.now();
    store().update("2025-01-08", [](DailyMission& m) { m.energy_level = 7; });
    const FieldTimes ft = store().field_times("2025-01-08");
    EXPECT_EQ(ft.size(), MERGE_FIELDS.size());
    EXPECT_EQ(ft_of(ft, "main_goal"), (FieldTime{1000.0, 0.0}));
    EXPECT_EQ(ft_of(ft, "energy_level"), (FieldTime{t, 1000.0}));
}

TEST_F(StoreTest, LoadPrunesOldDaysAndBreakdowns) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    auto day_on = [](const std::string& date) {
        DailyMission d;
        d.date = date;
        d.main_goal = "g";
        return d.to_json();
    };
    const json bd = {{"focused", json::object()}, {"distracted", json::object()}, {"nudges", json::array()}};
    const json file = {
        {"missions", {{"2024-11-08", day_on("2024-11-08")}, {"2024-11-09", day_on("2024-11-09")}}},
        {"stats", {{"2024-11-08", DailyStats{}.to_json()}}},
        {"activity", {{"2024-11-08", json::array()}}},
        {"breakdown", {{"2024-12-31", bd}, {"2025-01-01", bd}}},
        {"field_times", {{"2024-11-08", {{"main_goal", {1.0, 0.0}}}}, {"2024-11-09", {{"why", 5}, {"bogus", {1, 2}}}}}},
    };
    test::write_bytes(path_, QByteArray::fromStdString(file.dump()));
    store().save();
    const json saved = file_json();
    EXPECT_FALSE(saved["missions"].contains("2024-11-08"));
    EXPECT_TRUE(saved["missions"].contains("2024-11-09"));  // the cutoff date itself stays
    EXPECT_TRUE(saved["stats"].empty());
    EXPECT_TRUE(saved["activity"].empty());
    EXPECT_FALSE(saved["breakdown"].contains("2024-12-31"));
    EXPECT_TRUE(saved["breakdown"].contains("2025-01-01"));
    EXPECT_EQ(saved["field_times"], (json{{"2024-11-09", {{"why", {5.0, 0.0}}}}}));
}

TEST_F(StoreTest, UnreadableFileIsSetAsideAsBad) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    test::write_bytes(path_ + ".bad", "older copy");
    test::write_bytes(path_, "{not json");
    LogCapture cap;
    EXPECT_TRUE(store().all_missions().empty());
    EXPECT_EQ(test::read_bytes(path_ + ".bad"), "older copy");  // never replaced
    EXPECT_EQ(test::read_bytes(path_ + ".bad.1"), "{not json");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path_)));
    ASSERT_EQ(cap.warnings.size(), 1u);
    EXPECT_TRUE(cap.warnings[0].starts_with("Mission data unreadable ("));
    EXPECT_TRUE(cap.warnings[0].ends_with("); backing up to .bad and starting empty"));

    // A part of the wrong shape is unreadable too.
    test::write_bytes(path_, R"({"missions": [1, 2]})");
    EXPECT_TRUE(restart().all_missions().empty());
    EXPECT_EQ(test::read_bytes(path_ + ".bad.2"), R"({"missions": [1, 2]})");

    // A day of the wrong shape is left out, the other days kept; the file as
    // it was goes aside at the first save.
    const QByteArray odd(R"({"missions": {"2025-01-07": [1, 2], "2025-01-08": {"main_goal": "Kept"}}})");
    test::write_bytes(path_, odd);
    ASSERT_EQ(restart().all_missions().size(), 1u);
    EXPECT_EQ(store().all_missions()[0].main_goal, "Kept");
    store().update("2025-01-08", [](DailyMission& d) { d.why = "Because"; });
    store().flush();
    EXPECT_EQ(test::read_bytes(path_ + ".bad.3"), odd);
}

TEST_F(StoreTest, UndecryptableFileIsNeverOverwritten) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    test::write_bytes(path_, enc);
    test::write_bytes(path_ + ".undecryptable", "earlier");
    LogCapture cap;
    store().open_day_without_a_mission();  // saves
    store().flush();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), "earlier");
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable.1"), enc);
    EXPECT_TRUE(file_json()["missions"].contains(today_str()));
    EXPECT_EQ(cap.warnings.size(), 1u);
}

TEST_F(StoreTest, RefreshOverAnUndecryptableFileKeepsTheDay) {
    // The keyring locked while running: the Today page's refresh reads
    // nothing and must neither empty the day nor move the file at once.
    DailyMission d;
    d.main_goal = "Keep me";
    store().set_mission(d);
    store().flush();
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    test::write_bytes(path_, enc);
    store().reload();
    ASSERT_TRUE(store().today_mission());
    EXPECT_EQ(store().today_mission()->main_goal, "Keep me");
    EXPECT_EQ(test::read_bytes(path_), enc);
    store().save();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), enc);
    EXPECT_EQ(file_json()["missions"][today_str()]["main_goal"], "Keep me");
}

TEST_F(StoreTest, FailedSaveIsLoggedRateLimitedAndKeepsTheData) {
    // A plain file stands where the data folder should be: every write fails.
    QDir(QString::fromStdString(dir_.path())).removeRecursively();
    QDir().mkpath(QString::fromStdString(dir_.path()));
    test::write_bytes(dir_.file("data"), "not a folder");
    LogCapture cap;
    store().log_event(ActivityEvent{});
    store().log_event(ActivityEvent{});
    store().flush();
    ASSERT_EQ(cap.warnings.size(), 1u);
    EXPECT_NE(cap.warnings[0].find("Mission store"), std::string::npos);
    EXPECT_EQ(store().today_events().size(), 2u);
    clk_.advance(61);
    store().log_event(ActivityEvent{});
    store().flush();
    EXPECT_EQ(cap.warnings.size(), 2u);
}

TEST_F(StoreTest, SavingTwiceWithoutAChangeWritesTheSameBytes) {
    DailyMission d;
    d.main_goal = "caf\xC3\xA9 goal";
    d.tasks = {task("a"), task("b", "completed")};
    d.user_today_allowlist.push_back(json{{"pattern", "x"}, {"extra", 1}});
    store().set_mission(d);
    store().add_minutes("focused", 2.5, "code");
    store().record_nudge("said", "site", "why");
    const std::string first = file_text();
    clk_.advance(500);
    store().save();
    EXPECT_EQ(file_text(), first);
    // The streamed file is exactly the dump of the same document.
    EXPECT_EQ(first, dump(store().document(), 2, false));
    // Written as UTF-8, indented by two, in the file's key order.
    EXPECT_NE(first.find("caf\xC3\xA9 goal"), std::string::npos);
    EXPECT_TRUE(first.starts_with("{\n  \"missions\": {\n    \""));
    std::vector<std::string> keys;
    const json doc = file_json();
    for (const auto& [k, _] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"missions", "stats", "activity", "breakdown", "tombstones",
                                              "task_tombstones", "field_times"}));
}

// The writer keeps each date's text between saves and writes again only
// what changed.  After every kind of change the file must still be exactly
// the dump of the whole store, and a restart must read it back.
TEST_F(StoreTest, KeptTextNeverGoesStale) {
    const std::string yesterday = "2025-01-07";
    const std::vector<std::pair<std::string, std::function<void(MissionStore&)>>> steps = {
        {"a day with tasks", [](MissionStore& s) {
             DailyMission d;
             d.main_goal = "Ship";
             d.tasks = {task("a"), task("b"), task("c")};
             d.user_today_allowlist.push_back(json{{"pattern", "x"}, {"source_response", "mine"}});
             s.set_mission(d);
         }},
        {"another day", [&](MissionStore& s) {
             DailyMission d;
             d.date = yesterday;
             d.tasks = {task("old")};
             s.set_mission(d);
         }},
        {"activity and breakdown", [](MissionStore& s) {
             s.log_event(ActivityEvent{});
             s.add_minutes("focused", 2.0, "code");
             s.record_nudge("said", "site", "why");
         }},
        {"a field no fingerprint reads", [](MissionStore& s) {
             s.update(today_str(), [](DailyMission& m) { m.source_text = "typed words"; });
         }},
        {"tasks reordered", [](MissionStore& s) {
             s.update(today_str(), [](DailyMission& m) { std::swap(m.tasks[0], m.tasks[2]); });
         }},
        {"a task's list of apps", [](MissionStore& s) {
             s.update(today_str(), [](DailyMission& m) { m.tasks[1].allowed_apps = {"code"}; });
         }},
        {"a task moved to the other day", [&](MissionStore& s) {
             DailyMission today = *s.mission_for(today_str());
             const Task moved = today.tasks.back();
             today.tasks.pop_back();
             s.set_mission(today);
             s.update(yesterday, [&](DailyMission& m) { m.tasks.push_back(moved); });
         }},
        {"a synced day and task", [&](MissionStore& s) {
             s.sync_upsert(json{{"date", yesterday}, {"why", "synced"}, {"updated_at", 1.0e10}});
             s.sync_upsert_task(json{{"id", "t-sync"}, {"mission_date", today_str()}, {"title", "from B"},
                                     {"updated_at", 1.0e10}});
         }},
        {"the next day's activity", [this](MissionStore& s) {
             clk_.advance(86400);
             s.log_event(ActivityEvent{});
             s.add_minutes("distracted", 1.0, "video");
         }},
        {"a day removed", [&](MissionStore& s) { s.remove_day(yesterday); }},
        {"a reload", [](MissionStore& s) { s.reload(); }},
        {"everything deleted", [](MissionStore& s) { s.delete_all_activity_data(); }},
        {"a day after the delete", [](MissionStore& s) {
             DailyMission d;
             d.main_goal = "Again";
             s.set_mission(d);
         }},
    };
    for (const auto& [what, step] : steps) {
        step(store());
        store().save();
        const std::string text = file_text();
        EXPECT_EQ(text, dump(store().document(), 2, false)) << what;
        EXPECT_EQ(store().document_text(), text) << what;
    }
    const json before = store().document();
    EXPECT_EQ(restart().document(), before);
}

TEST_F(StoreTest, RestartReadsBackTheSameRecordsAndStamps) {
    DailyMission d;
    d.main_goal = "Ship the release";
    d.why = "customers wait";
    d.energy_level = 6;
    d.tasks = {task("write notes"), task("tag build", "completed")};
    d.tasks[0].allowed_apps = {"code"};
    d.distraction_rules.push_back(DistractionRule{"app", "steam", {"docs"}, "block"});
    store().set_mission(d);
    clk_.advance(20);
    store().update(today_str(), [](DailyMission& m) { m.strictness = "high"; });
    store().add_minutes("distracted", 1.5, "video");
    store().remove_day("2025-01-01");
    DailyMission gone;
    gone.date = "2025-01-02";
    gone.tasks = {task("old")};
    store().set_mission(gone);
    store().remove_day("2025-01-02");

    const auto before_days = store().all_missions();
    const auto before_ft = store().field_times(today_str());
    const auto before_ts = store().task_tombstones();
    const auto before_events = store().today_events();
    const std::string before_text = file_text();

    auto& again = restart();
    const auto after_days = again.all_missions();
    ASSERT_EQ(after_days.size(), before_days.size());
    for (std::size_t i = 0; i < after_days.size(); ++i) EXPECT_EQ(after_days[i].to_json(), before_days[i].to_json());
    EXPECT_EQ(again.field_times(today_str()), before_ft);
    EXPECT_EQ(again.task_tombstones(), before_ts);
    EXPECT_EQ(again.tombstones().size(), 1u);
    EXPECT_EQ(again.today_events(), before_events);
    EXPECT_EQ(again.get_stats(today_str()).distracted_minutes, 1.5);
    // Nothing changed, so a save after the restart stamps nothing.
    clk_.advance(50);
    again.save();
    EXPECT_EQ(file_text(), before_text);
}

TEST_F(StoreTest, LoadScrubsDashesAndSavesOnce) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    DailyMission d;
    d.main_goal = "a\xE2\x80\x94" "b";
    test::write_bytes(path_, QByteArray::fromStdString(json{{"missions", {{today_str(), d.to_json()}}}}.dump()));
    EXPECT_EQ(store().today_mission()->main_goal, "a-b");
    EXPECT_EQ(file_json()["missions"][today_str()]["main_goal"], "a-b");
}

TEST_F(StoreTest, DeleteAllActivityDataTombstonesEveryTask) {
    DailyMission d;
    d.main_goal = "Goal";
    d.tasks = {task("a"), task("b")};
    store().set_mission(d);
    store().add_minutes("focused", 2.0, "code");
    store().log_event(ActivityEvent{});
    ASSERT_EQ(store().all_stats().size(), 1u);
    ASSERT_EQ(store().all_events().at(0).second.size(), 2u);  // the goal line and ours

    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    QSignalSpy stats(&store(), &MissionStore::stats_changed);
    store().delete_all_activity_data();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stats.count(), 1);
    EXPECT_TRUE(store().all_missions().empty());
    EXPECT_TRUE(store().all_stats().empty());
    EXPECT_TRUE(store().all_events().empty());
    EXPECT_EQ(store().task_tombstones().size(), 2u);
    const json saved = file_json();
    EXPECT_TRUE(saved["missions"].empty());
    EXPECT_TRUE(saved["stats"].empty());
    EXPECT_TRUE(saved["activity"].empty());
    EXPECT_TRUE(saved["field_times"].empty());
}

TEST_F(StoreTest, BookkeepingIsWrittenWithinAMinuteAndDayChangesAtOnce) {
    auto on_disk = [&] { return json::parse(test::read_bytes(path_).toStdString()); };
    DailyMission d;
    d.main_goal = "Goal";
    store().set_mission(d);  // also logs the goal line, which is bookkeeping
    store().writer().wait_idle();
    const auto first = store().writer().writes();
    EXPECT_EQ(on_disk()["missions"][today_str()]["main_goal"], "Goal");

    for (int i = 0; i < 5; ++i) {
        store().log_event(ActivityEvent{});
        store().add_minutes("focused", 0.5, "code");
        store().record_nudge("said", "site", "why");
        store().increment({{"tasks_completed", 1}});
        clk_.advance(10);
        store().writer().wait_idle();
    }
    EXPECT_EQ(store().writer().writes(), first);  // 50 s: nothing written yet
    clk_.advance(10);
    store().writer().wait_idle();
    EXPECT_EQ(store().writer().writes(), first + 1);
    const json doc = on_disk();
    EXPECT_EQ(doc["activity"][today_str()].size(), 6u);
    EXPECT_EQ(doc["stats"][today_str()]["tasks_completed"], 5);

    // A change of the day goes at once, with the bookkeeping since.
    store().log_event(ActivityEvent{});
    store().update(today_str(), [](DailyMission& m) { m.why = "because"; });
    store().writer().wait_idle();
    EXPECT_EQ(store().writer().writes(), first + 2);
    EXPECT_EQ(on_disk()["missions"][today_str()]["why"], "because");
    EXPECT_EQ(on_disk()["activity"][today_str()].size(), 7u);
}

TEST_F(StoreTest, ReloadKeepsChangesNotYetWritten) {
    DailyMission d;
    d.main_goal = "Goal";
    store().set_mission(d);
    store().flush();
    ActivityEvent e;
    e.notes = "the latest line";
    store().log_event(e);  // waits for the minute in the writer
    store().reload();
    const auto events = store().today_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().notes, "the latest line");
}

TEST_F(StoreTest, SignalsAndSyncListenersComeAfterTheLock) {
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    store().add_sync_listener(owner, [&] {
        // The store is free again: a listener may read it.
        (void)store().today_mission();
        ++calls;
    });
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    QObject::connect(&store(), &MissionStore::mission_changed, [&] { (void)store().all_missions(); });
    DailyMission d;
    d.main_goal = "x";
    store().set_mission(d);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GE(calls, 1);
    auto gone = std::make_shared<int>(0);
    store().add_sync_listener(gone, [&] { ADD_FAILURE() << "listener of a destroyed owner"; });
    gone.reset();
    const int before = calls;
    store().save();
    EXPECT_EQ(calls, before + 1);
    EXPECT_EQ(store().sync_listener_count(), 1u);
}

// today_mission() reads a published copy instead of taking the store's lock;
// after every kind of change it must answer what the store holds.
TEST_F(StoreTest, TodayMissionFollowsEveryChangeOfTheDay) {
    const auto dumped = [](const std::optional<DailyMission>& d) { return d ? d->to_json().dump() : std::string("none"); };
    const auto external_edit = [&] {
        store().flush();
        json doc = file_json();
        doc["missions"][today_str()]["main_goal"] = "Edited on another device";
        test::write_bytes(path_, QByteArray::fromStdString(doc.dump()));
        store().reload();
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"set_mission", [&] { DailyMission d; d.main_goal = "Ship"; d.tasks = {task("a"), task("b")}; store().set_mission(d); }},
        {"update", [&] { store().update(today_str(), [](DailyMission& m) { m.why = "because"; }); }},
        {"add allowlist", [&] { store().add_today_allowlist("docs.example.org", "", ""); }},
        {"remove allowlist", [&] { store().remove_today_allowlist("docs.example.org"); }},
        {"mark complete", [&] { store().mark_today_complete(true); }},
        {"reopen", [&] { store().reopen_today(true); }},
        {"set status", [&] { store().set_status(today_str(), "abandoned", true); }},
        {"reload after an outside edit", external_edit},
        {"reset today", [&] { store().reset_today(); }},
        {"day without a mission", [&] { store().open_day_without_a_mission(); }},
        {"next day", [&] { clk_.advance(24 * 3600); }},
        {"set mission next day", [&] { DailyMission d; d.main_goal = "Next"; store().set_mission(d); }},
        {"delete all activity", [&] { store().delete_all_activity_data(); }},
        {"restart", [&] { restart(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_EQ(dumped(store().today_mission()), dumped(store().mission_for(today_str())));
    }
}

}  // namespace orvane
