#include "monitor/steps/program_steps.h"

#include "core/log.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "monitor/mission_nudge.h"
#include "monitor/monitor_thread.h"
#include "monitor/tick_steps.h"

namespace orvane::monitor_steps {

namespace {

// The redacted event for a sensitive window, in today's activity log.
void log_sensitive_event(const TickStores& stores) {
    MissionStore* store = stores.missions;
    mission_nudge::log_sensitive_event(stores.config, store != nullptr,
                                       [store](const mission_nudge::SensitiveEvent& e) {
                                           ActivityEvent ev;
                                           ev.app_name = e.app;
                                           ev.window_title = e.title;
                                           ev.classification = e.classification;
                                           ev.confidence = e.confidence;
                                           ev.notes = e.note;
                                           store->log_event(ev);
                                       });
}

// The slots left empty, as the census names them ("TickSteps.drift",
// "DriftHooks.classify").
std::set<std::string> empty_slots(const TickSteps& steps, const drift::DriftHooks& hooks) {
    wiring::Census census;
    census.read("TickSteps", steps);
    census.read("DriftHooks", hooks);
    return {census.empty().begin(), census.empty().end()};
}

}  // namespace

const std::set<std::string>& awaiting_slots() {
    static const std::set<std::string> awaiting = {};
    return awaiting;
}

ProgramSteps install_program_steps(MonitorThread& monitor, const GoalReader* goals) {
    // One shared set: the slots hold it, so the steps live as long as the
    // monitor keeps them; the hooks point into it.
    auto p = std::make_shared<ProgramSteps>();
    p->block_ctl = std::make_shared<block_modes::BlockController>();
    monitor.install_steps([&](TickHost& host, TickSteps& steps) {
        const TickStores& stores = host.stores();
        p->classifier = std::make_shared<LocalClassifier>(stores.config, stores.profiles);
        p->blocks = std::make_shared<block_step::BlockSteps>(host, *p->block_ctl);
        p->limited = std::make_shared<block_step::LimitedAppStep>(*p->blocks);
        p->drift = std::make_shared<drift::DriftJudge>(host, *p->blocks);

        drift_holds::HoldSources sources;
        sources.config = &stores.config;
        sources.goals = goals;
        sources.profiles = stores.profiles;
        sources.last_context = [&monitor] { return monitor.last_context(); };
        sources.immersion_hold = [drift = p->drift.get()] {
            const drift::ImmersionHold h = drift->immersion_hold();
            return std::make_pair(h.pending_app, h.since);
        };
        wiring::note("HoldSources", sources);
        p->holds = std::make_shared<drift_holds::DriftHolds>(std::move(sources));

        drift::DriftHooks& hooks = p->drift->hooks();
        hooks.goal_work = [holds = p->holds.get()](const json& context) {
            return holds->matches_roadmap_work(drift::foreground_of(context));
        };
        hooks.busy_waiting = [holds = p->holds.get()] { return holds->is_busy_waiting(); };
        hooks.productive = [holds = p->holds.get()](const json& context) {
            return holds->is_productive_activity(drift::foreground_of(context));
        };
        hooks.classify = [classifier = p->classifier.get()](const json& context, const json& mission) {
            return classifier->classify(context, mission);
        };
        hooks.block_decision = [blocks = p->blocks.get()](const json& context, bool force_close_ok) {
            return blocks->block_mission_decision(drift::foreground_of(context), force_close_ok);
        };

        p->self_care = std::make_shared<gentle::SelfCare>(host);
        p->calm_down = std::make_shared<gentle::CalmDown>(host, [holds = p->holds.get()] {
            return holds->is_busy_waiting();
        });
        p->checkins = std::make_shared<checkins::ContextualEmitter>(host);
        p->day_prompts = std::make_shared<checkins::DayPrompts>(host, *p->checkins);
        p->browser = std::make_shared<browser_prompts::BrowserPrompts>(
            host, [drift = p->drift.get()] { return drift->last_nudge_at(); });
        hooks.calm_down = [calm = p->calm_down.get()](const json& context, const std::string& state) {
            calm->check(context, state);
        };
        hooks.extension_offer = [browser = p->browser.get()](const json& context, const std::string& state,
                                                              const BrowserFocus& focus) {
            browser->maybe_offer_the_extension(context, state, focus);
        };
        hooks.site_notice = [browser = p->browser.get()](const json& context, const DailyMission& mission, double t,
                                                         bool nudged, const std::string& doing,
                                                         std::optional<double> doing_age) {
            browser->maybe_site_notice(context, mission, t, nudged, doing, doing_age);
        };
        hooks.celebrate_focus = [day = p->day_prompts.get()](const json& context, const std::string& state) {
            day->celebrate_focus(context, state);
        };
        hooks.late_day_offer = [day = p->day_prompts.get()](const json& context, const DailyMission& mission) {
            day->late_day_offer(context, mission);
        };
        hooks.idle_return = [day = p->day_prompts.get()](const json& context, const std::string& state) {
            day->idle_return(context, state);
        };
        hooks.stuck_view = [day = p->day_prompts.get()](const json& context, const std::string& state) {
            day->stuck_view(context, state);
        };

        steps.self_care = [p](const ForegroundContext& ctx, double interval) { p->self_care->check(ctx, interval); };
        steps.log_sensitive_event = [&host](const ForegroundContext&) { log_sensitive_event(host.stores()); };
        steps.blocked_app = [p](const ForegroundContext& ctx, const std::string& app, const std::string& pattern) {
            p->blocks->enforce_blocked_app(ctx, app, pattern);
        };
        steps.limited_app = [p](const ForegroundContext& ctx, const std::string& app, const std::string& pattern) {
            (*p->limited)(ctx, app, pattern);
        };
        steps.drift = [p](const json& context, const DailyMission& mission, double interval) {
            p->drift->judge(context, mission, interval);
        };
        p->triggered =
            std::make_shared<triggered::TriggeredNudges>(host, monitor.ai_ptr(), monitor.presence_ptr());
        steps.triggered_nudges = [p](const ForegroundContext& ctx, double interval) {
            p->triggered->check(ctx, interval);
        };
        steps.wind_up = [p] {
            if (!p->triggered->wait_for_checks()) log::info("pin trigger: a lock-on check still runs at stop");
        };
        p->empty_slots = empty_slots(steps, hooks);
        wiring::note("TickSteps", steps);
        wiring::note("DriftHooks", hooks);
    });
    return *p;
}

}  // namespace orvane::monitor_steps
