#include "core/credential_service.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/worker_threads.h"

namespace orvane {

namespace {

std::atomic<CredentialService*> g_current{nullptr};
std::mutex g_worker_mu;
std::shared_ptr<CredentialWorker> g_worker;

// A read that failed (a prompt dismissed, a locked keyring) is asked again
// only when something reads the entry after this long: each ask may bring
// the keyring's prompt up again.
constexpr double kAskAgainSeconds = 30;

constexpr char kWorkerName[] = "credential-store";

KeyringState state_of(os::CredStatus status) {
    switch (status) {
        case os::CredStatus::Ok:
        case os::CredStatus::NotFound: return KeyringState::Ready;
        case os::CredStatus::Unavailable: return KeyringState::Absent;
        case os::CredStatus::Failed: return KeyringState::Locked;
    }
    return KeyringState::Locked;
}

os::CredResult safe_get(const std::string& service, const std::string& user) {
    os::CredResult r;
    try {
        os::CredentialStore* s = os::platform().credentials;
        if (!s) {
            r.status = os::CredStatus::Unavailable;
            r.error = "no credential store";
            return r;
        }
        return s->get(service, user);
    } catch (const std::exception& e) {
        r.error = e.what();
    } catch (...) {
        r.error = caught_kind();
    }
    r.status = os::CredStatus::Failed;
    return r;
}

}  // namespace

struct CredentialWorker::Inner {
    using Key = std::pair<std::string, std::string>;
    struct Entry {
        MirrorRead::Known known = MirrorRead::Known::Waiting;
        bool asked = false;
        std::string value;
        std::string error;
        std::uint64_t generation = 0;
        double failed_at = 0;
        os::CredStatus status = os::CredStatus::Failed;
        int writes = 0;
    };

    mutable std::mutex mu;
    std::condition_variable wake;   // the worker waits for work
    std::condition_variable ended;  // waiters wait for their job, stop for the worker
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    bool worker_done = false;
    bool held_at_stop = false;  // a stop found the worker still in a call, and said so
    bool busy = false;
    std::thread::id worker;
    std::map<Key, Entry> mirror;
    KeyringState last = KeyringState::Unknown;

    // Signals go out under this lock; the service's destructor takes it
    // before the object goes, so the worker never emits through a dead one.
    std::mutex emit_mu;
    CredentialService* owner = nullptr;

    KeyringState state_locked() const { return busy || !jobs.empty() ? KeyringState::Waiting : last; }

    void emit_entry(const std::string& service, const std::string& user) {
        std::lock_guard lock(emit_mu);
        if (owner) emit owner->entry_changed(QString::fromStdString(service), QString::fromStdString(user));
    }
    void emit_state() {
        std::lock_guard lock(emit_mu);
        if (owner) emit owner->state_changed();
    }

    void loop() {
        std::unique_lock lock(mu);
        worker = std::this_thread::get_id();
        for (;;) {
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (jobs.empty()) break;  // stopping, with nothing left to do
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            const bool was_busy = busy;
            busy = true;
            lock.unlock();
            if (!was_busy) emit_state();
            try {
                job();
            } catch (...) {
                log_caught("credential store: a job");
            }
            lock.lock();
            busy = false;
            ended.notify_all();
            if (jobs.empty()) {
                lock.unlock();
                emit_state();
                lock.lock();
            }
        }
        worker_done = true;
        ended.notify_all();
    }
};

std::shared_ptr<CredentialWorker> CredentialWorker::current() {
    std::lock_guard lock(g_worker_mu);
    return g_worker;
}

KeyringState CredentialWorker::state() const {
    std::lock_guard lock(inner_->mu);
    return inner_->state_locked();
}

bool CredentialWorker::on_worker() const {
    std::lock_guard lock(inner_->mu);
    return inner_->worker == std::this_thread::get_id();
}

bool CredentialWorker::busy() const {
    std::lock_guard lock(inner_->mu);
    return inner_->busy || !inner_->jobs.empty();
}

void CredentialWorker::post(std::function<void()> job) {
    bool first = false;
    {
        std::lock_guard lock(inner_->mu);
        if (inner_->stopping) return;
        first = !inner_->busy && inner_->jobs.empty();
        inner_->jobs.push_back(std::move(job));
    }
    inner_->wake.notify_one();
    if (first) inner_->emit_state();
}

bool CredentialWorker::run_and_wait(std::function<void()> job) {
    if (on_worker()) {
        job();
        return true;
    }
    auto done = std::make_shared<bool>(false);  // under inner_->mu
    {
        std::lock_guard lock(inner_->mu);
        if (inner_->stopping) return false;
    }
    post([job = std::move(job), done, inner = inner_] {
        job();
        std::lock_guard lock(inner->mu);
        *done = true;
    });
    std::unique_lock lock(inner_->mu);
    inner_->ended.wait(lock, [&] { return *done || inner_->stopping; });
    return *done;
}

MirrorRead CredentialWorker::mirrored(const std::string& service, const std::string& user) {
    MirrorRead out;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(inner_->mu);
        Inner::Entry& e = inner_->mirror[{service, user}];
        out.known = e.known;
        out.value = e.value;
        out.error = e.error;
        out.status = e.status;
        const bool ask_again =
            e.known == MirrorRead::Known::Failed && monotonic_now() - e.failed_at >= kAskAgainSeconds;
        if (e.asked || (e.known != MirrorRead::Known::Waiting && !ask_again)) return out;
        e.asked = true;
        generation = e.generation;
    }
    post([self = CredentialWorker(inner_), service, user, generation]() mutable {
        const os::CredResult r = safe_get(service, user);
        self.note_outcome(r.status);
        self.learn(service, user, generation, r);
    });
    return out;
}

