#include "monitor/steps/browser_prompts.h"

#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "monitor/ai_seam.h"
#include "monitor/block_categories.h"
#include "monitor/classifier.h"
#include "monitor/quieting.h"
#include "monitor/steps/block_step.h"
#include "monitor/steps/drift.h"
#include "monitor/tick_steps.h"

namespace orvane::browser_prompts {

BrowserPrompts::BrowserPrompts(TickHost& host, std::function<double()> last_drift_nudge_at)
    : host_(host), last_drift_nudge_at_(std::move(last_drift_nudge_at)) {}

bool BrowserPrompts::maybe_site_notice(const json& context, const DailyMission& mission, double t, bool nudged,
                                       const std::string& doing, std::optional<double> doing_age) {
    BrowserNudgeStore* store = host_.stores().browser_nudges;
    if (!store) return false;
    if (!browsers::is_browser_process(to_lower_ascii(trim(get_str(context, "app"))))) return false;
    if (nudged) return false;
    try {
        if (last_drift_nudge_at_ && t - last_drift_nudge_at_() <= DRIFT_CAPSULE_THROTTLE_SEC) return false;
    } catch (...) {
        log_caught("browser_prompts: last drift nudge");
    }
    ConfigManager& config = host_.stores().config;
    const std::optional<DailyMission> today = mission;
    if (drift::mission_is_done(today) || drift::is_done_for_day(config)) return false;

    const BrowserServices& services = host_.browsers();
    // Asking marks the site's hour, so a notice that fails later still
    // waits its hour.
    const std::optional<BrowserFocus> due = services.focus->due_focus(
        config, mission.to_json(), host_.stores().profiles, t, block_step::browser_characters(services, &config));
    if (!due) return false;

    std::string description;
    try {
        description = observe_for_site_notice(context, mission, doing, doing_age);
    } catch (...) {
        log::infof("no screen reading for the site notice: %s", exception_text(std::current_exception()));
        description.clear();
    }
    const std::string text =
        services.focus->compose_notice(*due, mission.main_goal, description, drift::task_in_hand(today));
    if (text.empty()) return false;
    const std::optional<json> item = store->enqueue(text, services.focus->route_source());
    if (!item) return false;
    log::infof("queued a browser site notice: %s (screen reading: %s)", get_str(*item, "id"),
               description.empty() ? "no" : "yes");
    host_.journal(SITE_NOTICE_JOURNAL);
    return true;
}

std::string BrowserPrompts::observe_for_site_notice(const json& context, const DailyMission& mission,
                                                    const std::string& doing, std::optional<double> doing_age) {
    // This tick's own reading, while it still describes the screen.
    if (!doing.empty() && (!doing_age || *doing_age < FRESH_VISION_SECONDS)) return doing;
    ConfigManager& config = host_.stores().config;
    if (!quiet::background_ai_allowed(config)) return {};
    // The same chain as the drift judgement's: its cache, rate limit and
    // privacy gates apply alike.  The host name is not part of the request.
    const std::optional<Verdict> v = drift::first_screen_verdict(host_.ai(), context, mission.to_json());
    if (!v) return {};
    const std::string made_on = to_lower_ascii(trim(v->for_app));
    const std::string app = to_lower_ascii(trim(get_str(context, "app")));
    if (!made_on.empty() && !app.empty() && made_on != app) return {};
    if (v->cache_age_s) {
        if (!block_step::same_window_title(v->for_title, get_str(context, "window_title"))) return {};
        if (*v->cache_age_s >= FRESH_VISION_SECONDS) {
            log::info("the site notice went without a screen reading: the one on hand was too old to call it live");
            return {};
        }
    }
    return v->doing;
}

bool BrowserPrompts::maybe_offer_the_extension(const json& context, const std::string& state,
                                               const BrowserFocus& focus) {
    if (state != states::UNCLEAR || focus.known) return false;
    if (!browsers::is_browser_process(to_lower_ascii(trim(get_str(context, "app"))))) return false;
    ConfigManager& config = host_.stores().config;
    const std::shared_ptr<BrowserDiscoveryLedger>& ledger = host_.browsers().ledger;
    if (!ledger->note_blind(config)) return false;
    if (!ledger->ready_to_offer(config) || ledger->a_browser_is_connected(config) || ledger->attempted_today(config))
        return false;
    const int attempt = ledger->note_attempt(config);
    log::infof("browser extension offer: the moment has arrived (attempt %d of %d)", attempt,
               BrowserDiscoveryLedger::MAX_ATTEMPTS);
    // Emitting is not offering: the interface spends the offer only when it
    // actually shows it.
    host_.sink().browser_extension_offer();
    return true;
}

json browser_routing(const BrowserServices& browsers, std::optional<double> t) {
    try {
        return with_defaults(browsers).focus->routing_snapshot(t.value_or(now()));
    } catch (...) {
        log::infof("browser routing unreadable: %s", exception_text(std::current_exception()));
        return json{{"chosen", ""}, {"fresh_seconds", 0.0}, {"rows", json::array()}};
    }
}

}  // namespace orvane::browser_prompts
