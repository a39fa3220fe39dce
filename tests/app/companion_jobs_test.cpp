// The companion's check-ins and end-of-day reflection on a manual clock:
// the fixed line with and without an application, hours past midnight, a
// private window in front, the smart path's hand-over, and a reflection
// posted once a day (not on an inactive day, not while paused, an empty
// answer retried at the next check, one generation at a time); and one
// firing through the program's own wiring to a check-in card drawn in the
// chat window on the scripted engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QTest>

#include "ai/ai_state.h"
#include "companion_jobs.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/theme/motion.h"
#include "jobs_wiring.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

struct CompanionRig {
    ManualClock clock;
    ScopedClock use{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    JobWorkers workers;
    std::vector<std::function<void()>> held;
    bool hold = false;
    bool sensitive = false;
    std::optional<std::string> app = std::string("code.exe");
    std::vector<std::optional<std::string>> answers;  // the engine's answers in turn
    int asked = 0;
    std::vector<std::string> events;
    std::vector<json> considered;
    std::unique_ptr<CompanionJobs> jobs;

    CompanionRig()
        : workers([this](const std::string&, std::function<void()> work) {
              if (hold) held.push_back(std::move(work));
              else work();
          }) {
        settings::chat_widget_checkins_enabled.set(config, true);
        settings::smart_checkins.set(config, false);
        CompanionServices s;
        s.config = &config;
        s.sensitive_in_front = [this] { return sensitive; };
        s.current_app = [this] { return app; };
        s.app_timers = [] { return std::map<std::string, double>{{"code.exe", 754.0}}; };
        s.running_apps = [] { return std::vector<std::string>{"slack.exe", "code.exe"}; };
        s.today_mission = [] {
            return json{{"main_goal", "Ship it"},
                        {"tasks", json::array({{{"status", "completed"}}, {{"status", "pending"}}})}};
        };
        s.update_context = [this](const json&) { events.push_back("context"); };
        s.consider_check_in = [this](const json& ctx) { considered.push_back(ctx); };
        s.show_chat = [this] { events.push_back("show"); };
        s.add_companion_bubble = [this](const QString& text) { events.push_back("bubble: " + text.toStdString()); };
        s.reflection_message = [this]() -> std::optional<std::string> {
            const auto a = asked < static_cast<int>(answers.size()) ? answers[asked] : std::nullopt;
            ++asked;
            return a;
        };
        s.add_assistant_message = [this](const std::string& text) { events.push_back("posted: " + text); };
        s.run_on_main = [](std::function<void()> fn) { fn(); };
        jobs = std::make_unique<CompanionJobs>(std::move(s), workers);
    }
    void at(int h, int m, QDate day = QDate(2026, 3, 25)) {  // a Wednesday
        clock.set_local(QDateTime(day, QTime(h, m)));
    }
};

TEST(CompanionCheckIn, TheFixedLine) {
    CompanionRig rig;
    rig.at(10, 0);
    EXPECT_EQ(rig.jobs->do_check_in(), "Hey! Quick check-in - you've been on code.exe for 13 min. How's it going?");
    EXPECT_EQ(rig.events, (std::vector<std::string>{
                              "context", "show",
                              "bubble: Hey! Quick check-in - you've been on code.exe for 13 min. How's it going?"}));
    rig.app.reset();
    EXPECT_EQ(rig.jobs->do_check_in(), "Hey! Quick check-in - how's your focus going?");
}

TEST(CompanionCheckIn, HoursDaysAndPrivateWindows) {
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        json days;
        int h, m;
        bool sensitive;
        bool fires;
    };
    const Case cases[] = {
        {"night hours, before midnight", "22:00", "02:00", nullptr, 23, 30, false, true},
        {"night hours, after midnight", "22:00", "02:00", nullptr, 1, 30, false, true},
        {"night hours, past their end", "22:00", "02:00", nullptr, 3, 0, false, false},
        {"day hours, last minute", "09:00", "21:00", nullptr, 21, 0, false, true},
        {"day hours, after", "09:00", "21:00", nullptr, 21, 1, false, false},
        {"not an active day", "09:00", "21:00", json::array({"mon", "tue"}), 10, 0, false, false},
        {"an active day by number", "09:00", "21:00", json::array({2}), 10, 0, false, true},
        {"a private window in front", "09:00", "21:00", nullptr, 10, 0, true, false},
    };
    for (const Case& c : cases) {
        CompanionRig rig;
        settings::chat_widget_start_time.set(rig.config, c.start);
        settings::chat_widget_end_time.set(rig.config, c.end);
        if (!c.days.is_null()) settings::chat_widget_days.set(rig.config, c.days);
        rig.sensitive = c.sensitive;
        rig.at(c.h, c.m);
        EXPECT_EQ(!rig.jobs->do_check_in().isEmpty(), c.fires) << c.name;
    }
}

