// The timer store on a temporary file, with this machine's clock and the
// shared clock apart by an offset: the record's derived values, the lane
// rule, settle, the sync operations, the prune, the file's exact form, set
// aside files and the sync thread beside the GUI thread.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/clock.h"
#include "core/store_files.h"
#include "core/sync_clock.h"
#include "data/timers.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

constexpr double kStart = 1'765'000'000.0;
// The shared clock runs this far ahead of this machine's.
constexpr double kOffset = 30.0;

class Timers : public ::testing::Test {
public:
    Timers() : scoped_(clk_), scoped_sync_(sync_) { clk_.set(kStart); }

    TimerStore& store() {
        if (!store_) {
            store_ = std::make_unique<TimerStore>(path_);
            QObject::connect(store_.get(), &TimerStore::timer_added, [this](const json&) { ++added_; });
            QObject::connect(store_.get(), &TimerStore::timer_updated, [this](const json&) { ++updated_; });
            QObject::connect(store_.get(), &TimerStore::timer_removed, [this](const QString&) { ++removed_; });
        }
        return *store_;
    }
    TimerStore& restart() {
        if (store_) store_->flush();
        store_.reset();
        return store();
    }
    std::string file_text() {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    double shared() const { return sync_.now(); }
    Timer countdown(long long seconds, const std::string& label = {}, std::optional<long long> lane = std::nullopt) {
        return store().start({.mode = "countdown", .label = label, .length_sec = seconds, .lane = lane});
    }

    ManualClock clk_;
    ScopedClock scoped_;
    OffsetSyncClock sync_{kOffset};
    ScopedSyncClock scoped_sync_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/timers.json");
    std::unique_ptr<TimerStore> store_;
    std::atomic<int> added_{0}, updated_{0}, removed_{0};
};

TEST(TimerTexts, ClockAndMinutes) {
    const std::pair<double, const char*> clocks[] = {{59.9, "00:59"},     {3599.99, "59:59"}, {3600, "1:00:00"},
                                                      {36000, "10:00:00"}, {-5, "00:00"},     {0, "00:00"},
                                                      {754.2, "12:34"},   {std::nan(""), "00:00"}};
    for (const auto& [seconds, text] : clocks) EXPECT_EQ(format_clock(seconds), text) << seconds;
    const std::pair<double, const char*> minutes[] = {{0, "1 minute"},       {1, "1 minute"},  {40, "40 minutes"},
                                                       {7.9, "7 minutes"},   {-3, "1 minute"}, {2, "2 minutes"}};
    for (const auto& [m, text] : minutes) EXPECT_EQ(minutes_label(m), text) << m;
}

// Each row builds its situation on a fresh store and checks the outcome.
TEST_F(Timers, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(Timers&)> run;
    };
    const Case cases[] = {
        {"four pauses of 0.4 s bank 1.6 s and move the true end by as much",
         [](Timers& t) {
             const Timer x = t.countdown(600);
             for (int i = 0; i < 4; ++i) {
                 ASSERT_TRUE(t.store().pause(x.id));
                 t.clk_.advance(0.4);
                 ASSERT_TRUE(t.store().resume(x.id));
                 t.clk_.advance(1.0);
             }
             const Timer y = *t.store().get(x.id);
             EXPECT_NEAR(y.paused_total_sec, 1.6, 1e-6);
             EXPECT_NEAR(y.true_end() - x.true_end(), 1.6, 1e-6);
             EXPECT_EQ(y.paused_at, 0.0);
         }},
        {"a 1500 s countdown settled late ends at exactly its start + 1500",
         [](Timers& t) {
             const Timer x = t.countdown(1500);
             EXPECT_EQ(x.started_at, kStart + kOffset);  // the shared clock
             EXPECT_EQ(x.created_at, kStart);            // this machine's
             t.clk_.advance(1499.5);
             EXPECT_TRUE(t.store().settle().empty());
             t.clk_.advance(437.25);
             const std::vector<Timer> done = t.store().settle();
             ASSERT_EQ(done.size(), 1u);
             EXPECT_EQ(done[0].ended_at, x.started_at + 1500);
             EXPECT_EQ(done[0].outcome, "finished");
             EXPECT_EQ(done[0].updated_at, t.clk_.now());
         }},
        {"paused after zero is not overdue; resumed, it settles with an end in the past",
         [](Timers& t) {
             const Timer x = t.countdown(60);
             t.clk_.advance(70);
             ASSERT_TRUE(t.store().pause(x.id));
             EXPECT_FALSE(t.store().get(x.id)->is_overdue(t.shared()));
             t.clk_.advance(100);
             EXPECT_TRUE(t.store().settle().empty());
             ASSERT_TRUE(t.store().resume(x.id));
             const std::vector<Timer> done = t.store().settle();
             ASSERT_EQ(done.size(), 1u);
             EXPECT_LT(done[0].ended_at, t.shared());
             EXPECT_DOUBLE_EQ(done[0].ended_at, x.started_at + 60 + 100);
         }},
        {"a countdown of length 0 finishes at the first settle, at its start",
         [](Timers& t) {
             const Timer x = t.countdown(0);
             const std::vector<Timer> done = t.store().settle();
             ASSERT_EQ(done.size(), 1u);
             EXPECT_EQ(done[0].ended_at, x.started_at);
         }},
        {"stop as finished before the end writes the true end; done reads stopped",
         [](Timers& t) {
             const Timer a = t.countdown(300);
             const Timer b = t.countdown(300);
             t.clk_.advance(10);
             ASSERT_TRUE(t.store().stop(a.id, " Finished "));
             const Timer x = *t.store().get(a.id);
             EXPECT_EQ(x.outcome, "finished");
             EXPECT_EQ(x.ended_at, a.started_at + 300);
             EXPECT_EQ(x.final_elapsed(t.shared()), 300);
             ASSERT_TRUE(t.store().stop(b.id, "done"));
             EXPECT_EQ(t.store().get(b.id)->outcome, "stopped");
             EXPECT_EQ(t.store().get(b.id)->ended_at, t.shared());
             EXPECT_FALSE(t.store().stop(b.id));  // already ended
         }},
        {"a count-up given 600 stores 0",
         [](Timers& t) {
             const Timer x = t.store().start({.preset = " FLOW ", .mode = "CountUp", .length_sec = 600});
             EXPECT_EQ(x.length_sec, 0);
             EXPECT_EQ(x.mode, "countup");
             EXPECT_EQ(x.preset, "flow");
         }},
        {"lane 0 busy is replaced at the same instant the new one starts",
         [](Timers& t) {
             const Timer a = t.countdown(300);
             t.clk_.advance(5);
             const Timer b = t.countdown(300, "b", 0);
             const Timer old = *t.store().get(a.id);
             EXPECT_EQ(old.outcome, "replaced");
             EXPECT_EQ(old.ended_at, b.started_at);
             EXPECT_EQ(b.lane, 0);
         }},
        {"lanes 0 and 2 busy: a start without a lane takes lane 1",
         [](Timers& t) {
             t.countdown(300, "zero", 0);
             t.countdown(300, "two", 2);
             EXPECT_EQ(t.countdown(300).lane, 1);
             EXPECT_EQ(t.countdown(300).lane, 3);
         }},
        {"a pulled lane-0 record keeps the later start, either way round",
         [](Timers& t) {
             const Timer local = t.countdown(600);
             json older = Timer().to_dict();
             older["started_at"] = local.started_at - 50;
             older["length_sec"] = 600;
             older.erase("lane");  // no lane on the wire is lane 0
             ASSERT_TRUE(t.store().sync_upsert(older));
             EXPECT_EQ(t.store().get(get_str(older, "id"))->outcome, "replaced");
             EXPECT_TRUE(t.store().get(local.id)->active());
             json newer = Timer().to_dict();
             newer["started_at"] = local.started_at + 50;
             newer["length_sec"] = 600;
             ASSERT_TRUE(t.store().sync_upsert(newer));
             EXPECT_EQ(t.store().get(local.id)->outcome, "replaced");
             EXPECT_EQ(t.store().shared()->id, get_str(newer, "id"));
         }},
        {"active() leads with a running countdown over a paused one and a count-up",
         [](Timers& t) {
             const Timer paused = t.countdown(120, {}, 0);
             t.store().pause(paused.id);
             const Timer running = t.countdown(1200, {}, 1);
             t.store().start({.mode = "countup", .lane = 2});
             EXPECT_EQ(t.store().active()->id, running.id);
             const std::vector<Timer> order = t.store().active_all();
             ASSERT_EQ(order.size(), 3u);
             EXPECT_EQ(order[1].id, paused.id);
             EXPECT_EQ(order[2].mode, "countup");
             // Equal remaining time: the one started later.
             const Timer a = t.countdown(300, {}, 5);
             t.clk_.advance(1);
             const Timer b = t.countdown(299, {}, 6);
             EXPECT_EQ(t.store().active_all()[0].id, b.id);
             // The header's lead and count, read without the whole list.
             const TimerStore::Lead lead = t.store().active_lead();
             ASSERT_TRUE(lead.first.has_value());
             EXPECT_EQ(lead.first->id, b.id);
             EXPECT_EQ(lead.count, static_cast<int>(t.store().active_all().size()));
             (void)a;
         }},
        {"a lane of -3 reads 0 and 2.7 reads 2; texts that hold numbers convert",
         [](Timers& t) {
             EXPECT_EQ(Timer::from_dict({{"lane", -3}}).lane, 0);
             EXPECT_EQ(Timer::from_dict({{"lane", 2.7}}).lane, 2);
             EXPECT_EQ(Timer::from_dict({{"lane", "x"}}).lane, 0);
             EXPECT_EQ(Timer::from_dict({{"length_sec", "90.9"}}).length_sec, 90);
             EXPECT_EQ(Timer::from_dict({{"paused_total_sec", "soon"}}).paused_total_sec, 0.0);
             EXPECT_EQ(Timer::from_dict(json::object()).lane, 0);
             EXPECT_THROW(Timer::from_dict(json::array()), std::exception);
             (void)t;
         }},
        {"70 timers in the file prune to 60 at load: every active one, then the newest ended",
         [](Timers& t) {
             json list = json::array();
             for (int i = 0; i < 70; ++i) {
                 json r = Timer().to_dict();
                 r["id"] = "t" + std::to_string(i);
                 r["lane"] = i;
                 r["started_at"] = kStart + i;
                 // Every tenth one still runs; the rest ended at their start + 1.
                 if (i % 10 != 0) r["ended_at"] = kStart + i + 1, r["outcome"] = "stopped";
                 list.push_back(r);
             }
             QDir().mkpath(QString::fromStdString(t.dir_.file("data")));
             test::write_bytes(t.path_, QByteArray::fromStdString(json{{"timers", list}}.dump()));
             const std::vector<Timer> kept = t.restart().all();
             ASSERT_EQ(kept.size(), 60u);
             EXPECT_EQ(t.store().active_all().size(), 7u);
             // The oldest ten ended ones went: t1..t9 and t11.
             for (const char* gone : {"t1", "t9", "t11"}) EXPECT_FALSE(t.store().get(gone)) << gone;
             EXPECT_TRUE(t.store().get("t0"));
             EXPECT_TRUE(t.store().get("t12"));
             // A start prunes too.
             t.countdown(60, {}, 99);
             EXPECT_EQ(t.store().all().size(), 60u);
             EXPECT_EQ(t.store().active_all().size(), 8u);
         }},
        {"sync_conflict_copy never makes a timer; a tombstone goes with a delete",
         [](Timers& t) {
             const Timer x = t.countdown(60);
             EXPECT_FALSE(t.store().sync_conflict_copy(x.to_dict()));
             EXPECT_EQ(t.store().all().size(), 1u);
             EXPECT_FALSE(t.store().sync_upsert(x.to_dict()));  // nothing new
             EXPECT_TRUE(t.store().sync_delete(x.id, 123.0));
             EXPECT_FALSE(t.store().sync_delete(x.id, 124.0));
             ASSERT_EQ(t.store().tombstones().size(), 1u);
             EXPECT_EQ(t.store().tombstones()[0]["deleted_at"], 123.0);
             EXPECT_TRUE(t.store().sync_upsert(x.to_dict()));  // back, its tombstone dropped
             EXPECT_TRUE(t.store().tombstones().empty());
         }},
        {"a wrongly typed instant: listed, never settled, the others go on",
         [](Timers& t) {
             json odd = Timer().to_dict();
             odd["started_at"] = "soon";
             odd["lane"] = 3;
             ASSERT_TRUE(t.store().sync_upsert(odd));
             const Timer x = t.countdown(0);
             const std::vector<Timer> done = t.store().settle();
             ASSERT_EQ(done.size(), 1u);
             EXPECT_EQ(done[0].id, x.id);
             EXPECT_EQ(t.store().get(get_str(odd, "id"))->to_dict()["started_at"], "soon");
             EXPECT_EQ(t.store().active_all().size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        QFile::remove(QString::fromStdString(path_));
        clk_.set(kStart);
        c.run(*this);
    }
}

TEST_F(Timers, SignalsComeAfterTheChangeAndOnlyForChanges) {
    const Timer a = countdown(10, "a", 0);
    EXPECT_EQ(added_, 1);
    std::vector<std::string> seen;
    QObject::connect(&store(), &TimerStore::timer_updated, [&](const json& j) {
        // The store answers the new state from inside the signal.
        seen.push_back(get_str(j, "outcome") + "/" + (store().get(get_str(j, "id"))->active() ? "on" : "off"));
    });
    countdown(10, "b", 0);  // replaces a
    EXPECT_EQ(seen, (std::vector<std::string>{"replaced/off"}));
    clk_.advance(5);
    EXPECT_TRUE(store().settle().empty());
    EXPECT_EQ(updated_, 1);
    EXPECT_FALSE(store().pause("nobody"));
    EXPECT_FALSE(store().resume(a.id));
    EXPECT_EQ(updated_, 1);
}

TEST_F(Timers, QueriesAnswerCopiesInTheirOrders) {
    const Timer a = countdown(60, "a");
    clk_.advance(10);
    const Timer b = store().start({.preset = "Cowork", .mode = "countup", .label = "b"});
    clk_.advance(10);
    store().stop(a.id);
    EXPECT_EQ(store().all()[0].id, b.id);
    EXPECT_EQ(store().all(0).size(), 1u);
    EXPECT_EQ(store().active_by_preset(" COWORK ")->id, b.id);
    EXPECT_EQ(store().recent_ended(5).size(), 1u);
    EXPECT_TRUE(store().recent_ended(-1).empty());
    EXPECT_EQ(store().free_lane(), 0);
    Timer copy = *store().get(b.id);
    copy.label = "changed";
    EXPECT_EQ(store().get(b.id)->label, "b");
    EXPECT_TRUE(store().stamp_updated(b.id, 42.0));
    EXPECT_EQ(store().get(b.id)->updated_at, 42.0);
    EXPECT_TRUE(store().remove(a.id));
    EXPECT_FALSE(store().remove(a.id));
    EXPECT_EQ(removed_, 1);
}

TEST_F(Timers, AStoreOnNoPathKeepsItsTimersInMemory) {
    TimerStore memory("");
    const Timer x = memory.start({.length_sec = 60});
    EXPECT_TRUE(memory.get(x.id));
    memory.flush();
    EXPECT_EQ(memory.writer().writes(), 0u);
}

TEST_F(Timers, TheFileKeepsItsExactForm) {
    const QByteArray fixture = test::read_bytes(ORVANE_DATA_GOLDEN_DIR "/timers.json");
    ASSERT_FALSE(fixture.isEmpty());
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    test::write_bytes(path_, fixture);
    clk_.set(1765000100.0);
    EXPECT_TRUE(store().settle().empty());  // the odd record is never settled
    ASSERT_EQ(store().all().size(), 3u);
    EXPECT_EQ(store().get("7a1e5c3b-2d4f-4e6a-8b9c-0d1e2f3a4b5c")->label, "Write the caf\u00e9 report \U0001F600");
    store().save();
    EXPECT_EQ(file_text(), fixture.toStdString());

    const json fields = countdown(5).to_dict();
    std::vector<std::string> keys;
    for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "preset", "mode", "label", "length_sec", "started_at", "paused_at",
                                              "paused_total_sec", "ended_at", "outcome", "device", "lane",
                                              "created_at", "updated_at"}));
}

