#include "monitor/steps/block_step.h"

#include <QString>
#include <cmath>
#include <exception>
#include <mutex>
#include <set>
#include <tuple>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "monitor/immersion.h"
#include "monitor/mission_nudge.h"
#include "monitor/ai_seam.h"
#include "monitor/nudge_reason.h"
#include "monitor/quieting.h"
#include "monitor/rule_conflicts.h"
#include "monitor/rules.h"
#include "monitor/tick_steps.h"

namespace orvane::block_step {

namespace bm = block_modes;

namespace {


// Whole, never negative, 0 for anything that is not a finite number.
long long whole(double v) { return v > 0 ? to_whole<long long>(v) : 0; }
std::string whole_text(double v) { return std::to_string(whole(v)); }
// As "%.0f" writes it: to the nearest, a half to the even neighbour.
std::string rounded_text(double v) {
    return std::isfinite(v) ? std::to_string(to_whole<long long>(round_half_even(v))) : "0";
}

bool is_countdown_answer(const std::string& a) { return a == bm::WARN || a == bm::HOLD_WARNING || a == bm::DEFER_CLOSE; }

json with_row(json record, const std::string& detail, const bm::Row& row, bool nudge) {
    record["detail"] = detail;
    record["block_row"] = json::array({row.first, row.second});
    if (nudge) record["block_nudge"] = true;
    return record;
}

void log_registration(const std::string& answer, const std::string& app, const bm::BlockSettings& s) {
    if (answer == bm::WARN)
        log::infof("block warning for %s: closing in %s min", app, s.warning_min);
    else if (answer == bm::HOLD_WARNING)
        log::infof("block warning for %s held for a pause in the game (up to %s min)", app, s.wait_max_min);
    else if (answer == bm::DEFER_CLOSE)
        log::infof("closing %s waits for a pause in the game (up to %s min)", app, s.wait_max_min);
}

// The never-block list wins over every block: such an app is never warned
// about, closed or nudged as blocked.
bool spared(const ConfigManager& config, const std::string& app, const std::string& pattern) {
    try {
        return rule_conflicts::never_blocked(config, pattern) || rule_conflicts::never_blocked(config, app);
    } catch (...) {
        log_caught("block_step: spared");
        return false;
    }
}

// The limited rule entry as the active rules hold it, for the lookups kept
// beside a rule (its own limits): the entry the tick's match found, else
// the first entry of that pattern form, else the pattern itself.
std::string limited_entry(const ConfigManager& config, const std::string& app, const std::string& pattern) {
    try {
        const rules::TickLists lists = rules::tick_lists(config);
        if (auto m = rules::active_moderated_match(config, app, lists.limited); m && m->pattern == pattern)
            return m->entry;
        for (const auto& e : lists.limited)
            if (rules::pattern_form(e) == pattern) return e;
    } catch (...) {
        log_caught("block_step: limited_entry");
    }
    return pattern;
}

}  // namespace

// ------------------------------------------------ the block paths' own parts

// Announces a new countdown so the driver shows its warning at once; a
// failure to emit is ignored (the driver finds it on its next step).
void BlockSteps::block_emit(const std::string& key) {
    try {
        host_.sink().block_countdown(key);
    } catch (...) {
        log_caught("block_step: BlockSteps::block_emit");
    }
}

// A countdown was registered: the log line, the journal note for a warning,
// and the signal.
void BlockSteps::announce_countdown(const std::string& answer, const std::string& app, const std::string& key,
                                    const std::string& label, const bm::BlockSettings& s) {
    log_registration(answer, app, s);
    if (answer == bm::WARN)
        host_.journal("Orvane warned: closing " + label + " in " + std::to_string(s.warning_min) + " min");
    block_emit(key);
}

// Closes through the enforcer; a failure closes nothing.
KillResult BlockSteps::close_app(const std::string& pattern) {
    try {
        return host_.enforcer().kill_app(pattern);
    } catch (...) {
        log::warningf("block close failed: %s", exception_text(std::current_exception()));
        return {};
    }
}

// The closed card goes up only when something was closed; otherwise the
// person would be told about a close that did not happen.
void BlockSteps::after_close(const KillResult& r, const char* kind, const std::string& message, const json& record) {
    if (r.closed > 0) {
        host_.sink().show_overlay(message, "block", record);
        return;
    }
    log::infof("%s close closed nothing (%s left running), no card shown", kind, r.refused + r.spared);
}

void BlockSteps::reset_limited_app(const std::string& app) {
    host_.update_state([&](MonitorAppState& s) {
        s.app_timers[app] = 0.0;
        s.snooze_extra[app] = 0.0;
        s.warned_apps.erase(app);
    });
}

NudgeReasonFields BlockSteps::base_fields(const ForegroundContext& ctx, const std::string& app,
                                          const std::string& pattern) const {
    const ReasonFacts facts = reason_facts(host_, ctx);
    NudgeReasonFields f;
    f.app = app;
    f.pattern = pattern;
    f.window_title = ctx.window_title;
    f.mission = facts.goal;
    f.seconds_today = facts.seconds_today;
    f.titles_hidden = facts.titles_hidden;
    return f;
}

// ------------------------------------------------------------ the helpers

void log_limit_fix_once(const std::string& app, double warn_min, double hard_min) {
    if (!log::first_time(pformat("limit fix %s %s %s", app, bm::minutes_text(warn_min), bm::minutes_text(hard_min))))
        return;
    log::infof("%s: the hard limit was at or before the %s min heads up, so it applies at %s min instead", app,
               bm::minutes_text(warn_min), bm::minutes_text(hard_min));
}

bool BlockSteps::block_in_play(const ForegroundContext& ctx, const bm::BlockSettings& settings) const {
    try {
        if (!settings.wait_for_break) return false;
        const ConfigManager& config = host_.stores().config;
        return immersion::is_immersive(config, ctx) && !immersion::is_at_break(config, ctx);
    } catch (...) {
        log_caught("block_step: BlockSteps::block_in_play");
        return false;
    }
}

bool BlockSteps::spend_ok() const {
    try {
        return quiet::background_ai_allowed(host_.stores().config);
    } catch (...) {
        log_caught("block_step: BlockSteps::spend_ok");
        return true;
    }
}

std::string BlockSteps::block_prose(const ForegroundContext& ctx) {
    const json context = ctx.to_json();
    std::string text;
    if (spend_ok()) {
        try {
            text = trim(host_.ai().get_message(context, "hard_block", host_.gather_situation()));
        } catch (...) {
            log_caught("block_step: BlockSteps::block_prose (trim)");
            text.clear();
        }
    } else {
        try {
            text = trim(host_.ai().fallback_message(context, "hard_block"));
        } catch (...) {
            log_caught("block_step: BlockSteps::block_prose (trim)");
            text.clear();
        }
    }
    return text.empty() ? CLOSE_FALLBACK : text;
}

std::map<std::string, std::string> browser_characters(const BrowserServices& browsers, ConfigManager* config) {
    if (!config) return {};
    try {
        const auto registry = browsers.get_registry(*config);
        if (!registry) return {};
        return registry->browser_characters();
    } catch (...) {
        log::warningf("browser characters unreadable: %s", exception_text(std::current_exception()));
        return {};
    }
}

bool same_window_title(std::string_view stamped, std::string_view live) {
    const auto fold = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).simplified().toCaseFolded();
    };
    const QString a = fold(stamped);
    const QString b = fold(live);
    if (a.isEmpty() || b.isEmpty()) return true;
    return a.startsWith(b) || b.startsWith(a);
}

