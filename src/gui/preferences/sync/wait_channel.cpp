#include "gui/preferences/sync/wait_channel.h"

#include <QDeadlineTimer>
#include <QMetaMethod>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>

#include "core/log.h"
#include "core/worker_threads.h"
#include "sync/sync_engine.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

// What one request thread owns.  The channel keeps a reference only while
// it watches the request; an abandoned thread keeps the box (and with it
// the call and the abort handle) alive by itself.
struct WaitChannel::Box {
    WaitCall call;
    std::shared_ptr<os::AbortHandle> abort;
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    json answer;
    std::exception_ptr error;
};

WaitCall wait_call_of(std::shared_ptr<os::WorkerTransport> transport) {
    if (!transport) return {};
    return [transport](double since, const std::vector<std::string>& kinds, double timeout,
                       const std::shared_ptr<os::AbortHandle>& abort) {
        return transport->wait(since, kinds, timeout, abort);
    };
}

WaitChannel::WaitChannel(WaitTransportFactory transport, std::function<std::vector<std::string>()> kinds,
                         std::function<double()> cursor, QObject* parent, std::function<double()> now)
    : QThread(parent),
      transport_(std::move(transport)),
      kinds_(std::move(kinds)),
      cursor_(std::move(cursor)),
      now_(std::move(now)) {
    static const int registered = qRegisterMetaType<orvane::json>();
    (void)registered;
    setObjectName(QStringLiteral("syncWaitChannel"));
    if (!now_) throw std::invalid_argument("the wait channel needs a clock");
}

WaitChannel::~WaitChannel() {
    // The loop notices the stop within a quarter second; the request
    // thread, if any, is not waited for (it owns what it uses).
    stop();
    wait();
}

double WaitChannel::now() const { return now_(); }

bool WaitChannel::stopping() const {
    std::lock_guard<std::mutex> l(stop_mu_);
    return stop_;
}

void WaitChannel::abort_held() {
    std::lock_guard<std::recursive_mutex> l(mu_);
    if (abort_) abort_->abort();
}

// ------------------------------------------------------------ operations

void WaitChannel::set_wanted(bool on) {
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        if (wanted_ == on) return;
        wanted_ = on;
    }
    log::infof("sync: wait channel %s", on ? "open" : "closed");
    if (!on) abort_held();
}

bool WaitChannel::wanted() const {
    std::lock_guard<std::recursive_mutex> l(mu_);
    return wanted_;
}

std::string WaitChannel::disabled_reason() const {
    std::lock_guard<std::recursive_mutex> l(mu_);
    return disabled_;
}

bool WaitChannel::is_open() const {
    std::lock_guard<std::recursive_mutex> l(mu_);
    return open_since_ > 0.0;
}

bool WaitChannel::active() const {
    bool carrying = false;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        carrying = disabled_.empty() && wanted_ && !(backoff_until_ > now());
    }
    return carrying && isRunning();
}

void WaitChannel::note_cursor(const json& cursor) {
    if (!cursor.is_number()) return;
    const double c = cursor.get<double>();
    if (!std::isfinite(c)) return;
    std::lock_guard<std::recursive_mutex> l(mu_);
    if (c > since_) since_ = c;
}

void WaitChannel::clear_auth_block() {
    std::lock_guard<std::recursive_mutex> l(mu_);
    if (disabled_ == WAIT_OFF_SIGNED_OUT) disabled_.clear();
}

bool WaitChannel::stop(int wait_ms) {
    {
        std::lock_guard<std::mutex> l(stop_mu_);
        stop_ = true;
    }
    stop_cv_.notify_all();
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        wanted_ = false;
    }
    abort_held();
    if (!isRunning()) return true;
    if (wait(QDeadlineTimer(std::max(wait_ms, 0)))) return true;
    // Never ended by force: a thread cut off in the middle of a call can
    // leave the configuration's or a store's lock held for good.
    log::warningf("sync: wait channel still running at shutdown, leaving it to end on its own");
    return false;
}

