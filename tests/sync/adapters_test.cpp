#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/clock.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "sync/adapters.h"
#include "sync/preserve.h"

namespace orvane::test {
namespace {

using sync::StoreAdapter;
using sync::SyncAdapter;

json envelope(const std::string& kind, const std::string& id, double at, json payload = json::object(),
              bool deleted = false) {
    return json{{"kind", kind}, {"id", id}, {"updated_at", at}, {"deleted", deleted}, {"payload", payload}};
}

std::vector<std::string> ids_of(const std::vector<json>& envelopes) {
    std::vector<std::string> out;
    for (const json& e : envelopes) out.push_back(e.value("id", ""));
    return out;
}

bool has_id(const std::vector<json>& envelopes, const std::string& id) {
    for (const json& e : envelopes)
        if (e.value("id", "") == id) return true;
    return false;
}

// A store that can only upload, and whose records may carry an empty id.
class PushOnlyStore final : public sync::SyncStore {
public:
    std::vector<std::pair<std::string, double>> records;
    std::vector<std::pair<std::string, double>> markers;
    void list(std::optional<double> since, const Visit& visit) const override {
        for (const auto& [id, at] : records)
            if (!since || at > *since) visit(id, at, [id = id] { return json{{"id", id}}; });
    }
    std::vector<std::pair<std::string, double>> tombstones() const override { return markers; }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> none;
        return none;
    }
};

// The real stores, each on its file in one temporary data folder.
struct Rig {
    os::fake::ScopedFakePlatform os;
    TempDir dir;
    std::string data = dir.file("data");
    std::unique_ptr<BrainDumpStore> captures;
    std::unique_ptr<NotesStore> notes;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<LearningStore> cards;
    std::unique_ptr<TimerStore> timers;

