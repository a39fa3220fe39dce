// Due reminders fired through recording surfaces, over a real reminder
// store in a temporary folder, a manual clock and a fixed time zone: the
// channel each one takes and its fallbacks, the words shown, and how each
// is retired (fired, rolled to its next day, or waiting out a quiet time).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <stdexcept>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "local_time.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::reminders {
namespace {

using test_time::local;
using test_time::Tz;

class FiringTest : public ::testing::Test {
protected:
    FiringTest() {
        clock.set(local(2026, 6, 3, 15, 0));
        window = std::make_unique<dashboard::Dashboard>(ports, orvane::test::bare_frame(), &config, true, dashboard::WindowStores{}, orvane::test::placeholder_pages());
        FiringSurfaces s;
        s.card = [this](const QString& text, const QString& severity, const json& reason) {
            if (!has_monitor) return false;
            shown.push_back("card:" + text);
            card_severity = severity;
            card_reason = reason;
            return true;
        };
        s.card_held = [this] { return card_held; };
        s.tray = [this](const QString& title, const QString& text, int ms) {
            if (!has_tray) return false;
            shown.push_back("tray:" + text);
            tray_title = title;
            tray_ms = ms;
            return true;
        };
        firing = install_reminder_firing(*window, &store, s);
    }
    ~FiringTest() override { quiet::reset_gate_memory(); }

    Reminder add(const std::string& content, double fire_at, const std::string& mode = "default",
                 const std::string& repeat = {}) {
        NewReminder n;
        n.content = content;
        n.fire_at = fire_at;
        n.fire_mode = mode;
        n.repeat = repeat;
        return store.add(n);
    }
    void fire_due() { firing->fire_due_reminders(store.due()); }
    std::string status(const Reminder& r) { return store.get(r.id)->status; }

    // The window's ports, noting the capsules and the messages said at the
    // top of the window in `shown` with the rest, and the bells.
    class Ports : public test::FakeUiPorts {
    public:
        explicit Ports(FiringTest& t) : t_(t) {}
        surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& o) override {
            t_.shown.push_back("capsule:" + text);
            t_.last_capsule = o;
            if (t_.capsule_throws) {
                t_.capsule_throws = false;
                throw std::runtime_error("no screen");
            }
            return t_.capsule_shows ? FakeUiPorts::capsule(text, o) : nullptr;
        }
        bool say(QWidget* over, const QString& text, const surfaces::SayOptions& o) override {
            t_.shown.push_back("toast:" + text);
            t_.said_at.push_back(o.position);
            return FakeUiPorts::say(over, text, o);
        }
        void play_sound(const std::string& name, ConfigManager*) override {
            if (t_.bell_throws) throw std::runtime_error("no audio");
            t_.sounds.push_back(name);
        }

    private:
        FiringTest& t_;
    };