bool keeps_summaries(const ConfigManager& config) {
    try {
        return settings::store_activity_summaries.get(config);
    } catch (...) {
        log_caught("block_step: keeps_summaries");
        return true;
    }
}

std::string stat_source(const ConfigManager& config, const ForegroundContext& ctx,
                        const std::optional<BrowserFocus>& focus) {
    if (!keeps_summaries(config)) return {};
    if (focus && focus->known && !focus->hostname.empty()) return focus->hostname;
    return trim(ctx.app);
}

void count_minutes(MissionStore& store, std::string_view kind, double minutes, const std::string& source) {
    store.add_minutes(kind, minutes, source);
}

void count_nudge(MissionStore& store, const ConfigManager& config, const std::string& said,
                 const std::string& source, const std::string& why, const std::string& kind) {
    if (!keeps_summaries(config)) {
        store.record_nudge({}, {}, {}, kind);
        return;
    }
    store.record_nudge(said, source, why, kind);
}

// -------------------------------------------------- drift reasoning panel

namespace {
std::string day_task_in_hand(const std::optional<DailyMission>& mission) {
    if (!mission) return {};
    return mission_nudge::task_in_hand_of(mission->status, [&] { return in_hand_title(mission->tasks); });
}

std::optional<DailyMission> day_of(const json& mission) {
    if (!mission.is_object()) return std::nullopt;
    try {
        return DailyMission::from_json(mission);
    } catch (...) {
        log_caught("block_step: day_of");
        return std::nullopt;
    }
}
}  // namespace

