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

#include <functional>

class QObject;
class QThreadPool;

namespace orvane {

// Runs `fn` on the thread of `context`, later, through its event loop (a
// queued call: never at once, even from that thread).  Dropped, unrun, if
// `context` is destroyed first.  False when there is no context to queue on.
bool queue_on(QObject* context, std::function<void()> fn);

// Starts `fn` on one of `pool`'s threads.
void start_on(QThreadPool& pool, std::function<void()> fn);

}  // namespace orvane
