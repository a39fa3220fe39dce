// The task log learns from the mission store alone: what became of each
// task falls out of comparing the store's days with what it saw last.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/store_files.h"
#include "data/task_log.h"
#include "store_fixture.h"

namespace orvane {
namespace {

class TaskLogTest : public StoreTest {
public:
    using StoreTest::store;
    std::string log_path_ = dir_.file("data/task_log.json");
    std::unique_ptr<TaskLog> log_;

    TaskLog& log() {
        if (!log_) {
            log_ = std::make_unique<TaskLog>(log_path_);
            store().attach_task_log(log_.get());
        }
        return *log_;
    }
    // The store and the log again on the same files, as after a restart.
    TaskLog& restart_both() {
        if (store_) store_->attach_task_log(nullptr);
        log_.reset();
        restart();
        return log();
    }
    ~TaskLogTest() override {
        if (store_) store_->attach_task_log(nullptr);
    }

    std::string day_key(int days_from_today) const {
        return local_now().date().addDays(days_from_today).toString(Qt::ISODate).toStdString();
    }
    // Writes tasks onto a date (keeping what the day holds).
    Task put(const std::string& title, int on_day = 0, const std::string& status = "pending",
             const std::string& recurring = {}) {
        Task t = task(title, status);
        t.recurring = recurring;
        const std::string date = day_key(on_day);
        DailyMission day = store().mission_for(date).value_or(DailyMission{});
        day.date = date;
        day.main_goal = day.main_goal.empty() ? "Goal" : day.main_goal;
        day.tasks.push_back(t);
        store().set_mission(day);
        return t;
    }
    void edit(const std::string& id, const std::function<void(Task&)>& fn) {
        for (const auto& d : store().all_missions())
            for (const auto& t : d.tasks)
                if (t.id == id)
                    store().update(d.date, [&](DailyMission& day) {
                        for (auto& x : day.tasks)
                            if (x.id == id) fn(x);
                    });
    }
    void drop(const std::string& id) {
        for (const auto& d : store().all_missions())
            store().update(d.date, [&](DailyMission& day) { std::erase_if(day.tasks, [&](const Task& t) { return t.id == id; }); });
    }
    json entry(const std::string& id) { return log().get(id).value_or(json()); }
    json log_file() {
        log().flush();
        return json::parse(test::read_bytes(log_path_).toStdString());
    }
};

TEST_F(TaskLogTest, EditsFallOutOfTheComparison) {
    struct Case {
        const char* name;
        std::function<void(TaskLogTest&, const Task&)> change;
        std::function<void(const json&)> check;
    };
    const Case cases[] = {
        {"rename keeps the entry",
         [](TaskLogTest& t, const Task& x) { t.edit(x.id, [](Task& y) { y.title = "Call the bank today"; }); },
         [](const json& e) {
             EXPECT_EQ(e["title"], "Call the bank today");
             EXPECT_EQ(e["state"], "open");
         }},
        {"move keeps the entry with the new date",
         [](TaskLogTest& t, const Task& x) {
             t.drop(x.id);
             Task moved = x;
             DailyMission d = DailyMission::from_json(json{{"date", t.day_key(2)}, {"main_goal", "Later"}});
             d.tasks.push_back(moved);
             t.store().set_mission(d);
         },
         [](const json& e) {
             EXPECT_EQ(e["state"], "open");
             EXPECT_EQ(e["removed_at"], nullptr);
             EXPECT_NE(e["date"], "2025-01-08");
         }},
        {"complete then reopen ends open without done_at",
         [](TaskLogTest& t, const Task& x) {
             t.edit(x.id, [](Task& y) { y.status = "completed"; });
             t.edit(x.id, [](Task& y) { y.status = "pending"; });
         },
         [](const json& e) {
             EXPECT_EQ(e["state"], "open");
             EXPECT_EQ(e["done_at"], nullptr);
         }},
        {"done sets done_at",
         [](TaskLogTest& t, const Task& x) { t.edit(x.id, [](Task& y) { y.status = "done"; }); },
         [](const json& e) {
             EXPECT_EQ(e["state"], "done");
             EXPECT_TRUE(e["done_at"].is_number());
         }},
        {"delete from a day that stays makes it removed, with the time",
         [](TaskLogTest& t, const Task& x) { t.drop(x.id); },
         [](const json& e) {
             EXPECT_EQ(e["state"], "removed");
             EXPECT_TRUE(e["removed_at"].is_number());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log();
        const Task x = put("Call the bank");
        put("Book the train");
        clk_.advance(60);
        const double before = entry(x.id)["updated_at"].get<double>();
        c.change(*this, x);
        c.check(entry(x.id));
        EXPECT_GT(entry(x.id)["updated_at"].get<double>(), before);
        EXPECT_FALSE(entry(x.id)["backfilled"].get<bool>());
        store().delete_all_activity_data();
    }
}

// The log follows the store's tasks by the order it met them last: tasks
// moved about, one arriving ahead of the others and the same id on two days
// must each still be told apart.
TEST_F(TaskLogTest, TasksMovedAboutOrArrivingAheadAreStillTold) {
    log();
    const Task a = put("Alpha");
    const Task b = put("Bravo");
    const Task c = put("Charlie");
    const Task later = put("Later", 1);
    clk_.advance(60);
    const double seen_at = entry(a.id)["updated_at"].get<double>();
    const std::string today = day_key(0);
    auto reorder = [&](const std::function<void(std::vector<Task>&)>& fn) {
        store().update(today, [&](DailyMission& day) { fn(day.tasks); });
    };

    // Reversed, with Bravo renamed on the way: only Bravo's entry moves.
    reorder([](std::vector<Task>& ts) {
        std::reverse(ts.begin(), ts.end());
        ts[1].title = "Bravo renamed";
    });
    EXPECT_EQ(entry(b.id)["title"], "Bravo renamed");
    EXPECT_EQ(entry(a.id)["updated_at"].get<double>(), seen_at);
    EXPECT_EQ(entry(c.id)["updated_at"].get<double>(), seen_at);

    // A new task ahead of the others, and Alpha done in the same change.
    clk_.advance(60);
    Task x = task("X-ray");
    reorder([&](std::vector<Task>& ts) {
        ts.insert(ts.begin(), x);
        for (auto& t : ts)
            if (t.id == a.id) t.status = "completed";
    });
    x = store().mission_for(today)->tasks.front();
    EXPECT_EQ(entry(x.id)["title"], "X-ray");
    EXPECT_EQ(entry(a.id)["state"], "done");
    EXPECT_EQ(entry(c.id)["updated_at"].get<double>(), seen_at);

    // Charlie taken out of the middle; the day after is not touched.
    clk_.advance(60);
    drop(c.id);
    EXPECT_EQ(entry(c.id)["state"], "removed");
    EXPECT_EQ(entry(later.id)["state"], "open");
    EXPECT_EQ(entry(later.id)["updated_at"].get<double>(), seen_at);

    // The same id on two days, then on one again: nothing is lost and the
    // entry ends with the day that holds it.
    Task twin = later;
    twin.title = "Later twin";
    store().update(today, [&](DailyMission& day) { day.tasks.push_back(twin); });
    EXPECT_EQ(entry(later.id)["state"], "open");
    drop(later.id);
    store().update(today, [&](DailyMission& day) { day.tasks.push_back(twin); });
    EXPECT_EQ(entry(later.id)["title"], "Later twin");
    EXPECT_EQ(entry(later.id)["date"], today);
    EXPECT_EQ(entry(later.id)["state"], "open");

    // Whatever the in-place looks did, a fresh log over the same store sees
    // the same tasks in the same states.
    log().flush();
    TaskLog fresh(dir_.file("data/fresh_log.json"));
    DayMap now;
    for (const auto& d : store().all_missions()) now.put(d.date, d);
    fresh.catch_up(now);
    for (const auto& id : {a.id, b.id, x.id, later.id}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(fresh.get(id).value_or(json())["state"], entry(id)["state"]);
        EXPECT_EQ(fresh.get(id).value_or(json())["title"], entry(id)["title"]);
    }
}

TEST_F(TaskLogTest, CatchUpBackfillsAndMarksRemovalsWithoutATime) {
    const Task kept = put("Call the bank");
    const Task gone = put("Book the train");
    // Attached after the tasks were written: the first look is the backfill.
    EXPECT_EQ(log().size(), 2u);
    EXPECT_TRUE(entry(kept.id)["backfilled"].get<bool>());
    EXPECT_EQ(entry(kept.id)["created_at"], nullptr);
    EXPECT_GT(log_file()["backfilled_at"].get<double>(), 0.0);
    // Deleted while the log was not attached: removed at the next catch-up,
    // with no time (it is not known when).
    store().attach_task_log(nullptr);
    drop(gone.id);
    store().attach_task_log(&log());
    EXPECT_EQ(entry(gone.id)["state"], "removed");
    EXPECT_EQ(entry(gone.id)["removed_at"], nullptr);
}

TEST_F(TaskLogTest, AgeingOutAndAMissingDayAreNotRemovalsButAReturningIdComesBack) {
    log();
    const Task old = put("Old task", -59);
    const Task today = put("Today task");
    // The old day ages out of the 60-day window.
    set_day(2025, 1, 10);
    restart_both();
    store().set_mission(*store().mission_for("2025-01-08"));
    EXPECT_EQ(entry(old.id)["state"], "open");
    // A day missing from the store (its file failed to load) is no removal.
    DayMap fewer;
    EXPECT_FALSE(log().look(fewer));
    EXPECT_EQ(entry(today.id)["state"], "open");
    // A whole day dropped is; the same id arriving again takes its state back.
    store().remove_day("2025-01-08");
    EXPECT_EQ(entry(today.id)["state"], "removed");
    EXPECT_TRUE(entry(today.id)["removed_at"].is_number());
    DailyMission again = DailyMission::from_json(json{{"date", "2025-01-08"}, {"main_goal", "Back"}});
    Task back = today;
    back.status = "completed";
    again.tasks.push_back(back);
    store().set_mission(again);
    EXPECT_EQ(entry(today.id)["state"], "done");
    EXPECT_EQ(entry(today.id)["removed_at"], nullptr);
}

TEST_F(TaskLogTest, WaitingTasks) {
    log();
    struct Case {
        const char* name;
        std::function<void(TaskLogTest&)> make;
        std::vector<std::pair<std::string, std::string>> waiting;  // title, date
    };
    const Case cases[] = {
        {"same title on three days, done on the newest: waits nowhere",
         [](TaskLogTest& t) {
             t.put("Call  the Bank", -3);
             t.put("call the bank", -2);
             t.put("Call the bank", -1, "completed");
         },
         {}},
        {"same title on three days, undone on the newest past day: once, with that date",
         [](TaskLogTest& t) {
             t.put("Call the bank", -3);
             t.put("Call the bank", -2, "completed");
             t.put("Call the bank", -1);
         },
         {{"Call the bank", "2025-01-07"}}},
        {"written again today: waits nowhere",
         [](TaskLogTest& t) {
             t.put("Call the bank", -2);
             t.put("Call the bank", 0);
         },
         {}},
        {"recurring, let go and brought forward never wait; skipped does; newest date first",
         [](TaskLogTest& t) {
             t.put("Stretch", -2, "pending", "daily");
             const Task a = t.put("Let me go", -2);
             const Task b = t.put("Bring me", -2);
             t.put("Skipped one", -3, "skipped");
             t.put("Open one", -1);
             t.log().let_go(a.id);
             const Task copy = t.put("Bring me again", 0);
             EXPECT_TRUE(t.log().mark_brought_forward(b.id, copy.id));
             EXPECT_EQ(t.entry(copy.id)["brought_forward_from"], b.id);
         },
         {{"Open one", "2025-01-07"}, {"Skipped one", "2025-01-05"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*this);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& e : log().unfinished_earlier("2025-01-08")) got.emplace_back(e["title"], e["date"]);
        EXPECT_EQ(got, c.waiting);
        store().delete_all_activity_data();
        log().clear_before("2025-01-30");
    }
}

TEST_F(TaskLogTest, WaitingOlderThanAWeek) {
    log();
    put("Eight days back", -8);
    put("Seven days back", -7);
    put("Yesterday", -1);
    std::vector<std::string> titles;
    for (const auto& e : log().waiting_older_than(7, "2025-01-08")) titles.push_back(e["title"]);
    EXPECT_EQ(titles, (std::vector<std::string>{"Eight days back"}));
    EXPECT_TRUE(log().waiting_older_than(7, "not a date").empty());
}

TEST_F(TaskLogTest, LetGoManyWritesNothingForDoneRemovedOrLetGo) {
    log();
    const Task done = put("Done", -1, "completed");
    const Task removed = put("Removed", -1);
    const Task open = put("Open", -1);
    drop(removed.id);
    EXPECT_EQ(log().let_go_many({open.id}, "older than a week"), std::vector<std::string>{open.id});
    EXPECT_EQ(entry(open.id)["let_go_how"], "older than a week");
    log().flush();
    const auto writes = log().writer().writes();
    EXPECT_TRUE(log().let_go_many({done.id, removed.id, open.id, "no-such-id"}).empty());
    log().flush();
    EXPECT_EQ(log().writer().writes(), writes);
    EXPECT_EQ(log().undo_let_go({open.id}), std::vector<std::string>{open.id});
    EXPECT_FALSE(entry(open.id).contains("let_go_at"));
    EXPECT_FALSE(entry(open.id).contains("let_go_how"));
}

TEST_F(TaskLogTest, ClearBeforeAndUndoAcrossARestart) {
    log();
    const Task past = put("Past", -2);
    const Task today = put("Today", 0);
    const auto record = log().clear_before("2025-01-08");
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["tasks"], 1);
    EXPECT_EQ((*record)["days"], 1);
    EXPECT_FALSE(log().get(past.id));
    EXPECT_EQ(log_file()["cleared_ids"], json::array({past.id}));
    {
        // The streamed file is exactly the dump of its own document.
        const std::string text = test::read_bytes(log_path_).toStdString();
        EXPECT_EQ(text, dump(json::parse(text), 1, false));
    }
    // The cleared task is still on its day in the store: it never comes back.
    TaskLog& again = restart_both();
    EXPECT_FALSE(again.get(past.id));
    EXPECT_TRUE(again.get(today.id));
    EXPECT_GT(again.cleared_at(), 0.0);
    EXPECT_EQ(again.undo_clear(*record), 1);
    EXPECT_TRUE(again.get(past.id));
    EXPECT_EQ(again.entries().front()["id"], past.id) << "back ahead of the later entries";
    // The readers' walk sees the same entries in the same order.
    std::vector<json> walked;
    static_cast<const TaskLogReader&>(again).visit_entries([&](const json& e) { walked.push_back(e); });
    EXPECT_EQ(walked, again.entries());
    EXPECT_EQ(again.cleared_at(), 0.0);
    EXPECT_FALSE(log_file().contains("cleared_ids"));
    EXPECT_FALSE(again.clear_before("2025-01-01")) << "nothing before that date";
    EXPECT_EQ(again.undo_clear(json::object()), 0);
}

TEST_F(TaskLogTest, DaysGroupingAndTotals) {
    log();
    put("A", -1, "completed");
    put("B", -1);
    const Task c = put("C", -1);
    put("D", 0);
    drop(c.id);
    const auto groups = log().days();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]["date"], "2025-01-08");
    EXPECT_EQ(groups[1]["date"], "2025-01-07");
    EXPECT_EQ(groups[1]["entries"].size(), 2u);
    EXPECT_EQ(groups[1]["done"], 1);
    EXPECT_EQ(groups[1]["counted"], 2);
    EXPECT_EQ(groups[1]["removed"], 1);
    EXPECT_EQ(groups[1]["hidden"], 1);
    const auto all = log().days(true);
    EXPECT_EQ(all[1]["entries"].size(), 3u);
    EXPECT_EQ(all[1]["entries"][2]["title"], "C") << "removed ones last";
    EXPECT_EQ(all[1]["hidden"], 0);
    EXPECT_EQ(log().totals(), (json{{"tasks", 3}, {"done", 1}, {"days", 2}, {"removed", 1}}));
    EXPECT_EQ(log().before("2025-01-08"), (json{{"tasks", 3}, {"days", 1}}));
}

TEST(TaskLogLabels, OutcomeLabelAndNote) {
    struct Case {
        json entry;
        const char* label;
        const char* note;
    };
    const Case cases[] = {
        {{{"state", "done"}, {"date", "2025-01-01"}}, "Done", ""},
        {{{"state", "removed"}, {"date", "2025-01-20"}}, "Removed", ""},
        {{{"state", "skipped"}, {"date", "2025-01-20"}}, "Not done", ""},
        {{{"state", "open"}, {"date", "2025-01-09"}}, "Planned", ""},
        {{{"state", "open"}, {"date", "2025-01-08"}}, "Not done yet", ""},
        {{{"state", "open"}, {"date", "2025-01-07"}, {"let_go_at", 5.0}}, "Not done", "let go"},
        {{{"state", "open"}, {"date", "2025-01-07"}, {"brought_forward_to", "x"}, {"let_go_at", 5.0}},
         "Not done",
         "brought forward"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome_label(c.entry, "2025-01-08"), c.label) << c.entry.dump();
        EXPECT_EQ(outcome_note(c.entry), c.note) << c.entry.dump();
    }
    EXPECT_EQ(state_for_status(" Completed "), "done");
    EXPECT_EQ(state_for_status("active"), "open");
    EXPECT_EQ(title_key("  Call\t the   BANK "), "call the bank");
}

TEST_F(TaskLogTest, FileIsIndentedByOneAndDamagedFilesAreSetAsideUnderFreeNames) {
    log();
    put("Call the bank");
    log().flush();
    const std::string text = test::read_bytes(log_path_).toStdString();
    EXPECT_EQ(text.substr(0, 4), "{\n \"");
    // A damaged file is moved aside, never read as empty and written over,
    // and an earlier damaged copy stays.
    store().attach_task_log(nullptr);
    log_.reset();
    test::write_bytes(log_path_ + ".bad", "older damage");
    test::write_bytes(log_path_, "{ not json");
    TaskLog damaged(log_path_);
    EXPECT_EQ(damaged.size(), 0u);
    EXPECT_EQ(test::read_bytes(log_path_ + ".bad").toStdString(), "older damage");
    EXPECT_EQ(test::read_bytes(log_path_ + ".bad.1").toStdString(), "{ not json");
    // A file that cannot be decrypted keeps its bytes under its own name.
    test::write_bytes(log_path_, QByteArray::fromStdString(std::string(MAGIC) + "garbage"));
    TaskLog locked(log_path_);
    EXPECT_EQ(locked.size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(log_path_ + ".undecryptable"));
}

// The store's lock, then the log's: sync applies, GUI edits and monitor
// counters on three threads (run under the TSan build too).
TEST_F(TaskLogTest, SyncGuiAndMonitorThreadsTogether) {
    log();
    put("Start");
    std::atomic<bool> stop{false};
    std::thread sync([&] {
        for (int i = 0; i < 60; ++i) {
            store().sync_upsert_task(json{{"id", "sync-" + std::to_string(i % 7)},
                                          {"mission_date", "2025-01-09"},
                                          {"title", "Synced " + std::to_string(i)},
                                          {"updated_at", 1000.0 + i}});
            if (i % 5 == 0) store().sync_delete_task("sync-" + std::to_string(i % 7), 2000.0 + i);
            store().sync_upsert(json{{"date", "2025-01-10"}, {"main_goal", "Goal " + std::to_string(i)},
                                     {"updated_at", 3000.0 + i}});
        }
    });
    std::thread monitor([&] {
        while (!stop) {
            store().add_minutes("focused", 0.1);
            store().increment({{"nudges_sent", 1}});
        }
    });
    for (int i = 0; i < 60; ++i) {
        put("Gui " + std::to_string(i));
        log().unfinished_earlier("2025-01-08");
        log().days();
    }
    sync.join();
    stop = true;
    monitor.join();
    store().flush();
    for (const auto& t : store().all_tasks()) EXPECT_TRUE(log().get(t.id)) << "every held task has an entry";
}

}  // namespace
}  // namespace orvane
