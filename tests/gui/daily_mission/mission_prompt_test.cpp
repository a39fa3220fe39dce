// The day form in a window of its own (as a launch gate and not), and the
// welcome-back banner.
#include "gui/day/daily_mission/mission_prompt.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "fakes/ui_ports.h"
#include "gui/day/daily_mission/mission_form.h"

namespace orvane::gui::daily_mission {
namespace {

// The prompts' ports: nothing they do here asks for a box.
orvane::test::FakeUiPorts ui;

json prompt_record() {
    return json{{"id", "day-1"},
                {"date", "2026-12-15"},
                {"main_goal", "Ship the deck"},
                {"why", "Board on Friday"},
                {"tasks", json::array({json{{"title", "Outline"}}, json{{"title", "Slides"}}})},
                {"distraction_rules", json::array()}};
}

// Asks the window to close as the window system would (Alt+F4).
bool prompt_close_request(DailyMissionPrompt& p) {
    QCloseEvent e;
    QCoreApplication::sendEvent(&p, &e);
    return e.isAccepted();
}

TEST(MissionPrompt, AGateHoldsUntilItsReviewStepWasFilledAndNeverLetsEscapeClose) {
    DailyMissionPrompt p(ui, nullptr, nullptr, QStringLiteral("Ship the deck"), nullptr, true);
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Today's Mission"));
    EXPECT_FALSE(p.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(p.form()->current_step(), 0);

    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(prompt_close_request(p));
    p.reject();
    EXPECT_TRUE(p.isVisible());

    // The review step filled once: a close request is honoured, Escape still not.
    p.form()->write_tasks_myself();
    ASSERT_TRUE(p.form()->working_mission().has_value());
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible());
    QSignalSpy created(&p, &DailyMissionPrompt::created);
    EXPECT_TRUE(prompt_close_request(p));
    EXPECT_EQ(created.count(), 0);
}

TEST(MissionPrompt, ConfirmingAGateEmitsCreatedOnceAndAccepts) {
    DailyMissionPrompt p(ui, nullptr, nullptr, {}, nullptr, true, prompt_record());
    p.show();
    QSignalSpy created(&p, &DailyMissionPrompt::created);
    p.form()->confirm();
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created[0][0].value<json>()["main_goal"], "Ship the deck");
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_FALSE(p.isVisible());
}

TEST(MissionPrompt, WithoutAGateEscapeOrCloseLeaveAtAnyTimeWithNoPayload) {
    for (const bool escape : {true, false}) {
        DailyMissionPrompt p(ui, nullptr, nullptr);
        p.show();
        QSignalSpy created(&p, &DailyMissionPrompt::created);
        if (escape)
            QTest::keyClick(&p, Qt::Key_Escape);
        else
            EXPECT_TRUE(prompt_close_request(p));
        EXPECT_FALSE(p.isVisible()) << escape;
        EXPECT_EQ(p.result(), QDialog::Rejected);
        EXPECT_EQ(created.count(), 0);
    }
}

TEST(MissionPrompt, ARecordOpensOnTheReviewStepToEdit) {
    DailyMissionPrompt p(ui, nullptr, nullptr, {}, nullptr, false, prompt_record());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Edit Today's Mission"));
    EXPECT_EQ(p.form()->current_step(), 1);
    EXPECT_EQ(p.form()->primary_button()->text(), QStringLiteral("Save changes"));
    EXPECT_GE(p.minimumWidth(), kPromptMinWidth);
    EXPECT_EQ(p.size(), QSize(kPromptWidth, kPromptHeight));
    // What a caller asks of the form is asked of the window.
    EXPECT_EQ(p->form_state(), QStringLiteral("edit"));
}

TEST(WelcomeBackBanner, ShowsTheGoalAsGivenAndSaysWhichButtonWasPressed) {
    const struct {
        json mission;
        QString shown;
    } cases[] = {
        {json::object(), QStringLiteral(" - ")},
        {json{{"main_goal", ""}}, QString()},
        {json{{"main_goal", "<i>Ship</i> the deck"}}, QStringLiteral("<i>Ship</i> the deck")},
    };
    for (const auto& c : cases) {
        WelcomeBackBanner b(c.mission);
        EXPECT_EQ(b.goal_label()->text(), c.shown);
        EXPECT_EQ(b.goal_label()->textFormat(), Qt::PlainText);
    }
    WelcomeBackBanner b(json{{"main_goal", "x"}});
    QSignalSpy edit(&b, &WelcomeBackBanner::edit_requested);
    QSignalSpy start(&b, &WelcomeBackBanner::start_focus_requested);
    b.edit_button()->click();
    b.start_focus_button()->click();
    b.start_focus_button()->click();
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(start.count(), 2);
}

}  // namespace
}  // namespace orvane::gui::daily_mission
