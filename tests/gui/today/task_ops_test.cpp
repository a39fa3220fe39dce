// The task operations over the real mission store on a temporary folder:
// adding (the add field, the hotkey popup, action items), start, complete
// and what follows the last task, delete and edit with undo through the
// real undo stack, moves and drops, the bulk append and removal, and a
// data folder that cannot be written.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "data/store_fixture.h"
#include "data/today_tasks.h"
#include "fakes/ui_ports.h"
#include "gui/window_api/undo.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/today/manual_delays.h"
#include "gui/day/today/edit_task_dialog.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {
namespace {

namespace fs = std::filesystem;

class TaskOpsTest : public StoreTest {
public:
    using StoreTest::store;
    TaskOpsTest() : config_(dir_.file("config.json"), default_config()) {}

    // The page over the store, with the real undo stack and recorded slots.
    TodayPage& page() {
        if (!page_) {
            TodayWindow w;
            w.config = &config_;
            w.missions = &store();
            w.window = &window_;
            w.tasks.push_undo = [this](const QString& label, std::function<void()> undo, std::function<void()> redo,
                                       const QString& toast) {
                undo_.push(label, std::move(undo), std::move(redo));
                undo_toasts.push_back(toast);
            };
            w.tasks.track_usage = [this](const QString& event) { usage.push_back(event); };
            w.tasks.play_mission_complete = [this] { ++sounds; };
            w.tasks.offer_post_mission_choice = [this] { ++offers; };
            w.delays = shared_delays;
            // The real Edit task dialog, filled in as a person would.
            ui.dialog_with = [this](QDialog& d) {
                auto& dialog = dynamic_cast<EditTaskDialog&>(d);
                if (during_dialog) during_dialog();
                if (!next_edit) return static_cast<int>(QDialog::Rejected);
                dialog.title_field()->setText(next_edit->title);
                choose(dialog.priority_box(), next_edit->priority);
                choose(dialog.repeat_box(), next_edit->recurring);
                dialog.notes_box()->setPlainText(next_edit->description);
                dialog.save_button()->click();
                return dialog.result();
            };
            page_ = std::make_unique<TodayPage>(ui, std::move(w));
        }
        return *page_;
    }
    TaskOps& ops() { return page().ops(); }
    static void choose(QComboBox* box, const QString& value) {
        const int i = box->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        box->setCurrentIndex(i);
    }
    DailyMission day(std::vector<Task> tasks, const std::string& status = "active") {
        DailyMission d;
        d.date = today_str();
        d.tasks = std::move(tasks);
        d.status = status;
        return d;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        if (auto d = store().today_mission())
            for (const Task& t : d->tasks) out.push_back(t.title);
        return out;
    }
    std::string id_at(int i) { return store().today_mission()->tasks.at(static_cast<std::size_t>(i)).id; }
    QString last_toast() const {
        return ui.toasts.empty() ? QString() : QString::fromStdString(ui.toasts.back().second);
    }

    ConfigManager config_;
    QWidget window_;
    dashboard::UndoManager undo_;
    std::vector<QString> undo_toasts;
    std::vector<QString> usage;
    int sounds = 0;
    int offers = 0;
    // The page's one-shot delays, on a clock the test moves.
    std::shared_ptr<test::ManualDelays> shared_delays = std::make_shared<test::ManualDelays>();
    test::ManualDelays& delays = *shared_delays;
    std::optional<TaskEdit> next_edit;
    std::function<void()> during_dialog;
    orvane::test::FakeUiPorts ui;
    std::unique_ptr<TodayPage> page_;
};

// ------------------------------------------------------------------ adding

TEST_F(TaskOpsTest, QuickAddOnAMorningWithoutARecordOpensTheDayWithThatTaskInHand) {
    page().add_task_input()->setText(QStringLiteral("  Write intro  "));
    ops().quick_add_task();
    const auto d = store().today_mission();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->tasks.size(), 1u);
    EXPECT_EQ(d->tasks[0].title, "Write intro");
    EXPECT_EQ(d->tasks[0].status, "active");
    EXPECT_EQ(d->tasks[0].priority, "medium");
    EXPECT_EQ(d->tasks[0].estimated_minutes, 30);
    EXPECT_TRUE(page().add_task_input()->text().isEmpty());
    EXPECT_EQ(settings::day_started_on.get(config_), today_str());
    EXPECT_EQ(page().mission_hero()->goal_label()->text(), QStringLiteral("Write intro"));

