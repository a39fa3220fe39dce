// Mission templates on the real stores: the dialog's save box and its
// refusal of a blank name, the cards, applying over a day with tasks (and
// its undo), the use count and order, and the store's cap.
#include <QTest>

#include "gui/window_api/undo.h"
#include "gui/day/presets/mission_templates_dialog.h"
#include "gui/presets/presets_fixture.h"

namespace orvane::gui::presets {
namespace {

using test_support::CardText;
using test_support::cards_of;
using test_support::press_on_card;

class TemplatesTest : public test_support::PresetsTest {};

TEST_F(TemplatesTest, OnlyATodayWithAGoalOffersTheSaveBox) {
    const struct {
        const char* what;
        std::optional<std::string> goal;
        bool save_box;
    } cases[] = {{"no mission", std::nullopt, false}, {"a goal of blanks", "   ", false}, {"a goal", "Ship it", true}};
    for (const auto& c : cases) {
        std::optional<DailyMission> today;
        if (c.goal) {
            today = DailyMission{};
            today->main_goal = *c.goal;
        }
        MissionTemplatesDialog d(&templates_, today);
        EXPECT_EQ(d.name_field() != nullptr, c.save_box) << c.what;
        EXPECT_EQ(d.list()->empty_label() != nullptr, true) << c.what;
    }
}

TEST_F(TemplatesTest, ABlankNameAsksForOneAndSavesNothing) {
    const DailyMission today = today_with("Clear the inbox", {"Triage", "Reply"});
    MissionTemplatesDialog d(&templates_, today);
    d.name_field()->setText(QStringLiteral("   "));
    d.save_button()->click();
    EXPECT_EQ(d.name_field()->placeholderText(), QStringLiteral("Please give the template a short name first"));
    EXPECT_TRUE(templates_.all().empty());

    d.name_field()->setText(QStringLiteral("Email triage"));
    QTest::keyClick(d.name_field(), Qt::Key_Return);
    ASSERT_EQ(templates_.all().size(), 1u);
    const MissionTemplate t = templates_.all()[0];
    EXPECT_EQ(t.name, "Email triage");
    EXPECT_EQ(t.main_goal, "Clear the inbox");
    EXPECT_EQ(t.tasks, (std::vector<json>{{{"title", "Triage"}, {"estimated_minutes", 30}},
                                          {{"title", "Reply"}, {"estimated_minutes", 30}}}));
    EXPECT_TRUE(d.name_field()->text().isEmpty());
    EXPECT_EQ(cards_of(d.list()), (std::vector<CardText>{{"Email triage", "", "Clear the inbox"}}));
}

TEST_F(TemplatesTest, ApplyingReplacesTodaysTasksKeepsTheDayAndCountsTheUse) {
    build();
    const DailyMission before = today_with("Old goal", {"a", "b", "c", "d", "e"});
    const MissionTemplate t = templates_.add("Friday wrap-up", "Close the week", "So Monday is calm",
                                             {{{"title", "Review PRs"}, {"estimated_minutes", 20}},
                                              {{"title", "Plan Monday"}, {"estimated_minutes", 10}}},
                                             "direct", "high", 25);
    clk_.advance(10);
    templates_.add("Other", "Something else");
    ASSERT_TRUE(presets_->apply_mission_template(QString::fromStdString(t.id)));

    const auto day = store().today_mission();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->id, before.id);
    EXPECT_EQ(day->main_goal, "Close the week");
    EXPECT_EQ(day->why, "So Monday is calm");
    EXPECT_EQ(day->coaching_preferences, "direct");
    EXPECT_EQ(day->strictness, "high");
    EXPECT_EQ(day->suggested_focus_minutes, 25);
    ASSERT_EQ(today_titles(), (std::vector<std::string>{"Review PRs", "Plan Monday"}));
    for (const Task& task : day->tasks) {
        EXPECT_NE(task.status, "completed");
        EXPECT_TRUE(task.status == "pending" || task.status == "active") << task.status;
        for (const Task& old : before.tasks) EXPECT_NE(task.id, old.id);
    }
    EXPECT_EQ(day->tasks[1].estimated_minutes, 10);
    EXPECT_EQ(last_toast(), QStringLiteral("Applied template: Friday wrap-up"));

