// Screenshots of goal drafts and goal-linked tasks in the main window, on a
// private X display with openbox, written to <build>/screenshots/: the
// Calendar's goals panel offering a draft (calendar-goals-offer) and while
// one runs (calendar-goals-drafting); the Connect Claude button with no
// Claude client (calendar-claude-connect) and with a switched-off one
// (calendar-claude-off); the window after a goal list was drafted
// (goal-draft-toast); and Today with a drafted step put on it and marked
// done on the Calendar (today-linked-task).  Exits 77 where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QScrollArea>
#include <memory>

#include "ai/profile_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"
#include "gui/day/today/today_tab.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

// The model's goal list, as the engine would answer it.
class ShotDrafts : public gui::goal_draft_ui::DraftEngine {
public:
    std::string draft_my_goals_page(const json&) override { return {}; }
    json draft_goals_from_onboarding(const json&, const std::string&) override {
        return json{{"title", "Ship the runner app"},
                    {"horizon", "quarter"},
                    {"children", json::array({json{{"title", "Write the landing page"}, {"horizon", "month"}},
                                              json{{"title", "Test with ten runners"}, {"horizon", "month"}},
                                              json{{"title", "Send the beta to the store"}, {"horizon", "week"}}})}};
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("goal-draft-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1440x1000x24", "goal drafts")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string root = home.path().toStdString();
    ConfigManager config(root + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);
    MissionStore missions(root + "/data/missions.json");
    GoalStore goals(root + "/data/goals.json");
    ai::ProfileStore profiles(root + "/data/profile.json");
    profiles.update_profile({{"computer_goals", "Ship the runner app"}, {"long_term_goals", "Leave my day job"}});
    {
        DailyMission day;
        day.main_goal = "Get the beta out";
        Task t;
        t.title = "Answer the testers' emails";
        day.tasks.push_back(t);
        missions.set_mission(day);
    }

    QString draft_state = QStringLiteral("offer");
    QString claude = QStringLiteral("connect");
    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.goal_store = &goals;
    stores.profile_store = &profiles;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    pages.calendar = [&](gui::dashboard::Dashboard& w) -> QWidget* {
        gui::calendar_view::CalendarOptions o;
        o.mission_store = &missions;
        o.goal_store = &goals;
        o.config = &config;
        o.on_open_today = [&w] { w.switch_to_tab(QStringLiteral("Today")); };
        o.on_goal_changed = [&w] { gui::goal_links::links_for(w).reconcile_today_from_roadmap(); };
        o.goal_draft_state = [&draft_state] { return draft_state; };
        o.on_draft_goals = [] {};
        o.claude_state = [&claude] { return claude; };
        o.on_connect_claude = [] {};
        o.on_open_agent_access = [] {};
        return new gui::calendar_view::CalendarPage(std::move(o));
    };
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    gui::goal_draft_ui::GoalDraftSeams seams;
    seams.in_front = [](gui::dashboard::PageHost&) { return true; };
    seams.engine = [](gui::dashboard::PageHost&) { return std::make_shared<ShotDrafts>(); };
    gui::goal_draft_ui::install_goal_drafts(window, seams);
    window.resize(1280, 900);
    window.move(40, 30);
    window.show_and_raise();
    settle(600);

    auto* page = window.findChild<gui::calendar_view::CalendarPage*>();
    if (!page) {
        std::printf("no Calendar page\n");
        return 1;
    }
    window.switch_to_tab(QStringLiteral("Calendar"));
    const auto goals_area = [&](const QString& name) {
        page->refresh();
        settle(400);
        QWidget* p = page->goals_panel();
        page->scroll_area()->ensureWidgetVisible(p, 0, 0);
        settle(300);
        save_area(QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).adjusted(-6, -6, 6, 6), name);
    };
    goals_area(QStringLiteral("calendar-goals-offer"));
    draft_state = QStringLiteral("busy");
    goals_area(QStringLiteral("calendar-goals-drafting"));

    const auto claude_bar = [&](const QString& name) {
        page->refresh_claude_button();
        page->scroll_to_top();
        settle(400);
        save_window(&window, name);
    };
    claude_bar(QStringLiteral("calendar-claude-connect"));
    claude = QStringLiteral("off");
    claude_bar(QStringLiteral("calendar-claude-off"));

    // The list drafted through the window's own drafter, then its line.
    draft_state = QString();
    window.draft_calendar_goals();
    settle(1200);
    page->refresh();
    settle(600);
    save_window(&window, QStringLiteral("goal-draft-toast"));

    // A drafted step put on today, then marked done on the Calendar.
    std::string step_id;
    for (const Goal& g : goals.goals())
        if (g.title == "Write the landing page") step_id = g.id;
    gui::goal_links::links_for(window).roadmap_to_today(QStringLiteral("Write the landing page"),
                                                       QString::fromStdString(step_id));
    page->set_goal_done(step_id, true);
    window.switch_to_tab(QStringLiteral("Today"));
    settle(2500);
    save_window(&window, QStringLiteral("today-linked-task"));
    return finish("goal drafts");
}