    // An empty field does nothing, and keeps nothing.
    page().add_task_input()->setText(QStringLiteral("   "));
    ops().quick_add_task();
    EXPECT_EQ(store().today_mission()->tasks.size(), 1u);
}

TEST_F(TaskOpsTest, AddingToAFinishedDayReopensItAndClearsDoneForTheDay) {
    for (const char* status : {"completed", "done"}) {
        SCOPED_TRACE(status);
        store().set_mission(day({task("A", "completed")}, status));
        settings::done_for_day.set(config_, today_str());
        EXPECT_TRUE(ops().add_today_task(QStringLiteral("More")));
        EXPECT_EQ(store().today_mission()->status, "active");
        EXPECT_EQ(settings::done_for_day.get(config_), "");
    }
}

TEST_F(TaskOpsTest, TheHotkeyPopupAndActionItems) {
    auto [added, message] = ops().add_from_anywhere(QStringLiteral("  write\n report "));
    EXPECT_TRUE(added);
    EXPECT_EQ(message, QStringLiteral("Added: write report"));
    EXPECT_EQ(titles(), std::vector<std::string>{"write report"});
    EXPECT_EQ(ops().add_from_anywhere(QStringLiteral(" \n\t ")), std::make_pair(false, QString()));

    // 20 lines: the first 15 are looked at, the blanks among them counted.
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << (i == 3 || i == 7 ? QStringLiteral("   ") : QStringLiteral("item %1").arg(i));
    lines[5] = QString(200, QLatin1Char('x'));
    const auto [n, text] = ops().add_action_items(lines);
    EXPECT_EQ(n, 13);
    EXPECT_EQ(text, QStringLiteral("Added 13 tasks to today's list \u2713"));
    const auto all = titles();
    EXPECT_EQ(all.size(), 14u);
    EXPECT_EQ(all.back(), "item 14");
    EXPECT_EQ(all[5], std::string(160, 'x'));  // the sixth line, cut

    EXPECT_EQ(ops().add_action_items({QStringLiteral(" "), QString()}),
              std::make_pair(0, QStringLiteral("Couldn't add those to today's list.")));
    EXPECT_EQ(ops().add_action_items({QStringLiteral("one")}), std::make_pair(1, QStringLiteral("Added 1 task to today's list \u2713")));
}

TEST_F(TaskOpsTest, ATitleIsCutTo300CharactersNeverInsideACharacter) {
    // 299 letters, then characters outside the basic plane (two UTF-16 units each).
    QString long_title(299, QLatin1Char('a'));
    for (int i = 0; i < 5; ++i) long_title += QString::fromUtf8("\xF0\x9F\x93\x9D");
    EXPECT_TRUE(ops().add_today_task(long_title));
    const QString stored = QString::fromStdString(titles().at(0));
    EXPECT_EQ(stored.toUcs4().size(), 300);
    EXPECT_TRUE(stored.endsWith(QString::fromUtf8("a\xF0\x9F\x93\x9D")));
}

TEST_F(TaskOpsTest, AStampThatCannotBeWrittenStillAddsTheTaskAndNoLogLineCarriesItsTitle) {
    store().set_mission(day({task("A")}));
    page().add_task_input()->setText(QStringLiteral("Secret title"));
    test::LogCapture logs;
    // A configuration whose state is no mapping: the day-started stamp fails.
    config_.set({"state"}, json("not a mapping"));
    ops().quick_add_task();
    EXPECT_EQ(titles().back(), "Secret title");
    EXPECT_TRUE(page().add_task_input()->text().isEmpty());
    EXPECT_FALSE(logs.mentions("Secret"));
}

// ------------------------------------------------------------ one task

TEST_F(TaskOpsTest, StartMovesTheTaskToTheFirstOpenPlace) {
    store().set_mission(day({task("Done one", "completed"), task("A"), task("B"), task("C")}));
    ops().start_task_by_index(3);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Done one", "C", "A", "B"}));
    EXPECT_EQ(store().today_mission()->tasks[1].status, "active");
    EXPECT_EQ(last_toast(), QStringLiteral("In hand now: C"));

    // A skipped task and an index past the end change nothing.
    store().set_mission(day({task("A"), task("S", "skipped")}));
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    ops().start_task_by_index(1);
    ops().start_task_by_index(9);
    EXPECT_EQ(saves.count(), 0);
}