std::string drift_headline(const std::optional<DailyMission>& mission, std::string_view main_goal) {
    std::string goal = trim(main_goal);
    if (goal.empty()) {
        try {
            goal = trim(mission_goal_of(mission));
        } catch (...) {
            log_caught("block_step: drift_headline");
            goal.clear();
        }
    }
    if (!goal.empty()) return "This doesn't look like today's mission: " + goal + ".";
    const std::string task = day_task_in_hand(mission);
    if (!task.empty()) return "This doesn't look like the task in hand: " + task + ".";
    if (mission && !mission->tasks.empty()) return "This doesn't look like what's on your list.";
    return "Nothing's on today's list yet, and this looks like a drift.";
}

std::string drift_headline(const json& mission, std::string_view main_goal) {
    return drift_headline(day_of(mission), main_goal);
}

DayFacts drift_day_facts(const std::optional<DailyMission>& mission) {
    DayFacts f;
    f.task_in_hand = day_task_in_hand(mission);
    if (f.task_in_hand.empty()) f.list_state = mission && !mission->tasks.empty() ? "done" : "empty";
    return f;
}

DayFacts drift_day_facts(const json& mission) { return drift_day_facts(day_of(mission)); }

// ------------------------------------------------------- the three paths

// A blocked application in front, or a limited one past its hard limit: both
// ask the controller under the matched pattern and carry out its answer the
// same way.  They differ in the card's words, in a limit, and in what the
// application's state keeps afterwards: a closed or nudged blocked pattern
// stays in the hard-blocked set while it is in front, a limited application
// starts its limits afresh.
struct BlockSteps::HardBlock {
    bool limited = false;  // a time limit rather than a blocked application
    long long limit = 0;   // the hard limit in whole minutes (time limits only)
    double spent = 0.0;
    double effective_hard_s = 0.0;
};

void BlockSteps::enforce_hard_block(const ForegroundContext& ctx, const std::string& app, const std::string& pattern,
                                    const HardBlock& hb) {
    const ConfigManager& config = host_.stores().config;
    if (spared(config, app, pattern)) return;
    const bm::BlockSettings settings = bm::settings_from_config(config);
    bm::BlockController& ctl = ctl_;
    const char* kind = hb.limited ? "time_limit" : "blocked_app";

    if (!hb.limited) {
        bool already = false;
        host_.update_state([&](MonitorAppState& s) { already = s.hard_blocked_apps.count(pattern) > 0; });
        if (already && !(settings.mode == bm::NEVER_CLOSE && ctl.should_renudge(pattern, bm::NEVER_CLOSE_RENUDGE_S)))
            return;
    }

    const std::string label = bm::display_name(pattern);
    NudgeReasonFields f = base_fields(ctx, app, pattern);
    f.headline = hb.limited ? pformat(LIMIT_HEADLINE, whole(f.seconds_today / 60.0), label)
                            : pformat(BLOCKED_HEADLINE, label);
    f.allow = false;
    f.state = hb.limited ? STATE_OVER_LIMIT : STATE_BLOCKED;
    if (hb.limited) f.limit_minutes = to_whole<int>(hb.limit);
    const json base = nudge_reason(kind, f);
    json countdown_record = base;
    countdown_record["detail"] = COUNTDOWN_DETAIL;

    bm::BlockRequest req;
    req.key = pattern;
    req.app = app;
    req.target = pattern;
    req.kind = kind;
    req.settings = settings;
    req.in_play = block_in_play(ctx, settings);
    req.label = label;
    if (hb.limited) req.limit_min = hb.limit;
    req.reason = countdown_record;
    const std::string answer = ctl.request(req);

    // What a blocked pattern and a limited application keep after a close or a nudge.
    const auto keep_blocked = [&](bool zero_timer) {
        host_.update_state([&](MonitorAppState& s) {
            s.hard_blocked_apps.insert(pattern);
            if (zero_timer) s.app_timers[app] = 0.0;
        });
    };

    if (answer == bm::CLOSE) {
        const bool warned_again = ctl.was_warned_today(pattern);
        std::string message;
        json record;
        if (warned_again) {
            message = bm::warned_again_message(label);
            record = with_row(base, bm::WARNED_AGAIN_ROW.second, bm::WARNED_AGAIN_ROW, false);
        } else {
            if (hb.limited)
                log::infof("Hard-blocking %s after %ss (limit %ss)", app, whole_text(hb.spent),
                           whole_text(hb.effective_hard_s));
            message = block_prose(ctx);
            record = base;
            record["detail"] = hb.limited ? pformat(LIMIT_CLOSED_DETAIL, hb.limit) : BLOCKED_CLOSED_DETAIL;
            if (hb.limited) record["allow"] = true;
        }
        const KillResult r = close_app(pattern);
        if (hb.limited)
            reset_limited_app(app);
        else
            keep_blocked(true);
        if (warned_again && r.closed > 0)
            log::infof("closed %s again: it was closed after a warning earlier today", app);
        after_close(r, hb.limited ? "limited app" : "blocked app", message, record);
    } else if (answer == bm::NUDGE) {
        if (hb.limited) {
            log::infof("never close: nudged about %s past its limit instead of closing it", app);
        } else {
            keep_blocked(false);
            ctl.note_nudged(pattern);
            log::infof("never close: nudged about %s instead of closing it", app);
        }
        host_.sink().show_overlay(bm::never_close_message(kind, label, to_whole<int>(hb.limit)), "block",
                                     with_row(base, bm::NEVER_CLOSE_ROW.second, bm::NEVER_CLOSE_ROW, true));
        if (hb.limited) reset_limited_app(app);
    } else if (is_countdown_answer(answer)) {
        announce_countdown(answer, app, pattern, label, settings);
    }
    // held, pending, recent: nothing to do.
}

