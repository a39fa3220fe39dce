// The intervention handlers driven by a fake monitor, with recording
// surfaces and monitor operations: what each signal shows, which cards pass
// the checks, what each answer does, the auto-enforce countdown on a fake
// clock and the self-care break.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "ai/profile_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "fakes/log_watch.h"
#include "fakes/product_look.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/nudges/self_care_overlay/self_care_overlay.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/interventions/fake_monitor.h"
#include "monitor/enforce_reprieve.h"
#include "monitor/presence.h"
#include "monitor/quieting.h"
#include <QPushButton>

#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/autocomplete_confirm/manual_pill_time.h"

namespace orvane::gui::interventions {
namespace {

struct Shown {
    QString surface;  // "capsule" or "say"
    QString text;
    int duration = 0;
    QString action, secondary, kind, position, accent;
    std::function<void()> on_action, on_secondary;
};

// The fake UI ports, keeping the capsules and said messages in one list
// in the order shown.
class ShownPorts : public test::FakeUiPorts {
public:
    explicit ShownPorts(std::vector<Shown>& shown) : shown_(shown) {}
    surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& o) override {
        shown_.push_back({"capsule", text, o.duration_ms, o.action_label, o.secondary_label, {}, {}, o.accent,
                          o.on_action, o.on_secondary});
        return FakeUiPorts::capsule(text, o);
    }
    bool say(QWidget* over, const QString& text, const surfaces::SayOptions& o) override {
        shown_.push_back({"say", text, o.duration_ms, o.action_label, {}, o.kind, o.position, {}, o.action_callback,
                          {}});
        return FakeUiPorts::say(over, text, o);
    }

private:
    std::vector<Shown>& shown_;
};

class InterventionsTest : public ::testing::Test {
public:
    InterventionsTest() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        nudge_cooldown::reset();
    }
    ~InterventionsTest() override { nudge_cooldown::reset(); }

    Inputs inputs() {
        Inputs in;
        in.config = &config_;
        in.missions = &missions_;
        in.profiles = &profiles_;
        in.learned = &learned_;
        in.monitor.snooze_current_app = [this](int m) { snoozes_.push_back(m); };
        in.monitor.reset_current_app = [this] { ++resets_; };
        in.monitor.last_app = [] { return std::optional<std::string>("game"); };
        in.monitor.kill_app = [this](const std::string& p) {
            kills_.push_back(p);
            return kill_result_;
        };
        in.monitor.still_running = [this](const std::string&) { return still_running_; };
        in.monitor.set_last_enforce_at = [this](double t) { stamps_.push_back(t); };
        in.monitor.in_call = [this] {
            if (in_call_throws_) throw std::runtime_error("no call state");
            return in_call_;
        };
        in.monitor.foreground_fullscreen = [this] { return fullscreen_; };
        in.monitor.hold_drift = [this](const std::string& target) {
            held_.push_back(target);
            return 15;
        };
        in.shell.play = [this](const QString& s) { sounds_.push_back(s); };
        in.surfaces.make_card = [this](controls::UiPorts&, overlay::CardInputs ci) -> overlay::OverlayWindow* {
            cards_.push_back(ci);
            return nullptr;
        };
        in.surfaces.make_self_care = real_self_care;
        return in;
    }

