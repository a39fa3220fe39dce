// Two devices exchanging days and tasks through a tiny server, with
// adapters that follow the sync layer's envelopes and apply rules: missions
// before tasks in a page, skipping older tasks and deletes, the conflict
// flag from the push mark read when the pull began.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/clock.h"
#include "data/conflict_copy.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

struct Envelope {
    std::string kind, id;
    double updated_at = 0.0;
    bool deleted = false;
    json payload;
    long seq = 0;
};

struct Server {
    std::map<std::pair<std::string, std::string>, Envelope> records;
    long seq = 0;
    void put(Envelope e) {
        auto it = records.find({e.kind, e.id});
        if (it != records.end() && it->second.updated_at >= e.updated_at) return;
        e.seq = ++seq;
        records[{e.kind, e.id}] = std::move(e);
    }
    std::vector<Envelope> since(long cursor) const {
        std::vector<Envelope> out;
        for (const auto& [_, e] : records)
            if (e.seq > cursor) out.push_back(e);
        std::sort(out.begin(), out.end(), [](const Envelope& a, const Envelope& b) { return a.seq < b.seq; });
        return out;
    }
};

// What must never travel: observed data and the person's sentences behind
// a day or an allow entry.
void expect_clean_payload(const std::string& kind, const json& p) {
    static const std::set<std::string> day_keys = [] {
        std::set<std::string> s(MISSION_SYNC_FIELDS.begin(), MISSION_SYNC_FIELDS.end());
        s.insert(std::string(FIELD_TIMES));
        return s;
    }();
    static const std::set<std::string> task_keys = [] {
        std::set<std::string> s;
        const json task = Task().to_json();
        for (const auto& [k, _] : task.items()) s.insert(k);
        return s;
    }();
    for (const auto& [k, _] : p.items()) EXPECT_TRUE((kind == "mission" ? day_keys : task_keys).count(k)) << kind << " " << k;
    const std::string text = p.dump();
    for (const char* never : {"source_text", "source_response", "focused_minutes", "nudges_sent", "app_name",
                              "classification", "said at home", "typed this morning"})
        EXPECT_EQ(text.find(never), std::string::npos) << kind << " payload carries " << never;
}

struct Device {
    explicit Device(const std::string& n) : name(n), store(std::make_unique<MissionStore>(dir.file("missions.json"))) {}
    std::string name;
    test::TempDir dir;
    std::unique_ptr<MissionStore> store;
    double push_mark = 0.0;
    long cursor = 0;

    double local_time(const std::string& kind, const std::string& id) {
        double t = 0.0;
        if (kind == "mission") {
            if (auto d = store->mission_for(id)) t = d->updated_at;
            for (const auto& ts : store->tombstones())
                if (ts.id == id) t = std::max(t, ts.deleted_at);
        } else {
            for (const auto& task : store->all_tasks())
                if (task.id == id) t = std::max(t, task.updated_at);
            for (const auto& ts : store->task_tombstones())
                if (ts.id == id) t = std::max(t, ts.deleted_at);
        }
        return t;
    }

    void pull(const Server& server) {
        const double mark = push_mark;
        std::vector<Envelope> page = server.since(cursor);
        cursor = server.seq;
        std::stable_sort(page.begin(), page.end(),
                         [](const Envelope& a, const Envelope& b) { return a.kind == "mission" && b.kind != "mission"; });
        TaskView view = store->task_view();
        for (const Envelope& e : page) {
            const double local = local_time(e.kind, e.id);
            if (e.updated_at < local && (e.deleted || e.kind == "task")) continue;
            const bool conflict = !e.deleted && local > mark;
            if (e.kind == "mission") {
                if (e.deleted) {
                    store->sync_delete(e.id, e.updated_at);
                    continue;
                }
                json p = e.payload;
                p["date"] = e.id;
                p.erase("id");
                p["updated_at"] = e.updated_at;
                store->sync_upsert(p, conflict);
            } else {
                if (e.deleted) {
                    view.sync_delete(e.id, e.updated_at);
                    continue;
                }
                json p = e.payload;
                p["id"] = e.id;
                p["updated_at"] = e.updated_at;
                if (conflict) {
                    try {
                        view.sync_conflict_copy(p);
                    } catch (...) {
                    }
                }
                view.sync_upsert(p);
            }
        }
    }

