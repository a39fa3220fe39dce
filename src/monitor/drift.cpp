#include "monitor/drift.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/app_names.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "monitor/block_categories.h"
#include "monitor/block_modes.h"
#include "monitor/block_step.h"
#include "monitor/enforcer.h"
#include "monitor/firmness.h"
#include "monitor/immersion.h"
#include "monitor/monitor_thread.h"
#include "monitor/nudge_reason.h"
#include "monitor/quieting.h"

namespace orvane::drift {

namespace {


// Runs a guarded sub-step: a failure is logged with `words` and the
// judgement goes on.
template <class F>
void guarded(const char* words, F&& f) {
    try {
        f();
    } catch (...) {
        log::warningf(words, exception_text(std::current_exception()));
    }
}

// A test hook that may fail: a failure reads as "no".
template <class F, class... A>
bool ask(const F& f, A&&... a) {
    if (!f) return false;
    try {
        return f(std::forward<A>(a)...);
    } catch (...) {
        return false;
    }
}

double setting_number(const ConfigManager& config, const char* key, double def) {
    try {
        const json v = config.setting(key, def);
        if (v.is_number() && !v.is_boolean()) {
            const double d = v.get<double>();
            if (std::isfinite(d)) return d;
        }
    } catch (...) {
    }
    return def;
}

bool setting_on(const ConfigManager& config, const char* key, bool def) {
    try {
        return truthy(config.setting(key, def));
    } catch (...) {
        return def;
    }
}

// Blanks and bars at both ends go: "x | goal work" stays, " | y" loses its bar.
std::string trim_bars(const std::string& s) {
    const auto is_edge = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|'; };
    std::size_t b = 0, e = s.size();
    while (b < e && is_edge(s[b])) ++b;
    while (e > b && is_edge(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string py_repr(const std::string& s) {
    const char q = (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) ? '"' : '\'';
    std::string out(1, q);
    for (char c : s) {
        if (c == '\\' || c == q) out += '\\';
        out += c;
    }
    return out + q;
}

// The tick's record back in its typed form, for the steps that take it.
ForegroundContext foreground_of(const json& context) {
    ForegroundContext c;
    c.app = get_str(context, "app");
    c.pid = static_cast<std::int64_t>(get_num(context, "pid", 0));
    c.hwnd = static_cast<std::uint64_t>(get_num(context, "hwnd", 0));
    c.window_title = get_str(context, "window_title");
    c.is_fullscreen = get_bool(context, "is_fullscreen", false);
    if (context.is_object() && context.contains("idle_seconds")) c.idle_seconds = get_num(context, "idle_seconds", 0);
    return c;
}

bool lean_known(const std::string& lean) {
    const std::string l = to_lower_ascii(trim(lean));
    return !l.empty() && l != "unknown";
}

}  // namespace

// ------------------------------------------------------- nudge reason record

std::string contextual_reason_headline(std::string_view check_in) {
    if (check_in == "celebrate_focus") return "You just wrapped a solid focus block, so I wanted to cheer you on.";
    if (check_in == "return_from_idle" || check_in == "idle_return")
        return "You stepped away and came back, so here is a quick check in.";
    if (check_in == "late_day_offer") return "It is getting late, so here is a gentle nudge toward wrapping up.";
    if (check_in == "take_a_breath") return "You have been heads down a while, so here is a reminder to breathe.";
    return "A quick check in based on what you are working on.";
}

// ---------------------------------------------------------------- day facts

bool is_done_for_day(const ConfigManager& config) {
    try {
        const json v = config.get({"state", "done_for_day"}, "");
        return v.is_string() && !v.get<std::string>().empty() && v.get<std::string>() == today_str();
    } catch (...) {
        return false;
    }
}

bool mission_is_done(const std::optional<DailyMission>& mission) {
    try {
        return mission_is_complete(mission);
    } catch (...) {
        return false;
    }
}

std::string task_in_hand(const std::optional<DailyMission>& mission) {
    if (!mission) return {};
    return mission_nudge::task_in_hand_of(mission->status, [&] { return in_hand_title(mission->tasks); });
}

std::vector<mission_nudge::TaskFacts> task_facts(const DailyMission& mission) {
    std::vector<mission_nudge::TaskFacts> out;
    out.reserve(mission.tasks.size());
    for (const Task& t : mission.tasks) out.push_back({t.id, t.title, t.status, t.no_auto_complete});
    return out;
}

// ------------------------------------------------------------ the judgement

// What one judgement has worked out so far.
struct DriftJudge::Judged {
    std::string app_raw;  // the context's process name, trimmed
    std::string app;      // lower-cased
    std::string title;
    bool is_browser = false;
    std::string state;
    double confidence = 0.0;
    std::string reason;
    std::string doing;
    std::optional<double> cache_age;
    std::string for_app;
    BrowserFocus focus;
    std::string source;
    bool ai_quiet = false;
    bool nudged = false;
};

DriftJudge::DriftJudge(MonitorThread& monitor) : mon_(monitor) {
    hooks_.classify = [this](const json& context, const json& mission) {
        return mon_.classifier().classify(context, mission);
    };
    hooks_.block_decision = [this](const json& context, bool force_close_ok) {
        return block_step::block_mission_decision(mon_, foreground_of(context), force_close_ok);
    };
}

std::optional<std::string> DriftJudge::last_classification() const {
    std::optional<std::string> out;
    mon_.update_state([&](MonitorAppState& s) { out = s.last_classification; });
    return out;
}

void DriftJudge::judge(const json& context, const DailyMission& mission, double interval) {
    ConfigManager& config = mon_.config();
    Judged j;
    j.app_raw = trim(get_str(context, "app"));
    j.app = to_lower_ascii(j.app_raw);
    j.title = get_str(context, "window_title");

    // A window whose process cannot be read cannot be judged: it counts as
    // private, like a sensitive one.
    if (j.app.empty()) {
        mon_.update_state([](MonitorAppState& s) { s.last_classification.reset(); });
        return;
    }
    const json mission_json = mission.to_json();

    // 1. Background AI quiet.
    try {
        j.ai_quiet = !quiet::background_ai_allowed(config);
    } catch (...) {
        j.ai_quiet = false;
    }

    // 2. The local verdict.
    bool followup = false;
    try {
        if (!hooks_.classify) throw std::runtime_error("no classifier");
        const ClassificationResult r = hooks_.classify(context, mission_json);
        j.state = r.state;
        j.confidence = r.confidence;
        j.reason = r.reason;
        followup = r.needs_ai_followup;
    } catch (...) {
        log::warningf("LocalClassifier error: %s", exception_text(std::current_exception()));
        return;
    }

    // 3. What the browser extension reports about the site in front.
    j.is_browser = browsers::is_browser_process(j.app);
    if (j.is_browser) {
        try {
            j.focus = browser_services().focus->read(config, mission_json, mon_.profile_store(),
                                                     block_step::browser_characters(&config));
        } catch (...) {
            log::warningf("browser focus read failed: %s", exception_text(std::current_exception()));
            j.focus = BrowserFocus{};
        }
    }

    // 4. Nothing to judge.
    if (j.state == states::MONITORING_PAUSED || j.state == states::SENSITIVE_CONTEXT) return;

    // 5, 6.
    guarded("intent expiry tick failed: %s", [&] { mon_.intent_expire_tick(); });
    guarded("calm-down suggestion check failed: %s", [&] {
        if (hooks_.calm_down) hooks_.calm_down(context, j.state);
    });

    // 7. The person's own work lists settle an unclear site without a screen reading.
    if (j.focus.on_mission && j.state == states::UNCLEAR) {
        j.state = states::PROBABLY_ON_TASK;
        j.confidence = std::max(j.confidence, 0.6);
        j.reason = j.focus.reason;
        log::info("skipped a vision check: the site in front is on the user's own work lists");
    }

    // 8.
    guarded("extension offer check failed: %s", [&] {
        if (hooks_.extension_offer) hooks_.extension_offer(context, j.state, j.focus);
    });

    // 9. Screen reading for an unclear verdict the classifier flagged.
    if (j.state == states::UNCLEAR && followup && !j.ai_quiet) {
        if (auto v = screen_reading(context, mission_json, j.app, j.title)) {
            j.state = v->state;
            j.confidence = v->confidence;
            if (!v->reason.empty()) j.reason = v->reason;
            j.doing = v->doing;
            j.cache_age = v->cache_age_s;
            j.for_app = v->for_app;
            if (!j.doing.empty()) mon_.journal("screen: " + cut_chars(j.doing, SCREEN_NOTE_CHARS));
            guarded("task auto-complete check failed: %s", [&] { auto_complete(v->completed_tasks); });
        }
    }

    const bool drifting = j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED;
    // 10. Goal work.
    if (drifting && ask(hooks_.goal_work, context)) {
        j.state = states::PROBABLY_ON_TASK;
        j.reason = trim_bars(j.reason + " | goal work");
    }
    // 11. The browser's lean.
    if (j.focus.leans_on_mission &&
        (j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED)) {
        j.state = states::PROBABLY_ON_TASK;
        j.reason = trim_bars(j.reason + " | " + j.focus.reason);
    } else if (j.focus.leans_off_mission && j.state == states::UNCLEAR) {
        j.state = states::PROBABLY_DISTRACTED;
        j.confidence = std::max(j.confidence, 0.6);
        j.reason = j.focus.reason;
    }

    // 12. Count the minutes (a failure ends the tick).
    std::optional<bool> busy;
    const auto busy_now = [&] {
        if (!busy) busy = ask(hooks_.busy_waiting);
        return *busy;
    };
    const ForegroundContext fg = foreground_of(context);
    j.source = block_step::stat_source(config, fg, j.is_browser ? std::optional<BrowserFocus>(j.focus) : std::nullopt);
    if (MissionStore* store = mon_.mission_store()) {
        const double minutes = interval / 60.0;
        if (is_focused_state(j.state)) {
            block_step::count_minutes(*store, "focused", minutes, j.source);
        } else if (j.state == states::BLOCKED_ACTIVITY) {
            block_step::count_minutes(*store, "distracted", minutes, j.source);
        } else if (j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED) {
            if (!busy_now()) block_step::count_minutes(*store, "distracted", minutes, j.source);
            else if (ask(hooks_.productive, context)) block_step::count_minutes(*store, "focused", minutes, j.source);
        }
    }

    // 13. The re-nudge gap, firmer voices nudging sooner.
    double gap = NUDGE_GAP_SEC;
    try {
        const double scale = firmness::nudge_throttle_scale(config);
        if (std::isfinite(scale)) gap = NUDGE_GAP_SEC * scale;
    } catch (...) {
        gap = NUDGE_GAP_SEC;
    }

    // 14. Facts for the decision.
    const bool blocked = j.state == states::BLOCKED_ACTIVITY;
    const std::optional<std::string> last = last_classification();
    const bool was_focused = !last || !is_distracted_state(*last);
    const bool distracted = is_distracted_state(j.state);
    if (blocked) block_step::block_note_seen(mon_, fg);
    const bool busy_hold = !blocked && distracted && busy_now();
    bool intent_hold = false;
    if (!blocked) {
        try {
            intent_hold = mon_.intent_active(j.app);
        } catch (...) {
            intent_hold = false;
        }
    }
    const bool stale = j.cache_age && *j.cache_age >= FRESH_VISION_SECONDS;
    const bool transition = distracted && was_focused;
    std::string pending_app;
    double last_nudge = 0.0;
    {
        std::lock_guard lock(mu_);
        pending_app = immersion_pending_app_;
        last_nudge = last_nudge_at_;
    }
    const bool pending_release = distracted && !pending_app.empty() && pending_app == j.app;

    // 15. Eligible.
    const double t = now();
    const bool eligible = (transition || pending_release) && !mission_is_done(mission) &&
                          !is_done_for_day(config) && !busy_hold && !intent_hold && !stale &&
                          !(j.ai_quiet && !blocked) && (t - last_nudge) > gap;

    // 16, 17. Hold for a pause in a game, or raise.
    if (eligible) {
        if (!blocked && immersion_should_hold(context)) {
            bool started = false;
            {
                std::lock_guard lock(mu_);
                if (immersion_pending_app_.empty()) {
                    immersion_hold_since_ = t;
                    started = true;
                }
                immersion_pending_app_ = j.app;
            }
            if (started) log::infof("nudge held for a break (immersed in %s)", j.app);
        } else {
            j.nudged = raise(context, mission, j);
        }
    }

    // 18.
    guarded("browser site notice failed: %s", [&] {
        if (hooks_.site_notice) hooks_.site_notice(context, mission, t, j.nudged, j.doing, j.cache_age);
    });

    // 19. One activity event (a failure ends the tick).
    if (MissionStore* store = mon_.mission_store()) {
        ActivityEvent ev;
        ev.app_name = j.app_raw;
        ev.window_title = j.title;
        ev.classification = j.state;
        ev.confidence = j.confidence;
        ev.nudge_sent = j.nudged;
        ev.notes = !j.doing.empty() ? j.doing : j.reason;
        store->log_event(ev);
    }

    // 20. The day prompts.
    guarded("celebrate_focus check failed: %s", [&] {
        if (hooks_.celebrate_focus) hooks_.celebrate_focus(context, j.state);
    });
    guarded("late_day_offer check failed: %s", [&] {
        if (hooks_.late_day_offer) hooks_.late_day_offer(context, j.state);
    });
    guarded("idle_return check failed: %s", [&] {
        if (hooks_.idle_return) hooks_.idle_return(context, j.state);
    });
    guarded("stuck_view check failed: %s", [&] {
        if (hooks_.stuck_view) hooks_.stuck_view(context, j.state);
    });

    // 21.
    const std::string final_state = j.state;
    mon_.update_state([&](MonitorAppState& s) { s.last_classification = final_state; });
}

std::optional<Verdict> DriftJudge::screen_reading(const json& context, const json& mission_json,
                                                  const std::string& app, const std::string& title) {
    std::vector<std::shared_ptr<Provider>> chain;
    try {
        chain = mon_.ai().chain_for("classify_activity");
    } catch (...) {
        return std::nullopt;
    }
    std::optional<Verdict> answer;
    for (const auto& p : chain) {
        if (!p) continue;
        std::string name;
        try {
            name = p->name();
            if (name == RULE_BASED_PROVIDER || !p->is_available()) continue;
            answer = p->classify_activity(context, mission_json);
        } catch (...) {
            log::warningf("provider %s.classify_activity error: %s", name, exception_text(std::current_exception()));
            answer.reset();
        }
        if (answer) break;
    }
    if (!answer) return std::nullopt;

    const std::string made_on = to_lower_ascii(trim(answer->for_app));
    if (!made_on.empty() && !app.empty() && made_on != app) {
        log::infof("discarded a vision verdict computed on %s while %s is in front", made_on, app);
        return std::nullopt;
    }
    if (answer->cache_age_s && !block_step::same_window_title(answer->for_title, title)) {
        log::info("discarded a replayed vision verdict: the window has moved on since it was computed");
        return std::nullopt;
    }
    return answer;
}

void DriftJudge::auto_complete(const std::vector<std::string>& titles) {
    MissionStore* store = mon_.mission_store();
    if (titles.empty() || !store) return;
    const std::optional<DailyMission> today = store->today_mission();
    if (!today) return;
    const auto found = auto_complete_.candidates(titles, task_facts(*today));
    if (found.empty()) return;
    json items = json::array();
    for (const auto& c : found) items.push_back({{"task_id", c.task_id}, {"title", c.title}});
    emit mon_.confirm_autocomplete(items);
}

bool DriftJudge::immersion_should_hold(const json& context) const {
    const ConfigManager& config = mon_.config();
    if (!setting_on(config, "immersion_aware_nudges", true)) return false;
    const ForegroundContext fg = foreground_of(context);
    if (!immersion::is_immersive(config, fg)) return false;
    if (immersion::is_at_break(config, fg)) return false;
    double since = 0.0;
    {
        std::lock_guard lock(mu_);
        since = immersion_hold_since_;
    }
    if (since > 0 && now() - since >= setting_number(config, "immersion_max_hold_seconds", IMMERSION_MAX_HOLD_SEC))
        return false;
    return true;
}

bool DriftJudge::raise(const json& context, const DailyMission& mission, Judged& j) {
    ConfigManager& config = mon_.config();
    const std::optional<DailyMission> day = mission;
    {
        std::lock_guard lock(mu_);
        immersion_pending_app_.clear();
        immersion_hold_since_ = 0.0;
    }

    // 2. The day.
    const std::string tone = mission.coaching_preferences.empty() ? "gentle" : mission.coaching_preferences;
    const std::string goal = mission.main_goal;
    bool no_goal_day = false;
    try {
        no_goal_day = is_no_goal_day(mission);
    } catch (...) {
        no_goal_day = false;
    }
    const std::string in_hand = task_in_hand(day);

    // 3, 4. Severity, and what the block controller says about a block.
    const bool blocked = j.state == states::BLOCKED_ACTIVITY;
    const std::string severity = blocked ? "block" : "warn";
    const bool close_ok = !j.is_browser;
    std::string answer;
    if (blocked && hooks_.block_decision) {
        try {
            answer = hooks_.block_decision(context, close_ok);
        } catch (...) {
            log::warningf("block decision failed, showing the card without closing anything: %s",
                          exception_text(std::current_exception()));
            answer = block_modes::NUDGE;
        }
    }
    const bool quiet_block = !answer.empty() && answer != block_modes::CLOSE && answer != block_modes::NUDGE;
    const bool will_close = blocked && close_ok && answer == block_modes::CLOSE;
    bool nudged = false;
    const double t = now();

    // 5. A countdown began: it is the warning.
    if (answer == block_modes::WARN) {
        if (MissionStore* store = mon_.mission_store())
            block_step::count_nudge(*store, config, "", j.source, BLOCK_WARNING_WHY, "block warning");
        {
            std::lock_guard lock(mu_);
            last_nudge_at_ = t;
        }
        nudged = true;
        mon_.journal("Orvane warned: blocking " + j.app_raw + " after a countdown");
    }

    // The screen layout, read once and only when a nudge text needs it.
    std::optional<std::optional<screen::ScreenContext>> layout;
    const auto screen = [&]() -> const std::optional<screen::ScreenContext>& {
        if (!layout) layout = mission_nudge::screen_context_safe(config);
        return *layout;
    };

    // 6. The engine's sentence.
    std::string message;
    bool benefit_of_doubt = false;
    if (!quiet_block && !j.ai_quiet) {
        try {
            json ctx = context.is_object() ? context : json::object();
            ctx["main_goal"] = goal;
            ctx["no_goal_day"] = no_goal_day;
            ctx["task_in_hand"] = in_hand;
            ctx["mission_why"] = mission.why;
            ctx["energy_level"] = mission.energy_level;
            json tasks = json::array();
            for (const Task& task : mission.tasks) tasks.push_back(task.to_json());
            ctx["tasks"] = std::move(tasks);
            double timer = 0.0;
            mon_.update_state([&](MonitorAppState& s) {
                if (auto it = s.app_timers.find(j.app); it != s.app_timers.end()) timer = it->second;
            });
            ctx["time_spent_minutes"] = timer / 60.0;
            const auto& sc = screen();
            ctx["window_context"] = sc ? sc->to_json() : json(nullptr);
            ctx["verdict"] = {{"state", j.state},
                              {"confidence", j.confidence},
                              {"reason", j.reason},
                              {"doing", j.doing},
                              {"cache_age_s", j.cache_age ? json(*j.cache_age) : json(nullptr)},
                              {"for_app", j.for_app}};
            const json situation = mon_.gather_situation();
            const std::string said = trim(mon_.ai().get_message(ctx, will_close ? "hard_block" : "warn", situation));
            if (to_lower_ascii(said) == "skip") {
                if (severity == "warn") {
                    benefit_of_doubt = true;
                    log::infof("drift nudge skipped: AI judged %s as part of the recent work thread",
                               py_repr(j.app_raw));
                    mon_.journal("Orvane gave benefit of the doubt (recent thread explains " + j.app_raw + ")");
                    std::lock_guard lock(mu_);
                    last_nudge_at_ = t;
                } else {
                    log::info("ignored a SKIP on a hard block: that rule is the user's own, not mine to overrule");
                }
            } else {
                message = said;
            }
        } catch (...) {
            log::warningf("AI nudge generation failed, using template: %s", exception_text(std::current_exception()));
            message.clear();
        }
    }

    // 7. The template.
    if (message.empty() && !benefit_of_doubt && !quiet_block) {
        const auto& sc = screen();
        const bool multitasking = sc && sc->ok && sc->foreground_fraction > 0 &&
                                  sc->foreground_fraction < MULTITASK_MAX_FRACTION && sc->visible_count >= 2;
        message = mission_nudge::build_mission_nudge(goal, j.state, tone, multitasking, no_goal_day, in_hand);
    }

    // 8. Closed again after a warning earlier today.
    if (answer == block_modes::CLOSE) {
        try {
            const std::string key =
                j.is_browser ? block_modes::site_key(j.app_raw) : block_modes::norm_name(j.app_raw);
            if (mon_.block_ctl().was_warned_today(key))
                message = block_modes::warned_again_message(block_modes::display_name(j.app_raw), j.is_browser);
        } catch (...) {
        }
    }

    // 9. Carry out a block.
    if (will_close) {
        try {
            mon_.enforcer().kill_app(block_modes::norm_name(j.app_raw));
            log::infof("Force-closed %s (mission block)", j.app_raw);
        } catch (...) {
            log::warningf("Mission block kill_app failed: %s", exception_text(std::current_exception()));
        }
    } else if (!quiet_block) {
        if (answer == block_modes::NUDGE) {
            log::infof("never close: nudged about %s instead of closing it", j.app_raw);
        } else if (answer == block_modes::CLOSE && j.is_browser) {
            log::infof("hard block on %s: showing the overlay instead of closing it, so the other tabs survive",
                       j.app_raw);
            log_site_block_residual();
        }
    }

    // 10. Auto-enforce on repeat drift.
    if (!j.app_raw.empty() && severity == "warn" && !benefit_of_doubt) {
        try {
            bool due = false;
            {
                std::lock_guard lock(mu_);
                due = t - last_enforce_at_ > AUTO_ENFORCE_GAP_SEC;
            }
            if (due && firmness::auto_enforce_ready(config)) {
                {
                    std::lock_guard lock(mu_);
                    last_enforce_at_ = t;
                }
                const QString app = QString::fromStdString(j.app_raw);
                emit mon_.enforce_countdown(app, app, QString::fromStdString(message));
            }
        } catch (...) {
        }
    }

    // 11. The card.
    if (benefit_of_doubt || quiet_block) return nudged;
    const ReasonFacts facts = reason_facts(mon_, foreground_of(context));
    std::string detail = trim(!j.doing.empty() ? j.doing : j.reason);
    if (j.focus.known && (lean_known(j.focus.lean) || detail.empty())) detail = j.focus.detail;
    // The day facts speak only for a day without a mission goal; with one,
    // the goal is what the panel names.
    const block_step::DayFacts day_facts =
        trim(goal).empty() ? block_step::drift_day_facts(day) : block_step::DayFacts{};
    NudgeReasonFields f;
    f.app = j.app_raw;
    f.pattern = j.app_raw;
    f.window_title = j.title;
    f.headline = block_step::drift_headline(day, goal);
    f.detail = !detail.empty() ? detail
                               : "You're in " + app_names::shown_name(j.app_raw) + ", which seems off task right now.";
    f.allow = severity != "block";
    f.mission = facts.goal;
    f.seconds_today = facts.seconds_today;
    f.state = j.state;
    f.confidence = j.confidence;
    f.doing = j.doing;
    f.cache_age_s = j.cache_age;
    f.titles_hidden = facts.titles_hidden;
    f.task_in_hand = day_facts.task_in_hand;
    f.list_state = day_facts.list_state;
    json record = nudge_reason(KIND_MISSION_DRIFT, f);
    if (answer == block_modes::NUDGE) {
        record["block_nudge"] = true;
        record["block_row"] = json::array({block_modes::NEVER_CLOSE_ROW.first, block_modes::NEVER_CLOSE_ROW.second});
    }
    emit mon_.show_overlay(QString::fromStdString(message), QString::fromStdString(severity), record);
    if (MissionStore* store = mon_.mission_store())
        block_step::count_nudge(*store, config, message, j.source, !j.doing.empty() ? j.doing : j.reason, severity);
    {
        std::lock_guard lock(mu_);
        last_nudge_at_ = t;
    }
    mon_.journal("Orvane nudged: possible drift in " + j.app_raw);
    return true;
}

void DriftJudge::log_site_block_residual() {
    {
        std::lock_guard lock(mu_);
        if (site_residual_logged_) return;
        site_residual_logged_ = true;
    }
    bool admin = false;
    try {
        if (auto* sys = dynamic_cast<SystemEnforcer*>(&mon_.enforcer())) admin = sys->is_admin();
    } catch (...) {
        admin = false;
    }
    log::info(admin ? SITE_RESIDUAL_ADMIN : SITE_RESIDUAL_NOT_ADMIN);
}

ImmersionHold DriftJudge::immersion_hold() const {
    std::lock_guard lock(mu_);
    return {immersion_pending_app_, immersion_hold_since_};
}

double DriftJudge::last_nudge_at() const {
    std::lock_guard lock(mu_);
    return last_nudge_at_;
}

double DriftJudge::last_enforce_at() const {
    std::lock_guard lock(mu_);
    return last_enforce_at_;
}

}  // namespace orvane::drift
