// A drift warning from the monitor's tick through the real engine: with a
// personal key the card carries the model's sentence, asked with a boxed
// screenshot of the judged window; without one, the fixed sentence.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ai/ai_engine.h"
#include "ai/usage_ledger.h"
#include "core/config_manager.h"
#include "fakes/fake_messages_server.h"
#include "monitor/monitor_fixture.h"
#include "monitor/quieting.h"
#include "monitor/steps/drift.h"
#include "monitor/steps/program_steps.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

// Installed before the monitor's rig and removed after it.
struct FakeScreen {
    os::fake::ScopedFakePlatform fp;
    FakeScreen() {
        // The browser window in front is the presence's window 77.
        os::fake::FakeStackWindow browser;
        browser.handle = 77;
        browser.rect = os::ScreenRect{0, 0, 1200, 900};
        browser.title = "Cat videos";
        browser.pid = 300;
        os::fake::FakeStackWindow editor;
        editor.handle = 78;
        editor.rect = os::ScreenRect{900, 0, 1600, 900};
        editor.title = "report.odt";
        editor.pid = 301;
        fp.fake.window_stack.set_windows({browser, editor});
        fp.fake.window_stack.set_foreground(77);
        fp.fake.window_stack.set_process(300, "chrome.exe");
        fp.fake.window_stack.set_process(301, "writer");
        fp.fake.screen_grabber.set_monitors({{0, 0, 1600, 900}, {0, 0, 1600, 900}});
    }
};

struct DriftRig : FakeScreen, test::MonitorRig {
    test::FakeMessagesServer fake;
    std::shared_ptr<ai::AIEngine> engine;
    monitor_steps::ProgramSteps program;
    std::unique_ptr<QSignalSpy> overlays;

    explicit DriftRig(const std::string& key) {
        quiet::reset_gate_memory();
        config.set({"auth_mode"}, "byok");
        config.set_api_key(key);
        ai::EngineOptions o;
        o.vendor_base_url = fake.base_url();
        o.hosted_token = [] { return std::string(); };
        engine = std::make_shared<ai::AIEngine>(config, o);
        enforcer->kill_result = {};
        open_missions();
        DailyMission d;
        d.main_goal = "Ship the report";
        missions->set_mission(d);
        build(engine);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        program.drift->hooks().classify = [this](const json&, const json&) { return next; };
        overlays = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
    }
    ClassificationResult next = ClassificationResult::make(states::ON_TASK, 0.9, "editor");

    void judge(const std::string& state) {
        next = ClassificationResult::make(state, 0.8, "looks like entertainment");
        presence->show("chrome.exe", "Cat videos");
        clock.advance(10);
        monitor->tick();
    }
    // The message of the one nudge card raised, or "" when none was.
    std::string drift() {
        judge(states::ON_TASK);
        judge(states::DISTRACTED);
        return overlays->count() == 1 ? overlays->last().at(0).toString().toStdString() : std::string();
    }
};

TEST(DriftThroughTheEngine, WithAKeyTheModelWritesTheNudge) {
    DriftRig rig("sk-personal-key");
    test::FakeMessagesServer::Reply r;
    r.body = test::FakeMessagesServer::message("Cat videos again?  The report is one window over.");
    rig.fake.push(r);
    EXPECT_EQ(rig.drift(), "Cat videos again? The report is one window over.");
    ASSERT_EQ(rig.fake.count(), 1u);
    const json content = rig.fake.requests()[0].json_body()["messages"][0]["content"];
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0]["type"], "image");
    const std::string prompt = content[1]["text"];
    EXPECT_NE(prompt.find("A screenshot is attached."), std::string::npos);
    EXPECT_NE(prompt.find("In the screenshot that window is drawn with a bright green box"), std::string::npos);
    EXPECT_NE(prompt.find("Today's mission: Ship the report"), std::string::npos);
    EXPECT_NE(prompt.find("MY OWN READ OF IT: I called it 'distracted'"), std::string::npos);
    EXPECT_EQ(rig.fp.fake.screen_grabber.grabs(), 1);

    // The screenshot gate closed: the same nudge, asked without a picture.
    DriftRig closed("sk-personal-key");
    closed.config.set({"settings", "cloud_screenshot_analysis_enabled"}, false);
    closed.fake.push(r);
    EXPECT_EQ(closed.drift(), "Cat videos again? The report is one window over.");
    ASSERT_EQ(closed.fake.count(), 1u);
    EXPECT_EQ(closed.fake.requests()[0].json_body()["messages"][0]["content"].size(), 1u);
}

TEST(DriftThroughTheEngine, WithoutAKeyTheFixedSentence) {
    DriftRig rig("");
    const std::string app = rig.engine->fallback_message({{"app", "chrome.exe"}}, "warn");
    EXPECT_EQ(rig.drift(), app);
    EXPECT_EQ(app.rfind("You've been on ", 0), 0u);
    EXPECT_EQ(app.find("chrome.exe"), std::string::npos);  // the display name, not the process
    EXPECT_EQ(rig.fake.count(), 0u);
    EXPECT_EQ(rig.fp.fake.screen_grabber.grabs(), 0);
}

// An unclear tick asks the router's chain for a screen reading: the cloud
// provider hands it to the engine, whose verdict from the fake decides the
// tick.  The same window within the cache's life asks nothing more.
TEST(DriftThroughTheEngine, AnUnclearTickIsReadFromTheScreen) {
    DriftRig rig("sk-personal-key");
    test::FakeMessagesServer::Reply r;
    r.body = test::FakeMessagesServer::message(
        R"({"state": "distracted", "confidence": 0.9, "reason": "Cat videos", "doing": "Watching cat videos"})");
    rig.fake.push(r);
    rig.next = ClassificationResult::make(states::UNCLEAR, 0.4, "a browser", /*needs_ai_followup=*/true);
    rig.presence->show("chrome.exe", "Cat videos");
    rig.clock.advance(10);
    rig.monitor->tick();
    ASSERT_GE(rig.fake.count(), 1u);
    const json first = rig.fake.requests()[0].json_body();
    EXPECT_EQ(first["max_tokens"], 350);
    EXPECT_NE(first["messages"][0]["content"][1]["text"].get<std::string>().find("The user's mission today: Ship the report"),
              std::string::npos);
    EXPECT_GT(rig.missions->today_stats().distracted_minutes, 0.0);
    auto vision_requests = [&] {
        int n = 0;
        for (const auto& got : rig.fake.requests()) n += got.json_body()["max_tokens"] == 350;
        return n;
    };
    EXPECT_EQ(vision_requests(), 1);
    rig.clock.advance(100);
    rig.monitor->tick();
    EXPECT_EQ(vision_requests(), 1);
    EXPECT_EQ(rig.engine->vision_cache_stats()["hits"], 1);
}

}  // namespace
