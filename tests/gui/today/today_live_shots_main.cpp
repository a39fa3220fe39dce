// Screenshots of the Today page's live data in the main window on a private
// X display with openbox, written to <build>/screenshots/: today-live,
// today-open-apps-folded, today-blocks-running, today-blocks-offer,
// today-ring-breakdown, today-nudges-open, today-activity,
// today-activity-empty, today-feedback-note, streak-chip and
// header-on-break.  The monitor is a scripted stand-in.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDate>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "data/time_blocks.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/stat_breakdown/stat_breakdown.h"
#include "gui/theme/motion.h"
#include "gui/day/streak_chip/streak_chip.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/day/today/activity_feed.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/window_monitor.h"

namespace {

using namespace orvane;
namespace td = orvane::gui::today;
using orvane::test::shots::settle;

struct ShotMonitor : monitor::WindowMonitor {
    std::optional<std::string> front = std::string("code");
    std::vector<std::string> visible{"code", "chrome", "slack", "spotify", "terminal", "zoom", "notion"};
    json blocks = json{{"active", false}};
    std::optional<std::string> last_app() const override { return front; }
    std::map<std::string, double> app_timers() const override { return {{"code", 1925.0}}; }
    std::vector<std::string> visible_apps() const override { return visible; }
    json time_blocks_status() const override { return blocks; }
};

Task shot_task(const std::string& title, const std::string& status = "pending") {
    Task t;
    t.title = title;
    t.status = status;
    return t;
}

std::string shot_day(int days_ago) {
    return QDate::fromString(QString::fromStdString(today_str()), Qt::ISODate)
        .addDays(-days_ago)
        .toString(Qt::ISODate)
        .toStdString();
}

void shot_event(MissionStore& store, double at, const std::string& app, const std::string& kind,
                const std::string& notes = {}) {
    ActivityEvent e;
    e.timestamp = at;
    e.app_name = app;
    e.classification = kind;
    e.notes = notes;
    store.log_event(e);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("today-live");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1100x24", "today live")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore store(home.path().toStdString() + "/missions.json");

    // Three finished days before today, and today's work.
    for (int i = 1; i <= 3; ++i) {
        DailyMission d;
        d.date = shot_day(i);
        d.main_goal = "Ship the quarterly report";
        d.status = "completed";
        store.set_mission(d);
    }

    gui::dashboard::WindowStores stores;
    stores.mission_store = &store;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return td::make_today_tab(w); };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    auto monitor = std::make_shared<ShotMonitor>();
    window.pause().monitor = [monitor]() -> std::shared_ptr<monitor::WindowMonitor> { return monitor; };
    window.resize(1280, 1000);
    window.move(40, 30);
    td::TodayPage* page = td::today_page_of(window);
    if (!page) {
        std::printf("no Today page\n");
        return 1;
    }
    const auto scroll_to = [&](QWidget* w) {
        page->today_scroll()->ensureWidgetVisible(w, 0, 40);
        settle(300);
    };
    const auto card_shot = [&](QWidget* w, const QString& name) {
        settle(400);
        orvane::test::shots::save_pixmap(
            window.grab(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()).adjusted(-10, -10, 10, 10)), name);
    };

    // The empty feed first, before today's events.
    window.show_and_raise();
    settle(600);
    page->refresh_today_activity();
    scroll_to(page->activity_feed());
    card_shot(page->activity_feed(), QStringLiteral("today-activity-empty"));

    // Today's work.
    {
        DailyMission d;
        d.date = today_str();
        d.main_goal = "Ship the quarterly report";
        d.tasks = {shot_task("Outline the report", "completed"), shot_task("Pull the sales numbers"),
                   shot_task("Draft the summary")};
        d.status = "active";
        store.set_mission(d);
    }
    const double now = orvane::now();
    shot_event(store, now - 1500, "code", "on_task");
    shot_event(store, now - 1400, "code", "on_task");
    shot_event(store, now - 1300, "code", "on_task");
    shot_event(store, now - 1000, "chrome", "off_task", "Reading the news while the report waits");
    shot_event(store, now - 700, "", "on_task");
    shot_event(store, now - 400, "slack", "unclear",
               "A long label that runs past the width the feed keeps for one line, so it is cut with an ellipsis and "
               "shown whole in its tooltip");
    store.add_minutes("focused", 42.7, "code");
    store.add_minutes("distracted", 12.4, "news.example.com");
    store.record_nudge("The report is still open. Back to the summary?", "news.example.com", "off the mission", "warn");
    store.record_nudge("", "game.exe", "", "block warning");
    store.record_nudge("Two minutes of news is plenty.", "news.example.com", "", "warn");
    settle(300);
    page->refresh_today();
    page->refresh_today_activity();
    window.refresh_overview();
    page->today_scroll()->verticalScrollBar()->setValue(0);
    settle(500);
    orvane::test::shots::save_window(&window, QStringLiteral("today-live"));
    card_shot(page->streak_chip(), QStringLiteral("streak-chip"));

    scroll_to(page->open_apps_card());
    card_shot(page->open_apps_card(), QStringLiteral("today-open-apps-folded"));
    scroll_to(page->activity_feed());
    card_shot(page->activity_feed(), QStringLiteral("today-activity"));
    scroll_to(page->feedback_note_card());
    card_shot(page->feedback_note_card(), QStringLiteral("today-feedback-note"));

    // The NUDGES SENT card open.
    page->today_scroll()->verticalScrollBar()->setValue(0);
    page->stat_opener()->toggle(QStringLiteral("nudges"));
    settle(400);
    scroll_to(page->card_nudges());
    card_shot(page->card_nudges(), QStringLiteral("today-nudges-open"));
    page->stat_opener()->close();

    // The TASKS DONE card under the pointer: its faint glow.
    QWidget* tasks_card = page->card_tasks_value()->parentWidget();
    scroll_to(tasks_card);
    if (auto* glow = tasks_card->findChild<gui::theme::motion::HoverGlow*>()) glow->ramp(1.0);
    card_shot(tasks_card, QStringLiteral("today-stat-card-hover"));
    if (auto* glow = tasks_card->findChild<gui::theme::motion::HoverGlow*>()) glow->ramp(0.0);

    // The ring's panel.
    page->today_scroll()->verticalScrollBar()->setValue(0);
    page->mission_hero()->breakdown()->expand();
    settle(400);
    card_shot(page->mission_hero(), QStringLiteral("today-ring-breakdown"));
    page->mission_hero()->breakdown()->collapse();

    // Time blocks: running, then today's offer.
    monitor->blocks = json{{"active", true}, {"label", "Draft the summary"}, {"index", 2}, {"count", 4},
                           {"remaining_min", 23.4}, {"is_break", false}, {"next_label", "Stretch"}};
    window.refresh_overview();
    page->today_scroll()->verticalScrollBar()->setValue(0);
    card_shot(page->tb_card(), QStringLiteral("today-blocks-running"));
    monitor->blocks = json{{"active", false}};
    json six = json::array();
    for (const char* label : {"Write", "Mail", "Calls", "Review", "Plan", "Read"})
        six.push_back({{"label", label}, {"minutes", 45}});
    set_planned(config, today_str(), six);
    set_start_at(config, today_str(), 23, 59);
    window.refresh_overview();
    card_shot(page->tb_card(), QStringLiteral("today-blocks-offer"));

    // The header on a break: the Focus pill says until when, and the status
    // word offers to resume.
    config.update([&](json& tree) {
        settings::pause_until.put(tree, orvane::now() + 20 * 60);
        settings::pause_reason.put(tree, std::string("calm down"));
    });
    window.refresh_overview();
    window.pause()._refresh_dnd_button();
    settle(400);
    QWidget* header = window.app_header();
    orvane::test::shots::save_pixmap(window.grab(QRect(header->mapTo(&window, QPoint(0, 0)), header->size())),
                                     QStringLiteral("header-on-break"));

    window.hide();
    store.flush();
    return orvane::test::shots::finish("today live");
}
