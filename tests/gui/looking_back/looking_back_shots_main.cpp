// Screenshots of the end of the day and looking back in the main window on
// a private X display with openbox, written to <build>/screenshots/:
// all-done, ritual-how-today-went, ritual-tomorrow, ritual-wrap, wins,
// wins-empty, weekly-review, weekly-review-empty, share-week and history.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/wins_store.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/looking_back/history_page.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/day/looking_back/weekly_review_dialog.h"
#include "gui/day/looking_back/wins_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;
namespace lb = orvane::gui::looking_back;

std::string day_from_today(int n) { return QDate::currentDate().addDays(n).toString(Qt::ISODate).toStdString(); }

void put(MissionStore& store, int on_day, const std::string& goal, const std::string& status,
         const std::vector<std::pair<std::string, std::string>>& tasks, double focus = 0) {
    DailyMission d;
    d.date = day_from_today(on_day);
    d.main_goal = goal;
    d.why = "so the week ends calm";
    d.status = status;
    d.no_goal_day = goal.empty();
    for (const auto& [title, st] : tasks) {
        Task t;
        t.title = title;
        t.status = st;
        d.tasks.push_back(t);
    }
    store.set_mission(d);
    (void)focus;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("looking-back");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "looking back")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(dir + "/missions.json");
    WinsStore wins(dir + "/wins.json");
    CoworkStore cowork(dir + "/cowork.json");
    ai::ProfileStore profiles(dir + "/profile.json");

    // The program's own ports, but the dialogs are answered (and shot) here.
    orvane::test::AnsweredDialogs ports;
    std::function<int(QDialog&)>& answer = ports.answer;
    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    stores.profile_store = &profiles;
    stores.wins_store = &wins;
    stores.cowork_store = &cowork;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    lb::LookingBack* looking = nullptr;
    pages.today = [&](gui::dashboard::Dashboard& w) {
        QWidget* tab = gui::today::make_today_tab(w);
        auto* today = static_cast<gui::today::TodayPage*>(tab);
        gui::day_page::install_day_pages(w, *today, gui::day_page::window_day_pages_options(w));
        looking = lb::install_looking_back(w, *today);
        looking->options().apply = lb::ritual_on_store(&store);
        return tab;
    };
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.resize(1280, 900);
    window.move(40, 30);
    window.show_and_raise();
    settle(300);

    const auto dialog_shot = [&](QDialog& d, const QString& name) {
        d.show();
        d.raise();
        d.activateWindow();
        settle(300);
        orvane::test::shots::save_window(&d, name);
        d.hide();
    };

    // Empty looks first.
    {
        lb::WinsDialog empty(&wins, &store, &window);
        dialog_shot(empty, QStringLiteral("wins-empty"));
        lb::WeeklyReviewDialog review(&store, &window);
        dialog_shot(review, QStringLiteral("weekly-review-empty"));
    }

    // A week of days.
    put(store, -6, "Plan the quarter", "completed", {{"Draft goals", "completed"}});
    put(store, -5, "Clear the inbox", "abandoned", {{"Answer Dana", "pending"}});
    put(store, -4, "", "active", {{"Tidy the desk", "completed"}});
    put(store, -3, "Write the launch post", "completed", {{"Outline", "completed"}, {"Draft", "completed"}});
    put(store, -2, "Prepare the board slides", "active", {{"Collect numbers", "completed"}, {"Charts", "pending"}});
    put(store, -1, "Review the contracts", "completed", {{"Read", "completed"}});
    put(store, 0, "Ship the quarterly report", "active",
        {{"Reply to Dana about the budget", "completed"}, {"Draft the summary section", "completed"},
         {"Send the report to Sam", "pending"}, {"Water the plants", "pending"}});
    store.add_minutes("focused", 135);
    store.add_minutes("distracted", 25);
    wins.add("Sent the budget reply before lunch");
    wins.add("Finally fixed the bike light", "manual", day_from_today(-1));
    wins.add("Walked instead of scrolling at 3pm", "manual", day_from_today(-3));
    for (int i = 0; i < 3; ++i) {
        const auto s = cowork.start(i == 1 ? "Inbox zero before standup" : "Deep work on the quarterly report",
                                    i == 2 ? 25 : 50);
        cowork.end(s.id, i != 1);
    }
    settle(200);

    answer = [&](QDialog& d) {
        dialog_shot(d, QStringLiteral("all-done"));
        return 0;
    };
    looking->offer_post_mission_choice();

    answer = [&](QDialog& d) {
        auto* r = qobject_cast<lb::ShutdownRitualDialog*>(&d);
        if (!r) return 0;
        if (!r->task_boxes().empty()) r->task_boxes()[0]->setChecked(true);
        dialog_shot(d, QStringLiteral("ritual-how-today-went"));
        r->go_continue();
        dialog_shot(d, QStringLiteral("ritual-tomorrow"));
        r->finish(true);
        dialog_shot(d, QStringLiteral("ritual-wrap"));
        r->reject();
        return 0;
    };
    // The dialog alone (the wrap-up would apply it).
    {
        lb::ShutdownRitualDialog ritual(*store.today_mission(), 135, 1, QStringLiteral("Sam"), &window);
        answer(ritual);
    }

    answer = [&](QDialog& d) {
        dialog_shot(d, d.objectName() == QStringLiteral("winsDialog") ? QStringLiteral("wins")
                       : d.objectName() == QStringLiteral("weeklyReview") ? QStringLiteral("weekly-review")
                                                                          : QStringLiteral("share-week"));
        return 0;
    };
    looking->open_wins(true);
    looking->open_weekly_review();
    looking->open_share_week_dialog();

    // The History page as the Settings page holds it.
    {
        lb::HistorySources hs;
        hs.missions = &store;
        hs.cowork = &cowork;
        hs.usage = [](int) -> std::optional<lb::AppSecondsList> {
            return lb::AppSecondsList{{"code", 9000}, {"firefox", 3660}, {"slack", 1500}, {"spotify", 59}};
        };
        lb::HistoryPage history(window.ui(), hs);
        QWidget* page = history.make_history_tab(true);
        page->setWindowTitle(QStringLiteral("History"));
        page->resize(760, 900);
        page->setObjectName(QStringLiteral("historyShot"));
        gui::theme::palettes::set_stylesheet(page, QStringLiteral("QWidget#historyShot { background: #1F242F; }"));
        page->show();
        settle(500);
        orvane::test::shots::save_window(page, QStringLiteral("history"));
        delete page;
    }
    return orvane::test::shots::finish("looking back");
}
