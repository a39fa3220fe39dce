// The usage counts as the assembled program sends them: the start-up's slot
// holds the real ping (as main fills it), the fake backend receives.  With
// the switch off nothing leaves; with it on, the moments already counted on
// main (the start, a new mission, a companion message, the automatic
// enforcement countdown and its close, the window's own) each arrive as one
// event.  The window's sound previews are live.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <memory>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "core/telemetry.h"
#include "data/apply_mission.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/fake_backend.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/sounds/sounds.h"
#include "oslayer/fake/fake_os.h"
#include "chat_wiring.h"
#include "outreach_wiring.h"

namespace orvane {
namespace {

// A bare frame with the program's outreach over main's usage events.
class OutreachFrame : public test::BareFrame {
public:
    explicit OutreachFrame(const UsageTrack& track) : program_(track) {}
    gui::dashboard::Outreach& outreach() override { return program_; }

private:
    app::ProgramOutreach program_;
};

class UsageEvents : public ::testing::Test {
protected:
    UsageEvents() {
        settings::zuveve_backend_url.set(config_, backend_.base_url());
    }
    ~UsageEvents() override {
        QCoreApplication::processEvents();
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& r : backend_.requests("POST /v1/usage")) {
            const json body = r.json_body();
            EXPECT_EQ(get_str(body, "install_id"), settings::usage_install_id.get(config_));
            if (body.contains("events") && body["events"].is_array() && body["events"].size() == 1)
                out.push_back(body["events"][0].get<std::string>());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::unique_ptr<gui::dashboard::Dashboard> window() {
        return std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), frame_, &config_, false,
                                                           gui::dashboard::WindowStores{},
                                                           orvane::test::placeholder_pages());
    }

    os::fake::ScopedFakePlatform platform_;
    // As main hands the program its usage events.
    const UsageTrack track_ = telemetry::track;
    OutreachFrame frame_{track_};
    test::FakeBackend backend_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
};

TEST_F(UsageEvents, WithTheSwitchOffNothingLeavesAndNoIdIsMade) {
    auto w = window();
    w->toggle_teleprompter();
    app::usage_counter(&config_, track_)("auto_enforce_countdown");
    track_("app_open", &config_);
    QThread::msleep(300);
    EXPECT_EQ(backend_.count("POST /v1/usage"), 0);
    EXPECT_EQ(settings::usage_install_id.get(config_), "");
}

TEST_F(UsageEvents, WithTheSwitchOnTheCountedMomentsReachTheBackend) {
    settings::usage_analytics_opt_in.set(config_, true);
    // The start's own event.
    track_("app_open", &config_);
    // A new mission for today.
    MissionStore missions(dir_.file("data/missions.json"));
    MissionApply apply;
    apply.payload = json{{"main_goal", "Ship the release"}};
    apply_new_mission(missions, &config_, apply, app::usage_counter(&config_, track_));
    // A message to the companion.
    gui::theme::motion::set_reduce_motion(true);
    gui::chat::ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return QRect(0, 0, 1600, 1000); });
    ai::ConversationStore conversation(dir_.file("conversation.json"));
    auto engine = std::make_shared<test::ScriptedEngine>();
    {
        // As the start-up makes the window.
        orvane::test::FakeUiPorts chat_ui;
        const auto chat = app::make_chat_widget(chat_ui, config_, &conversation, nullptr, nullptr, nullptr, nullptr, track_, {});
        ASSERT_TRUE(chat);
        chat->set_ai(engine);
        chat->send_text(QStringLiteral("hello"));
        ASSERT_TRUE(engine->wait_for_calls(1));
    }
    gui::chat::ChatWidget::install_screen_choice({});
    gui::theme::motion::set_reduce_motion(false);
    // The automatic enforcement countdown, as the start wires it, and its close.
    gui::interventions::Inputs in;
    in.config = &config_;
    in.missions = &missions;
    in.shell.track_usage = app::usage_counter(&config_, track_);
    in.monitor.kill_app = [](const std::string&) { return KillResult{1, 0, 0}; };
    in.monitor.still_running = [](const std::string&) { return false; };
    test::FakeUiPorts ui;
    gui::interventions::Interventions interventions(ui, std::move(in));
    interventions.on_enforce_countdown(QStringLiteral("game.exe"), QString(), QStringLiteral("Closing game.exe"));
    interventions.enforce_close();
    // The window's own (the Today page's and the teleprompter's way).
    auto w = window();
    w->frame().outreach().track_usage(*w, QStringLiteral(" Task_Completed "));

    ASSERT_TRUE(backend_.wait_for("POST /v1/usage", 6));
    QThread::msleep(200);
    EXPECT_EQ(events(), (std::vector<std::string>{"app_open", "auto_enforce_countdown", "auto_enforce_killed",
                                                  "companion_chat", "mission_set", "task_completed"}));
    for (const auto& r : backend_.requests("POST /v1/usage")) EXPECT_FALSE(r.has_header("authorization"));
}

class RecordingPlayer : public gui::theme::sounds::Player {
public:
    explicit RecordingPlayer(std::vector<std::string>* played, std::string file)
        : played_(played), file_(std::move(file)) {}
    void play() override { played_->push_back(file_); }
    void stop() override {}

private:
    std::vector<std::string>* played_;
    std::string file_;
};

TEST_F(UsageEvents, TheSoundPreviewsOfTheCompanionCategoryPlayWithSoundsOff) {
    std::vector<std::string> played;
    gui::theme::sounds::set_player_factory(
        [&played](const std::string& file, double) { return std::make_unique<RecordingPlayer>(&played, file); });
    settings::sounds_enabled.set(config_, false);
    auto w = window();
    auto* companion = w->companion_settings();
    ASSERT_TRUE(companion);
    const auto& c = companion->controls();
    for (const auto& b : c.previews) {
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        b->click();
    }
    gui::theme::sounds::set_player_factory({});
    ASSERT_EQ(played.size(), 4u);
    EXPECT_NE(played[0].find("mission_complete.wav"), std::string::npos);
    EXPECT_NE(played[1].find("reminder_bell.wav"), std::string::npos);
    EXPECT_NE(played[2].find("subtle_chime.wav"), std::string::npos);
    EXPECT_NE(played[3].find("notification_ping.wav"), std::string::npos);
}

}  // namespace
}  // namespace orvane
