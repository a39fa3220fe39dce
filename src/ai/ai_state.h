// The configuration entries the engine's own background work keeps: the
// weekly retrospective's stamp, the adaptive tuning pass's stamp and its
// proposals waiting for the person's review, the weekly jobs' stamps, the
// end-of-day reflection's date and the once-only flag of the About me page
// draft.  Declared here, beside the code that writes them,
// and registered with settings::all() like every entry; absent from a fresh
// file until first written.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Epoch seconds of the last weekly retrospective that produced a text; 0
// when never.
inline const Setting<double> last_weekly_retrospective_at{"state.last_weekly_retrospective_at",
    0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
// Epoch seconds of the last adaptive tuning pass the model answered.
inline const Setting<double> last_adaptive_run_at{"state.last_adaptive_run_at",
    0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
// Epoch seconds of the last weekly memory tidy and rhythm refresh that
// produced a result (the start-up's weekly jobs write them).
inline const Setting<double> last_memory_consolidation_at{"state.last_memory_consolidation_at",
    0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
inline const Setting<double> last_rhythm_refresh_at{"state.last_rhythm_refresh_at",
    0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
// The local date (YYYY-MM-DD) of the last end-of-day reflection posted.
inline const Setting<std::string> last_daily_reflection_date{"state.last_daily_reflection_date",
    "", text(), AddedByOwner};
// {generated_at, summary, proposals}: what the adaptive review offers.
inline const Setting<json> pending_adaptations{"state.pending_adaptations", json::object(), mapping(), AddedByOwner};
// Set once an About me page draft was saved.  Read raw by the drafts (a
// value that is not true or false counts as set).
inline const Setting<bool> my_goals_drafted_from_onboarding{"settings.my_goals_drafted_from_onboarding",
    false, only_bool(), AddedByOwner};

}  // namespace orvane::settings
