// Screenshots of the earlier days' tasks, the task log window, suggestions,
// the split review and Delete all in the main window on a private X display
// with openbox, written to <build>/screenshots/: earlier-days-open,
// earlier-days-start-your-day, task-log, task-log-cleared, suggest-busy,
// split-dialog, delete-all, delete-all-no-goal and new-tasks.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <cstdio>
#include <memory>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "data/task_log.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/scripted_engine.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_lists/dialogs.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;
namespace dl = orvane::gui::day_lists;

std::string day_from_today(int n) { return QDate::currentDate().addDays(n).toString(Qt::ISODate).toStdString(); }

void put(MissionStore& store, int on_day, const std::vector<std::pair<std::string, std::string>>& tasks,
         const std::string& goal = {}) {
    DailyMission d = store.mission_for(day_from_today(on_day)).value_or(DailyMission{});
    d.date = day_from_today(on_day);
    if (!goal.empty()) d.main_goal = goal;
    for (const auto& [title, status] : tasks) {
        Task t;
        t.title = title;
        t.status = status;
        d.tasks.push_back(t);
    }
    store.set_mission(d);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("day-lists");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "day lists")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(dir + "/missions.json");
    TaskLog log(dir + "/task_log.json");
    store.attach_task_log(&log);
    ai::ProfileStore profiles(dir + "/profile.json");
    auto engine = std::make_shared<orvane::test::ScriptedEngine>();

    // Earlier days: some left open, some finished, one let go long ago.
    put(store, -1, {{"Reply to Dana about the budget", "pending"}, {"Book the dentist", "pending"},
                    {"Outline the quarterly report", "completed"}});
    put(store, -2, {{"Renew the parking permit", "pending"}, {"Water the plants", "completed"}});
    put(store, -9, {{"Sort the photo archive", "pending"}, {"Fix the bike light", "pending"}});

    // Each dialog the lists open is shown as a window, pictured, and answered.
    // The program's own ports, but the dialogs are answered (and shot) here.
    orvane::test::AnsweredDialogs ports;
    std::function<int(QDialog&)>& answer = ports.answer;
    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    stores.profile_store = &profiles;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    gui::day_page::DayPages* day_pages = nullptr;
    dl::DayLists* lists = nullptr;
    gui::today::TodayPage* today = nullptr;
    pages.today = [&](gui::dashboard::Dashboard& w) {
        QWidget* tab = gui::today::make_today_tab(w);
        today = static_cast<gui::today::TodayPage*>(tab);
        gui::day_page::DayPagesOptions o = gui::day_page::window_day_pages_options(w);
        o.engine = [engine] { return engine; };
        day_pages = gui::day_page::install_day_pages(w, *today, std::move(o));
        dl::DayListsOptions lo;
        lo.engine = [engine]() -> std::shared_ptr<ai::MissionEngine> { return engine; };
        lists = dl::install_day_lists(w, *today, std::move(lo));
        return tab;
    };
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.resize(1280, 900);
    window.move(40, 30);
    window.show_and_raise();
    settle(300);

    const auto window_shot = [&](const QString& name) {
        settle(400);
        orvane::test::shots::save_window(&window, name);
    };
    const auto dialog_shot = [&](QDialog& d, const QString& name) {
        d.show();
        d.raise();
        d.activateWindow();
        orvane::test::shots::save_window(&d, name);
        d.hide();
    };

    // The Today page on a morning with nothing on the list: the panel open.
    if (QScrollArea* scroll = today->today_scroll()) scroll->ensureWidgetVisible(lists->today_panel(), 20, 20);
    window_shot(QStringLiteral("earlier-days-open"));

    // Start your day beside the same panel.
    day_pages->open_daily_mission_prompt();
    window_shot(QStringLiteral("earlier-days-start-your-day"));
    day_pages->close_day_page(true);

    // Today's list, then the task log over it.
    put(store, 0, {{"Reply to Dana about the budget", "completed"}, {"Draft the summary section", "pending"},
                   {"Send the report to Sam", "pending"}},
        "Ship the quarterly report");
    put(store, 2, {{"Prepare the board slides", "pending"}});
    settle(200);
    answer = [&](QDialog& d) {
        dialog_shot(d, QStringLiteral("task-log"));
        return 0;
    };
    lists->open_task_log();
    {
        gui::task_log_dialog::TaskLogOptions o;
        o.add_to_today = [](const json&) { return false; };
        o.today_titles = [&] { return lists->today_open_titles(); };
        o.config = &config;
        gui::task_log_dialog::TaskLogDialog cleared(ports, &log, o, &window);
        // The clear's question answered with its Clear button.
        answer = [](QDialog& d) {
            if (auto* box = qobject_cast<gui::controls::MessageDialog*>(&d))
                for (QPushButton* b : box->buttons())
                    if (b->text() == QString::fromLatin1(gui::task_log_dialog::CLEAR_YES)) b->click();
            return 1;
        };
        cleared.clear_earlier_days();
        dialog_shot(cleared, QStringLiteral("task-log-cleared"));
        cleared.undo_clear();
    }

    // Suggest tasks while the request is out.
    engine->hold();
    engine->answer("split", json::array({json{{"title", "Check the figures with finance"}},
                                         json{{"title", "Write the one-page summary"}}}));
    today->suggest_tasks_btn()->click();
    engine->wait_for_calls(1);
    if (QScrollArea* scroll = today->today_scroll()) scroll->ensureWidgetVisible(today->tasks_box());
    window_shot(QStringLiteral("suggest-busy"));
    engine->release();
    settle(500);

    // The review of a split.
    engine->answer("split", json::array({json{{"title", "Collect last quarter's numbers"}},
                                         json{{"title", "Write the summary paragraph"}},
                                         json{{"title", "Add the two charts"}}}));
    bool split_shown = false;
    answer = [&](QDialog& d) {
        dialog_shot(d, QStringLiteral("split-dialog"));
        split_shown = true;
        return 0;
    };
    lists->break_task_into_subtasks(1);
    for (int i = 0; i < 250 && !split_shown; ++i) settle(20);

    // Delete all on a day with a mission, then the New tasks choice.
    answer = [&](QDialog& d) {
        if (qobject_cast<dl::DeleteAllDialog*>(&d)) {
            dialog_shot(d, QStringLiteral("delete-all"));
            return static_cast<int>(dl::DeleteAllChoice::KeepMission);
        }
        dialog_shot(d, QStringLiteral("new-tasks"));
        return static_cast<int>(dl::NewTasksChoice::Closed);
    };
    lists->open_delete_all_tasks_dialog();

    // ... and on a day opened without a mission.
    store.reset_today();
    store.open_day_without_a_mission();
    store.update(day_from_today(0), [](DailyMission& d) {
        Task t;
        t.title = "Answer the budget email";
        d.tasks.push_back(t);
    });
    answer = [&](QDialog& d) {
        dialog_shot(d, QStringLiteral("delete-all-no-goal"));
        return 0;
    };
    lists->open_delete_all_tasks_dialog();

    store.attach_task_log(nullptr);
    return orvane::test::shots::finish("day lists");
}
