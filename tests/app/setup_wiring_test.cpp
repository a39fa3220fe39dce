// The start-up's first-run branch with fake timers: what follows the
// wizard's finish (usage event, heard-from, goal drafts, the tour or Start
// your day), the fully local choice finished only once the wizard is off
// the screen, and the monitoring held back while setup is under way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/log_watch.h"
#include "fakes/ui_ports.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "setup_wiring.h"

namespace orvane::app {
namespace {

using gui::onboarding::OnboardingWizardV2;

// What follows the finish, each step recorded.
struct RecordedSteps final : SetupSteps {
    std::vector<std::string> calls;
    bool day_page_fails = false;
    void track(const std::string& e) override { calls.push_back("track " + e); }
    void arm_heard_from(int ms) override { calls.push_back("heard_from " + std::to_string(ms)); }
    void draft_goals() override { calls.push_back("draft_goals"); }
    void bring_forward() override { calls.push_back("forward"); }
    void open_day_page() override {
        calls.push_back("day_page");
        if (day_page_fails) throw std::runtime_error("no page");
    }
    void tour_in_turn(int ms) override { calls.push_back("tour in turn " + std::to_string(ms)); }
    bool apply_fully_local() override {
        calls.push_back("fully_local");
        return true;
    }
    void no_mission_reminder_in_turn(int ms) override { calls.push_back("no_mission in turn " + std::to_string(ms)); }
};

struct SetupRig {
    QTemporaryDir dir;
    ai::ProfileStore profiles{dir.filePath("profile.json").toStdString()};
    ConfigManager config{dir.filePath("config.json").toStdString(), default_config()};
    QWidget window;
    orvane::test::FakeUiPorts ui;  // its timers wait for fire()
    RecordedSteps steps;
    SetupRun run;
    std::vector<std::string>& calls = steps.calls;
    bool& day_page_fails = steps.day_page_fails;

    // The finish asks for a name once.
    SetupRig() { ui.prompts.push_back(QStringLiteral("Sam")); }
    QPointer<OnboardingWizardV2> start() { return run.start(ui, window, profiles, config, steps); }
    // Runs the first pending timer and answers its delay (-1: none).
    int fire() {
        const std::vector<int> delays = ui.timer_delays();
        if (delays.empty()) return -1;
        ui.run_one();
        return delays.front();
    }
    std::size_t timers() const { return ui.timer_delays().size(); }
};

TEST(SetupWiring, TheFinishWithTheTour) {
    SetupRig rig;
    QPointer<OnboardingWizardV2> w = rig.start();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(rig.run.in_progress());
    EXPECT_FALSE(monitoring_may_resume(&rig.window, rig.run));
    w->finish(true);
    EXPECT_FALSE(rig.run.in_progress());
    // The no-mission pointer 10 minutes on and the tour 700 ms on, each in
    // its turn of the start's queue (the tour ahead of all).
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"track onboarding_complete", "heard_from 20000", "draft_goals",
                                                    "forward", "no_mission in turn 600000", "tour in turn 700"}));
    EXPECT_EQ(rig.timers(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(monitoring_may_resume(&rig.window, rig.run));
}

TEST(SetupWiring, TheFinishWithoutTheTourOpensStartYourDay) {
    test::LogWatch log;
    SetupRig rig;
    rig.day_page_fails = true;
    QPointer<OnboardingWizardV2> w = rig.start();
    w->finish(false);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"track onboarding_complete", "heard_from 20000", "draft_goals",
                                                    "day_page", "forward"}));
    EXPECT_NE(log.line_with("; Today instead"), "");
    EXPECT_TRUE(rig.timers() == 0u);
}

TEST(SetupWiring, FullyLocalWaitsForTheWizardAndGivesUp) {
    struct Case {
        const char* name;
        bool tour;
        bool wizard_stays;
    };
    for (const Case c : {Case{"tour, wizard gone", true, false}, Case{"no tour, wizard gone", false, false},
                         Case{"wizard stays up", false, true}}) {
        SCOPED_TRACE(c.name);
        SetupRig rig;
        settings::privacy_mode.set(rig.config, "fully_local");
        QPointer<OnboardingWizardV2> w = rig.start();
        w->finish(c.tour);
        if (c.wizard_stays) w->show();
        std::vector<int> looks;
        for (int ms; (ms = rig.fire()) >= 0;)
            if (ms == FULLY_LOCAL_FIRST_LOOK_MS || ms == FULLY_LOCAL_LOOK_EVERY_MS) looks.push_back(ms);
        const bool applied = std::find(rig.calls.begin(), rig.calls.end(), "fully_local") != rig.calls.end();
        if (c.wizard_stays) {
            EXPECT_FALSE(applied);
            ASSERT_EQ(looks.size(), 40u);
            EXPECT_EQ(looks.front(), 220);
            EXPECT_EQ(looks.back(), 300);
        } else {
            EXPECT_TRUE(applied);
            EXPECT_EQ(looks, std::vector<int>{220});
        }
        if (w) w->hide();
    }
}

// The program quits while the wizard is up: it goes before the stores,
// unfinished, and nothing of its finish runs.
TEST(SetupWiring, TheWayOutTakesAWizardStillUpWithoutItsFinish) {
    SetupRig rig;
    QPointer<OnboardingWizardV2> w = rig.start();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible()) << "shown, with no loop of its own";
    rig.run.close();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.timers() == 0u);
    EXPECT_FALSE(rig.run.in_progress());
    EXPECT_FALSE(rig.profiles.is_onboarded());
    rig.run.close();  // twice, or with none: nothing
}

TEST(SetupWiring, MonitoringWaitsWhileTheWizardHidesBehindItsSample) {
    SetupRig rig;
    QPointer<OnboardingWizardV2> w = rig.start();
    w->show_step(w->final_screen_index());
    w->show_sample_nudge();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(monitoring_may_resume(&rig.window, rig.run));
    w->finish(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(monitoring_may_resume(&rig.window, rig.run));
}

}  // namespace
}  // namespace orvane::app
