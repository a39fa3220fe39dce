// The reminder store on a temporary file, on Berlin's clock with a
// daylight-saving change: repeats, due selection, the changes, the prune at
// load, the three sync operations, the file's exact form and set-aside
// files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/clock.h"
#include "data/reminders.h"
#include "fakes/test_util.h"
#include "planning_time.h"

namespace orvane {
namespace {

using test::local_epoch;
using test::local_text;

class Reminders : public ::testing::Test {
protected:
    Reminders() : scoped_(clk_) { clk_.set(local_epoch(2026, 3, 27, 9, 0)); }  // Friday, before the change

    ReminderStore& store() {
        if (!store_) {
            store_ = std::make_unique<ReminderStore>(path_);
            QObject::connect(store_.get(), &ReminderStore::reminder_added, [this](const json&) { ++added_; });
            QObject::connect(store_.get(), &ReminderStore::reminder_updated, [this](const json&) { ++updated_; });
            QObject::connect(store_.get(), &ReminderStore::reminder_removed, [this](const QString&) { ++removed_; });
        }
        return *store_;
    }
    ReminderStore& restart() {
        if (store_) store_->flush();
        store_.reset();
        return store();
    }
    std::string file_text() {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    int heard_count() const { return added_ + updated_ + removed_; }

    Reminder add(const std::string& content, double fire_at, const std::string& repeat = {}) {
        return store().add({.content = content, .fire_at = fire_at, .repeat = repeat});
    }

    test::BerlinTime berlin_;
    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/reminders.json");
    std::unique_ptr<ReminderStore> store_;
    // Signals come on the thread that made the change (the sync test has two).
    std::atomic<int> added_{0}, updated_{0}, removed_{0};
};

TEST_F(Reminders, RepeatsRollToTheNextMatchingDayAtTheSameWallClockTime) {
    struct Case {
        const char* name;
        double fire_at;
        std::string repeat;
        double fired;         // when the firing side rolls it
        std::string next;     // local time of the next fire_at, "" for a one-shot
    };
    const Case cases[] = {
        // Saturday 07:30 fired at 07:31 rolls into Sunday, the day the clocks change.
        {"daily across the change", local_epoch(2026, 3, 28, 7, 30), "daily", local_epoch(2026, 3, 28, 7, 31),
         "2026-03-29 07:30:00"},
        {"weekdays Friday to Monday", local_epoch(2026, 3, 27, 9, 0), "days:mon,tue,wed,thu,fri",
         local_epoch(2026, 3, 27, 9, 0, 30), "2026-03-30 09:00:00"},
        {"Monday and FRI", local_epoch(2026, 3, 27, 18, 0), "days:Monday, FRI", local_epoch(2026, 3, 27, 18, 1),
         "2026-03-30 18:00:00"},
        {"autumn change", local_epoch(2026, 10, 24, 8, 15), "days:sun,sat", local_epoch(2026, 10, 24, 8, 16),
         "2026-10-25 08:15:00"},
        // Closed for days: fires once, then the first matching day after now.
        {"late by days", local_epoch(2026, 3, 23, 7, 0), "daily", local_epoch(2026, 3, 27, 12, 0),
         "2026-03-28 07:00:00"},
        {"unknown days are a one-shot", local_epoch(2026, 3, 27, 9, 0), "days:xyz", local_epoch(2026, 3, 27, 9, 1), ""},
        {"weekly is a one-shot", local_epoch(2026, 3, 27, 9, 0), "weekly", local_epoch(2026, 3, 27, 9, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reminder r = add("stretch", c.fire_at, c.repeat);
        clk_.set(c.fired);
        ASSERT_EQ(store().due().size(), 1u);
        // The firing side: roll a repeat forward, else mark it fired.
        const bool rolled = store().reschedule_repeat(r.id);
        if (!rolled) store().mark_fired(r.id);
        const Reminder after = *store().get(r.id);
        if (c.next.empty()) {
            EXPECT_FALSE(rolled);
            EXPECT_EQ(after.status, "fired");
            EXPECT_EQ(after.fired_at, c.fired);
        } else {
            EXPECT_TRUE(rolled);
            EXPECT_EQ(local_text(after.fire_at), c.next);
            EXPECT_EQ(after.status, "pending");
        }
        EXPECT_TRUE(store().due().empty());
        store().remove(r.id);
    }
    // Across the spring change a day is 23 hours long, not 24.
    EXPECT_EQ(next_repeat_fire(local_epoch(2026, 3, 28, 7, 30), {0, 1, 2, 3, 4, 5, 6}, local_epoch(2026, 3, 28, 7, 31)) -
                  local_epoch(2026, 3, 28, 7, 30),
              23 * 3600.0);
    EXPECT_EQ(next_repeat_fire(local_epoch(2026, 3, 28, 7, 30), {}, local_epoch(2026, 3, 28, 7, 31)), 0.0);
}

TEST_F(Reminders, DueIgnoresTheWeekdayAndOrdersByWhenEachComesDue) {
    // A weekday rule added with a Saturday time still goes off that Saturday.
    const Reminder saturday = add("weekday rule", local_epoch(2026, 3, 28, 10, 0), "days:mon,tue,wed,thu,fri");
    const Reminder at_once = add("no time", 0.0);
    const Reminder snoozed = add("snoozed", local_epoch(2026, 3, 27, 8, 0));
    const Reminder later = add("later", local_epoch(2026, 3, 30, 9, 0));
    const Reminder gone = add("dismissed", local_epoch(2026, 3, 27, 8, 0));
    store().dismiss(gone.id);
    store().snooze(snoozed.id, 10);  // due 09:10
    clk_.set(local_epoch(2026, 3, 28, 10, 0));
    std::vector<std::string> ids;
    for (const Reminder& r : store().due()) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{at_once.id, snoozed.id, saturday.id}));
    EXPECT_FALSE(store().get(later.id)->is_due(0));
}

TEST_F(Reminders, SnoozedRepeatRollsFromItsOwnTimeOfDay) {
    const Reminder r = add("stand up", local_epoch(2026, 3, 27, 9, 0), "daily");
    clk_.set(local_epoch(2026, 3, 27, 9, 1));
    store().snooze(r.id, 60);
    EXPECT_EQ(local_text(store().get(r.id)->snoozed_until), "2026-03-27 10:01:00");
    EXPECT_EQ(goes_off_on(*store().get(r.id), "2026-03-27"), local_epoch(2026, 3, 27, 10, 1));
    EXPECT_EQ(goes_off_on(*store().get(r.id), "2026-03-28"), local_epoch(2026, 3, 28, 9, 0));
    EXPECT_EQ(goes_off_on(*store().get(r.id), "2026-03-26"), std::nullopt);
    clk_.set(local_epoch(2026, 3, 27, 10, 2));
    ASSERT_EQ(store().due().size(), 1u);
    ASSERT_TRUE(store().reschedule_repeat(r.id));
    const Reminder after = *store().get(r.id);
    EXPECT_EQ(local_text(after.fire_at), "2026-03-28 09:00:00");
    EXPECT_EQ(after.snoozed_until, 0.0);
    EXPECT_EQ(after.status, "pending");
}

TEST_F(Reminders, GoesOffOn) {
    const Reminder one = add("one-shot", local_epoch(2026, 3, 27, 15, 0));
    const Reminder weekdays = add("weekdays", local_epoch(2026, 3, 27, 8, 30), "days:mon,tue,wed,thu,fri");
    const Reminder fired = add("fired", local_epoch(2026, 3, 27, 8, 0));
    store().mark_fired(fired.id);
    struct Case {
        std::string id;
        const char* day;
        std::optional<double> at;
    };
    const Case cases[] = {
        {one.id, "2026-03-27", local_epoch(2026, 3, 27, 15, 0)},
        {one.id, "2026-03-30", std::nullopt},
        {weekdays.id, "2026-03-28", std::nullopt},                       // Saturday
        {weekdays.id, "2026-03-30", local_epoch(2026, 3, 30, 8, 30)},    // after the change, same wall clock
        {weekdays.id, "2026-03-26", std::nullopt},                       // before its first time
        {fired.id, "2026-03-27", std::nullopt},
        {weekdays.id, "not a day", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(goes_off_on(*store().get(c.id), c.day), c.at) << c.day;
}

TEST_F(Reminders, ChangesAndTheirRefusals) {
    const Reminder r = add("  pay rent ", local_epoch(2026, 3, 28, 9, 0));
    EXPECT_EQ(r.content, "pay rent");
    const double before = r.updated_at;

    // Snoozing for 0 or fewer minutes snoozes for one.
    for (double m : {0.0, -5.0}) {
        store().snooze(r.id, m);
        EXPECT_EQ(store().get(r.id)->snoozed_until, clk_.now() + 60);
    }
    // Moving a snoozed reminder makes it pending at the new time.
    clk_.advance(5);
    const auto moved = store().update(r.id, std::nullopt, local_epoch(2026, 3, 29, 9, 0));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, "pending");
    EXPECT_EQ(moved->snoozed_until, 0.0);
    EXPECT_GT(moved->updated_at, before);
    // Empty words change nothing, not even the time given with them.
    EXPECT_FALSE(store().update(r.id, "   ", local_epoch(2026, 4, 1, 9, 0)));
    EXPECT_EQ(store().get(r.id)->fire_at, local_epoch(2026, 3, 29, 9, 0));
    // A fired or dismissed reminder is not moved.
    store().mark_fired(r.id);
    EXPECT_FALSE(store().update(r.id, "new words"));
    EXPECT_EQ(store().get(r.id)->content, "pay rent");

    // Removing an unknown id records nothing and says nothing.
    const int heard = heard_count();
    store().remove("no-such-id");
    EXPECT_TRUE(store().tombstones().empty());
    EXPECT_EQ(heard_count(), heard);

    // Remove, then restore: same id and times, the tombstone dropped; an id
    // the store holds is skipped and not counted.
    const Reminder kept = *store().get(r.id);
    store().remove(r.id);
    EXPECT_EQ(store().tombstones().size(), 1u);
    clk_.advance(600);
    EXPECT_EQ(store().restore(std::vector<Reminder>{kept, kept}), 1u);
    EXPECT_EQ(store().get(r.id)->to_dict(), kept.to_dict());
    EXPECT_TRUE(store().tombstones().empty());
    EXPECT_EQ(store().restore(std::vector<Reminder>{kept}), 0u);
}

TEST_F(Reminders, PruneAtLoadKeepsTheWaitingAndTheNewestFinished) {
    struct Case {
        const char* name;
        int waiting;
        int fired;
        std::size_t left;
        std::size_t fired_left;
    };
    const Case cases[] = {{"59 waiting and 2 fired", 59, 2, 60, 1}, {"65 waiting and 3 fired", 65, 3, 65, 0},
                          {"exactly 60", 40, 20, 60, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json list = json::array();
        for (int i = 0; i < c.fired; ++i)
            list.push_back({{"id", "f" + std::to_string(i)}, {"status", "fired"}, {"fired_at", 1000.0 + i},
                            {"created_at", 10.0}});
        for (int i = 0; i < c.waiting; ++i)
            list.push_back({{"id", "w" + std::to_string(i)}, {"status", "pending"}, {"fire_at", 5000.0 + i}});
        store_.reset();
        QDir().mkpath(QString::fromStdString(dir_.file("data")));
        test::write_bytes(path_, QByteArray::fromStdString(dump(json{{"reminders", list}}, 2, true)));
        ReminderStore& s = restart();
        const std::vector<Reminder> all = s.all();
        EXPECT_EQ(all.size(), c.left);
        std::size_t fired = 0;
        for (const Reminder& r : all) fired += r.status == "fired";
        EXPECT_EQ(fired, c.fired_left);
        if (c.fired_left == 1) {
            EXPECT_TRUE(s.get("f1"));  // the newer fired one stays
        }
        // Waiting ones first, in their order; a prune leaves no tombstone.
        EXPECT_EQ(s.waiting().front().id, "w0");
        EXPECT_TRUE(s.tombstones().empty());
    }
}

TEST_F(Reminders, SyncOperations) {
    const Reminder local = add("pick up keys", local_epoch(2026, 3, 28, 9, 0));
    json same = local.to_dict();

    // An equal record changes nothing and says nothing.
    const int heard = heard_count();
    EXPECT_FALSE(store().sync_upsert(same));
    EXPECT_EQ(heard_count(), heard);
    // Another stamp is a change; the record takes the local one's place.
    json newer = same;
    newer["updated_at"] = local.updated_at + 10;
    newer["content"] = "pick up the keys";
    EXPECT_TRUE(store().sync_upsert(newer));
    EXPECT_EQ(store().get(local.id)->content, "pick up the keys");
    EXPECT_EQ(updated_.load(), 1);

    // A record whose id has a tombstone drops it and is added.
    store().record_tombstone("from-phone", 100.0);
    EXPECT_TRUE(store().sync_upsert({{"id", " from-phone "}, {"content", "new"}, {"fire_at", 1.0}}));
    EXPECT_TRUE(store().get("from-phone"));
    EXPECT_TRUE(store().tombstones().empty());
    EXPECT_FALSE(store().sync_upsert({{"id", "  "}}));

    // Deleting an id the store lacks records a tombstone once; again: false.
    EXPECT_TRUE(store().sync_delete("elsewhere", 50.0));
    EXPECT_FALSE(store().sync_delete("elsewhere", 60.0));
    EXPECT_TRUE(store().sync_delete("from-phone"));
    EXPECT_FALSE(store().get("from-phone"));

    // A conflict copy only for different words.
    json other = store().get(local.id)->to_dict();
    other["fire_at"] = 1.0;
    other["status"] = "fired";
    EXPECT_EQ(store().sync_conflict_copy(other), std::nullopt);
    other["notes"] = "the spare set";
    const auto copy = store().sync_conflict_copy(other);
    ASSERT_TRUE(copy);
    const Reminder c = *store().get(*copy);
    EXPECT_EQ(c.content, "(conflict copy 2026-03-27 09:00) pick up the keys");
    EXPECT_EQ(c.fire_at, local_epoch(2026, 3, 28, 9, 0));
    EXPECT_EQ(store().sync_conflict_copy({{"id", "nobody"}, {"content", "x"}}), std::nullopt);

    // The restamp after a push is one store step.
    EXPECT_TRUE(store().stamp_updated(local.id, 123.0));
    EXPECT_EQ(store().get(local.id)->updated_at, 123.0);
    EXPECT_FALSE(store().stamp_updated("nobody", 1.0));
}

TEST_F(Reminders, TheFileKeepsItsExactFormAndOddValues) {
    const QByteArray fixture = test::read_bytes(ORVANE_DATA_GOLDEN_DIR "/reminders.json");
    ASSERT_FALSE(fixture.isEmpty());
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    test::write_bytes(path_, fixture);
    clk_.set(local_epoch(2026, 3, 28, 12, 0));
    // The record whose time came as text is never due and does not stop the others.
    const std::vector<Reminder> due = store().due();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, "5f0c2a9e-1b7d-4c3e-9a51-2d8f6e4b7c10");
    EXPECT_EQ(due[0].content, "Call Zo\u00eb about the caf\u00e9 \U0001F600");
    EXPECT_FALSE(store().get("c0ffee00-0000-4000-8000-000000000003")->times_readable());
    store().save();
    EXPECT_EQ(file_text(), fixture.toStdString());

    // A new record: the 15 fields in order.
    const Reminder r = add("x", 1.0);
    std::vector<std::string> keys;
    const json fields = r.to_dict();
    for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "content", "fire_at", "created_at", "updated_at", "source",
                                              "repeat", "status", "fired_at", "snoozed_until", "fire_mode", "notes",
                                              "appointment_at", "travel_minutes", "prep_buffer_minutes"}));
}

TEST_F(Reminders, UnreadableFilesAreSetAside) {
    struct Case {
        const char* name;
        const char* bytes;
        bool set_aside;
    };
    const Case cases[] = {{"empty", "", false},
                          {"white space", "  \n\t ", false},
                          {"a list at the top", "[1, 2]", true},
                          {"not JSON", "{\"reminders\": [", true},
                          {"reminders not a list", "{\"reminders\": 5}", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QString::fromStdString(dir_.file("data")));
        QFile::remove(QString::fromStdString(path_ + ".bad"));
        test::write_bytes(path_, QByteArray(c.bytes));
        ReminderStore& s = restart();
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(path_ + ".bad")), c.set_aside);
        if (c.set_aside) {
            EXPECT_EQ(test::read_bytes(path_ + ".bad"), QByteArray(c.bytes));
        }
        store_->flush();
        store_.reset();
    }
}

// The sync worker upserts and restamps while the GUI thread takes due()
// and snoozes; run under ThreadSanitizer in its own build.
TEST_F(Reminders, SyncThreadBesideTheGuiThread) {
    clk_.set(local_epoch(2026, 3, 27, 9, 0));
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(add("r" + std::to_string(i), local_epoch(2026, 3, 27, 8, 0)).id);
    std::atomic<bool> stop{false};
    std::thread sync([&] {
        int round = 0;
        while (!stop.load()) {
            for (const std::string& id : ids) {
                store().sync_upsert({{"id", id}, {"content", "synced " + std::to_string(round)},
                                     {"fire_at", 1000.0 + round}, {"updated_at", 2000.0 + round}});
                store().stamp_updated(id, 3000.0 + round);
                for (const Reminder& r : store().all()) (void)r.content.size();
            }
            ++round;
        }
    });
    for (int i = 0; i < 200; ++i) {
        for (const Reminder& r : store().due()) store().snooze(r.id, 0);
        (void)store().pending();
    }
    stop = true;
    sync.join();
    EXPECT_EQ(store().all().size(), 20u);
}

}  // namespace
}  // namespace orvane
