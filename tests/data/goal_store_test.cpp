#include "data/goal_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "core/prose.h"
#include "data/conflict_copy.h"
#include "data/roadmap_rules.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

class GoalTest : public ::testing::Test {
public:  // the case tables reach in from lambdas
    GoalTest() : scoped_(clk_) { clk_.set_local(QDateTime(QDate(2025, 5, 6), QTime(14, 30))); }

    GoalStore& store() {
        if (!store_) store_ = std::make_unique<GoalStore>(path_);
        return *store_;
    }
    GoalStore& restart() {
        store_.reset();
        return store();
    }
    std::string file_text() const {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    void write_file(const std::string& text) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
        test::write_bytes(path_, QByteArray::fromStdString(text));
    }
    std::string add(const std::string& title, std::optional<std::string> parent = std::nullopt,
                    const std::string& horizon = "month") {
        return store().add(title, {.horizon = horizon, .parent_id = std::move(parent)}).id;
    }
    void complete(const std::string& id) { store().set_status(id, "completed"); }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/goals.json");
    std::unique_ptr<GoalStore> store_;
};

struct Case {
    const char* name;
    std::function<void(GoalTest&)> run;
};

TEST_F(GoalTest, EdgeCases) {
    const std::vector<Case> cases = {
        {"next_horizon goes one step finer and stops after day",
         [](GoalTest&) {
             EXPECT_EQ(next_horizon("year"), "half_year");
             EXPECT_EQ(next_horizon("week"), "day");
             for (const char* none : {"day", "custom", "fortnight", ""}) EXPECT_EQ(next_horizon(none), std::nullopt) << none;
         }},
        {"add keeps a known horizon, turns an unknown one into month and cuts a long title by characters",
         [](GoalTest& t) {
             std::string title;
             for (int i = 0; i < 125; ++i) title += "\u00e9a";  // 250 characters, 375 bytes
             const Goal g = t.store().add("  " + title + "  ", {.horizon = "fortnight", .custom_label = "  x  "});
             EXPECT_EQ(g.horizon, "month");
             EXPECT_EQ(char_count(g.title), 200u);
             EXPECT_EQ(g.title, title.substr(0, 300));
             EXPECT_EQ(g.custom_label, "x");
             EXPECT_EQ(t.store().add("q", {.horizon = "custom"}).horizon, "custom");
             // Each goes last among its siblings.
             EXPECT_EQ(g.order, 0);
             EXPECT_EQ(t.store().get(t.add("third"))->order, 2);
         }},
        {"progress is the plain mean of the children, whatever their subtree's size",
         [](GoalTest& t) {
             const std::string p = t.add("parent");
             const std::string a = t.add("a", p);
             t.complete(t.add("a1", a));
             t.add("a2", a);
             t.complete(t.add("b", p));
             t.add("c", p);
             EXPECT_DOUBLE_EQ(t.store().progress_of(p), (0.5 + 1.0 + 0.0) / 3.0);
             EXPECT_DOUBLE_EQ(t.store().progress_of(a), 0.5);
             EXPECT_DOUBLE_EQ(t.store().progress_of("no such goal"), 0.0);
             EXPECT_FALSE(t.store().is_complete(p));
             EXPECT_EQ(t.store().depth(a), 1);
             EXPECT_EQ(t.store().depth(t.add("a3", a)), 2);
         }},
        {"a completed parent scores by its children; a leaf marked done scores 0",
         [](GoalTest& t) {
             const std::string p = t.add("parent");
             t.add("open child", p);
             t.complete(p);
             EXPECT_DOUBLE_EQ(t.store().progress_of(p), 0.0);
             EXPECT_FALSE(t.store().is_complete(p));
             const std::string leaf = t.add("leaf");
             t.store().set_status(leaf, "done");
             EXPECT_DOUBLE_EQ(t.store().progress_of(leaf), 0.0);
             EXPECT_FALSE(t.store().is_complete(leaf));
             EXPECT_FALSE(t.store().is_complete("no such goal"));
             // Completing with cascade completes everything below.
             t.store().set_status(p, "completed", true);
             EXPECT_TRUE(t.store().is_complete(p));
             EXPECT_DOUBLE_EQ(t.store().progress_of(p), 1.0);
         }},
        {"remove tombstones the whole subtree; a synced delete of the parent leaves the children",
         [](GoalTest& t) {
             const std::string p = t.add("p");
             const std::string c1 = t.add("c1", p);
             const std::string g1 = t.add("g1", c1);
             const std::string c2 = t.add("c2", p);
             const std::string other = t.add("other");
             QSignalSpy changed(&t.store(), &GoalStore::changed);
             t.store().remove(p);
             std::vector<std::string> tombs;
             for (const auto& s : t.store().tombstones()) tombs.push_back(s.id);
             EXPECT_EQ(tombs, (std::vector<std::string>{g1, c1, c2, p}));  // each subtree before its goal
             ASSERT_EQ(t.store().goals().size(), 1u);
             EXPECT_EQ(t.store().goals()[0].id, other);
             EXPECT_EQ(changed.count(), 1);
             t.store().remove("unknown");  // still saves and tells
             EXPECT_EQ(changed.count(), 2);

             const std::string q = t.add("q");
             const std::string qc = t.add("qc", q);
             EXPECT_TRUE(t.store().sync_delete(" " + q + " ", 1234.5));
             EXPECT_TRUE(t.store().get(qc));
             EXPECT_FALSE(t.store().get(q));
             EXPECT_EQ(t.store().tombstones().back().deleted_at, 1234.5);
             // The same delete again: nothing removed, a tombstone exists.
             EXPECT_FALSE(t.store().sync_delete(q, 99.0));
             // An unknown id still leaves a tombstone, without a signal.
             const int before = static_cast<int>(changed.count());
             EXPECT_TRUE(t.store().sync_delete("elsewhere"));
             EXPECT_EQ(changed.count(), before);
             EXPECT_FALSE(t.store().sync_delete("  "));
         }},
        {"sync_upsert of an equal record changes nothing; a changed one replaces it and drops its tombstone",
         [](GoalTest& t) {
             const Goal g = t.store().add("Ship the site");
             QSignalSpy changed(&t.store(), &GoalStore::changed);
             EXPECT_FALSE(t.store().sync_upsert(g.to_json()));
             EXPECT_EQ(changed.count(), 0);
             t.store().record_tombstone(g.id, 5.0);
             json edited = g.to_json();
             edited["title"] = "Ship the new site";
             edited["unknown_key"] = 1;
             EXPECT_TRUE(t.store().sync_upsert(edited));
             EXPECT_EQ(changed.count(), 1);
             EXPECT_EQ(t.store().get(g.id)->title, "Ship the new site");
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_FALSE(t.store().sync_upsert(json{{"title", "no id"}}));
             EXPECT_FALSE(t.store().sync_upsert(json("not a mapping")));
         }},
        {"sync_conflict_copy copies only when the words differ",
         [](GoalTest& t) {
             const std::string p = t.add("Year");
             const Goal g = t.store().add("Write the book", {.parent_id = p, .notes = "two chapters"});
             json theirs = g.to_json();
             theirs["status"] = "completed";
             EXPECT_EQ(t.store().sync_conflict_copy(theirs), std::nullopt);
             theirs["notes"] = "three chapters";
             const auto copy_id = t.store().sync_conflict_copy(theirs);
             ASSERT_TRUE(copy_id);
             const Goal copy = *t.store().get(*copy_id);
             EXPECT_EQ(copy.title, "(conflict copy 2025-05-06 14:30) Write the book");
             EXPECT_EQ(copy.title, conflict_label() + " Write the book");
             EXPECT_EQ(copy.parent_id, p);  // a sibling of the goal it copies
             EXPECT_EQ(copy.notes, "two chapters");
             EXPECT_EQ(t.store().children_of(p).size(), 2u);
             json missing = theirs;
             missing["id"] = "not here";
             EXPECT_EQ(t.store().sync_conflict_copy(missing), std::nullopt);
             // A missing value counts as empty.
             const Goal bare = t.store().add("Bare");
             EXPECT_EQ(t.store().sync_conflict_copy(json{{"id", bare.id}, {"title", "Bare"}}), std::nullopt);
         }},
        {"the digest lists the open roots with horizon, rounded percentage and steps",
         [](GoalTest& t) {
             const std::string site = t.add("Ship the site");
             t.complete(t.add("design", site));
             t.add("build", site);
             EXPECT_EQ(t.store().roadmap_digest(), "Ship the site [month, 50%, 2 steps]");
             const std::string run = t.add("Run a 10k", std::nullopt, "quarter");
             t.add("train", run);
             t.add("Learn Spanish", std::nullopt, "year");
             EXPECT_EQ(t.store().roadmap_digest(),
                       "Ship the site [month, 50%, 2 steps]; Run a 10k [quarter, 0%, 1 steps]; "
                       "Learn Spanish [year, 0%, no steps yet]");
             // 1 of 8 is 12.5 %: an exact half goes to the even neighbour.
             const std::string eighths = t.add("Eighths");
             t.complete(t.add("s0", eighths));
             for (int i = 1; i < 8; ++i) t.add("s" + std::to_string(i), eighths);
             EXPECT_NE(t.store().roadmap_digest(9).find("Eighths [month, 12%, 8 steps]"), std::string::npos);
         }},
        {"the digest shows six of seven open roots and nothing when all roots are completed",
         [](GoalTest& t) {
             std::vector<std::string> ids;
             for (int i = 1; i <= 7; ++i) ids.push_back(t.add("G" + std::to_string(i)));
             const std::string d = t.store().roadmap_digest();
             EXPECT_NE(d.find("G6 ["), std::string::npos);
             EXPECT_EQ(d.find("G7"), std::string::npos);
             t.complete(ids[0]);
             EXPECT_NE(t.store().roadmap_digest().find("G7 ["), std::string::npos);
             for (const auto& id : ids) t.complete(id);
             EXPECT_EQ(t.store().roadmap_digest(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        QFile::remove(QString::fromStdString(path_));
        c.run(*this);
    }
}

TEST_F(GoalTest, FileIsPlainIndentedUtf8WithEveryFieldInOrder) {
    const Goal g = store().add("Écrire le livre", {.notes = "ça va"});
    store().record_tombstone("gone", 7.5);
    const std::string text = file_text();
    EXPECT_NE(text.find("\"title\": \"Écrire le livre\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"goals\": [\n    {\n      \"id\": "), std::string::npos) << text;
    const json doc = json::parse(text);
    std::vector<std::string> keys;
    for (auto it = doc["goals"][0].begin(); it != doc["goals"][0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "horizon", "parent_id", "status", "notes", "target_date",
                                              "custom_label", "order", "created_at", "updated_at"}));
    EXPECT_TRUE(doc["goals"][0]["parent_id"].is_null());
    EXPECT_EQ(doc["tombstones"], json::parse(R"([{"id": "gone", "deleted_at": 7.5}])"));
    // A restart reads back the same goal.
    EXPECT_EQ(restart().get(g.id), g);
}

TEST_F(GoalTest, UnreadableFileIsSetAsideAndItsTombstonesKept) {
    write_file(R"({"tombstones": [{"id": "t1", "deleted_at": 3}], "goals": {"id": "a"}})");
    EXPECT_TRUE(store().goals().empty());
    ASSERT_EQ(store().tombstones().size(), 1u);
    EXPECT_EQ(store().tombstones()[0].id, "t1");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path_ + ".bad")));
    store().add("fresh start");
    EXPECT_EQ(json::parse(file_text())["goals"].size(), 1u);

    // A goal that is no record is left out, the others kept; the file as it
    // was goes aside at the first save.
    const std::string odd = R"({"tombstones": [], "goals": [{"id": "a"}, 5]})";
    write_file(odd);
    ASSERT_EQ(restart().goals().size(), 1u);
    EXPECT_EQ(store().goals()[0].id, "a");
    store().add("second");
    EXPECT_EQ(json::parse(file_text())["goals"].size(), 2u);
    EXPECT_EQ(test::read_bytes(path_ + ".bad.1").toStdString(), odd);

    // A record without an id gets one; unknown keys are ignored.
    write_file(R"({"goals": [{"title": "no id", "extra": true, "order": 2.0}]})");
    const std::vector<Goal> goals = restart().goals();
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].id.size(), 36u);
    EXPECT_EQ(goals[0].order, 2);
}

