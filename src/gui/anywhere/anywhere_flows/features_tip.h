// The one-time tip after a start that points the person to the All features
// pill: its text, its timing and the rule that decides, at each look,
// whether it shows now, waits for a better moment or gives up for this run.
// The start-up arms it with its other first-run tips; the tip is shown at
// most once (settings::seen_features_directory).
#pragma once

namespace orvane::gui::features_directory {

inline constexpr char ONCE_TIP[] =
    "Everything Orvane can do is listed under All features, at the top of this window. Open it any time.";
inline constexpr char TIP_SHOW[] = "show";
inline constexpr char TIP_WAIT[] = "wait";
inline constexpr char TIP_SKIP[] = "skip";
// The first look after the start, the wait between looks, and how many
// waits a run allows before it gives up (the next start tries again).
inline constexpr int TIP_FIRST_LOOK_MS = 2500;
inline constexpr int TIP_RETRY_MS = 20000;
inline constexpr int TIP_MAX_LOOKS = 90;

// "skip" before setup is finished; "wait" while the window shows its day
// page or is not in front, until `looks` reaches TIP_MAX_LOOKS, then "skip";
// otherwise "show".
const char* tip_due(bool setup_finished, bool day_page_open, bool window_in_front, int looks = 0);

}  // namespace orvane::gui::features_directory
