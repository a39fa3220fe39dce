#include "gui/companion_chat/cowork_flow/cowork_flow.h"

#include <algorithm>
#include <cmath>

#include "ai/conversation_store.h"
#include "ai/day_lines.h"
#include "ai/ai_engine.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/sync_clock.h"
#include "core/text.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/timers.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_flow/line_worker.h"
#include "gui/window_api/page_host.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/theme/tokens.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::cowork_flow {

namespace {

constexpr char kFlowName[] = "coworkFlow";

// A stored whole number where 0, a missing or an unreadable value means
// the default.
int stored_or(const ConfigManager* config, const settings::Entry& entry, int fallback) {
    if (!config) return fallback;
    try {
        const json v = config->get({entry.section(), entry.key()}, json());
        if (!v.is_number()) return fallback;
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < 1) return fallback;
        return static_cast<int>(std::min(d, 100000.0));
    } catch (...) {
        return fallback;
    }
}

// Whether the result of a worker still belongs to the session running now.
bool still_running(const std::optional<CoworkSession>& now, const std::string& id) { return now && now->id == id; }

// How much earlier than its session a mirror may say it started and still
// be that session's own (the sync offset can move a little in between).
constexpr double kEarlierMirrorSlackS = 60.0;

}  // namespace

NewTimer mirror_of(const CoworkSession& session, double sync_offset) {
    NewTimer t;
    t.preset = "cowork";
    t.mode = "countdown";
    const std::string intent = trim(session.intent);
    t.label = intent.empty() ? std::string(kMirrorLabel) : intent;
    t.length_sec = std::max(0LL, session.duration_minutes * 60);
    t.device = "desktop";
    t.started_at = session.started_at > 0 ? session.started_at + sync_offset : 0.0;
    return t;
}

QString timer_done_message(const json& timer) {
    std::string label = trim(get_str(timer, "label"));
    if (get_str(timer, "preset") == "cowork")
        label = label.empty() ? std::string(kMirrorLabel) : std::string(kMirrorLabel) + ": " + label;
    else if (label.empty())
        label = "Timer";
    // Halves go to the even neighbour: 150 s reads as 2 minutes, as 90 s does.
    const double length = get_num(timer, "length_sec");
    const double minutes = std::isfinite(length) ? std::nearbyint(length / 60.0) : 0.0;
    QString text = QString::fromStdString(label) + QStringLiteral(" is done.");
    if (minutes > 0) text += QStringLiteral(" ") + QString::fromStdString(minutes_label(minutes)) + QStringLiteral(".");
    return text;
}

FlowSeams monitor_reads(dashboard::PageHost& window) {
    const dashboard::HostPtr w(&window);
    FlowSeams s;
    s.lines = [w]() -> std::shared_ptr<ai::DayLines> {
        MonitorThread* m = w ? w->monitor() : nullptr;
        return m ? ai::day_lines_of(std::dynamic_pointer_cast<ai::AIEngine>(m->ai_ptr())) : nullptr;
    };
    s.current_app = [w]() -> std::string {
        if (!w || !w->monitor()) return {};
        return monitor::window_monitor_of(w->monitor())->last_app().value_or(std::string());
    };
    return s;
}

CoworkFlow::CoworkFlow(dashboard::PageHost& window, FlowSeams seams)
    : QObject(&window.widget()), ui_(window.ui()), window_(&window), seams_(std::move(seams)) {
    wiring::note("FlowSeams", seams_);
    setObjectName(QString::fromLatin1(kFlowName));
    static const int id = qRegisterMetaType<orvane::json>();
    (void)id;
}

CoworkFlow::~CoworkFlow() = default;

chat::ChatWidget* CoworkFlow::chat() const {
    return window_ ? qobject_cast<chat::ChatWidget*>(window_->chat_widget()) : nullptr;
}
CoworkStore* CoworkFlow::store() const { return window_ ? window_->stores().cowork_store : nullptr; }
TimerStore* CoworkFlow::timers() const { return window_ ? window_->stores().timer_store : nullptr; }

std::optional<CoworkSession> CoworkFlow::active() const {
    CoworkStore* s = store();
    if (!s) return std::nullopt;
    try {
        return s->active();
    } catch (...) {
        log_caught("co-working: read the running session");
        return std::nullopt;
    }
}

void CoworkFlow::post(const std::string& text) {
    ai::ConversationStore* conversation = window_ ? window_->stores().conversation : nullptr;
    if (!conversation || text.empty()) return;
    try {
        conversation->add("assistant", text);
    } catch (...) {
        log_caught("co-working: post a line");
    }
}

void CoworkFlow::off_main(const char* name, std::function<std::string()> job,
                          std::function<void(const std::string&)> back) {
    if (window_) line_off_main(*window_, this, name, std::move(job), std::move(back));
}

