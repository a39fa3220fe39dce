#include "monitor/steps/gentle_prompts.h"

#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "monitor/classifier.h"
#include "monitor/tick_steps.h"

namespace orvane::gentle {

namespace {

struct KindSettings {
    const settings::Setting<bool>& enabled;
    const settings::Setting<int>& minutes;
};

// The switch and interval of each kind, in the order of SELF_CARE_KINDS.
KindSettings settings_of(std::size_t i) {
    switch (i) {
        case 0:
            return {settings::self_care_posture_enabled, settings::self_care_posture_minutes};
        case 1:
            return {settings::self_care_eyerest_enabled, settings::self_care_eyerest_minutes};
        default:
            return {settings::self_care_water_enabled, settings::self_care_water_minutes};
    }
}

// A signal whose receiver has gone is the sink's business; the check goes on.
template <class F>
void emit_quietly(F&& f) {
    try {
        f();
    } catch (...) {
        log_caught("gentle: emit");
    }
}

}  // namespace

std::optional<std::string> self_care_message(std::string_view kind) {
    for (const auto& k : SELF_CARE_KINDS)
        if (kind == k.kind) return std::string(k.message);
    return std::nullopt;
}

// ------------------------------------------------------------------ self-care

SelfCare::SelfCare(TickHost& host) : host_(host) {
    for (const auto& k : SELF_CARE_KINDS) active_secs_[k.kind] = 0.0;
}

void SelfCare::check(const ForegroundContext& context, double interval) {
    const ConfigManager& config = host_.stores().config;
    if (!settings::self_care_enabled.get(config)) return;
    // Time away from the keyboard never counts; it also means the person
    // got up, so the posture count starts over (eyes and water keep theirs).
    if (context.idle_seconds.value_or(0.0) > AWAY_IDLE_SEC) {
        active_secs_["posture"] = 0.0;
        return;
    }
    for (std::size_t i = 0; i < SELF_CARE_KINDS.size(); ++i) {
        const SelfCareKind& k = SELF_CARE_KINDS[i];
        const KindSettings s = settings_of(i);
        if (!s.enabled.get(config)) continue;  // a switched-off kind keeps its count
        double& counted = active_secs_[k.kind];
        counted += interval;
        if (counted < s.minutes.get(config) * 60.0) continue;
        counted = 0.0;
        emit_quietly([&] { host_.sink().self_care_toast(k.kind, k.message); });
        log::infof("self-care toast: %s", k.kind);
    }
}

void SelfCare::preview(std::string_view kind) {
    for (const auto& k : SELF_CARE_KINDS)
        if (kind == k.kind) emit_quietly([&] { host_.sink().self_care_toast(k.kind, k.message); });
}

double SelfCare::counted(std::string_view kind) const {
    const auto it = active_secs_.find(kind);
    return it == active_secs_.end() ? 0.0 : it->second;
}

// ------------------------------------------------------------------ calm-down

CalmDown::CalmDown(TickHost& host, std::function<bool()> busy_waiting)
    : host_(host), busy_waiting_(std::move(busy_waiting)) {}

void CalmDown::check(const json& context, const std::string& state) {
    const ConfigManager& config = host_.stores().config;
    if (!settings::calm_down_enabled.get(config) || !settings::calm_down_suggestion_enabled.get(config)) return;
    const double step = settings::check_interval_seconds.get(config);
    const double idle = get_num(context, "idle_seconds", 0.0);
    // Waiting on a build is not a rough stretch, and neither is time away.
    // The process table is read only for a distracted tick.
    const auto busy = [&] {
        try {
            return busy_waiting_ && busy_waiting_();
        } catch (...) {
            log_caught("gentle: CalmDown::check (busy waiting)");
            return false;
        }
    };
    if (idle > AWAY_IDLE_SEC || !is_distracted_state(state) || busy()) {
        run_secs_ = 0.0;
        return;
    }
    run_secs_ += step;
    if (run_secs_ < settings::calm_down_suggestion_threshold_minutes.get(config) * 60.0) return;
    // A stretch long enough is used up whether or not it is offered now.
    run_secs_ = 0.0;
    const double t = now();
    if (t - last_offer_at_ < settings::calm_down_suggestion_cooldown_minutes.get(config) * 60.0) return;
    last_offer_at_ = t;
    emit_quietly([&] { host_.sink().calm_down_suggestion(CALM_SUGGESTION_MESSAGE); });
    log::info("calm-down suggestion offered (R22)");
}

void CalmDown::preview() {
    emit_quietly([&] { host_.sink().calm_down_suggestion(CALM_SUGGESTION_MESSAGE); });
}

}  // namespace orvane::gentle
