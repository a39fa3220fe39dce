#include "gui/preferences/sync/timer_push_booking.h"

#include <algorithm>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/slot_census.h"
#include "data/timers.h"
#include "sync/sync_engine.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

namespace {

std::optional<PushBooking> booking_from(const json& v) {
    if (!v.is_object()) return std::nullopt;
    const auto key = v.find("key");
    const auto at = v.find("fire_at");
    if (key == v.end() || !key->is_string() || at == v.end() || !at->is_number()) return std::nullopt;
    if (os::timer_id_from_key(key->get<std::string>()).empty()) return std::nullopt;
    return PushBooking{key->get<std::string>(), at->get<double>()};
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

}  // namespace

os::PushTransportFactory session_push_transport(ConfigManager* config) {
    return [config]() -> std::shared_ptr<os::WorkerTransport> {
        if (!config) return nullptr;
        try {
            const auto session = load_session(*config);
            if (!session || session->second.empty()) return nullptr;
            return os::WorkerTransport::for_config(*config, session->second);
        } catch (...) {
            return nullptr;
        }
    };
}

TimerPushBooking::TimerPushBooking(TimerPushHooks hooks, QObject* parent) : QObject(parent), h_(std::move(hooks)) {
    wiring::note("TimerPushHooks", h_);
    setObjectName(QStringLiteral("timerPushBooking"));
    // The booking an earlier run left: compared like any other at the first
    // local change, so a timer stopped since then gets its cancel.
    if (h_.config) {
        try {
            _timer_push_state = booking_from(h_.config->get({"state", TIMER_PUSH_BOOKING_KEY}));
        } catch (...) {
            _timer_push_state.reset();
        }
    }
}

TimerPushBooking::~TimerPushBooking() { stop(); }

bool TimerPushBooking::ready() const {
    try {
        return h_.sync_ready && h_.sync_ready();
    } catch (...) {
        return false;
    }
}

os::TimerPushSender* TimerPushBooking::timer_push() {
    if (stopped_) return nullptr;
    if (!_timer_push_sender) {
        try {
            _timer_push_sender = std::make_unique<os::TimerPushSender>(h_.transport, os::MAX_QUEUED, h_.idle_s);
        } catch (const std::exception& e) {
            log::infof("timer: push sender unavailable (%s)", std::string(e.what()));
            return nullptr;
        }
    }
    return _timer_push_sender.get();
}

void TimerPushBooking::keep_booking(const std::optional<PushBooking>& booking) {
    if (booking == _timer_push_state) return;
    _timer_push_state = booking;
    if (!h_.config) return;
    try {
        h_.config->set({"state", TIMER_PUSH_BOOKING_KEY},
                       booking ? json{{"key", booking->key}, {"fire_at", booking->fire_at}} : json(nullptr));
    } catch (const std::exception& e) {
        log::infof("timer: push booking not kept: %s", std::string(e.what()));
    }
}

bool TimerPushBooking::timer_finished(TimerStore* store, const std::string& timer_id) {
    if (!store || timer_id.empty()) return false;
    try {
        const auto t = store->get(timer_id);
        return t && t->outcome == "finished";
    } catch (...) {
        return false;
    }
}

void TimerPushBooking::timer_push_reconcile() {
    if (!ready()) return;
    TimerStore* store = nullptr;
    json live;
    try {
        store = h_.timer_store ? h_.timer_store() : nullptr;
        if (store)
            if (const auto shared = store->shared()) live = os::push_record(*shared);
    } catch (...) {
        live = json();
    }
    std::optional<PushBooking> want;
    std::string body;
    if (!live.is_null() && os::schedulable(live)) {
        want = PushBooking{os::push_key(live.value("id", std::string())), os::fire_at(live)};
        body = os::push_body(live);
    }
    std::optional<PushBooking> have = _timer_push_state;
    os::TimerPushSender* sender = timer_push();
    if (!sender) return;
    if (have && (!want || want->key != have->key)) {
        const bool rang =
            std::find(_timer_push_rang.begin(), _timer_push_rang.end(), have->key) != _timer_push_rang.end();
        // A countdown that ran out keeps its booking: that booking is the ring.
        if (!rang && !timer_finished(store, os::timer_id_from_key(have->key))) sender->cancel(have->key);
        have.reset();
    }
    if (want && (!have || have->fire_at != want->fire_at))
        sender->schedule(want->key, want->fire_at, os::PUSH_TITLE, body, os::PUSH_URL);
    keep_booking(want);
}

void TimerPushBooking::timer_push_ring(const json& record) {
    if (!ready()) return;
    if (!record.is_object()) return;
    const auto id_it = record.find("id");
    const std::string id = id_it != record.end() && id_it->is_string() ? trimmed(id_it->get<std::string>()) : "";
    const auto mode = record.find("mode");
    if (id.empty() || mode == record.end() || !mode->is_string() || mode->get<std::string>() != "countdown") return;
    // Only the shared lane rings on the phone; an unreadable lane goes on.
    if (const auto lane = record.find("lane");
        lane != record.end() && lane->is_number() && lane->get<double>() != static_cast<double>(SHARED_LANE))
        return;
    os::TimerPushSender* sender = timer_push();
    if (!sender) return;
    const std::string key = os::push_key(id);
    sender->send(key, os::PUSH_TITLE, os::push_body(record), os::PUSH_URL);
    _timer_push_rang.push_back(key);
    while (_timer_push_rang.size() > os::PUSH_RANG_KEEP) _timer_push_rang.pop_front();
    if (_timer_push_state && _timer_push_state->key == key) keep_booking(std::nullopt);
}

void TimerPushBooking::stop() {
    stopped_ = true;
    if (_timer_push_sender) _timer_push_sender->stop();
}

}  // namespace orvane::gui::sync