bool CoworkFlow::background_ai_ok() const {
    ConfigManager* config = window_ ? window_->config() : nullptr;
    if (!config) return true;
    try {
        return quiet::background_ai_allowed(*config);
    } catch (...) {
        return true;
    }
}

void CoworkFlow::tell_sync() {
    if (window_) window_->on_timer_changed_locally();
}

// ------------------------------------------------------------ start path

void CoworkFlow::open_cowork_dialog() {
    CoworkStore* sessions = store();
    if (!sessions || !window_) return;
    std::optional<CoworkSession> running = active();
    // A session past its target ends here, as completed, before anything new.
    if (running && running->duration_minutes * 60 > 0 &&
        running->elapsed_now() >= static_cast<double>(running->duration_minutes) * 60.0) {
        try {
            sessions->end(running->id, true);
            cowork_timer_stop(true);
            if (chat::ChatWidget* c = chat(); c && c->is_cowork_active()) c->clear_cowork_session();
        } catch (...) {
            log_caught("co-working: end a session past its target");
        }
        running.reset();
    }
    if (running) {
        chat::ChatWidget* c = chat();
        if (!c) return;
        if (!c->is_cowork_active()) {
            // After a restart the store kept it; the window shows it again.
            enter_cowork_mode(*running, {});
            cowork_intro_async(*running);
        } else {
            c->show_and_raise();
        }
        return;
    }
    ConfigManager* config = window_->config();
    QString intent;
    if (MissionStore* missions = window_->stores().mission_store) {
        try {
            if (const auto today = missions->today_mission()) intent = QString::fromStdString(today->main_goal);
        } catch (...) {
            intent.clear();
        }
    }
    const int minutes = stored_or(config, settings::cowork_default_minutes, kDefaultCoworkMinutes);
    bool suggestions = false;
    try {
        suggestions = config && settings::cowork_suggestions_enabled.get(*config);
    } catch (...) {
        suggestions = false;
    }
    const std::optional<CoworkAnswer> answer = ask_start(intent, minutes, suggestions);
    if (!answer) return;
    const std::string chosen = trim(answer->intent.toStdString());
    const long long length = std::max(1, answer->minutes);
    // An erased intent starts nothing and says nothing.
    if (chosen.empty()) return;
    if (config) {
        try {
            settings::cowork_default_minutes.set(*config, static_cast<int>(length));
            settings::cowork_suggestions_enabled.set(*config, answer->suggestions);
        } catch (...) {
            log_caught("co-working: remember the form's choices");
        }
    }
    CoworkSession session;
    try {
        session = sessions->start(chosen, length, answer->suggestions);
    } catch (...) {
        log_caught("co-working: start a session");
        return;
    }
    cowork_timer_start(session);
    enter_cowork_mode(session, {});
    cowork_intro_async(session);
}

void CoworkFlow::enter_cowork_mode(const CoworkSession& session, const QString& intro) {
    chat::ChatWidget* c = chat();
    if (!c) {
        // The session stays in the store and its mirror runs; the next
        // press of Co-work shows it.
        ui_.alert(window_, QString::fromLatin1(kNotReadyTitle), QString::fromLatin1(kNotReadyText).toHtmlEscaped());
        return;
    }
    if (!connected_) {
        connect(c, &chat::ChatWidget::cowork_end_requested, this, &CoworkFlow::on_cowork_chat_end_requested);
        connect(c, &chat::ChatWidget::cowork_halfway_reached, this, &CoworkFlow::on_cowork_chat_halfway);
        connect(c, &chat::ChatWidget::cowork_suggestion_due, this, &CoworkFlow::on_cowork_chat_suggestion_due);
        connect(c, &chat::ChatWidget::cowork_help_requested, this, &CoworkFlow::on_cowork_help_requested);
        connected_ = true;
    }
    try {
        c->set_cowork_session(session, intro);
        c->show_and_raise();
    } catch (...) {
        log_caught("co-working: show the session");
    }
}

void CoworkFlow::cowork_intro_async(const CoworkSession& session) {
    std::shared_ptr<ai::DayLines> lines = seams_.lines ? seams_.lines() : nullptr;
    if (!lines || !window_) return;
    const ProfileStore* profiles = window_->stores().profile_store;
    const MissionStore* missions = window_->stores().mission_store;
    off_main(
        kIntroThread, [lines, session, profiles, missions] { return lines->cowork_intro(session, profiles, missions); },
        [this, id = session.id](const std::string& line) {
            if (line.empty() || !still_running(active(), id)) return;
            post(line);
        });
}

// ------------------------------------------------------------ the chat's signals

