// The alarm clock on an injected clock: one ring per minute (also across a
// restart), snoozes across midnight, slept-through alarms, the clamps, edits
// and restores, the snooze length and what an alarm does on a given day.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "fakes/test_util.h"

namespace orvane::test {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

struct ClockEngineTest : ::testing::Test {
    ScopedEnv tz{"TZ", std::string("Europe/Berlin")};
    ManualClock clock;
    ScopedClock scoped{clock};
    TempDir dir;
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(dir.file("config.json"), json::object());

    ClockEngineTest() {
        ::tzset();
        clock.set_local(at(2026, 3, 28, 6, 59, 59));
    }
    ~ClockEngineTest() override { ::tzset(); }

    // Ticks every 250 ms of injected time from now for `seconds`.
    static void run_ticks(ClockEngine& e, ManualClock& c, double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            e.tick();
            c.advance(0.25);
        }
    }
};

TEST_F(ClockEngineTest, AnAlarmRingsOnceInItsMinuteEvenAcrossARestart) {
    auto engine = std::make_unique<ClockEngine>(config.get());
    engine->shutdown();  // the test drives the ticks
    const json rec = engine->add_alarm("Wake up", 7, 0, true);
    QSignalSpy fired(engine.get(), &ClockEngine::alarm_fired);
    engine->tick();
    EXPECT_EQ(fired.count(), 0);
    clock.set_local(at(2026, 3, 28, 7, 0, 0));
    run_ticks(*engine, clock, 30);
    ASSERT_EQ(fired.count(), 1);
    const json rang = fired.at(0).at(0).value<json>();
    EXPECT_EQ(rang["last_fired"], "2026-03-28 07:00");
    EXPECT_EQ(rang["enabled"], true);  // daily: stays on

    // The ring was saved before its signal: a new engine in the same minute
    // reads it and stays quiet.
    engine.reset();
    config = std::make_unique<ConfigManager>(dir.file("config.json"), json::object());
    ClockEngine again(config.get());
    again.shutdown();
    QSignalSpy fired_again(&again, &ClockEngine::alarm_fired);
    run_ticks(again, clock, 25);
    EXPECT_EQ(fired_again.count(), 0);

    // The next day at 07:00 across the change to summer time.
    clock.set_local(at(2026, 3, 29, 7, 0, 0));
    again.tick();
    EXPECT_EQ(fired_again.count(), 1);
    EXPECT_EQ(again.alarms()[0]["id"], rec["id"]);
}

TEST_F(ClockEngineTest, TheTimerRingsWithoutAnyoneTicking) {
    ClockEngine engine(config.get());
    engine.add_alarm("", 7, 0);
    QSignalSpy fired(&engine, &ClockEngine::alarm_fired);
    clock.set_local(at(2026, 3, 28, 7, 0, 1));
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 3000);
    const json rec = fired.at(0).at(0).value<json>();
    EXPECT_EQ(rec["label"], "Alarm");
    EXPECT_EQ(rec["enabled"], false);  // one-time: off after its ring
    QTest::qWait(600);
    EXPECT_EQ(fired.count(), 1);
}

TEST_F(ClockEngineTest, TheEngineSleepsUntilTheNextRingOrItsCap) {
    ClockEngine engine(config.get());
    const double cap = ClockEngine::WAKE_CAP_SECONDS;
    EXPECT_FALSE(engine.next_look()) << "no alarm: nothing to wake for";
    const std::string daily = engine.add_alarm("Wake up", 7, 0, true)["id"];
    EXPECT_DOUBLE_EQ(*engine.next_look(), 1.0);  // 06:59:59
    engine.toggle_alarm(daily);
    EXPECT_FALSE(engine.next_look()) << "only a switched-off alarm";
    engine.toggle_alarm(daily);

    struct Case {
        const char* what;
        QDateTime now;
        std::optional<double> want;  // nothing: the cap
    };
    const std::vector<Case> cases{
        {"seconds before the ring", at(2026, 3, 28, 6, 59, 50), 10.0},
        {"inside the ring's minute", at(2026, 3, 28, 7, 0, 30), 0.0},
        {"hours before the ring", at(2026, 3, 28, 3, 0, 0), std::nullopt},
        {"before the next day's ring, summer time begun", at(2026, 3, 29, 6, 59, 58), 2.0},
    };
    for (const Case& c : cases) {
        clock.set_local(c.now);
        engine.dismiss_alarm(daily);  // plans again without a change
        ASSERT_TRUE(engine.next_look()) << c.what;
        EXPECT_DOUBLE_EQ(*engine.next_look(), c.want.value_or(cap)) << c.what;
    }

    // After its ring the next look is tomorrow's (so the cap); a snooze
    // brings it to the snooze's minute.
    clock.set_local(at(2026, 3, 28, 7, 0, 0));
    engine.tick();
    EXPECT_EQ(engine.alarms()[0]["last_fired"], "2026-03-28 07:00");
    EXPECT_DOUBLE_EQ(*engine.next_look(), cap);
    clock.set_local(at(2026, 3, 28, 7, 0, 55));
    engine.snooze_alarm(daily, 1);
    EXPECT_DOUBLE_EQ(*engine.next_look(), 5.0);

    engine.remove_alarm(daily);
    EXPECT_FALSE(engine.next_look());
    engine.shutdown();
    engine.add_alarm("After the end", 7, 5, true);
    EXPECT_FALSE(engine.next_look()) << "a stopped engine stays asleep";
}

