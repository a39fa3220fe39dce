// Delete all tasks over the real mission store: no dialog without tasks,
// Cancel, the two wordings and the New tasks choice they lead to, the
// whole day back through the toast's Undo and the window's undo, redo
// without a dialog, and tasks typed after the delete surviving its undo.
#include <QPushButton>

#include "day_lists_fixture.h"
#include "gui/day/day_lists/dialogs.h"
#include "gui/day/day_page/day_page.h"

namespace orvane::gui::day_lists {
namespace {

using test_support::DayListsTest;

class DeleteAllTest : public DayListsTest {
public:
    // A day with a mission, its settings and three tasks in three states.
    DailyMission seed() {
        DailyMission d;
        d.date = day(0);
        d.main_goal = "Ship the report";
        d.why = "The team waits on it";
        d.energy_level = 6;
        d.strictness = "high";
        d.suggested_focus_minutes = 50;
        d.tasks = {task("Outline", "completed"), task("Draft"), task("Review", "skipped")};
        return store().set_mission(d);
    }
    // Answers the delete question with `choice`, records the words, and
    // answers any New tasks dialog with `then`.
    void choose(DeleteAllChoice choice, NewTasksChoice then = NewTasksChoice::Closed) {
        answer_ = [this, choice, then](QDialog& d) {
            if (auto* del = qobject_cast<DeleteAllDialog*>(&d)) {
                words_ = {del->explanation()->text(), del->primary_button()->text(),
                          del->secondary_button()->text()};
                return static_cast<int>(choice);
            }
            if (auto* fresh = qobject_cast<NewTasksDialog*>(&d)) {
                new_tasks_seen_ = true;
                suggest_offered_ = fresh->suggest_button() != nullptr;
                return static_cast<int>(then);
            }
            return 0;
        };
    }
    static std::vector<std::pair<std::string, std::string>> ids_and_states(const DailyMission& d) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Task& t : d.tasks) out.emplace_back(t.id, t.status);
        return out;
    }

    std::vector<QString> words_;
    bool new_tasks_seen_ = false;
    bool suggest_offered_ = false;
};

TEST_F(DeleteAllTest, NoTasksNoDialogAndCancelChangesNothing) {
    build();
    lists_->open_delete_all_tasks_dialog();
    store().open_day_without_a_mission();
    lists_->open_delete_all_tasks_dialog();
    EXPECT_EQ(dialogs_, 0);

    const DailyMission before = seed();
    EXPECT_TRUE(page_->delete_all_tasks_btn()->isEnabled());
    choose(DeleteAllChoice::Cancel);
    page_->delete_all_tasks_btn()->click();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(ids_and_states(*store().today_mission()), ids_and_states(before));
    EXPECT_EQ(store().today_mission()->main_goal, "Ship the report");
    EXPECT_FALSE(window_->undo_manager()->can_undo());
}

TEST_F(DeleteAllTest, TheWordingFollowsADayOpenedWithoutAMission) {
    const auto& with = delete_all_words(false);
    const auto& without = delete_all_words(true);
    struct Case {
        const char* name;
        bool no_goal_day;
        const DeleteAllWords& words;
        bool suggest_offered;
    } cases[] = {
        {"opened without a mission", true, without, false},
        {"an empty goal on a day with a record", false, with, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        store().reset_today();
        DailyMission d;
        d.date = day(0);
        d.no_goal_day = c.no_goal_day;
        d.tasks = {task("Only one")};
        store().set_mission(d);
        build();
        new_tasks_seen_ = false;
        choose(DeleteAllChoice::KeepMission);
        lists_->open_delete_all_tasks_dialog();
        ASSERT_EQ(words_.size(), 3u);
        EXPECT_EQ(words_[0], QString::fromLatin1(c.words.explanation));
        EXPECT_EQ(words_[1], QString::fromLatin1(c.words.primary));
        EXPECT_EQ(words_[2], QString::fromLatin1(c.words.secondary));
        EXPECT_TRUE(new_tasks_seen_);
        EXPECT_EQ(suggest_offered_, c.suggest_offered);
        EXPECT_TRUE(store().today_mission()->tasks.empty());
        // One task: no plural.
        EXPECT_EQ(last_toast(), QStringLiteral("Deleted 1 task"));
        EXPECT_EQ(window_->undo_manager()->peek_undo(), QStringLiteral("deleted 1 task"));
    }
}

TEST_F(DeleteAllTest, StartingOverThenUndoBringsTheWholeDayBackAndRedoRepeatsIt) {
    const DailyMission before = seed();
    build();
    choose(DeleteAllChoice::NewMission);
    lists_->open_delete_all_tasks_dialog();
    EXPECT_FALSE(store().today_mission().has_value());
    EXPECT_EQ(last_toast(), QStringLiteral("Deleted 3 tasks"));
    // Start your day opened in place of Today.
    ASSERT_NE(pages_->day_page(), nullptr);
    day_page::DayPage* opened = pages_->day_page();

    // The toast's Undo: goal, why, settings and every task with its id and
    // status; no page opens or closes.
    press_toast_button();
    const auto back = store().today_mission();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->main_goal, "Ship the report");
    EXPECT_EQ(back->why, "The team waits on it");
    EXPECT_EQ(back->energy_level, 6);
    EXPECT_EQ(back->strictness, "high");
    EXPECT_EQ(back->suggested_focus_minutes, 50);
    EXPECT_EQ(ids_and_states(*back), ids_and_states(before));
    EXPECT_EQ(pages_->day_page(), opened);
    EXPECT_EQ(last_toast(), QStringLiteral("Restored 3 tasks"));

    // The entry stayed on the stack: Ctrl+Z restores the same day again,
    // and Ctrl+Y repeats the same kind of delete with no dialog.
    const int asked = dialogs_;
    window_->dashboard_undo();
    EXPECT_EQ(ids_and_states(*store().today_mission()), ids_and_states(before));
    window_->dashboard_redo();
    EXPECT_EQ(dialogs_, asked);
    EXPECT_FALSE(store().today_mission().has_value());
}

TEST_F(DeleteAllTest, KeepingTheMissionThenUndoKeepsTasksTypedSince) {
    const DailyMission before = seed();
    build();
    window_->show();
    choose(DeleteAllChoice::KeepMission, NewTasksChoice::WriteMyself);
    lists_->open_delete_all_tasks_dialog();
    EXPECT_TRUE(new_tasks_seen_);
    EXPECT_TRUE(suggest_offered_);
    EXPECT_TRUE(window_->focusWidget() == page_->add_task_input());
    EXPECT_EQ(store().today_mission()->main_goal, "Ship the report");
    EXPECT_TRUE(store().today_mission()->tasks.empty());

    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("New plan")));
    window_->dashboard_undo();
    const auto back = store().today_mission();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tasks.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back->tasks[i].id, before.tasks[i].id);
    EXPECT_EQ(back->tasks.back().title, "New plan");

    // Redo empties the list again, keeps the mission, and asks nothing.
    const int asked = dialogs_;
    window_->dashboard_redo();
    EXPECT_TRUE(store().today_mission()->tasks.empty());
    EXPECT_EQ(store().today_mission()->main_goal, "Ship the report");
    EXPECT_EQ(dialogs_, asked);
}

}  // namespace
}  // namespace orvane::gui::day_lists
