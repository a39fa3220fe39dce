// The program's own background threads, held from their start to their end.
//
// A thread that reads a store, the configuration or the main window must
// not outlive them, and nothing can end a thread from outside safely.  So
// every such thread is held here while it runs: the way out waits for the
// held threads within its bound, and when one is still running after that
// it flushes every store and leaves the process without destroying
// anything (see the quit path in app/boot.cpp).  A held thread therefore
// may use the stores and the configuration by plain pointer for as long as
// it runs; what it hands to the GUI goes through the GUI hop
// (core/handover.h), never through a window pointer it checks itself.
//
// Every held thread has a name, shown in the system's thread list, in
// debuggers and in crash reports (at most 15 characters show on Linux).
//
// The registry is never destroyed: a thread still running at the end of
// the process still finds it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QThread;

namespace orvane::workers {

// Starts `work` on a new thread named `name` and holds it until `work`
// returns.  A throw out of `work` is logged and goes no further.  Any thread.
void start(std::string name, std::function<void()> work);

// Holds a QThread that has not started yet, without a parent: from now
// until it has finished, after which it is deleted on the thread that owns
// the object (the GUI thread, for one made there).  The name becomes the
// thread's object name, which Qt gives the system thread when it starts;
// an empty name keeps the one the thread has.  The QThread is never
// destroyed while it runs.
void hold(QThread* thread, const std::string& name = {});

// Counts a QThread that something else owns (and deletes) as held, from
// now until it has finished.  Called before it starts.
void watch(QThread* thread);

// Whether a QThread is held or watched (it has not finished yet).
bool held(const QThread* thread);

// Held threads still running: all of them, and of those the QThreads.
int running();
int running_qthreads();

// The names of the held threads still running, sorted.
std::vector<std::string> running_names();

// Waits up to `bound` in all for the held threads to end; answers how many
// still run.  QThreads are waited for with QThread::wait, so the call needs
// no event loop; it is made on the GUI thread (where held QThreads are
// deleted), or on any thread when only plain threads are held.
int wait(std::chrono::milliseconds bound);

// Names the calling thread (the system's name and, when Qt knows the
// thread, its object name).
void name_this_thread(const std::string& name);

}  // namespace orvane::workers
