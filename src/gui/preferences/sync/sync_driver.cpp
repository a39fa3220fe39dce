#include "gui/preferences/sync/sync_driver.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/shutdown_bound.h"
#include "core/settings.h"
#include "sync/sync_switch.h"
#include "core/slot_census.h"
#include "core/store_files.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "sync/adapters.h"
#include "sync/consent.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

namespace {

const char* what_of(const std::exception& e) { return e.what(); }

std::string utc_day(double epoch_s) {
    const std::time_t t = static_cast<std::time_t>(epoch_s);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return {};
    char buf[16];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm) == 0) return {};
    return buf;
}

}  // namespace

std::string cycle_counts_msg(int pulled, int pushed, int skipped) {
    std::string msg = std::to_string(pulled) + " in, " + std::to_string(pushed) + " out";
    if (skipped > 0) msg += ", " + std::to_string(skipped) + " too big to send";
    return msg;
}

double backoff_seconds(int streak) {
    const int n = std::clamp(streak, 0, 5);
    return std::min(60.0 * std::pow(2.0, n), SYNC_MAX_BACKOFF_S);
}

bool tab_wants_sync(const QString& label) {
    const QString l = label.trimmed().toLower();
    for (const char* word : {"brain", "note", "today", "roadmap", "goal", "about me", "reminder", "learn", "calendar"})
        if (l.contains(QLatin1String(word))) return true;
    return false;
}

SyncDriver::SyncDriver(controls::UiPorts& ui, DriverWindow window, DriverOptions options, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)), o_(std::move(options)) {
    wiring::note("DriverOptions", o_);
    wiring::note("DriverWindow", w_);
    setObjectName(QStringLiteral("syncDriver"));
}

SyncDriver::~SyncDriver() = default;

double SyncDriver::now() const { return o_.now(); }

