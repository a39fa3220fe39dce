#include "agent/http_front.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <vector>

#include "agent/server_limits.h"
#include "core/log.h"
#include "oslayer/sockets.h"

namespace orvane::agent {

using Clock = std::chrono::steady_clock;

void RefusalLog::note(const char* cause, Clock::time_point now) {
    long count = 0;
    {
        std::lock_guard lock(mu_);
        auto [it, first] = seen_.try_emplace(cause);
        Seen& seen = it->second;
        if (!first && now - seen.logged < REFUSAL_LOG_PERIOD) {
            ++seen.unlogged;
            return;
        }
        count = first ? 0 : seen.unlogged + 1;
        seen.logged = now;
        seen.unlogged = 0;
    }
    if (count == 0)
        log::infof("MCP server refused: %s", cause);
    else
        log::infof("MCP server refused: %s (%s times since the last note)", cause, count);
}

namespace {

constexpr const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// A connection still sending its request.
struct Reading {
    os::SocketHandle socket = os::NO_SOCKET;
    Clock::time_point accepted;
    Clock::time_point deadline;
    std::string in;
    bool head_done = false;
    std::size_t head_size = 0;
    std::size_t body_size = 0;
    HttpRequest request;
    bool done = false;  // answered, closed or handed to a request thread
};

struct Job {
    os::SocketHandle socket = os::NO_SOCKET;
    HttpRequest request;
};

// Best effort for a few bytes on a connection about to close.
void send_small(os::SocketHandle s, std::string_view bytes) {
    if (!bytes.empty()) (void)os::send_some(s, bytes.data(), bytes.size());
}

// Ends the connection: the peer reads the end of the answer, and what it
// sent beyond its request is taken in first so the close does not reset the
// connection under an answer not yet read.
void close_connection(os::SocketHandle s) {
    os::shutdown_sending(s);
    char buf[4096];
    for (int i = 0; i < 64 && os::receive_some(s, buf, sizeof buf) > 0; ++i) {
    }
    os::close_socket(s);
}

int millis_until(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
    return static_cast<int>(std::min<long long>(ms, 60000));
}

}  // namespace

struct HttpFront::State {
    State(Answer a, RefusalLog& r) : answer(std::move(a)), refusals(r) {}

    Answer answer;
    RefusalLog& refusals;
    os::SocketHandle listener = os::NO_SOCKET;
    os::SocketWaker waker;
    std::atomic<bool> stopping{false};
    bool started = false;
    bool stopped = false;

    std::vector<std::unique_ptr<Reading>> reading;  // oldest first; the reading thread's own

    std::mutex mu;
    std::condition_variable wake_workers;
    std::deque<Job> queue;
    bool workers_stop = false;

    std::unique_ptr<QThread> front;
    std::vector<std::unique_ptr<QThread>> workers;

    // ---------------------------------------------------------- reading thread

    void refuse(Reading& r, const char* cause, std::string_view bytes) {
        refusals.note(cause);
        send_small(r.socket, bytes);
        close_connection(r.socket);
        r.done = true;
    }

    void hand_over(Reading& r) {
        std::string body = r.in.substr(r.head_size, r.body_size);
        r.request.read_body = [body = std::move(body)](std::size_t n) -> std::optional<std::string> {
            if (n != body.size()) return std::nullopt;
            return body;
        };
        bool full = false;
        {
            std::lock_guard lock(mu);
            if (queue.size() >= static_cast<std::size_t>(MAX_QUEUED_REQUESTS))
                full = true;
            else
                queue.push_back(Job{r.socket, std::move(r.request)});
        }
        if (full) {
            refuse(r, "every request thread busy", format_reply(HttpReply{503, std::nullopt, {}}));
            return;
        }
        wake_workers.notify_one();
        r.done = true;
    }