std::uint64_t CredentialWorker::generation(const std::string& service, const std::string& user) const {
    std::lock_guard lock(inner_->mu);
    auto it = inner_->mirror.find({service, user});
    return it == inner_->mirror.end() ? 0 : it->second.generation;
}

void CredentialWorker::learn(const std::string& service, const std::string& user, std::uint64_t generation,
                             const os::CredResult& read) {
    {
        std::lock_guard lock(inner_->mu);
        Inner::Entry& e = inner_->mirror[{service, user}];
        e.asked = false;
        // Changed meanwhile by the program itself: what it wrote stands.
        if (e.generation != generation) return;
        switch (read.status) {
            case os::CredStatus::Ok:
                e.known = MirrorRead::Known::Value;
                e.value = read.value;
                e.error.clear();
                break;
            case os::CredStatus::NotFound:
                e.known = MirrorRead::Known::Absent;
                e.value.clear();
                e.error.clear();
                break;
            default:
                e.known = MirrorRead::Known::Failed;
                e.value.clear();
                e.error = read.error;
                e.status = read.status;
                e.failed_at = monotonic_now();
                break;
        }
    }
    inner_->emit_entry(service, user);
}

std::uint64_t CredentialWorker::change(const std::string& service, const std::string& user,
                                       const std::optional<std::string>& value) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(inner_->mu);
        Inner::Entry& e = inner_->mirror[{service, user}];
        generation = ++e.generation;
        e.known = value ? MirrorRead::Known::Value : MirrorRead::Known::Absent;
        e.value = value.value_or(std::string());
        e.error.clear();
    }
    inner_->emit_entry(service, user);
    return generation;
}

KeyringState CredentialWorker::last_answer() const {
    std::lock_guard lock(inner_->mu);
    return inner_->last;
}

void CredentialWorker::note_outcome(os::CredStatus status) {
    bool changed = false;
    {
        std::lock_guard lock(inner_->mu);
        const KeyringState next = state_of(status);
        changed = inner_->last != next;
        inner_->last = next;
    }
    if (changed) inner_->emit_state();
}

void CredentialWorker::begin_write(const std::string& service, const std::string& user) {
    {
        std::lock_guard lock(inner_->mu);
        ++inner_->mirror[{service, user}].writes;
    }
    inner_->emit_entry(service, user);
}

void CredentialWorker::end_write(const std::string& service, const std::string& user) {
    {
        std::lock_guard lock(inner_->mu);
        Inner::Entry& e = inner_->mirror[{service, user}];
        if (e.writes > 0) --e.writes;
    }
    inner_->emit_entry(service, user);
}

bool CredentialWorker::writing(const std::string& service, const std::string& user) const {
    std::lock_guard lock(inner_->mu);
    auto it = inner_->mirror.find({service, user});
    return it != inner_->mirror.end() && it->second.writes > 0;
}

bool CredentialWorker::stop(std::chrono::milliseconds bound) {
    std::unique_lock lock(inner_->mu);
    inner_->stopping = true;
    inner_->wake.notify_all();
    inner_->ended.notify_all();
    const bool ended = inner_->ended.wait_for(lock, bound, [&] { return inner_->worker_done; });
    if (!ended && (inner_->busy || !inner_->jobs.empty())) {
        // Said once: a later stop of the way out finds the same call.
        if (!inner_->held_at_stop)
            log::infof("credential store: %d call(s) still with the keyring at the way out; they end with the process",
                       static_cast<int>(inner_->jobs.size()) + (inner_->busy ? 1 : 0));
        inner_->held_at_stop = true;
        inner_->jobs.clear();
    }
    return ended;
}

void CredentialWorker::forget() {
    {
        std::lock_guard lock(inner_->mu);
        inner_->mirror.clear();
        inner_->last = KeyringState::Unknown;
    }
    inner_->emit_state();
}

// ------------------------------------------------------------ the service

CredentialService::CredentialService(QObject* parent)
    : QObject(parent), worker_(std::make_shared<CredentialWorker>(std::make_shared<CredentialWorker::Inner>())) {
    worker_->inner_->owner = this;
    // Not one of the held threads (core/worker_threads.h): the bounded waits
    // of the way out wait for those, and none may wait on a keyring prompt.
    // It owns what it uses (Inner, shared), and the way out asks the
    // service whether it ended (stop) before it destroys anything.
    std::thread([inner = worker_->inner_] {
        workers::name_this_thread(kWorkerName);
        inner->loop();
    }).detach();
    CredentialService* expected = nullptr;
    if (!g_current.compare_exchange_strong(expected, this)) {
        log::warning("credential store: a second credential service was made; the first stays in use");
        return;
    }
    {
        std::lock_guard lock(g_worker_mu);
        g_worker = worker_;
    }
    // Whether there is a keyring at all, before anything needs to say so.
    // Asking for the service neither prompts nor writes.
    worker_->post([w = CredentialWorker(worker_->inner_)]() mutable {
        bool there = false;
        try {
            os::CredentialStore* s = os::platform().credentials;
            there = s && s->available();
        } catch (...) {
            log_caught("credential store: the first look");
        }
        if (w.last_answer() == KeyringState::Unknown)
            w.note_outcome(there ? os::CredStatus::Ok : os::CredStatus::Unavailable);
    });
}

CredentialService::~CredentialService() {
    worker_->stop(std::chrono::milliseconds(0));
    {
        std::lock_guard lock(worker_->inner_->emit_mu);
        worker_->inner_->owner = nullptr;
    }
    CredentialService* self = this;
    if (g_current.compare_exchange_strong(self, nullptr)) {
        std::lock_guard lock(g_worker_mu);
        g_worker.reset();
    }
}

CredentialService* CredentialService::current() { return g_current.load(); }

bool CredentialService::on_gui_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace orvane
