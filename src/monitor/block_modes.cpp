#include "monitor/block_modes.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::block_modes {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A number, or a text that is exactly one; bool is not a number here.
bool number_of(const json& v, double& out) {
    const std::optional<double> d = json_number_or_text(v);
    if (d) out = *d;
    return d.has_value();
}

std::string upper_first(const std::string& s) {
    QString t = QString::fromStdString(s);
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t.toStdString();
}

std::string lower_first(const std::string& s) {
    QString t = QString::fromStdString(s);
    if (!t.isEmpty()) t[0] = t[0].toLower();
    return t.toStdString();
}

std::string local_today() { return local_now().date().toString(Qt::ISODate).toStdString(); }

}  // namespace

// ----------------------------------------------------------------- settings

std::string mode_label(std::string_view mode) {
    const std::string m = normalize_mode(std::string(mode));
    for (const auto& t : MODES)
        if (m == t.value) return t.label;
    return {};
}

std::string mode_note(std::string_view mode) {
    const std::string m = normalize_mode(std::string(mode));
    for (const auto& t : MODES)
        if (m == t.value) return t.note;
    return {};
}

std::string normalize_mode(const json& raw) { return settings::block_behavior.normalise(raw); }

int normalize_warning_minutes(const json& raw) { return settings::block_warning_minutes.normalise(raw); }

bool normalize_wait_for_break(const json& raw) { return settings::block_wait_for_game_break.normalise(raw); }

int normalize_wait_max_minutes(const json& raw) { return settings::block_wait_max_minutes.normalise(raw); }

BlockSettings settings_from_config(const ConfigManager& config) {
    BlockSettings s;
    s.mode = settings::block_behavior.get(config);
    s.warning_min = settings::block_warning_minutes.get(config);
    s.wait_for_break = settings::block_wait_for_game_break.get(config);
    s.wait_max_min = settings::block_wait_max_minutes.get(config);
    return s;
}

bool cuts_sites_off(const ConfigManager& config) { return settings_from_config(config).mode != NEVER_CLOSE; }

TimeLimits resolve_time_limits(const json& warn_min, const json& hard_min) {
    TimeLimits t;
    double w = 0, h = 0;
    if (number_of(warn_min, w) && std::isfinite(w) && w > 0) t.warn = w;
    if (number_of(hard_min, h) && std::isfinite(h) && h > 0) t.hard = h;
    if (t.hard <= t.warn) {
        t.hard = t.warn + HARD_AFTER_WARN_GAP_MIN;
        t.adjusted = true;
    }
    return t;
}

std::string minutes_text(double minutes) {
    if (std::isfinite(minutes) && minutes == std::trunc(minutes) && std::fabs(minutes) < 1e15)
        return std::to_string(static_cast<long long>(minutes));
    return to_text(minutes);
}

// ----------------------------------------------------------------- decision

std::string decide(const json& mode, bool held, bool pending, bool warned_today, bool wait_for_break, bool in_play) {
    if (held) return HELD;
    if (pending) return PENDING;
    const std::string m = normalize_mode(mode);
    if (m == NEVER_CLOSE) return NUDGE;
    if (warned_today) return CLOSE;
    const bool playing = wait_for_break && in_play;
    if (m == CLOSE_NOW) return playing ? DEFER_CLOSE : CLOSE;
    return playing ? HOLD_WARNING : WARN;
}

double reminder_at_s(double warning_s) {
    if (warning_s >= 120) return 60;
    return std::max(1.0, warning_s / 3.0);
}

// ------------------------------------------------------------- names, keys

std::string norm_name(std::string_view raw) {
    QString s = q(raw).trimmed().toLower();
    if (s.startsWith(QLatin1String(SITE_PREFIX))) s = s.mid(5);
    if (s.endsWith(QLatin1String(".exe"))) s.chop(4);
    return s.trimmed().toStdString();
}

std::string site_key(std::string_view browser_process) { return std::string(SITE_PREFIX) + norm_name(browser_process); }