    // Applied twice: "used 2×" and first in the list (and so in the palette).
    clk_.advance(10);
    ASSERT_TRUE(presets_->apply_mission_template(QString::fromStdString(t.id)));
    ASSERT_EQ(today_titles().size(), 2u);
    MissionTemplatesDialog d(&templates_, store().today_mission());
    const auto cards = cards_of(d.list());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0], (CardText{"Friday wrap-up", QStringLiteral("used 2\u00d7"), "Close the week"}));
    EXPECT_EQ(cards[1].used, QString());
    // An id the store does not hold changes nothing.
    EXPECT_FALSE(presets_->apply_mission_template(QStringLiteral("no-such-id")));
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Review PRs", "Plan Monday"}));
}

TEST_F(TemplatesTest, UndoBringsTheDayBackAndKeepsTasksAddedSince) {
    build();
    const DailyMission before = today_with("Old goal", {"a", "b"});
    const MissionTemplate t = templates_.add("T", "New goal", "", {{{"title", "x"}}});
    ASSERT_TRUE(presets_->apply_mission_template(QString::fromStdString(t.id)));
    store().update(today_str(), [](DailyMission& d) { d.tasks.push_back(task("typed since")); });

    window_->dashboard_undo();
    const auto day = store().today_mission();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->main_goal, "Old goal");
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"a", "b", "typed since"}));
    EXPECT_EQ(day->tasks[0].id, before.tasks[0].id);

    // A day that had no record: undo takes the template's day away again.
    store().remove_day(today_str(), true);
    ASSERT_TRUE(presets_->apply_mission_template(QString::fromStdString(t.id)));
    window_->dashboard_undo();
    EXPECT_FALSE(store().today_mission());
}

TEST_F(TemplatesTest, ThePresetsPillOpensTheDialogAndAppliesTheChosenCard) {
    build();
    today_with("Old goal", {"a"});
    const MissionTemplate t = templates_.add("Email triage", "Inbox zero", "", {{{"title", "Triage"}}});
    answer_ = [](QDialog& d) {
        auto& dialog = dynamic_cast<MissionTemplatesDialog&>(d);
        press_on_card(dialog.list(), 0, "presetApply");
        return d.result();
    };
    page_->actions().open_mission_templates_dialog(*page_);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(today_titles(), std::vector<std::string>{"Triage"});
    EXPECT_EQ(templates_.get(t.id)->use_count, 1);

    // Closed with Close: nothing is applied.
    answer_ = [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("presetClose"))->click();
        return d.result();
    };
    today_with("Kept", {"k"});
    page_->actions().open_mission_templates_dialog(*page_);
    EXPECT_EQ(today_titles(), std::vector<std::string>{"k"});
}

TEST_F(TemplatesTest, CardsCutLongGoalsAndShowNamesAsPlainText) {
    templates_.add("<b>Bold</b>", std::string(200, 'g'));
    clk_.advance(1);
    templates_.add("", std::string(140, 'h'));
    MissionTemplatesDialog d(&templates_);
    const auto cards = cards_of(d.list());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].name, QStringLiteral("(no name)"));
    EXPECT_EQ(cards[0].line, QString(140, QChar('h')));
    EXPECT_EQ(cards[1].name, QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(cards[1].line, QString(140, QChar('g')) + QChar(0x2026));
    for (QLabel* l : d.list()->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);

    // Deleting a card takes it out of the store at once.
    press_on_card(d.list(), 0, "presetDelete");
    EXPECT_EQ(templates_.all().size(), 1u);
    EXPECT_EQ(cards_of(d.list()).size(), 1u);
}

TEST_F(TemplatesTest, TheFiftyFirstTemplateDropsTheLeastRecentlyUsed) {
    const DailyMission today = today_with("Goal", {"t"});
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        clk_.advance(1);
        ids.push_back(templates_.add("T" + std::to_string(i), "Goal").id);
    }
    clk_.advance(1);
    templates_.mark_used(ids[0]);  // the oldest was used lately: it stays
    clk_.advance(1);
    MissionTemplatesDialog d(&templates_, today);
    d.name_field()->setText(QStringLiteral("Fifty-first"));
    d.save_button()->click();
    EXPECT_EQ(templates_.all().size(), 50u);
    EXPECT_TRUE(templates_.get(ids[0]));
    EXPECT_FALSE(templates_.get(ids[1]));
    EXPECT_EQ(cards_of(d.list()).size(), 50u);
}

}  // namespace
}  // namespace orvane::gui::presets
