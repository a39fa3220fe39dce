// The earlier days' panel and the task log window, offscreen, over a real
// mission store and task log on a temporary folder.
//
// Panel: 30 tasks wait from earlier days and the day's counters change 200
// times (the monitor's tick); each change repaints the Today page, which
// repaints the panel.  Reported: the median and 95th percentile of one
// panel update (reading the log and handing the panel its entries) and how
// many times the panel rebuilt its rows (target: under 0.2 ms, no rebuild).
//
// Task log window: 400 days of 10 tasks; opening the window builds its
// first page of 21 days (target: under 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/window/dashboard/real_ui_ports.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "data/task_log.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"
#include "timed_samples.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;

std::string day_back(int n) { return QDate::currentDate().addDays(-n).toString(Qt::ISODate).toStdString(); }

void BM_EarlierDaysPanelUnderCounterChanges(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/panel-XXXXXX"));
    const std::string root = dir.path().toStdString();
    ConfigManager config(root + "/config.json", default_config());
    MissionStore store(root + "/missions.json");
    TaskLog log(root + "/task_log.json");
    store.attach_task_log(&log);
    ai::ProfileStore profiles(root + "/profile.json");
    // 30 waiting over the last ten days, three a day.
    for (int day = 1; day <= 10; ++day) {
        DailyMission d;
        d.date = day_back(day);
        for (int i = 0; i < 3; ++i) {
            Task t;
            t.title = "Earlier task " + std::to_string(day) + "." + std::to_string(i);
            d.tasks.push_back(t);
        }
        store.set_mission(d);
    }
    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    stores.profile_store = &profiles;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    gui::day_lists::DayLists* lists = nullptr;
    pages.today = [&](gui::dashboard::Dashboard& w) {
        QWidget* tab = gui::today::make_today_tab(w);
        auto* page = static_cast<gui::today::TodayPage*>(tab);
        gui::day_page::install_day_pages(w, *page, gui::day_page::window_day_pages_options(w));
        lists = gui::day_lists::install_day_lists(w, *page);
        return tab;
    };
    {
        static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
        gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, stores, std::move(pages));
        window.resize(1280, 900);
        window.show();
        QCoreApplication::processEvents();
        auto* panel = lists->today_panel();
        const int redraws = panel->redraws();
        orvane::bench::timed_samples(
            state, 200, [&] { lists->refresh_unfinished_panel(std::vector<Task>{}); },
            // The page repaints on stats_changed, as at every tick.
            [&] { store.add_minutes("focused", 0.05); });
        state.counters["waiting"] = static_cast<double>(panel->entries().size());
        state.counters["row_rebuilds"] = panel->redraws() - redraws;
        state.SetLabel("target: < 0.2 ms, no rebuild");
    }
    store.attach_task_log(nullptr);
    store.flush();
}

void BM_TaskLogFirstPage(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/log-XXXXXX"));
    TaskLog log(dir.path().toStdString() + "/task_log.json");
    DayMap days;
    for (int day = 0; day < 400; ++day) {
        DailyMission d;
        d.date = day_back(day);
        for (int i = 0; i < 10; ++i) {
            Task t;
            t.title = "Logged task " + std::to_string(day) + "." + std::to_string(i) + " of an ordinary length";
            t.status = i % 3 == 0 ? "completed" : "pending";
            d.tasks.push_back(t);
        }
        days.put(d.date, d);
    }
    log.catch_up(days);
    std::size_t cards = 0;
    std::unique_ptr<gui::task_log_dialog::TaskLogDialog> dialog;
    orvane::gui::dashboard::RealUiPorts ports;  // the first page asks nothing of them
    orvane::bench::timed_samples(
        state, 7,
        [&] {
            gui::task_log_dialog::TaskLogOptions o;
            o.add_to_today = [](const json&) { return false; };
            dialog = std::make_unique<gui::task_log_dialog::TaskLogDialog>(ports, &log, o);
            dialog->show();
            QCoreApplication::processEvents();
            cards = dialog->day_cards().size();
        },
        [] {}, [&] { dialog.reset(); });
    state.counters["entries"] = static_cast<double>(log.size());
    state.counters["cards"] = static_cast<double>(cards);
    state.SetLabel("target: < 100 ms");
    log.flush();
}

BENCHMARK(BM_EarlierDaysPanelUnderCounterChanges)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskLogFirstPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
