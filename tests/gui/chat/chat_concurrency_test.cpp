// Four companion turns at once on the one scripted engine (the floating
// window, the Companion tab's worker, the nudge card's chat and a check-in)
// while the GUI thread keeps writing settings: each turn reads only its own
// copy of the configuration.  Run under ThreadSanitizer with
// `scripts/test --tsan -R ChatConcurrency`.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/config_manager.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion/chat_workers.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/nudges/overlay/nudge_chat.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

TEST(ChatConcurrency, FourTurnsAtOnceWhileSettingsChange) {
    os::fake::ScopedFakePlatform fp;
    theme::motion::set_reduce_motion(true);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    auto engine = std::make_shared<test::ScriptedEngine>();
    engine->answer("analyze", json{{"check_in", true}, {"message", "How is it going?"}});
    engine->hold();

    orvane::test::FakeUiPorts chat_ui;
    ChatWidget window(chat_ui, config);
    window.set_ai(engine);
    window.send_text(QStringLiteral("hi"));

    companion::ChatTurn turn;
    turn.engine = engine;
    turn.history = json::array({json{{"role", "user"}, {"content", "plan my afternoon"}}});
    turn.config = companion::ChatTurn::config_copy(&config);
    QPointer<companion::AssistantWorker> tab = new companion::AssistantWorker(std::move(turn));
    json tab_result;
    QObject::connect(tab.data(), &companion::AssistantWorker::result_ready, &window,
                     [&](const json& r) { tab_result = r; });
    companion::start_worker(tab);

    overlay::CardInputs in;
    in.message = QStringLiteral("Twenty minutes of Steam so far.");
    in.severity = QStringLiteral("warn");
    in.read_reply = [](const json&) { return std::optional<json>(); };
    in.config = &config;
    auto* card = new overlay::OverlayWindow(chat_ui, in);
    card->show();
    overlay::NudgeChat* nudge = overlay::NudgeChat::enter(card, engine);
    ASSERT_NE(nudge, nullptr);
    nudge->field()->setText(QStringLiteral("it's research"));
    nudge->send();

    QString checkin;
    auto* check = new companion::AnalyzeWorker(engine, json{{"app", "Steam"}});
    QObject::connect(check, &companion::AnalyzeWorker::should_checkin, &window,
                     [&](const QString& m, const json&) { checkin = m; });
    companion::start_worker(check);

    ASSERT_TRUE(engine->wait_for_calls(4));
    engine->release();
    int flips = 0;
    while (daily_mission::live_workers() > 0 && flips < 2000) {
        config.set({"settings", "theme"}, flips % 2 ? "light" : "dark");
        config.set({"chat_widget", "mode"}, flips % 2 ? "sidebar" : "floating");
        ++flips;
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(daily_mission::live_workers(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.transcript().back(), QStringLiteral("assistant: ok"));
    EXPECT_EQ(tab_result, json({{"summary", "ok"}, {"changes", json::array()}}));
    QTRY_VERIFY(!nudge->busy());
    EXPECT_EQ(nudge->transcript().back(), QStringLiteral("assistant: ok"));
    EXPECT_EQ(checkin, QStringLiteral("How is it going?"));
    delete card;
    theme::motion::set_reduce_motion(false);
}

}  // namespace
}  // namespace orvane::gui::chat