    void today_mission() {
        DailyMission m;
        m.main_goal = "Ship it";
        missions_.set_mission(m);
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    MissionStore missions_{dir_.file("data/missions.json")};
    ai::ProfileStore profiles_{dir_.file("data/profile.json")};
    std::vector<Shown> learned_said_;
    ShownPorts learned_ui_{learned_said_};
    learned_rules::LearnedRules learned_{
        learned_ui_,
        learned_rules::Services{.missions = &missions_, .profiles = &profiles_, .parent = nullptr, .refresh_today = {}}};

    std::vector<Shown> shown_;
    ShownPorts ui_{shown_};
    std::vector<overlay::CardInputs> cards_;
    std::vector<int> snoozes_;
    int resets_ = 0;
    std::vector<std::string> kills_;
    KillResult kill_result_{1, 0, 0};
    bool still_running_ = false;
    std::vector<double> stamps_;
    std::vector<std::string> held_;
    bool in_call_ = false, in_call_throws_ = false, fullscreen_ = false;
    std::vector<QString> sounds_;
};

// ------------------------------------------------------------ signals

TEST_F(InterventionsTest, EachMonitorSignalShowsItsSurface) {
    struct Row {
        const char* name;
        std::function<void(test::FakeMonitor&)> emit_it;
        const char* surface;  // "" for nothing
        QString text;
        int duration;
        const char* action;
        const char* secondary;
    };
    const QString dot = QStringLiteral(" \u00b7 ");
    const std::vector<Row> rows = {
        {"welcome back, full",
         [](auto& m) {
             emit m.welcome_back(json{{"prev_app", " CODE.EXE "}, {"idle_minutes", 23.7}, {"main_goal", "Launch"},
                                      {"next_task", "Write the intro"}});
         },
         "capsule",
         QStringLiteral("Welcome back (23m away). you were in CODE") + dot + QStringLiteral("mission: \u201cLaunch\u201d") +
             dot + QStringLiteral("next up: \u201cWrite the intro\u201d"),
         12000, "Open Today", ""},
        {"welcome back, empty", [](auto& m) { emit m.welcome_back(json::object()); }, "capsule",
         QStringLiteral("Welcome back. Pick up right where you left off."), 12000, "Open Today", ""},
        {"away resumed", [](auto& m) { emit m.away_resumed(4.6); }, "capsule",
         QStringLiteral("Welcome back. Everything's running again (you were away 5 min)."), 8000, "", ""},
        {"away resumed, under a minute", [](auto& m) { emit m.away_resumed(0.2); }, "capsule",
         QStringLiteral("Welcome back. Everything's running again."), 8000, "", ""},
        {"wind down with snoozes", [](auto& m) { emit m.wind_down_finished(2); }, "capsule",
         QString::fromLatin1(WIND_DOWN_TEXT), 30000, "Wrap up the day", "+15 min (2 left)"},
        {"wind down without", [](auto& m) { emit m.wind_down_finished(0); }, "capsule",
         QString::fromLatin1(WIND_DOWN_TEXT), 30000, "Wrap up the day", ""},
        {"time blocks", [](auto& m) { emit m.time_blocks_finished(); }, "capsule",
         QString::fromLatin1(TIME_BLOCKS_TEXT), 20000, "Wrap up the day", ""},
        {"churn", [](auto& m) { emit m.churn_detected(6, 10); }, "capsule",
         QStringLiteral("You've bounced between 6 apps in 10 minutes. Want a 15 minute single window sprint?"), 15000,
         "Start the sprint", "Turn this off"},
        {"triggered", [](auto& m) { emit m.triggered_nudge_fired(QStringLiteral("  <b>Hi</b> ")); }, "capsule",
         QStringLiteral("<b>Hi</b>"), 12000, "", ""},
        {"triggered, empty", [](auto& m) { emit m.triggered_nudge_fired(QString()); }, "capsule",
         QString::fromLatin1(TRIGGERED_FALLBACK), 12000, "", ""},
        {"calm down", [](auto& m) { emit m.calm_down_suggestion(QStringLiteral("Slow down")); }, "say",
         QStringLiteral("Slow down"), 0, "Take a breath", ""},
        {"auto-enforce", [](auto& m) { emit m.enforce_countdown("game", "game", "not shown"); }, "capsule",
         QStringLiteral("You're still on game and off your mission. Closing it in 20 seconds. Save anything now."),
         20000, "Give me 2 minutes", "Close it now"},
        {"extension offer without an offer", [](auto& m) { emit m.browser_extension_offer(); }, "", {}, 0, "", ""},
        {"nudge card held by the cooldown",
         [](auto& m) { emit m.show_overlay("x", "warn", json{{"kind", "mission_drift"}}); }, "", {}, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shown_.clear();
        cards_.clear();
        nudge_cooldown::note_fired();  // keeps unforced cards away
        test::FakeMonitor monitor;
        Interventions iv(ui_, inputs());
        iv.connect_monitor(&monitor);
        row.emit_it(monitor);
        QCoreApplication::processEvents();
        if (std::string(row.surface).empty()) {
            EXPECT_TRUE(shown_.empty());
            EXPECT_TRUE(cards_.empty());
            continue;
        }
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].surface, QLatin1String(row.surface));
        EXPECT_EQ(shown_[0].text, row.text);
        EXPECT_EQ(shown_[0].duration, row.duration);
        EXPECT_EQ(shown_[0].action, QLatin1String(row.action));
        EXPECT_EQ(shown_[0].secondary, QLatin1String(row.secondary));
    }
}

