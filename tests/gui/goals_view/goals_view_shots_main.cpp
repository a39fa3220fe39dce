// Screenshots of the older looking-back and goal pages on a private X
// display with openbox, written to <build>/screenshots/: rhythm-empty,
// rhythm-full, insights, goal-shape-chat, goal-shape-plan, roadmap,
// roadmap-empty, add-goal, breakdown and roadmap-picker.  Each page is
// opened the way the developer section opens it (in a window of its own).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdio>
#include <memory>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/scripted_engine.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goal_shape_chat/goal_shape_chat.h"
#include "gui/day/goals_view/goals_view.h"
#include "gui/day/goals_view/older_pages.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;
namespace gv = orvane::gui::goals_view;

// A History page of the test's own in the window's frame, and a developer
// section for the actions that open the pages.
struct HistoryFrame : orvane::test::BareDeveloperFrame {
    QString text;
    explicit HistoryFrame(QString t) : text(std::move(t)) {}
    QWidget* make_history_tab(orvane::gui::dashboard::Dashboard&, bool) override { return new QLabel(text); }
};

std::string in_days(int n) { return QDate::currentDate().addDays(n).toString(Qt::ISODate).toStdString(); }

QWidget* newest_page_window() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("olderPageWindow") && w->isVisible()) found = w;
    return found;
}

void shoot_page(gui::dashboard::Dashboard& window, const char* action, const QString& name,
                const std::function<void(QWidget*)>& before = {}) {
    window.run_dev_action(action);
    QWidget* host = newest_page_window();
    if (!host) {
        std::printf("%s: no page window\n", action);
        ++orvane::test::shots::failures();
        return;
    }
    host->move(60, 40);
    if (before) before(host);
    settle(400);
    orvane::test::shots::save_window(host, name);
    host->close();
    settle(100);
}

