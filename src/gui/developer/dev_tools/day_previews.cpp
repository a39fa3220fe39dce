#include "gui/developer/dev_tools/day_previews.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "data/apply_mission.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/goals_view/older_pages.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::presets {

namespace {

// A page built on request, in a window of its own that goes when closed.
void show_in_window(dashboard::Dashboard& window, QWidget* page, const QString& title) {
    auto* host = new QWidget(&window, Qt::Window);
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->setObjectName(QStringLiteral("olderPageWindow"));
    host->setWindowTitle(title);
    theme::palettes::set_stylesheet(
        host, QStringLiteral("QWidget#olderPageWindow { background: %1; }").arg(QString::fromLatin1(theme::BG_BASE)));
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    page->setParent(host);
    col->addWidget(page);
    host->resize(900, 660);
    host->show();
    host->raise();
    host->activateWindow();
}

}  // namespace

json sample_mission_many_tasks() {
    json tasks = json::array();
    for (const char* title : {"Write the intro section of the grant proposal",
                              "Email Dana the budget numbers for the proposal",
                              "Fix the login bug on the staging site",
                              "Review the two open pull requests",
                              "Draft the Friday update for the team",
                              "Book the dentist appointment",
                              "Reply to the three oldest emails in the inbox, the ones that have been sitting there "
                              "since Monday",
                              "Update the project board",
                              "Plan tomorrow's first hour"})
        tasks.push_back(json{{"title", title}});
    return json{{"main_goal", DEV_SAMPLE_GOAL},
                {"why", ""},
                {"tasks", tasks},
                {"distraction_rules",
                 json::array({json{{"pattern", "youtube.com"}, {"action", "nudge"}},
                              json{{"pattern", "reddit.com"},
                                   {"action", "block"},
                                   {"allowed_if_keywords", json::array({"grant", "nonprofit"})}},
                              json{{"pattern", "x.com"}, {"action", "nudge"}}})},
                {"strictness", "medium"},
                {"suggested_focus_minutes", 45},
                {"coaching_preferences", "direct"},
                {"energy_level", 7}};
}

void install_day_previews(dashboard::Dashboard& window) {
    dashboard::DeveloperSection* dev = window.developer();
    if (!dev) return;
    dev->add_action(DEV_MISSION_PROMPT, [](dashboard::Dashboard& w) {
        try {
            std::shared_ptr<ai::MissionEngine> engine;
            if (auto ai = std::dynamic_pointer_cast<ai::AIEngine>(w.get_ai())) engine = ai::mission_engine_of(ai);
            daily_mission::DailyMissionPrompt prompt(w.ui(), engine, w.stores().profile_store, {}, &w, false,
                                                     sample_mission_many_tasks());
            prompt.setWindowTitle(QString::fromLatin1(DEV_PROMPT_TITLE));
            // Nothing listens to created: confirming here writes nothing.
            w.ui().run_dialog(prompt);
        } catch (...) {
            log_caught("developer mission prompt");
            w.ui().toast(&w, QStringLiteral("info"), QStringLiteral("Mission prompt: could not open it."));
        }
    });
    dev->add_action(DEV_RESUME_FORK, [](dashboard::Dashboard& w) {
        try {
            QString goal = QString::fromLatin1(DEV_SAMPLE_GOAL);
            if (const auto y = yesterdays_resumable_mission(w.stores().mission_store))
                goal = QString::fromStdString(y->main_goal);
            start_mission_choice::StartMissionChoice choice(goal, &w);
            w.ui().run_dialog(choice);
            const QString picked =
                choice.choice().isEmpty() ? QStringLiteral("none (reads as new)") : choice.choice();
            w.ui().toast(&w, QStringLiteral("info"), QStringLiteral("Resume-or-new choice: ") + picked);
        } catch (...) {
            log_caught("developer resume fork preview");
        }
    });
}

void install_older_page_previews(dashboard::Dashboard& window) {
    dashboard::DeveloperSection* dev = window.developer();
    if (!dev) return;
    // The Rhythm page's refresh tells the developer section's status line
    // when no engine is ready.
    const auto dev_toast = [](dashboard::Dashboard& w) {
        QPointer<dashboard::Dashboard> win(&w);
        return [win](const QString& message, bool error) {
            if (win && win->developer()) win->developer()->toast(*win, message, error);
        };
    };
    dev->add_action(kDevOpenRhythm, [dev_toast](dashboard::Dashboard& w) {
        if (goals_view::OlderPages* p = goals_view::older_pages_of(w))
            if (QWidget* page = p->make_rhythm_tab(dev_toast(w))) show_in_window(w, page, QStringLiteral("Rhythm"));
    });
    dev->add_action(kDevOpenInsights, [dev_toast](dashboard::Dashboard& w) {
        if (goals_view::OlderPages* p = goals_view::older_pages_of(w))
            if (QWidget* page = p->make_insights_tab(w.frame().make_history_tab(w, true), dev_toast(w)))
                show_in_window(w, page, QStringLiteral("Insights"));
    });
    dev->add_action(kDevOpenRoadmap, [](dashboard::Dashboard& w) {
        if (goals_view::OlderPages* p = goals_view::older_pages_of(w))
            if (QWidget* page = p->make_roadmap_tab()) show_in_window(w, page, QStringLiteral("Roadmap"));
    });
    dev->add_action(kDevRoadmapPicker, [](dashboard::Dashboard& w) {
        if (goals_view::OlderPages* p = goals_view::older_pages_of(w)) p->open_roadmap_picker(true);
    });
}

}  // namespace orvane::gui::presets
