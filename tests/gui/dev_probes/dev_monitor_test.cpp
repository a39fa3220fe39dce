// The monitor readouts over scripted sources: the toasts' words, the sent
// screenshot's caption, away mode, the work-machine verdict with a failing
// question, the runtime flags, and the agent-access self-test against the
// real server on a free port from its own thread.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "agent/mcp_server.h"
#include "ai/net_state.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "dev_outlets_rig.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/dev_monitor.h"
#include "monitor/day_state.h"
#include "monitor/presence.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;

TEST(DevMonitorWords, TheToastsSayWhatTheMonitorHolds) {
    drift_holds::BusyStatus busy{true, "cargo build", 42};
    drift_holds::ImmersionStatus off;
    off.enabled = false;
    drift_holds::ImmersionStatus playing;
    playing.immersive = true;
    playing.app = "game.exe";
    playing.pending = true;
    playing.held_for_s = 12.34;
    drift_holds::ImmersionStatus paused = playing;
    paused.at_break = true;
    paused.idle_seconds = 7.0;
    drift_holds::ImmersionStatus desk;
    struct Case {
        QString got;
        QString want;
    };
    const Case cases[] = {
        {busy_text(busy), QStringLiteral("Busy-wait ON \u2014 cargo build (~42s left)")},
        {busy_text(std::nullopt), QStringLiteral("Busy-wait OFF \u2014 no build/download detected right now.")},
        {busy_text(drift_holds::BusyStatus{}),
         QStringLiteral("Busy-wait OFF \u2014 no build/download detected right now.")},
        {immersion_text(std::nullopt), QStringLiteral("Immersion-aware nudging is OFF in Settings.")},
        {immersion_text(off), QStringLiteral("Immersion-aware nudging is OFF in Settings.")},
        {immersion_text(playing),
         QStringLiteral("In a game (game.exe) \u2014 holding pop-ups for a break.  Owed nudge held 12.3s.")},
        {immersion_text(paused),
         QStringLiteral("In a game (game.exe) but AT A BREAK (idle 7.0s) \u2014 good moment to pop in.")},
        {immersion_text(desk), QStringLiteral("Not in a game (?) \u2014 pop-ups flow normally.")},
        {goal_words_text({}),
         QStringLiteral("No goal focus words yet. Add a goal, or a step to one, on the Calendar.")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DevMonitorWords, TheCaptionCountsHiddenWindowsAndRoundsTheSizeUpToOneKilobyte) {
    EXPECT_TRUE(sent_screenshot_caption(0, 10, 10, 1)
                    .startsWith("No private window was showing on this monitor, so nothing was hidden.\n"));
    EXPECT_TRUE(sent_screenshot_caption(-2, 10, 10, 1).startsWith("No private window was showing"));
    EXPECT_TRUE(
        sent_screenshot_caption(1, 10, 10, 1).startsWith("1 private window was hidden. It is the black area below.\n"));
    EXPECT_TRUE(sent_screenshot_caption(3, 10, 10, 1)
                    .startsWith("3 private windows were hidden. They are the black areas below.\n"));
    EXPECT_EQ(size_kb_of(300), 1);
    EXPECT_EQ(size_kb_of(0), 1);
    EXPECT_EQ(size_kb_of(1535), 1);
    EXPECT_EQ(size_kb_of(1536), 2);
    const QStringList lines = sent_screenshot_caption(0, 1024, 576, size_kb_of(300)).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1],
              "This is the exact image a model would get: 1024 by 576 pixels, about 1 KB. The green box, "
              "if there is one, is the window being judged.");
    EXPECT_EQ(lines[2], "Held in memory only. Nothing was saved and nothing was sent.");
}

struct Readouts : ::testing::Test {
    OutletRecorder rec;
    ConfigManager config{std::string(), json::object()};
    test::FakeUiPorts ui;
    MonitorSources sources = machine_sources();
    std::unique_ptr<MonitorReadouts> readouts;
    Readouts() { sources.config = &config; }
    MonitorReadouts& make() {
        readouts = std::make_unique<MonitorReadouts>(ui, sources, rec.outlets());
        return *readouts;
    }
    bool wait_for_result() {
        return spin_until([&] { return !rec.seen.empty() && rec.last().what == "result"; });
    }
};