TEST_F(InterventionsTest, ChurnTurnOffSavesTheSwitchAndSaysSo) {
    Interventions iv(ui_, inputs());
    iv.on_churn_detected(5, 8);
    ASSERT_EQ(shown_.size(), 1u);
    shown_[0].on_secondary();
    EXPECT_FALSE(settings::churn_detection_enabled.get(config_));
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].text, QString::fromLatin1(CHURN_OFF_TEXT));
    EXPECT_EQ(shown_[1].duration, 6000);
}

// --------------------------------------------------------- the gate

TEST_F(InterventionsTest, ShowOverlayGate) {
    struct Row {
        const char* name;
        QString severity;
        json reason;
        std::function<void(InterventionsTest&)> setup;
        bool built;
        QString severity_out;
        long long lock;
    };
    const auto none = [](InterventionsTest&) {};
    const std::vector<Row> rows = {
        {"plain", "warn", json{{"kind", "mission_drift"}}, none, true, "warn", 0},
        {"in a call", "warn", json::object(), [](auto& t) { t.in_call_ = true; }, false, "", 0},
        {"in a call, forced", "warn", json{{"force", true}},
         [](auto& t) {
             t.in_call_ = true;
             nudge_cooldown::note_fired();
         },
         true, "warn", 0},
        {"a call with quiet-in-calls off", "warn", json::object(),
         [](auto& t) {
             t.in_call_ = true;
             settings::auto_quiet_in_call.set(t.config_, false);
         },
         true, "warn", 0},
        {"full screen, setting off", "warn", json::object(), [](auto& t) { t.fullscreen_ = true; }, true, "warn", 0},
        {"full screen, setting on", "warn", json::object(),
         [](auto& t) {
             t.fullscreen_ = true;
             settings::suppress_when_fullscreen.set(t.config_, true);
         },
         false, "", 0},
        {"nudges muted", "warn", json::object(), [](auto& t) { quiet::set_muted(t.config_, quiet::NUDGES, true); },
         false, "", 0},
        {"within 45 s", "warn", json::object(),
         [](auto& t) {
             nudge_cooldown::note_fired();
             (void)t;
         },
         false, "", 0},
        {"a failing check lets it through", "warn", json::object(), [](auto& t) { t.in_call_throws_ = true; }, true,
         "warn", 0},
        {"encourage under nudge", "encourage", json::object(),
         [](auto& t) { settings::default_show_as.set(t.config_, "nudge"); }, true, "warn", 0},
        {"encourage under notification", "encourage", json::object(),
         [](auto& t) { settings::default_show_as.set(t.config_, "notification"); }, true, "encourage", 0},
        {"lock 0 from the record wins", "warn", json{{"lock", 0}},
         [](auto& t) { settings::overlay_lock_seconds.set(t.config_, 30); }, true, "warn", 0},
        {"no lock key takes the setting", "warn", json::object(),
         [](auto& t) { settings::overlay_lock_seconds.set(t.config_, 30); }, true, "warn", 30},
        {"a null lock takes the setting", "warn", json{{"lock", nullptr}},
         [](auto& t) { settings::overlay_lock_seconds.set(t.config_, 12); }, true, "warn", 12},
        {"a fraction is cut", "warn", json{{"lock", 12.9}}, none, true, "warn", 12},
        {"unreadable counts as 0", "warn", json{{"lock", "soon"}}, none, true, "warn", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nudge_cooldown::reset();
        in_call_ = in_call_throws_ = fullscreen_ = false;
        config_.update([](json& t) { t["settings"] = json::object(); });
        quiet::clear_mutes(config_);
        cards_.clear();
        row.setup(*this);
        Interventions iv(ui_, inputs());
        // Asked first (as a due reminder does), the host tells the same
        // hold without stamping anything.
        if (!row.reason.contains("force")) {
            EXPECT_EQ(iv.card_held(), !row.built);
        }
        iv.show_overlay(QStringLiteral("Back to it?"), row.severity, row.reason);
        ASSERT_EQ(cards_.size(), row.built ? 1u : 0u);
        if (!row.built) continue;
        EXPECT_EQ(cards_[0].severity, row.severity_out);
        EXPECT_EQ(cards_[0].lock_seconds, json(row.lock));
        EXPECT_EQ(cards_[0].message, QStringLiteral("Back to it?"));
        EXPECT_EQ(cards_[0].snooze_minutes, 5);
        // "I meant to do this" on the card holds the drift on the monitor.
        held_.clear();
        ASSERT_TRUE(cards_[0].hold_drift);
        EXPECT_EQ(cards_[0].hold_drift("youtube.com"), 15);
        EXPECT_EQ(held_, std::vector<std::string>{"youtube.com"});
    }
}

// ------------------------------------------------------------ answers

TEST_F(InterventionsTest, DismissalKinds) {
    struct Row {
        const char* kind;
        json record;
        std::vector<int> snoozes;
        int resets;
        std::vector<std::string> closes;
    };
    const json warning{{"block_countdown", {{"key", "game"}, {"phase", "warning"}, {"is_site", false}}}};
    const std::vector<Row> rows = {
        {"snooze", json::object(), {7}, 0, {}},
        {"stop", json::object(), {}, 1, {}},
        {"ack", warning, {}, 0, {}},
        {"intent", json::object(), {}, 0, {}},
        {"fallback", json::object(), {}, 0, {}},
        {"block_close_now", warning, {}, 0, {"game"}},
        {"block_close_now", json::object(), {}, 0, {}},
    };
    settings::snooze_minutes.set(config_, 7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        snoozes_.clear();
        resets_ = 0;
        std::vector<std::string> closes;
        Interventions iv(ui_, inputs());
        iv.set_close_now([&](const std::string& key) {
            closes.push_back(key);
            return true;
        });
        iv.on_dismiss(row.record, QString::fromLatin1(row.kind));
        EXPECT_EQ(snoozes_, row.snoozes);
        EXPECT_EQ(resets_, row.resets);
        EXPECT_EQ(closes, row.closes);
    }
}

TEST_F(InterventionsTest, ARealCardsReplyIsTheWholeAnswer) {
    Inputs in = inputs();
    in.surfaces.make_card = real_nudge_card;
    Interventions iv(ui_, std::move(in));
    iv.show_overlay(QStringLiteral("Still on it?"), QStringLiteral("warn"), json{{"kind", "mission_drift"}});
    ASSERT_EQ(iv.active_overlays().size(), 1u);
    QPointer<overlay::OverlayWindow> card = iv.active_overlays()[0];
    EXPECT_GT(nudge_cooldown::seconds_since(), -1.0);
    EXPECT_LT(nudge_cooldown::seconds_since(), 5.0);
    emit card->responded(QStringLiteral("15 more minutes"), 15, QStringLiteral("needs 15"), false, {}, {}, {});
    emit card->dismissed(QStringLiteral("snooze"));
    EXPECT_EQ(snoozes_, std::vector<int>{15});
    EXPECT_EQ(resets_, 0);
    EXPECT_TRUE(iv.active_overlays().empty());
    const auto events = missions_.today_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().notes, "User reply to nudge: needs 15 (snoozed 15m)");
    EXPECT_EQ(events.back().app_name, "game");
    EXPECT_EQ(events.back().window_title, "nudge_response");
    if (card) card->close();
}