WaitChannelState WaitChannel::state() const {
    WaitChannelState s;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        s.stats = stats_;
        s.wanted = wanted_;
        s.disabled = disabled_;
        s.open = open_since_ > 0.0;
        s.open_since = open_since_;
        s.since = since_;
        s.backoff_until = backoff_until_;
        s.backoff_s = backoff_s_;
    }
    s.running = isRunning();
    return s;
}

// ------------------------------------------------------------------ loop

void WaitChannel::run() {
    while (!stopping()) {
        double wait_s = 0.0;
        try {
            wait_s = step();
        } catch (...) {
            wait_s = WAIT_SAME_CURSOR_S;
        }
        if (wait_s > 0.0) {
            std::unique_lock<std::mutex> l(stop_mu_);
            stop_cv_.wait_for(l, std::chrono::duration<double>(wait_s), [this] { return stop_; });
        }
    }
}

double WaitChannel::back_off(double asked) {
    std::lock_guard<std::recursive_mutex> l(mu_);
    const double step = backoff_s_ <= 0.0 ? WAIT_BACKOFF_START_S : std::min(backoff_s_ * 2.0, WAIT_BACKOFF_MAX_S);
    if (!std::isfinite(asked) || asked < 0.0) asked = 0.0;
    asked = std::min(asked, WAIT_BACKOFF_MAX_S);
    const double wait_s = std::max(step, asked);
    backoff_s_ = step;
    backoff_until_ = now() + wait_s;
    return wait_s;
}

void WaitChannel::disable(const std::string& reason) {
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        if (!disabled_.empty()) return;
        disabled_ = reason;
        wanted_ = false;
    }
    log::infof("sync: wait channel off for this session (%s); the existing cadence carries on", reason);
}

double WaitChannel::step() {
    if (stopping()) return 0.0;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        if (!disabled_.empty() || !wanted_) return WAIT_IDLE_POLL_S;
        const double t = now();
        if (t < backoff_until_) return std::min(backoff_until_ - t, WAIT_BACKOFF_MAX_S);
    }

    WaitCall call;
    try {
        if (transport_) call = transport_();
    } catch (const std::exception& e) {
        log::infof("sync: wait channel could not build a transport: %s", e.what());
    } catch (...) {
        log::infof("sync: wait channel could not build a transport: %s", "unknown failure");
    }
    if (!call) return WAIT_RECHECK_S;

    std::vector<std::string> kinds;
    try {
        if (kinds_)
            for (std::string& k : kinds_())
                if (!k.empty()) kinds.push_back(std::move(k));
    } catch (...) {
        kinds.clear();
    }
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    if (kinds.empty()) return WAIT_RECHECK_S;

    double persisted = 0.0;
    try {
        persisted = cursor_ ? cursor_() : 0.0;
    } catch (...) {
        persisted = 0.0;
    }
    if (!std::isfinite(persisted)) persisted = 0.0;

    double since = 0.0;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        if (persisted > since_) since_ = persisted;
        since = since_;
        ++stats_.arms;
        const double t = now();
        stats_.last_arm_at = t;
        open_since_ = t;
        abort_ = std::make_shared<os::AbortHandle>();
    }

    const auto closed = [this] {
        std::lock_guard<std::recursive_mutex> l(mu_);
        return !wanted_;
    };
    const auto not_open = [this] {
        std::lock_guard<std::recursive_mutex> l(mu_);
        open_since_ = 0.0;
    };

    json answer;
    try {
        const Outcome outcome = hold_request(call, since, kinds, answer);
        not_open();
        if (outcome == Outcome::Abandoned) return 0.0;
    } catch (const os::SyncAuthExpired&) {
        not_open();
        disable(WAIT_OFF_SIGNED_OUT);
        return 0.0;
    } catch (const os::SyncRateLimited& e) {
        not_open();
        if (stopping() || closed()) return 0.0;
        {
            std::lock_guard<std::recursive_mutex> l(mu_);
            ++stats_.rate_limited;
        }
        return back_off(e.retry_after());
    } catch (const os::SyncUnavailable& e) {
        not_open();
        if (e.status() == 404) {
            disable(WAIT_OFF_NO_ROUTE);
            return 0.0;
        }
        // A request hung up because the channel closed is not an outage.
        if (stopping() || closed()) return 0.0;
        {
            std::lock_guard<std::recursive_mutex> l(mu_);
            ++stats_.unavailable;
        }
        return back_off();
    } catch (const std::exception& e) {
        not_open();
        if (stopping() || closed()) return 0.0;
        {
            std::lock_guard<std::recursive_mutex> l(mu_);
            ++stats_.errors;
        }
        log::infof("sync: wait channel failed (%s), backing off", e.what());
        return back_off();
    } catch (...) {
        not_open();
        if (stopping() || closed()) return 0.0;
        {
            std::lock_guard<std::recursive_mutex> l(mu_);
            ++stats_.errors;
        }
        log::infof("sync: wait channel failed (%s), backing off", "unknown failure");
        return back_off();
    }
    return on_answer(answer);
}