bool SyncDriver::toggle_on() const {
    try {
        return w_.config && os::SYNC_ENABLED.get(*w_.config);
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------------ gates

bool SyncDriver::sync_ready() const {
    if (!toggle_on()) return false;
    try {
        return os::has_consent(*w_.config);
    } catch (...) {
        return false;
    }
}

std::vector<std::string> SyncDriver::sync_allowed_kinds() const {
    try {
        return w_.config ? os::consented_kinds(*w_.config) : std::vector<std::string>{};
    } catch (...) {
        return {};
    }
}

StoresMap SyncDriver::sync_stores() const {
    if (!w_.stores) return {};
    try {
        return w_.stores();
    } catch (const std::exception& e) {
        log::infof("sync: stores map failed: %s", what_of(e));
        return {};
    }
}

void SyncDriver::find_unreadable_stores() {
    if (_stores_checked) return;
    _stores_checked = true;
    _unreadable_kinds.clear();
    for (const auto& [kind, store] : sync_stores()) {
        if (!store) continue;
        const std::string path = store->path();
        if (path.empty()) continue;
        const FileState state = read_store_file(path).state;
        if (state == FileState::Undecryptable || state == FileState::Unreadable) {
            _unreadable_kinds.insert(kind);
            log::warningf("sync: the %s store could not be read; sync stays paused for it", kind);
        }
    }
}

bool SyncDriver::sync_tick(const std::string& reason, bool urgent) {
    if (shut_down_ || sync_shutting_down()) return false;
    try {
        maybe_ask_about_sync();
    } catch (const std::exception& e) {
        log::infof("sync: consent prompt failed: %s", what_of(e));
    }
    if (!sync_ready()) return false;
    if (os::is_applying()) return false;
    if (_sync_worker && _sync_worker->isRunning()) return false;
    const double t = now();
    if (t < _sync_next_allowed_at) return false;
    if (!urgent && t - _sync_last_started_at < SYNC_MIN_GAP_S) return false;
    return start_sync_worker(reason);
}

void SyncDriver::note_sync_cycle(const std::string& reason) {
    _sync_cycle_log.emplace_back(reason.empty() ? std::string("?") : reason, now());
    while (_sync_cycle_log.size() > SYNC_CYCLE_LOG) _sync_cycle_log.pop_front();
}

bool SyncDriver::start_sync_worker(const std::string& reason,
                                   std::function<void(const os::CycleResult&)> on_done) {
    if (shut_down_ || sync_shutting_down()) return false;
    if (!sync_ready()) return false;
    const std::vector<std::string> kinds = sync_allowed_kinds();
    if (kinds.empty()) {
        log::info("sync: no consented kinds on record, cycle skipped");
        return false;
    }
    if (_sync_worker && _sync_worker->isRunning()) return false;
    for (const std::string& kind : kinds) {
        if (!_unreadable_kinds.count(kind)) continue;
        _sync_state = {"error", "a store on this computer could not be read", now()};
        refresh_sync_status_label();
        return false;
    }
    if (w_.flush_notes) {
        try {
            w_.flush_notes();
        } catch (...) {
        }
    }
    const double t = now();
    _sync_last_started_at = t;
    note_sync_cycle(reason);
    _sync_state = {"syncing", "", t};
    if (reason != "timer-hot") refresh_sync_status_label();

    auto* worker = new SyncWorker(w_.config, sync_stores(), reason == "timer-hot", o_.run_cycle);
    connect(
        worker, &SyncWorker::done, this,
        [this, reason, on_done](const os::CycleResult& result) { on_sync_done(result, reason, on_done); },
        Qt::QueuedConnection);
    reap_finished_sync_workers();
    keep_sync_worker_alive(worker);
    _sync_worker = worker;
    worker->start();
    ++workers_started_;
    return true;
}

void SyncDriver::on_sync_done(const os::CycleResult& r, const std::string& reason,
                              const std::function<void(const os::CycleResult&)>& on_done) {
    const double t = now();
    if (r.ok) {
        _sync_fail_streak = 0;
        _sync_next_allowed_at = 0.0;
        if (seams_.clear_wait_auth_block) {
            try {
                seams_.clear_wait_auth_block();
            } catch (...) {
            }
        }
        _sync_state = {"ok", cycle_counts_msg(r.pulled, r.pushed, static_cast<int>(r.skipped.size())), t};
        if (r.pulled > 0) repaint_after_sync();
    } else {
        ++_sync_fail_streak;
        std::string state;
        double wait = 0.0;
        if (r.signed_out) {
            state = "signed_out";
            wait = SYNC_SIGNED_OUT_WAIT_S;
        } else if (r.rate_limited) {
            state = "rate_limited";
            wait = r.retry_after > 0.0 ? r.retry_after : SYNC_RATE_LIMIT_DEFAULT_S;
        } else if (r.unavailable) {
            state = "offline";
            wait = backoff_seconds(_sync_fail_streak);
        } else {
            state = "error";
            wait = backoff_seconds(_sync_fail_streak);
        }
        _sync_next_allowed_at = t + wait;
        _sync_state = {state, r.error, t};
    }
    if (!(reason == "timer-hot" && r.ok)) refresh_sync_status_label();
    try {
        drain_sync_followup(0);
    } catch (const std::exception& e) {
        log::infof("sync: follow-up cycle failed: %s", what_of(e));
    }
    if (on_done) {
        try {
            on_done(r);
        } catch (...) {
        }
    }
}

bool SyncDriver::sync_cycle_in_flight() const {
    return (_sync_worker && _sync_worker->isRunning()) || os::is_applying();
}

// ------------------------------------------------------- timer changes

bool SyncDriver::sync_after_timer_change(const std::string& reason) {
    open_sync_hot_window();
    const double t = now();
    if (t - _sync_timer_burst_at < SYNC_TIMER_COALESCE_S) return false;
    _sync_timer_burst_at = t;
    if (sync_tick(reason, true)) {
        sync_timer_cycle_spent();
        return true;
    }
    if (sync_cycle_in_flight()) _sync_followup_reason = reason;
    return false;
}

void SyncDriver::on_timer_changed_locally() {
    try {
        sync_after_timer_change("timer-local");
    } catch (const std::exception& e) {
        log::infof("timer: sync nudge failed: %s", what_of(e));
    }
    if (seams_.timer_push_reconcile) {
        try {
            seams_.timer_push_reconcile();
        } catch (const std::exception& e) {
            log::infof("timer: push booking failed: %s", what_of(e));
        }
    }
}

void SyncDriver::on_timer_record_for_cadence() {
    try {
        open_sync_hot_window();
    } catch (const std::exception& e) {
        log::infof("timer: cadence update failed: %s", what_of(e));
    }
}

void SyncDriver::timer_push_ring(const json& timer) {
    if (!seams_.timer_push_ring) return;
    try {
        seams_.timer_push_ring(timer);
    } catch (const std::exception& e) {
        log::infof("timer: push ring failed: %s", what_of(e));
    }
}

bool SyncDriver::drain_sync_followup(int attempt) {
    if (_sync_followup_reason.empty()) return false;
    if (sync_cycle_in_flight()) {
        if (attempt < SYNC_FOLLOWUP_RETRIES) {
            ui_.single_shot(SYNC_FOLLOWUP_GAP_MS, this, [this, attempt] {
                try {
                    drain_sync_followup(attempt + 1);
                } catch (const std::exception& e) {
                    log::infof("sync: follow-up cycle failed: %s", what_of(e));
                }
            });
        } else {
            // The extra cadence picks the change up shortly after.
            _sync_followup_reason.clear();
        }
        return false;
    }
    const std::string reason = _sync_followup_reason;
    _sync_followup_reason.clear();
    if (sync_tick(reason, true)) {
        sync_timer_cycle_spent();
        return true;
    }
    return false;
}

void SyncDriver::on_tab_changed_for_sync(int index) {
    QString label;
    try {
        label = w_.tab_label ? w_.tab_label(index) : QString();
    } catch (...) {
        return;
    }
    if (tab_wants_sync(label)) sync_tick("tab-open");
}

// ------------------------------------------------------------- cadence

void SyncDriver::open_sync_hot_window() {
    _sync_hot_until = now() + SYNC_HOT_WINDOW_S;
    apply_sync_cadence();
}

int SyncDriver::sync_cadence_interval_ms(std::optional<double> at) {
    const double t = at.value_or(now());
    if (!sync_timer_budget_left()) return 0;
    bool carrying = false;
    if (seams_.wait_channel_carrying) {
        try {
            carrying = seams_.wait_channel_carrying();
        } catch (...) {
            carrying = false;
        }
    }
    if (t < _sync_hot_until && !carrying) return SYNC_HOT_INTERVAL_MS;
    if (!w_.timer_active) return 0;
    try {
        return w_.timer_active() ? SYNC_ACTIVE_INTERVAL_MS : 0;
    } catch (...) {
        return 0;
    }
}

int SyncDriver::apply_sync_cadence() {
    if (seams_.apply_wait_channel_state && !(shut_down_ || sync_shutting_down())) {
        try {
            seams_.apply_wait_channel_state();
        } catch (const std::exception& e) {
            log::infof("sync: wait channel state failed: %s", what_of(e));
        }
    }
    int ms = 0;
    try {
        ms = sync_cadence_interval_ms();
    } catch (...) {
        ms = 0;
    }
    if (ms != 0 && (!sync_ready() || shut_down_ || sync_shutting_down())) ms = 0;
    if (ms != _sync_hot_interval_ms)
        log::infof("sync: timer cadence %s", ms == 0 ? std::string("off") : "every " + std::to_string(ms / 1000) + "s");
    _sync_hot_interval_ms = ms;
    if (_sync_hot_timer) {
        if (ms != 0) {
            _sync_hot_timer->setInterval(ms);
            if (!_sync_hot_timer->isActive()) _sync_hot_timer->start();
        } else {
            _sync_hot_timer->stop();
        }
    }
    return ms;
}

int SyncDriver::sync_timer_cycles_today_count() {
    const std::string day = utc_day(now());
    if (day != _sync_timer_cycles_day) {
        _sync_timer_cycles_day = day;
        _sync_timer_cycles_today = 0;
    }
    return _sync_timer_cycles_today;
}

void SyncDriver::sync_timer_cycle_spent() { _sync_timer_cycles_today = sync_timer_cycles_today_count() + 1; }

bool SyncDriver::sync_timer_budget_left() {
    try {
        return sync_timer_cycles_today_count() < SYNC_TIMER_DAY_BUDGET;
    } catch (...) {
        return false;
    }
}

void SyncDriver::repaint_after_sync() {
    const std::pair<const char*, const std::function<void()>*> parts[] = {{"notes", &w_.refresh_notes_list},
                                                                          {"today", &w_.refresh_today}};
    for (const auto& [name, fn] : parts) {
        if (!*fn) continue;
        try {
            (*fn)();
        } catch (const std::exception& e) {
            log::infof("sync: %s repaint failed: %s", name, what_of(e));
        }
    }
}

// ---------------------------------------------------------------- ticks

void SyncDriver::on_sync_cadence() {
    if (seams_.repaint_tab_lines) {
        try {
            seams_.repaint_tab_lines();
        } catch (...) {
        }
    }
    try {
        apply_sync_cadence();
    } catch (...) {
    }
    sync_tick("timer");
}

void SyncDriver::on_sync_hot_tick() {
    if (shut_down_ || sync_shutting_down()) return;
    if (apply_sync_cadence() == 0) return;
    if (sync_tick("timer-hot", true)) sync_timer_cycle_spent();
}

// ------------------------------------------------------------ lifecycle

void SyncDriver::setup_sync_timer() {
    if (set_up_) return;
    set_up_ = true;
    try {
        // Reading every store file costs start-up time: only when sync may run.
        if (toggle_on()) find_unreadable_stores();
        _sync_timer = w_.minute_timer;
        if (!_sync_timer) {
            _sync_timer = new QTimer(this);
            _sync_timer->setInterval(SYNC_INTERVAL_MS);
            _sync_timer->start();
        }
        connect(_sync_timer, &QTimer::timeout, this, &SyncDriver::on_sync_cadence);
        _sync_hot_timer = new QTimer(this);
        connect(_sync_hot_timer, &QTimer::timeout, this, &SyncDriver::on_sync_hot_tick);
        apply_sync_cadence();
        ui_.single_shot(o_.startup_delay_ms, this, [this] { sync_tick("startup"); });
        if (auto* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutdown_sync(); });
    } catch (const std::exception& e) {
        log::infof("sync timer setup failed: %s", what_of(e));
    }
}

void SyncDriver::shutdown_sync(int wait_ms) {
    try {
        if (_sync_timer) _sync_timer->stop();
        if (_sync_hot_timer) _sync_hot_timer->stop();
    } catch (...) {
    }
    _sync_hot_interval_ms = 0;
    _sync_followup_reason.clear();
    shut_down_ = true;
    if (seams_.stop_wait_channel) {
        try {
            seams_.stop_wait_channel(
                static_cast<int>(quit_time_left(std::chrono::milliseconds(SYNC_WAIT_CHANNEL_STOP_MS)).count()));
        } catch (const std::exception& e) {
            log::infof("sync: wait channel stop failed: %s", what_of(e));
        }
    }
    if (seams_.stop_push_sender) {
        try {
            seams_.stop_push_sender();
        } catch (const std::exception& e) {
            log::infof("timer: push sender stop failed: %s", what_of(e));
        }
    }
    try {
        stop_live_sync_workers(wait_ms, SYNC_SHUTDOWN_APPLY_GRACE_MS);
    } catch (const std::exception& e) {
        log::infof("sync: shutdown wait failed: %s", what_of(e));
    }
    _sync_worker = nullptr;
}

}  // namespace orvane::gui::sync
