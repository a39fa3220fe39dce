// Suggested tasks and splits on the scripted engine, over the real mission
// store: titles the list already has are skipped, undo takes exactly the
// added ids wherever they went, redo makes them again, one request at a
// time, fully local mode asks nothing; a split follows its task by id and
// undoes only itself.
#include <QPushButton>

#include "core/prose.h"
#include "day_lists_fixture.h"
#include "gui/day/day_lists/dialogs.h"

namespace orvane::gui::day_lists {
namespace {

using test_support::DayListsTest;

json suggestion(const std::string& title, long long minutes = 25, const std::string& priority = "high") {
    return json{{"title", title}, {"estimated_minutes", minutes}, {"priority", priority}};
}

class SuggestionsTest : public DayListsTest {
public:
    void seed(std::vector<Task> tasks, const std::string& goal = "Ship the report") {
        DailyMission d;
        d.date = day(0);
        d.main_goal = goal;
        d.source_text = "Ship the report, then tidy up";
        d.energy_level = 4;
        d.tasks = std::move(tasks);
        store().set_mission(d);
    }
    std::size_t count() { return today_titles().size(); }
    bool wait_for_count(std::size_t n) {
        return wait_until([&] { return count() == n; });
    }
};

TEST_F(SuggestionsTest, WhatTheListHasIsSkippedAndTheRequestCarriesTheList) {
    seed({task("Write intro", "completed"), task("Email  Sam")});
    build();
    engine_->answer("split", json::array({suggestion("write   INTRO"), suggestion("email sam"),
                                          suggestion("Draft outline", 40, "low"), suggestion("draft  OUTLINE"),
                                          "not a task", suggestion(std::string(200, 'r'))}));
    page_->suggest_tasks_btn()->click();
    ASSERT_TRUE(wait_for_count(4));
    const auto d = store().today_mission();
    EXPECT_EQ(d->tasks[2].title, "Draft outline");
    EXPECT_EQ(d->tasks[2].estimated_minutes, 40);
    EXPECT_EQ(d->tasks[2].priority, "low");
    EXPECT_EQ(d->tasks[2].status, "pending");
    EXPECT_EQ(d->tasks[3].title, std::string(160, 'r'));
    EXPECT_EQ(last_toast(), suggested_tasks_added(2));
    EXPECT_EQ(window_->undo_manager()->peek_undo(), QStringLiteral("added 2 suggested tasks"));

    const auto calls = engine_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Ship the report");
    EXPECT_EQ(calls[0].energy, json(4));
    EXPECT_EQ(calls[0].context, std::optional<std::string>("Ship the report, then tidy up"));
    EXPECT_EQ(calls[0].existing, (std::optional<std::vector<std::string>>({"Write intro", "Email Sam"})));
    EXPECT_EQ(page_->suggest_tasks_btn()->text(), QStringLiteral("Suggest tasks"));
    EXPECT_TRUE(page_->suggest_tasks_btn()->isEnabled());
}

TEST_F(SuggestionsTest, NothingNewWarnsAndFocusesTheAddField) {
    seed({task("Write intro")});
    build();
    window_->show();
    engine_->answer("split", json::array({suggestion(" write intro ")}));
    lists_->suggest_tasks_for_today(false);
    ASSERT_TRUE(wait_until([&] { return last_toast() == QString::fromLatin1(SUGGEST_TASKS_NOTHING); }));
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(window_->focusWidget() == page_->add_task_input());
    // A failing engine reads the same.
    engine_->fail("split", "boom");
    page_->tasks_list_widget()->setFocus();
    ASSERT_TRUE(window_->focusWidget() != page_->add_task_input());
    lists_->suggest_tasks_for_today(false);
    ASSERT_TRUE(wait_until([&] { return window_->focusWidget() == page_->add_task_input(); }));
    EXPECT_EQ(count(), 1u);
}

TEST_F(SuggestionsTest, UndoTakesExactlyThoseIdsAndRedoMakesThemAgain) {
    seed({task("Existing")});
    build();
    engine_->answer("split", json::array({suggestion("Alpha"), suggestion("Beta")}));
    lists_->suggest_tasks_for_today(false);
    ASSERT_TRUE(wait_for_count(3));
    std::vector<std::string> first_ids;
    const auto added = store().today_mission();
    for (const Task& t : added->tasks)
        if (t.title != "Existing") first_ids.push_back(t.id);

    // Moved, edited and completed since: still exactly these two go.
    page_->ops().move_task(2, -1);
    page_->ops().move_task(1, -1);
    store().update(day(0), [](DailyMission& d) {
        for (Task& t : d.tasks) {
            if (t.title == "Alpha") t.title = "Alpha, edited";
            if (t.title == "Beta") t.status = "completed";
        }
    });
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("Typed meanwhile")));
    window_->dashboard_undo();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Existing", "Typed meanwhile"}));