    void push(Server& server) {
        const double mark = push_mark;
        for (const auto& day : store->sync_missions())
            if (day.updated_at > mark) {
                json p = store->mission_sync_payload(day);
                expect_clean_payload("mission", p);
                server.put({"mission", day.date, day.updated_at, false, p});
            }
        for (const auto& ts : store->tombstones())
            if (ts.deleted_at > mark) server.put({"mission", ts.id, ts.deleted_at, true, json::object()});
        TaskView view = store->task_view();
        for (const auto& task : view.all())
            if (task.updated_at > mark) {
                json p = view.sync_payload(task);
                expect_clean_payload("task", p);
                server.put({"task", task.id, task.updated_at, false, p});
            }
        for (const auto& ts : view.tombstones())
            if (ts.deleted_at > mark) server.put({"task", ts.id, ts.deleted_at, true, json::object()});
        push_mark = orvane::now();
    }

    void sync(Server& server) {
        pull(server);
        push(server);
    }

    json file() {
        store->flush();
        return json::parse(test::read_bytes(dir.file("missions.json")).toStdString());
    }
};

class RecordingLog : public TaskLogObserver {
public:
    void note_day_removed(const std::string& date, const std::vector<std::string>&) override { removed.push_back(date); }
    std::vector<std::string> removed;
};

struct Sim {
    Sim() : scoped(clock) { clock.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }
    ManualClock clock;
    ScopedClock scoped;
    Server server;
    Device a{"A"}, b{"B"};

    void tick(double s = 60.0) { clock.advance(s); }
    void sync(Device& d) {
        tick();
        d.sync(server);
    }
    void converge() {
        for (int round = 0; round < 8; ++round) {
            const long before = server.seq;
            sync(a);
            sync(b);
            if (server.seq == before) break;
        }
        sync(a);
        sync(b);
    }
    std::string today() const { return today_str(); }
    std::string day_after(int n) const {
        return local_now().date().addDays(n).toString(Qt::ISODate).toStdString();
    }
    // A day with a goal set on device d (after a tick).
    DailyMission set_goal(Device& d, const std::string& goal, const std::string& why = {}) {
        tick();
        DailyMission day = d.store->mission_for(today()).value_or(DailyMission{});
        day.date = today();
        day.main_goal = goal;
        day.why = why;
        day.source_text = "typed this morning";
        // Observed data beside the day, which must never travel.
        d.store->add_minutes("focused", 5, "code.exe");
        ActivityEvent e;
        e.app_name = "code.exe";
        d.store->log_event(e);
        return d.store->set_mission(day);
    }
    Task add_task(Device& d, const std::string& title, const std::string& date = {}) {
        tick();
        const std::string on = date.empty() ? today() : date;
        Task t;
        t.title = title;
        DailyMission day = d.store->mission_for(on).value_or(DailyMission{});
        day.date = on;
        day.tasks.push_back(t);
        d.store->set_mission(day);
        return t;
    }
};

std::vector<Task> tasks_on(Device& d, const std::string& date) {
    auto day = d.store->mission_for(date);
    return day ? day->tasks : std::vector<Task>{};
}

std::vector<Task> copies_on(Device& d, const std::string& date) {
    std::vector<Task> out;
    for (const auto& t : tasks_on(d, date))
        if (t.title.rfind("(conflict copy ", 0) == 0) out.push_back(t);
    return out;
}

// Every synced field of both files, per date (placeholders, which never
// travel, left out of the day fields) and per task.
nlohmann::json synced_view(const json& file) {
    json days = json::object(), tasks = json::object();
    for (const auto& [date, d] : file["missions"].items()) {
        for (const auto& t : d["tasks"]) {
            json c = t;
            c["status"] = task_wire_status(get_str(t, "status"));
            c["mission_date"] = date;
            tasks[get_str(t, "id")] = c;
        }
        if (get_num(d, "updated_at") == 0.0) continue;
        json v = json::object();
        for (auto f : MISSION_SYNC_FIELDS)
            if (f != "id") v[std::string(f)] = d[std::string(f)];
        v["user_today_allowlist"] = allowlist_wire_form(d["user_today_allowlist"]);
        days[date] = v;
    }
    // Compared without regard to the order records arrived in.
    return nlohmann::json::parse(json{{"days", days}, {"tasks", tasks}}.dump());
}

struct Row {
    const char* name;
    std::function<void(Sim&)> steps;
};

