#include "monitor/steps/drift.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "monitor/block_categories.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "monitor/firmness.h"
#include "monitor/immersion.h"
#include "monitor/nudge_reason.h"
#include "monitor/quieting.h"
#include "monitor/steps/block_step.h"
#include "monitor/tick_steps.h"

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
        log_caught("drift: ask");
        return false;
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

bool lean_known(const std::string& lean) {
    const std::string l = to_lower_ascii(trim(lean));
    return !l.empty() && l != "unknown";
}

}  // namespace

ForegroundContext foreground_of(const json& context) {
    ForegroundContext c;
    c.app = get_str(context, "app");
    c.pid = to_whole<std::int64_t>(get_num(context, "pid", 0));
    c.hwnd = to_whole<std::uint64_t>(get_num(context, "hwnd", 0));
    c.window_title = get_str(context, "window_title");
    c.is_fullscreen = get_bool(context, "is_fullscreen", false);
    if (context.is_object() && context.contains("idle_seconds")) c.idle_seconds = get_num(context, "idle_seconds", 0);
    return c;
}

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
        const std::string day = settings::done_for_day.get(config);
        return !day.empty() && day == today_str();
    } catch (...) {
        log_caught("drift: is_done_for_day");
        return false;
    }
}

bool mission_is_done(const std::optional<DailyMission>& mission) {
    try {
        return mission_is_complete(mission);
    } catch (...) {
        log_caught("drift: mission_is_done");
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

std::optional<Verdict> first_screen_verdict(AIEngine& ai, const json& context, const json& mission_json) {
    std::vector<std::shared_ptr<Provider>> chain;
    try {
        chain = ai.chain_for("classify_activity");
    } catch (...) {
        log_caught("drift: first_screen_verdict");
        return std::nullopt;
    }
    for (const auto& p : chain) {
        if (!p) continue;
        std::string name;
        try {
            name = p->name();
            if (name == RULE_BASED_PROVIDER || !p->is_available()) continue;
            if (auto answer = p->classify_activity(context, mission_json)) return answer;
        } catch (...) {
            log::warningf("provider %s.classify_activity error: %s", name, exception_text(std::current_exception()));
        }
    }
    return std::nullopt;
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
    bool wants_screen = false;  // the classifier asked for a screen reading
    std::string doing;
    std::optional<double> cache_age;
    std::string for_app;
    BrowserFocus focus;
    std::string source;
    bool ai_quiet = false;
    std::optional<bool> busy;  // asked once, when first needed
    std::string hold;          // what holds a nudge back this tick, if anything
    double decided_at = 0.0;   // when the nudge decision was taken
    bool nudged = false;
};

DriftJudge::DriftJudge(TickHost& host, block_step::BlockSteps& blocks) : host_(host), blocks_(blocks) {}

std::optional<std::string> DriftJudge::last_classification() const {
    std::optional<std::string> out;
    host_.update_state([&](MonitorAppState& s) { out = s.last_classification; });
    return out;
}

void DriftJudge::note_hold(const std::string& reason) {
    if (reason == hold_logged_) return;
    if (!hold_logged_.empty()) log::infof("nudges no longer held back: %s", hold_logged_);
    if (!reason.empty()) log::infof("nudges held back: %s", reason);
    hold_logged_ = reason;
}

void DriftJudge::remember_classification(const std::optional<std::string>& state) {
    host_.update_state([&](MonitorAppState& s) { s.last_classification = state; });
}

void DriftJudge::judge(const json& context, const DailyMission& mission, double interval) {
    Judged j;
    // Whatever way the judgement ends, the log learns whether a hold began
    // or ended on this tick.
    struct HoldNote {
        DriftJudge& judge;
        const Judged& judged;
        ~HoldNote() {
            try {
                judge.note_hold(judged.hold);
            } catch (...) {
            }
        }
    } hold_note{*this, j};
    j.app_raw = trim(get_str(context, "app"));
    j.app = to_lower_ascii(j.app_raw);
    j.title = get_str(context, "window_title");

    // A window whose process cannot be read cannot be judged: it counts as
    // private, like a sensitive one.
    if (j.app.empty()) {
        remember_classification(std::nullopt);
        return;
    }
    const json mission_json = mission.to_json();

    j.ai_quiet = background_ai_quiet();
    if (!classify_locally(context, mission_json, j)) return;
    read_browser_report(mission_json, j);
    if (nothing_to_judge(j)) return;

    expire_intents();
    check_calm_down(context, j);
    trust_work_lists_on_unclear_site(j);
    check_extension_offer(context, j);
    read_screen_when_unclear(context, mission_json, j);
    accept_goal_work(context, j);
    follow_browser_lean(j);
    count_minutes(context, interval, j);

    if (nudge_due(context, mission, j, nudge_gap())) hold_for_game_or_raise(context, mission, j);

    browser_site_notice(context, mission, j);
    log_activity_event(j);
    day_prompts(context, mission, j);
    remember_classification(j.state);
}

// While background AI is held back, no soft nudge goes out and no screen is read.
bool DriftJudge::background_ai_quiet() const {
    try {
        return !quiet::background_ai_allowed(host_.stores().config);
    } catch (...) {
        log_caught("drift: DriftJudge::background_ai_quiet");
        return false;
    }
}

// The local verdict.  A failure ends the judgement: nothing is counted or
// logged, and the last classification stays.
bool DriftJudge::classify_locally(const json& context, const json& mission_json, Judged& j) {
    try {
        if (!hooks_.classify) throw std::runtime_error("no classifier");
        const ClassificationResult r = hooks_.classify(context, mission_json);
        j.state = r.state;
        j.confidence = r.confidence;
        j.reason = r.reason;
        j.wants_screen = r.needs_ai_followup;
        return true;
    } catch (...) {
        log::warningf("LocalClassifier error: %s", exception_text(std::current_exception()));
        return false;
    }
}

// What the browser extension reports about the site in front; unknown for
// any other application or when it cannot be read.
void DriftJudge::read_browser_report(const json& mission_json, Judged& j) {
    j.is_browser = browsers::is_browser_process(j.app);
    if (!j.is_browser) return;
    ConfigManager& config = host_.stores().config;
    try {
        const BrowserServices& browsers = host_.browsers();
        j.focus = browsers.focus->read(config, mission_json, host_.stores().profiles,
                                       block_step::browser_characters(browsers, &config));
    } catch (...) {
        log::warningf("browser focus read failed: %s", exception_text(std::current_exception()));
        j.focus = BrowserFocus{};
    }
}

// A paused or private verdict leaves nothing to judge.
bool DriftJudge::nothing_to_judge(const Judged& j) {
    return j.state == states::MONITORING_PAUSED || j.state == states::SENSITIVE_CONTEXT;
}

void DriftJudge::expire_intents() {
    guarded("intent expiry tick failed: %s", [&] { host_.intent_expire_tick(); });
}

void DriftJudge::check_calm_down(const json& context, const Judged& j) {
    guarded("calm-down suggestion check failed: %s", [&] {
        if (hooks_.calm_down) hooks_.calm_down(context, j.state);
    });
}

// The person's own work lists settle an unclear site without a screen reading.
void DriftJudge::trust_work_lists_on_unclear_site(Judged& j) {
    if (!j.focus.on_mission || j.state != states::UNCLEAR) return;
    j.state = states::PROBABLY_ON_TASK;
    j.confidence = std::max(j.confidence, 0.6);
    j.reason = j.focus.reason;
    log::info("skipped a vision check: the site in front is on the user's own work lists");
}

void DriftJudge::check_extension_offer(const json& context, const Judged& j) {
    guarded("extension offer check failed: %s", [&] {
        if (hooks_.extension_offer) hooks_.extension_offer(context, j.state, j.focus);
    });
}

// An unclear verdict the classifier flagged is settled by reading the
// screen, unless background AI is held back.
void DriftJudge::read_screen_when_unclear(const json& context, const json& mission_json, Judged& j) {
    if (j.state != states::UNCLEAR || !j.wants_screen || j.ai_quiet) return;
    auto v = screen_reading(context, mission_json, j.app, j.title);
    if (!v) return;
    j.state = v->state;
    j.confidence = v->confidence;
    if (!v->reason.empty()) j.reason = v->reason;
    j.doing = v->doing;
    j.cache_age = v->cache_age_s;
    j.for_app = v->for_app;
    if (!j.doing.empty()) host_.journal("screen: " + cut_chars(j.doing, SCREEN_NOTE_CHARS));
    guarded("task auto-complete check failed: %s", [&] { auto_complete(v->completed_tasks); });
}

// Work on one of the person's goals is not drift.
void DriftJudge::accept_goal_work(const json& context, Judged& j) {
    const bool drifting = j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED;
    if (!drifting || !ask(hooks_.goal_work, context)) return;
    j.hold = "goal work";
    j.state = states::PROBABLY_ON_TASK;
    j.reason = trim_bars(j.reason + " | goal work");
}

// The browser's lean turns drift into work, or an unclear site into drift.
void DriftJudge::follow_browser_lean(Judged& j) {
    if (j.focus.leans_on_mission && (j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED)) {
        j.state = states::PROBABLY_ON_TASK;
        j.reason = trim_bars(j.reason + " | " + j.focus.reason);
    } else if (j.focus.leans_off_mission && j.state == states::UNCLEAR) {
        j.state = states::PROBABLY_DISTRACTED;
        j.confidence = std::max(j.confidence, 0.6);
        j.reason = j.focus.reason;
    }
}

bool DriftJudge::busy_waiting(Judged& j) const {
    if (!j.busy) j.busy = ask(hooks_.busy_waiting);
    return *j.busy;
}

// The interval goes into the day's focused or distracted minutes.  Drift
// while waiting on a build counts as focus when the activity is productive
// and not at all when it is not.  A failure ends the tick.
void DriftJudge::count_minutes(const json& context, double interval, Judged& j) {
    const ForegroundContext fg = foreground_of(context);
    j.source = block_step::stat_source(host_.stores().config, fg,
                                       j.is_browser ? std::optional<BrowserFocus>(j.focus) : std::nullopt);
    MissionStore* store = host_.stores().missions;
    if (!store) return;
    const double minutes = interval / 60.0;
    if (is_focused_state(j.state)) {
        block_step::count_minutes(*store, "focused", minutes, j.source);
    } else if (j.state == states::BLOCKED_ACTIVITY) {
        block_step::count_minutes(*store, "distracted", minutes, j.source);
    } else if (j.state == states::PROBABLY_DISTRACTED || j.state == states::DISTRACTED) {
        if (!busy_waiting(j)) block_step::count_minutes(*store, "distracted", minutes, j.source);
        else if (ask(hooks_.productive, context)) block_step::count_minutes(*store, "focused", minutes, j.source);
    }
}

// The re-nudge gap, firmer voices nudging sooner.
double DriftJudge::nudge_gap() const {
    try {
        const double scale = firmness::nudge_throttle_scale(host_.stores().config);
        if (std::isfinite(scale)) return NUDGE_GAP_SEC * scale;
    } catch (...) {
        log_caught("drift: DriftJudge::nudge_gap");
    }
    return NUDGE_GAP_SEC;
}

// Whether this tick may nudge: the turn from focus to drift (or the release
// of a held nudge), on a day not yet done, with no hold (busy waiting, a
// declared intent, a stale screen reading, background AI held back for a
// soft nudge) and the re-nudge gap passed.  A blocked verdict also keeps
// its mission countdown alive here.
bool DriftJudge::nudge_due(const json& context, const DailyMission& mission, Judged& j, double gap) {
    ConfigManager& config = host_.stores().config;
    const bool blocked = j.state == states::BLOCKED_ACTIVITY;
    const std::optional<std::string> last = last_classification();
    const bool was_focused = !last || !is_distracted_state(*last);
    const bool distracted = is_distracted_state(j.state);
    if (blocked) blocks_.block_note_seen(foreground_of(context));
    const bool busy_hold = !blocked && distracted && busy_waiting(j);
    bool intent_hold = false;
    if (!blocked) {
        try {
            intent_hold = host_.intent_active(j.app);
        } catch (...) {
            log_caught("drift: DriftJudge::nudge_due");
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

    if (busy_hold) j.hold = "busy waiting (a build or a download is running)";
    else if (intent_hold) j.hold = "the person said they meant to be here";
    j.decided_at = now();
    return (transition || pending_release) && !mission_is_done(mission) && !is_done_for_day(config) &&
           !busy_hold && !intent_hold && !stale && !(j.ai_quiet && !blocked) && (j.decided_at - last_nudge) > gap;
}

// A soft nudge waits for a pause in a game; a block never waits here.
void DriftJudge::hold_for_game_or_raise(const json& context, const DailyMission& mission, Judged& j) {
    if (j.state != states::BLOCKED_ACTIVITY && immersion_should_hold(context)) {
        start_immersion_hold(j.app, j.decided_at);
        j.hold = "waiting for a good moment (immersed in " + j.app + ")";
    } else
        j.nudged = raise(context, mission, j);
}

void DriftJudge::start_immersion_hold(const std::string& app, double t) {
    bool started = false;
    {
        std::lock_guard lock(mu_);
        if (immersion_pending_app_.empty()) {
            immersion_hold_since_ = t;
            started = true;
        }
        immersion_pending_app_ = app;
    }
    if (started) log::infof("nudge held for a break (immersed in %s)", app);
}

void DriftJudge::browser_site_notice(const json& context, const DailyMission& mission, const Judged& j) {
    guarded("browser site notice failed: %s", [&] {
        if (hooks_.site_notice) hooks_.site_notice(context, mission, j.decided_at, j.nudged, j.doing, j.cache_age);
    });
}

// One activity event in today's record (a failure ends the tick).
void DriftJudge::log_activity_event(const Judged& j) {
    MissionStore* store = host_.stores().missions;
    if (!store) return;
    ActivityEvent ev;
    ev.app_name = j.app_raw;
    ev.window_title = j.title;
    ev.classification = j.state;
    ev.confidence = j.confidence;
    ev.nudge_sent = j.nudged;
    ev.notes = !j.doing.empty() ? j.doing : j.reason;
    store->log_event(ev);
}

void DriftJudge::day_prompts(const json& context, const DailyMission& mission, const Judged& j) {
    guarded("celebrate_focus check failed: %s", [&] {
        if (hooks_.celebrate_focus) hooks_.celebrate_focus(context, j.state);
    });
    guarded("late_day_offer check failed: %s", [&] {
        if (hooks_.late_day_offer) hooks_.late_day_offer(context, mission);
    });
    guarded("idle_return check failed: %s", [&] {
        if (hooks_.idle_return) hooks_.idle_return(context, j.state);
    });
    guarded("stuck_view check failed: %s", [&] {
        if (hooks_.stuck_view) hooks_.stuck_view(context, j.state);
    });
}

std::optional<Verdict> DriftJudge::screen_reading(const json& context, const json& mission_json,
                                                  const std::string& app, const std::string& title) {
    std::optional<Verdict> answer = first_screen_verdict(host_.ai(), context, mission_json);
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
    MissionStore* store = host_.stores().missions;
    if (titles.empty() || !store) return;
    const std::optional<DailyMission> today = store->today_mission();
    if (!today) return;
    const auto found = auto_complete_.candidates(titles, task_facts(*today));
    if (found.empty()) return;
    json items = json::array();
    for (const auto& c : found) items.push_back({{"task_id", c.task_id}, {"title", c.title}});
    host_.sink().confirm_autocomplete(items);
}

bool DriftJudge::immersion_should_hold(const json& context) const {
    const ConfigManager& config = host_.stores().config;
    if (!settings::immersion_aware_nudges.get(config)) return false;
    const ForegroundContext fg = foreground_of(context);
    if (!immersion::is_immersive(config, fg)) return false;
    if (immersion::is_at_break(config, fg)) return false;
    double since = 0.0;
    {
        std::lock_guard lock(mu_);
        since = immersion_hold_since_;
    }
    if (since > 0 && now() - since >= settings::immersion_max_hold_seconds.get(config))
        return false;
    return true;
}

// ------------------------------------------------------------ raising a nudge

// What the day says about the nudge's words.
struct DriftJudge::Day {
    std::string tone;  // the coaching tone, "gentle" when the day has none
    std::string goal;
    bool no_goal_day = false;
    std::string in_hand;
};

// What raising a nudge has worked out so far.
struct DriftJudge::Raised {
    bool blocked = false;  // the verdict is a block, not drift
    std::string severity;  // "block" or "warn"
    bool close_ok = false;  // a browser is never closed; its site is blocked instead
    std::string answer;     // the block controller's word for a block, else empty
    bool quiet_block = false;  // a countdown or hold runs: no card now
    bool will_close = false;
    double t = 0.0;
    bool nudged = false;
    std::string message;
    bool benefit_of_doubt = false;  // the engine judged it part of the recent work

    // The screen layout, read once and only when a nudge text needs it.
    std::optional<std::optional<screen::ScreenContext>> layout_read;
    const std::optional<screen::ScreenContext>& layout(const ConfigManager& config) {
        if (!layout_read) layout_read = mission_nudge::screen_context_safe(config);
        return *layout_read;
    }
};

bool DriftJudge::raise(const json& context, const DailyMission& mission, Judged& j) {
    release_immersion_hold();
    const Day day = read_day(mission);

    Raised r;
    r.blocked = j.state == states::BLOCKED_ACTIVITY;
    r.severity = r.blocked ? "block" : "warn";
    r.close_ok = !j.is_browser;
    if (r.blocked) r.answer = ask_block_decision(context, r);
    r.quiet_block = !r.answer.empty() && r.answer != block_modes::CLOSE && r.answer != block_modes::NUDGE;
    r.will_close = r.blocked && r.close_ok && r.answer == block_modes::CLOSE;
    r.t = now();

    if (r.answer == block_modes::WARN) count_block_warning(j, r);
    if (!r.quiet_block && !j.ai_quiet) ask_engine_for_words(context, mission, day, j, r);
    if (r.message.empty() && !r.benefit_of_doubt && !r.quiet_block) fall_back_to_template(day, j, r);
    if (r.answer == block_modes::CLOSE) reword_when_warned_again(j, r);
    carry_out_block(j, r);
    auto_enforce_on_repeat_drift(j, r);
    if (r.benefit_of_doubt || r.quiet_block) return r.nudged;
    show_drift_card(context, mission, day, j, r);
    return true;
}

void DriftJudge::release_immersion_hold() {
    std::lock_guard lock(mu_);
    immersion_pending_app_.clear();
    immersion_hold_since_ = 0.0;
}

DriftJudge::Day DriftJudge::read_day(const DailyMission& mission) {
    Day d;
    d.tone = mission.coaching_preferences.empty() ? "gentle" : mission.coaching_preferences;
    d.goal = mission.main_goal;
    try {
        d.no_goal_day = is_no_goal_day(mission);
    } catch (...) {
        log_caught("drift: DriftJudge::read_day");
        d.no_goal_day = false;
    }
    d.in_hand = task_in_hand(mission);
    return d;
}

// What the block controller says about a mission rule's block; a failure
// shows the card and closes nothing.
std::string DriftJudge::ask_block_decision(const json& context, const Raised& r) {
    if (!hooks_.block_decision) return {};
    try {
        return hooks_.block_decision(context, r.close_ok);
    } catch (...) {
        log::warningf("block decision failed, showing the card without closing anything: %s",
                      exception_text(std::current_exception()));
        return block_modes::NUDGE;
    }
}

// A countdown began: it is the warning, and it counts as a nudge.
void DriftJudge::count_block_warning(const Judged& j, Raised& r) {
    if (MissionStore* store = host_.stores().missions)
        block_step::count_nudge(*store, host_.stores().config, "", j.source, BLOCK_WARNING_WHY, "block warning");
    {
        std::lock_guard lock(mu_);
        last_nudge_at_ = r.t;
    }
    r.nudged = true;
    host_.journal("Orvane warned: blocking " + j.app_raw + " after a countdown");
}

// The engine's sentence.  A SKIP on soft drift is the benefit of the doubt
// (no card, but the re-nudge gap starts); on a block it is ignored, since
// that rule is the person's own.
void DriftJudge::ask_engine_for_words(const json& context, const DailyMission& mission, const Day& day,
                                      const Judged& j, Raised& r) {
    try {
        json ctx = context.is_object() ? context : json::object();
        ctx["main_goal"] = day.goal;
        ctx["no_goal_day"] = day.no_goal_day;
        ctx["task_in_hand"] = day.in_hand;
        ctx["mission_why"] = mission.why;
        ctx["energy_level"] = mission.energy_level;
        json tasks = json::array();
        for (const Task& task : mission.tasks) tasks.push_back(task.to_json());
        ctx["tasks"] = std::move(tasks);
        double timer = 0.0;
        host_.update_state([&](MonitorAppState& s) {
            if (auto it = s.app_timers.find(j.app); it != s.app_timers.end()) timer = it->second;
        });
        ctx["time_spent_minutes"] = timer / 60.0;
        const auto& sc = r.layout(host_.stores().config);
        ctx["window_context"] = sc ? sc->to_json() : json(nullptr);
        ctx["verdict"] = {{"state", j.state},
                          {"confidence", j.confidence},
                          {"reason", j.reason},
                          {"doing", j.doing},
                          {"cache_age_s", j.cache_age ? json(*j.cache_age) : json(nullptr)},
                          {"for_app", j.for_app}};
        const json situation = host_.gather_situation();
        const std::string said = trim(host_.ai().get_message(ctx, r.will_close ? "hard_block" : "warn", situation));
        if (to_lower_ascii(said) != "skip") {
            r.message = said;
        } else if (r.severity == "warn") {
            r.benefit_of_doubt = true;
            log::infof("drift nudge skipped: AI judged %s as part of the recent work thread", py_quoted(j.app_raw));
            host_.journal("Orvane gave benefit of the doubt (recent thread explains " + j.app_raw + ")");
            std::lock_guard lock(mu_);
            last_nudge_at_ = r.t;
        } else {
            log::info("ignored a SKIP on a hard block: that rule is the user's own, not mine to overrule");
        }
    } catch (...) {
        log::warningf("AI nudge generation failed, using template: %s", exception_text(std::current_exception()));
        r.message.clear();
    }
}

// The mission nudge template, when the engine gave no words.
void DriftJudge::fall_back_to_template(const Day& day, const Judged& j, Raised& r) {
    const auto& sc = r.layout(host_.stores().config);
    const bool multitasking = sc && sc->ok && sc->foreground_fraction > 0 &&
                              sc->foreground_fraction < MULTITASK_MAX_FRACTION && sc->visible_count >= 2;
    r.message = mission_nudge::build_mission_nudge(day.goal, j.state, day.tone, multitasking, day.no_goal_day,
                                                   day.in_hand);
}

// Closed again after a warning earlier today: the close says so.
void DriftJudge::reword_when_warned_again(const Judged& j, Raised& r) {
    try {
        const std::string key = j.is_browser ? block_modes::site_key(j.app_raw) : block_modes::norm_name(j.app_raw);
        if (blocks_.controller().was_warned_today(key))
            r.message = block_modes::warned_again_message(block_modes::display_name(j.app_raw), j.is_browser);
    } catch (...) {
        log_caught("drift: DriftJudge::reword_when_warned_again");
    }
}

// Closes an application the block says to close; a browser is left open
// and its card shown instead.
void DriftJudge::carry_out_block(const Judged& j, const Raised& r) {
    if (r.will_close) {
        try {
            host_.enforcer().kill_app(block_modes::norm_name(j.app_raw));
            log::infof("Force-closed %s (mission block)", j.app_raw);
        } catch (...) {
            log::warningf("Mission block kill_app failed: %s", exception_text(std::current_exception()));
        }
    } else if (!r.quiet_block) {
        if (r.answer == block_modes::NUDGE) {
            log::infof("never close: nudged about %s instead of closing it", j.app_raw);
        } else if (r.answer == block_modes::CLOSE && j.is_browser) {
            log::infof("hard block on %s: showing the overlay instead of closing it, so the other tabs survive",
                       j.app_raw);
            log_site_block_residual();
        }
    }
}

// Repeat drift starts a close countdown once the firmness history says the
// person wants that, at most every few minutes.
void DriftJudge::auto_enforce_on_repeat_drift(const Judged& j, const Raised& r) {
    if (j.app_raw.empty() || r.severity != "warn" || r.benefit_of_doubt) return;
    try {
        bool due = false;
        {
            std::lock_guard lock(mu_);
            due = r.t - last_enforce_at_ > AUTO_ENFORCE_GAP_SEC;
        }
        if (!due || !firmness::auto_enforce_ready(host_.stores().config)) return;
        {
            std::lock_guard lock(mu_);
            last_enforce_at_ = r.t;
        }
        host_.sink().enforce_countdown(j.app_raw, j.app_raw, r.message);
    } catch (...) {
        log_caught("drift: DriftJudge::auto_enforce_on_repeat_drift");
    }
}

// The nudge card with its reason record; it counts as a nudge and starts
// the re-nudge gap.
void DriftJudge::show_drift_card(const json& context, const DailyMission& mission, const Day& day, const Judged& j,
                                 const Raised& r) {
    const std::optional<DailyMission> today = mission;
    const ReasonFacts facts = reason_facts(host_, foreground_of(context));
    std::string detail = trim(!j.doing.empty() ? j.doing : j.reason);
    if (j.focus.known && (lean_known(j.focus.lean) || detail.empty())) detail = j.focus.detail;
    // The day facts speak only for a day without a mission goal; with one,
    // the goal is what the panel names.
    const block_step::DayFacts day_facts =
        trim(day.goal).empty() ? block_step::drift_day_facts(today) : block_step::DayFacts{};
    NudgeReasonFields f;
    f.app = j.app_raw;
    f.pattern = j.app_raw;
    f.window_title = j.title;
    f.headline = block_step::drift_headline(today, day.goal);
    f.detail = !detail.empty() ? detail
                               : "You're in " + app_names::shown_name(j.app_raw) + ", which seems off task right now.";
    f.allow = r.severity != "block";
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
    if (r.answer == block_modes::NUDGE) {
        record["block_nudge"] = true;
        record["block_row"] = json::array({block_modes::NEVER_CLOSE_ROW.first, block_modes::NEVER_CLOSE_ROW.second});
    }
    host_.sink().show_overlay(r.message, r.severity, record);
    if (MissionStore* store = host_.stores().missions)
        block_step::count_nudge(*store, host_.stores().config, r.message, j.source,
                                !j.doing.empty() ? j.doing : j.reason, r.severity);
    {
        std::lock_guard lock(mu_);
        last_nudge_at_ = r.t;
    }
    host_.journal("Orvane nudged: possible drift in " + j.app_raw);
}

void DriftJudge::log_site_block_residual() {
    {
        std::lock_guard lock(mu_);
        if (site_residual_logged_) return;
        site_residual_logged_ = true;
    }
    bool admin = false;
    try {
        if (auto* sys = dynamic_cast<SystemEnforcer*>(&host_.enforcer())) admin = sys->is_admin();
    } catch (...) {
        log_caught("drift: DriftJudge::log_site_block_residual");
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

void DriftJudge::set_last_enforce_at(double t) {
    std::lock_guard lock(mu_);
    last_enforce_at_ = t;
}

}  // namespace orvane::drift