    // Redo: new ids, leaving out a title typed in the meantime.
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("beta")));
    window_->dashboard_redo();
    const auto d = store().today_mission();
    ASSERT_EQ(d->tasks.size(), 4u);
    EXPECT_EQ(d->tasks.back().title, "Alpha");
    EXPECT_EQ(std::count(first_ids.begin(), first_ids.end(), d->tasks.back().id), 0);
    EXPECT_EQ(d->tasks.back().status, "pending");
    // And the next undo takes the new id.
    window_->dashboard_undo();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Existing", "Typed meanwhile", "beta"}));
}

TEST_F(SuggestionsTest, TheToastsUndoThenTheWindowsUndoRemoveOnce) {
    seed({task("Existing")});
    build();
    engine_->answer("split", json::array({suggestion("Alpha")}));
    lists_->suggest_tasks_for_today(false);
    ASSERT_TRUE(wait_for_count(2));
    EXPECT_EQ(last_toast(), QStringLiteral("I added 1 task. Change or remove it if it does not fit."));
    press_toast_button();
    EXPECT_EQ(count(), 1u);
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("Another")));
    window_->dashboard_undo();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Existing", "Another"}));
}

TEST_F(SuggestionsTest, WhileARequestIsOutBothDoorsWait) {
    seed({task("Existing")});
    build();
    engine_->hold();
    engine_->answer("split", json::array({suggestion("Alpha")}));
    page_->suggest_tasks_btn()->click();
    ASSERT_TRUE(engine_->wait_for_calls(1));
    EXPECT_EQ(page_->suggest_tasks_btn()->text(), QStringLiteral("Suggesting\u2026"));
    EXPECT_FALSE(page_->suggest_tasks_btn()->isEnabled());
    lists_->suggest_tasks_for_today(true);  // "Suggest some for me"
    EXPECT_EQ(engine_->calls().size(), 1u);
    engine_->release();
    ASSERT_TRUE(wait_for_count(2));
    EXPECT_EQ(page_->suggest_tasks_btn()->text(), QStringLiteral("Suggest tasks"));
    EXPECT_TRUE(page_->suggest_tasks_btn()->isEnabled());
}

TEST_F(SuggestionsTest, FullyLocalModeAsksNothingAndSaysWhy) {
    seed({task("Write the report")});
    build();
    monitor_->notice = "Fully local mode is on.";
    lists_->suggest_tasks_for_today(true);
    lists_->break_task_into_subtasks(0);
    const QString said = controls::plain_html(QStringLiteral("Fully local mode is on."));
    EXPECT_EQ(boxes_of("alert"), (std::vector<std::pair<QString, QString>>{{QStringLiteral("Suggest tasks"), said},
                                                                          {QStringLiteral("Break into subtasks"), said}}));
    QTest::qWait(50);
    EXPECT_TRUE(engine_->calls().empty());
    EXPECT_EQ(count(), 1u);

    // No engine, no goal: said or focused before any request.
    monitor_->notice.clear();
    no_engine_ = true;
    lists_->suggest_tasks_for_today(false);
    EXPECT_EQ(last_toast(), QString::fromUtf8(SUGGEST_NO_AI));
    lists_->break_task_into_subtasks(0);
    EXPECT_EQ(last_toast(), QString::fromLatin1(SPLIT_NO_AI));
    EXPECT_TRUE(engine_->calls().empty());

    // An engine with no model set up: said the one way, nothing asked.
    no_engine_ = false;
    engine_->set_can_serve(false);
    lists_->suggest_tasks_for_today(false);
    EXPECT_EQ(last_toast(), QString::fromUtf8(ai::NO_MODEL_SET_UP));
    QTest::qWait(20);
    EXPECT_TRUE(engine_->calls().empty());
}