TEST_F(GoalTest, ParentLoopsNeverHangAWalk) {
    std::vector<std::string> logged;
    std::mutex log_mu;
    const int sink = log::add_sink([&](log::Level, const std::string& m) {
        std::lock_guard lk(log_mu);
        if (m.find("loop") != std::string::npos) logged.push_back(m);
    });
    const std::string a = add("A");
    const std::string b = add("B", a);
    const std::string c = add("C", b);

    // An edit that would close a loop keeps the old parent and logs the id;
    // the other fields still change.
    const auto edited = store().update(a, json{{"parent_id", c}, {"title", "A2"}, {"id", "stolen"}});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->parent_id, std::nullopt);
    EXPECT_EQ(edited->title, "A2");
    EXPECT_EQ(edited->id, a);
    EXPECT_EQ(store().update(b, json{{"parent_id", b}})->parent_id, a);
    log::remove_sink(sink);
    {
        std::lock_guard lk(log_mu);
        ASSERT_EQ(logged.size(), 2u);
        EXPECT_NE(logged[0].find(a), std::string::npos);
        EXPECT_NE(logged[1].find(b), std::string::npos);
    }
    // A legal move is taken.
    const std::string d = add("D");
    EXPECT_EQ(store().update(c, json{{"parent_id", d}})->parent_id, d);

    // A synced record closing a loop is stored as sent: its goals are then
    // neither roots nor children, and every walk ends.
    json looped = store().get(a)->to_json();
    looped["parent_id"] = b;
    EXPECT_TRUE(store().sync_upsert(looped));
    EXPECT_EQ(store().get(a)->parent_id, b);
    for (const json& r : store().roots()) EXPECT_NE(r["id"], a);
    EXPECT_TRUE(store().children(a).empty());
    EXPECT_TRUE(store().children(b).empty());
    EXPECT_EQ(store().depth(a), 1);
    EXPECT_EQ(store().depth(b), 1);
    EXPECT_DOUBLE_EQ(store().progress_of(a), 0.0);
    EXPECT_FALSE(store().is_complete(b));
    EXPECT_EQ(store().roadmap_digest(), "D [month, 0%, 1 steps]");
    // A goal hanging below the loop still walks, and may move onto it.
    const std::string e = add("E", b);
    EXPECT_EQ(store().depth(e), 2);
    EXPECT_EQ(store().update(e, json{{"parent_id", a}})->parent_id, a);
    store().set_status(a, "completed", true);
    EXPECT_EQ(store().get(e)->status, "completed");
    // Removing a goal of the loop removes the loop and what hangs below.
    store().remove(b);
    std::vector<std::string> left;
    for (const Goal& g : store().goals()) left.push_back(g.id);
    EXPECT_EQ(left, (std::vector<std::string>{c, d}));
}

