#include "page_parts.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "ai/ai_engine.h"
#include "ai/goal_engine.h"
#include "ai/mission_engine.h"
#include "ai/situation.h"
#include "clock_wiring.h"
#include "core/slot_census.h"
#include "data/preset_stores.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/store_seams.h"
#include "gui/companion_chat/companion_pages/about_me.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/day/goals_view/goals_view.h"
#include "gui/day/goals_view/older_pages.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/day/presets/presets.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/flashcards/learning/learning_page.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/rules_window.h"
#include "monitor/monitor_thread.h"
#include "monitor/window_monitor.h"
#include "notes_wiring.h"
#include "planning_wiring.h"
#include "program.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/timers.h"
#include "data/clock_engine.h"

namespace orvane::app {

namespace {

// The Today page with what hangs on it: the day page and the morning, the
// earlier days' lists, the presets and the end of the day.
QWidget* build_today_page(gui::dashboard::Dashboard& w) {
    gui::today::TodayActions actions;
    actions.show_learned_today_popup = [&w](gui::today::TodayPage&) { w.show_learned_today_popup(); };
    actions.open_feedback_dialog = [&w](gui::today::TodayPage&) { w.open_feedback_dialog(); };
    //     Finishing a linked task finishes its goal.
    actions.sync_roadmap_from_tasks = [&w](gui::today::TodayPage&) {
        gui::goal_links::links_for(w).sync_roadmap_from_tasks();
    };
    QWidget* tab = gui::today::make_today_tab(w, std::move(actions));
    static_cast<gui::today::TodayPage*>(tab)->window().tasks.play_mission_complete = [config = w.config()] {
        gui::theme::sounds::play("mission_complete", config);
    };
    //     The day page and the morning: the Today menu's mission
    //     entries, the day watch and the start's Start your day.
    gui::day_page::DayPagesOptions day = gui::day_page::window_day_pages_options(w);
    wiring::note("DayPagesOptions", day);
    gui::day_page::install_day_pages(w, *static_cast<gui::today::TodayPage*>(tab), std::move(day));
    //     Earlier days' tasks, the task log, suggestions and splits,
    //     and Delete all tasks.
    gui::day_lists::DayListsOptions lists;
    lists.engine = [&w]() -> std::shared_ptr<ai::MissionEngine> {
        auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w.get_ai());
        return engine ? ai::mission_engine_of(engine) : nullptr;
    };
    lists.monitor = [&w] { return monitor::window_monitor_of(w.monitor()); };
    lists.refresh_calendar = [&w] {
        if (auto* page = app::calendar_of(w)) page->refresh();
    };
    wiring::note("DayListsOptions", lists);
    gui::day_lists::install_day_lists(w, *static_cast<gui::today::TodayPage*>(tab), std::move(lists));
    //     Mission templates and focus profiles (the Presets pill).
    gui::presets::Presets* presets = gui::presets::install_presets(w, static_cast<gui::today::TodayPage*>(tab));
    //     The companion's focus profile change applies a profile as the
    //     Presets pill does.
    if (FocusProfileStore* profiles = w.stores().focus_profile_store) {
        const QPointer<gui::presets::Presets> p(presets);
        w.dispatcher().set_focus_profiles(std::make_shared<gui::companion::FocusProfilesOnStore>(
            *profiles, [p](const std::string& id) { return p && p->apply_focus_profile(QString::fromStdString(id)); }));
    }
    gui::presets::install_day_previews(w);
    //     The end of the day and looking back: All done, the wrap-up,
    //     Reset today, wins, the weekly review and Share my week.
    gui::looking_back::install_looking_back(w, *static_cast<gui::today::TodayPage*>(tab));
    return tab;
}

}  // namespace