TEST_F(ClockEngineTest, NextRingTable) {
    const QDateTime now = at(2026, 3, 28, 8, 0, 20);
    const json daily{{"hh", 7}, {"mm", 0}, {"repeat", true}, {"enabled", true}, {"last_fired", ""}};
    json rang_now = daily;
    rang_now["hh"] = 8;
    rang_now["last_fired"] = "2026-03-28 08:00";
    json later_today = daily;
    later_today["hh"] = 9;
    later_today["mm"] = 30;
    json dated = later_today;
    dated["repeat"] = false;
    dated["on"] = "2026-04-02";
    json dated_past = dated;
    dated_past["on"] = "2026-03-27";
    json snoozed = dated_past;
    snoozed["snoozed_to"] = "08:09";
    snoozed["snoozed_on"] = "2026-03-28";
    json off = daily;
    off["enabled"] = false;
    json skipped_hour = daily;  // 02:30 does not come on the 29th in Berlin
    skipped_hour["hh"] = 2;
    skipped_hour["mm"] = 30;
    struct Case {
        const char* what;
        const json& alarm;
        std::optional<QDateTime> want;
    };
    const std::vector<Case> cases{
        {"passed today: tomorrow", daily, at(2026, 3, 29, 7, 0)},
        {"rang this minute: tomorrow", rang_now, at(2026, 3, 29, 8, 0)},
        {"later today", later_today, at(2026, 3, 28, 9, 30)},
        {"on its date", dated, at(2026, 4, 2, 9, 30)},
        {"its date has gone", dated_past, std::nullopt},
        {"a snooze", snoozed, at(2026, 3, 28, 8, 9)},
        {"switched off", off, std::nullopt},
        {"a minute summer time skips", skipped_hour, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = next_ring(c.alarm, now);
        EXPECT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got && c.want) {
            EXPECT_EQ(*got, *c.want) << c.what;
        }
    }
}

TEST_F(ClockEngineTest, AWakeAfterTheClockJumpedRingsAndASnoozeRingsOnItsOwn) {
    ClockEngine engine(config.get());
    QSignalSpy fired(&engine, &ClockEngine::alarm_fired);
    const std::string id = engine.add_alarm("Standup", 9, 15, true)["id"];
    // The computer slept from 06:59:59 and woke inside the alarm's minute.
    clock.set_local(at(2026, 3, 28, 9, 15, 40));
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 3000);
    engine.snooze_alarm(id, 5);
    clock.set_local(at(2026, 3, 28, 9, 20, 0));
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 2, 3000);
    EXPECT_FALSE(fired.at(1).at(0).value<json>().contains("snoozed_to"));
    QTest::qWait(100);
    EXPECT_EQ(fired.count(), 2);
}

TEST_F(ClockEngineTest, SnoozesRingOnceAtTheirMinuteAlsoAcrossMidnight) {
    ClockEngine engine(config.get());
    engine.shutdown();
    QSignalSpy fired(&engine, &ClockEngine::alarm_fired);
    const std::string id = engine.add_alarm("Wake up", 7, 0, true)["id"];
    clock.set_local(at(2026, 3, 28, 7, 0, 0));
    engine.tick();
    clock.set_local(at(2026, 3, 28, 7, 0, 40));
    const json snoozed = *engine.snooze_alarm(id, 9);
    EXPECT_EQ(snoozed["snoozed_to"], "07:09");
    EXPECT_EQ(snoozed["snoozed_on"], "2026-03-28");
    EXPECT_EQ(snoozed["hh"], 7);
    clock.set_local(at(2026, 3, 28, 7, 8, 59));
    engine.tick();
    EXPECT_EQ(fired.count(), 1);
    clock.set_local(at(2026, 3, 28, 7, 9, 0));
    engine.tick();
    engine.tick();
    ASSERT_EQ(fired.count(), 2);
    EXPECT_FALSE(fired.at(1).at(0).value<json>().contains("snoozed_to"));

    // A dated alarm on the 28th snoozed at 23:55 rings at 00:04 on the 29th.
    const std::string late = engine.add_alarm("Lights out", 23, 55, false, "chime", 0, "2026-03-28")["id"];
    clock.set_local(at(2026, 3, 28, 23, 55, 0));
    engine.tick();
    ASSERT_EQ(fired.count(), 3);
    const json s = *engine.snooze_alarm(late, 9);
    EXPECT_EQ(s["snoozed_to"], "00:04");
    EXPECT_EQ(s["snoozed_on"], "2026-03-29");
    EXPECT_EQ(s["enabled"], true);
    clock.set_local(at(2026, 3, 29, 0, 4, 0));
    engine.tick();
    ASSERT_EQ(fired.count(), 4);
    EXPECT_EQ(fired.at(3).at(0).value<json>()["id"], late);
    EXPECT_EQ(fired.at(3).at(0).value<json>()["enabled"], false);

    // Dismiss drops a pending snooze and nothing else.
    engine.snooze_alarm(id, 5);
    engine.dismiss_alarm(id);
    const json after = engine.alarms()[0];
    EXPECT_FALSE(after.contains("snoozed_to"));
    EXPECT_FALSE(after.contains("snoozed_on"));
    EXPECT_EQ(after["repeat"], true);
}

