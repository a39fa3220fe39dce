// The nudge sentence: the one line the person reads on the nudge card.  The
// monitor asks for it when it warns about drift, after it closed an
// application, and for its contextual nudges.  The prompt is built from the
// monitor's context and the optional picture of the day; whenever the cloud
// may not or cannot be asked, a fixed sentence answers instead.
#pragma once

#include <string>

namespace orvane::ai {

// The kinds of nudge the monitor asks for.
namespace nudge {
inline constexpr const char* WARN = "warn";
inline constexpr const char* HARD_BLOCK = "hard_block";
inline constexpr const char* CELEBRATE_FOCUS = "celebrate_focus";
inline constexpr const char* LATE_DAY_OFFER = "late_day_offer";
inline constexpr const char* STUCK_VIEW = "stuck_view";
inline constexpr const char* IDLE_RETURN = "idle_return";
inline constexpr const char* ENCOURAGE = "encourage";
}  // namespace nudge

inline constexpr int NUDGE_MAX_TOKENS = 300;
// A screen reading older than this is not repeated to the model.
inline constexpr double VERDICT_FRESH_S = 90.0;
// A window covering less than this share of the screen, with others
// beside it, may be there on purpose; from the second share on it is the
// sole focus.
inline constexpr double LAYOUT_SHARED_BELOW = 0.62;
inline constexpr double LAYOUT_SOLE_FROM = 0.85;

// What rides along with a nudge request's prompt.
struct NudgeImage {
    bool attached = false;  // a screenshot is sent
    bool boxed = false;     // and the judged window is boxed on it
};

}  // namespace orvane::ai
