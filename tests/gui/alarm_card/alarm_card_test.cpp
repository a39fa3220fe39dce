// The alarm card offscreen: the ring's seventeen plays in a minute (none for
// the silent tone, none heard with alarm sounds off), one answer per card,
// the keys, the texts and two cards stacked.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "oslayer/fake/fake_activation.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::alarm_card {
namespace {

struct Play {
    std::string name;
    double at;
};

struct AlarmCardTest : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    os::fake::RecordedActivations activations;
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    std::vector<Play> plays;
    // The tones as they play, with the time each started.
    struct Ports : test::FakeUiPorts {
        AlarmCardTest& t;
        explicit Ports(AlarmCardTest& test) : t(test) {}
        void play_sound(const std::string& name, ConfigManager*) override { t.plays.push_back({name, t.clock.now()}); }
    } ui{*this};

    ~AlarmCardTest() override {
        close_all();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static json alarm(const char* tone = "bell") {
        return json{{"id", "a1b2c3d4"}, {"label", "Stretch"}, {"hh", 19}, {"mm", 5}, {"tone", tone}};
    }
    // What the ring timer does over a minute and a bit, on the injected clock.
    void ring_for(AlarmCard* card, double seconds) {
        for (double t = 3.5; t <= seconds; t += 3.5) {
            clock.advance(3.5);
            if (card->ringing()) card->ring();
        }
    }
};

TEST_F(AlarmCardTest, TheToneRepeatsSeventeenTimesInAMinuteThenTheCardWaitsInSilence) {
    const double start = clock.now();
    AlarmCard* card = show_alarm(ui, alarm("chime"), 9, &config);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ringing());
    ring_for(card, 70);
    ASSERT_EQ(plays.size(), 17u);
    EXPECT_EQ(plays.front().name, "alarm_chime");
    EXPECT_DOUBLE_EQ(plays.front().at - start, 0.0);
    EXPECT_DOUBLE_EQ(plays.back().at - start, 56.0);
    EXPECT_FALSE(card->ringing());
    EXPECT_TRUE(card->isVisible());  // up until answered
}

TEST_F(AlarmCardTest, SilentToneAndAlarmSoundsOff) {
    AlarmCard* silent = show_alarm(ui, alarm("silent"), 9, &config);
    EXPECT_FALSE(silent->ringing());
    ring_for(silent, 70);
    EXPECT_TRUE(plays.empty());
    EXPECT_TRUE(silent->isVisible());
    silent->dismiss();

    // Alarm sounds off: the ring runs its minute and nothing is heard.  The
    // interface clicks being off does not silence an alarm.
    config.set({"settings", "alarm_sounds_enabled"}, false);
    AlarmCard* quiet = show_alarm(ui, alarm(), 9, &config);
    EXPECT_TRUE(quiet->ringing());
    ring_for(quiet, 70);
    EXPECT_TRUE(plays.empty());
    EXPECT_FALSE(quiet->ringing());
    quiet->dismiss();

    config.set({"settings", "alarm_sounds_enabled"}, true);
    config.set({"settings", "sounds_enabled"}, false);
    AlarmCard* loud = show_alarm(ui, alarm(), 9, &config);
    EXPECT_EQ(plays.size(), 1u);
    loud->dismiss();
}