TEST_F(TaskOpsTest, CompletingCountsTheUsageEventFirstAndTellsWhatIsNext) {
    store().set_mission(day({task("A"), task("B")}));
    ops().complete_task_by_index(0);
    EXPECT_EQ(usage, std::vector<QString>{QStringLiteral("task_completed")});
    EXPECT_EQ(store().today_mission()->tasks[0].status, "completed");
    EXPECT_EQ(store().today_stats().tasks_completed, 1);
    EXPECT_EQ(last_toast(), QStringLiteral("\u2713 A   \u00b7   Next: B"));

    // Already completed: the usage event only.
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    ops().complete_task_by_index(0);
    EXPECT_EQ(usage.size(), 2u);
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(store().today_stats().tasks_completed, 1);
}

TEST_F(TaskOpsTest, ADoneToastEndsACutTitleWithAnEllipsis) {
    // A long title is cut with an ellipsis, the next one too.
    const std::string long_a(50, 'a'), long_b = std::string(39, 'b') + "\U0001F600" + "bb";
    store().set_mission(day({task(long_a), task(long_b), task("C")}));
    ops().complete_task_by_index(0);
    EXPECT_EQ(last_toast(), QStringLiteral("\u2713 ") + QString(40, QLatin1Char('a')) + QStringLiteral("\u2026   \u00b7   Next: ") +
                                QString(39, QLatin1Char('b')) + QStringLiteral("\U0001F600\u2026"));
    // One that fits stays whole.
    store().set_mission(day({task(std::string(40, 'c'))}));
    ops().complete_task_by_index(0);
    EXPECT_EQ(last_toast(), QStringLiteral("\u2713 ") + QString(40, QLatin1Char('c')));
}

TEST_F(TaskOpsTest, TheLastOpenTaskBesideASkippedOneIsNotAllDone) {
    store().set_mission(day({task("A"), task("S", "skipped")}));
    ops().complete_task_by_index(0);
    EXPECT_EQ(last_toast(), QStringLiteral("\u2713 A"));
    delays.advance_to(5000);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(sounds, 0);
    EXPECT_NE(store().today_mission()->status, "completed");
}

TEST_F(TaskOpsTest, TheLastTaskCelebratesAndOffersWhatIsNext2200MsLater) {
    store().set_mission(day({task("A", "completed"), task("B")}));
    page();
    ops().complete_now_task();
    EXPECT_EQ(store().today_mission()->status, "completed");
    EXPECT_EQ(last_toast(), QStringLiteral("\u2713 B"));
    EXPECT_EQ(sounds, 1);
    delays.advance_to(2199);
    EXPECT_EQ(offers, 0);
    delays.advance_to(2200);
    EXPECT_EQ(offers, 1);
}

TEST_F(TaskOpsTest, MovesAndDrops) {
    store().set_mission(day({task("A"), task("B"), task("C")}));
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    ops().move_task(0, -1);  // up from the top
    ops().move_task(2, 1);   // down from the bottom
    ops().reorder_task(1, 1);  // its own top edge
    ops().reorder_task(1, 2);  // its own bottom edge
    ops().reorder_task(7, 0);  // no such row
    EXPECT_EQ(saves.count(), 0);

    ops().move_task(0, 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "C"}));
    ops().reorder_task(0, 99);  // below the last row: to the end
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C", "B"}));
    ops().reorder_task(2, 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "C"}));
    // Moving an open task above the one in hand makes it the one in hand.
    EXPECT_EQ(store().today_mission()->tasks[0].status, "active");
}

TEST_F(TaskOpsTest, ARowsActionFollowsItsTaskByIdWhenTheListChangedUnderIt) {
    store().set_mission(day({task("A"), task("B"), task("C")}));
    const std::string c = id_at(2);
    // Another task arrives at the top while C's menu is open.
    store().update(today_str(), [](DailyMission& d) { d.tasks.insert(d.tasks.begin(), task("New")); });
    ops().complete_task_by_index(2, c);
    EXPECT_EQ(store().today_mission()->tasks[3].status, "completed");
    EXPECT_EQ(store().today_mission()->tasks[2].status, "pending");
    // Gone meanwhile: nothing.
    ops().remove_task_by_id(c);
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    ops().remove_task_by_index(2, c);
    ops().edit_task_by_index(2, c);
    EXPECT_EQ(saves.count(), 0);
}

// --------------------------------------------------------------- undo