void shoot_dialog(QDialog& d, const QString& name) {
    d.show();
    d.raise();
    d.activateWindow();
    settle(300);
    orvane::test::shots::save_window(&d, name);
    d.hide();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("goals-view");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "goal pages")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    MissionStore missions(dir + "/missions.json");
    GoalStore goals(dir + "/goals.json");
    RhythmStore rhythm(dir + "/rhythm.json");
    ai::ProfileStore profiles(dir + "/profile.json");
    auto engine = std::make_shared<test::ScriptedEngine>();

    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.goal_store = &goals;
    stores.rhythm_store = &rhythm;
    stores.profile_store = &profiles;
    HistoryFrame frame_parts(QStringLiteral("History"));
    orvane::test::AnsweredDialogs ports;
    gui::dashboard::Dashboard window(ports, frame_parts, &config, false, stores, orvane::test::placeholder_pages());
    window.resize(1100, 760);
    window.move(20, 20);
    window.show_and_raise();
    settle(300);
    gv::OlderPagesOptions o;
    o.engine = [engine](gui::dashboard::PageHost&) -> std::shared_ptr<ai::GoalEngine> { return engine; };
    gv::install_older_pages(window, o);
    gui::presets::install_older_page_previews(window);

    // Rhythm, empty and full; Insights on its Rhythm tab.
    shoot_page(window, gui::presets::kDevOpenRhythm, QStringLiteral("rhythm-empty"));
    RhythmReport r = RhythmReport::fresh();
    r.has_enough_data = true;
    r.window_days = 14;
    r.peak_focus_hours = {10, 11};
    r.best_weekday = "Tuesday";
    r.drift_weekday = "Friday";
    r.missions_set = 5;
    r.missions_completed = 3;
    r.mission_completion_rate = 0.6;
    r.top_drift_apps = {{"Discord", 12}, {"YouTube", 7}, {"Reddit", 4}};
    r.insights = {"Your focus peaks late morning: put the hardest task of the day at 10am.",
                  "Fridays drift twice as much as Tuesdays. Plan them lighter.",
                  "Days you set a mission before 9am finish 3 of 4 tasks; later starts finish half."};
    rhythm.replace(r);
    shoot_page(window, gui::presets::kDevOpenRhythm, QStringLiteral("rhythm-full"));
    shoot_page(window, gui::presets::kDevOpenInsights, QStringLiteral("insights"));

    // The Roadmap, empty, then with a tree.
    shoot_page(window, gui::presets::kDevOpenRoadmap, QStringLiteral("roadmap-empty"));
    const auto add = [&](const std::string& title, const char* horizon, const std::string& parent = {},
                         const std::string& date = {}) {
        NewGoal more;
        more.horizon = horizon;
        if (!parent.empty()) more.parent_id = parent;
        more.target_date = date;
        return goals.add(title, more).id;
    };
    const std::string novel = add("Write and publish a novel", "year");
    const std::string draft = add("Finish the first draft", "quarter", novel);
    const std::string ch = add("Chapters 1 to 5", "month", draft, in_days(20));
    add("Outline chapter 1", "week", ch);
    const std::string done = add("Pick the working title", "week", ch);
    goals.set_status(done, GOAL_COMPLETED);
    add("Find three beta readers", "quarter", novel);
    NewGoal summer;
    summer.horizon = "custom";
    summer.custom_label = "Summer 2026";
    const std::string trip = goals.add("Cycle the coast", summer).id;
    add("Service the bike", "day", trip, in_days(3));
    shoot_page(window, gui::presets::kDevOpenRoadmap, QStringLiteral("roadmap"));

    // The add-goal dialog, the breakdown dialog and the picker.
    gv::RoadmapParts parts;
    parts.store = &goals;
    parts.ai = [engine] { return std::static_pointer_cast<ai::GoalEngine>(engine); };
    {
        gv::AddGoalDialog d(ports, parts, nullptr, &window);
        d.title_field()->setText(QStringLiteral("Run a half marathon"));
        shoot_dialog(d, QStringLiteral("add-goal"));
    }
    {
        gv::BreakdownDialog d(*goals.get(draft), "month", true, &window);
        shoot_dialog(d, QStringLiteral("breakdown"));
    }
    {
        gv::RoadmapTaskPicker p(goals, missions.today_mission(), &window);
        if (!p.boxes().empty()) p.boxes().front().first->setChecked(true);
        shoot_dialog(p, QStringLiteral("roadmap-picker"));
    }

    // The shaping chat: a turn, then the plan on show.
    engine->answer("coach", std::string(
                                "Love it. A **first draft by summer** is realistic if you write four mornings a week.\n\n"
                                "- How long do you want it to be?\n- Do you already have an outline?\n\n"
                                "When you're ready, hit \"Build my plan\" below."));
    engine->answer("plan", json{{"title", "Write and publish a novel"},
                                {"horizon", "year"},
                                {"children", json::array({{{"title", "Outline the story"}, {"horizon", "month"}},
                                                          {{"title", "Write the first draft"},
                                                           {"horizon", "quarter"},
                                                           {"children", json::array({{{"title", "Chapters 1-5"},
                                                                                      {"horizon", "month"}}})}},
                                                          {{"title", "Find an editor"}, {"horizon", "month"}}})}});
    {
        gui::goal_shape::GoalShapeChat chat(ports, &goals, engine,
                                            {QStringLiteral("Write and publish a novel"), "custom",
                                             QStringLiteral("Summer 2026"), in_days(180)},
                                            {}, &window);
        chat.show();
        for (int i = 0; i < 200 && chat.conversation().size() < 2; ++i) settle(20);
        chat.answer_field()->setText(QStringLiteral("About 80,000 words"));
        shoot_dialog(chat, QStringLiteral("goal-shape-chat"));
        chat.show();
        chat.build_plan();
        for (int i = 0; i < 200 && chat.create_button()->isHidden(); ++i) settle(20);
        shoot_dialog(chat, QStringLiteral("goal-shape-plan"));
    }
    gui::daily_mission::wait_for_live_workers(5000);
    return orvane::test::shots::finish("goal pages");
}
