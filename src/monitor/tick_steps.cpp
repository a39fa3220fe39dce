#include "monitor/tick_steps.h"

namespace orvane {

void for_each_tick_slot(const TickSteps& s, const std::function<void(std::string_view, bool)>& visit) {
    visit("reconcile_sites", static_cast<bool>(s.reconcile_sites));
    visit("away_active", static_cast<bool>(s.away_active));
    visit("self_care", static_cast<bool>(s.self_care));
    visit("log_sensitive_event", static_cast<bool>(s.log_sensitive_event));
    visit("triggered_nudges", static_cast<bool>(s.triggered_nudges));
    visit("wind_down_advance", static_cast<bool>(s.wind_down_advance));
    visit("time_block_advance", static_cast<bool>(s.time_block_advance));
    visit("match_rules", static_cast<bool>(s.match_rules));
    visit("blocked_app", static_cast<bool>(s.blocked_app));
    visit("limited_app", static_cast<bool>(s.limited_app));
    visit("on_break", static_cast<bool>(s.on_break));
    visit("wind_down_status", static_cast<bool>(s.wind_down_status));
    visit("time_block_status", static_cast<bool>(s.time_block_status));
    visit("drift", static_cast<bool>(s.drift));
    visit("wind_up", static_cast<bool>(s.wind_up));
}

}  // namespace orvane