    // Takes in what the connection has sent; hands the request over once it
    // is whole.
    void read_from(Reading& r, Clock::time_point now) {
        char buf[16384];
        while (!r.done) {
            std::size_t want = sizeof buf;
            if (r.head_done) want = std::min(want, r.head_size + r.body_size - r.in.size());
            const long n = os::receive_some(r.socket, buf, want);
            if (n == os::IO_WOULD_BLOCK) return;
            if (n <= 0) {
                // Gone before its request was whole: nothing to answer.
                os::close_socket(r.socket);
                r.done = true;
                return;
            }
            r.in.append(buf, static_cast<std::size_t>(n));
            if (!r.head_done) {
                HeadParse head = parse_head(r.in);
                if (head.state == HeadParse::State::Incomplete) continue;
                if (head.state == HeadParse::State::Bad) {
                    refuse(r, head.status == 431 ? "request head too large" : "malformed request head",
                           format_reply(HttpReply{head.status, std::nullopt, {}}));
                    return;
                }
                r.head_done = true;
                r.head_size = head.head_size;
                r.request = std::move(head.request);
                r.body_size = body_to_read(r.request).value_or(0);
                r.deadline = now + BODY_DEADLINE;
                if (r.in.size() < r.head_size + r.body_size && expects_continue(r.request))
                    send_small(r.socket, kContinue);
            }
            if (r.in.size() >= r.head_size + r.body_size) hand_over(r);
        }
    }

    // A connection just accepted whose bytes have not been read yet: its
    // client may well send them a moment after the connect.
    static bool fresh(const Reading& r, Clock::time_point now) {
        return !r.done && r.in.empty() && now - r.accepted < FRESH_GRACE;
    }

    // The oldest fresh connection and how many there are.
    std::pair<Reading*, std::size_t> fresh_ones(Clock::time_point now) const {
        Reading* oldest = nullptr;
        std::size_t n = 0;
        for (const auto& r : reading) {
            if (!fresh(*r, now)) continue;
            if (!oldest) oldest = r.get();
            ++n;
        }
        return {oldest, n};
    }

    // Whether one more connection may be accepted now: there is room among
    // the fresh ones, or the oldest of them has had its time to send.
    // Otherwise new connections wait in the system's queue until then.
    bool may_accept(Clock::time_point now) const {
        const auto [oldest, n] = fresh_ones(now);
        return n < static_cast<std::size_t>(MAX_FRESH_CONNECTIONS) || now - oldest->accepted >= FRESH_TIME;
    }

    // Keeps both bounds.  Fresh connections past theirs: the oldest fresh
    // one goes.  The others past theirs: the oldest without a whole head
    // goes, else the oldest still sending its body.  So a connection whose
    // head has been read goes only for another whose head has been read,
    // and a client whose bytes are still on their way is never put out for
    // a flood of connections that sent more.
    void keep_bounds(Clock::time_point now) {
        std::size_t young = fresh_ones(now).second, held = 0;
        for (const auto& r : reading) held += !r->done && !fresh(*r, now) ? 1 : 0;
        for (; young > static_cast<std::size_t>(MAX_FRESH_CONNECTIONS); --young)
            refuse(*fresh_ones(now).first, "replaced an idle connection", {});
        for (; held > static_cast<std::size_t>(MAX_READING_CONNECTIONS); --held) {
            Reading* victim = nullptr;
            for (const bool head_done : {false, true}) {
                for (auto& r : reading) {
                    if (r->done || fresh(*r, now) || r->head_done != head_done) continue;
                    victim = r.get();
                    break;
                }
                if (victim) break;
            }
            if (!victim) break;
            refuse(*victim,
                   victim->head_done ? "replaced a connection slow to send its body" : "replaced an idle connection",
                   {});
        }
    }

    void accept_some(Clock::time_point now) {
        for (int i = 0; i < ACCEPT_BATCH && !stopping && may_accept(now); ++i) {
            const os::SocketHandle s = os::accept_connection(listener);
            if (s == os::NO_SOCKET) return;
            auto r = std::make_unique<Reading>();
            r->socket = s;
            r->accepted = now;
            r->deadline = now + HEAD_DEADLINE;
            reading.push_back(std::move(r));
            // A client writes its request as it connects: it is often here
            // already, and then it takes no place at all.
            read_from(*reading.back(), now);
            keep_bounds(now);
        }
    }

    void expire(Clock::time_point now) {
        for (auto& r : reading) {
            if (r->done || r->deadline > now) continue;
            if (r->head_done)
                refuse(*r, "body not sent in time", format_reply(HttpReply{408, std::nullopt, {}}));
            else
                refuse(*r, "request head not sent in time",
                       r->in.empty() ? std::string() : format_reply(HttpReply{408, std::nullopt, {}}));
        }
    }

