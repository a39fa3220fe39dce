#include "gui/nudges/interventions/interventions.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "data/triggered_nudges.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/enforce_reprieve.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "monitor/quieting.h"
#include "oslayer/os.h"

namespace orvane::gui::interventions {

namespace {

std::string kind_of(const std::exception& e) { return typeid(e).name(); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A count of characters as a person sees them.
int char_count(const QString& s) { return static_cast<int>(s.toStdU32String().size()); }

// A whole number from a record value: a fraction is cut off; anything else
// gives `def`.
long long whole_of(const json& v, long long def) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? static_cast<long long>(d) : def;
    }
    if (v.is_string()) {
        bool ok = false;
        const double d = qs(v.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? static_cast<long long>(d) : def;
    }
    return def;
}

QString cut(const QString& s, int n) { return s.left(n); }

}  // namespace

QString ordinal(int n) {
    const int h = std::abs(n) % 100;
    const char* suffix = "th";
    if (h < 10 || h > 20) {
        switch (std::abs(n) % 10) {
            case 1: suffix = "st"; break;
            case 2: suffix = "nd"; break;
            case 3: suffix = "rd"; break;
            default: break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

QString welcome_back_text(const json& record) {
    const long long mins = record.is_object() && record.contains("idle_minutes")
                               ? whole_of(record["idle_minutes"], 0)
                               : 0;
    QStringList parts;
    QString prev = qs(get_str(record, "prev_app")).trimmed();
    if (prev.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) prev.chop(4);
    if (!prev.isEmpty()) {
        prev[0] = prev[0].toUpper();
        parts << QStringLiteral("you were in ") + prev;
    }
    const QString goal = cut(qs(get_str(record, "main_goal")).trimmed(), 60);
    if (!goal.isEmpty()) parts << QStringLiteral("mission: \u201c") + goal + QStringLiteral("\u201d");
    const QString next = cut(qs(get_str(record, "next_task")).trimmed(), 60);
    if (!next.isEmpty()) parts << QStringLiteral("next up: \u201c") + next + QStringLiteral("\u201d");
    QString text = mins >= 1 ? QStringLiteral("Welcome back (%1m away). ").arg(mins) : QStringLiteral("Welcome back. ");
    text += parts.isEmpty() ? QString::fromLatin1(PICK_UP) : parts.join(QStringLiteral(" \u00b7 "));
    return text;
}

QString away_resumed_text(double minutes) {
    const long long mins = std::isfinite(minutes) ? std::llround(minutes) : 0;
    QString text = QStringLiteral("Welcome back. Everything's running again");
    if (mins >= 1) text += QStringLiteral(" (you were away %1 min)").arg(mins);
    return text + QLatin1Char('.');
}

MonitorOps monitor_ops(MonitorThread* m, std::function<void(double)> set_last_enforce_at) {
    MonitorOps ops;
    if (m) {
        ops.snooze_current_app = [m](int minutes) { m->snooze_current_app(minutes); };
        ops.reset_current_app = [m] { m->reset_current_app(); };
        ops.last_app = [m] { return m->last_app(); };
        ops.kill_app = [m](const std::string& pattern) {
            auto enforcer = m->enforcer_ptr();
            return enforcer ? enforcer->kill_app(pattern) : KillResult{};
        };
        ops.foreground_fullscreen = [] { return MonitorThread::is_foreground_fullscreen(); };
        ops.snooze_wind_down = [m](int minutes) { m->snooze_wind_down(minutes); };
        ops.hold_drift = [m](const std::string& target) { return m->mark_intentional(0, target); };
    }
    ops.still_running = [](const std::string& name) { return process_running(name); };
    ops.in_call = [] { return call_state::is_in_call(); };
    ops.set_last_enforce_at = std::move(set_last_enforce_at);
    return ops;
}

overlay::OverlayWindow* real_nudge_card(controls::UiPorts& ui, overlay::CardInputs inputs) {
    return new overlay::OverlayWindow(ui, std::move(inputs));
}

self_care::SelfCareOverlay* real_self_care(controls::UiPorts& ui, const QString& kind, const QString& message) {
    return new self_care::SelfCareOverlay(ui, kind, message);
}

Interventions::Interventions(controls::UiPorts& ui, Inputs inputs, QObject* parent)
    : QObject(parent), ui_(ui), in_(std::move(inputs)) {
    enforce_timer_ = new QTimer(this);
    enforce_timer_->setSingleShot(true);
    enforce_timer_->setInterval(ENFORCE_COUNTDOWN_MS);
    connect(enforce_timer_, &QTimer::timeout, this, &Interventions::enforce_close);
}

Interventions::~Interventions() = default;

void Interventions::connect_monitor(QObject* m) {
    if (!m) return;
    const auto q = Qt::QueuedConnection;
    // By name, so a stand-in with the same signals connects the same way.
    const std::pair<const char*, const char*> links[] = {
        {SIGNAL(show_overlay(QString, QString, orvane::json)), SLOT(show_overlay(QString, QString, orvane::json))},
        {SIGNAL(enforce_countdown(QString, QString, QString)), SLOT(on_enforce_countdown(QString, QString, QString))},
        {SIGNAL(self_care_toast(QString, QString)), SLOT(on_self_care(QString, QString))},
        {SIGNAL(calm_down_suggestion(QString)), SLOT(on_calm_down_suggestion(QString))},
        {SIGNAL(welcome_back(orvane::json)), SLOT(on_welcome_back(orvane::json))},
        {SIGNAL(away_resumed(double)), SLOT(on_away_resumed(double))},
        {SIGNAL(wind_down_finished(int)), SLOT(on_wind_down_finished(int))},
        {SIGNAL(time_blocks_finished()), SLOT(on_time_blocks_finished())},
        {SIGNAL(churn_detected(int, int)), SLOT(on_churn_detected(int, int))},
        {SIGNAL(browser_extension_offer()), SLOT(on_browser_extension_offer())},
        {SIGNAL(triggered_nudge_fired(QString)), SLOT(on_triggered_nudge(QString))},
        {SIGNAL(confirm_autocomplete(orvane::json)), SLOT(on_confirm_autocomplete(orvane::json))},
    };
    for (const auto& [sig, slot] : links)
        if (!connect(m, sig, this, slot, q)) log::warning("interventions: a monitor signal could not be connected");
}

// ------------------------------------------------------------ shared

bool Interventions::overlays_suppressed() {
    if (!in_.config) return false;
    try {
        if (settings::auto_quiet_in_call.get(*in_.config) && in_.monitor.in_call && in_.monitor.in_call())
            return true;
        if (settings::suppress_when_fullscreen.get(*in_.config) && in_.monitor.foreground_fullscreen &&
            in_.monitor.foreground_fullscreen())
            return true;
    } catch (...) {
        log_caught("interventions: suppression check");
    }
    return false;
}

bool Interventions::card_held() {
    if (overlays_suppressed() || muted(quiet::NUDGES)) return true;
    try {
        return !nudge_cooldown::can_fire(in_.config ? settings::min_seconds_between_nudges.get(*in_.config) : 45.0);
    } catch (...) {
        log_caught("interventions: cooldown check");
        return false;
    }
}

bool Interventions::muted(const char* type) {
    if (!in_.config) return false;
    try {
        return quiet::is_muted(*in_.config, type);
    } catch (...) {
        log_caught("interventions: quiet check");
        return false;
    }
}

bool Interventions::say_wherever(const QString& message, const QString& kind, const QString& position,
                                 const QString& action_label, std::function<void()> action) {
    surfaces::SayOptions o;
    o.kind = kind;
    if (!position.isEmpty()) o.position = position;
    o.action_label = action_label;
    o.action_callback = std::move(action);
    try {
        return ui_.say(in_.window, message, o);
    } catch (const std::exception& e) {
        log::infof("message failed: %s", kind_of(e));
        return false;
    }
}

bool Interventions::capsule(const QString& text, const surfaces::CapsuleOptions& options) {
    try {
        return ui_.capsule(text, options) != nullptr;
    } catch (...) {
        log_caught("interventions: capsule");
        return false;
    }
}

void Interventions::track(const std::string& event) {
    if (!in_.shell.track_usage) return;
    try {
        in_.shell.track_usage(event);
    } catch (...) {
        log_caught("interventions: usage count");
    }
}

void Interventions::play(const QString& sound) {
    if (!in_.shell.play) return;
    try {
        in_.shell.play(sound);
    } catch (...) {
        log_caught("interventions: sound");
    }
}

std::vector<overlay::OverlayWindow*> Interventions::active_overlays() const {
    std::vector<overlay::OverlayWindow*> out;
    for (const auto& c : overlays_)
        if (c) out.push_back(c.data());
    return out;
}

// ------------------------------------------------------------ the card

void Interventions::show_overlay(const QString& message, const QString& severity_in, const json& reason) {
    const int snooze = in_.config ? settings::snooze_minutes.get(*in_.config) : 5;
    const std::string kind = reason.is_object() ? get_str(reason, "kind") : std::string();
    log::infof("show_overlay: severity=%s chars=%d kind=%s", severity_in.toStdString(),
               static_cast<int>(message.size()), kind);
    QString severity = severity_in;
    try {
        if (severity == QLatin1String("encourage") && in_.config &&
            triggered_nudges::default_show_as(*in_.config) == "nudge")
            severity = QStringLiteral("warn");
    } catch (...) {
        log_caught("show_overlay: default display");
    }
    const bool forced = reason.is_object() && reason.contains("force") && reason["force"].is_boolean() &&
                        reason["force"].get<bool>();
    if (!forced) {
        if (overlays_suppressed()) {
            log::info("show_overlay suppressed: a call or a full-screen window holds cards back");
            return;
        }
        if (muted(quiet::NUDGES)) {
            log::info("show_overlay suppressed: nudges muted (DND)");
            return;
        }
        bool cooled = true;
        try {
            cooled = nudge_cooldown::can_fire(in_.config ? settings::min_seconds_between_nudges.get(*in_.config)
                                                         : 45.0);
        } catch (...) {
            log_caught("show_overlay: cooldown check");
            cooled = true;
        }
        if (!cooled) {
            log::info("show_overlay suppressed: within nudge cooldown");
            return;
        }
    }
    long long lock = 0;
    if (reason.is_object() && reason.contains("lock") && !reason["lock"].is_null())
        lock = whole_of(reason["lock"], 0);
    else if (in_.config)
        lock = whole_of(settings::overlay_lock_seconds.get(*in_.config), 0);

    overlay::CardInputs ci;
    ci.message = message;
    ci.severity = severity;
    ci.snooze_minutes = snooze;
    if (in_.ai) ci.read_reply = overlay::engine_reply_reader(in_.ai);
    ci.conversation = in_.conversation;
    ci.profile = in_.profiles;
    ci.missions = in_.missions;
    ci.config = in_.config;
    ci.reason = reason.is_object() ? reason : json();
    ci.lock_seconds = lock;
    ci.hold_drift = in_.monitor.hold_drift;
    ci.apply_changes = in_.shell.apply_ai_changes;
    ci.last_apply_ok = in_.shell.last_ai_apply_ok;
    auto card_slot = std::make_shared<QPointer<overlay::OverlayWindow>>();
    if (in_.shell.open_chat)
        ci.open_chat = [open = in_.shell.open_chat, card_slot] {
            if (*card_slot) open(card_slot->data());
        };

    overlay::OverlayWindow* card = nullptr;
    try {
        if (in_.surfaces.make_card) card = in_.surfaces.make_card(ui_, std::move(ci));
    } catch (const std::exception& e) {
        log::warningf("show_overlay: failed to build overlay: %s", kind_of(e));
        return;
    }
    if (!card) {
        log::warning("show_overlay: failed to build overlay: no card");
        return;
    }
    *card_slot = card;
    overlays_.emplace_back(card);
    const json record = reason.is_object() ? reason : json();
    QPointer<overlay::OverlayWindow> guard(card);
    auto take_out = [this, guard]() {
        const auto it = std::find(overlays_.begin(), overlays_.end(), guard);
        if (it == overlays_.end()) return false;
        overlays_.erase(it);
        return true;
    };
    connect(card, &overlay::OverlayWindow::dismissed, this, [this, take_out, record](const QString& k) {
        if (take_out()) on_dismiss(record, k);
    });
    connect(card, &overlay::OverlayWindow::responded, this,
            [this, take_out](const QString& text, int minutes, const QString& reasoning, bool honors,
                             const QString& scope, const QString& pattern, const QString& rationale) {
                take_out();
                on_response(text, minutes, reasoning, honors, scope, pattern, rationale);
            });
    try {
        card->show();
        card->raise();
        card->activateWindow();
        nudge_cooldown::note_fired();
        if (in_.config && settings::hide_from_screen_capture.get(*in_.config)) {
            if (auto* cp = os::platform().capture_protection)
                cp->set_window_capture_protection(static_cast<std::uint64_t>(card->winId()), true);
            card->hide_dims_from_capture();
        }
    } catch (const std::exception& e) {
        log::warningf("show_overlay: failed to display overlay: %s", kind_of(e));
        take_out();
    }
}

void Interventions::on_dismiss(const json& record, const QString& kind) {
    log::infof("nudge card answered: %s", kind.toStdString());
    if (kind == QLatin1String("snooze")) {
        const int minutes = in_.config ? settings::snooze_minutes.get(*in_.config) : 5;
        if (in_.monitor.snooze_current_app) in_.monitor.snooze_current_app(minutes);
    } else if (kind == QLatin1String("stop")) {
        if (in_.monitor.reset_current_app) in_.monitor.reset_current_app();
    } else if (kind == QLatin1String("block_close_now")) {
        const json cd = record.is_object() && record.contains("block_countdown") ? record["block_countdown"] : json();
        const std::string key = get_str(cd, "key");
        if (key.empty() || !close_now_) return;
        try {
            close_now_(key);
        } catch (const std::exception& e) {
            log::warningf("block close now failed: %s", kind_of(e));
        }
    }
    // "ack", "intent" and "fallback": nothing more.
}

void Interventions::on_response(const QString& text, int snooze_minutes, const QString& reasoning, bool honors_mission,
                                const QString& rule_scope, const QString& rule_pattern,
                                const QString& rule_rationale) {
    try {
        if (snooze_minutes > 0) {
            if (in_.monitor.snooze_current_app) in_.monitor.snooze_current_app(snooze_minutes);
        } else if (in_.monitor.reset_current_app) {
            in_.monitor.reset_current_app();
        }
    } catch (...) {
        log_caught("on_response: snooze or reset");
    }
    learn_rule(text, rule_scope, rule_pattern, rule_rationale);
    if (!in_.missions) return;
    try {
        ActivityEvent ev;
        std::optional<std::string> app;
        if (in_.monitor.last_app) app = in_.monitor.last_app();
        ev.app_name = app && !app->empty() ? *app : "nudge";
        ev.window_title = "nudge_response";
        ev.classification = honors_mission ? "probably_on_task" : "unclear";
        const QString why = reasoning.isEmpty() ? text : reasoning;
        ev.notes = "User reply to nudge: " + why.toStdString() +
                   (snooze_minutes > 0 ? " (snoozed " + std::to_string(snooze_minutes) + "m)" : " (acknowledged)");
        in_.missions->log_event(ev);
    } catch (const std::exception& e) {
        log::infof("on_response activity-log failed: %s", kind_of(e));
    }
}

void Interventions::learn_rule(const QString& text, const QString& scope_in, const QString& pattern_in,
                               const QString& rationale) {
    QString scope = scope_in.trimmed().toLower();
    if (scope.isEmpty()) scope = QStringLiteral("none");
    const QString pattern = pattern_in.trimmed().toLower();
    if (scope != QLatin1String("today") && scope != QLatin1String("permanent")) return;
    if (pattern.isEmpty()) return;
    if (char_count(pattern) < MIN_PATTERN_CHARS) {
        log::info("on_response rule skipped: pattern shorter than 3 characters");
        return;
    }
    std::optional<json> today;
    try {
        if (in_.missions)
            today = in_.missions->add_today_allowlist(pattern.toStdString(), text.toStdString(),
                                                      rationale.toStdString());
    } catch (const std::exception& e) {
        log::infof("on_response rule-persist failed: %s", kind_of(e));
        today.reset();
    }
    const QString why = rationale.isEmpty() && today ? qs(get_str(*today, "rationale")) : rationale;
    if (scope == QLatin1String("today")) {
        if (!today || !in_.learned) return;
        try {
            in_.learned->on_rule_learned(scope_in, pattern_in, why);
        } catch (const std::exception& e) {
            log::infof("on_rule_learned dispatch failed: %s", kind_of(e));
        }
        return;
    }
    // A model's reading never writes a permanent entry by itself: today's
    // entry stands, and only the person's click makes it permanent.
    if (!in_.profiles) return;
    surfaces::CapsuleOptions o;
    o.accent = QStringLiteral("#3DDC97");
    o.duration_ms = 15000;
    o.action_label = QString::fromLatin1(ALWAYS_ALLOW);
    ai::ProfileStore* profiles = in_.profiles;
    learned_rules::LearnedRules* learned = in_.learned;
    const std::string source = text.toStdString();
    o.on_action = [profiles, learned, pattern, source, why, scope_in, pattern_in] {
        std::optional<json> stored;
        try {
            stored = profiles->add_permanent_allowlist(pattern.toStdString(), source, why.toStdString());
        } catch (const std::exception& e) {
            log::infof("on_response rule-persist failed: %s", kind_of(e));
        }
        if (!stored || !learned) return;
        const QString r = why.isEmpty() ? qs(get_str(*stored, "rationale")) : why;
        learned->on_rule_learned(QStringLiteral("permanent"), pattern_in, r);
    };
    QString message;
    if (today) {
        message = learned_rules::learned_message(QStringLiteral("today"), pattern_in);
        o.secondary_label = QString::fromLatin1(learned_rules::UNDO_LABEL);
        o.on_secondary = [learned, pattern_in] {
            if (learned) learned->undo(QStringLiteral("today"), pattern_in);
        };
        if (learned && learned->services().refresh_today) learned->services().refresh_today();
    } else {
        message = QString::fromUtf8(ASK_ALWAYS).arg(learned_rules::display_form(pattern_in.trimmed()));
    }
    capsule(message, o);
}

// --------------------------------------------------- auto-enforce

void Interventions::on_enforce_countdown(const QString& app, const QString& pattern, const QString&) {
    start_enforce(app, pattern, false);
}

bool Interventions::preview_enforce_countdown(const QString& app, const QString& pattern, const QString&) {
    return start_enforce(app, pattern, true);
}

bool Interventions::start_enforce(const QString& app, const QString& pattern, bool dry_run) {
    if (enforce_pending_) return false;
    enforce_pending_ = true;
    enforce_resolved_ = false;
    enforce_dry_run_ = dry_run;
    enforce_app_ = app;
    enforce_pattern_ = pattern;
    enforce_task_.clear();
    std::string spent;
    bool reprieve_known = true;
    try {
        if (in_.missions)
            if (const auto day = in_.missions->today_mission())
                enforce_task_ = qs(reprieve::active_task_id(day->to_json()));
        spent = in_.config ? reprieve::spent_reason(*in_.config, app.toStdString(), enforce_task_.toStdString())
                           : std::string("never");
    } catch (...) {
        log_caught("auto-enforce: reprieve check");
        reprieve_known = false;
    }
    QString text = QString::fromLatin1(ENFORCE_TEXT).arg(app);
    if (reprieve_known) text += qs(reprieve::spent_line(spent));
    surfaces::CapsuleOptions o;
    o.accent = QString::fromLatin1(ENFORCE_ACCENT);
    o.duration_ms = ENFORCE_COUNTDOWN_MS;
    if (reprieve_known && spent.empty()) {
        o.action_label = QString::fromLatin1(GIVE_ME_2);
        o.on_action = [this] { enforce_reprieve(); };
        o.secondary_label = QString::fromLatin1(CLOSE_IT_NOW);
        o.on_secondary = [this] { enforce_close(); };
    } else {
        o.action_label = QString::fromLatin1(CLOSE_IT_NOW);
        o.on_action = [this] { enforce_close(); };
    }
    capsule(text, o);
    enforce_timer_->start();
    if (!dry_run) track("auto_enforce_countdown");
    return true;
}

void Interventions::enforce_close() {
    if (enforce_resolved_) return;
    enforce_resolved_ = true;
    enforce_pending_ = false;
    if (enforce_dry_run_) {
        log::infof("dev simulation: the auto-enforce countdown for %s ran out, nothing was closed",
                   enforce_app_.toStdString());
        return;
    }
    const std::string target = (enforce_pattern_.isEmpty() ? enforce_app_ : enforce_pattern_).toStdString();
    try {
        KillResult r;
        if (in_.monitor.kill_app) r = in_.monitor.kill_app(target);
        // A close that did not happen is not told as done.
        const bool running = r.closed == 0 && (!in_.monitor.still_running || in_.monitor.still_running(target));
        if (running) {
            log::infof("auto-enforce: could not close %s (%d refused)", enforce_app_.toStdString(), r.refused);
            surfaces::CapsuleOptions o;
            o.accent = QString::fromLatin1(FAILED_CLOSE_ACCENT);
            capsule(QString::fromLatin1(STILL_RUNNING).arg(enforce_app_), o);
            return;
        }
        log::infof("auto-enforce: closed %s", enforce_app_.toStdString());
        say_wherever(QString::fromLatin1(CLOSED_BACK).arg(enforce_app_), QStringLiteral("warning"));
        track("auto_enforce_killed");
    } catch (const std::exception& e) {
        log::warningf("auto-enforce kill failed: %s", kind_of(e));
    }
}

void Interventions::enforce_reprieve() {
    if (enforce_resolved_) return;
    enforce_resolved_ = true;
    enforce_pending_ = false;
    try {
        if (in_.config) reprieve::record(*in_.config, enforce_app_.toStdString(), enforce_task_.toStdString());
        // A preview held back no real countdown, so the monitor's spacing stays.
        if (!enforce_dry_run_ && in_.monitor.set_last_enforce_at)
            in_.monitor.set_last_enforce_at(orvane::now() - AUTO_ENFORCE_GAP_S + reprieve::REPRIEVE_SECONDS);
    } catch (...) {
        log_caught("auto-enforce: reprieve");
    }
    log::infof("auto-enforce: user bought 2 minutes on %s", enforce_app_.toStdString());
}

// ------------------------------------------------------ self-care

void Interventions::on_self_care(const QString& kind, const QString& message) {
    if (overlays_suppressed() || muted(quiet::SELF_CARE)) return;
    const QString style = in_.config ? qs(settings::self_care_style.get(*in_.config)).trimmed().toLower()
                                     : QStringLiteral("overlay");
    bool shown = false;
    if (style != QLatin1String("toast")) {
        if (self_care_ && self_care_->isVisible()) {
            shown = true;
        } else {
            try {
                self_care::SelfCareOverlay* card =
                    in_.surfaces.make_self_care ? in_.surfaces.make_self_care(ui_, kind, message) : nullptr;
                if (card) {
                    connect(card, &self_care::SelfCareOverlay::done, this, [this] { record_self_care_break(); });
                    connect(card, &self_care::SelfCareOverlay::snoozed, this, [this, kind, message] {
                        auto* t = new QTimer(this);
                        t->setObjectName(QStringLiteral("selfCareSnooze"));
                        t->setSingleShot(true);
                        t->setInterval(SELF_CARE_SNOOZE_MS);
                        connect(t, &QTimer::timeout, this, [this, t, kind, message] {
                            t->deleteLater();
                            on_self_care(kind, message);
                        });
                        t->start();
                    });
                    QPointer<self_care::SelfCareOverlay> guard(card);
                    connect(card, &self_care::SelfCareOverlay::closed, this, [this, guard] {
                        if (self_care_ == guard) self_care_ = nullptr;
                    });
                    self_care_ = card;
                    card->show_overlay();
                    shown = true;
                }
            } catch (const std::exception& e) {
                log::infof("self-care overlay failed: %s", kind_of(e));
                shown = false;
            }
        }
    }
    if (!shown) say_wherever(message, QStringLiteral("info"), QStringLiteral("top"));
    play(QStringLiteral("subtle_chime"));
}

int Interventions::record_self_care_break() {
    int count = 1;
    try {
        if (!in_.config) throw std::runtime_error("no configuration");
        const QString today = local_now().date().toString(Qt::ISODate);
        json tally = settings::self_care_breaks.get(*in_.config);
        if (!tally.is_object() || get_str(tally, "date") != today.toStdString())
            tally = json{{"date", today.toStdString()}, {"count", 0}};
        count = static_cast<int>(whole_of(tally.value("count", json(0)), 0)) + 1;
        tally["count"] = count;
        settings::self_care_breaks.set(*in_.config, tally);
    } catch (const std::exception& e) {
        log::infof("self-care break tally failed: %s", kind_of(e));
        count = 1;
    }
    say_wherever(QString::fromLatin1(BREAK_SAID).arg(ordinal(count)), QStringLiteral("success"),
                 QStringLiteral("top"));
    if (in_.shell.set_breaks_today) {
        try {
            in_.shell.set_breaks_today(count);
        } catch (...) {
            log_caught("self-care: breaks on the Today page");
        }
    }
    return count;
}

// --------------------------------------------------- small notices

void Interventions::on_calm_down_suggestion(const QString& message) {
    if (muted(quiet::PROACTIVE)) return;
    say_wherever(message, QStringLiteral("info"), QStringLiteral("top"), QString::fromLatin1(TAKE_A_BREATH),
                 [open = in_.shell.open_calm_down_dialog] {
                     if (open) open();
                 });
    play(QStringLiteral("subtle_chime"));
}

void Interventions::on_welcome_back(const json& record) {
    if (muted(quiet::PROACTIVE)) return;
    try {
        surfaces::CapsuleOptions o;
        o.duration_ms = 12000;
        o.action_label = QString::fromLatin1(OPEN_TODAY);
        o.on_action = [open = in_.shell.open_today] {
            if (open) open();
        };
        capsule(welcome_back_text(record), o);
    } catch (const std::exception& e) {
        log::infof("welcome-back capsule failed: %s", kind_of(e));
    }
}

void Interventions::on_away_resumed(double minutes) {
    surfaces::CapsuleOptions o;
    o.duration_ms = 8000;
    capsule(away_resumed_text(minutes), o);
}

void Interventions::on_wind_down_finished(int snoozes_left) {
    surfaces::CapsuleOptions o;
    o.duration_ms = 30000;
    o.action_label = QString::fromLatin1(WRAP_UP);
    o.on_action = [shell = in_.shell] {
        try {
            if (shell.open_today) shell.open_today();
            if (shell.wrap_up_the_day) shell.wrap_up_the_day();
        } catch (const std::exception& e) {
            log::infof("wind-down wrap-up open failed: %s", kind_of(e));
        }
    };
    if (snoozes_left > 0) {
        o.secondary_label = QStringLiteral("+15 min (%1 left)").arg(snoozes_left);
        o.on_secondary = [snooze = in_.monitor.snooze_wind_down] {
            try {
                if (snooze) snooze(15);
            } catch (const std::exception& e) {
                log::infof("wind-down snooze failed: %s", kind_of(e));
            }
        };
    }
    capsule(QString::fromLatin1(WIND_DOWN_TEXT), o);
}

void Interventions::on_time_blocks_finished() {
    surfaces::CapsuleOptions o;
    o.duration_ms = 20000;
    o.action_label = QString::fromLatin1(WRAP_UP);
    o.on_action = [shell = in_.shell] {
        try {
            if (shell.open_today) shell.open_today();
            if (shell.wrap_up_the_day) shell.wrap_up_the_day();
        } catch (const std::exception& e) {
            log::infof("time-blocks wrap-up open failed: %s", kind_of(e));
        }
    };
    capsule(QString::fromLatin1(TIME_BLOCKS_TEXT), o);
}

void Interventions::on_churn_detected(int apps, int minutes) {
    surfaces::CapsuleOptions o;
    o.duration_ms = 15000;
    o.action_label = QString::fromLatin1(START_SPRINT);
    o.on_action = [apply = in_.shell.apply_ai_changes] {
        try {
            if (apply)
                apply(json::array({json{{"action", "start_cowork"}, {"intent", "lock in on one thing"}, {"minutes", 15}}}));
        } catch (const std::exception& e) {
            log::infof("churn sprint start failed: %s", kind_of(e));
        }
    };
    o.secondary_label = QString::fromLatin1(TURN_OFF);
    o.on_secondary = [this] {
        try {
            if (in_.config) settings::churn_detection_enabled.set(*in_.config, false);
            surfaces::CapsuleOptions off;
            off.duration_ms = 6000;
            capsule(QString::fromLatin1(CHURN_OFF_TEXT), off);
        } catch (const std::exception& e) {
            log::infof("churn turn-off failed: %s", kind_of(e));
        }
    };
    capsule(QString::fromLatin1(CHURN_TEXT).arg(apps).arg(minutes), o);
}

void Interventions::on_browser_extension_offer(bool force) {
    const ShellHooks& sh = in_.shell;
    if (!force) {
        if (muted(quiet::PROACTIVE)) return;
        try {
            if (in_.config && settings::away_active.get(*in_.config)) return;
            if (!sh.may_offer_extension || !sh.may_offer_extension()) return;
        } catch (...) {
            log_caught("extension offer: may offer");
            return;
        }
    }
    surfaces::CapsuleOptions o;
    o.duration_ms = 16000;
    o.action_label = sh.offer_action;
    o.on_action = [open = sh.open_get_extension] {
        try {
            if (open) open();
        } catch (const std::exception& e) {
            log::warningf("could not open the extension picker: %s", kind_of(e));
        }
    };
    o.secondary_label = sh.offer_dismiss;
    o.on_secondary = [this] {
        try {
            if (in_.shell.dismiss_extension_offer) in_.shell.dismiss_extension_offer();
        } catch (...) {
            log_caught("extension offer: dismiss");
        }
        say_wherever(in_.shell.offer_dismissed_toast, QStringLiteral("info"), QStringLiteral("top"));
    };
    if (sh.offer_text.isEmpty() || !capsule(sh.offer_text, o)) {
        log::info("the extension offer could not be drawn");
        return;
    }
    if (force) return;
    try {
        if (sh.mark_extension_offered) sh.mark_extension_offered();
    } catch (...) {
        log_caught("extension offer: mark offered");
    }
    log::info("the browser extension was offered, once and only once");
}

void Interventions::on_triggered_nudge(const QString& message) {
    try {
        const QString text = message.trimmed();
        surfaces::CapsuleOptions o;
        o.duration_ms = 12000;
        capsule(text.isEmpty() ? QString::fromLatin1(TRIGGERED_FALLBACK) : text, o);
        nudge_cooldown::note_fired();
    } catch (const std::exception& e) {
        log::infof("triggered-nudge capsule failed: %s", kind_of(e));
    }
}

// ---------------------------------------------------- auto-complete

void Interventions::on_confirm_autocomplete(const json& candidates, int retry) {
    bool card_up = false;
    for (auto* c : active_overlays())
        if (c->isVisible()) card_up = true;
    if (card_up) {
        if (retry < AUTOCOMPLETE_MAX_RETRIES) {
            auto* t = new QTimer(this);
            t->setObjectName(QStringLiteral("autocompleteRetry"));
            t->setSingleShot(true);
            t->setInterval(AUTOCOMPLETE_RETRY_MS);
            connect(t, &QTimer::timeout, this, [this, t, candidates, retry] {
                t->deleteLater();
                on_confirm_autocomplete(candidates, retry + 1);
            });
            t->start();
        }
        return;
    }
    if (!candidates.is_array() || !in_.shell.ask_autocomplete) return;
    for (const json& c : candidates) {
        try {
            const json& raw = c.is_object() && c.contains("task_id") ? c["task_id"] : json();
            const QString id = raw.is_string() ? qs(raw.get<std::string>())
                               : raw.is_number() ? qs(raw.dump())
                                                 : QString();
            QString title = qs(get_str(c, "title")).trimmed();
            if (title.isEmpty()) title = QStringLiteral("(untitled)");
            if (id.isEmpty()) continue;
            in_.shell.ask_autocomplete(id, title, [this, id] { ac_complete(id); }, [this, id] { ac_opt_out(id); });
        } catch (const std::exception& e) {
            log::infof("auto-complete confirm prompt failed: %s", kind_of(e));
        }
    }
}

// Both answers change the stored day in place: the monitor writes to the
// same record meanwhile, and a copy written back would undo its changes.
void Interventions::ac_complete(const QString& task_id) {
    if (!in_.missions) return;
    try {
        const std::string id = task_id.toStdString();
        std::string title;
        bool changed = false;
        in_.missions->update(today_str(), [&](DailyMission& day) {
            for (Task& t : day.tasks) {
                if (t.id != id || t.status == "completed") continue;
                t.status = "completed";
                title = t.title;
                changed = true;
                break;
            }
        });
        if (!changed) return;
        in_.missions->increment({{"tasks_completed", 1}});
        ActivityEvent ev;
        ev.classification = "on_task";
        ev.confidence = 0.9;
        ev.notes = "Completed (confirmed): " + title;
        in_.missions->log_event(ev);
        log::infof("Auto-complete confirmed: %s", id);
        surfaces::CapsuleOptions o;
        o.duration_ms = 3500;
        capsule(QString::fromUtf8(MARKED_DONE).arg(qs(title)), o);
    } catch (const std::exception& e) {
        log::infof("auto-complete confirm apply failed: %s", kind_of(e));
    }
}

void Interventions::ac_opt_out(const QString& task_id) {
    if (!in_.missions) return;
    try {
        const std::string id = task_id.toStdString();
        bool changed = false;
        in_.missions->update(today_str(), [&](DailyMission& day) {
            for (Task& t : day.tasks) {
                if (t.id != id) continue;
                t.no_auto_complete = true;
                changed = true;
                break;
            }
        });
        if (!changed) return;
        log::infof("Auto-complete opt-out: %s", id);
        surfaces::CapsuleOptions o;
        o.duration_ms = 3500;
        capsule(QString::fromLatin1(OPTED_OUT), o);
    } catch (const std::exception& e) {
        log::infof("auto-complete opt-out failed: %s", kind_of(e));
    }
}

}  // namespace orvane::gui::interventions
