// The developer section's previews of two day surfaces the everyday window
// never opens, reachable by name through the developer section's actions:
// the day form in a window of its own on a sample mission with nine tasks
// ("_dev_mission_prompt_many_tasks"; confirming there writes nothing), and
// the resume-or-new question ("_dev_preview_resume_fork") over yesterday's
// resumable goal or a sample one, which says which answer was picked.
#pragma once

#include <QString>
#include <functional>

#include "core/json.h"

class QDialog;

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::presets {

inline constexpr char DEV_MISSION_PROMPT[] = "_dev_mission_prompt_many_tasks";
inline constexpr char DEV_RESUME_FORK[] = "_dev_preview_resume_fork";
inline constexpr char DEV_PROMPT_TITLE[] = "Today's Mission (developer sample)";
inline constexpr char DEV_SAMPLE_GOAL[] = "Finish the grant proposal draft and clear my inbox";

// The sample mission the form window opens on.
json sample_mission_many_tasks();

// Adds the two developer actions to the window's developer section (none
// without one); their dialogs and toasts go through the window's UI ports.
void install_day_previews(dashboard::Dashboard& window);

// The older Rhythm, Insights and Roadmap pages, which no sidebar shows,
// each opened in a window of its own, and the Roadmap's once-a-day picker
// forced: four developer actions over the window's OlderPages (none
// without the developer section).
inline constexpr char kDevOpenRhythm[] = "_dev_open_rhythm";
inline constexpr char kDevOpenInsights[] = "_dev_open_insights";
inline constexpr char kDevOpenRoadmap[] = "_dev_open_roadmap";
inline constexpr char kDevRoadmapPicker[] = "_dev_roadmap_picker";
void install_older_page_previews(dashboard::Dashboard& window);

}  // namespace orvane::gui::presets
