// Screenshots of the Today page in the main window on a private X display
// with openbox, written to <build>/screenshots/: today-empty,
// today-one-task, today-many-tasks, today-all-done, today-wrapped; the hero
// card with its ring at (0, 0), (72, 18) and (600, 1) minutes
// (hero-ring-0-0.png, ...); and the window during the completion moment
// (hero-check.png).  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/focus_ring.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using orvane::test::shots::settle;

using namespace orvane;
namespace td = orvane::gui::today;


Task task(const std::string& title, const std::string& status = "pending") {
    Task t;
    t.title = title;
    t.status = status;
    return t;
}

DailyMission day(const std::string& goal, std::vector<Task> tasks, const std::string& status = "active") {
    DailyMission d;
    d.date = today_str();
    d.main_goal = goal;
    d.why = goal.empty() ? "" : "So the team can plan next quarter with real numbers.";
    d.tasks = std::move(tasks);
    d.status = status;
    return d;
}

std::string yesterday() {
    return QDate::fromString(QString::fromStdString(today_str()), Qt::ISODate).addDays(-1).toString(Qt::ISODate).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("today");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "today")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(home.path().toStdString() + "/missions.json");

    const auto window_shot = [&](QWidget& window, const QString& name) {
        settle(500);
        orvane::test::shots::save_window(&window, name);
    };

    // A finished day that a daily task is seeded into: wrapped up.
    {
        DailyMission before = day("", {task("Stretch for ten minutes")});
        before.date = yesterday();
        before.tasks[0].recurring = "daily";
        store.set_mission(before);
        store.set_mission(day("Ship the quarterly report", {task("Send the draft", "completed")}, "completed"));
    }

    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return td::make_today_tab(w); };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.resize(1280, 900);
    window.move(40, 30);
    window.show_and_raise();
    td::TodayPage* page = td::today_page_of(window);
    if (!page) {
        std::printf("no Today page\n");
        return 1;
    }
    window_shot(window, QStringLiteral("today-wrapped"));
    store.remove_day(yesterday());

    const auto show_day = [&](const std::optional<DailyMission>& d, const QString& name) {
        store.reset_today();
        if (d) store.set_mission(*d);
        page->refresh_today();
        page->today_scroll()->verticalScrollBar()->setValue(0);
        window_shot(window, name);
    };
    show_day(std::nullopt, QStringLiteral("today-empty"));
    show_day(day("", {task("Write the introduction")}), QStringLiteral("today-one-task"));
    {
        std::vector<Task> tasks = {task("Outline the quarterly report", "completed"), task("Pull the sales numbers"),
                                   task("Draft the summary section"), task("Stand-up notes"),
                                   task("Review Sam's slides"), task("Book the meeting room", "skipped"),
                                   task("Answer the budget email"), task("Plan tomorrow")};
        tasks[1].priority = "high";
        tasks[2].description = "Two paragraphs, keep it plain.";
        tasks[3].recurring = "daily";
        tasks[6].priority = "low";
        store.add_minutes("focused", 72);
        store.add_minutes("distracted", 18);
        store.record_nudge();
        show_day(day("Ship the quarterly report", tasks), QStringLiteral("today-many-tasks"));
    }
    show_day(day("Ship the quarterly report", {task("Outline", "completed"), task("Draft", "completed")}),
             QStringLiteral("today-all-done"));

    // The hero card alone, its ring at three splits.
    td::MissionHeroCard* hero = page->mission_hero();
    for (const auto& [f, d] : {std::pair{0.0, 0.0}, std::pair{72.0, 18.0}, std::pair{600.0, 1.0}}) {
        hero->preview_ring(f, d);
        hero->focus_ring()->finish();
        settle(200);
        // Through the window, so the card's translucent top sits on the page.
        orvane::test::shots::save_pixmap(window.grab(QRect(hero->mapTo(&window, QPoint(0, 0)), hero->size()).adjusted(-12, -12, 12, 12)),
                                         QStringLiteral("hero-ring-%1-%2").arg(f).arg(d));
    }
    hero->end_ring_preview();

    // The completion moment, mid-sequence: the check mark over the window.
    store.reset_today();
    store.set_mission(day("Ship the quarterly report", {task("Outline", "completed"), task("Draft")}));
    page->refresh_today();
    settle(300);
    td::celebrate_mission_complete(hero->delays(), &window, hero);
    settle(750);
    orvane::test::shots::save_window(&window, QStringLiteral("hero-check"));
    settle(1500);

    window.hide();
    store.flush();
    return orvane::test::shots::finish("today");
}