std::string norm_key(std::string_view key) {
    const QString k = q(key).trimmed().toLower();
    if (k.startsWith(QLatin1String(SITE_PREFIX))) return std::string(SITE_PREFIX) + norm_name(k.mid(5).toStdString());
    return norm_name(k.toStdString());
}

bool same_target(std::string_view a, std::string_view b) {
    const QString x = QString::fromStdString(norm_name(a)), y = QString::fromStdString(norm_name(b));
    if (x.isEmpty() || y.isEmpty()) return false;
    if (x == y) return true;
    const auto points = [](const QString& s) { return s.toUcs4().size(); };
    if (x.contains(y) && points(y) >= 3) return true;
    if (y.contains(x) && points(x) >= 3) return true;
    return false;
}

std::string display_name(std::string_view raw) {
    const std::string pf = norm_name(raw);
    if (pf.empty()) return "this app";
    std::string n = app_names::app_name(pf + ".exe");
    return n.empty() ? upper_first(pf) : n;
}

// --------------------------------------------------------------- countdowns

double Countdown::seconds_left(double now) const {
    if (phase != "running") return 0;
    return std::max(0.0, deadline - now);
}

BlockController::BlockController(ClockFn clock, TodayFn today)
    : clock_(clock ? std::move(clock) : ClockFn([] { return orvane::now(); })),
      today_(today ? std::move(today) : TodayFn(local_today)) {}

double BlockController::now_or(std::optional<double> now) const { return now ? *now : clock_(); }

void BlockController::roll_day() {
    const std::string today = today_();
    if (today != warned_day_) {
        warned_.clear();
        last_warned_close_.clear();
        warned_day_ = today;
    }
}

Countdown* BlockController::find(const std::string& key) {
    for (auto& c : countdowns_)
        if (c.key == key) return &c;
    return nullptr;
}

const Countdown* BlockController::find(const std::string& key) const {
    for (const auto& c : countdowns_)
        if (c.key == key) return &c;
    return nullptr;
}

void BlockController::erase(const std::string& key) {
    countdowns_.erase(std::remove_if(countdowns_.begin(), countdowns_.end(),
                                     [&](const Countdown& c) { return c.key == key; }),
                      countdowns_.end());
}

bool BlockController::held_locked(const std::vector<std::string>& names, double now) {
    holds_.erase(std::remove_if(holds_.begin(), holds_.end(), [&](const auto& h) { return h.second <= now; }),
                 holds_.end());
    for (const auto& n : names) {
        if (n.empty()) continue;
        for (const auto& h : holds_)
            if (same_target(h.first, n)) return true;
    }
    return false;
}

std::string BlockController::request(const BlockRequest& r) {
    const std::string key = norm_key(r.key);
    std::lock_guard lock(mu_);
    const double now = now_or(r.now);
    roll_day();
    const bool held = held_locked({key, r.app, r.target}, now);
    const bool pending = find(key) != nullptr;
    const bool warned = warned_.count(key) > 0;
    const std::string answer = decide(r.settings.mode, held, pending, warned, r.settings.wait_for_break, r.in_play);

    if (answer == CLOSE && warned) {
        auto it = last_warned_close_.find(key);
        if (it != last_warned_close_.end() && now - it->second < WARNED_CLOSE_RETRY_S) return RECENT;
        last_warned_close_[key] = now;
    }
    if (answer == WARN || answer == HOLD_WARNING || answer == DEFER_CLOSE) {
        Countdown cd;
        cd.key = key;
        cd.app = r.app;
        cd.target = r.target.empty() ? r.app : r.target;
        cd.kind = r.kind;
        cd.label = !r.label.empty() ? r.label : display_name(!r.target.empty() ? r.target : r.app);
        cd.is_site = r.is_site;
        cd.warning_s = r.settings.warning_s();
        cd.phase = answer == WARN ? "running" : answer == HOLD_WARNING ? "held" : "pending_close";
        cd.created_at = cd.phase_since = cd.last_seen = cd.last_alive_check = now;
        cd.warned = answer != DEFER_CLOSE;
        double lm = 0;
        if (r.limit_min.is_number() && std::isfinite(lm = r.limit_min.get<double>())) cd.limit_min = to_whole<int>(lm);
        cd.reason = r.reason;
        if (answer == WARN) cd.deadline = now + cd.warning_s;
        countdowns_.push_back(std::move(cd));
    }
    return answer;
}