TEST_F(TaskOpsTest, DeleteThenUndoRestoresIdAndPlaceAndRedoDeletesAgain) {
    store().set_mission(day({task("A"), task("B"), task("C")}));
    const std::string b = id_at(1);
    ops().remove_task_by_index(1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(undo_.peek_undo(), QStringLiteral("removed a task"));
    EXPECT_EQ(undo_toasts.back(), QStringLiteral("Task removed \u00b7 Ctrl+Z to undo"));

    EXPECT_EQ(undo_.undo().outcome, dashboard::UndoManager::Outcome::Done);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(id_at(1), b);
    EXPECT_EQ(undo_.redo().outcome, dashboard::UndoManager::Outcome::Done);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));

    // The task came back another way: undo does nothing.
    ops().restore_task(Task::from_json(json{{"id", b}, {"title", "B"}}), 0);
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    undo_.undo();
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(TaskOpsTest, UndoOfAnEditPutsBackOnlyTheFieldsItWrote) {
    Task a = task("Write report");
    a.priority = "low";
    a.estimated_minutes = 900;
    a.description = "old note";
    store().set_mission(day({a, task("B")}));
    const std::string id = id_at(0);
    next_edit = TaskEdit{QStringLiteral("Write the report"), QStringLiteral("high"), QStringLiteral("daily"),
                         QStringLiteral("new note")};
    ops().edit_task_by_index(0);
    EXPECT_EQ(undo_toasts.back(), QStringLiteral("Task updated \u00b7 Ctrl+Z to undo"));
    Task edited = store().today_mission()->tasks[0];
    EXPECT_EQ(edited.title, "Write the report");
    EXPECT_EQ(edited.priority, "high");
    EXPECT_EQ(edited.recurring, "daily");
    EXPECT_EQ(edited.description, "new note");
    EXPECT_EQ(edited.estimated_minutes, 600);  // held to 0..600

    // Later work: two tasks added and the edited one completed.
    ops().add_today_task(QStringLiteral("X"));
    ops().add_today_task(QStringLiteral("Y"));
    ops().complete_task_by_index(0, id);
    undo_.undo();
    const auto d = store().today_mission();
    ASSERT_EQ(d->tasks.size(), 4u);
    EXPECT_EQ(d->tasks[0].id, id);
    EXPECT_EQ(d->tasks[0].title, "Write report");
    EXPECT_EQ(d->tasks[0].priority, "low");
    EXPECT_EQ(d->tasks[0].description, "old note");
    EXPECT_EQ(d->tasks[0].recurring, "");
    EXPECT_EQ(d->tasks[0].status, "completed");  // not an edited field
    EXPECT_EQ(titles(), (std::vector<std::string>{"Write report", "B", "X", "Y"}));
    undo_.redo();
    EXPECT_EQ(store().today_mission()->tasks[0].title, "Write the report");

    // The task gone: both do nothing.
    ops().remove_task_by_id(id);
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    undo_.redo();
    undo_.undo();
    EXPECT_EQ(saves.count(), 0);
}

TEST_F(TaskOpsTest, AnEditSavedAfterItsTaskWentIsDroppedWithANote) {
    store().set_mission(day({task("A"), task("B")}));
    const std::string a = id_at(0);
    next_edit = TaskEdit{QStringLiteral("Changed"), QStringLiteral("high"), {}, {}};
    // Sync removes A and moves B while the dialog is open.
    during_dialog = [&] { ops().remove_task_by_id(a); };
    ops().edit_task_by_index(0);
    EXPECT_EQ(titles(), std::vector<std::string>{"B"});
    EXPECT_EQ(last_toast(), QStringLiteral("That task is no longer on today's list."));
    EXPECT_FALSE(undo_.can_undo());

    // The list changed but the task is still there: the edit finds it by id.
    store().set_mission(day({task("A"), task("B")}));
    const std::string b = id_at(1);
    during_dialog = [&] { ops().move_task(1, -1); };
    ops().edit_task_by_index(1);
    EXPECT_EQ(store().today_mission()->tasks[0].id, b);
    EXPECT_EQ(store().today_mission()->tasks[0].title, "Changed");
    EXPECT_EQ(store().today_mission()->tasks[1].title, "A");
}

// ---------------------------------------------------------- several at once

