// The companion's windows on a real main window offscreen: the Settings
// page's two buttons open the activity window and the adaptive review
// through the window's frame, the activity window's Undo goes through the
// window's router to the dispatcher, and the monitor's prompt_friction
// reaches the window's friction prompt.  The windows run through the
// window's fake UI ports, which keep them instead of running them modally.
#include "companion_wiring.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ai/action_log.h"
#include "ai/ai_state.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/later_parts.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/companion/adaptive_review.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/friction_prompt.h"
#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

// A bare frame that opens the companion's two windows as the program's does.
class CompanionFrame : public orvane::test::BareFrame {
public:
    void open_adaptive_review(gui::dashboard::Dashboard& window) override { app::open_adaptive_review(window); }
    void open_companion_activity(gui::dashboard::Dashboard& window) override {
        app::open_companion_activity(window);
    }
};

class CompanionWindows : public ::testing::Test {
protected:
    CompanionWindows() : scoped_(clock_) {
        clock_.set_local(QDateTime(QDate(2026, 6, 14), QTime(10, 0)));
        stores_.mission_store = &missions;
        stores_.ai_actions_log = &activity;
        // The windows the frame opens are kept open rather than run modally.
        ui_.dialog_with = [this](QDialog& d) {
            opened.emplace_back(&d);
            return int(QDialog::Rejected);
        };
        window = std::make_unique<gui::dashboard::Dashboard>(ui_, frame_, &config, false, stores_,
                                                             orvane::test::placeholder_pages());
    }
    ~CompanionWindows() override {
        for (auto& d : opened)
            if (d) delete d.data();
    }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    template <class T>
    T* latest() const {
        return opened.empty() ? nullptr : qobject_cast<T*>(opened.back().data());
    }

    ManualClock clock_;
    ScopedClock scoped_;
    os::fake::ScopedFakePlatform fake_;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    MissionStore missions{dir.file("missions.json")};
    ai::AIActionLog activity{dir.file("ai_actions.json")};
    gui::dashboard::WindowStores stores_;
    orvane::test::FakeUiPorts ui_;
    CompanionFrame frame_;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    std::vector<QPointer<QDialog>> opened;
};

TEST_F(CompanionWindows, TheSettingsButtonsOpenBothWindows) {
    QPushButton* review = button(QStringLiteral("Review Orvane's suggestions\u2026"));
    QPushButton* activity_btn = button(QStringLiteral("View companion activity\u2026"));
    ASSERT_TRUE(review && activity_btn);
    EXPECT_TRUE(review->isEnabled());
    EXPECT_TRUE(activity_btn->isEnabled());
    review->click();
    ASSERT_NE(latest<gui::companion::AdaptiveReviewDialog>(), nullptr);
    activity_btn->click();
    ASSERT_NE(latest<gui::companion_activity::CompanionActivityDialog>(), nullptr);
}

// Applying from the review is the review's own source; an Undo goes to the
// dispatcher as the activity window's.
TEST_F(CompanionWindows, ApplyAndUndoReachTheWindowsDispatcher) {
    settings::pending_adaptations.set(
        config, {{"generated_at", 1}, {"proposals", json::array({{{"action", "add_task"}, {"title", "Stretch"},
                                                                 {"rationale", "x"}, {"confidence", "high"}}})}});
    open_adaptive_review(*window);
    auto* review = latest<gui::companion::AdaptiveReviewDialog>();
    ASSERT_NE(review, nullptr);
    review->apply_one(settings::pending_adaptations.get(config)["proposals"][0]);
    ASSERT_TRUE(missions.today_mission());
    ASSERT_EQ(missions.today_mission()->tasks.size(), 1u);
    EXPECT_EQ(missions.today_mission()->tasks[0].title, "Stretch");

    open_companion_activity(*window);
    auto* log_window = latest<gui::companion_activity::CompanionActivityDialog>();
    ASSERT_NE(log_window, nullptr);
    ASSERT_EQ(log_window->rows().size(), 1u);
    auto* undo = log_window->rows()[0]->findChild<QPushButton*>(QStringLiteral("activityUndo"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    EXPECT_TRUE(missions.today_mission()->tasks.empty());
    EXPECT_EQ(activity.recent(1)[0]["summary"], "Removed task: Stretch");

    // With a planning side the router gets the list instead.
    orvane::test::PlanningSet planning;
    window->attach_planning(planning, planning);
    undo_activity_changes(*window, json::array({{{"action", "remove_task"}, {"id", "x"}}}));
    EXPECT_EQ(planning.undone.size(), 1u);
}

TEST_F(CompanionWindows, TheMonitorsPromptReachesTheFrictionCard) {
    MonitorThread monitor(config);
    auto* prompt = wire_friction_prompt(*window, &monitor);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(gui::companion::FrictionPrompt::of(window.get()), prompt);
    nudge_cooldown::reset();
    emit monitor.prompt_friction(QStringLiteral("steam"));
    EXPECT_EQ(latest<QDialog>(), nullptr);  // queued to the GUI thread
    QCoreApplication::processEvents();
    // The card runs through the window's ports.
    QPointer<QDialog> card = latest<QDialog>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->windowTitle(), "Quick check");
    EXPECT_TRUE(prompt->card_open());
    card->reject();
    delete card.data();
    nudge_cooldown::reset();
}

}  // namespace
}  // namespace orvane::app
