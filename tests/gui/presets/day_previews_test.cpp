// The developer section reaches the day form's own window and the
// resume-or-new question by name; neither writes anything.
#include <QListWidget>

#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/presets/presets_fixture.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"

namespace orvane::gui::presets {
namespace {

class DayPreviewsTest : public test_support::PresetsTest {};

TEST_F(DayPreviewsTest, TheMissionPromptOpensOnTheSampleAndConfirmingWritesNothing) {
    build();
    today_with("Mine", {"a"});
    QString title;
    int rows = -1, step = -1;
    answer_ = [&](QDialog& d) {
        auto& p = dynamic_cast<daily_mission::DailyMissionPrompt&>(d);
        title = p.windowTitle();
        step = p.form()->current_step();
        rows = p.form()->task_list()->count();
        p.form()->confirm();
        return d.result();
    };
    window_->run_dev_action(DEV_MISSION_PROMPT);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(title, QString::fromLatin1(DEV_PROMPT_TITLE));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(store().today_mission()->main_goal, "Mine");
    EXPECT_EQ(today_titles(), std::vector<std::string>{"a"});
}

TEST_F(DayPreviewsTest, TheResumeForkShowsYesterdaysGoalAndSaysWhatWasPicked) {
    build();
    set_day(2025, 1, 7);
    today_with("Yesterday's goal", {"left open"});
    set_day(2025, 1, 8);
    QString goal;
    answer_ = [&](QDialog& d) {
        auto& c = dynamic_cast<start_mission_choice::StartMissionChoice&>(d);
        goal = c.goal_label()->text();
        c.new_button()->click();
        return d.result();
    };
    window_->run_dev_action(DEV_RESUME_FORK);
    EXPECT_EQ(goal, QStringLiteral("Yesterday's goal"));
    EXPECT_EQ(last_toast(), QStringLiteral("Resume-or-new choice: new"));
    EXPECT_FALSE(store().today_mission());

    // Closed without a choice, over a sample goal when yesterday has none.
    store().remove_day("2025-01-07", true);
    answer_ = [&](QDialog& d) {
        goal = dynamic_cast<start_mission_choice::StartMissionChoice&>(d).goal_label()->text();
        d.reject();
        return d.result();
    };
    window_->run_dev_action(DEV_RESUME_FORK);
    EXPECT_EQ(goal, QString::fromLatin1(DEV_SAMPLE_GOAL));
    EXPECT_EQ(last_toast(), QStringLiteral("Resume-or-new choice: none (reads as new)"));
}

}  // namespace
}  // namespace orvane::gui::presets
