// The companion speaking first, offscreen on the scripted engine: the
// companion's days and hours as one table on a manual clock, no screen
// check beside a chat turn or an earlier check (the engine's own count of
// calls), what a check-in draws and stores with and without a conversation
// store and offered changes (always a card, whatever the action mode), and
// an engine that cannot serve.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

struct CheckInTest : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();

    CheckInTest() {
        theme::motion::set_reduce_motion(true);
        ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return QRect(0, 0, 1600, 1000); });
    }
    ~CheckInTest() override {
        engine->release();
        QTRY_COMPARE_WITH_TIMEOUT(daily_mission::live_workers(), 0, 10000);
        ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
    }
    std::size_t calls_of(const std::string& op) const {
        std::size_t n = 0;
        for (const auto& c : engine->calls()) n += c.op == op;
        return n;
    }
    static int cards_in(const ChatWidget& w) {
        return static_cast<int>(w.findChildren<QFrame*>(QStringLiteral("changeProposalCard")).size());
    }
};

TEST_F(CheckInTest, TheCompanionsDaysAndHours) {
    struct Case {
        const char* name;
        json block;  // chat_widget keys set; the rest missing
        int weekday;  // Monday 0
        int h, m;
        bool inside;
    };
    const json night{{"start_time", "22:00"}, {"end_time", "06:00"}};
    const Case cases[] = {
        {"night hours before midnight", night, 2, 23, 30, true},
        {"night hours in their last minute", night, 2, 5, 59, true},
        {"night hours at noon", night, 2, 12, 0, false},
        {"no keys: 09:00 is inside", json::object(), 0, 9, 0, true},
        {"no keys: 21:00 is inside", json::object(), 6, 21, 0, true},
        {"no keys: 08:59 is outside", json::object(), 3, 8, 59, false},
        {"no keys: 21:01 is outside", json::object(), 3, 21, 1, false},
        {"an empty day list: Monday", json{{"days", json::array()}}, 0, 12, 0, false},
        {"an empty day list: Sunday", json{{"days", json::array()}}, 6, 12, 0, false},
        {"named days: listed", json{{"days", {"monday", "Wed "}}}, 2, 12, 0, true},
        {"named days: not listed", json{{"days", {"monday", "wednesday"}}}, 1, 12, 0, false},
        {"numbered days: 0 is Monday", json{{"days", {0}}}, 0, 12, 0, true},
        {"numbered days: 6 is Sunday", json{{"days", {6}}}, 5, 12, 0, false},
        {"names and numbers together", json{{"days", {"tue", 4}}}, 4, 12, 0, true},
        {"a clock that cannot be read counts as inside", json{{"start_time", "25:99"}}, 2, 3, 0, true},
        {"blanks around the times", json{{"start_time", " 10:00 "}, {"end_time", "11:00"}}, 2, 9, 59, false},
    };
    ManualClock clock;
    ScopedClock use(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.set({"chat_widget"}, c.block);
        // 2026-03-23 is a Monday.
        clock.set_local(QDateTime(QDate(2026, 3, 23).addDays(c.weekday), QTime(c.h, c.m)));
        ChatWidget w(chat_ui, config);
        EXPECT_EQ(w.is_within_active_window(), c.inside);
    }
}

TEST_F(CheckInTest, NoScreenCheckBesideAChatTurnOrAnEarlierCheck) {
    ChatWidget w(chat_ui, config);
    w.set_ai(engine);
    engine->hold();
    w.send_text(QStringLiteral("hi"));
    ASSERT_TRUE(engine->wait_for_calls(1));
    w.consider_check_in(json{{"app", "Steam"}});
    EXPECT_EQ(w.context(), json({{"app", "Steam"}})) << "the context is kept even when no check starts";
    engine->release();
    QTRY_VERIFY(!w.busy());
    EXPECT_EQ(calls_of("analyze"), 0u);

    engine->hold();
    w.consider_check_in(json{{"app", "Steam"}});
    ASSERT_TRUE(engine->wait_for_calls(2));
    EXPECT_TRUE(w.check_in_running());
    w.consider_check_in(json{{"app", "Steam"}});
    w.consider_check_in(json{{"app", "Figma"}});
    engine->release();
    QTRY_VERIFY(!w.check_in_running());
    EXPECT_EQ(calls_of("analyze"), 1u);
    EXPECT_EQ(engine->calls().back().chat_context, json({{"app", "Steam"}}));

    // Once it has ended, the next one starts.
    w.consider_check_in(json{{"app", "Figma"}});
    QTRY_VERIFY(!w.check_in_running());
    EXPECT_EQ(calls_of("analyze"), 2u);
}

