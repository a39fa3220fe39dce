// One sync cycle on a thread of its own.
//
// Every cycle runs on a SyncWorker.  A process-wide live set owns each
// worker from just before its thread starts until the thread has stopped:
// a thread object must never be destroyed while its thread runs, so the
// driver only points at its worker and the set is swept (on the GUI
// thread) before the next one is added and after the stop-all routine.
//
// No worker is ever ended forcibly: at exit the cancel flag (read between
// pull pages and push chunks) and the transport's abort handle end a cycle
// early, and a worker still running after the waits is left to end with
// the process.
#pragma once

#include <QMetaType>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sync/sync_engine.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::sync {

// The stores the program can sync, by kind (a missing store: no entry).
using StoresMap = std::vector<std::pair<std::string, std::shared_ptr<orvane::sync::SyncStore>>>;

// What one cycle is run with on the worker thread.
struct CycleContext {
    ConfigManager* config = nullptr;
    StoresMap stores;
    bool quiet_when_idle = false;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<orvane::sync::AbortHandle> abort;
};
// Runs one cycle; never throws (a throw is folded in by the worker).
using CycleRunner = std::function<orvane::sync::CycleResult(const CycleContext&)>;

// The program's cycle: the saved session (none: signed out, "not signed
// in", noted once an hour in `skipped`), a transport to the backend with
// it, the consent-scoped engine.
orvane::sync::CycleResult run_program_cycle(const CycleContext& context, orvane::sync::NoSessionSkipLog& skipped);

class SyncWorker : public QThread {
    Q_OBJECT
public:
    SyncWorker(ConfigManager* config, StoresMap stores, bool quiet_when_idle, CycleRunner runner);
    ~SyncWorker() override;

    // Asks the cycle to end early: the interruption request, the engine's
    // cancel flag and the transport's abort.  Any thread.
    void request_stop();

signals:
    // Exactly once per run, from the worker thread.
    void done(orvane::sync::CycleResult result);

protected:
    void run() override;

private:
    CycleContext context_;
    CycleRunner runner_;
};

// The live set.  keep_sync_worker_alive adds a worker (the set owns it from
// now on); reap_finished_sync_workers deletes every worker whose thread has
// stopped and answers how many; live_sync_workers is the set's size.  GUI
// thread, except live_sync_workers.
void keep_sync_worker_alive(SyncWorker* worker);
int reap_finished_sync_workers();
int live_sync_workers();

// Set once by stop_live_sync_workers, never cleared: no worker starts,
// no extra tick runs once it is set.
bool sync_shutting_down();
// Asks every running worker to stop and waits up to `wait_ms` for each,
// `apply_grace_ms` more while pulled records are being written, each wait
// no longer than the quit clock has left (core/shutdown_bound.h); a worker
// still running then is left to the process (logged), which counts it
// before it chooses how to leave.  Then sweeps.
void stop_live_sync_workers(int wait_ms = 8000, int apply_grace_ms = 20000);
// Clears the flag (tests only: one process runs many windows).
void reset_sync_shutdown_for_tests();

}  // namespace orvane::gui::sync

Q_DECLARE_METATYPE(orvane::sync::CycleResult)