class SplitTest : public SuggestionsTest {
public:
    // Accepts the split dialog and records what it showed.
    void accept_splits() {
        answer_ = [this](QDialog& d) {
            if (auto* split = qobject_cast<SplitDialog*>(&d)) {
                heading_ = split->heading()->text();
                return static_cast<int>(QDialog::Accepted);
            }
            return 0;
        };
    }
    QString heading_;
};

TEST_F(SplitTest, TheTaskInHandSplitsIntoStepsAndUndoPutsOnlyItBack) {
    seed({task("Done first", "completed"), task("Write the report"), task("Send it")});
    build();
    accept_splits();
    const std::string id = store().today_mission()->tasks[1].id;
    engine_->answer("split", json::array({suggestion("Collect numbers"), suggestion(std::string(200, 's')),
                                          json{{"title", "  "}}}));
    lists_->break_task_into_subtasks(1, id);
    ASSERT_TRUE(wait_for_count(4));
    EXPECT_EQ(heading_, QStringLiteral("Replace this task with 3 smaller steps?"));
    auto d = store().today_mission();
    EXPECT_EQ(d->tasks[1].title, "Collect numbers");
    EXPECT_EQ(d->tasks[1].status, "active");  // the first step is the task in hand
    EXPECT_EQ(d->tasks[2].title, std::string(160, 's'));
    EXPECT_EQ(d->tasks[3].title, "Send it");
    const auto calls = engine_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Write the report");
    EXPECT_FALSE(calls[0].context.has_value());
    EXPECT_FALSE(calls[0].existing.has_value());

    // Work done after the split survives its undo; redo splits again by id.
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("Later task")));
    window_->dashboard_undo();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Done first", "Write the report", "Send it", "Later task"}));
    EXPECT_EQ(store().today_mission()->tasks[1].id, id);
    window_->dashboard_redo();
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Done first", "Collect numbers", std::string(160, 's'),
                                                        "Send it", "Later task"}));
}

TEST_F(SplitTest, ATaskDeletedBeforeUseTheseStepsIsNotSplit) {
    seed({task("Write the report"), task("Send it")});
    build();
    const std::string id = store().today_mission()->tasks[0].id;
    answer_ = [this, id](QDialog& d) {
        // Deleted while the dialog was up.
        page_->ops().remove_task_by_id(id);
        return qobject_cast<SplitDialog*>(&d) ? static_cast<int>(QDialog::Accepted) : 0;
    };
    engine_->answer("split", json::array({suggestion("One"), suggestion("Two")}));
    lists_->break_task_into_subtasks(0, id);
    ASSERT_TRUE(wait_until([&] { return dialogs_ == 1; }));
    EXPECT_EQ(today_titles(), std::vector<std::string>{"Send it"});

    // A finished task is not split; an empty answer says so.
    seed({task("Finished", "completed"), task("Open one")});
    lists_->break_task_into_subtasks(0);
    EXPECT_EQ(last_toast(), QString::fromLatin1(SPLIT_ALREADY_DONE));
    engine_->answer("split", json::array());
    lists_->break_task_into_subtasks(1);
    ASSERT_TRUE(wait_until([&] { return last_toast() == QString::fromLatin1(SPLIT_NOTHING); }));
    EXPECT_EQ(count(), 2u);
}

}  // namespace
}  // namespace orvane::gui::day_lists
