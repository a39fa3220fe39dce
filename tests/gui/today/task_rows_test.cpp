// The task rows and their menu, offscreen: the menu's entries by the row's
// state, the priority dot and the repeat mark, a drag on the grip, a right
// click, and the rows held while a menu is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/program_ports.h"
#include "data/store_fixture.h"
#include "fakes/outside_text.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {
namespace {

struct Entry {
    QString text;
    bool enabled;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries_of(QMenu* menu) {
    std::vector<Entry> out;
    for (QAction* a : menu->actions())
        out.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled()});
    return out;
}

class TaskRowsTest : public StoreTest {
public:
    using StoreTest::store;
    TaskRowsTest() : config_(dir_.file("config.json"), default_config()) {}

    TodayPage& page() {
        if (!page_) {
            TodayWindow w;
            w.config = &config_;
            w.missions = &store();
            w.window = &window_;
            w.actions.break_task_into_subtasks = [](TodayPage&, int, const std::string&) {};
            page_ = std::make_unique<TodayPage>(orvane::test::program_ports(), std::move(w), &window_);
            window_.resize(900, 1400);
            page_->resize(900, 1400);
            window_.show();
            QApplication::processEvents();
        }
        return *page_;
    }
    void set_tasks(std::vector<Task> tasks) {
        DailyMission d;
        d.date = today_str();
        d.tasks = std::move(tasks);
        store().set_mission(d);
        page().refresh_today();
        QApplication::processEvents();
    }
    QWidget* row(int i) {
        auto* list = page().tasks_list_widget();
        return list->itemWidget(list->item(i));
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        const auto d = store().today_mission();
        for (const Task& t : d->tasks) out.push_back(t.title);
        return out;
    }

    ConfigManager config_;
    QWidget window_;
    std::unique_ptr<TodayPage> page_;
};

TEST_F(TaskRowsTest, TheMenuOffersWhatTheRowsStateAllows) {
    const QString start = QString::fromLatin1(MENU_START), complete = QString::fromUtf8(MENU_COMPLETE),
                  split = QString::fromLatin1(MENU_SPLIT), edit = QString::fromLatin1(MENU_EDIT),
                  up = QString::fromLatin1(MENU_UP), down = QString::fromLatin1(MENU_DOWN),
                  del = QString::fromLatin1(MENU_DELETE), sep = QStringLiteral("-");
    struct Case {
        const char* name;
        int index, total;
        bool done, in_hand;
        std::vector<Entry> want;
    };
    const std::vector<Case> cases = {
        {"the only task, in hand", 0, 1, false, true,
         {{complete, true}, {split, true}, {edit, true}, {sep, true}, {del, true}}},
        {"first of three, open", 0, 3, false, false,
         {{start, true}, {complete, true}, {split, true}, {edit, true}, {up, false}, {down, true}, {sep, true}, {del, true}}},
        {"last of three, open", 2, 3, false, false,
         {{start, true}, {complete, true}, {split, true}, {edit, true}, {up, true}, {down, false}, {sep, true}, {del, true}}},
        {"done, in the middle", 1, 3, true, false,
         {{edit, true}, {up, true}, {down, true}, {sep, true}, {del, true}}},
        {"in hand, first", 0, 2, false, true,
         {{complete, true}, {split, true}, {edit, true}, {up, false}, {down, true}, {sep, true}, {del, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMenu> menu(page().build_task_menu(page().tasks_list_widget(), c.index, c.total, c.done, c.in_hand));
        EXPECT_EQ(entries_of(menu.get()), c.want);
    }
}

TEST_F(TaskRowsTest, RowsShowTheirStatePriorityAndRepeat) {
    auto t = [](const char* title, const char* status, const char* prio, const char* rec, const char* note = "") {
        Task x = StoreTest::task(title, status);
        x.priority = prio;
        x.recurring = rec;
        x.description = note;
        return x;
    };
    set_tasks({t("Now one", "pending", "HIGH", "days:sat,sun", "A <b>note</b>"), t("Plain", "pending", "", "monthly"),
               t("Low one", "pending", "low", "daily"), t("Finished", "completed", "high", "weekly")});
    struct Want {
        QString dot, dot_tip, repeat_tip;
        bool start, done_btn, circle, current;
    };
    const std::vector<Want> wants = {
        {QStringLiteral("\u25cf"), QStringLiteral("Priority: High"), QStringLiteral("Repeats sat, sun"), false, true, true, true},
        {QStringLiteral("\u25cf"), QStringLiteral("Priority: Medium"), QString(), true, false, true, false},
        {QString(), QStringLiteral("Priority: Low"), QStringLiteral("Repeats daily"), true, false, true, false},
        {QString(), QStringLiteral("Priority: High"), QStringLiteral("Repeats weekly"), false, false, false, false},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QWidget* card = row(i);
        ASSERT_TRUE(card);
        const Want& w = wants[static_cast<std::size_t>(i)];
        auto* dot = card->findChild<QLabel*>(QStringLiteral("taskPriority"));
        EXPECT_EQ(dot->text(), w.dot);
        EXPECT_EQ(dot->toolTip(), w.dot_tip);
        auto* repeat = card->findChild<QLabel*>(QStringLiteral("taskRepeat"));
        EXPECT_EQ(repeat ? repeat->toolTip() : QString(), w.repeat_tip);
        EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("taskStartBtn")) != nullptr, w.start);
        EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("taskRowDoneBtn")) != nullptr, w.done_btn);
        EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("taskCircle")) != nullptr, w.circle);
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("currentTaskLabel")) != nullptr, w.current);
        EXPECT_NE(card->findChild<task_list::TaskDragHandle*>(), nullptr);
        EXPECT_EQ(card->property("done").toString(), i == 3 ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_GE(card->height(), kRowMinHeight);
    }
    // The card's tooltip shows the note as text, never as markup.
    EXPECT_TRUE(row(0)->toolTip().contains(QStringLiteral("A &lt;b&gt;note&lt;/b&gt;")));
    // So does the note mark's: what Qt shows of it is the note as written.
    EXPECT_EQ(test::outside::shown_auto(row(0)->findChild<QLabel*>(QStringLiteral("taskNoteMark"))->toolTip()),
              QStringLiteral("A <b>note</b>"));

    // One task: no grip.
    set_tasks({task("Alone")});
    EXPECT_EQ(row(0)->findChild<task_list::TaskDragHandle*>(), nullptr);
}

