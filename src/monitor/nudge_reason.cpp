#include "monitor/nudge_reason.h"

#include <cmath>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "monitor/tick_steps.h"

namespace orvane {

json nudge_reason(std::string_view kind, const NudgeReasonFields& f) {
    const std::string app = !f.app.empty() ? f.app : f.pattern;
    const std::string pattern = to_lower_ascii(trim(!f.pattern.empty() ? f.pattern : f.app));
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    json r = json::object();
    r["v"] = REASON_VERSION;
    r["kind"] = std::string(kind);
    r["headline"] = f.headline;
    r["detail"] = f.detail;
    r["app"] = app;
    r["pattern"] = pattern;
    r["window_title"] = f.window_title;
    r["allow"] = f.allow && (!app.empty() || !pattern.empty());
    r["mission"] = f.mission;
    r["seconds_today"] = finite(f.seconds_today);
    r["state"] = f.state;
    r["confidence"] = finite(f.confidence);
    r["doing"] = f.doing;
    r["cache_age_s"] = f.cache_age_s && std::isfinite(*f.cache_age_s) ? json(*f.cache_age_s) : json();
    r["limit_minutes"] = f.limit_minutes;
    r["note"] = f.note;
    r["titles_hidden"] = f.titles_hidden;
    r["task_in_hand"] = f.task_in_hand;
    r["list_state"] = f.list_state;
    return r;
}

ReasonFacts reason_facts(const TickHost& host, const ForegroundContext& ctx) {
    const TickStores& stores = host.stores();
    ReasonFacts out;
    try {
        if (MissionStore* store = stores.missions) out.goal = mission_goal_of(store->today_mission());
    } catch (...) {
        log_caught("nudge_reason: reason_facts (mission_goal_of)");
        out.goal.clear();
    }
    try {
        out.seconds_today = host.seconds_today(to_lower_ascii(ctx.app));
    } catch (...) {
        log_caught("nudge_reason: reason_facts (host.seconds_today)");
        out.seconds_today = 0.0;
    }
    try {
        out.titles_hidden = !settings::window_title_tracking_enabled.get(stores.config);
    } catch (...) {
        log_caught("nudge_reason: reason_facts (truthy)");
        out.titles_hidden = false;
    }
    return out;
}

}  // namespace orvane
