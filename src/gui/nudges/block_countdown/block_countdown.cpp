#include "gui/nudges/block_countdown/block_countdown.h"

#include <QDateTime>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "monitor/block_categories.h"
#include "monitor/immersion.h"
#include "monitor/monitor_thread.h"
#include "monitor/nudge_reason.h"
#include "monitor/steps/drift.h"

namespace orvane::gui::block_countdown {

namespace bm = block_modes;

namespace {

std::string kind_of(const std::exception& e) { return typeid(e).name(); }

std::string whole(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

std::vector<std::string> lowered(const std::vector<std::string>& v) {
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& s : v) out.push_back(lower(s));
    return out;
}

json row_json(const bm::Row& row) { return json::array({row.first, row.second}); }

}  // namespace

MonitorView monitor_view(MonitorThread* m) {
    MonitorView v;
    if (!m) return v;
    v.paused_or_suppressed = [m] { return m->paused() || m->suppressed(); };
    v.last_context = [m] { return m->last_context(); };
    v.idle_seconds = [m] { return m->last_idle_seconds(); };
    v.state = [m] { return m->state(); };
    v.update_state = [m](const std::function<void(MonitorAppState&)>& fn) { m->update_state(fn); };
    v.active_rules = [m] { return m->scheduler().get_active_rules(); };
    return v;
}

BlockCountdownDriver::BlockCountdownDriver(std::shared_ptr<bm::BlockController> ctl, ConfigManager& config,
                                           controls::UiPorts& ui, MonitorView monitor, DriverParts parts,
                                           MissionStore* missions, QObject* parent)
    : QObject(parent),
      ctl_(ctl ? std::move(ctl) : std::make_shared<bm::BlockController>()),
      config_(config),
      ui_(ui),
      monitor_(std::move(monitor)),
      parts_(std::move(parts)),
      missions_(missions) {
    wiring::note("MonitorView", monitor_);
    timer_ = new QTimer(this);
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, &BlockCountdownDriver::tick);
}

void BlockCountdownDriver::capsule(const QString& text, const QString& accent, int ms) {
    surfaces::CapsuleOptions o;
    if (!accent.isEmpty()) o.accent = accent;
    o.duration_ms = ms;
    ui_.capsule(text, o);
}

void BlockCountdownDriver::start() { timer_->start(); }
void BlockCountdownDriver::stop() { timer_->stop(); }

void BlockCountdownDriver::on_countdown(const QString&) { tick(); }

bool BlockCountdownDriver::monitoring_active() {
    try {
        if (monitor_.paused_or_suppressed && monitor_.paused_or_suppressed()) return false;
        if (settings::monitoring_paused.get(config_)) return false;
        if (settings::pause_until.get(config_) > orvane::now()) return false;
        if (settings::away_active.get(config_)) return false;
        return true;
    } catch (...) {
        log_caught("block countdown: pause state");
        return false;
    }
}

bool BlockCountdownDriver::in_play(const bm::Countdown& cd) {
    try {
        if (!monitor_.last_context) return false;
        ForegroundContext ctx = monitor_.last_context();
        if (ctx.app.empty()) return false;
        const std::string front = rules::base_form(ctx.app);
        const bool same = cd.is_site ? front == rules::base_form(cd.app)
                                     : (bm::same_target(ctx.app, cd.target) || front == rules::base_form(cd.app));
        if (!same) return false;
        ctx.idle_seconds = settings::idle_tracking_enabled.get(config_) && monitor_.idle_seconds
                               ? monitor_.idle_seconds()
                               : 0.0;
        return immersion::is_immersive(config_, ctx) && !immersion::is_at_break(config_, ctx);
    } catch (...) {
        log_caught("block countdown: in play");
        return false;
    }
}

