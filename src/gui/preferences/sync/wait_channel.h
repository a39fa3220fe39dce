// The held wait: one long-poll request kept open against the backend, so
// what the person does on the phone reaches this computer within about a
// second instead of at the next minute tick.
//
// WaitChannel is a thread of its own that only talks to the backend.  Each
// answer that carries records goes out through `answered` (queued to the
// GUI thread, where the main window applies it); the channel never writes
// a store.  The request itself runs on a short-lived thread "sync-wait"
// that owns everything it touches (its call, its abort handle, its result
// box), so the channel can walk away from a request blocked in a read and
// even be destroyed while it is still blocked.  Nothing is ever ended
// forcibly.
//
// Log lines carry counts, reasons and durations; never records, ids or
// bodies.
#pragma once

#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane::sync {
class AbortHandle;
class WorkerTransport;
}  // namespace orvane::sync

namespace orvane::gui::sync {

inline constexpr double WAIT_HOLD_S = 25.0;
inline constexpr double WAIT_BACKOFF_START_S = 5.0;
inline constexpr double WAIT_BACKOFF_MAX_S = 60.0;
inline constexpr double WAIT_MIN_ARM_GAP_S = 0.5;
inline constexpr double WAIT_IDLE_POLL_S = 0.25;
inline constexpr double WAIT_ABANDON_SLACK_S = 12.0;
inline constexpr double WAIT_RECHECK_S = 2.0;      // no transport or no kinds
inline constexpr double WAIT_SAME_CURSOR_S = 1.0;  // the cursor did not move, or nobody listens
inline constexpr const char* WAIT_OFF_SIGNED_OUT = "signed out";
inline constexpr const char* WAIT_OFF_NO_ROUTE = "this backend has no wait endpoint";

// One held request: the cursor, the kinds, the hold in seconds and the
// handle that can end it from another thread.  Answers the pull-shaped
// record, or throws the transport's error kinds.
using WaitCall = std::function<json(double since, const std::vector<std::string>& kinds, double timeout,
                                    const std::shared_ptr<orvane::sync::AbortHandle>& abort)>;
// Builds the call for the saved session; an empty call means no session.
// Runs on the channel's thread.
using WaitTransportFactory = std::function<WaitCall()>;
// The held wait of a transport (none: an empty call).
WaitCall wait_call_of(std::shared_ptr<orvane::sync::WorkerTransport> transport);

struct WaitChannelStats {
    long long arms = 0, answers = 0, records = 0, timeouts = 0, rate_limited = 0, unavailable = 0, errors = 0;
    double last_answer_at = 0.0, last_arm_at = 0.0;
};

// A snapshot for the developer section.
struct WaitChannelState {
    WaitChannelStats stats;
    bool wanted = false;
    std::string disabled;
    bool open = false;
    double open_since = 0.0, since = 0.0, backoff_until = 0.0, backoff_s = 0.0;
    bool running = false;
};

class WaitChannel : public QThread {
    Q_OBJECT
public:
    // All four callables run on the channel's thread.  `now` (epoch
    // seconds) is the clock of arms, back-offs and the abandon deadline.
    // Throws std::invalid_argument without a clock.
    WaitChannel(WaitTransportFactory transport, std::function<std::vector<std::string>()> kinds,
                std::function<double()> cursor, QObject* parent, std::function<double()> now);
    ~WaitChannel() override;

    // Open or close; closing hangs up a held request at once.  Any thread.
    void set_wanted(bool on);
    bool wanted() const;
    std::string disabled_reason() const;
    // A request is being held this instant.
    bool is_open() const;
    // Carrying the load: not switched off, wanted, not backing off, and the
    // thread runs.  Steady across the half second between two requests.
    bool active() const;
    // The engine got this far: moves the cursor forward only.
    void note_cursor(const json& cursor);
    // Lifts a "signed out" switch-off; any other reason stays.
    void clear_auth_block();
    // Stops the loop and waits up to `wait_ms` for it.  A thread that does
    // not end in time is left to end on its own (logged); answers whether
    // it ended.
    bool stop(int wait_ms = 2000);
    WaitChannelState state() const;

    // One pass of the loop: how many seconds to wait before the next.
    // Usable without the thread.
    double step();

signals:
    void answered(const orvane::json& answer);

protected:
    void run() override;

private:
    struct Box;
    enum class Outcome { Answer, Abandoned };

    double now() const;
    double back_off(double asked = 0.0);
    void disable(const std::string& reason);
    double on_answer(const json& answer);
    Outcome hold_request(const WaitCall& call, double since, const std::vector<std::string>& kinds, json& answer);
    bool stopping() const;
    void abort_held();

    WaitTransportFactory transport_;
    std::function<std::vector<std::string>()> kinds_;
    std::function<double()> cursor_;
    std::function<double()> now_;

    mutable std::recursive_mutex mu_;
    bool wanted_ = false;
    std::string disabled_;
    double since_ = 0.0;
    double backoff_until_ = 0.0;
    double backoff_s_ = 0.0;
    double open_since_ = 0.0;
    WaitChannelStats stats_;
    // The held request's abort handle (a fresh one per request).
    std::shared_ptr<orvane::sync::AbortHandle> abort_;

    // The stop event.
    mutable std::mutex stop_mu_;
    std::condition_variable stop_cv_;
    bool stop_ = false;
};

}  // namespace orvane::gui::sync
