// What the developer handlers reported, recorded in order, and a wait that
// turns the event loop until a worker's answer has come back.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <functional>
#include <vector>

#include "fakes/event_wait.h"
#include "gui/developer/dev_probes/dev_outlets.h"

namespace orvane::test {

struct Reported {
    QString what;   // "result", "toast" or "box"
    QString title;  // the title, or the toast's kind
    QString text;
    bool error = false;
};

struct OutletRecorder {
    std::vector<Reported> seen;

    gui::dev_probes::DevOutlets outlets() {
        gui::dev_probes::DevOutlets o;
        o.result = [this](const QString& t, const QString& m, bool e) { seen.push_back({"result", t, m, e}); };
        o.toast = [this](const QString& m, const QString& kind) { seen.push_back({"toast", kind, m, false}); };
        o.toast_top = [this](const QString& m) { seen.push_back({"toast", "top", m, false}); };
        o.message_box = [this](const QString& t, const QString& m, bool w) { seen.push_back({"box", t, m, w}); };
        return o;
    }
    const Reported& last() const { return seen.back(); }
};

// Turns the event loop until `done` or `ms` have passed.
inline bool spin_until(const std::function<bool()>& done, int ms = 10000) {
    return orvane::test::run_events_until(done, ms);
}

}  // namespace orvane::test
