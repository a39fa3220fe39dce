// The main window's side of the phone's ring for the shared timer: after
// every local timer change it compares the booking that ought to be on the
// backend with the one this computer made and sends only the difference;
// a countdown that ran out here rings at once.
//
// The booking this computer made is kept in state.timer_push_booking, so a
// booking left by an earlier run whose timer can no longer ring is
// cancelled at the first comparison after a restart.  Only the GUI thread
// touches the booking and the rung keys.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "sync/timer_push.h"

namespace orvane {
class ConfigManager;
class TimerStore;
}  // namespace orvane

namespace orvane::gui::sync {

inline constexpr const char* TIMER_PUSH_BOOKING_KEY = "timer_push_booking";

struct PushBooking {
    std::string key;
    double fire_at = 0.0;
    bool operator==(const PushBooking&) const = default;
};

struct TimerPushHooks {
    ConfigManager* config = nullptr;
    // Whether sync may send anything now.
    std::function<bool()> sync_ready;
    // The timer store (null: none).
    std::function<TimerStore*()> timer_store;
    // The transport for the saved session, on the sender's thread.
    orvane::sync::PushTransportFactory transport;
    // Tests: the sender's idle time.
    double idle_s = orvane::sync::PUSH_IDLE_S;

    template <class Census>
    void describe(Census& c) const {
        c.required("sync_ready", sync_ready);
        c.required("timer_store", timer_store);
        c.required("transport", transport);
    }
};

// The sender's transport over the saved session: nothing without one.
orvane::sync::PushTransportFactory session_push_transport(ConfigManager* config);

class TimerPushBooking : public QObject {
    Q_OBJECT
public:
    explicit TimerPushBooking(TimerPushHooks hooks, QObject* parent = nullptr);
    ~TimerPushBooking() override;

    // The sender, made on first use; nothing after stop or on a failure.
    orvane::sync::TimerPushSender* timer_push();
    // Brings the booking in line with the shared timer.
    void timer_push_reconcile();
    // The store holds that timer and it ran out ("finished").
    static bool timer_finished(TimerStore* store, const std::string& timer_id);
    // Rings the phone now for a shared countdown that ran out here.
    void timer_push_ring(const json& record);
    // Stops the sender; nothing is made or sent after it.
    void stop();

    std::unique_ptr<orvane::sync::TimerPushSender> _timer_push_sender;
    std::optional<PushBooking> _timer_push_state;
    std::deque<std::string> _timer_push_rang;

private:
    bool ready() const;
    void keep_booking(const std::optional<PushBooking>& booking);

    TimerPushHooks h_;
    bool stopped_ = false;
};

}  // namespace orvane::gui::sync