bool BlockCountdownDriver::rule_ok(const bm::Countdown& cd) {
    const std::string app = lower(cd.app);
    if (cd.kind == "blocked_app") {
        const rules::ActiveRules active = monitor_.active_rules ? monitor_.active_rules() : rules::ActiveRules{};
        std::vector<std::string> list = lowered(active.apps_blocked);
        try {
            for (const auto& a : block_categories::apps_for(rules::active_blocked_categories(config_)))
                list.push_back(lower(a));
        } catch (...) {
            log_caught("block countdown: blocked categories");
        }
        return rules::active_blocked_match(config_, app, list).has_value();
    }
    if (cd.kind == "time_limit") {
        const rules::ActiveRules active = monitor_.active_rules ? monitor_.active_rules() : rules::ActiveRules{};
        if (!rules::active_moderated_match(config_, app, lowered(active.apps_moderated))) return false;
        const bm::TimeLimits limits = rules::limits_for(config_, cd.target);
        if (cd.limit_min > 0 && limits.hard > cd.limit_min) {
            // The limit was raised while the warning was up: the close
            // stands only when today's time has reached the new one.
            double spent = 0;
            if (monitor_.state) {
                const MonitorAppState s = monitor_.state();
                if (auto it = s.app_timers.find(app); it != s.app_timers.end()) spent = it->second;
            }
            return spent >= limits.hard * 60.0;
        }
        return true;
    }
    if (cd.kind == "mission_block") {
        if (!missions_) return false;
        const auto day = missions_->today_mission();
        if (!day) return false;
        return !drift::mission_is_done(day) && !drift::is_done_for_day(config_);
    }
    return false;
}

void BlockCountdownDriver::tick() {
    bm::BlockSettings s;
    std::vector<bm::CountdownEvent> events;
    try {
        s = bm::settings_from_config(config_);
        bm::AdvanceFacts facts;
        facts.active = monitoring_active();
        if (s.wait_for_break) facts.in_play = [this](const bm::Countdown& cd) { return in_play(cd); };
        facts.alive = [](const bm::Countdown& cd) { return process_running(cd.is_site ? cd.app : cd.target); };
        facts.rule_ok = [this](const bm::Countdown& cd) { return rule_ok(cd); };
        events = ctl_->advance(s, facts, orvane::now());
    } catch (const std::exception& e) {
        log::warningf("block countdown tick failed: %s", kind_of(e));
        return;
    }
    for (const bm::CountdownEvent& ev : events) {
        const bm::Countdown& cd = ev.countdown;
        try {
            if (ev.event == "warn") {
                warn(cd);
            } else if (ev.event == "remind") {
                const double left = cd.seconds_left(orvane::now());
                capsule(QString::fromStdString(bm::reminder_message(cd, left)),
                               QString::fromLatin1(REMINDER_ACCENT), REMINDER_MS);
                log::infof("block reminder for %s: %ss left", cd.label, whole(left));
            } else if (ev.event == "wait") {
                log::infof("countdown for %s ran out mid game; waiting up to %s min for a pause", cd.label,
                           std::to_string(bm::ZERO_WAIT_MAX_MIN));
            } else if (ev.event == "close") {
                close(cd, false);
            } else if (ev.event == "cancel") {
                log::infof("block countdown for %s called off (%s)", cd.label,
                           cd.cancel_reason.empty() ? std::string("cancelled") : cd.cancel_reason);
            }
        } catch (const std::exception& e) {
            log::warningf("block countdown %s for %s failed: %s", ev.event, cd.label, kind_of(e));
        }
    }
}

json BlockCountdownDriver::base_record(const bm::Countdown& cd) const {
    json rec;
    if (cd.reason.is_object() && !cd.reason.empty()) {
        rec = cd.reason;
    } else {
        NudgeReasonFields f;
        f.app = cd.app;
        f.pattern = cd.target;
        f.headline = cd.label + " is on your blocked list.";
        f.allow = false;
        f.state = "blocked_activity";
        rec = nudge_reason("blocked_app", f);
    }
    if (cd.dry_run) rec["preview"] = true;
    rec["allow"] = false;
    return rec;
}