TEST_F(AlarmCardTest, OneAnswerPerCardAndTheKeys) {
    QStringList snoozed, dismissed;
    AlarmCard* card = show_alarm(
        ui, alarm(), 9, &config, [&](const QString& id) { snoozed << id; }, [&](const QString& id) { dismissed << id; });
    QPointer<AlarmCard> guard(card);
    QTest::keyClick(card, Qt::Key_S);
    QTest::keyClick(card, Qt::Key_D);
    EXPECT_EQ(snoozed, QStringList{"a1b2c3d4"});
    EXPECT_TRUE(dismissed.isEmpty());
    EXPECT_FALSE(card->ringing());
    QTRY_VERIFY(guard.isNull());  // closed and gone
    EXPECT_TRUE(live_cards().isEmpty());

    struct Case {
        Qt::Key key;
        bool focus_dismiss;
        bool want_snooze;
    };
    for (const Case& c : {Case{Qt::Key_Escape, false, false}, Case{Qt::Key_D, false, false},
                          Case{Qt::Key_Return, false, true}, Case{Qt::Key_Space, false, true},
                          Case{Qt::Key_Space, true, false}}) {
        snoozed.clear();
        dismissed.clear();
        AlarmCard* c2 = show_alarm(
            ui, alarm(), 9, &config, [&](const QString& id) { snoozed << id; }, [&](const QString& id) { dismissed << id; });
        QWidget* target = c.focus_dismiss ? static_cast<QWidget*>(c2->dismiss_button())
                                          : static_cast<QWidget*>(c2->snooze_button());
        if (c.key == Qt::Key_Escape || c.key == Qt::Key_D) target = c2;
        QTest::keyClick(target, c.key);
        EXPECT_EQ(snoozed.size(), c.want_snooze ? 1 : 0) << c.key;
        EXPECT_EQ(dismissed.size(), c.want_snooze ? 0 : 1) << c.key;
    }

    // Closed by the system: no answer.
    snoozed.clear();
    dismissed.clear();
    AlarmCard* closed = show_alarm(
        ui, alarm(), 9, &config, [&](const QString& id) { snoozed << id; }, [&](const QString& id) { dismissed << id; });
    closed->close();
    EXPECT_TRUE(snoozed.isEmpty());
    EXPECT_TRUE(dismissed.isEmpty());
}

TEST_F(AlarmCardTest, TextsAndButtons) {
    EXPECT_EQ(snooze_label(0), "Snooze 1 min");
    EXPECT_EQ(snooze_label(9), "Snooze 9 min");
    struct Case {
        int hh, mm;
        const char* want;
    };
    for (const Case& c : {Case{0, 0, "12:00 AM"}, Case{12, 0, "12:00 PM"}, Case{19, 5, "7:05 PM"}, Case{0, 30, "12:30 AM"},
                          Case{7, 5, "7:05 AM"}, Case{24, 61, "12:01 AM"}})
        EXPECT_EQ(time_text(c.hh, c.mm), QString::fromLatin1(c.want)) << c.hh << ":" << c.mm;

    AlarmCard one(ui, json{{"id", "x"}, {"label", "Alarm"}, {"hh", 7}, {"mm", 0}}, 1);
    EXPECT_EQ(one.snooze_button()->text(), "Snooze 1 min");
    EXPECT_EQ(one.snooze_button()->toolTip(), "Ring again in 1 minute.  (S)");
    EXPECT_EQ(one.snooze_button()->accessibleName(), "Snooze for 1 minute");
    EXPECT_EQ(one.dismiss_button()->toolTip(), "Done with it.  (D, or Escape)");
    EXPECT_EQ(one.tone(), "bell");
    EXPECT_EQ(one.accessibleName(), "An alarm is going off");
    EXPECT_EQ(one.width(), 400);
    AlarmCard nine(ui, alarm(), 0);
    EXPECT_EQ(nine.snooze_button()->text(), "Snooze 1 min");
    AlarmCard ten(ui, alarm(), 10);
    EXPECT_EQ(ten.snooze_button()->toolTip(), "Ring again in 10 minutes.  (S)");
}

TEST_F(AlarmCardTest, TwoCardsStackOneCardHeightAndTwelvePixelsApart) {
    AlarmCard* first = show_alarm(ui, alarm(), 9, &config);
    AlarmCard* second = show_alarm(ui, json{{"id", "b"}, {"label", "Tea"}, {"hh", 19}, {"mm", 5}}, 9, &config);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(live_cards().size(), 2);
    EXPECT_EQ(second->y() - first->y(), first->height() + 12);
    EXPECT_EQ(first->x() + first->width() / 2, second->x() + second->width() / 2);
    // Each was handed to the system to take the keyboard.
    const auto activated = activations.windows();
    EXPECT_EQ(activated.size(), 2u);
    EXPECT_EQ(close_all(), 2);
    EXPECT_TRUE(live_cards().isEmpty());
}

}  // namespace
}  // namespace orvane::gui::alarm_card