    Rig() {
        QDir().mkpath(QString::fromStdString(data));
        sync::reset_cache();
        open();
    }
    ~Rig() { sync::reset_cache(); }
    void open() {
        captures = std::make_unique<BrainDumpStore>(data + "/brain_dump.json");
        notes = std::make_unique<NotesStore>(data + "/notes.json");
        missions = std::make_unique<MissionStore>(data + "/missions.json");
        goals = std::make_unique<GoalStore>(data + "/goals.json");
        reminders = std::make_unique<ReminderStore>(data + "/reminders.json");
        cards = std::make_unique<LearningStore>(data + "/learning.json");
        timers = std::make_unique<TimerStore>(data + "/timers.json");
    }
    // Everything written, the stores made again from their files, and the
    // kept fields read again: a restart.
    void restart() {
        captures->flush();
        notes->flush();
        missions->flush();
        goals->flush();
        reminders->flush();
        cards->flush();
        timers->flush();
        captures.reset();
        notes.reset();
        missions.reset();
        goals.reset();
        reminders.reset();
        cards.reset();
        timers.reset();
        sync::reset_cache();
        open();
    }
    std::shared_ptr<SyncAdapter> adapter(const std::string& kind) {
        std::shared_ptr<sync::SyncStore> s;
        if (kind == "brain_dump") s = sync::sync_store(*captures);
        else if (kind == "note") s = sync::sync_store(*notes);
        else if (kind == "mission") s = sync::sync_store(*missions);
        else if (kind == "task") s = sync::task_sync_store(*missions);
        else if (kind == "goal") s = sync::sync_store(*goals);
        else if (kind == "reminder") s = sync::sync_store(*reminders);
        else if (kind == "learning_card") s = sync::sync_store(*cards);
        else if (kind == "timer") s = sync::sync_store(*timers);
        return sync::build_adapters({{kind, s}}).at(0);
    }
};

struct Adapters : ::testing::Test {
    Rig rig;
};

// What the adapters promise at their edges, on real stores.
TEST_F(Adapters, EdgeCases) {
    const struct {
        const char* name;
        std::function<void(Rig&)> check;
    } cases[] = {
        {"a done or archived capture is listed",
         [](Rig& r) {
             const auto open = r.captures->add("open one");
             const auto done = r.captures->add("done one");
             const auto archived = r.captures->add("archived one");
             r.captures->mark_done(done.id);
             r.captures->archive(archived.id);
             const auto listed = r.adapter("brain_dump")->list_envelopes();
             EXPECT_TRUE(has_id(listed, open.id));
             EXPECT_TRUE(has_id(listed, done.id));
             EXPECT_TRUE(has_id(listed, archived.id));
         }},
        {"a soft-deleted note is not listed and goes out as a deletion",
         [](Rig& r) {
             const Note n = r.notes->add("title", "body");
             ASSERT_TRUE(r.notes->soft_delete(n.id));
             auto a = r.adapter("note");
             EXPECT_FALSE(has_id(a->list_envelopes(), n.id));
             const auto gone = a->tombstone_envelopes();
             ASSERT_TRUE(has_id(gone, n.id));
             EXPECT_TRUE(gone.at(0)["deleted"].get<bool>());
             EXPECT_EQ(gone.at(0)["payload"], json::object());
         }},
        {"empty ids are neither listed nor applied",
         [](Rig& r) {
             auto stand_in = std::make_shared<PushOnlyStore>();
             stand_in->records = {{"", 5.0}, {"kept", 5.0}};
             stand_in->markers = {{"", 6.0}, {"gone", 6.0}};
             auto a = sync::build_adapters({{"goal", stand_in}}).at(0);
             EXPECT_EQ(ids_of(a->list_envelopes()), (std::vector<std::string>{"kept"}));
             EXPECT_EQ(ids_of(a->tombstone_envelopes()), (std::vector<std::string>{"gone"}));
             auto goals = r.adapter("goal");
             EXPECT_FALSE(goals->apply(envelope("goal", "", 10, {{"title", "x"}})));
             json no_id = envelope("goal", "x", 10, {{"title", "x"}});
             no_id.erase("id");
             EXPECT_FALSE(goals->apply(no_id));
             EXPECT_TRUE(r.goals->goals().empty());
         }},
        {"a lane-1 timer is never listed; an incoming timer applies whatever its lane",
         [](Rig& r) {
             NewTimer side;
             side.lane = 1;
             const Timer t1 = r.timers->start(side);
             NewTimer shared;
             shared.lane = 0;
             const Timer t0 = r.timers->start(shared);
             auto a = r.adapter("timer");
             const auto listed = a->list_envelopes();
             EXPECT_TRUE(has_id(listed, t0.id));
             EXPECT_FALSE(has_id(listed, t1.id));
             EXPECT_TRUE(a->apply(envelope("timer", "t-lane-2", 50, {{"lane", 2}, {"mode", "countup"}})));
             ASSERT_TRUE(r.timers->get("t-lane-2"));
             EXPECT_EQ(r.timers->get("t-lane-2")->lane, 2);
         }},
        {"an incoming day's id is dropped, its date comes from the envelope, and a day is never stamped",
         [](Rig& r) {
             const std::string date = today_str();
             auto a = r.adapter("mission");
             EXPECT_TRUE(a->apply(envelope("mission", date, now() - 5,
                                           {{"id", "phone-uuid"}, {"date", "1999-01-01"}, {"main_goal", "Ship"}})));
             const auto day = r.missions->mission_for(date);
             ASSERT_TRUE(day);
             EXPECT_EQ(day->main_goal, "Ship");
             EXPECT_NE(day->id, "phone-uuid");
             EXPECT_FALSE(r.missions->mission_for("1999-01-01"));
             const double before = day->updated_at;
             a->stamp(date, before + 1000);
             EXPECT_EQ(r.missions->mission_for(date)->updated_at, before);
             EXPECT_TRUE(a->merges_fields());
         }},
        {"the same envelope twice changes nothing the second time",
         [](Rig& r) {
             const json e =
                 envelope("reminder", "r-twice", 100, {{"content", "x"}, {"fire_at", 500.0}, {"created_at", 50.0}});
             auto a = r.adapter("reminder");
             EXPECT_TRUE(a->apply(e));
             EXPECT_FALSE(a->apply(e));
             const json d = envelope("reminder", "r-twice", 200, json::object(), true);
             EXPECT_TRUE(a->apply(d));
             EXPECT_FALSE(a->apply(d));
         }},
        {"a store without upsert or delete is push-only",
         [](Rig&) {
             LogCapture logs;
             auto a = sync::build_adapters({{"goal", std::make_shared<PushOnlyStore>()}}).at(0);
             EXPECT_FALSE(a->can_apply());
             EXPECT_FALSE(a->apply(envelope("goal", "g", 10, {{"title", "x"}})));
             EXPECT_TRUE(logs.mentions("sync: goal is push-only, nothing applied"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig fresh;
        c.check(fresh);
    }
}

TEST_F(Adapters, EveryKindListsAppliesAndStampsThroughItsStore) {
    const double t = now() - 30;
    const struct {
        const char* kind;
        json payload;
        bool stamps;
    } kinds[] = {
        {"brain_dump", {{"content", "c"}, {"status", "done"}}, true},
        {"note", {{"title", "t"}, {"body_md", "b"}}, true},
        {"task", {{"title", "t"}, {"mission_date", today_str()}}, false},
        {"goal", {{"title", "g"}}, true},
        {"reminder", {{"content", "r"}, {"fire_at", t + 600}}, true},
        {"learning_card", {{"front", "f"}, {"back", "b"}}, true},
        {"timer", {{"mode", "countup"}, {"lane", 0}}, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        auto a = rig.adapter(k.kind);
        const std::string id = std::string("0123456789-") + k.kind;
        ASSERT_TRUE(a->apply(envelope(k.kind, id, t, k.payload)));
        EXPECT_EQ(a->local_updated_at(id), t);
        const auto listed = a->list_envelopes(t - 1);
        ASSERT_TRUE(has_id(listed, id));
        EXPECT_TRUE(a->list_envelopes(t).empty() || !has_id(a->list_envelopes(t), id));
        a->stamp(id, t + 7);
        EXPECT_EQ(a->local_updated_at(id), k.stamps ? t + 7 : t);
        EXPECT_TRUE(a->apply(envelope(k.kind, id, t + 20, json::object(), true)));
        EXPECT_EQ(a->local_updated_at(id), t + 20);
        EXPECT_FALSE(has_id(a->list_envelopes(), id));
        EXPECT_TRUE(has_id(a->tombstone_envelopes(t + 19), id));
        EXPECT_FALSE(has_id(a->tombstone_envelopes(t + 20), id));
    }
}

TEST_F(Adapters, ListingFiltersOnSinceBeforeBuildingAPayload) {
    for (int i = 0; i < 20; ++i) rig.reminders->add(NewReminder{"r" + std::to_string(i), now() + 3600});
    auto a = StoreAdapter::create("reminder", sync::sync_store(*rig.reminders));
    EXPECT_TRUE(a->list_envelopes(now() + 10).empty());
    EXPECT_EQ(a->payloads_built(), 0);
    EXPECT_EQ(a->list_envelopes(0).size(), 20u);
    EXPECT_EQ(a->payloads_built(), 20);
}

TEST_F(Adapters, ALocalDeleteShowsAtOnceEvenMidPull) {
    const Reminder r = rig.reminders->add(NewReminder{"call", now() + 3600});
    auto a = rig.adapter("reminder");
    ASSERT_EQ(a->local_updated_at(r.id), r.updated_at);  // the index is built now
    // The person deletes it on the GUI thread while a pull is under way.
    ManualClock later(now() + 50);
    {
        ScopedClock scoped(later);
        rig.reminders->remove(r.id);
    }
    EXPECT_EQ(a->local_updated_at(r.id), later.now());
    // An edit made elsewhere before the delete reads older than it, so it loses.
    EXPECT_GT(*a->local_updated_at(r.id), r.updated_at + 10);
}

TEST_F(Adapters, ADiscardedAdapterIsNeverCalledByItsStore) {
    {
        auto a = rig.adapter("goal");
        (void)a->local_updated_at("x");
        EXPECT_EQ(rig.goals->sync_listener_count(), 1u);
    }
    rig.goals->add("after");  // its save drops the listener whose owner is gone
    EXPECT_EQ(rig.goals->sync_listener_count(), 0u);
}

// Run under ThreadSanitizer by the lead: a GUI-thread delete racing a
// worker's lookups must leave the index whole and show the delete.
TEST_F(Adapters, AGuiThreadDeleteRacingLookupsIsSafe) {
    auto a = rig.adapter("reminder");
    for (int round = 0; round < 200; ++round) {
        const Reminder r = rig.reminders->add(NewReminder{"x", now() + 3600});
        std::atomic<bool> deleted{false};
        std::thread worker([&] {
            // Lookups before, during and just after the delete.
            while (!deleted) (void)a->local_updated_at(r.id);
            for (int i = 0; i < 20; ++i) (void)a->local_updated_at(r.id);
        });
        rig.reminders->remove(r.id);
        deleted = true;
        worker.join();
        const auto tombs = rig.reminders->tombstones();
        ASSERT_FALSE(tombs.empty());
        EXPECT_EQ(a->local_updated_at(r.id), get_num(tombs.back(), "deleted_at")) << "round " << round;
    }
}

TEST_F(Adapters, TheApplyingFlagIsUpDuringAWriteAndDownAfterAFailure) {
    EXPECT_FALSE(sync::is_applying());
    bool seen_during = false;
    QObject::connect(rig.reminders.get(), &ReminderStore::reminder_added, [&] { seen_during = sync::is_applying(); });
    auto a = rig.adapter("reminder");
    a->apply(envelope("reminder", "r1", 10, {{"content", "x"}}));
    EXPECT_TRUE(seen_during);
    EXPECT_FALSE(sync::is_applying());
    try {
        auto outer = sync::applying();
        {
            sync::Applying inner;
            EXPECT_TRUE(sync::is_applying());
        }
        EXPECT_TRUE(sync::is_applying());
        throw std::runtime_error("a store failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(sync::is_applying());
    std::thread other([] { EXPECT_FALSE(sync::is_applying()); });
    other.join();
}

TEST_F(Adapters, UnknownFieldsRideAlongUntilTheyGo) {
    const double t = now() - 100;
    auto a = rig.adapter("reminder");
    a->apply(envelope("reminder", "r1", t, {{"content", "call"}, {"reminder_lead_minutes", 15}}));
    EXPECT_FALSE(rig.reminders->document_text().find("reminder_lead_minutes") != std::string::npos);
    rig.restart();
    a = rig.adapter("reminder");
    auto pushed = a->list_envelopes();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0]["payload"]["reminder_lead_minutes"], 15);
    // Arriving again without it removes it.
    a->apply(envelope("reminder", "r1", t + 1, {{"content", "call"}}));
    EXPECT_FALSE(a->list_envelopes()[0]["payload"].contains("reminder_lead_minutes"));
    // A deletion forgets it.
    a->apply(envelope("reminder", "r2", t, {{"content", "x"}, {"colour", "teal"}}));
    EXPECT_EQ(sync::store_for(rig.reminders->path())->count("reminder"), 1u);
    a->apply(envelope("reminder", "r2", t + 5, json::object(), true));
    EXPECT_EQ(sync::store_for(rig.reminders->path())->count("reminder"), 0u);
    // A key the type declares is never kept: the local value wins.
    a->apply(envelope("reminder", "r3", t, {{"content", "x"}, {"notes", "n"}}));
    EXPECT_EQ(sync::store_for(rig.reminders->path())->extras("reminder", "r3"), json::object());
    // Two kinds share the one file of the folder.
    rig.adapter("goal")->apply(envelope("goal", "g1", t, {{"title", "g"}, {"colour", "red"}}));
    rig.adapter("reminder")->apply(envelope("reminder", "r4", t, {{"content", "y"}, {"lead", 5}}));
    const json file = json::parse(read_text(rig.data + "/sync_unknown.json"));
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["kinds"]["goal"]["g1"]["colour"], "red");
    EXPECT_EQ(file["kinds"]["reminder"]["r4"]["lead"], 5);
}

TEST_F(Adapters, AStoreWithoutAFileKeepsNothing) {
    TimerStore memory_only("");
    auto a = sync::build_adapters({{"timer", sync::sync_store(memory_only)}}).at(0);
    EXPECT_TRUE(a->apply(envelope("timer", "t1", 10, {{"mode", "countup"}, {"phone_colour", "teal"}})));
    EXPECT_FALSE(a->list_envelopes()[0]["payload"].contains("phone_colour"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(rig.data + "/sync_unknown.json")));
}

TEST_F(Adapters, AConflictCopyIsKeptAndLoggedWithoutTheWords) {
    LogWatch watch;
    const Reminder mine = rig.reminders->add(NewReminder{"my private words", now() + 3600});
    auto a = rig.adapter("reminder");
    EXPECT_TRUE(a->apply(envelope("reminder", mine.id, now(), {{"content", "their private words"}}), true));
    EXPECT_EQ(rig.reminders->all().size(), 2u);
    bool logged = false;
    for (const std::string& l : watch.lines()) {
        if (l.rfind("sync:", 0) != 0) continue;  // the stores' own lines are theirs
        if (l.find("sync: kept a conflict copy of reminder/" + mine.id.substr(0, 8) + " as ") == 0) logged = true;
        EXPECT_EQ(l.find("private words"), std::string::npos) << l;
        EXPECT_EQ(l.find(mine.id), std::string::npos) << l;  // ids are cut to 8
    }
    EXPECT_TRUE(logged);
}

// A store whose conflict copy fails: the incoming record is still written.
class FailingCopyStore final : public sync::SyncStore {
public:
    int upserts = 0;
    void list(std::optional<double>, const Visit&) const override {}
    bool can_apply() const override { return true; }
    bool upsert(const json&, bool) override { return ++upserts > 0; }
    bool remove(const std::string&, double) override { return true; }
    std::optional<std::string> conflict_copy(const json&) override { throw std::runtime_error("disk full"); }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> f{"id", "title", "updated_at"};
        return f;
    }
};

TEST_F(Adapters, AFailedConflictCopyNeverStopsTheWrite) {
    LogCapture logs;
    auto store = std::make_shared<FailingCopyStore>();
    auto a = sync::build_adapters({{"goal", store}}).at(0);
    EXPECT_TRUE(a->apply(envelope("goal", "abcdefghijkl", 5, {{"title", "t"}}), true));
    EXPECT_EQ(store->upserts, 1);
    EXPECT_TRUE(logs.mentions("sync: conflict copy for goal/abcdefgh failed: std::runtime_error"));
}

}  // namespace
}  // namespace orvane::test
