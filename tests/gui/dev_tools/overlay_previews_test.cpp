// The nudge card and block countdown previews of the developer section,
// offscreen, against a main window with a monitor that never runs: the
// event-type previews ask the engine on their own thread and go through the
// card's gates, the reasoning walk wraps and forces its card, "I meant to do
// this" on a preview holds nothing, the laptop sizes keep the main button
// on screen, and the dry-run countdowns with a companion hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/monitor_adapter.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/overlay_previews.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "monitor/ai_seam.h"
#include "monitor/block_modes.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

// One nudge sentence per call, in turn: text, "" or a throw ("!boom").
class ScriptedMessages final : public AIEngine {
public:
    struct Call {
        json context;
        std::string event_type;
        QString thread;
    };
    std::string get_message(const json& context, const std::string& event_type, const json&) override {
        std::string next;
        {
            std::lock_guard lock(mu_);
            calls_.push_back({context, event_type, QThread::currentThread()->objectName()});
            if (!answers_.empty()) {
                next = answers_.front();
                answers_.pop_front();
            }
        }
        if (!next.empty() && next[0] == '!') throw std::runtime_error(next.substr(1));
        return next;
    }
    std::optional<bool> screen_matches(const std::string&, const std::optional<json>&) override { return std::nullopt; }
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string&) override { return {}; }

    void say(std::string s) {
        std::lock_guard lock(mu_);
        answers_.push_back(std::move(s));
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mu_);
        return calls_;
    }

private:
    mutable std::mutex mu_;
    std::deque<std::string> answers_;
    std::vector<Call> calls_;
};

class InertEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string&) override { return {}; }
    std::optional<bool> is_managed_machine() override { return false; }
};

struct Shown {
    QString message, severity;
    json reason;
};