TEST_F(InterventionsTest, ReplyOfZeroResetsOnce) {
    Interventions iv(ui_, inputs());
    iv.on_response(QStringLiteral("it's for work"), 0, {}, true, {}, {}, {});
    EXPECT_TRUE(snoozes_.empty());
    EXPECT_EQ(resets_, 1);
    const auto events = missions_.today_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().notes, "User reply to nudge: it's for work (acknowledged)");
    EXPECT_EQ(events.back().classification, "probably_on_task");
}

TEST_F(InterventionsTest, TodayRuleWithoutAMissionStoresNothingButLogs) {
    Interventions iv(ui_, inputs());
    iv.on_response(QStringLiteral("youtube is research"), 5, {}, false, QStringLiteral("today"),
                   QStringLiteral("YouTube"), {});
    EXPECT_FALSE(missions_.today_mission().has_value());
    EXPECT_TRUE(learned_said_.empty());
    EXPECT_FALSE(missions_.today_events().empty());
}

TEST_F(InterventionsTest, LearnedRules) {
    today_mission();
    Interventions iv(ui_, inputs());
    // Today: stored and confirmed with Undo.
    iv.on_response(QStringLiteral("youtube is research"), 5, {}, false, QStringLiteral("Today"),
                   QStringLiteral(" YouTube "), QStringLiteral("research"));
    ASSERT_EQ(missions_.today_mission()->user_today_allowlist.size(), 1u);
    ASSERT_EQ(learned_said_.size(), 1u);
    EXPECT_EQ(learned_said_[0].text, QString::fromUtf8("\u2713 Got it.  YouTube added to today's allowed work. I won't "
                                                       "flag it again today."));
    // A short pattern is never stored.
    iv.on_response(QStringLiteral("x"), 5, {}, false, QStringLiteral("today"), QStringLiteral("yt"), {});
    EXPECT_EQ(missions_.today_mission()->user_today_allowlist.size(), 1u);
    // Permanent: today's entry, and a question; only the click writes it.
    shown_.clear();
    learned_said_.clear();
    iv.on_response(QStringLiteral("I always work on stripe"), 5, {}, true, QStringLiteral("permanent"),
                   QStringLiteral("stripe"), {});
    EXPECT_EQ(missions_.today_mission()->user_today_allowlist.size(), 2u);
    EXPECT_TRUE(profiles_.permanent_allowlist().empty());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].action, QLatin1String("Always allow"));
    EXPECT_EQ(shown_[0].secondary, QLatin1String("Undo"));
    shown_[0].on_action();
    ASSERT_EQ(profiles_.permanent_allowlist().size(), 1u);
    ASSERT_EQ(learned_said_.size(), 1u);
    EXPECT_TRUE(learned_said_[0].text.contains(QStringLiteral("Stripe added to your permanent allowed list")));
    // The Undo of the question takes today's entry back.
    shown_[0].on_secondary();
    EXPECT_EQ(missions_.today_mission()->user_today_allowlist.size(), 1u);
}