void BlockController::note_seen(std::string_view key, std::optional<double> now) {
    std::lock_guard lock(mu_);
    if (Countdown* c = find(norm_key(key))) c->last_seen = now_or(now);
}

bool BlockController::should_renudge(std::string_view key, double interval_s, std::optional<double> now) {
    std::lock_guard lock(mu_);
    auto it = last_nudge_.find(norm_key(key));
    const double last = it == last_nudge_.end() ? 0.0 : it->second;
    return now_or(now) - last >= interval_s;
}

void BlockController::note_nudged(std::string_view key, std::optional<double> now) {
    std::lock_guard lock(mu_);
    last_nudge_[norm_key(key)] = now_or(now);
}

bool BlockController::is_held(const std::vector<std::string>& names, std::optional<double> now) {
    std::lock_guard lock(mu_);
    return held_locked(names, now_or(now));
}

bool BlockController::was_warned_today(std::string_view key) {
    std::lock_guard lock(mu_);
    roll_day();
    return warned_.count(norm_key(key)) > 0;
}

void BlockController::mark_warned(std::string_view key) {
    std::lock_guard lock(mu_);
    roll_day();
    warned_.insert(norm_key(key));
}

std::pair<int, std::vector<Countdown>> BlockController::hold(std::string_view app, const json& minutes,
                                                             std::optional<double> now_opt) {
    const std::string name = norm_name(app);
    if (name.empty()) return {0, {}};
    int granted = HOLD_DEFAULT_MIN;
    double m = 0;
    if (number_of(minutes, m) && std::isfinite(m)) {
        const double whole = std::trunc(m);
        if (whole > 0) granted = to_whole<int>(whole, 1, HOLD_MAX_MIN, HOLD_DEFAULT_MIN);
    }
    std::lock_guard lock(mu_);
    const double now = now_or(now_opt);
    const double until = now + granted * 60.0;
    auto it = std::find_if(holds_.begin(), holds_.end(), [&](const auto& h) { return h.first == name; });
    if (it != holds_.end()) it->second = until;
    else holds_.emplace_back(name, until);

    std::vector<Countdown> removed;
    for (auto c = countdowns_.begin(); c != countdowns_.end();) {
        if (same_target(c->key, name) || same_target(c->app, name)) {
            c->cancel_reason = "hold";
            removed.push_back(*c);
            c = countdowns_.erase(c);
        } else {
            ++c;
        }
    }
    roll_day();
    for (auto w = warned_.begin(); w != warned_.end();) {
        if (same_target(*w, name)) w = warned_.erase(w);
        else ++w;
    }
    return {granted, removed};
}

int BlockController::release(std::string_view app) {
    const std::string name = norm_name(app);
    if (name.empty()) return 0;
    std::lock_guard lock(mu_);
    const auto before = holds_.size();
    holds_.erase(std::remove_if(holds_.begin(), holds_.end(), [&](const auto& h) { return same_target(h.first, name); }),
                 holds_.end());
    return static_cast<int>(before - holds_.size());
}

std::vector<std::pair<std::string, double>> BlockController::holds(std::optional<double> now_opt) {
    std::lock_guard lock(mu_);
    const double now = now_or(now_opt);
    std::vector<std::pair<std::string, double>> out;
    for (const auto& h : holds_)
        if (h.second > now) out.emplace_back(h.first, h.second - now);
    return out;
}

std::vector<Countdown> BlockController::pending() const {
    std::lock_guard lock(mu_);
    return countdowns_;
}

std::optional<Countdown> BlockController::get(std::string_view key) const {
    std::lock_guard lock(mu_);
    if (const Countdown* c = find(norm_key(key))) return *c;
    return std::nullopt;
}

