// Screenshots of the day page in the main window on a private X display
// with openbox, written to <build>/screenshots/: day-morning-wide and
// day-morning-narrow (the whole-window morning), day-planned (the morning
// on a plan made the evening before), day-edit, day-add, day-next-mission
// and day-preview.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPlainTextEdit>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/scripted_engine.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;
namespace dp = orvane::gui::day_page;

Task task(const std::string& title, const std::string& status = "pending") {
    Task t;
    t.title = title;
    t.status = status;
    return t;
}

double evening_before() {
    const QDate yesterday = QDate::currentDate().addDays(-1);
    return static_cast<double>(QDateTime(yesterday, QTime(21, 0)).toSecsSinceEpoch());
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("day");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1440x1000x24"});
    if (!why.empty()) {
        std::printf("day page screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    orvane::test::shots::open_folder();

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(home.path().toStdString() + "/missions.json");
    ai::ProfileStore profiles(home.path().toStdString() + "/profile.json");
    auto engine = std::make_shared<orvane::test::ScriptedEngine>();

    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    stores.profile_store = &profiles;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    dp::DayPages* day_pages = nullptr;
    pages.today = [&](gui::dashboard::Dashboard& w) {
        QWidget* tab = gui::today::make_today_tab(w);
        dp::DayPagesOptions o = dp::window_day_pages_options(w);
        o.engine = [engine] { return engine; };
        day_pages = dp::install_day_pages(w, *static_cast<gui::today::TodayPage*>(tab), std::move(o));
        return tab;
    };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.resize(1280, 900);
    window.move(40, 30);
    window.show_and_raise();
    settle(300);

    const auto window_shot = [&](const QString& name) {
        settle(500);
        const QRect frame = window.frameGeometry();
        orvane::test::shots::save_area(frame, name);
    };
    const auto fresh = [&] {
        day_pages->close_day_page(false);
        store.reset_today();
        settle(100);
    };

    // The morning over the whole window, wide and narrow.
    dp::OpenRequest morning;
    morning.mode = QStringLiteral("new");
    morning.takeover = true;
    day_pages->open_day_page(morning);
    day_pages->day_page()->form()->intent_input()->setPlainText(
        "Finish the quarterly report draft, then reply to Dana about the budget.");
    window_shot(QStringLiteral("day-morning-wide"));
    window.resize(820, 640);
    window_shot(QStringLiteral("day-morning-narrow"));
    window.resize(1280, 900);

    // A plan made the evening before.
    fresh();
    {
        DailyMission plan;
        plan.date = today_str();
        plan.main_goal = "Ship the quarterly report";
        plan.why = "So the team can plan next quarter with real numbers.";
        plan.tasks = {task("Pull the sales numbers"), task("Draft the summary section"), task("Send it to Sam")};
        plan.created_at = evening_before();
        store.set_mission(plan);
    }
    day_pages->open_morning();
    window_shot(QStringLiteral("day-planned"));

    // An edit of a day with a goal.
    fresh();
    {
        DailyMission d;
        d.date = today_str();
        d.main_goal = "Ship the quarterly report";
        d.why = "So the team can plan next quarter with real numbers.";
        d.tasks = {task("Outline the report", "completed"), task("Pull the sales numbers"), task("Draft the summary")};
        store.set_mission(d);
    }
    day_pages->open_daily_mission_prompt();
    window_shot(QStringLiteral("day-edit"));

    // A mission added to a list without one.
    fresh();
    {
        DailyMission d;
        d.date = today_str();
        d.tasks = {task("Answer the budget email"), task("Book the meeting room")};
        store.set_mission(d);
    }
    day_pages->open_daily_mission_prompt();
    window_shot(QStringLiteral("day-add"));

    // The next mission on a finished day.
    fresh();
    {
        DailyMission d;
        d.date = today_str();
        d.main_goal = "Ship the quarterly report";
        d.tasks = {task("Outline the report", "completed"), task("Draft the summary", "completed")};
        store.set_mission(d);
    }
    day_pages->open_new_mission_page();
    window_shot(QStringLiteral("day-next-mission"));

    // The developer preview of tomorrow morning.
    fresh();
    dp::OpenRequest preview = morning;
    preview.preview_plan = json{{"date", QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString()},
                                {"main_goal", "Prepare the board meeting"},
                                {"why", "The numbers go to the board on Friday."},
                                {"tasks", json::array({json{{"title", "Collect the slides"}}, json{{"title", "Rehearse"}}})}};
    day_pages->open_day_page(preview);
    window_shot(QStringLiteral("day-preview"));

    day_pages->close_day_page(false);
    return orvane::test::shots::failures() == 0 ? 0 : 1;
}
