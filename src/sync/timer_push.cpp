#include "sync/timer_push.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <thread>
#include <typeinfo>
#include <utility>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "core/clock.h"
#include "core/log.h"
#include "core/worker_threads.h"
#include "data/timers.h"
#include "sync/sync_engine.h"

namespace orvane::sync {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(b, e - b + 1);
}

std::string text_of(const json& r, const char* key) {
    if (!r.is_object()) return {};
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing or unreadable number reads as 0.
double number_of(const json& r, const char* key) {
    if (!r.is_object()) return 0.0;
    const auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return 0.0;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0.0;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string type_name(const std::exception& e) {
    const char* raw = typeid(e).name();
#if defined(__GNUG__)
    int status = 0;
    char* out = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && out) {
        std::string name(out);
        std::free(out);
        const auto colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
    std::free(out);
#endif
    return raw;
}

}  // namespace

std::string push_key(const std::string& timer_id) { return KEY_PREFIX + trimmed(timer_id) + KEY_SUFFIX; }

std::string timer_id_from_key(const std::string& key) {
    const std::string prefix(KEY_PREFIX), suffix(KEY_SUFFIX);
    if (key.size() < prefix.size() + suffix.size()) return {};
    if (key.compare(0, prefix.size(), prefix) != 0) return {};
    if (key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
    return key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
}

std::string push_kind(const std::string& preset) {
    const std::string p = lower(trimmed(preset));
    if (p == "pomodoro") return "Pomodoro";
    if (p == "break") return "Break";
    if (p == "cowork") return "Co-work";
    if (p == "flow") return "Flow";
    return DEFAULT_KIND;
}

json push_record(const Timer& timer) { return timer.to_dict(); }

std::string push_body(const json& record) {
    const std::string kind = push_kind(text_of(record, "preset"));
    // To the nearest whole minute, an exact half going to the even neighbour.
    const double minutes = std::nearbyint(number_of(record, "length_sec") / 60.0);
    if (!(minutes > 0)) return kind + " is done.";
    return kind + " is done. " + minutes_label(minutes) + ".";
}

bool schedulable(const json& record) {
    return text_of(record, "mode") == "countdown" && number_of(record, "length_sec") > 0 &&
           !(number_of(record, "ended_at") > 0) && !(number_of(record, "paused_at") > 0) &&
           !trimmed(text_of(record, "id")).empty();
}

double fire_at(const json& record) {
    return number_of(record, "started_at") + number_of(record, "length_sec") + number_of(record, "paused_total_sec");
}

// ------------------------------------------------------------------ sender

namespace {

struct Op {
    enum Kind { Schedule, Cancel, Send, Stop } kind = Stop;
    std::string key, title, body, url;
    double fire_time = 0.0;
};

const char* op_name(Op::Kind k) {
    switch (k) {
        case Op::Schedule:
            return "schedule";
        case Op::Cancel:
            return "cancel";
        case Op::Send:
            return "send";
        default:
            return "stop";
    }
}

}  // namespace

struct TimerPushSender::State {
    PushTransportFactory factory;
    std::size_t max_queued = MAX_QUEUED;
    double idle_s = PUSH_IDLE_S;

    mutable std::mutex mu;
    std::condition_variable cv;
    std::deque<Op> queue;
    bool stopped = false;
    bool running = false;
    PushStats counts;

    // Under the lock.
    void count(int PushStats::*counter, const char* op, const std::string& result) {
        ++(counts.*counter);
        counts.last_at = orvane::now();
        counts.last_op = op;
        counts.last_result = result;
    }
    void count_locked(int PushStats::*counter, const char* op, const std::string& result) {
        std::lock_guard<std::mutex> l(mu);
        count(counter, op, result);
    }
};

namespace {

using State = TimerPushSender::State;

void carry_out(State& st, const Op& op) {
    const char* name = op_name(op.kind);
    std::shared_ptr<WorkerTransport> transport;
    try {
        transport = st.factory ? st.factory() : nullptr;
    } catch (...) {
        transport = nullptr;
    }
    if (!transport) {
        st.count_locked(&PushStats::dropped, name, "no session");
        return;
    }
    int PushStats::*counter = &PushStats::failed;
    std::string result;
    try {
        switch (op.kind) {
            case Op::Schedule:
                transport->schedule_push(op.key, op.fire_time, op.title, op.body, op.url);
                counter = &PushStats::scheduled;
                break;
            case Op::Cancel:
                transport->cancel_push(op.key);
                counter = &PushStats::canceled;
                break;
            case Op::Send:
                transport->send_push(op.key, op.title, op.body, op.url);
                counter = &PushStats::sent;
                break;
            default:
                return;
        }
        result = "ok";
    } catch (const SyncUnavailable& e) {
        counter = &PushStats::unavailable;
        result = e.status() ? "unavailable " + std::to_string(e.status()) : std::string("unavailable");
    } catch (const SyncAuthExpired&) {
        result = "signed out";
    } catch (const SyncRateLimited&) {
        result = "rate limited";
    } catch (const std::exception& e) {
        result = type_name(e);
    } catch (...) {
        result = "unknown";
    }
    st.count_locked(counter, name, result);
    // Never a title, body or address: the operation, the id's start, the result.
    log::infof("timer: push %s %s: %s", name, timer_id_from_key(op.key).substr(0, 8), result);
}

void work(const std::shared_ptr<State>& st) {
    const auto idle = std::chrono::duration<double>(st->idle_s);
    for (;;) {
        Op op;
        {
            std::unique_lock<std::mutex> l(st->mu);
            const bool woke = st->cv.wait_for(l, idle, [&] { return st->stopped || !st->queue.empty(); });
            // Idle (nothing waits, checked under the lock an enqueue takes)
            // or stopped: this worker ends; the next operation starts another.
            if (!woke || st->stopped) {
                st->running = false;
                return;
            }
            op = std::move(st->queue.front());
            st->queue.pop_front();
            if (op.kind == Op::Stop) {
                st->running = false;
                return;
            }
        }
        carry_out(*st, op);
    }
}

void take(const std::shared_ptr<State>& st, Op op) {
    std::lock_guard<std::mutex> l(st->mu);
    if (st->stopped) return;
    if (st->queue.size() >= st->max_queued) {
        st->count(&PushStats::dropped, op_name(op.kind), "queue full");
        return;
    }
    st->queue.push_back(std::move(op));
    if (!st->running) {
        st->running = true;
        try {
            // Held, not joined: it never keeps the process alive, and it
            // holds the state it needs, so the sender may go while a call
            // is out; the way out counts it.
            workers::start("timer-push", [st] { work(st); });
        } catch (...) {
            st->running = false;
            st->queue.pop_back();
            st->count(&PushStats::failed, "start", "no thread");
            return;
        }
    }
    st->cv.notify_one();
}

}  // namespace

TimerPushSender::TimerPushSender(PushTransportFactory factory, std::size_t max_queued, double idle_s)
    : state_(std::make_shared<State>()) {
    state_->factory = std::move(factory);
    state_->max_queued = max_queued;
    state_->idle_s = idle_s;
}

TimerPushSender::~TimerPushSender() { stop(); }

void TimerPushSender::schedule(const std::string& key, double fire_time, const std::string& title,
                               const std::string& body, const std::string& url) {
    take(state_, {Op::Schedule, key, title, body, url, fire_time});
}

void TimerPushSender::cancel(const std::string& key) { take(state_, {Op::Cancel, key, {}, {}, {}, 0.0}); }

void TimerPushSender::send(const std::string& key, const std::string& title, const std::string& body,
                           const std::string& url) {
    take(state_, {Op::Send, key, title, body, url, 0.0});
}

PushStats TimerPushSender::stats() const {
    std::lock_guard<std::mutex> l(state_->mu);
    PushStats s = state_->counts;
    s.queued = 0;
    for (const Op& op : state_->queue)
        if (op.kind != Op::Stop) ++s.queued;
    s.running = state_->running;
    return s;
}

void TimerPushSender::stop() {
    std::lock_guard<std::mutex> l(state_->mu);
    if (state_->stopped) return;
    state_->stopped = true;
    // The worker checks the flag before each operation; the marker only
    // wakes it sooner, and is skipped when the queue is full.
    if (state_->queue.size() < state_->max_queued) state_->queue.push_back(Op{});
    state_->cv.notify_all();
}

}  // namespace orvane::sync