std::optional<Countdown> BlockController::cancel(std::string_view key, std::string_view reason) {
    std::lock_guard lock(mu_);
    const std::string k = norm_key(key);
    Countdown* c = find(k);
    if (!c) return std::nullopt;
    Countdown out = *c;
    out.cancel_reason = std::string(reason);
    erase(k);
    return out;
}

std::optional<Countdown> BlockController::close_now(std::string_view key, std::optional<double>) {
    std::lock_guard lock(mu_);
    const std::string k = norm_key(key);
    Countdown* c = find(k);
    if (!c) return std::nullopt;
    Countdown out = *c;
    erase(k);
    if (out.warned && !out.dry_run) {
        roll_day();
        warned_.insert(k);
    }
    return out;
}

Countdown BlockController::start_simulation(std::string_view label, double warning_s, double play_s,
                                            std::string_view key, std::optional<double> now_opt) {
    const std::string k = !trim(key).empty() ? norm_key(key) : norm_key("orvane-dev-" + norm_name(label));
    std::lock_guard lock(mu_);
    const double now = now_or(now_opt);
    Countdown cd;
    cd.key = k;
    cd.app = k + ".exe";
    cd.target = k;
    cd.kind = "blocked_app";
    cd.label = std::string(label);
    cd.warning_s = warning_s;
    cd.warned = true;
    cd.dry_run = true;
    cd.created_at = cd.phase_since = cd.last_seen = cd.last_alive_check = now;
    if (play_s > 0) {
        cd.phase = "held";
        cd.sim_play_until = now + play_s;
    } else {
        cd.phase = "running";
        cd.deadline = now + warning_s;
    }
    if (Countdown* old = find(k)) *old = cd;
    else countdowns_.push_back(cd);
    return cd;
}

std::vector<CountdownEvent> BlockController::advance(const BlockSettings& settings, const AdvanceFacts& facts,
                                                     std::optional<double> now_opt) {
    const auto ask = [](const std::function<bool(const Countdown&)>& fn, const Countdown& cd, bool on_failure) {
        try {
            return fn ? fn(cd) : on_failure;
        } catch (...) {
            log_caught("block_modes: BlockController::advance");
            return on_failure;
        }
    };
    std::lock_guard lock(mu_);
    const double now = now_or(now_opt);
    const bool never = normalize_mode(settings.mode) == NEVER_CLOSE;
    std::vector<CountdownEvent> events;

    std::vector<std::string> keys;
    for (const auto& c : countdowns_) keys.push_back(c.key);

    for (const auto& key : keys) {
        Countdown* cd = find(key);
        if (!cd) continue;
        const auto drop = [&](const std::string& event, const std::string& reason) {
            Countdown out = *cd;
            if (!reason.empty()) out.cancel_reason = reason;
            erase(key);
            events.push_back({event, std::move(out)});
        };
        const auto finish = [&](bool at_break) {
            cd->closed_at_break = at_break;
            if (!cd->dry_run) {
                if (!ask(facts.rule_ok, *cd, false)) return drop("cancel", "rule");
                if (cd->is_site && now - cd->last_seen > SITE_SEEN_GRACE_S) return drop("cancel", "left");
                if (cd->warned) {
                    roll_day();
                    warned_.insert(cd->key);
                }
            }
            drop("close", "");
        };

        if (!cd->dry_run && (!facts.active || never)) {
            drop("cancel", facts.active ? "mode" : "paused");
            continue;
        }
        if (!cd->dry_run && now - cd->last_alive_check >= ALIVE_CHECK_EVERY_S) {
            cd->last_alive_check = now;
            if (!ask(facts.alive, *cd, true)) {
                drop("cancel", "gone");
                continue;
            }
        }
        bool playing = false;
        if (settings.wait_for_break) {
            if (cd->dry_run) playing = cd->sim_play_until > 0 && now < cd->sim_play_until;
            else playing = ask(facts.in_play, *cd, false);
        }

        if (cd->phase == "held") {
            if (!playing || now - cd->phase_since >= settings.wait_max_s()) {
                cd->phase = "running";
                cd->phase_since = now;
                cd->deadline = now + cd->warning_s;
            } else {
                continue;
            }
        }
        if (cd->phase == "running") {
            if (!cd->announced) {
                cd->announced = true;
                events.push_back({"warn", *cd});
            }
            const double left = cd->deadline - now;
            if (left > 0) {
                if (!cd->reminded && cd->warning_s > 30 && left <= reminder_at_s(cd->warning_s)) {
                    cd->reminded = true;
                    events.push_back({"remind", *cd});
                }
            } else if (playing) {
                cd->phase = "due";
                cd->phase_since = now;
                events.push_back({"wait", *cd});
            } else {
                finish(true);
            }
        } else if (cd->phase == "due") {
            if (!(playing && now - cd->phase_since < ZERO_WAIT_MAX_MIN * 60.0)) finish(!playing);
        } else if (cd->phase == "pending_close") {
            if (!(playing && now - cd->phase_since < settings.wait_max_s())) finish(!playing);
        }
    }
    return events;
}

