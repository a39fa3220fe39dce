// The phone's ring for the shared timer.
//
// The phone web app cannot keep time while it is closed, so this computer
// books the ring with the backend ahead of time when a shared countdown
// starts, moves or cancels the booking when it is paused, resumed, replaced
// or stopped, and asks for an immediate ring when it sees the countdown run
// out here.  A notice never carries the person's own words: title and body
// come from the timer's preset and length alone, never its label.
//
// Every call is sent and forgotten on one small worker thread ("timer-push")
// that lives only while there is work; a backend without the push routes
// (404 or 503) is counted and otherwise passed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/json.h"

namespace orvane {
struct Timer;
}

namespace orvane::sync {

class WorkerTransport;

inline constexpr const char* PUSH_TITLE = "Orvane";
inline constexpr const char* PUSH_URL = "/app/timers";
inline constexpr std::size_t MAX_QUEUED = 32;
inline constexpr const char* KEY_PREFIX = "timer:";
inline constexpr const char* KEY_SUFFIX = ":end";
inline constexpr const char* DEFAULT_KIND = "Timer";
// An idle sender's worker ends after this many seconds without work.
inline constexpr double PUSH_IDLE_S = 30.0;
// The keys rung from here that are remembered.
inline constexpr std::size_t PUSH_RANG_KEEP = 12;

// "timer:" + the trimmed id + ":end"; both devices use it for the same end.
std::string push_key(const std::string& timer_id);
// The id back from a key; empty for text that is not such a key.
std::string timer_id_from_key(const std::string& key);
// "Pomodoro", "Break", "Co-work", "Flow", else "Timer".
std::string push_kind(const std::string& preset);

// A timer record as the push reads it: a mapping (a timer's dictionary
// form); anything else reads as empty.
json push_record(const Timer& timer);

// "{kind} is done." plus the rounded minutes ("1 minute", "25 minutes")
// when there is at least one; never the label.
std::string push_body(const json& record);
// A countdown with a length, not ended, not paused, with an id.
bool schedulable(const json& record);
// started_at + length_sec + paused_total_sec, on the timer's own clock.
double fire_at(const json& record);

// The transport of one operation, built on the sender's thread; nothing
// when there is no session.
using PushTransportFactory = std::function<std::shared_ptr<WorkerTransport>()>;

struct PushStats {
    int scheduled = 0;
    int canceled = 0;
    int sent = 0;
    int dropped = 0;
    int failed = 0;
    int unavailable = 0;
    double last_at = 0.0;
    std::string last_op;
    std::string last_result;
    // Operations waiting, and whether the worker thread is alive.
    std::size_t queued = 0;
    bool running = false;
};

class TimerPushSender {
public:
    explicit TimerPushSender(PushTransportFactory factory, std::size_t max_queued = MAX_QUEUED,
                             double idle_s = PUSH_IDLE_S);
    // Stops; a worker still in a request finishes it on its own.
    ~TimerPushSender();
    TimerPushSender(const TimerPushSender&) = delete;
    TimerPushSender& operator=(const TimerPushSender&) = delete;

    // Each returns at once; the call is made on the worker thread.
    void schedule(const std::string& key, double fire_time, const std::string& title, const std::string& body,
                  const std::string& url = PUSH_URL);
    void cancel(const std::string& key);
    void send(const std::string& key, const std::string& title, const std::string& body,
              const std::string& url = PUSH_URL);

    PushStats stats() const;
    // No further operations are taken or carried out.
    void stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvane::sync