TEST_F(Timers, UnreadableFilesAreSetAsideAndNeverOverwritten) {
    struct Case {
        const char* name;
        const char* bytes;
        bool set_aside;
    };
    const Case cases[] = {{"empty", "", false},
                          {"a list at the top", "[1, 2]", true},
                          {"not JSON", "{\"timers\": [", true},
                          {"timers not a list", "{\"timers\": 5}", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QString::fromStdString(dir_.file("data")));
        QDir(QString::fromStdString(dir_.file("data"))).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir_.file("data")));
        test::write_bytes(path_, QByteArray(c.bytes));
        TimerStore& s = restart();
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(path_ + ".bad")), c.set_aside);
        if (c.set_aside) {
            s.start({.length_sec = 5});
            s.flush();
            EXPECT_EQ(test::read_bytes(path_ + ".bad"), QByteArray(c.bytes));
        }
        store_->flush();
        store_.reset();
    }
}

// A running timer whose times are all 0 (a damaged or hand-made file) has
// not run since 1970: the load ends it, the file as it was is kept in a copy
// first, and an outcome the timer names stays what it said, at the load as
// at every end the program makes.
TEST_F(Timers, ATimerWithNoTimesEndsAtLoadKeepingWhatItSaid) {
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    const json zero = {{"timers",
                        json::array({json{{"id", "t-done"}, {"mode", "countdown"}, {"length_sec", 1500},
                                          {"started_at", 0}, {"paused_at", 0}, {"ended_at", 0},
                                          {"outcome", "done"}, {"lane", 0}, {"created_at", 0}, {"updated_at", 0}},
                                     json{{"id", "t-none"}, {"mode", "countup"}, {"started_at", 0},
                                          {"ended_at", 0}, {"lane", 1}}})},
                       {"tombstones", json::array()}};
    const std::string bytes = dump(zero, 2, true);
    test::write_bytes(path_, QByteArray::fromStdString(bytes));
    TimerStore& s = restart();
    EXPECT_TRUE(s.active_all().empty());
    EXPECT_EQ(s.get("t-done")->outcome, "done");
    EXPECT_EQ(s.get("t-none")->outcome, "finished");
    s.settle();
    EXPECT_EQ(s.get("t-done")->outcome, "done");
    file_text();
    const std::vector<std::string> copies = damaged_copies(path_);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(test::read_bytes(copies[0]).toStdString(), bytes);
    EXPECT_EQ(json::parse(file_text())["timers"][0]["outcome"], "done");
    // Nothing more to keep at the next start.
    restart();
    file_text();
    EXPECT_EQ(damaged_copies(path_).size(), 1u);

    // The settle, and a newer timer in its lane, keep an outcome a running
    // timer names too.
    const double t = shared();
    const auto running = [&](const char* id, double started, long long lane, const char* outcome) {
        return json{{"id", id},          {"mode", "countdown"}, {"length_sec", 60}, {"started_at", started},
                    {"ended_at", 0},     {"outcome", outcome},  {"lane", lane},     {"created_at", kStart},
                    {"updated_at", kStart}};
    };
    test::write_bytes(path_, QByteArray::fromStdString(dump(
                                 json{{"timers", json::array({running("overdue", t - 600, 0, "done"),
                                                              running("older", t - 10, 3, "phone said so"),
                                                              running("newer", t - 5, 3, "")})},
                                      {"tombstones", json::array()}},
                                 2, true)));
    restart().settle();
    EXPECT_EQ(store().get("overdue")->outcome, "done");
    EXPECT_FALSE(store().get("older")->active());
    EXPECT_EQ(store().get("older")->outcome, "phone said so");
    EXPECT_TRUE(store().get("newer")->active());
}

// The sync worker upserts, restamps and lists lane 0 while the GUI thread
// settles every 10 ms; run under ThreadSanitizer in its own build.
TEST_F(Timers, SyncThreadBesideTheGuiThread) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(countdown(100000, "t" + std::to_string(i), i).id);
    std::atomic<bool> stop{false};
    std::thread sync([&] {
        int round = 0;
        while (!stop.load()) {
            for (const std::string& id : ids) {
                const std::optional<Timer> t = store().get(id);
                if (!t) continue;
                json payload = t->to_dict();
                payload["updated_at"] = 5000.0 + round;
                store().sync_upsert(payload);
                store().stamp_updated(id, 6000.0 + round);
            }
            for (const Timer& t : store().all(0)) (void)t.label.size();
            (void)store().tombstones();
            ++round;
        }
    });
    for (int i = 0; i < 500; ++i) {
        store().settle();
        (void)store().active_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    sync.join();
    EXPECT_EQ(store().all().size(), 10u);
    EXPECT_EQ(store().active_all().size(), 10u);
}

}  // namespace
}  // namespace orvane