// ------------------------------------------------------ auto-enforce

TEST_F(InterventionsTest, AutoEnforceClosesAtTwentySeconds) {
    Interventions iv(ui_, inputs());
    iv.on_enforce_countdown("game", "game", "x");
    iv.on_enforce_countdown("other", "other", "x");  // one at a time
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(iv.enforce_pending());
    ASSERT_TRUE(iv.enforce_timer()->isActive());
    EXPECT_EQ(iv.enforce_timer()->interval(), 20000);
    iv.enforce_timer()->start(0);
    QTRY_VERIFY(!iv.enforce_pending());
    EXPECT_EQ(kills_, std::vector<std::string>{"game"});
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].surface, QLatin1String("say"));
    EXPECT_EQ(shown_[1].text, QStringLiteral("Closed game. Back to the mission."));
    EXPECT_EQ(shown_[1].kind, QLatin1String("warning"));
}

TEST_F(InterventionsTest, AutoEnforceReprieveMovesTheStampAndTheTimerClosesNothing) {
    Interventions iv(ui_, inputs());
    iv.on_enforce_countdown("game", "game", "x");
    ASSERT_EQ(shown_.size(), 1u);
    shown_[0].on_action();  // "Give me 2 minutes"
    ASSERT_EQ(stamps_.size(), 1u);
    EXPECT_DOUBLE_EQ(stamps_[0], clk_.now() - 300 + 120);
    iv.enforce_timer()->start(0);
    QTest::qWait(20);
    EXPECT_TRUE(kills_.empty());
    EXPECT_EQ(reprieve::spent_reason(config_, "game"), "day");
}