void BlockSteps::enforce_blocked_app(const ForegroundContext& ctx, const std::string& app,
                                     const std::string& pattern) {
    enforce_hard_block(ctx, app, pattern, HardBlock{});
}

bool BlockSteps::block_trips_time_limit(const std::string& pattern, const std::string&, double spent,
                                        double effective_hard_s) {
    try {
        if (spent >= effective_hard_s) return true;
        if (bm::settings_from_config(host_.stores().config).mode == bm::NEVER_CLOSE) return false;
        return ctl_.was_warned_today(pattern);
    } catch (...) {
        log_caught("block_step: BlockSteps::block_trips_time_limit");
        return false;
    }
}

void BlockSteps::enforce_time_limit(const ForegroundContext& ctx, const std::string& app, const std::string& pattern,
                                    double hard_min, double spent, double effective_hard_s) {
    enforce_hard_block(ctx, app, pattern, HardBlock{true, whole(hard_min), spent, effective_hard_s});
}

std::string BlockSteps::block_mission_decision(const ForegroundContext& ctx, bool force_close_ok) {
    try {
        const std::string application = trim(ctx.app);
        const bool is_site = !force_close_ok;
        const std::string key = is_site ? bm::site_key(application) : bm::norm_name(application);
        const ConfigManager& config = host_.stores().config;
        // A browser is never closed, so only an app that could be closed is
        // spared here; nothing is registered for it and no card shown.
        if (!is_site && spared(config, application, key)) return bm::HELD;

        std::optional<DailyMission> mission;
        try {
            if (MissionStore* store = host_.stores().missions) mission = store->today_mission();
        } catch (...) {
            log_caught("block_step: BlockSteps::block_mission_decision");
            mission.reset();
        }
        NudgeReasonFields f = base_fields(ctx, application, application);
        f.headline = drift_headline(mission, f.mission);
        f.detail = MISSION_COUNTDOWN_DETAIL;
        f.allow = false;
        f.state = STATE_BLOCKED;
        // The day facts speak only for a day without a mission goal, as on
        // the drift judgement's own card; with one, the goal is what the
        // panel names.
        const DayFacts day = trim(f.mission).empty() ? drift_day_facts(mission) : DayFacts{};
        f.task_in_hand = day.task_in_hand;
        f.list_state = day.list_state;

        const bm::BlockSettings settings = bm::settings_from_config(config);
        bm::BlockRequest req;
        req.key = key;
        req.app = application;
        req.target = application;
        req.kind = "mission_block";
        req.settings = settings;
        req.in_play = block_in_play(ctx, settings);
        req.is_site = is_site;
        req.label = bm::display_name(application);
        req.reason = nudge_reason("mission_drift", f);
        const std::string answer = ctl_.request(req);
        if (is_countdown_answer(answer)) {
            log_registration(answer, application, settings);
            block_emit(key);
        }
        return answer;
    } catch (...) {
        log::warningf("block decision failed, showing the card without closing anything: %s",
                      exception_text(std::current_exception()));
        return bm::NUDGE;
    }
}