    void front_loop() {
        std::vector<os::SocketWait> waits;
        while (!stopping) {
            const Clock::time_point before = Clock::now();
            waits.clear();
            waits.push_back({waker.socket(), false, false});
            // No room for a new connection: the listener is left alone
            // until the oldest fresh one has had its time.
            const bool accepting = may_accept(before);
            const std::size_t first = accepting ? 2 : 1;
            if (accepting) waits.push_back({listener, false, false});
            Clock::time_point soonest = Clock::time_point::max();
            for (const auto& r : reading) {
                waits.push_back({r->socket, false, false});
                soonest = std::min(soonest, r->deadline);
            }
            if (!accepting) soonest = std::min(soonest, fresh_ones(before).first->accepted + FRESH_TIME);
            const int timeout = soonest == Clock::time_point::max() ? -1 : millis_until(soonest, before);
            if (os::wait_sockets(waits, timeout) < 0) {
                log::warning("MCP server: waiting on its connections failed");
                QThread::msleep(20);
                continue;
            }
            if (stopping) break;
            if (waits[0].ready) waker.drain();
            const Clock::time_point now = Clock::now();
            // Connections already held first: one whose request is here is
            // taken before new connections can push it out.
            const std::size_t held = reading.size();
            for (std::size_t i = 0; i < held; ++i)
                if (waits[i + first].ready) read_from(*reading[i], now);
            if (accepting ? waits[1].ready : may_accept(now)) accept_some(now);
            expire(now);
            keep_bounds(now);
            reading.erase(std::remove_if(reading.begin(), reading.end(), [](const auto& r) { return r->done; }),
                          reading.end());
        }
        for (auto& r : reading)
            if (!r->done) os::close_socket(r->socket);
        reading.clear();
        os::close_socket(listener);
        listener = os::NO_SOCKET;
    }

    // ---------------------------------------------------------- request threads

    void write_all(os::SocketHandle s, const std::string& bytes) {
        const Clock::time_point deadline = Clock::now() + WRITE_DEADLINE;
        std::size_t sent = 0;
        std::vector<os::SocketWait> wait{{s, true, false}};
        while (sent < bytes.size()) {
            const long n = os::send_some(s, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n == os::IO_FAILED) return;
            const Clock::time_point now = Clock::now();
            if (now >= deadline || os::wait_sockets(wait, millis_until(deadline, now)) < 0) {
                refusals.note("answer not taken in time");
                return;
            }
        }
    }

    void worker_loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mu);
                wake_workers.wait(lock, [&] { return workers_stop || !queue.empty(); });
                if (workers_stop) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            write_all(job.socket, answer(job.request));
            close_connection(job.socket);
        }
    }
};

HttpFront::HttpFront(Answer answer, RefusalLog& refusals)
    : state_(std::make_unique<State>(std::move(answer), refusals)) {}

HttpFront::~HttpFront() { stop(); }

int HttpFront::start(int port) {
    State& st = *state_;
    if (st.started) throw std::logic_error("the server's sockets start once");
    int bound = 0;
    st.listener = os::listen_loopback(port, LISTEN_BACKLOG, bound);
    if (st.listener == os::NO_SOCKET || !st.waker.ok()) {
        if (st.listener != os::NO_SOCKET) os::close_socket(st.listener);
        st.listener = os::NO_SOCKET;
        throw std::runtime_error("127.0.0.1:" + std::to_string(port) + " could not be bound (in use or not allowed)");
    }
    st.started = true;
    st.front.reset(QThread::create([&st] { st.front_loop(); }));
    st.front->setObjectName(QStringLiteral("orvane-mcp"));
    st.front->start();
    for (int i = 0; i < REQUEST_THREADS; ++i) {
        st.workers.emplace_back(QThread::create([&st] { st.worker_loop(); }));
        st.workers.back()->setObjectName(QStringLiteral("orvane-mcp-request"));
        st.workers.back()->start();
    }
    return bound;
}

void HttpFront::stop() {
    State& st = *state_;
    if (!st.started || st.stopped) return;
    st.stopped = true;
    st.stopping = true;
    st.waker.wake();
    st.front->wait();
    {
        std::lock_guard lock(st.mu);
        st.workers_stop = true;
    }
    st.wake_workers.notify_all();
    for (auto& w : st.workers) w->wait();
    for (Job& job : st.queue) os::close_socket(job.socket);
    st.queue.clear();
}

}  // namespace orvane::agent
