#include "gui/preferences/sync/sync_worker.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <set>

#include "core/log.h"
#include "core/session.h"
#include "core/shutdown_bound.h"
#include "sync/adapters.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

namespace {

std::mutex& live_mutex() {
    static std::mutex mu;
    return mu;
}
std::set<SyncWorker*>& live_set() {
    static std::set<SyncWorker*> s;
    return s;
}
std::atomic<bool>& shutting_down_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

os::CycleResult run_program_cycle(const CycleContext& c, os::NoSessionSkipLog& skipped) {
    os::CycleResult r = os::SyncEngine::blank_result();
    try {
        if (!c.config) throw std::runtime_error("no configuration");
        const auto session = load_session(*c.config);
        if (!session || session->second.empty()) {
            skipped.note();
            r.signed_out = true;
            r.error = "not signed in";
            return r;
        }
        auto transport = os::WorkerTransport::for_config(*c.config, session->second);
        transport->set_abort(c.abort);
        auto engine = os::build_scoped_engine(*c.config, c.stores, transport, c.quiet_when_idle);
        engine->set_cancel_flag(c.cancel);
        return engine->run_cycle();
    } catch (const std::exception& e) {
        r.error = e.what();
    } catch (...) {
        r.error = "unknown failure";
    }
    return r;
}

SyncWorker::SyncWorker(ConfigManager* config, StoresMap stores, bool quiet_when_idle, CycleRunner runner)
    : runner_(std::move(runner)) {
    static const int registered = qRegisterMetaType<os::CycleResult>();
    (void)registered;
    context_.config = config;
    context_.stores = std::move(stores);
    context_.quiet_when_idle = quiet_when_idle;
    context_.cancel = std::make_shared<std::atomic<bool>>(false);
    context_.abort = std::make_shared<os::AbortHandle>();
    setObjectName(QStringLiteral("sync-worker"));
}

SyncWorker::~SyncWorker() = default;

void SyncWorker::request_stop() {
    requestInterruption();
    context_.cancel->store(true);
    context_.abort->abort();
}

void SyncWorker::run() {
    os::CycleResult result = os::SyncEngine::blank_result();
    try {
        if (runner_) result = runner_(context_);
        else result.error = "no cycle to run";
    } catch (const std::exception& e) {
        result = os::SyncEngine::blank_result();
        result.error = e.what();
    } catch (...) {
        result = os::SyncEngine::blank_result();
        result.error = "unknown failure";
    }
    emit done(result);
}

void keep_sync_worker_alive(SyncWorker* worker) {
    if (!worker) return;
    std::lock_guard<std::mutex> lock(live_mutex());
    live_set().insert(worker);
}

int reap_finished_sync_workers() {
    std::vector<SyncWorker*> gone;
    {
        std::lock_guard<std::mutex> lock(live_mutex());
        for (auto it = live_set().begin(); it != live_set().end();) {
            SyncWorker* w = *it;
            if (w->isFinished() || !w->isRunning()) {
                gone.push_back(w);
                it = live_set().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (SyncWorker* w : gone) {
        // Stopped: its run() has returned, so destroying it is safe.
        w->wait();
        delete w;
    }
    return static_cast<int>(gone.size());
}

int live_sync_workers() {
    std::lock_guard<std::mutex> lock(live_mutex());
    return static_cast<int>(live_set().size());
}

bool sync_shutting_down() { return shutting_down_flag().load(); }

void reset_sync_shutdown_for_tests() { shutting_down_flag().store(false); }

void stop_live_sync_workers(int wait_ms, int apply_grace_ms) {
    shutting_down_flag().store(true);
    std::vector<SyncWorker*> copy;
    {
        std::lock_guard<std::mutex> lock(live_mutex());
        copy.assign(live_set().begin(), live_set().end());
    }
    for (SyncWorker* w : copy) {
        try {
            if (!w->isRunning()) continue;
            w->request_stop();
            // At quit, no longer than the quit clock has left: the stop has
            // cut the cycle's requests short, and a worker still running is
            // left to the process, which flushes every store and leaves
            // without destroying what the worker holds.
            if (w->wait(QDeadlineTimer(quit_time_left(std::chrono::milliseconds(wait_ms)).count()))) continue;
            if (os::is_applying() &&
                w->wait(QDeadlineTimer(quit_time_left(std::chrono::milliseconds(apply_grace_ms)).count())))
                continue;
            // Ending a thread forcibly could leave a lock or the TLS state
            // held and hang the exit; it is left to end with the process.
            log::warning("sync: worker still running at shutdown, left to end with the process");
        } catch (const std::exception& e) {
            log::infof("sync: shutdown wait failed: %s", e.what());
        }
    }
    reap_finished_sync_workers();
}

}  // namespace orvane::gui::sync