    Tz tz{"Europe/Berlin"};
    os::fake::ScopedFakePlatform fp;
    ManualClock clock;
    ScopedClock use_clock{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ReminderStore store{dir.file("data/reminders.json")};
    Ports ports{*this};
    std::unique_ptr<dashboard::Dashboard> window;
    ReminderFiring* firing = nullptr;

    bool bell_throws = false;
    bool capsule_shows = true, capsule_throws = false, has_monitor = true, card_held = false, has_tray = false;
    QStringList shown;
    QStringList said_at;  // the position of each message said
    std::vector<std::string> sounds;
    surfaces::CapsuleOptions last_capsule;
    QString card_severity, tray_title;
    json card_reason;
    int tray_ms = 0;
};

TEST_F(FiringTest, RemindersDueInTheSameMinuteShowInDueOrderEachThroughItsChannelAndEndFired) {
    settings::reminder_fire_mode.set(config, std::string("TOAST"));
    const Reminder later = add("water the plants", local(2026, 6, 3, 14, 59), "capsule");
    const Reminder sooner = add("call Mom", local(2026, 6, 3, 14, 58) + 30);
    const Reminder overlay = add("stretch <b>now</b>", local(2026, 6, 3, 14, 59) + 20, "Overlay");
    const Reminder future = add("not yet", local(2026, 6, 3, 15, 30));
    fire_due();
    EXPECT_EQ(shown, (QStringList{"toast:Reminder: call Mom", "capsule:Reminder: water the plants",
                                  "card:Reminder: stretch <b>now</b>"}));
    EXPECT_EQ(said_at, QStringList{"top"});  // the toast is said at the top of the window
    for (const Reminder& r : {later, sooner, overlay}) {
        EXPECT_EQ(status(r), REMINDER_FIRED) << r.content;
        EXPECT_DOUBLE_EQ(store.get(r.id)->fired_at, clock.now());
    }
    EXPECT_EQ(status(future), REMINDER_PENDING);
    EXPECT_EQ(sounds, (std::vector<std::string>(3, kReminderSound)));
    // Fired ones are never shown again by the next check.
    shown.clear();
    fire_due();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FiringTest, ChannelsCarryTheirLookAndFallBackToTheToast) {
    // The capsule: amber, "View" bringing the window forward, 12 s.
    firing->fire_reminder_capsule("Reminder: a");
    EXPECT_EQ(last_capsule.accent, QString(kReminderAccent));
    EXPECT_EQ(last_capsule.action_label, "View");
    EXPECT_EQ(last_capsule.duration_ms, kReminderCapsuleMs);
    ASSERT_TRUE(last_capsule.on_action);
    last_capsule.on_action();
    EXPECT_TRUE(window->isVisible());

    // The nudge card: "encourage" and the reminder's reason record.
    EXPECT_EQ(firing->fire_reminder_overlay("Reminder: b"), "card");
    EXPECT_EQ(card_severity, "encourage");
    EXPECT_EQ(card_reason, (json{{"kind", "reminder"},
                                 {"headline", "This is one of your reminders."},
                                 {"detail", "You scheduled this.  Manage it on the Reminders tab."},
                                 {"app", ""},
                                 {"pattern", ""},
                                 {"window_title", ""},
                                 {"allow", false}}));
    EXPECT_FALSE(card_reason.contains("force"));

    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<QString()> fire;
        QString channel;
        QString last;
    };
    const std::vector<Case> cases = {
        {"capsule not shown", [&] { capsule_shows = false; }, [&] { return firing->fire_reminder_capsule("m"); },
         "toast", "toast:m"},
        {"capsule throws", [&] { capsule_throws = true; }, [&] { return firing->fire_reminder_capsule("m"); },
         "toast", "toast:m"},
        {"no monitor", [&] { has_monitor = false; }, [&] { return firing->fire_reminder_overlay("m"); }, "toast",
         "toast:m"},
        {"no tray icon", [&] { has_tray = false; }, [&] { return firing->fire_reminder_tray("m"); }, "toast",
         "toast:m"},
        {"tray icon", [&] { has_tray = true; }, [&] { return firing->fire_reminder_tray("m"); }, "tray", "tray:m"},
    };
    for (const Case& c : cases) {
        capsule_shows = true;
        has_monitor = true;
        c.setup();
        EXPECT_EQ(c.fire(), c.channel) << c.name;
        EXPECT_EQ(shown.last(), c.last) << c.name;
    }
    EXPECT_EQ(tray_title, "Orvane reminder");
    EXPECT_EQ(tray_ms, kReminderTrayMs);

    // The window's reminder toast (the finished timer's notice uses it too)
    // is this toast channel.
    ASSERT_TRUE(window->reminder_toast());
    window->reminder_toast()->say_reminder_toast("Timer done");
    EXPECT_EQ(shown.last(), "toast:Timer done");
}

TEST_F(FiringTest, TheWordsSayWhyItFiresNow) {
    struct Case {
        double appointment;
        long long travel;
        const char* want;
    };
    const double three_pm = local(2026, 6, 3, 15, 0);
    for (const Case& c : {Case{three_pm, 25, "Time to head out: dentist at 3:00 PM (25 min drive)"},
                          Case{three_pm, 0, "Reminder: dentist"}, Case{0, 25, "Reminder: dentist"},
                          Case{local(2026, 6, 3, 9, 5), 10, "Time to head out: dentist at 9:05 AM (10 min drive)"}}) {
        Reminder r;
        r.appointment_at = c.appointment;
        r.travel_minutes = c.travel;
        EXPECT_EQ(format_reminder_message(r, "dentist"), c.want);
    }
    // The stored words go in as they are, never read as markup; a reminder
    // with no words shows nothing and is retired.
    add("buy <i>milk</i> & eggs", clock.now() - 10, "toast");
    Reminder blank;
    blank.content = "   ";
    blank.fire_at = clock.now() - 5;
    store.restore(std::vector<Reminder>{blank});
    fire_due();
    EXPECT_EQ(shown, QStringList{"toast:Reminder: buy <i>milk</i> & eggs"});
    EXPECT_EQ(status(blank), REMINDER_FIRED);
}