TEST_F(TaskRowsTest, DraggingTheGripFromTheFirstRowToBelowTheThirdReorders) {
    set_tasks({task("A"), task("B"), task("C")});
    auto* list = page().tasks_list_widget();
    auto* grip = row(0)->findChild<task_list::TaskDragHandle*>();
    ASSERT_TRUE(grip);
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    EXPECT_TRUE(list->drag_active());
    EXPECT_EQ(list->drop_row(), 0);
    EXPECT_TRUE(list->drop_indicator()->isVisible());

    const QRect last = list->visualItemRect(list->item(2));
    const QPoint below_last_global = list->viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() - 2));
    const QPoint at = grip->mapFromGlobal(below_last_global);
    QTest::mouseMove(grip, at);
    EXPECT_EQ(list->drop_row(), 3);
    EXPECT_TRUE(list->drop_indicator()->isVisible());
    EXPECT_EQ(list->drop_indicator()->y(), last.bottom());
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at);
    EXPECT_FALSE(list->drop_indicator()->isVisible());
    for (int i = 0; i < 100 && titles() != std::vector<std::string>{"B", "C", "A"}; ++i) QTest::qWait(10);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_FALSE(list->drag_active());

    // Another button never starts a drag.
    grip = row(0)->findChild<task_list::TaskDragHandle*>();
    QTest::mousePress(grip, Qt::RightButton, {}, grip->rect().center());
    EXPECT_FALSE(list->drag_active());
}

TEST_F(TaskRowsTest, ARightClickGivesTheSameMenuParentedToTheListAndHoldsTheRows) {
    set_tasks({task("A"), task("B")});
    std::vector<Entry> seen;
    QObject* parent = nullptr;
    bool pending_while_open = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        seen = entries_of(menu);
        parent = menu->parent();
        // A change arrives while the menu is open: the rows wait for it.
        store().update(today_str(), [](DailyMission& d) { d.tasks.push_back(StoreTest::task("C")); });
        pending_while_open = page().rows_rebuild_pending();
        menu->close();
    });
    QWidget* card = row(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(card, &event);
    std::unique_ptr<QMenu> built(page().build_task_menu(page().tasks_list_widget(), 1, 2, false, false));
    EXPECT_EQ(seen, entries_of(built.get()));
    EXPECT_EQ(parent, page().tasks_list_widget());
    EXPECT_TRUE(pending_while_open);
    EXPECT_FALSE(page().rows_rebuild_pending());
    EXPECT_EQ(page().tasks_list_widget()->count(), 3);
}

TEST_F(TaskRowsTest, TheRowsControlsRunTheirOperations) {
    set_tasks({task("A"), task("B")});
    row(1)->findChild<QPushButton*>(QStringLiteral("taskStartBtn"))->click();
    QApplication::processEvents();
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A"}));
    row(0)->findChild<QPushButton*>(QStringLiteral("taskRowDoneBtn"))->click();
    QApplication::processEvents();
    EXPECT_EQ(store().today_mission()->tasks[0].status, "completed");
    row(1)->findChild<QPushButton*>(QStringLiteral("taskCircle"))->click();
    QApplication::processEvents();
    EXPECT_EQ(store().today_mission()->tasks[1].status, "completed");
}

TEST(TaskListWidget, RowAtGlobalAndTheDropLine) {
    task_list::TaskListWidget list;
    list.setSpacing(2);
    list.resize(300, 400);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QListWidgetItem(&list);
        item->setSizeHint(QSize(100, 40));
    }
    list.show();
    QApplication::processEvents();
    list.refit_items();
    EXPECT_EQ(list.item(0)->sizeHint().width(), list.viewport()->width() - 4);
    const QRect r1 = list.visualItemRect(list.item(1));
    auto global = [&](int y) { return list.viewport()->mapToGlobal(QPoint(r1.center().x(), y)); };
    EXPECT_EQ(list.row_at_global(global(r1.top() + 2)), 1);
    EXPECT_EQ(list.row_at_global(global(r1.bottom() - 2)), 2);
    EXPECT_EQ(list.row_at_global(global(390)), 3);

    list.set_drop_row(1);
    EXPECT_TRUE(list.drop_indicator()->isVisible());
    EXPECT_EQ(list.drop_indicator()->geometry(), QRect(r1.left() + 6, r1.top() - 1, r1.width() - 12, 2));
    EXPECT_EQ(list.take_drop_row(), 1);
    EXPECT_FALSE(list.drop_indicator()->isVisible());
    EXPECT_FALSE(list.drop_row());
    list.clear();
    list.set_drop_row(0);
    EXPECT_FALSE(list.drop_indicator()->isVisible());
}

}  // namespace
}  // namespace orvane::gui::today