gui::dashboard::PageBuilders make_page_builders(PageParts parts) {
    gui::dashboard::PageBuilders pages;
    pages.go_on = std::move(parts.go_on);
    pages.today = build_today_page;
    pages.apps_sites = [](gui::dashboard::Dashboard& w) {
        return gui::rules::make_apps_sites_tab(w, gui::dashboard::rules_window(w));
    };
    //     The Brain Dump page, and the reminder road it shares with the
    //     conversation (made with the page).
    pages.brain_dump = [](gui::dashboard::Dashboard& w) { return gui::capture::make_brain_dump_tab(w); };
    pages.notes = notes_page(parts.config, parts.notes, std::move(parts.track));
    pages.learning = [](gui::dashboard::Dashboard& w) { return gui::learning::make_learning_tab(w); };
    //     The companion's two pages: About me and the Companion tab.
    pages.goals = [](gui::dashboard::Dashboard& w) { return gui::companion_pages::make_goals_tab(w); };
    pages.assistant = [](gui::dashboard::Dashboard& w) { return gui::companion_pages::make_assistant_tab(w); };
    pages.clock = clock_page(parts.config, parts.clock_engine, parts.timers, parts.fail_clock_panel);
    pages.calendar = make_calendar_tab(std::move(parts.calendar));
    //     Only Today is built with the window (the first paint shows it, or
    //     the page reopened, which its first show builds): every other page
    //     waits until someone opens it, so a program left in the tray holds
    //     none of them.
    pages.built_later = {QStringLiteral("Calendar"),  QStringLiteral("About me"),   QStringLiteral("Apps && Sites"),
                         QStringLiteral("Companion"), QStringLiteral("Brain Dump"), QStringLiteral("Notes"),
                         QStringLiteral("Learning"),  QStringLiteral("Clock"),      QStringLiteral("Settings"),
                         QStringLiteral("Account")};
    return pages;
}


void install_goal_parts(gui::dashboard::Dashboard& window, ai::SituationService* situation) {
    //     Goal drafts from the setup answers: the automatic draft after
    //     setup, the About me offer and the Calendar's draft button.
    {
        gui::goal_draft_ui::GoalDraftSeams seams;
        seams.in_front = [](gui::dashboard::PageHost& w) { return gui::surfaces::in_front(&w.widget()); };
        seams.engine = [](gui::dashboard::PageHost& w) { return gui::goal_draft_ui::engine_over(w.get_ai()); };
        seams.day_page_is_takeover = [](gui::dashboard::PageHost& w) {
            const auto* pages = gui::day_page::day_pages_of(w);
            return pages && pages->day_page_is_takeover();
        };
        seams.mark_calendar_dirty = [w = &window](gui::dashboard::PageHost&) {
            if (auto* page = calendar_of(*w)) page->mark_dirty();
        };
        seams.goals_created = [](gui::dashboard::PageHost& w) {
            if (auto* older = gui::goals_view::older_pages_of(w))
                if (auto* view = older->goals_view()) view->rebuild();
        };
        wiring::note("GoalDraftSeams", seams);
        gui::goal_draft_ui::install_goal_drafts(window, std::move(seams));
        //     The About me page was built with the window, before the drafts.
        if (auto* about = gui::companion_pages::about_me_of(window)) about->link_drafts();
    }
    //     The older Rhythm, Insights and Roadmap pages, built on request by
    //     the developer section (none is in the sidebar).
    {
        gui::goals_view::OlderPagesOptions older;
        older.engine = [](gui::dashboard::PageHost& w) -> std::shared_ptr<ai::GoalEngine> {
            MonitorThread* monitor = w.monitor();
            return monitor ? ai::goal_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(monitor->ai_ptr())) : nullptr;
        };
        older.situation = [s = situation] { return s ? s->prompt_block() : std::string(); };
        wiring::note("OlderPagesOptions", older);
        gui::goals_view::install_older_pages(window, std::move(older));
        gui::presets::install_older_page_previews(window);
    }
}

gui::dashboard::PageBuilders program_pages(ConfigManager& config, Stores& stores, const UsageTrack& track,
                                           bool fail_clock_panel,
                                           std::function<std::shared_ptr<gui::today::PlannedBlocks>()> planned_blocks,
                                           std::function<bool()> go_on) {
    PageParts parts;
    parts.config = &config;
    parts.notes = stores.notes.get();
    parts.clock_engine = stores.clock_engine.get();
    parts.timers = stores.timers.get();
    parts.track = track;
    parts.fail_clock_panel = fail_clock_panel;
    parts.calendar = CalendarStores{.config = &config,
                                    .missions = stores.missions.get(),
                                    .goals = stores.goals.get(),
                                    .rhythm = stores.rhythm.get(),
                                    .reminders = stores.reminders.get(),
                                    .refresh_review = [](gui::dashboard::Dashboard& w) {
                                        if (auto* side = PlanningController::of(&w)) side->refresh_review();
                                    },
                                    .planned_blocks = std::move(planned_blocks)};
    parts.go_on = std::move(go_on);
    wiring::note("PageParts", parts);
    return make_page_builders(std::move(parts));
}

}  // namespace orvane::app