void BlockSteps::block_note_seen(const ForegroundContext& ctx) {
    try {
        const std::string name = trim(ctx.app);
        if (name.empty()) return;
        ctl_.note_seen(bm::site_key(name));
        ctl_.note_seen(bm::norm_name(name));
    } catch (...) {
        log_caught("block_step: BlockSteps::block_note_seen");
    }
}

// ------------------------------------------------ the limited-app step

void LimitedAppStep::operator()(const ForegroundContext& ctx, const std::string& app, const std::string& pattern) {
    const ConfigManager& config = host_.stores().config;
    double spent = 0.0, snooze = 0.0;
    bool warned = false;
    host_.update_state([&](MonitorAppState& s) {
        if (auto it = s.app_timers.find(app); it != s.app_timers.end()) spent = it->second;
        if (auto it = s.snooze_extra.find(app); it != s.snooze_extra.end()) snooze = it->second;
        warned = s.warned_apps.count(app) > 0;
    });

    if (spent == 0.0) friction_prompt(app);

    const bm::TimeLimits limits = rules::limits_for(config, limited_entry(config, app, pattern));
    if (limits.adjusted) log_limit_fix_once(app, limits.warn, limits.hard);

    double bonus = (std::isfinite(snooze) ? snooze : 0.0) + host_.intent_limit_bonus(app);
    if (!std::isfinite(bonus)) bonus = 0.0;
    const double effective_warn = limits.warn * 60.0 + bonus;
    const double effective_hard = limits.hard * 60.0 + bonus;

    if (blocks_.controller().is_held({pattern, app})) return;
    if (blocks_.block_trips_time_limit(pattern, app, spent, effective_hard)) {
        blocks_.enforce_time_limit(ctx, app, pattern, limits.hard, spent, effective_hard);
        return;
    }
    if (spent >= effective_warn && !warned && blocks_.spend_ok()) heads_up(ctx, app, pattern, spent, limits.warn, effective_warn);
}

void LimitedAppStep::friction_prompt(const std::string& app) {
    const ConfigManager& config = host_.stores().config;
    if (!settings::contextual_nudges_enabled.get(config) || !settings::friction_prompts_enabled.get(config))
        return;
    const double t = now();
    auto it = friction_at_.find(app);
    if (it != friction_at_.end() && t - it->second < FRICTION_PROMPT_THROTTLE_SEC) return;
    friction_at_[app] = t;
    try {
        host_.sink().prompt_friction(app);
    } catch (...) {
        log::warningf("friction prompt emit failed: %s", exception_text(std::current_exception()));
    }
}

void LimitedAppStep::heads_up(const ForegroundContext& ctx, const std::string& app, const std::string& pattern,
                              double spent, double warn_min, double effective_warn_s) {
    log::infof("Warning on %s after %.0fs (limit %ds)", app, rounded_text(spent), whole_text(effective_warn_s));
    const json context = ctx.to_json();
    std::string message;
    try {
        message = host_.ai().get_message(context, "warn", host_.gather_situation());
    } catch (...) {
        log_caught("block_step: LimitedAppStep::heads_up");
        message = host_.ai().fallback_message(context, "warn");
    }
    NudgeReasonFields f = blocks_.base_fields(ctx, app, pattern);
    f.headline = pformat(LIMIT_HEADLINE, whole(f.seconds_today / 60.0), bm::display_name(app));
    f.detail = pformat(HEADS_UP_DETAIL, whole(warn_min));
    f.allow = true;
    f.state = STATE_APPROACHING_LIMIT;
    f.limit_minutes = to_whole<int>(whole(warn_min));
    host_.sink().show_overlay(message, "warn", nudge_reason("time_limit", f));
    host_.update_state([&](MonitorAppState& s) { s.warned_apps.insert(app); });
}

}  // namespace orvane::block_step