TEST_F(InterventionsTest, AutoEnforceWithTheDaySpentHasOneButton) {
    reprieve::record(config_, "other");
    Interventions iv(ui_, inputs());
    iv.on_enforce_countdown("game", "game", "x");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].action, QLatin1String("Close it now"));
    EXPECT_TRUE(shown_[0].secondary.isEmpty());
    EXPECT_TRUE(shown_[0].text.endsWith(QStringLiteral(" Today's extra time is used up.")));
}

TEST_F(InterventionsTest, AFailedCloseIsNotToldAsDone) {
    kill_result_ = KillResult{0, 2, 0};
    still_running_ = true;
    Interventions iv(ui_, inputs());
    iv.on_enforce_countdown("game", "game", "x");
    iv.enforce_close();
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].surface, QLatin1String("capsule"));
    EXPECT_EQ(shown_[1].text, QStringLiteral("I tried to close game, but it's still running."));
    EXPECT_EQ(shown_[1].accent, QLatin1String(FAILED_CLOSE_ACCENT));
}

TEST_F(InterventionsTest, TheDeveloperPreviewCountsDownButClosesNothing) {
    test::LogWatch log;
    Interventions iv(ui_, inputs());
    ASSERT_TRUE(iv.preview_enforce_countdown("TestApp (fake)", "orvane-dev-fake-app-xyz", "x"));
    EXPECT_TRUE(iv.enforce_dry_run());
    // While it is up, neither another preview nor a real countdown starts.
    EXPECT_FALSE(iv.preview_enforce_countdown("TestApp (fake)", "orvane-dev-fake-app-xyz", "x"));
    iv.on_enforce_countdown("game", "game", "x");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].action, QLatin1String("Give me 2 minutes"));
    EXPECT_EQ(shown_[0].secondary, QLatin1String("Close it now"));
    shown_[0].on_secondary();  // "Close it now"
    iv.enforce_timer()->start(0);
    QTest::qWait(20);
    EXPECT_TRUE(kills_.empty());
    EXPECT_FALSE(iv.enforce_pending());
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_FALSE(
        log.line_with("dev simulation: the auto-enforce countdown for TestApp (fake) ran out, nothing was closed")
            .empty());

    // A preview's reprieve counts against the day but moves no monitor stamp;
    // the next real countdown closes for real.
    ASSERT_TRUE(iv.preview_enforce_countdown("TestApp (fake)", "orvane-dev-fake-app-xyz", "x"));
    shown_.back().on_action();
    EXPECT_TRUE(stamps_.empty());
    EXPECT_EQ(reprieve::spent_reason(config_, "TestApp (fake)"), "day");
    iv.on_enforce_countdown("game", "game", "x");
    EXPECT_FALSE(iv.enforce_dry_run());
    iv.enforce_close();
    EXPECT_EQ(kills_, std::vector<std::string>{"game"});
}

// --------------------------------------------------------- self-care

TEST(Ordinals, Suffixes) {
    const std::vector<std::pair<int, const char*>> rows = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},
                                                           {4, "4th"},   {11, "11th"}, {12, "12th"},
                                                           {13, "13th"}, {21, "21st"}, {111, "111th"}};
    for (const auto& [n, want] : rows) EXPECT_EQ(ordinal(n), QLatin1String(want)) << n;
}

TEST_F(InterventionsTest, SelfCareOneCardAtATimeTalliesAndSnoozes) {
    Interventions iv(ui_, inputs());
    iv.on_self_care(QStringLiteral("water"), {});
    QPointer<self_care::SelfCareOverlay> first = iv.self_care_card();
    ASSERT_TRUE(first);
    iv.on_self_care(QStringLiteral("water"), {});
    EXPECT_EQ(iv.self_care_card(), first.data());
    EXPECT_EQ(sounds_.size(), 2u);  // the chime both times
    EXPECT_TRUE(shown_.empty());

    QTest::keyClick(first.data(), Qt::Key_Space);
    EXPECT_EQ(settings::self_care_breaks.get(config_)["count"], 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QStringLiteral("Nice, that's your 1st break today."));
    EXPECT_EQ(shown_[0].kind, QLatin1String("success"));
    QTRY_VERIFY(!iv.self_care_card());

    iv.on_self_care(QStringLiteral("posture"), {});
    QPointer<self_care::SelfCareOverlay> second = iv.self_care_card();
    ASSERT_TRUE(second);
    QTest::keyClick(second.data(), Qt::Key_S);
    auto* snooze = iv.findChild<QTimer*>(QStringLiteral("selfCareSnooze"));
    ASSERT_NE(snooze, nullptr);
    EXPECT_EQ(snooze->interval(), 300000);
    EXPECT_TRUE(snooze->isActive());
    QTRY_VERIFY(!second);
    snooze->start(0);
    QTRY_VERIFY(iv.self_care_card() != nullptr);
    EXPECT_EQ(iv.self_care_card()->kind(), QStringLiteral("posture"));
    iv.self_care_card()->later();
}