TEST_F(ClockEngineTest, ASleptThroughMinuteIsNeverRungLater) {
    ClockEngine engine(config.get());
    engine.shutdown();
    QSignalSpy fired(&engine, &ClockEngine::alarm_fired);
    const json dated = engine.add_alarm("Dentist", 8, 0, false, "bell", 0, "2026-03-28");
    clock.set_local(at(2026, 3, 28, 9, 30, 0));  // the computer slept through 08:00
    engine.tick();
    EXPECT_EQ(fired.count(), 0);
    const auto today = alarm_on_day(engine.alarms()[0], "2026-03-28", local_now());
    ASSERT_TRUE(today);
    EXPECT_EQ(today->state, MISSED);
    const auto later = alarm_on_day(engine.alarms()[0], "2026-03-28", at(2026, 3, 30, 9, 0));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->state, MISSED);
    EXPECT_EQ(later->minute, 8 * 60);
}

TEST_F(ClockEngineTest, AddClampsAndEditsSwitchOn) {
    ClockEngine engine(config.get());
    engine.shutdown();
    struct Case {
        long long hh, mm;
        int want_hh, want_mm;
    };
    for (const Case& c : {Case{24, 0, 0, 0}, Case{7, 75, 7, 15}, Case{-1, 30, 23, 30}, Case{49, -1, 1, 59}}) {
        const json rec = engine.add_alarm("x", c.hh, c.mm);
        EXPECT_EQ(rec["hh"], c.want_hh) << c.hh;
        EXPECT_EQ(rec["mm"], c.want_mm) << c.mm;
    }
    // The stored form: key order, 8 hex digits, and `on` only on one-time alarms.
    const json rec = engine.add_alarm("  Gym  ", 18, 0, true, " CHIME ", -4, "2026-04-01T09:00");
    EXPECT_EQ(rec.dump(), json::parse(R"({"id":")" + rec["id"].get<std::string>() +
                                      R"(","label":"Gym","hh":18,"mm":0,"repeat":true,"enabled":true,)"
                                      R"("last_fired":"","tone":"chime","snooze_minutes":0})")
                              .dump());
    EXPECT_EQ(rec["id"].get<std::string>().size(), 8u);
    const json dated = engine.add_alarm("Train", 6, 0, false, "", 0, "2026-04-01T09:00");
    EXPECT_EQ(dated["on"], "2026-04-01");
    EXPECT_EQ(dated["tone"], "bell");

    // A one-time alarm that already rang comes back on when its time is
    // edited; its date stays.
    clock.set_local(at(2026, 3, 28, 6, 0, 0));
    const std::string id = engine.add_alarm("Early", 6, 0, false, "bell", 0, "2026-03-28")["id"];
    engine.tick();
    engine.snooze_alarm(id, 5);
    engine.tick();
    const json edited = *engine.update_alarm(id, std::nullopt, 6, 30);
    EXPECT_EQ(edited["enabled"], true);
    EXPECT_EQ(edited["on"], "2026-03-28");
    EXPECT_EQ(edited["mm"], 30);
    EXPECT_FALSE(edited.contains("snoozed_to"));
    EXPECT_FALSE(engine.update_alarm("nope", std::string("x")));

    // The list on disk is the engine's.
    config->save();
    ConfigManager reread(dir.file("config.json"), json::object());
    EXPECT_EQ(reread.get({"clock", "alarms"}), engine.alarms());
}