// The sync worker runs the sync contract while the GUI thread edits: every
// operation holds the lock for its whole run (TSan checks the races).
TEST_F(GoalTest, SyncWorkerBesideGuiEdits) {
    const std::string root = add("root");
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(add("step " + std::to_string(i), root));
    std::atomic<int> applied{0};
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            for (const std::string& id : ids) {
                const auto local = store().get(id);
                if (!local) continue;
                json theirs = local->to_json();
                theirs["notes"] = "from the other device " + std::to_string(round);
                (void)store().sync_conflict_copy(theirs);
                if (store().sync_upsert(theirs)) ++applied;
            }
            (void)store().tombstones();
            store().sync_delete("remote-" + std::to_string(round));
        }
    });
    for (int i = 0; i < 200; ++i) {
        const std::string id = ids[static_cast<std::size_t>(i) % ids.size()];
        store().update(id, json{{"title", "edited " + std::to_string(i)}});
        store().set_status(id, i % 2 ? "completed" : "active");
        (void)store().roadmap_digest();
        (void)store().progress_of(root);
        if (i % 50 == 0) store().remove(add("short-lived", root));
    }
    worker.join();
    EXPECT_GT(applied.load(), 0);
    const json doc = json::parse(file_text());
    EXPECT_EQ(doc["goals"].size(), store().goals().size());
}

