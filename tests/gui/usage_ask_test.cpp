// The one-time question about anonymous usage counts: asked once after
// setup, marked before it is put, never again after a No, again when
// forced; a Yes switches the counts on and counts itself once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/update_settings.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/startup_appearance/usage_ask.h"

namespace orvane::gui::startup_appearance {
namespace {

class UsageAskTest : public ::testing::Test {
protected:
    UsageAsk ask() {
        UsageAsk in;
        in.window = &window_;
        in.config = &config_;
        in.onboarded = [this] { return onboarded_; };
        in.track = [this](const QString& e) { tracked_ << e; };
        in.show_opt_in = [this](bool on) { switch_shown_ << on; };
        ui_.ask_with = [this](gui::controls::MessageDialog* box) {
            // Marked before the question is on screen.
            EXPECT_TRUE(settings::usage_ask_shown.get(config_));
            titles_ << box->windowTitle();
            texts_ << box->text() + QStringLiteral("\n\n") + box->informative_text();
            auto* def = box->default_button();
            defaults_ << (def ? def->text() : QString());
            return yes_;
        };
        return in;
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    QWidget window_;
    test::FakeUiPorts ui_;
    bool onboarded_ = true;
    bool yes_ = false;
    QStringList tracked_, titles_, texts_, defaults_;
    QList<bool> switch_shown_;
};

TEST_F(UsageAskTest, NotBeforeSetupThenOnceAndNeverAgainAfterNo) {
    onboarded_ = false;
    EXPECT_FALSE(maybe_show_analytics_ask(ui_, ask()));
    EXPECT_FALSE(settings::usage_ask_shown.get(config_));
    onboarded_ = true;
    EXPECT_TRUE(maybe_show_analytics_ask(ui_, ask()));
    ASSERT_EQ(titles_.size(), 1);
    EXPECT_EQ(titles_[0], QStringLiteral("Help improve Orvane?"));
    EXPECT_EQ(texts_[0], QString::fromUtf8("Mind sharing anonymous feature counts?\n\nIt's just tallies like "
                                           "“dictation was used 3 times today” - never your content, never your "
                                           "screen, never your name. It shows which features actually help "
                                           "people.\n\nYou can change your mind any time in Settings, Privacy & "
                                           "data."));
    EXPECT_EQ(defaults_[0], QStringLiteral("Yes"));
    EXPECT_FALSE(settings::usage_analytics_opt_in.get(config_));
    EXPECT_TRUE(tracked_.isEmpty());
    EXPECT_FALSE(maybe_show_analytics_ask(ui_, ask()));
    EXPECT_EQ(titles_.size(), 1);
}

TEST_F(UsageAskTest, ForcedItComesAgainAndYesSwitchesTheCountsOn) {
    settings::usage_ask_shown.set(config_, true);
    onboarded_ = false;  // forced: no condition holds it back
    yes_ = true;
    EXPECT_TRUE(maybe_show_analytics_ask(ui_, ask(), true));
    EXPECT_TRUE(settings::usage_analytics_opt_in.get(config_));
    EXPECT_EQ(tracked_, QStringList{QStringLiteral("analytics_opt_in")});
    EXPECT_EQ(switch_shown_, QList<bool>{true});
    // Already on: the timed ask has nothing to ask.
    settings::usage_ask_shown.set(config_, false);
    onboarded_ = true;
    EXPECT_FALSE(maybe_show_analytics_ask(ui_, ask()));
    EXPECT_EQ(titles_.size(), 1);
}

TEST_F(UsageAskTest, ArmedFortyFiveSecondsIn) {
    arm_usage_ask(ui_, ask());
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{45000});
    EXPECT_TRUE(titles_.isEmpty());
    EXPECT_EQ(ui_.run_timers(), 1);
    EXPECT_EQ(titles_.size(), 1);
}

TEST_F(UsageAskTest, TheBoxAnswersYesOnlyForItsYesButton) {
    gui::controls::MessageDialog* box = make_usage_ask_box(nullptr);
    QStringList labels;
    for (QPushButton* b : box->buttons()) labels << b->text();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    EXPECT_EQ(box->escape_button()->text(), QStringLiteral("No"));
    delete box;
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
