#include "monitor/steps/triggered.h"

#include <QString>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "data/triggered_nudges.h"
#include "monitor/ai_seam.h"
#include "monitor/nudge_reason.h"
#include "monitor/quieting.h"
#include "monitor/tick_steps.h"

namespace orvane::triggered {

namespace {

std::string lower_trimmed(std::string_view s) {
    const std::string t = trim(std::string(s));
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toLower().toStdString();
}

std::string text_of(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

long long every_of(const json& entry) { return triggered_nudges::every_of(entry); }

bool once_of(const json& entry) {
    const json v = entry.value("once", json(true));
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return true;
}

std::string when_of(const json& entry) { return lower_trimmed(text_of(entry.value("when", json()))); }

int code_points(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string headline_for(const json& entry) {
    if (every_of(entry) > 0) return "A reminder you set for this place";
    if (when_of(entry) == "leave") return "Keep going on what you set out to do";
    return "You asked me to stop you here";
}

// ------------------------------------------------------------ check threads

CheckThreads::CheckThreads() : count_(std::make_shared<Count>()) {}

void CheckThreads::spawn(std::function<void()> fn) {
    {
        std::lock_guard lock(count_->mu);
        ++count_->live;
    }
    try {
        workers::start("pin-vision", [count = count_, fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
                log_caught("PinVision");
            }
            std::lock_guard lock(count->mu);
            --count->live;
            count->cv.notify_all();
        });
    } catch (const std::system_error&) {
        std::lock_guard lock(count_->mu);
        --count_->live;
        throw;
    }
}

bool CheckThreads::wait_idle(double seconds) {
    std::unique_lock lock(count_->mu);
    return count_->cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                               [&] { return count_->live == 0; });
}

// ------------------------------------------------------------------ the check

TriggeredNudges::TriggeredNudges(TickHost& host, std::shared_ptr<AIEngine> ai,
                                 std::shared_ptr<PresenceReader> presence)
    : host_(host), ai_(std::move(ai)), presence_(std::move(presence)) {}

TriggeredNudges::~TriggeredNudges() {
    // Whatever still runs finds its record marked removed.
    forget_all();
    wait_for_checks();
}

bool TriggeredNudges::wait_for_checks(double seconds) { return checks_.wait_idle(seconds); }

void TriggeredNudges::forget_all() {
    for (auto& [id, rec] : pins_) {
        std::lock_guard lock(rec->mu);
        rec->removed = true;
    }
    pins_.clear();
    matched_.clear();
    seen_.clear();
    every_acc_.clear();
}

bool TriggeredNudges::gap_passed() const {
    try {
        return nudge_cooldown::can_fire(settings::min_seconds_between_nudges.get(host_.stores().config));
    } catch (...) {
        log_caught("triggered nudges: the shared gap");
        return true;  // a failing test lets the nudge through
    }
}

void TriggeredNudges::check(const ForegroundContext& ctx, double interval) {
    ConfigManager& config = host_.stores().config;
    const std::vector<json> entries = triggered_nudges::load(config);
    if (entries.empty()) {
        forget_all();
        return;
    }
    std::set<std::string> live, matched_now, removed;
    for (const json& entry : entries) {
        const std::string id = text_of(entry.value("id", json()));
        if (id.empty()) continue;
        live.insert(id);
        if (lower_trimmed(text_of(entry.value("mode", json()))) == "pin") {
            pin_step(entry, id, ctx);
            continue;
        }
        const bool on_target = triggered_nudges::matches(entry, ctx.app, ctx.window_title);
        if (const long long every = every_of(entry); every > 0) {
            if (on_target && interval > 0) {
                double& acc = every_acc_[id];
                acc += interval;
                const double due = static_cast<double>(every) * 60.0;
                if (acc >= due) {
                    fire(entry, ctx);
                    acc -= due;
                }
            }
            continue;
        }
        if (when_of(entry) == "leave") {
            if (on_target) {
                seen_[id] = true;
            } else if (seen_.count(id) && seen_[id] && gap_passed()) {
                fire(entry, ctx);
            }
            continue;
        }
        if (on_target) {
            matched_now.insert(id);
            if (!matched_.count(id)) {
                fire(entry, ctx);
                if (once_of(entry)) removed.insert(id);
            }
        }
    }
    for (const std::string& id : removed) triggered_nudges::remove(config, id);

    matched_.clear();
    for (const std::string& id : matched_now)
        if (live.count(id) && !removed.count(id)) matched_.insert(id);
    std::erase_if(seen_, [&](const auto& kv) { return !live.count(kv.first) || removed.count(kv.first); });
    for (auto it = pins_.begin(); it != pins_.end();) {
        if (live.count(it->first) && !removed.count(it->first)) {
            ++it;
            continue;
        }
        std::lock_guard lock(it->second->mu);
        it->second->removed = true;
        it = pins_.erase(it);
    }
    std::erase_if(every_acc_, [&](const auto& kv) { return !live.count(kv.first); });
}

void TriggeredNudges::fire(const json& entry, const ForegroundContext& ctx) {
    std::string message = trim(text_of(entry.value("message", json())));
    if (message.empty()) message = FALLBACK_MESSAGE;
    const std::string show_as = triggered_nudges::show_as_of(entry);
    try {
        if (show_as == triggered_nudges::NUDGE) {
            const ReasonFacts facts = reason_facts(host_, ctx);
            NudgeReasonFields f;
            f.app = ctx.app;
            f.window_title = ctx.window_title;
            f.pattern = text_of(entry.value("match", json()));
            f.headline = headline_for(entry);
            f.mission = facts.goal;
            f.seconds_today = facts.seconds_today;
            f.note = REASON_NOTE;
            f.titles_hidden = facts.titles_hidden;
            json reason = nudge_reason(KIND_TRIGGERED, f);
            reason["force"] = true;
            reason["lock"] = triggered_nudges::lock_of(entry);
            host_.sink().show_overlay(message, "warn", reason);
        } else {
            host_.sink().triggered_nudge_fired(message);
        }
    } catch (...) {
        log_caught("triggered nudges: fire");
    }
    log::infof("triggered nudge fired (id=%s when=%s show_as=%s)", text_of(entry.value("id", json())),
               text_of(entry.value("when", json())), show_as);
}

bool TriggeredNudges::title_matches(std::string_view current, std::string_view pinned) {
    const std::string c = lower_trimmed(current), p = lower_trimmed(pinned);
    if (p.empty()) return true;
    return c == p || c.find(p) != std::string::npos || p.find(c) != std::string::npos;
}

void TriggeredNudges::pin_step(const json& entry, const std::string& id, const ForegroundContext& ctx) {
    auto& slot = pins_[id];
    if (!slot) slot = std::make_shared<PinRecord>();
    const std::shared_ptr<PinRecord> rec = slot;

    PinState s;
    {
        std::lock_guard lock(rec->mu);
        s = rec->s;
    }
    if (s.pin_state == "locked") {
        bool alive = true;
        try {
            alive = presence_ ? presence_->window_alive(s.hwnd) : true;
        } catch (...) {
            alive = true;  // a failing test counts as still there
        }
        if (!alive) {
            std::lock_guard lock(rec->mu);
            rec->s.pin_state = "locking";
            rec->s.checks = 0;
            return;
        }
        const bool on_target = ctx.hwnd == s.hwnd && title_matches(ctx.window_title, s.title.value_or(""));
        if (!on_target && gap_passed()) fire(entry, ctx);
        return;
    }
    if (s.pin_state == "failed" || s.vision_inflight) return;
    if (s.checks >= PIN_MAX_CHECKS) {
        {
            std::lock_guard lock(rec->mu);
            rec->s.pin_state = "failed";
        }
        std::string what = trim(text_of(entry.value("description", json())));
        if (what.empty()) what = "that";
        try {
            host_.sink().triggered_nudge_fired("Couldn't spot \"" + what +
                                               "\" to lock onto. Re-arm it while you're on it.");
        } catch (...) {
            log_caught("triggered nudges: lock-on notice");
        }
        return;
    }
    try {
        if (!quiet::background_ai_allowed(host_.stores().config)) return;
    } catch (...) {
        log_caught("triggered nudges: the background gate");  // fails open
    }
    const double t = now();
    if (t - s.last_vision < PIN_CHECK_GAP_SEC) return;
    {
        std::lock_guard lock(rec->mu);
        rec->s.last_vision = t;
        rec->s.checks += 1;
        rec->s.vision_inflight = true;
    }
    std::string description = trim(text_of(entry.value("description", json())));
    if (description.empty()) description = trim(text_of(entry.value("match", json())));
    if (description.empty()) description = "your task";
    spawn_pin_check(id, rec, std::move(description));
}

void TriggeredNudges::spawn_pin_check(const std::string& id, std::shared_ptr<PinRecord> rec,
                                      std::string description) {
    auto work = [id, rec, description = std::move(description), ai = ai_, presence = presence_] {
        std::optional<ForegroundContext> ctx;
        try {
            if (presence) ctx = presence->active_context();
        } catch (...) {
            ctx.reset();
        }
        std::optional<bool> yes;
        try {
            if (ai) yes = ai->screen_matches(description, ctx ? std::optional<json>(ctx->to_json()) : std::nullopt);
        } catch (...) {
            log_caught("pin trigger: screen_matches");  // counts as cannot tell
            yes.reset();
        }
        int chars = -1;
        {
            std::lock_guard lock(rec->mu);
            if (rec->removed) return;
            rec->s.vision_inflight = false;
            if (yes == true && ctx) {
                rec->s.hwnd = ctx->hwnd;
                rec->s.title = ctx->window_title;
                rec->s.pin_state = "locked";
                chars = code_points(ctx->window_title);
            }
        }
        if (chars >= 0) log::infof("pin trigger %s: locked onto a window (%d chars)", id, chars);
    };
    try {
        checks_.spawn(std::move(work));
    } catch (...) {
        log_caught("pin trigger: start a check");
        std::lock_guard lock(rec->mu);
        rec->s.vision_inflight = false;
    }
}

std::optional<PinState> TriggeredNudges::pin(const std::string& id) const {
    auto it = pins_.find(id);
    if (it == pins_.end()) return std::nullopt;
    std::lock_guard lock(it->second->mu);
    return it->second->s;
}

double TriggeredNudges::every_seconds(const std::string& id) const {
    auto it = every_acc_.find(id);
    return it == every_acc_.end() ? 0.0 : it->second;
}

}  // namespace orvane::triggered