// ---------------------------------------------------------------- the roadmap rules

TEST_F(GoalTest, RoadmapRulesKeepTasksAndGoalsInAgreement) {
    struct Row {
        const char* name;
        std::string task_status;
        std::optional<std::string> goal_status;  // nothing: the goal was deleted
        std::string task_after;                  // after goal to task
        bool linked_after;
        std::string goal_after;                  // after task to goal (on a fresh pair)
    };
    const std::vector<Row> rows = {
        {"deleted goal unlinks its task", "skipped", std::nullopt, "skipped", false, ""},
        {"completed goal completes a pending task", "pending", "completed", "completed", true, "active"},
        {"completed goal completes a skipped task", "skipped", "completed", "completed", true, "active"},
        {"active goal leaves a skipped task", "skipped", "active", "skipped", true, "active"},
        {"active goal leaves an active task", "active", "active", "active", true, "active"},
        {"reopened goal reopens a completed task", " Completed ", "active", "pending", true, "completed"},
        {"a task marked done is not completed", "done", "completed", "completed", true, "active"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        store_.reset();
        QFile::remove(QString::fromStdString(path_));
        const auto make_day = [&](const std::string& goal_id) {
            DailyMission day;
            Task t;
            t.title = "Send the invoices";
            t.status = r.task_status;
            t.goal_id = " " + goal_id + " ";
            day.tasks.push_back(t);
            Task unlinked;
            unlinked.title = "unlinked";
            day.tasks.push_back(unlinked);
            return day;
        };
        const std::string id = add("Send the invoices");
        if (r.goal_status) store().set_status(id, *r.goal_status);
        else store().remove(id);

        // Goal to task, twice: the second run changes nothing.
        DailyMission day = make_day(id);
        const bool changed = reconcile_tasks_from_goals(&day, &store());
        EXPECT_EQ(changed, day.tasks[0].status != r.task_status || !r.goal_status);
        EXPECT_EQ(day.tasks[0].status, r.task_after);
        EXPECT_EQ(day.tasks[0].title, "Send the invoices");
        EXPECT_EQ(!day.tasks[0].goal_id.empty(), r.linked_after);
        const DailyMission settled = day;
        EXPECT_FALSE(reconcile_tasks_from_goals(&day, &store()));
        EXPECT_EQ(day.tasks[0].status, settled.tasks[0].status);
        // ...and the other rule finds nothing to do after it.
        EXPECT_FALSE(sync_goals_from_tasks(&day, &store()));

        // Task to goal, twice, on the day as it was.
        if (!r.goal_status) continue;
        store().set_status(id, *r.goal_status);
        DailyMission fresh = make_day(id);
        sync_goals_from_tasks(&fresh, &store());
        EXPECT_EQ(store().get(id)->status, r.goal_after);
        EXPECT_FALSE(sync_goals_from_tasks(&fresh, &store()));
        EXPECT_FALSE(reconcile_tasks_from_goals(&fresh, &store()));
    }
    DailyMission day;
    EXPECT_FALSE(sync_goals_from_tasks(nullptr, &store()));
    EXPECT_FALSE(sync_goals_from_tasks(&day, nullptr));
    EXPECT_FALSE(reconcile_tasks_from_goals(nullptr, &store()));
    EXPECT_FALSE(reconcile_tasks_from_goals(&day, nullptr));
}

TEST(RoadmapDuplicateTest, ByGoalIdOrByTitle) {
    DailyMission day;
    Task linked;
    linked.title = "Draft chapter one (edited)";
    linked.goal_id = " g-1 ";
    Task plain;
    plain.title = "  Call  the Bank ";
    day.tasks = {linked, plain};
    struct Row {
        const char* title;
        const char* goal_id;
        bool present;
    };
    const Row rows[] = {
        {"Draft chapter one", "g-1", true},       // the goal id decides; the title was edited
        {"Draft chapter one (edited)", "g-2", false},  // titles are not compared with a goal id
        {"call  the bank", "", true},             // case and outer blanks do not count
        {"  CALL  THE BANK", "  ", true},
        {"call the bank", "", false},             // a doubled inner blank does
        {"", "", false},
    };
    for (const Row& r : rows) EXPECT_EQ(task_already_present(&day, r.title, r.goal_id), r.present) << r.title;
    EXPECT_FALSE(task_already_present(nullptr, "Call  the Bank"));
}

}  // namespace
}  // namespace orvane