TEST_F(CheckInTest, AnEngineThatCannotServeStartsNoCheck) {
    ChatWidget w(chat_ui, config);
    w.consider_check_in(json{{"app", "Steam"}});  // no engine at all
    w.set_ai(engine);
    engine->set_can_serve(false);
    w.consider_check_in(json{{"app", "Steam"}});
    EXPECT_FALSE(w.check_in_running());
    QTest::qWait(50);
    EXPECT_EQ(calls_of("analyze"), 0u);
    EXPECT_TRUE(w.transcript().isEmpty());
}

TEST_F(CheckInTest, WhatACheckInDrawsAndStores) {
    const json block = json::array({{{"action", "add_blocked_app"}, {"value", "steam"}}});
    struct Case {
        const char* name;
        bool store;
        json changes;
        int stored;  // assistant messages in the store afterwards
        int cards;
    };
    const Case cases[] = {
        {"a store and an offer: stored once, drawn once with its card", true, block, 1, 1},
        {"a store and no offer: stored once, drawn by the store", true, json::array(), 1, 0},
        {"no store: drawn, its offer on a card", false, block, 0, 1},
        {"no store and no offer: drawn", false, json::array(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.set({"settings", "ai_action_mode"}, "auto");
        ai::ConversationStore store(dir.file(std::string("conversation-") + (c.store ? "a" : "b") +
                                             std::to_string(c.changes.size()) + ".json"));
        ChatWidget w(chat_ui, config, c.store ? &store : nullptr);
        QSignalSpy applied(&w, &ChatWidget::config_changed);
        w.set_ai(engine);
        engine->answer("analyze", json{{"check_in", true}, {"message", "Steam again?"}, {"changes", c.changes}});
        w.consider_check_in(json{{"app", "steam"}});
        QTRY_VERIFY(!w.check_in_running());
        QTRY_COMPARE(w.transcript(), QStringList{QStringLiteral("assistant: Steam again?")});
        EXPECT_TRUE(w.isVisible()) << "the window shows itself to speak";
        int stored = 0;
        for (const json& m : store.all()) stored += m.value("role", "") == "assistant";
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(cards_in(w), c.cards);
        EXPECT_EQ(applied.count(), 0) << "auto mode applies nothing a check-in offers";
        if (c.cards) {
            auto* apply = w.findChild<QFrame*>(QStringLiteral("changeProposalCard"))
                              ->findChild<QPushButton*>(QStringLiteral("applyButton"));
            apply->click();
            ASSERT_EQ(applied.count(), 1);
            EXPECT_EQ(applied[0][0].value<json>(), block);
        }
    }
}

TEST_F(CheckInTest, SilenceLeavesNoTrace) {
    ai::ConversationStore store(dir.file("conversation.json"));
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    engine->answer("analyze", json{{"check_in", true}, {"message", ""}});
    engine->answer("analyze", json{{"check_in", false}, {"message", "not said"}});
    engine->fail("analyze", "the model is gone");
    for (int i = 0; i < 3; ++i) {
        w.consider_check_in(json::object());
        QTRY_VERIFY(!w.check_in_running());
    }
    EXPECT_EQ(calls_of("analyze"), 3u);
    EXPECT_TRUE(w.transcript().isEmpty());
    EXPECT_TRUE(store.all().empty());
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace orvane::gui::chat
