// Running the application's events while a test waits for something,
// without keeping a processor busy.  processEvents() with a time limit
// returns at once when nothing is pending, so a loop around it spins a
// whole core for as long as the test waits; on a machine of two cores that
// took the processor from the window or worker being waited for and from the
// tests running beside it.  One turn here handles what is pending or sleeps
// until the next event arrives, at most `tick_ms` later.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace orvane::test {

inline void run_events_once(int tick_ms = 5) {
    QTimer wake;  // its timeout is an event: the wait below ends by then
    wake.setSingleShot(true);
    wake.start(tick_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
}

// Runs the events for `ms` milliseconds.
inline void run_events_for(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) run_events_once(int(std::min<qint64>(5, std::max<qint64>(1, ms - t.elapsed()))));
}

// Runs the events until `done` holds (true) or `ms` milliseconds passed
// (false, unless `done` holds then).
inline bool run_events_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return done();
        run_events_once();
    }
    return true;
}

}  // namespace orvane::test