TEST_F(FiringTest, ADailyReminderRollsToTheSameTimeNextDayAcrossTheClockChange) {
    // Berlin moves its clocks forward on 29 March 2026: the day is 23 hours.
    for (const auto& [day, next] : {std::pair{local(2026, 6, 3, 8, 0), local(2026, 6, 4, 8, 0)},
                                    std::pair{local(2026, 3, 28, 8, 0), local(2026, 3, 29, 8, 0)}}) {
        clock.set(day + 30);
        const Reminder r = add("take the pills", day, "capsule", "daily");
        fire_due();
        const Reminder after = *store.get(r.id);
        EXPECT_EQ(after.status, REMINDER_PENDING);
        EXPECT_DOUBLE_EQ(after.fire_at, next);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(after.fire_at)).time(), QTime(8, 0));
    }
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(FiringTest, AHeldCardSendsTheReminderToTheCapsuleSoTwoTogetherAreBothSeen) {
    settings::reminder_fire_mode.set(config, std::string("overlay"));
    const Reminder a = add("first", clock.now() - 60);
    const Reminder b = add("second", clock.now() - 30);
    fire_due();
    EXPECT_EQ(shown, (QStringList{"card:Reminder: first", "capsule:Reminder: second"}));

    // While the host holds cards (a call, full screen, spacing), the capsule.
    shown.clear();
    card_held = true;
    add("third", clock.now() - 10);
    fire_due();
    EXPECT_EQ(shown, QStringList{"capsule:Reminder: third"});
    EXPECT_EQ(status(a), REMINDER_FIRED);
    EXPECT_EQ(status(b), REMINDER_FIRED);

    // A mode that is none of the four goes to the card; an error asking the
    // host does not stop the reminder.
    shown.clear();
    card_held = false;
    firing->surfaces().card_held = [] () -> bool { throw std::runtime_error("host gone"); };
    add("fourth", clock.now() - 5, "sparkles");
    fire_due();
    EXPECT_EQ(shown, QStringList{"card:Reminder: fourth"});
}

TEST_F(FiringTest, AFailingSurfaceDoesNotStopTheRest) {
    capsule_throws = true;
    const Reminder a = add("one", clock.now() - 60, "capsule");
    const Reminder b = add("two", clock.now() - 30, "capsule");
    bell_throws = true;
    fire_due();
    EXPECT_EQ(shown, (QStringList{"capsule:Reminder: one", "toast:Reminder: one", "capsule:Reminder: two"}));
    EXPECT_EQ(status(a), REMINDER_FIRED);
    EXPECT_EQ(status(b), REMINDER_FIRED);
}

TEST_F(FiringTest, QuietRemindersWaitForATimedQuietAndAreRetiredUnshownWhenQuietForGood) {
    // Quiet for 30 minutes: nothing shows, nothing sounds, it waits till then.
    quiet::mute_for(config, quiet::REMINDERS, 30, clock.now());
    const Reminder waits = add("stand up", clock.now() - 60, "capsule");
    fire_due();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(sounds.empty());
    Reminder r = *store.get(waits.id);
    EXPECT_EQ(r.status, REMINDER_SNOOZED);
    EXPECT_NEAR(r.snoozed_until, clock.now() + 1800, 1.0);
    // Once the quiet is over it fires.
    clock.advance(1801);
    fire_due();
    EXPECT_EQ(shown, QStringList{"capsule:Reminder: stand up"});
    EXPECT_EQ(status(waits), REMINDER_FIRED);

    // Quiet with no end (the type switched off, or everything quiet):
    // retired without a word.
    struct Case {
        const char* name;
        std::function<void()> quiet;
    };
    for (const Case& c : {Case{"type off", [&] { quiet::set_muted(config, quiet::REMINDERS, true); }},
                          Case{"everything", [&] { quiet::set_all(config, true); }}}) {
        quiet::clear_mutes(config);
        c.quiet();
        shown.clear();
        const Reminder gone = add("quiet one", clock.now() - 5, "capsule");
        fire_due();
        EXPECT_TRUE(shown.isEmpty()) << c.name;
        EXPECT_EQ(status(gone), REMINDER_FIRED) << c.name;
    }
}

}  // namespace
}  // namespace orvane::gui::reminders