// The application stylesheet gives every widget 14 px; the card's texts keep
// their own sizes and weights under it.
TEST_F(InterventionsTest, SelfCareTextsKeepTheirSizesUnderTheAppStylesheet) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString before = app->styleSheet();
    test::shots::product_look(*app, config_);
    {
        self_care::SelfCareOverlay card(ui_, QStringLiteral("posture"));
        const std::vector<std::tuple<QLabel*, int, int>> rows = {
            {card.kicker(), 13, 800}, {card.headline(), 34, 800}, {card.support(), 16, 400}};
        for (const auto& [label, px, weight] : rows) {
            ASSERT_NE(label, nullptr);
            label->ensurePolished();
            EXPECT_EQ(label->font().pixelSize(), px) << label->text().toStdString();
            EXPECT_EQ(label->font().weight(), weight) << label->text().toStdString();
        }
    }
    app->setStyleSheet(before);
}

// A break card that finds no place on screen closes and says its headline
// as a green capsule through the handlers' ports; nobody answered it.
TEST_F(InterventionsTest, SelfCareCardThatFindsNoPlaceSaysItsHeadlineAsACapsule) {
    Interventions iv(ui_, inputs());
    int done = 0, closed = 0;
    iv.on_self_care(QStringLiteral("water"), {});
    QPointer<self_care::SelfCareOverlay> card = iv.self_care_card();
    ASSERT_TRUE(card);
    QObject::connect(card, &self_care::SelfCareOverlay::done, [&] { ++done; });
    QObject::connect(card, &self_care::SelfCareOverlay::closed, [&] { ++closed; });
    const QString headline = card->headline()->text();
    ASSERT_FALSE(headline.isEmpty());
    card->card_lost();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].surface, QLatin1String("capsule"));
    EXPECT_EQ(shown_[0].text, headline);
    EXPECT_EQ(shown_[0].accent, QLatin1String(self_care::ACCENT));
    EXPECT_EQ(shown_[0].duration, self_care::FALLBACK_CAPSULE_MS);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(closed, 1);
    QTRY_VERIFY(!card);
    EXPECT_EQ(iv.self_care_card(), nullptr);
}

TEST_F(InterventionsTest, SelfCareHeldBackInACallAndSaidAsToast) {
    in_call_ = true;
    Interventions iv(ui_, inputs());
    iv.on_self_care(QStringLiteral("water"), QStringLiteral("Drink"));
    EXPECT_EQ(iv.self_care_card(), nullptr);
    EXPECT_TRUE(shown_.empty());
    in_call_ = false;
    settings::self_care_style.set(config_, " Toast ");
    iv.on_self_care(QStringLiteral("water"), QStringLiteral("Drink"));
    EXPECT_EQ(iv.self_care_card(), nullptr);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QStringLiteral("Drink"));
    EXPECT_EQ(shown_[0].position, QLatin1String("top"));
}

TEST_F(InterventionsTest, BreakCountStartsAgainOnANewDay) {
    Interventions iv(ui_, inputs());
    EXPECT_EQ(iv.record_self_care_break(), 1);
    EXPECT_EQ(iv.record_self_care_break(), 2);
    clk_.advance(86400);
    EXPECT_EQ(iv.record_self_care_break(), 1);
}