TEST_F(Readouts, GoalWordsAreAtMostTwentyInAlphabeticalOrder) {
    sources.goal_words = [] {
        std::set<std::string> w;
        for (char c = 'z'; c >= 'a'; --c) w.insert(std::string(5, c));
        return w;
    };
    sources.busy = [] { return drift_holds::BusyStatus{true, "apt download", 9}; };
    make().roadmap_focus_tokens();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.last().what, "toast");
    const QString prefix = QStringLiteral("Goal focus words: ");
    ASSERT_TRUE(rec.last().text.startsWith(prefix));
    const QStringList words = rec.last().text.mid(prefix.size()).split(QStringLiteral(", "));
    ASSERT_EQ(words.size(), 20);
    EXPECT_EQ(words.front(), "aaaaa");
    EXPECT_EQ(words.back(), "ttttt");
    readouts->busy_status();
    EXPECT_EQ(rec.last().text, "Busy-wait ON \u2014 apt download (~9s left)");
    // A failing monitor says nothing at all.
    sources.immersion = []() -> drift_holds::ImmersionStatus { throw std::runtime_error("gone"); };
    make().immersion_status();
    EXPECT_EQ(rec.seen.size(), 2u);
}

TEST_F(Readouts, AwayStatusWhenOffChangesNothing) {
    int ended = 0;
    sources.end_away = [&](const std::string&) { ++ended; };
    const json before = config.data();
    make().away_status();
    EXPECT_EQ(rec.last().title, "Away mode");
    EXPECT_EQ(rec.last().text, "Away mode is OFF.");
    EXPECT_FALSE(rec.last().error);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(config.data(), before);

    settings::away_active.set(config, true);
    settings::away_buffer_until.set(config, 1'765'000'000.0);
    readouts->away_status();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rec.last().text,
              "Away mode WAS active (buffer end " + clock_text(1'765'000'000.0) + "). Resumed it now.");

    // Without a monitor the test cannot start.
    readouts->start_away_test();
    EXPECT_EQ(rec.last().text, "Monitor not running.");
    EXPECT_TRUE(rec.last().error);
}

TEST_F(Readouts, TheWorkMachineCheckNamesAFailedQuestionAndStillGivesTheVerdict) {
    os::fake::ScopedFakePlatform os;
    os.fake.machine.domain_error = "the join query failed";
    os.fake.machine.cloud_directory = std::nullopt;
    os.fake.machine.managed = false;
    const int probes = os.fake.machine.managed_probes;
    make().managed_machine_check();
    EXPECT_EQ(os.fake.machine.managed_probes, probes + 1) << "the verdict is asked afresh";
    EXPECT_EQ(rec.last().title, "Work machine check");
    EXPECT_FALSE(rec.last().error);
    EXPECT_EQ(rec.last().text,
              "Joined to a domain: error: the join query failed\n"
              "Joined to Entra ID as a device: None\n\n"
              "Verdict: a personal machine.\n\n"
              "Website blocking: on\n"
              "DNS filter: on offer");
    os.fake.machine.domain_error.clear();
    os.fake.machine.domain = true;
    os.fake.machine.managed = true;
    make().managed_machine_check();
    EXPECT_TRUE(rec.last().text.contains("Joined to a domain: True\n"));
    EXPECT_TRUE(rec.last().text.contains("Verdict: a WORK or SCHOOL machine."));
    EXPECT_TRUE(rec.last().text.contains("Website blocking: OFF here\nDNS filter: declined"));
    sources.managed_verdict = []() -> std::optional<bool> { throw std::runtime_error("no answer"); };
    make().managed_machine_check();
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(rec.last().text, "no answer");
}

TEST_F(Readouts, TheOfflineAndCallTogglesFlipTheFlagsAndRepaintThePills) {
    int repaints = 0;
    sources.refresh_pills = [&] { ++repaints; };
    ai::net_state::mark_online();
    call_state::set_in_call(false);
    make();
    readouts->toggle_offline();
    EXPECT_TRUE(ai::net_state::is_offline());
    readouts->toggle_offline();
    EXPECT_FALSE(ai::net_state::is_offline());
    readouts->toggle_call_state();
    EXPECT_TRUE(call_state::is_in_call());
    readouts->toggle_call_state();
    EXPECT_FALSE(call_state::is_in_call());
    EXPECT_EQ(repaints, 4);
    // Each press also says where the flag now stands.
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen[0].text, "Offline indicator on");
    EXPECT_EQ(rec.seen[1].text, "Offline indicator off");
    EXPECT_EQ(rec.seen[2].text, "Auto-quiet: in a call");
    EXPECT_EQ(rec.seen[3].text, "Auto-quiet: not in a call");

    int dnd_repaints = 0;
    sources.refresh_dnd_button = [&] { ++dnd_repaints; };
    make().toggle_mute_all();
    EXPECT_TRUE(settings::dnd_all.get(config));
    EXPECT_EQ(rec.last().text, "All pop-ups muted (DND)");
    readouts->toggle_mute_all();
    EXPECT_FALSE(settings::dnd_all.get(config));
    EXPECT_EQ(rec.last().text, "Pop-ups un-muted");
    EXPECT_EQ(dnd_repaints, 2);
}

// The agent-access server in its single-token form, on a free port.
struct SelfTest : Readouts {
    const std::string token = "selftest-token-5f1c2a";
    agent::OrvaneMCP server{token};
    int port = server.start(0);
    ~SelfTest() override { server.stop(); }
    void connect_as(std::string t, bool running) {
        sources.mcp_connect_info = [this, t, running] { return gui::dashboard::AgentConnectInfo{port, t, running}; };
    }
};

TEST_F(SelfTest, AToolsListRoundTripFromAWorkerThread) {
    connect_as(token, true);
    make().mcp_selftest();
    ASSERT_TRUE(readouts->last_worker());
    EXPECT_EQ(readouts->last_worker()->objectName(), "mcp-selftest");
    EXPECT_TRUE(rec.seen.empty()) << "the answer comes back later, on the GUI thread";
    ASSERT_TRUE(wait_for_result());
    EXPECT_EQ(rec.last().title, "MCP self-test");
    EXPECT_FALSE(rec.last().error) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.startsWith("OK - ")) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.contains(" tools: "));
}