TEST_F(ClockEngineTest, RestoreRemoveAndToggle) {
    ClockEngine engine(config.get());
    engine.shutdown();
    const json rec = engine.add_alarm("Tea", 16, 0, true);
    QSignalSpy changed(&engine, &ClockEngine::changed);
    engine.remove_alarm(rec["id"]);
    EXPECT_TRUE(engine.alarms().empty());
    engine.remove_alarm("gone");  // saves and signals all the same
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(engine.restore_alarm(rec));
    EXPECT_EQ(engine.alarms()[0], rec);
    EXPECT_FALSE(engine.restore_alarm(rec));  // already there
    EXPECT_FALSE(engine.restore_alarm(json{{"label", "no id"}}));
    EXPECT_FALSE(engine.restore_alarm(json("text")));
    EXPECT_EQ(engine.alarms().size(), 1u);
    engine.toggle_alarm(rec["id"]);
    EXPECT_EQ(engine.alarms()[0]["enabled"], false);
    engine.set_alarm_tone(rec["id"], " Silent ");
    EXPECT_EQ(engine.alarms()[0]["tone"], "silent");
}

TEST_F(ClockEngineTest, SnoozeLength) {
    ClockEngine engine(config.get());
    engine.shutdown();
    struct Case {
        json own;
        json setting;  // null: absent
        int want;
    };
    const std::vector<Case> cases{
        {0, nullptr, 9}, {0, 0, 9}, {0, "soon", 9}, {0, -3, 9}, {0, 5, 5}, {3, 5, 3}, {"x", 20, 20},
    };
    for (const Case& c : cases) {
        config->update([&](json& tree) {
            if (c.setting.is_null()) tree["settings"].erase("alarm_snooze_minutes");
            else tree["settings"]["alarm_snooze_minutes"] = c.setting;
        });
        EXPECT_EQ(engine.snooze_minutes(json{{"snooze_minutes", c.own}}), c.want) << c.own << " " << c.setting;
    }
}

TEST(ClockEngineText, TonesAndDays) {
    EXPECT_EQ(tone_sound("silent"), "");
    EXPECT_EQ(tone_sound(" Chime"), "alarm_chime");
    EXPECT_EQ(tone_sound("kazoo"), "alarm_bell");
    EXPECT_EQ(tone_sound(""), "alarm_bell");
    EXPECT_EQ(tone_label("sunrise"), "Sunrise");
    EXPECT_EQ(tone_label("kazoo"), "Bell");

    const QDateTime now(QDate(2026, 3, 28), QTime(8, 0));
    const json undated{{"hh", 6}, {"mm", 0}, {"repeat", false}, {"enabled", true}, {"last_fired", ""}};
    const json daily{{"hh", 7}, {"mm", 0}, {"repeat", true}, {"enabled", true}, {"last_fired", "2026-03-28 07:00"}};
    json moved = daily;
    moved["hh"] = 8;
    moved["mm"] = 30;
    json snoozed = undated;
    snoozed["snoozed_to"] = "08:15";
    snoozed["snoozed_on"] = "2026-03-28";
    json off = daily;
    off["enabled"] = false;
    off["last_fired"] = "";
    json text_hour = daily;
    text_hour["hh"] = "7";
    struct Case {
        const char* what;
        const json& alarm;
        const char* day;
        std::optional<std::pair<int, std::string>> want;
    };
    const std::vector<Case> cases{
        {"undated 06:00 at 08:00 rings tomorrow", undated, "2026-03-29", std::pair{360, std::string(RINGS)}},
        {"...and not today", undated, "2026-03-28", std::nullopt},
        {"rang today", daily, "2026-03-28", std::pair{420, std::string(RANG)}},
        {"moved after its ring still reads rang at 07:00", moved, "2026-03-28", std::pair{420, std::string(RANG)}},
        {"moved rings tomorrow at its new time", moved, "2026-03-29", std::pair{510, std::string(RINGS)}},
        {"a snooze today", snoozed, "2026-03-28", std::pair{495, std::string(SNOOZED)}},
        {"a past day of a daily alarm", daily, "2026-03-20", std::nullopt},
        {"switched off", off, "2026-03-29", std::nullopt},
        {"hour stored as text", text_hour, "2026-03-29", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = alarm_on_day(c.alarm, c.day, now);
        if (!c.want) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->minute, c.want->first) << c.what;
        EXPECT_EQ(got->state, c.want->second) << c.what;
    }
    json passed = daily;
    passed["last_fired"] = "";
    EXPECT_EQ(alarm_on_day(passed, "2026-03-28", now)->state, PASSED);
    // The moved alarm still rings at 08:30 today: its ring was at 07:00.
    EXPECT_TRUE(alarm_due(moved, QDateTime(QDate(2026, 3, 28), QTime(8, 30))).due);
    EXPECT_FALSE(alarm_due(text_hour, QDateTime(QDate(2026, 3, 29), QTime(7, 0))).due);
}

}  // namespace
}  // namespace orvane::test