WaitChannel::Outcome WaitChannel::hold_request(const WaitCall& call, double since,
                                               const std::vector<std::string>& kinds, json& answer) {
    auto box = std::make_shared<Box>();
    box->call = call;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        box->abort = abort_ ? abort_ : std::make_shared<os::AbortHandle>();
    }
    const double armed = now();
    workers::start("sync-wait", [box, since, kinds] {
        json got;
        std::exception_ptr error;
        try {
            got = box->call(since, kinds, WAIT_HOLD_S, box->abort);
            if (got.is_null()) got = json::object();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> l(box->mu);
            box->answer = std::move(got);
            box->error = error;
            box->done = true;
        }
        box->cv.notify_all();
    });

    const auto tick = std::chrono::duration<double>(WAIT_IDLE_POLL_S);
    for (;;) {
        {
            std::unique_lock<std::mutex> l(box->mu);
            box->cv.wait_for(l, tick, [&] { return box->done; });
            if (box->done) {
                if (box->error) std::rethrow_exception(box->error);
                answer = box->answer;
                return Outcome::Answer;
            }
        }
        bool closed = false;
        {
            std::lock_guard<std::recursive_mutex> l(mu_);
            closed = !wanted_;
        }
        if (stopping() || closed) {
            box->abort->abort();
            return Outcome::Abandoned;
        }
        if (now() - armed > WAIT_HOLD_S + WAIT_ABANDON_SLACK_S) {
            box->abort->abort();
            throw os::SyncUnavailable("the held request never answered", 0);
        }
    }
}

double WaitChannel::on_answer(const json& answer) {
    std::size_t n = 0;
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        backoff_s_ = 0.0;
        backoff_until_ = 0.0;
        ++stats_.answers;
        stats_.last_answer_at = now();
        if (answer.is_object()) {
            const auto it = answer.find("records");
            if (it != answer.end() && it->is_array()) n = it->size();
        }
        if (n > 0) stats_.records += static_cast<long long>(n);
        else ++stats_.timeouts;
    }
    bool moved = false;
    if (answer.is_object()) {
        const auto it = answer.find("cursor");
        if (it != answer.end() && it->is_number()) {
            const double c = it->get<double>();
            std::lock_guard<std::recursive_mutex> l(mu_);
            if (std::isfinite(c) && c > since_) {
                since_ = c;
                moved = true;
            }
        }
    }
    if (n > 0) {
        // Nobody to hand it to: look again a little later.
        if (!isSignalConnected(QMetaMethod::fromSignal(&WaitChannel::answered))) return WAIT_SAME_CURSOR_S;
        emit answered(answer);
        // The same records would come straight back.
        if (!moved) return WAIT_SAME_CURSOR_S;
    }
    return WAIT_MIN_ARM_GAP_S;
}

}  // namespace orvane::gui::sync