TEST_F(InterventionsTest, AutoCompleteWaitsForOpenCardsAndAsks) {
    Inputs in = inputs();
    std::vector<std::pair<QString, QString>> asked;
    in.shell.ask_autocomplete = [&](const QString& id, const QString& title, std::function<void()>,
                                    std::function<void()>) { asked.emplace_back(id, title); };
    Interventions iv(ui_, std::move(in));
    iv.on_confirm_autocomplete(json::array({json{{"task_id", "t1"}, {"title", "  "}}, json{{"title", "no id"}}}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(QStringLiteral("t1"), QStringLiteral("(untitled)")));
}

TEST_F(InterventionsTest, AutoCompleteAnswersChangeTheStoredDay) {
    DailyMission m;
    m.main_goal = "Ship it";
    Task a, b;
    a.id = "t1";
    a.title = "Write the summary";
    b.id = "t2";
    b.title = "Send it";
    m.tasks = {a, b};
    missions_.set_mission(m);
    Inputs in = inputs();
    std::map<QString, std::pair<std::function<void()>, std::function<void()>>> answers;
    in.shell.ask_autocomplete = [&](const QString& id, const QString&, std::function<void()> yes,
                                    std::function<void()> no) { answers[id] = {std::move(yes), std::move(no)}; };
    Interventions iv(ui_, std::move(in));
    iv.on_confirm_autocomplete(json::array({json{{"task_id", "t1"}, {"title", "Write the summary"}},
                                            json{{"task_id", "t2"}, {"title", "Send it"}}}));
    ASSERT_EQ(answers.size(), 2u);
    // Meanwhile the day gains a task elsewhere; neither answer may lose it.
    missions_.update(today_str(), [](DailyMission& d) {
        Task c;
        c.id = "t3";
        c.title = "Celebrate";
        d.tasks.push_back(c);
    });
    answers[QStringLiteral("t1")].first();
    answers[QStringLiteral("t1")].first();  // a second click counts nothing more
    answers[QStringLiteral("t2")].second();
    const auto day = missions_.today_mission();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->tasks.size(), 3u);
    EXPECT_EQ(day->tasks[0].status, "completed");
    EXPECT_TRUE(day->tasks[1].no_auto_complete);
    EXPECT_NE(day->tasks[1].status, "completed");
    EXPECT_EQ(missions_.today_stats().tasks_completed, 1);
    const auto events = missions_.today_events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const ActivityEvent& e) { return e.notes == "Completed (confirmed): Write the summary"; }),
              1);
}

TEST_F(InterventionsTest, ThePillsAnswersCompleteOrOptOutTheTaskWithTheirCapsules) {
    DailyMission m;
    Task a, b;
    a.id = "t1";
    a.title = "Write <b>the</b> summary";
    b.id = "t2";
    b.title = "Send it";
    m.tasks = {a, b};
    missions_.set_mission(m);
    test::ManualPillTime time;
    Inputs in = inputs();
    in.shell.ask_autocomplete = [&time](const QString& id, const QString& title, std::function<void()> yes,
                                        std::function<void()> no) {
        autocomplete_confirm::ask(
            id, title, [yes](const QString&) { yes(); }, [no](const QString&) { no(); }, {}, &time);
    };
    Interventions iv(ui_, std::move(in));
    iv.on_confirm_autocomplete(json::array({json{{"task_id", "t1"}, {"title", a.title}},
                                            json{{"task_id", "t2"}, {"title", b.title}}}));
    using autocomplete_confirm::current_prompt;
    ASSERT_TRUE(current_prompt());
    current_prompt()->yes_button()->click();
    time.advance(autocomplete_confirm::kLeaveMs);
    ASSERT_TRUE(current_prompt());
    current_prompt()->opt_out_button()->click();
    time.advance(autocomplete_confirm::kLeaveMs);
    EXPECT_EQ(current_prompt(), nullptr);

    const auto day = missions_.today_mission();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->tasks[0].status, "completed");
    EXPECT_TRUE(day->tasks[1].no_auto_complete);
    EXPECT_NE(day->tasks[1].status, "completed");
    std::vector<QString> capsules;
    for (const Shown& s : shown_)
        if (s.surface == QStringLiteral("capsule")) capsules.push_back(s.text);
    EXPECT_EQ(capsules, (std::vector<QString>{
                            QStringLiteral("Marked done: \u201cWrite <b>the</b> summary\u201d  \u2713"),
                            QStringLiteral("Got it, I won't offer to auto-complete that one again.")}));
}

}  // namespace
}  // namespace orvane::gui::interventions