TEST(CompanionCheckIn, SmartHandsTheContextToTheChat) {
    CompanionRig rig;
    settings::smart_checkins.set(rig.config, true);
    rig.at(10, 0);
    EXPECT_TRUE(rig.jobs->do_check_in().isEmpty());
    ASSERT_EQ(rig.considered.size(), 1u);
    const json& ctx = rig.considered[0];
    EXPECT_EQ(ctx["app"], "code.exe");
    EXPECT_EQ(ctx["window_title"], "");
    EXPECT_NEAR(ctx["time_spent_minutes"].get<double>(), 754.0 / 60.0, 1e-9);
    EXPECT_EQ(ctx["running_apps"], json::array({"code.exe", "slack.exe"}));
    EXPECT_EQ(ctx["main_goal"], "Ship it");
    EXPECT_EQ(ctx["tasks_done"], 1);
    EXPECT_EQ(ctx["tasks_total"], 2);
    EXPECT_FALSE(ctx.contains("proposal_prefs"));
    EXPECT_EQ(rig.events, std::vector<std::string>{"context"}) << "no fixed line with smart check-ins";
    // Check-ins switched off: nothing at all.
    rig.events.clear();
    settings::chat_widget_checkins_enabled.set(rig.config, false);
    rig.jobs->do_check_in();
    EXPECT_TRUE(rig.events.empty());
}

TEST(DailyReflection, PostedOnceADay) {
    CompanionRig rig;
    rig.answers = {std::string("Good work today.")};
    rig.at(20, 59);
    EXPECT_FALSE(rig.jobs->check_daily_reflection()) << "before its minute";
    rig.at(21, 5);
    EXPECT_TRUE(rig.jobs->check_daily_reflection());
    EXPECT_EQ(rig.events, (std::vector<std::string>{"posted: Good work today.", "show"}));
    EXPECT_EQ(settings::last_daily_reflection_date.get(rig.config), "2026-03-25");
    rig.at(21, 10);
    EXPECT_FALSE(rig.jobs->check_daily_reflection()) << "twice on one day";
    EXPECT_EQ(rig.asked, 1);
}

TEST(DailyReflection, HeldBackAndRetried) {
    {
        CompanionRig rig;
        settings::chat_widget_days.set(rig.config, json::array({"saturday", "sunday"}));
        rig.at(21, 0);
        EXPECT_FALSE(rig.jobs->check_daily_reflection()) << "not an active day";
    }
    {
        CompanionRig rig;
        rig.at(21, 0);
        settings::pause_until.set(rig.config, rig.clock.now() + 600);
        EXPECT_FALSE(rig.jobs->check_daily_reflection()) << "while paused";
        EXPECT_EQ(rig.asked, 0);
    }
    {
        CompanionRig rig;
        rig.answers = {std::nullopt, std::string("  "), std::string("Rest well.")};
        for (int minute : {0, 5, 10}) {
            rig.at(21, minute);
            rig.jobs->check_daily_reflection();
        }
        EXPECT_EQ(rig.asked, 3) << "an empty answer is not stamped, the next check asks again";
        EXPECT_EQ(rig.events, (std::vector<std::string>{"posted: Rest well.", "show"}));
    }
    {
        CompanionRig rig;
        rig.hold = true;
        rig.answers = {std::string("One.")};
        rig.at(21, 0);
        EXPECT_TRUE(rig.jobs->check_daily_reflection());
        rig.at(21, 5);
        EXPECT_FALSE(rig.jobs->check_daily_reflection()) << "a second generation while the first still works";
        ASSERT_EQ(rig.held.size(), 1u);
        rig.held[0]();
        EXPECT_EQ(rig.events, (std::vector<std::string>{"posted: One.", "show"}));
    }
}

TEST(CompanionCheckIn, AFiringReachesTheChatWindowsCard) {
    os::fake::ScopedFakePlatform fp;
    gui::theme::motion::set_reduce_motion(true);
    gui::chat::ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return QRect(0, 0, 1600, 1000); });
    ManualClock clock;
    ScopedClock use(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 25), QTime(10, 0)));
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    settings::chat_widget_checkins_enabled.set(config, true);
    settings::smart_checkins.set(config, true);
    {
        auto engine = std::make_shared<test::ScriptedEngine>();
        engine->answer("analyze", json{{"check_in", true},
                                       {"message", "Steam has had an hour."},
                                       {"changes", json::array({{{"action", "add_blocked_app"}, {"value", "steam"}}})}});
        orvane::test::FakeUiPorts chat_ui;
        gui::chat::ChatWidget chat(chat_ui, config);
        chat.set_ai(engine);
        JobWorkers workers;
        JobParts parts;
        parts.config = &config;
        parts.chat = &chat;
        auto jobs = make_companion_jobs(parts, workers, nullptr);
        jobs->do_check_in();
        QTRY_VERIFY(!chat.findChildren<QFrame*>(QStringLiteral("changeProposalCard")).isEmpty());
        EXPECT_EQ(chat.transcript(), QStringList{QStringLiteral("assistant: Steam has had an hour.")});
        ASSERT_EQ(engine->calls().size(), 1u);
        EXPECT_EQ(engine->calls()[0].op, "analyze");
        EXPECT_EQ(engine->calls()[0].chat_context, chat.context()) << "the window kept the context it judged";
        QTRY_COMPARE(gui::daily_mission::live_workers(), 0);
    }
    gui::chat::ChatWidget::install_screen_choice({});
    gui::theme::motion::set_reduce_motion(false);
}

}  // namespace
}  // namespace orvane::app
