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
#include "gui/controls/modals.h"
#include "gui/onboarding/wizard.h"
#include "gui/overlay/overlay_window.h"
#include "setup_wiring.h"

namespace orvane::app {
namespace {

using gui::onboarding::OnboardingWizardV2;

struct SetupRig {
    QTemporaryDir dir;
    ai::ProfileStore profiles{dir.filePath("profile.json").toStdString()};
    ConfigManager config{dir.filePath("config.json").toStdString(), default_config()};
    QWidget window;
    std::vector<std::pair<int, std::function<void()>>> timers;
    std::vector<std::string> calls;
    bool day_page_fails = false;
    gui::controls::ScopedModalPresenter names{
        {.prompt = [](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Sam"));
        }}};

    QPointer<OnboardingWizardV2> start() {
        FirstSetup in;
        in.window = &window;
        in.profiles = &profiles;
        in.config = &config;
        in.single_shot = [this](int ms, std::function<void()> fn) { timers.emplace_back(ms, std::move(fn)); };
        in.track = [this](const std::string& e) { calls.push_back("track " + e); };
        in.arm_heard_from = [this](int ms) { calls.push_back("heard_from " + std::to_string(ms)); };
        in.draft_goals = [this] { calls.push_back("draft_goals"); };
        in.bring_forward = [this] { calls.push_back("forward"); };
        in.open_day_page = [this] {
            calls.push_back("day_page");
            if (day_page_fails) throw std::runtime_error("no page");
        };
        in.start_tour = [this] { calls.push_back("tour"); };
        in.apply_fully_local = [this] {
            calls.push_back("fully_local");
            return true;
        };
        in.no_mission_reminder = [this] {
            calls.push_back("no_mission");
            return true;
        };
        return run_first_setup(std::move(in));
    }
    // Runs the first pending timer and answers its delay (-1: none).
    int fire() {
        if (timers.empty()) return -1;
        auto [ms, fn] = std::move(timers.front());
        timers.erase(timers.begin());
        fn();
        return ms;
    }
};

TEST(SetupWiring, TheFinishWithTheTour) {
    SetupRig rig;
    QPointer<OnboardingWizardV2> w = rig.start();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(setup_in_progress());
    EXPECT_FALSE(monitoring_may_resume(&rig.window));
    w->finish(true);
    EXPECT_FALSE(setup_in_progress());
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"track onboarding_complete", "heard_from 20000", "draft_goals",
                                                    "forward"}));
    // The no-mission pointer 10 minutes on, the tour 700 ms on.
    ASSERT_EQ(rig.timers.size(), 2u);
    EXPECT_EQ(rig.fire(), 600000);
    EXPECT_EQ(rig.fire(), 700);
    EXPECT_EQ(rig.calls.back(), "tour");
    EXPECT_NE(std::find(rig.calls.begin(), rig.calls.end(), "no_mission"), rig.calls.end());
    EXPECT_EQ(std::find(rig.calls.begin(), rig.calls.end(), "day_page"), rig.calls.end());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(monitoring_may_resume(&rig.window));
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
    EXPECT_TRUE(rig.timers.empty());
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
    close_first_setup();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.timers.empty());
    EXPECT_FALSE(setup_in_progress());
    EXPECT_FALSE(rig.profiles.is_onboarded());
    close_first_setup();  // twice, or with none: nothing
}

TEST(SetupWiring, MonitoringWaitsWhileTheWizardHidesBehindItsSample) {
    SetupRig rig;
    QPointer<OnboardingWizardV2> w = rig.start();
    w->show_step(w->final_screen_index());
    w->show_sample_nudge();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(monitoring_may_resume(&rig.window));
    w->finish(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(monitoring_may_resume(&rig.window));
}

}  // namespace
}  // namespace orvane::app