void CoworkFlow::on_cowork_chat_halfway(double) {
    CoworkStore* sessions = store();
    const std::optional<CoworkSession> running = active();
    if (!sessions || !running) return;
    try {
        sessions->mark_halfway_done(running->id);
    } catch (...) {
        log_caught("co-working: mark halfway");
    }
    std::shared_ptr<ai::DayLines> lines = background_ai_ok() && seams_.lines ? seams_.lines() : nullptr;
    // While everything is quiet (or without an engine) the model is not
    // asked: the local line goes up at once.
    if (!lines) return post(kHalfwayLine);
    off_main(
        kHalfwayThread, [lines, session = *running] { return lines->cowork_checkin(session); },
        [this](const std::string& line) { post(line.empty() ? std::string(kHalfwayLine) : line); });
}

void CoworkFlow::on_cowork_chat_suggestion_due() {
    const std::optional<CoworkSession> running = active();
    if (!store() || !running || !running->suggestions_enabled || suggestion_in_flight_) return;
    if (!background_ai_ok()) return;
    ConfigManager* config = window_->config();
    const int ceiling = stored_or(config, settings::cowork_suggestion_max_per_session, kDefaultSuggestionCeiling);
    if (running->suggestions_fired >= ceiling) return;
    std::shared_ptr<ai::DayLines> lines = seams_.lines ? seams_.lines() : nullptr;
    suggestion_in_flight_ = true;
    const std::string app = seams_.current_app ? seams_.current_app() : std::string();
    const MissionStore* missions = window_->stores().mission_store;
    const ProfileStore* profiles = window_->stores().profile_store;
    off_main(
        kSuggestionThread,
        [lines, session = *running, missions, profiles, app]() -> std::string {
            if (!lines) return {};
            return lines->cowork_suggestion(session, missions, profiles, app, false).value_or(std::string());
        },
        [this, id = running->id, ceiling](const std::string& line) {
            suggestion_in_flight_ = false;
            const std::optional<CoworkSession> now = active();
            if (!still_running(now, id) || line.empty() || now->suggestions_fired >= ceiling) return;
            post(line);
            try {
                if (CoworkStore* s = store()) s->bump_suggestion(id);
            } catch (...) {
                log_caught("co-working: count a suggestion");
            }
        });
}

void CoworkFlow::on_cowork_help_requested() {
    const std::optional<CoworkSession> running = active();
    if (!store() || !running) return;
    const std::string app = seams_.current_app ? seams_.current_app() : std::string();
    std::shared_ptr<ai::DayLines> lines = seams_.lines ? seams_.lines() : nullptr;
    const MissionStore* missions = window_->stores().mission_store;
    const ProfileStore* profiles = window_->stores().profile_store;
    off_main(
        kHelpThread,
        [lines, session = *running, missions, profiles, app]() -> std::string {
            if (!lines) return {};
            return lines->cowork_suggestion(session, missions, profiles, app, true).value_or(std::string());
        },
        [this, id = running->id](const std::string& line) {
            if (!still_running(active(), id)) return;
            if (!line.empty())
                post(line);
            else
                say_top(QString::fromLatin1(kHelpUnreachable));
        });
}

// ------------------------------------------------------------ end path

void CoworkFlow::on_cowork_chat_end_requested(bool completed) {
    CoworkStore* sessions = store();
    const std::optional<CoworkSession> running = active();
    if (!sessions || !running) return;
    CoworkSession ended = *running;
    // The store first: the mirror's own stop then finds no session to end.
    try {
        if (auto done = sessions->end(running->id, completed)) ended = *done;
    } catch (...) {
        log_caught("co-working: end the session");
    }
    cowork_timer_stop(completed);
    if (chat::ChatWidget* c = chat()) {
        try {
            c->clear_cowork_session();
            c->show_and_raise();
        } catch (...) {
            log_caught("co-working: leave co-working in the chat");
        }
    }
    std::shared_ptr<ai::DayLines> lines = seams_.lines ? seams_.lines() : nullptr;
    if (!lines) return;
    off_main(
        kOutroThread, [lines, ended, completed] { return lines->cowork_outro(ended, completed); },
        [this](const std::string& line) { post(line); });
}

// ------------------------------------------------------------ the mirror

void CoworkFlow::cowork_timer_start(const CoworkSession& session) {
    TimerStore* store = timers();
    if (!store) return;
    try {
        store->start(mirror_of(session, sync_clock().offset()));
    } catch (...) {
        log::infof("timer: co-work mirror failed to start: %s", caught_kind());
    }
    tell_sync();
}

void CoworkFlow::cowork_timer_stop(bool completed) {
    TimerStore* store = timers();
    if (!store) return;
    std::optional<Timer> mirror;
    try {
        mirror = store->active_by_preset("cowork");
    } catch (...) {
        log::infof("timer: co-work mirror failed to stop: %s", caught_kind());
        return;
    }
    // Already ended (a Stop from the phone): nothing to stop, nothing to tell.
    if (!mirror) return;
    try {
        store->stop(mirror->id, completed ? "finished" : "stopped");
    } catch (...) {
        log::infof("timer: co-work mirror failed to stop: %s", caught_kind());
    }
    tell_sync();
}