void BlockCountdownDriver::warn(const bm::Countdown& cd) {
    const QString clock = local_from_epoch(cd.deadline).toString(QStringLiteral("h:mm AP"));
    json rec = base_record(cd);
    const bm::Row row = bm::warning_row(cd, clock.toStdString());
    rec["detail"] = row.second;
    rec["block_row"] = row_json(row);
    rec["force"] = true;
    rec["block_countdown"] = json{{"key", cd.key}, {"phase", "warning"}, {"is_site", cd.is_site}};
    log::infof("block warning shown for %s: %ss on the clock", cd.label, whole(cd.warning_s));
    if (parts_.show_card)
        parts_.show_card(QString::fromStdString(bm::warning_message(cd)), QStringLiteral("warn"), rec);
}

void BlockCountdownDriver::bookkeeping(const bm::Countdown& cd) {
    if (!monitor_.update_state) return;
    const std::string app = lower(cd.app);
    try {
        if (cd.kind == "time_limit") {
            monitor_.update_state([&](MonitorAppState& s) {
                s.app_timers[app] = 0;
                s.snooze_extra[app] = 0;
                s.warned_apps.erase(app);
            });
        } else if (cd.kind == "blocked_app") {
            monitor_.update_state([&](MonitorAppState& s) {
                s.app_timers[app] = 0;
                s.hard_blocked_apps.insert(cd.target);
            });
        }
    } catch (...) {
        log_caught("block countdown: bookkeeping");
    }
}

void BlockCountdownDriver::close(const bm::Countdown& cd, bool by_user) {
    if (cd.dry_run) {
        log::infof("dev simulation: the countdown for %s ran out, nothing was closed", cd.label);
    } else if (cd.is_site) {
        log::infof("site block countdown in %s ran out; the block is up", cd.app);
    } else {
        KillResult r;
        bool failed = false;
        try {
            if (parts_.kill) r = parts_.kill(cd.target);
        } catch (const std::exception& e) {
            log::warningf("closing %s after its countdown failed: %s", cd.label, kind_of(e));
            failed = true;
        }
        // A close that did not happen is never told as done.
        if ((failed || r.closed == 0) && process_running(cd.target)) {
            log::warningf("%s is still running after its countdown (%s refused)", cd.label, std::to_string(r.refused));
            capsule(QString::fromLatin1(STILL_RUNNING).arg(QString::fromStdString(cd.label)),
                           QString::fromLatin1(REMINDER_ACCENT), REMINDER_MS);
            return;
        }
        log::infof("closed %s after its countdown", cd.label);
        bookkeeping(cd);
    }
    if (by_user && !cd.is_site) {
        capsule(QString::fromStdString(bm::closed_by_user_message(cd)), QString(), CLOSED_BY_USER_MS);
        return;
    }
    json rec = base_record(cd);
    const bm::Row row = bm::closed_row(cd);
    rec["detail"] = row.second;
    rec["block_row"] = row_json(row);
    rec.erase("block_countdown");
    rec.erase("force");
    const std::string message = by_user ? bm::closed_by_user_message(cd) : bm::closed_message(cd);
    if (parts_.show_card) parts_.show_card(QString::fromStdString(message), QStringLiteral("block"), rec);
}

bool BlockCountdownDriver::close_now(const std::string& key) {
    const auto cd = ctl_->close_now(key, orvane::now());
    if (!cd) return false;
    log::infof("user asked to close %s now", cd->label);
    close(*cd, true);
    return true;
}

bm::Countdown BlockCountdownDriver::simulate_warning(double seconds, const QString& label) {
    bm::Countdown cd = ctl_->start_simulation(label.toStdString(), seconds, 0, {}, orvane::now());
    tick();
    return cd;
}

bm::Countdown BlockCountdownDriver::simulate_held_warning(double play_seconds, double seconds, const QString& label) {
    bm::Countdown cd = ctl_->start_simulation(label.toStdString(), seconds, play_seconds, {}, orvane::now());
    capsule(QString::fromLatin1(HELD_SIMULATION).arg(static_cast<long long>(play_seconds)), QString(),
                   static_cast<int>(play_seconds * 1000));
    tick();
    return cd;
}

}  // namespace orvane::gui::block_countdown
