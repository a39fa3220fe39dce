#pragma once
// Handing work to another thread through Qt, in a way thread checkers can
// follow.
//
// Qt passes a queued functor or a pool job across threads under its own
// locks.  Those wait on futexes directly, so a race detector running over a
// Qt that was not built for it sees the sender write the functor's captures
// and the receiver read them with nothing between the two.  Both helpers
// below also hold a plain mutex while Qt takes the work, and the work takes
// the same mutex before it touches anything it carries: a real lock between
// the two threads that any checker sees, for the cost of an uncontended lock
// at each end.

#include <QPointer>
#include <functional>
#include <utility>

class QObject;
class QThreadPool;

namespace orvane {

// Runs `fn` on the thread of `context`, later, through its event loop (a
// queued call: never at once, even from that thread).  Dropped, unrun, if
// `context` is destroyed first.  False when there is no context to queue on.
bool queue_on(QObject* context, std::function<void()> fn);

// Starts `fn` on one of `pool`'s threads.
void start_on(QThreadPool& pool, std::function<void()> fn);

// The GUI hop: runs `fn` on the GUI thread (the application object's): at
// once when called there, else queued through its event loop.  A throw is
// logged and goes no further.  False when there is no application object.
// The application object outlives every window and every thread the
// program holds (core/worker_threads.h), so a worker may hop at any time;
// it never calls a window it holds a pointer to, which may be going away
// on the GUI thread at that very moment.
bool on_gui(std::function<void()> fn);

// The same, run only if `alive` still exists when the GUI thread comes to
// it (the check is made there, where the object is destroyed).
template <class T>
bool on_gui_while(QPointer<T> alive, std::function<void()> fn) {
    return on_gui([alive = std::move(alive), fn = std::move(fn)] {
        if (alive && fn) fn();
    });
}

}  // namespace orvane