void CoworkFlow::on_timer_record_changed(const json& timer) {
    if (!timer.is_object() || get_str(timer, "preset") != "cowork" || get_num(timer, "ended_at") <= 0 ||
        get_str(timer, "outcome") != "stopped")
        return;
    const std::optional<CoworkSession> running = active();
    if (!store() || !running) return;
    // The companion can start a session over a running one, whose mirror
    // then keeps running: a mirror that began before this session did is
    // an earlier session's, and its stop ends nothing here.
    const double mirror_start = get_num(timer, "started_at");
    if (mirror_start > 0 && running->started_at > 0 &&
        mirror_start + kEarlierMirrorSlackS < running->started_at + sync_clock().offset())
        return;
    bool completed = true;
    try {
        const double target = static_cast<double>(running->duration_minutes) * 60.0;
        completed = target <= 0 || running->elapsed_now() >= target * COMPLETION_RATIO;
    } catch (...) {
        completed = true;
    }
    try {
        on_cowork_chat_end_requested(completed);
    } catch (...) {
        log::infof("timer: ending co-work from a timer failed: %s", caught_kind());
    }
}

void CoworkFlow::on_timer_finished_here(const json& finished) {
    if (!window_) return;
    const json timer = finished;  // a copy: the hooks below may keep it
    try {
        window_->timer_push_ring(timer);
    } catch (...) {
        log::infof("timer: push ring failed: %s", caught_kind());
    }
    const QString message = timer_done_message(timer);
    bool muted = false;
    if (ConfigManager* config = window_->config()) {
        try {
            muted = quiet::is_muted(*config, quiet::REMINDERS);
        } catch (...) {
            muted = false;
        }
    }
    if (muted) return;
    ui_.play_sound("reminder_bell", window_->config());
    surfaces::CapsuleOptions o;
    o.accent = theme::BRAND_TEAL();
    o.action_label = QStringLiteral("Open");
    dashboard::HostPtr w(window_);
    o.on_action = [w] {
        if (w) w->show_and_raise();
    };
    o.duration_ms = kTimerDoneMs;
    bool shown = false;
    try {
        shown = ui_.capsule(message, o) != nullptr;
    } catch (...) {
        shown = false;
    }
    if (shown) return;
    if (dashboard::ReminderToastLink* toast = window_->reminder_toast()) {
        toast->say_reminder_toast(message);
    } else {
        say_top(message);
    }
}

std::optional<CoworkAnswer> CoworkFlow::ask_start(const QString& intent, int minutes, bool suggestions) {
    cowork_forms::CoworkStartDialog form(window_, intent, minutes, suggestions);
    if (ui_.run_dialog(form) != QDialog::Accepted) return std::nullopt;
    return CoworkAnswer{form.selected_intent(), form.selected_duration(), form.selected_suggestions_enabled()};
}

void CoworkFlow::say_top(const QString& text) {
    surfaces::SayOptions o;
    o.position = QStringLiteral("top");
    ui_.say(window_, text, o);
}

// ------------------------------------------------------------ the switch

void CoworkFlow::on_cowork_toggle(bool on) {
    if (!window_) return;
    try {
        if (auto* page = window_->settings_page())
            page->autosave(settings::cowork_enabled, json(on));
        else if (ConfigManager* config = window_->config())
            settings::cowork_enabled.set(*config, on);
    } catch (...) {
        log_caught("co-working: save the switch");
    }
    dashboard::HeaderParts& parts = window_->header_parts();
    if (parts.cowork_main_btn) {
        parts.cowork_main_btn->setVisible(on);
        if (parts.header_chrome) parts.header_chrome->schedule();
    }
}

// ------------------------------------------------------------ install

CoworkFlow* install_cowork_flow(dashboard::PageHost& window, FlowSeams seams) {
    auto* flow = new CoworkFlow(window, std::move(seams));
    const QPointer<CoworkFlow> f(flow);
    window.attach_coworking(*flow, *flow);
    // The Settings page may have been built before this flow existed.
    if (auto* companion = window.companion_settings())
        companion->window().on_cowork_toggle = [f](bool on) {
            if (f) f->on_cowork_toggle(on);
        };
    if (TimerStore* timers = window.stores().timer_store)
        QObject::connect(timers, &TimerStore::timer_updated, flow, &CoworkFlow::on_timer_record_changed);
    return flow;
}

CoworkFlow* cowork_flow_of(dashboard::PageHost& window) {
    return window.widget().findChild<CoworkFlow*>(QString::fromLatin1(kFlowName), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::cowork_flow
