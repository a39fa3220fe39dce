#include "gui/day/presets/day_previews.h"

#include <QDialog>
#include <optional>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "data/apply_mission.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::presets {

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

}  // namespace orvane::gui::presets