const Row kRows[] = {
    {"A's goal with B's energy, no copy",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.converge();
         s.set_goal(s.a, "Write the report");
         s.tick();
         s.b.store->update(s.today(), [](DailyMission& d) { d.energy_level = 4; });
         const double a_stamp = s.a.store->today_mission()->updated_at;
         const double b_stamp = s.b.store->today_mission()->updated_at;
         s.sync(s.a);
         s.sync(s.b);
         // B took A's goal and kept its energy: newer than both sides.
         EXPECT_GT(s.b.store->today_mission()->updated_at, std::max(a_stamp, b_stamp));
         s.converge();
         for (Device* d : {&s.a, &s.b}) {
             EXPECT_EQ(d->store->today_mission()->main_goal, "Write the report") << d->name;
             EXPECT_EQ(d->store->today_mission()->energy_level, 4) << d->name;
             EXPECT_TRUE(copies_on(*d, s.today()).empty()) << d->name;
         }
     }},
    {"concurrent goals: the one that pulls later keeps the other's words as a task",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.converge();
         s.set_goal(s.b, "Tidy the garage", "B's reason");
         s.set_goal(s.a, "Write the report", "A's reason");
         s.sync(s.a);
         s.sync(s.b);  // B pulls A's newer goal: B's words lose on B
         EXPECT_EQ(s.b.store->today_mission()->main_goal, "Write the report");
         ASSERT_EQ(copies_on(s.b, s.today()).size(), 1u);
         EXPECT_NE(copies_on(s.b, s.today())[0].title.find(") Tidy the garage"), std::string::npos);
         EXPECT_EQ(copies_on(s.b, s.today())[0].description, "B's reason");
         s.converge();
         for (Device* d : {&s.a, &s.b}) {
             EXPECT_EQ(d->store->today_mission()->main_goal, "Write the report") << d->name;
             EXPECT_EQ(d->store->today_mission()->why, "A's reason") << d->name;
             for (const auto& c : copies_on(*d, s.today())) EXPECT_NE(c.title.find("Tidy the garage"), std::string::npos);
         }
     }},
    {"concurrent goals: the newer side pulls the older day and keeps its goal with the other's words",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.converge();
         s.set_goal(s.b, "Tidy the garage", "B's reason");
         s.set_goal(s.a, "Write the report", "A's reason");
         s.sync(s.b);
         s.sync(s.a);  // A pulls B's older goal: A keeps its own, B's words become a task
         EXPECT_EQ(s.a.store->today_mission()->main_goal, "Write the report");
         ASSERT_EQ(copies_on(s.a, s.today()).size(), 1u);
         EXPECT_NE(copies_on(s.a, s.today())[0].title.find("Tidy the garage"), std::string::npos);
         s.converge();
         EXPECT_EQ(s.b.store->today_mission()->main_goal, "Write the report");
     }},
    {"a device that saw the goal and changed it wins with no copy",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.converge();
         s.set_goal(s.b, "Plan the month");
         s.converge();
         for (Device* d : {&s.a, &s.b}) {
             EXPECT_EQ(d->store->today_mission()->main_goal, "Plan the month");
             EXPECT_TRUE(copies_on(*d, s.today()).empty());
         }
     }},
    {"a later clear wins; an older untouched copy never brings the why back",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week", "Because Monday");
         s.converge();
         s.tick();
         s.b.store->update(s.today(), [](DailyMission& d) { d.strictness = "high"; });
         s.tick();
         s.a.store->update(s.today(), [](DailyMission& d) { d.why.clear(); });
         s.converge();
         for (Device* d : {&s.a, &s.b}) {
             EXPECT_EQ(d->store->today_mission()->why, "") << d->name;
             EXPECT_EQ(d->store->today_mission()->strictness, "high") << d->name;
         }
     }},
    {"concurrent allow entries are both kept, each side keeping its own reply",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.converge();
         s.tick();
         s.a.store->add_today_allowlist("docs.example.com", "said at home");
         s.tick();
         s.b.store->add_today_allowlist("wiki.example.com", "typed this morning");
         s.converge();
         auto reply = [&](Device& d, const std::string& pattern) {
             const json list = d.store->today_mission()->user_today_allowlist;
             for (const auto& e : list)
                 if (get_str(e, "pattern") == pattern) return get_str(e, "source_response", "<none>");
             return std::string("<missing>");
         };
         EXPECT_EQ(reply(s.a, "docs.example.com"), "said at home");
         EXPECT_EQ(reply(s.a, "wiki.example.com"), "<none>");
         EXPECT_EQ(reply(s.b, "wiki.example.com"), "typed this morning");
         EXPECT_EQ(reply(s.b, "docs.example.com"), "<none>");
         // Removed on one device after seeing the other's list: stays removed.
         s.tick();
         s.a.store->remove_today_allowlist("wiki.example.com");
         s.converge();
         EXPECT_EQ(reply(s.b, "wiki.example.com"), "<missing>");
     }},
    {"an older untimed day changes nothing",
     [](Sim& s) {
         const DailyMission day = s.set_goal(s.a, "Plan the week");
         const std::string before = s.a.file()["missions"].dump();
         EXPECT_FALSE(s.a.store->sync_upsert(
             json{{"date", s.today()}, {"main_goal", "Old goal"}, {"updated_at", day.updated_at - 100}}));
         EXPECT_EQ(s.a.file()["missions"].dump(), before);
     }},
    {"an equal day adopts the stamp; a mixed merge gets a newer stamp",
     [](Sim& s) {
         const DailyMission day = s.set_goal(s.a, "Plan the week");
         json p = s.a.store->mission_sync_payload(day);
         p.erase("id");
         p.erase(std::string(FIELD_TIMES));
         p["updated_at"] = day.updated_at + 30;
         EXPECT_TRUE(s.a.store->sync_upsert(p));
         EXPECT_EQ(s.a.store->today_mission()->updated_at, day.updated_at + 30);
         EXPECT_FALSE(s.a.store->sync_upsert(p)) << "the same day again";
         p["updated_at"] = day.updated_at;  // older, equal in every field
         EXPECT_FALSE(s.a.store->sync_upsert(p));
         // Theirs: a newer goal; ours: a newer energy.  Dated field times.
         s.tick();
         s.a.store->update(s.today(), [](DailyMission& d) { d.energy_level = 3; });
         const double ours = s.a.store->today_mission()->updated_at;
         json q = s.a.store->mission_sync_payload(*s.a.store->today_mission());
         q.erase("id");
         q["main_goal"] = "Plan the month";
         q["energy_level"] = 0;
         const double theirs = ours + 10;
         q["updated_at"] = theirs;
         q[std::string(FIELD_TIMES)] = json{{"main_goal", json::array({theirs, day.updated_at})},
                                             {"energy_level", json::array({day.updated_at, 0.0})},
                                             {std::string(FT_AT), theirs}};
         EXPECT_TRUE(s.a.store->sync_upsert(q, true));
         const DailyMission merged = *s.a.store->today_mission();
         EXPECT_EQ(merged.main_goal, "Plan the month");
         EXPECT_EQ(merged.energy_level, 3);
         EXPECT_GT(merged.updated_at, theirs);
         EXPECT_TRUE(copies_on(s.a, s.today()).empty());
     }},
    {"61 days back and dates that are not calendar dates are refused",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         const std::string before = s.a.file()["missions"].dump();
         for (const std::string& date : {s.day_after(-61), std::string("zzz"), std::string("9999-99-99"),
                                        std::string("2026-02-30"), std::string("2025-1-08")}) {
             EXPECT_FALSE(s.a.store->sync_upsert(json{{"date", date}, {"main_goal", "x"}, {"updated_at", 1.0e10}}))
                 << date;
             EXPECT_FALSE(s.a.store->sync_upsert_task(
                 json{{"id", "t-" + date}, {"mission_date", date}, {"title", "x"}, {"updated_at", 1.0e10}}))
                 << date;
         }
         EXPECT_TRUE(s.a.store->sync_upsert(json{{"date", s.day_after(-60)}, {"main_goal", "x"}, {"updated_at", 5.0}}));
         EXPECT_EQ(s.a.file()["missions"].size(), json::parse(before).size() + 1);
     }},
    {"a day delete with two tasks leaves a placeholder until the task deletes",
     [](Sim& s) {
         RecordingLog log;
         s.a.store->attach_task_log(&log);
         s.set_goal(s.a, "Plan the week");
         const Task t1 = s.add_task(s.a, "Call the bank");
         const Task t2 = s.add_task(s.a, "Book the train");
         s.converge();
         // Straight calls on a second store show the placeholder in between.
         {
             Device c("C");
             s.sync(c);
             ASSERT_EQ(tasks_on(c, s.today()).size(), 2u);
             s.tick();
             EXPECT_TRUE(c.store->sync_delete(s.today(), orvane::now()));
             const auto held = c.store->today_mission();
             ASSERT_TRUE(held);
             EXPECT_EQ(held->updated_at, 0.0);
             EXPECT_EQ(held->tasks.size(), 2u);
             EXPECT_EQ(held->main_goal, "");
             EXPECT_TRUE(c.store->sync_delete_task(t1.id, orvane::now()));
             EXPECT_EQ(tasks_on(c, s.today()).size(), 1u);
             EXPECT_TRUE(c.store->sync_delete_task(t2.id, orvane::now()));
             EXPECT_FALSE(c.store->today_mission());
             EXPECT_FALSE(c.store->sync_delete(s.today(), orvane::now() - 1000)) << "an older delete moves nothing";
         }
         s.tick();
         s.b.store->remove_day(s.today());
         s.converge();
         EXPECT_FALSE(s.a.store->today_mission());
         EXPECT_EQ(log.removed, std::vector<std::string>{s.today()});
         s.a.store->attach_task_log(nullptr);
     }},
    {"\"active\" travels as \"pending\" and arrives as \"pending\"",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.add_task(s.a, "Call the bank");
         const Task held = s.a.store->today_mission()->tasks[0];
         ASSERT_EQ(held.status, "active");
         EXPECT_EQ(s.a.store->task_sync_payload(held)["status"], "pending");
         const std::string later = s.day_after(3);
         EXPECT_TRUE(s.b.store->sync_upsert_task(json{
             {"id", "t-active"}, {"mission_date", later}, {"title", "x"}, {"status", "Active"}, {"updated_at", 5.0}}));
         EXPECT_EQ(tasks_on(s.b, later).at(0).status, "pending");
         EXPECT_EQ(s.b.store->mission_for(later)->updated_at, 0.0) << "a placeholder holds it";
         EXPECT_FALSE(s.b.store->sync_upsert_task(json{
             {"id", "t-active"}, {"mission_date", later}, {"title", "x"}, {"status", "pending"}, {"updated_at", 5.0}}))
             << "equal in every field and stamp";
         s.converge();
     }},
    {"a task moved to a new date leaves its old day and lands on a placeholder",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         const Task t = s.add_task(s.a, "Call the bank");
         s.add_task(s.a, "Book the train");
         s.converge();
         const std::string later = s.day_after(2);
         s.tick();
         DailyMission today = *s.a.store->today_mission();
         std::erase_if(today.tasks, [&](const Task& x) { return x.id == t.id; });
         s.a.store->set_mission(today);
         DailyMission plan = DailyMission::from_json(json{{"date", later}});
         Task moved = t;
         moved.status = "pending";
         plan.tasks.push_back(moved);
         s.a.store->set_mission(plan);
         s.converge();
         ASSERT_EQ(tasks_on(s.b, later).size(), 1u);
         EXPECT_EQ(tasks_on(s.b, later)[0].id, t.id);
         EXPECT_EQ(tasks_on(s.b, s.today()).size(), 1u);
         EXPECT_EQ(s.b.store->mission_for(later)->updated_at, 0.0);
     }},
    {"a task older than today's wrap up is let go; one written after it stays open",
     [](Sim& s) {
         s.set_goal(s.a, "Plan the week");
         s.add_task(s.a, "Call the bank");
         s.converge();
         const Task offline = s.add_task(s.b, "Water the plants");  // B, not yet synced
         s.tick();
         // A wraps the day up: the day closes and what is open is let go.
         s.a.store->update(s.today(), [](DailyMission& d) {
             d.status = "completed";
             for (auto& t : d.tasks)
                 if (t.status != "completed") t.status = "skipped";
         });
         s.sync(s.a);
         s.sync(s.b);
         const Task late = s.add_task(s.b, "Write the notes");
         s.converge();
         for (Device* d : {&s.a, &s.b}) {
             for (const auto& t : tasks_on(*d, s.today())) {
                 if (t.id == offline.id) {
                     EXPECT_EQ(t.status, "skipped") << d->name;
                 }
                 if (t.id == late.id) {
                     EXPECT_NE(t.status, "skipped") << d->name;
                 }
             }
         }
     }},
};

class MissionSyncTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MissionSyncTest, BothDevicesAgreeAfterTheRow) {
    const Row& row = kRows[GetParam()];
    SCOPED_TRACE(row.name);
    Sim s;
    row.steps(s);
    s.converge();
    EXPECT_EQ(synced_view(s.a.file()), synced_view(s.b.file())) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, MissionSyncTest, ::testing::Range<std::size_t>(0, std::size(kRows)));

TEST(MissionSyncTaskCopy, OnlyWordsMakeACopyRightAfterTheTask) {
    Sim s;
    s.set_goal(s.a, "Plan the week");
    const Task t = s.add_task(s.a, "Call the bank");
    s.add_task(s.a, "Book the train");
    json p = s.a.store->task_sync_payload(*s.a.store->today_mission()->tasks.begin());
    p["status"] = "completed";
    EXPECT_FALSE(s.a.store->sync_task_conflict_copy(p)) << "a status change is state, not words";
    p["title"] = "Call the bank about the card";
    const auto copy = s.a.store->sync_task_conflict_copy(p);
    ASSERT_TRUE(copy);
    const auto tasks = tasks_on(s.a, s.today());
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].id, t.id);
    EXPECT_EQ(tasks[1].id, *copy);
    EXPECT_EQ(tasks[1].title, conflict_label() + " Call the bank");
}

}  // namespace
}  // namespace orvane