TEST_F(TaskOpsTest, AppendAndRemoveSeveral) {
    EXPECT_TRUE(ops().append_today_tasks({task("A")}).empty());  // no record for today
    store().set_mission(day({task("Write  Report")}, "completed"));
    settings::done_for_day.set(config_, today_str());
    const auto ids = ops().append_today_tasks({task("write report"), task("Call Bo"), task("Plan")}, true);
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Write  Report", "Call Bo", "Plan"}));
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(settings::done_for_day.get(config_), "");
    EXPECT_EQ(settings::day_started_on.get(config_), today_str());
    {
        QSignalSpy saves(&store(), &MissionStore::mission_changed);
        EXPECT_TRUE(ops().append_today_tasks({task(" call   bo ")}, true).empty());
        EXPECT_EQ(saves.count(), 0);
    }
    // Removed after being moved and completed: exactly those.
    ops().reorder_task(2, 0);
    ops().complete_task_by_index(0);
    EXPECT_EQ(ops().remove_today_tasks(ids), 2);
    EXPECT_EQ(titles(), std::vector<std::string>{"Write  Report"});
    QSignalSpy saves(&store(), &MissionStore::mission_changed);
    EXPECT_EQ(ops().remove_today_tasks(ids), 0);
    EXPECT_EQ(ops().remove_today_tasks({}), 0);
    EXPECT_EQ(saves.count(), 0);
}

TEST(TaskHelpers, FindTaskAndTaskToDictAndTheTitleKey) {
    DailyMission d;
    for (const char* t : {"Write report", "Report to finance", "report"}) {
        Task x;
        x.title = t;
        d.tasks.push_back(x);
    }
    EXPECT_EQ(find_task(d, "  REPORT ")->title, "report");
    d.tasks.pop_back();
    EXPECT_EQ(find_task(d, "report")->title, "Report to finance");
    EXPECT_EQ(find_task(d, "write")->title, "Write report");
    EXPECT_EQ(find_task(d, "finance")->title, "Report to finance");
    EXPECT_FALSE(find_task(d, "  "));
    EXPECT_FALSE(find_task(d, "lunch"));

    const json dict = {{"title", "x"}, {"extra", 1}};
    EXPECT_EQ(task_to_dict(dict), dict);
    EXPECT_EQ(task_to_dict(d.tasks[0]), d.tasks[0].to_json());
    EXPECT_EQ(task_to_dict(json(42)),
              (json{{"title", ""}, {"status", "pending"}, {"estimated_minutes", 30}, {"priority", "medium"}}));

    EXPECT_EQ(task_title_key("  Write\t\nREPORT "), "write report");
    EXPECT_EQ(task_title_key("STRASSE"), task_title_key("strasse"));
}

TEST_F(TaskOpsTest, TheCompanionsAddTakesItsFields) {
    store().set_mission(day({}, "done"));
    settings::done_for_day.set(config_, today_str());
    const auto t = mission_add_task(store(), &config_,
                                    json{{"title", "  Call Bo "},
                                         {"goal_id", "g1"},
                                         {"estimated_minutes", "not a number"},
                                         {"recurring", " Daily "},
                                         {"blocked_apps", json::array({"slack", 3})}});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, "Call Bo");
    EXPECT_EQ(t->goal_id, "g1");
    EXPECT_EQ(t->estimated_minutes, 30);
    EXPECT_EQ(t->recurring, "daily");
    EXPECT_EQ(t->blocked_apps, std::vector<std::string>{"slack"});
    EXPECT_EQ(store().today_mission()->status, "active");
    EXPECT_EQ(settings::done_for_day.get(config_), "");
    EXPECT_FALSE(mission_add_task(store(), &config_, json{{"title", "   "}}));
    EXPECT_EQ(mission_add_task(store(), &config_, json{{"title", "x"}, {"estimated_minutes", 45}})->estimated_minutes, 45);
}

// ------------------------------------------------------------- read-only

TEST_F(TaskOpsTest, AReadOnlyDataFolderStillChangesTheDayInMemoryAndThePage) {
    store().set_mission(day({task("A")}));
    store().flush();
    config_.save();
    fs::permissions(path_, fs::perms::owner_read, fs::perm_options::replace);
    fs::permissions(dir_.file("config.json"), fs::perms::owner_read, fs::perm_options::replace);
    const std::string before = test::read_bytes(path_).toStdString();
    test::LogCapture logs;
    EXPECT_TRUE(ops().add_today_task(QStringLiteral("B")));
    ops().complete_task_by_index(0);
    ops().remove_task_by_index(0);
    store().flush();
    EXPECT_EQ(titles(), std::vector<std::string>{"B"});
    EXPECT_EQ(page().mission_hero()->goal_label()->text(), QStringLiteral("B"));
    EXPECT_EQ(test::read_bytes(path_).toStdString(), before);
    EXPECT_GE(logs.warnings("read-only"), 1);
}

}  // namespace
}  // namespace orvane::gui::today
