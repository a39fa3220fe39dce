// Screenshots of the task rows on a private X display with openbox,
// written to <build>/screenshots/: task-rows (the three looks, the marks
// and the priorities), task-menu (the menu of the row in hand), task-drag
// (a grip dragged, the drop line showing) and edit-task (the Edit task
// dialog on a custom repeat).  Exits 77 (skipped) where Xvfb or openbox is
// missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/edit_task_dialog.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using orvane::test::shots::settle;

using namespace orvane;
namespace td = orvane::gui::today;


Task task(const std::string& title, const std::string& status = "pending", const std::string& priority = "medium") {
    Task t;
    t.title = title;
    t.status = status;
    t.priority = priority;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("task-rows");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "task")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(home.path().toStdString() + "/missions.json");
    {
        DailyMission d;
        d.date = today_str();
        d.main_goal = "Ship the quarterly report";
        d.tasks = {task("Outline the quarterly report", "completed", "high"), task("Pull the sales numbers", "pending", "HIGH"),
                   task("Draft the summary section"), task("Stand-up notes", "pending", "low"),
                   task("Review Sam's slides for the board meeting on Thursday, and the appendix with the regional "
                        "breakdown", "pending", ""),
                   task("Book the meeting room", "skipped", "low")};
        d.tasks[2].description = "Two paragraphs, keep it plain.";
        d.tasks[3].recurring = "days:mon,wed,fri";
        d.tasks[4].recurring = "daily";
        d.tasks[5].recurring = "monthly";
        store.set_mission(d);
    }

    const auto screen_shot = [&](const QRect& global, const QString& name) {
        settle(400);
        orvane::test::shots::save_area(global, name);
    };

    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) {
        td::TodayActions actions;
        actions.break_task_into_subtasks = [](td::TodayPage&, int, const std::string&) {};
        return td::make_today_tab(w, std::move(actions));
    };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.resize(1280, 960);
    window.move(40, 20);
    window.show_and_raise();
    td::TodayPage* page = td::today_page_of(window);
    if (!page) {
        std::printf("no Today page\n");
        return 1;
    }
    page->refresh_today();
    settle(500);
    auto* box = page->tasks_box();
    page->today_scroll()->ensureWidgetVisible(box, 0, 0);
    settle(300);
    const QRect box_global(box->mapToGlobal(QPoint(0, 0)), box->size());
    screen_shot(box_global, QStringLiteral("task-rows"));

    // The menu of the row in hand, opened from its options button.
    auto* list = page->tasks_list_widget();
    QWidget* in_hand = list->itemWidget(list->item(1));
    QTimer::singleShot(600, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            std::printf("no task menu\n");
            ++orvane::test::shots::failures();
            return;
        }
        const QRect r = box_global.united(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()));
        screen_shot(r.adjusted(-4, -4, 4, 4), QStringLiteral("task-menu"));
        menu->close();
    });
    td::TaskRowSpec row;
    row.index = 1;
    row.total = list->count();
    row.status = QStringLiteral("active");
    row.role = QStringLiteral("now");
    row.id = store.today_mission()->tasks[1].id;
    page->open_task_menu(row, in_hand->mapToGlobal(QPoint(in_hand->width() - 40, in_hand->height())));

    // A drag from the grip of row 3 to between rows 0 and 1.
    auto* grip = list->itemWidget(list->item(3))->findChild<gui::task_list::TaskDragHandle*>();
    if (grip) {
        const QPoint start = grip->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, start, grip->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grip, &press);
        const QRect r1 = list->visualItemRect(list->item(1));
        const QPoint target_global = list->viewport()->mapToGlobal(QPoint(r1.center().x(), r1.top() + 4));
        const QPoint target = grip->mapFromGlobal(target_global);
        QMouseEvent move(QEvent::MouseMove, target, target_global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        screen_shot(box_global, QStringLiteral("task-drag"));
        list->take_drop_row();
        list->end_drag();
    } else {
        std::printf("no grip\n");
        ++orvane::test::shots::failures();
    }

    // The Edit task dialog on a custom repeat.
    Task custom = store.today_mission()->tasks[3];
    td::EditTaskDialog dialog(custom, &window);
    dialog.show();
    settle(500);
    orvane::test::shots::save_window(&dialog, QStringLiteral("edit-task"));
    dialog.close();

    return orvane::test::shots::finish("task");
}