TEST_F(SelfTest, ARevokedClientSendsAnEmptyTokenAndReportsTheRefusal) {
    connect_as("", true);
    make().mcp_selftest();
    ASSERT_TRUE(wait_for_result());
    EXPECT_TRUE(rec.last().error);
    EXPECT_TRUE(rec.last().text.startsWith("Roundtrip failed: ")) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.contains("401")) << rec.last().text.toStdString();
}

TEST_F(SelfTest, SwitchedOffOrUnwiredStartsNoThread) {
    connect_as(token, false);
    make().mcp_selftest();
    EXPECT_EQ(readouts->last_worker(), nullptr);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.last().text, "Server isn't running. Turn on Settings, About and advanced, Agent access first.");
    EXPECT_TRUE(rec.last().error);
    sources.mcp_connect_info = nullptr;
    make().mcp_selftest();
    EXPECT_EQ(rec.last().text, "Hooks not wired (running headless?).");
    EXPECT_EQ(readouts->last_worker(), nullptr);
}

TEST_F(SelfTest, NothingListeningIsARoundtripFailure) {
    const int closed = port;
    server.stop();
    const auto [text, error] = mcp_roundtrip(closed, token, 2000);
    EXPECT_TRUE(error);
    EXPECT_TRUE(text.startsWith("Roundtrip failed: "));
}