std::string BlockController::prompt_block(std::optional<double> now_opt) {
    std::lock_guard lock(mu_);
    const double now = now_or(now_opt);
    std::vector<const Countdown*> real;
    for (const auto& c : countdowns_)
        if (!c.dry_run) real.push_back(&c);
    std::vector<std::pair<std::string, double>> live;
    for (const auto& h : holds_)
        if (h.second > now) live.push_back(h);
    if (real.empty() && live.empty()) return {};

    std::vector<std::string> lines{"BLOCKS (live, in memory):"};
    if (!real.empty()) {
        lines.push_back("About to close or block:");
        for (const Countdown* c : real) {
            const std::string name = norm_name(c->key);
            const std::string who = c->is_site ? "a blocked site in " + display_name(c->app) : c->label;
            const std::string verb = c->is_site ? "blocking it" : "closing it";
            std::string state;
            if (c->phase == "running") {
                long long m = to_whole<long long>(round_half_even(c->seconds_left(now) / 60.0));
                if (m < 1) m = 1;
                state = verb + " in about " + std::to_string(m) + " min (warning shown)";
            } else if (c->phase == "held") {
                state = "warning is waiting for a pause in their game";
            } else if (c->phase == "due") {
                state = "countdown is up, " + verb + " at the next pause in their game";
            } else {
                state = verb + " at the next pause in their game";
            }
            lines.push_back("  - " + who + " (app: \"" + name + "\"): " + state);
        }
    }
    if (!live.empty()) {
        lines.push_back("Holds you already agreed (blocks paused on these):");
        for (const auto& h : live) {
            long long m = to_whole<long long>(std::floor((h.second - now) / 60.0));
            if (m < 1) m = 1;
            lines.push_back("  - \"" + h.first + "\": held for " + std::to_string(m) + " more min");
        }
    }
    lines.push_back(
        "If they ask you not to close or block one of these, or for more time on it, propose "
        "{\"action\":\"hold_block\",\"app\":\"<app from this list>\",\"minutes\":N}"
        " (60 if they give no time, 240 at most) and reply plainly, e.g. "
        "\"Okay, I won't close Questforge for the next hour.\"");
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// ---------------------------------------------------------------- sentences

std::string minutes_phrase(const json& minutes) {
    double v = 0;
    long long m = 5;
    if (minutes.is_number() && std::isfinite(v = minutes.get<double>())) m = to_whole<long long>(round_half_even(v));
    return m == 1 ? "1 minute" : std::to_string(m) + " minutes";
}

std::string seconds_phrase(const json& seconds) {
    double v = 0;
    long long s = 0;
    if (seconds.is_number() && std::isfinite(v = seconds.get<double>())) s = to_whole<long long>(round_half_even(v));
    if (s >= 50) return "about a minute";
    if (s == 1) return "1 second";
    return std::to_string(std::max(0LL, s)) + " seconds";
}

std::string warning_length_phrase(double warning_s) {
    return warning_s < 60 ? seconds_phrase(warning_s) : minutes_phrase(warning_s / 60.0);
}

std::string warning_message(const Countdown& cd) {
    const std::string length = warning_length_phrase(cd.warning_s);
    if (cd.is_site)
        return "This site is blocked while you work. I'm blocking it in " + length +
               ", so wrap up anything you need there.";
    if (cd.kind == "time_limit" && cd.limit_min > 0)
        return "You're past the " + std::to_string(cd.limit_min) + " minutes you set for " + cd.label +
               ". I'm closing it in " + length + ", so save anything you need.";
    if (cd.kind == "mission_block")
        return cd.label + " is blocked while you work. I'm closing it in " + length + ", so save anything you need.";
    return cd.label + " is on your blocked list. I'm closing it in " + length + ", so save anything you need.";
}

std::string warning_footnote(bool is_site, bool can_ask) {
    std::string s = is_site ? "Got it won't stop the block." : "Got it won't stop the close.";
    s += can_ask ? " Need more time? Press Talk about it and ask me." : " You can change what blocks do in Apps & Sites.";
    return s;
}

Row warning_row(const Countdown& cd, std::string_view clock) {
    const std::string c(clock);
    if (cd.is_site) return {"blocking", "at " + c + ", unless you leave the site first."};
    return {"closing", "at " + c + ", unless you close it first."};
}

std::string reminder_message(const Countdown& cd, double seconds_left) {
    const std::string lead = upper_first(seconds_phrase(seconds_left));
    if (cd.is_site) return lead + " until I block this site. Wrap up what you need.";
    return lead + " until I close " + cd.label + ". Save anything you need.";
}

std::string closed_message(const Countdown& cd) {
    if (cd.is_site) return "The block is up on this site now, like I said it would be.";
    if (!cd.warned) {
        if (cd.closed_at_break) return "I closed " + cd.label + ". I waited for a pause in your game first.";
        return "I closed " + cd.label + ". I waited as long as I could for a pause in your game.";
    }
    return "I closed " + cd.label + ", like I said I would.";
}

std::string closed_by_user_message(const Countdown& cd) {
    if (cd.is_site) return "Done, the block is up on this site.";
    return "Done, I closed " + cd.label + ".";
}

Row closed_row(const Countdown& cd) {
    if (cd.is_site) return {"next time", "come back to it today and the block goes up straight away."};
    if (!cd.warned) return {"the wait", "you asked me to wait for a pause in a game."};
    return {"next time", "open it again today and I'll close it straight away."};
}

std::string warned_again_message(std::string_view label, bool is_site) {
    if (is_site)
        return "This site is blocked again. I warned you about it earlier today, so the block goes up straight away.";
    return "I closed " + std::string(label) + " again. I warned you about it earlier today, so it stays closed.";
}

const Row WARNED_AGAIN_ROW{"more time?", "ask me, or change what blocks do in Apps & Sites."};

std::string never_close_message(std::string_view kind, std::string_view label, int limit_min) {
    const std::string l(label);
    if (kind == "time_limit" && limit_min > 0)
        return "You're past the " + std::to_string(limit_min) + " minutes you set for " + l +
               ". I'm leaving it open, since you asked me to just nudge you, but it's time to wrap up.";
    return l + " is on your blocked list. I'm leaving it open, since you asked me to just nudge you, but this is "
               "that nudge.";
}

const Row NEVER_CLOSE_ROW{"your setting",
                          lower_first(MODES[2].label) + ". You can change that in Apps & Sites."};

std::string hold_confirmation(std::string_view label, int minutes) {
    std::string span;
    if (minutes == 60) span = "the next hour";
    else if (minutes > 60 && minutes % 60 == 0) span = "the next " + std::to_string(minutes / 60) + " hours";
    else span = "the next " + minutes_phrase(minutes);
    return "Okay, I won't close or block " + std::string(label) + " for " + span + ".";
}

}  // namespace orvane::block_modes
