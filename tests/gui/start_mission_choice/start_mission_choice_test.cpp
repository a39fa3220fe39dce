// The resume-or-new question: Enter resumes, Escape or closing leaves no
// choice, a blank goal reads "(no goal set)".
#include "gui/day/start_mission_choice/start_mission_choice.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace orvane::gui::start_mission_choice {
namespace {

TEST(StartMissionChoice, EachWayOutLeavesItsChoice) {
    const struct {
        const char* what;
        std::function<void(StartMissionChoice&)> act;
        QString choice;
    } cases[] = {
        {"Enter", [](StartMissionChoice& d) { QTest::keyClick(&d, Qt::Key_Return); }, QStringLiteral("resume")},
        {"Same as yesterday", [](StartMissionChoice& d) { d.resume_button()->click(); }, QStringLiteral("resume")},
        {"New mission", [](StartMissionChoice& d) { d.new_button()->click(); }, QStringLiteral("new")},
        {"Escape", [](StartMissionChoice& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QString()},
        {"close", [](StartMissionChoice& d) { d.close(); }, QString()},
    };
    for (const auto& c : cases) {
        StartMissionChoice d(QStringLiteral("Ship the deck"));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        c.act(d);
        EXPECT_FALSE(d.isVisible()) << c.what;
        EXPECT_EQ(d.choice(), c.choice) << c.what;
    }
}

TEST(StartMissionChoice, ShowsYesterdaysGoalAsPlainTextOrSaysThereWasNone) {
    for (const auto& [goal, shown] : std::vector<std::pair<QString, QString>>{
             {QString(), QStringLiteral("(no goal set)")},
             {QStringLiteral("  \t "), QStringLiteral("(no goal set)")},
             {QStringLiteral("<b>Ship</b>"), QStringLiteral("<b>Ship</b>")}}) {
        StartMissionChoice d(goal);
        EXPECT_EQ(d.goal_label()->text(), shown);
        EXPECT_EQ(d.goal_label()->textFormat(), Qt::PlainText);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Today's mission"));
        EXPECT_GE(d.minimumWidth(), 470);
    }
}

}  // namespace
}  // namespace orvane::gui::start_mission_choice