TEST_F(Readouts, TheDnsPlanIsReadOffTheGuiThread) {
    std::atomic<bool> on_gui{true};
    QThread* gui = QThread::currentThread();
    sources.dns_plan = [&] {
        on_gui = QThread::currentThread() == gui;
        return std::string("Nothing above was changed.");
    };
    make().dns_filter_plan();
    ASSERT_TRUE(wait_for_result());
    EXPECT_FALSE(on_gui);
    EXPECT_EQ(rec.last().title, "Adult DNS filter: the plan");
    sources.dns_plan = []() -> std::string { throw std::runtime_error("resolver unreadable"); };
    rec.seen.clear();
    make().dns_filter_plan();
    ASSERT_TRUE(wait_for_result());
    EXPECT_EQ(rec.last().title, "Adult DNS filter");
    EXPECT_EQ(rec.last().text, "Failed: resolver unreadable");
    EXPECT_TRUE(rec.last().error);
}

// A JPEG of the size asked for, as the engine hands it: base64.
std::string jpeg_b64(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    QPainter p(&image);
    p.fillRect(w / 2, 0, w / 2, h / 2, Qt::black);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 65);
    return bytes.toBase64().toStdString();
}

TEST_F(Readouts, TheSentScreenshotWaitsThenShowsTheImageUnscaledWithItsHiddenCount) {
    std::function<Shot()> capture = [] { return Shot{jpeg_b64(640, 360), true, 3}; };
    sources.capturer = [&] { return capture; };
    QWidget window;
    sources.window = &window;
    make().preview_sent_screenshot();
    EXPECT_EQ(rec.last().text, SENT_SHOT_COUNTDOWN);
    EXPECT_EQ(ui.timer_delays(), std::vector<int>{3000});
    EXPECT_EQ(readouts->last_worker(), nullptr) << "nothing is captured before the countdown ends";
    EXPECT_EQ(ui.run_timers(), 1);
    ASSERT_TRUE(spin_until([&] { return readouts->sent_screenshot_dialog() != nullptr; }));
    QDialog* dialog = readouts->sent_screenshot_dialog();
    EXPECT_EQ(dialog->windowTitle(), SENT_SHOT_TITLE);
    EXPECT_FALSE(dialog->isModal());
    const QStringList caption = dialog->findChild<QLabel*>("devShotCaption")->text().split('\n');
    EXPECT_EQ(caption[0], "3 private windows were hidden. They are the black areas below.");
    EXPECT_TRUE(caption[1].startsWith("This is the exact image a model would get: 640 by 360 pixels, about "));
    EXPECT_EQ(dialog->findChild<QLabel*>("devShotImage")->pixmap().size(), QSize(640, 360));

    // The judged window is scaled to 900 wide.
    readouts->preview_judged_window();
    ASSERT_TRUE(spin_until([&] { return readouts->judged_window_dialog() != nullptr; }));
    EXPECT_EQ(readouts->judged_window_dialog()->findChild<QLabel*>("devShotImage")->pixmap().width(), 900);
    EXPECT_EQ(readouts->judged_window_dialog()->findChild<QLabel*>("devShotCaption")->text(),
              "Green box = the window being judged.  Everything outside it is context only.");

    // Nothing captured, a failing capture (its kind only), no engine.
    capture = [] { return Shot{}; };
    readouts->preview_sent_screenshot();
    EXPECT_EQ(ui.run_timers(), 1);
    ASSERT_TRUE(spin_until([&] { return rec.last().text == SENT_SHOT_NOTHING; }));
    capture = []() -> Shot { throw std::runtime_error("window titled Bank of Somewhere"); };
    readouts->preview_sent_screenshot();
    EXPECT_EQ(ui.run_timers(), 1);
    ASSERT_TRUE(spin_until([&] { return rec.last().text.startsWith("Couldn't build the preview: "); }));
    EXPECT_FALSE(rec.last().text.contains("Bank")) << "only the kind of the failure is shown";
    sources.capturer = [] { return std::function<Shot()>(); };
    make().preview_sent_screenshot();
    EXPECT_EQ(rec.last().text, SENT_SHOT_NO_ENGINE);
}

}  // namespace
}  // namespace orvane::test