struct OverlayRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::shared_ptr<ScriptedMessages> engine = std::make_shared<ScriptedMessages>();
    std::unique_ptr<MonitorThread> monitor;
    // The window's ports: the rows' waits and capsules.
    test::FakeUiPorts ui;
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, false,
                                                    gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    DevTools* dev = new DevTools(*window);
    test::DevResults results{ui};
    std::vector<Shown> shown;

    OverlayRows() {
        MonitorThread::Options o;
        o.stats_path = dir.file("stats.json");
        o.enforcer = std::make_shared<InertEnforcer>();
        o.ai = engine;
        monitor = std::make_unique<MonitorThread>(config, o);
        QObject::connect(monitor.get(), &MonitorThread::show_overlay,
                         [this](const QString& m, const QString& s, const json& r) {
                             shown.push_back({m, s, r});
                         });
    }
    ~OverlayRows() override {
        window.reset();
        monitor.reset();
    }
    void attach() { window->set_monitor(monitor.get()); }
    void settle() {
        ASSERT_TRUE(dev->wait_for_workers(10000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    OverlayPreviews* previews() const {
        return dev->findChild<OverlayPreviews*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

TEST_F(OverlayRows, EventTypePreviewAsksTheEngineOnItsThreadAndFiresTheCardSignal) {
    // No monitor: no thread at all.
    ASSERT_TRUE(dev->run_handler("_dev_preview_overlay", json{{"event_type", "warn"}, {"severity", "warn"}}));
    EXPECT_EQ(dev->live_workers(), 0);
    EXPECT_EQ(results.last().title, "Overlay preview");
    EXPECT_EQ(results.last().message, "AI engine not available.");
    EXPECT_TRUE(results.last().error);

    attach();
    engine->say("Thirty minutes straight. Nice.");
    ASSERT_TRUE(dev->run_handler(
        "_dev_preview_overlay",
        json{{"event_type", "celebrate_focus"}, {"severity", "encourage"}, {"extra", {{"focus_minutes", 30}}}}));
    settle();
    ASSERT_EQ(engine->calls().size(), 1u);
    const auto call = engine->calls().front();
    EXPECT_EQ(call.event_type, "celebrate_focus");
    EXPECT_EQ(call.thread, "dev-preview-celebrate_focus");
    EXPECT_EQ(call.context.value("focus_minutes", 0), 30);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Thirty minutes straight. Nice.");
    EXPECT_EQ(shown[0].severity, "encourage");
    EXPECT_EQ(shown[0].reason.value("kind", ""), "time_limit");
    EXPECT_FALSE(shown[0].reason.value("allow", true));
    // The gates of the card apply to it.
    EXPECT_FALSE(shown[0].reason.contains("force"));
    EXPECT_FALSE(shown[0].reason.contains("preview"));
    EXPECT_EQ(results.last().title, "Overlay preview (celebrate_focus)");
    EXPECT_EQ(results.last().message,
              "Overlay fired with severity=encourage.\n\nMessage:\nThirty minutes straight. Nice.");
    EXPECT_FALSE(results.last().error);
}

TEST_F(OverlayRows, AnEmptyOrFailedSentenceFiresNoCard) {
    attach();
    struct Case {
        const char* answer;
        const char* message;
    };
    for (const Case& c : {Case{"", "Provider returned empty."}, Case{"  ", "Provider returned empty."},
                          Case{"!provider fell over", "Provider returned empty.\n\nException: provider fell over"}}) {
        SCOPED_TRACE(c.answer);
        engine->say(c.answer);
        ASSERT_TRUE(
            dev->run_handler("_dev_preview_overlay", json{{"event_type", "hard_block"}, {"severity", "block"}}));
        settle();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(results.last().title, "Overlay preview (hard_block) - empty");
        EXPECT_EQ(results.last().message, c.message);
        EXPECT_TRUE(results.last().error);
    }
}

TEST_F(OverlayRows, MutedNudgesHoldTheEventPreviewButNotTheReasoningWalk) {
    attach();
    int cards = 0;
    gui::interventions::Inputs in;
    in.config = &config;
    in.window = window.get();
    in.surfaces.make_card = [&cards](gui::controls::UiPorts&,
                                     gui::overlay::CardInputs) -> gui::overlay::OverlayWindow* {
        ++cards;
        return nullptr;
    };
    gui::interventions::Interventions iv(orvane::test::program_ports(), std::move(in));
    iv.connect_monitor(monitor.get());
    quiet::set_muted(config, quiet::NUDGES, true);

    engine->say("Back to the pricing page?");
    ASSERT_TRUE(dev->run_handler("_dev_preview_overlay", json{{"event_type", "warn"}, {"severity", "warn"}}));
    settle();
    EXPECT_EQ(results.last().title, "Overlay preview (warn)");
    EXPECT_EQ(cards, 0);

    ASSERT_TRUE(dev->run_handler("_dev_preview_reason_panel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(cards, 1);
}

TEST_F(OverlayRows, TheReasoningWalkWrapsAfterItsCasesAndTheLegacyCaseHasOneRow) {
    ASSERT_TRUE(dev->run_handler("_dev_preview_reason_panel"));
    EXPECT_EQ(results.last().message, "No monitor wired.");
    EXPECT_TRUE(results.last().error);

    attach();
    const auto& cases = dev_reason_cases();
    ASSERT_EQ(cases.size(), 13u);
    for (size_t i = 0; i <= cases.size(); ++i) {
        ASSERT_TRUE(dev->run_handler("_dev_preview_reason_panel"));
        const ReasonCase& c = cases[i % cases.size()];
        const QString head =
            QStringLiteral("Fired case %1 of 13: %2 (severity=%3).").arg(i % cases.size() + 1).arg(c.label, c.severity);
        EXPECT_TRUE(results.last().message.startsWith(head)) << results.last().message.toStdString();
        const json& r = shown.back().reason;
        EXPECT_TRUE(r.value("force", false));
        EXPECT_TRUE(r.value("preview", false));
        EXPECT_FALSE(r.value("allow", true));
        EXPECT_EQ(shown.back().message, c.message);
    }
    EXPECT_EQ(shown.size(), 14u);

    // The legacy case (the 11th) renders a single verdict row.
    const QString legacy = results.shown()[results.shown().size() - 4].message;
    ASSERT_TRUE(legacy.contains("legacy payload")) << legacy.toStdString();
    const QString rows = legacy.section(QStringLiteral("Rows the panel will render:\n"), 1)
                             .section(QStringLiteral("\n\nSide effect free"), 0, 0);
    EXPECT_EQ(rows.split('\n').size(), 1) << rows.toStdString();
    EXPECT_FALSE(shown[10].reason.contains("v"));
}

TEST_F(OverlayRows, IMeantToDoThisOnAPreviewHoldsNothing) {
    attach();
    ASSERT_TRUE(dev->run_handler("_dev_amnesty_status"));
    EXPECT_TRUE(results.last().message.startsWith("Nothing is under an amnesty right now."));

    ASSERT_TRUE(dev->run_handler("_dev_preview_reason_panel"));  // drift, confident: offers the amnesty
    gui::overlay::CardInputs in;
    in.message = shown.back().message;
    in.config = &config;
    in.reason = shown.back().reason;
    in.hold_drift = [this](const std::string& target) { return monitor->mark_intentional(0, target); };
    auto* card = new gui::overlay::OverlayWindow(ui, std::move(in));
    QPushButton* meant = nullptr;
    for (QPushButton* b : card->numbered())
        if (b->text().contains("I meant to do this")) meant = b;
    ASSERT_NE(meant, nullptr);
    meant->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(monitor->intent_status().empty());
    ASSERT_TRUE(dev->run_handler("_dev_amnesty_status"));
    EXPECT_TRUE(results.last().message.startsWith("Nothing is under an amnesty right now."));

    // A real amnesty is listed with its time left.
    monitor->mark_intentional(10, "chrome.exe");
    ASSERT_TRUE(dev->run_handler("_dev_amnesty_status"));
    EXPECT_TRUE(results.last().message.startsWith("1 activity hold(s) live:\n\n  chrome.exe"))
        << results.last().message.toStdString();
    EXPECT_TRUE(results.last().message.contains(" min left  (until "));
    EXPECT_TRUE(results.last().message.endsWith("RAM only. Nothing here is persisted or learned."));
}

TEST_F(OverlayRows, EveryLaptopSizeKeepsThePrimaryButtonOnScreen) {
    for (const LaptopSize& size : dev_laptop_sizes()) {
        SCOPED_TRACE(size.height);
        ASSERT_TRUE(dev->run_handler("_dev_preview_overlay_laptop"));
        const auto& r = results.last();
        EXPECT_EQ(r.title, "Overlay at laptop size");
        EXPECT_FALSE(r.error);
        EXPECT_TRUE(r.message.startsWith(
            QStringLiteral("Fired the worst case nudge in a %1x%2 window: ").arg(size.width).arg(size.height)));
        EXPECT_TRUE(r.message.contains("Primary button is ON SCREEN.")) << r.message.toStdString();
        gui::overlay::OverlayWindow* card = previews()->laptop_card();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->record().value("preview", false));
        EXPECT_EQ(card->height(), size.height);
        // The forced height went with the card.
        EXPECT_EQ(gui::overlay_fit::forced_height(), 0);
    }
}

TEST_F(OverlayRows, OneScreenMeansNoOtherMonitorCard) {
    ASSERT_TRUE(dev->run_handler("_dev_preview_overlay_other_monitor"));
    EXPECT_EQ(results.last().title, "Nudge on the other monitor");
    EXPECT_EQ(results.last().message,
              "There is only one monitor connected, so there is no other monitor to preview on.\n\nConnect a second "
              "one and click again.");
    EXPECT_FALSE(results.last().error);
    EXPECT_EQ(previews()->other_monitor_card(), nullptr);
}

TEST_F(OverlayRows, SelfCareNeedsTheMonitorsPreview) {
    ASSERT_TRUE(dev->run_handler("_dev_self_care", json("water")));
    EXPECT_EQ(results.last().title, "Self-care");
    EXPECT_EQ(results.last().message, "Monitor not available.");
    std::vector<std::string> fired;
    attach();
    set_preview_services(*window, {.self_care = [&fired](const std::string& kind) { fired.push_back(kind); }});
    for (const char* kind : {"posture", "eyerest", "water"})
        ASSERT_TRUE(dev->run_handler("_dev_self_care", json(kind)));
    EXPECT_EQ(fired, (std::vector<std::string>{"posture", "eyerest", "water"}));
    EXPECT_EQ(results.shown().size(), 1u);
}

struct BlockRows : OverlayRows {
    std::shared_ptr<block_modes::BlockController> ctl = std::make_shared<block_modes::BlockController>();
    std::vector<std::string> killed;

    void make_driver() {
        attach();
        gui::block_countdown::DriverParts parts;
        parts.show_card = [](const QString&, const QString&, const json&) {};
        parts.kill = [this](const std::string& target) {
            killed.push_back(target);
            return KillResult{};
        };
        auto* driver = new gui::block_countdown::BlockCountdownDriver(
            ctl, config, ui, gui::block_countdown::monitor_view(monitor.get()), std::move(parts), nullptr,
            window.get());
        driver->start();
        window->dispatcher().set_monitor(
            std::make_shared<gui::companion::MonitorAdapter>(config, nullptr, ctl, monitor.get()));
    }
};

TEST_F(BlockRows, WithoutTheDriverEveryBlockRowSaysSo) {
    attach();
    for (const char* name :
         {"_dev_block_warning_sim", "_dev_block_held_sim", "_dev_block_hold_sim", "_dev_block_status"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dev->run_handler(name));
        EXPECT_EQ(results.last().title, "Blocks");
        EXPECT_TRUE(results.last().message.contains("not wired"));
        EXPECT_TRUE(results.last().error);
    }
}

TEST_F(BlockRows, SimulatedCountdownsAreDryRunsTheCompanionIsNotToldOf) {
    make_driver();
    ASSERT_TRUE(dev->run_handler("_dev_block_warning_sim"));
    ASSERT_EQ(ctl->pending().size(), 1u);
    EXPECT_TRUE(ctl->pending().front().dry_run);
    ASSERT_TRUE(dev->run_handler("_dev_block_status"));
    QString text = results.last().message;
    EXPECT_TRUE(text.startsWith("mode=")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\n1 countdown(s):\n  Questforge (test)")) << text.toStdString();
    EXPECT_EQ(text.count("  DRY RUN"), 1);
    EXPECT_TRUE(text.contains("\n0 hold(s):\n"));
    EXPECT_TRUE(text.endsWith("What the companion is told:\n  (nothing, the block list is empty)"))
        << text.toStdString();

    // The held one waits for the pretend pause under the same test label.
    ASSERT_TRUE(dev->run_handler("_dev_block_held_sim"));
    ASSERT_EQ(ctl->pending().size(), 1u);
    EXPECT_GT(ctl->pending().front().sim_play_until, 0);
    ASSERT_TRUE(dev->run_handler("_dev_block_status"));
    text = results.last().message;
    EXPECT_EQ(text.count("  DRY RUN"), 1) << text.toStdString();
    EXPECT_TRUE(killed.empty());
}

TEST_F(BlockRows, TheCompanionHoldCallsTheCountdownOffAndNothingCloses) {
    make_driver();
    ASSERT_TRUE(dev->run_handler("_dev_block_hold_sim"));
    ASSERT_EQ(ctl->pending().size(), 1u);
    const std::string key = ctl->pending().front().key;
    EXPECT_EQ(ctl->pending().front().label, HOLD_TEST_LABEL);
    const std::size_t capsules = ui.capsules.size();
    // The check waits its four seconds on the window's ports.
    ui.advance(HOLD_CHECK_MS - 1);
    EXPECT_EQ(ui.capsules.size(), capsules);
    ui.advance(1);
    EXPECT_FALSE(ctl->get(key).has_value());
    ASSERT_EQ(ui.capsules.size(), capsules + 1);
    EXPECT_EQ(ui.capsules.back().first,
              "Developer test: the hold went through and the countdown is off. Nothing will close.");
    EXPECT_EQ(ui.capsules.back().second.duration_ms, HOLD_CAPSULE_MS);
    ASSERT_TRUE(dev->run_handler("_dev_block_status"));
    const QString text = results.last().message;
    EXPECT_TRUE(text.contains("\n\n0 countdown(s):\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n1 hold(s):\n")) << text.toStdString();
    EXPECT_TRUE(killed.empty());
}

}  // namespace
