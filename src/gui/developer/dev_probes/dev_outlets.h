// Where a developer handler reports: the developer section's result dialog
// and status pulse, a toast in the main window, a plain message box.  The
// page fills them; a test records them.  An empty slot swallows the report.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/handover.h"
#include "core/log.h"
#include "core/worker_threads.h"

namespace orvane::gui::dev_probes {

struct DevOutlets {
    // The copyable result dialog (title, message, whether it reports a failure).
    std::function<void(const QString& title, const QString& message, bool error)> result;
    // A toast in the main window: kind "info", "success" or "warning".
    std::function<void(const QString& message, const QString& kind)> toast;
    // An info toast at the top of the main window.
    std::function<void(const QString& message)> toast_top;
    // A plain message box: information, or a warning with `warning`.
    std::function<void(const QString& title, const QString& text, bool warning)> message_box;

    void say_result(const QString& title, const QString& message, bool error = false) const {
        if (result) result(title, message, error);
    }
    void say_toast(const QString& message, const QString& kind = QStringLiteral("info")) const {
        if (toast) toast(message, kind);
    }
    void say_toast_top(const QString& message) const {
        if (toast_top) toast_top(message);
    }
    void say_box(const QString& title, const QString& text, bool warning = false) const {
        if (message_box) message_box(title, text, warning);
    }
    // A press whose surface has no owner in this window (one built without
    // the start-up's hooks) shows nothing; the log says which.
    static void hook_absent(const char* what) {
        log::infof("%s: this window has no hook for it, so nothing is shown", what);
    }

    template <class Census>
    void describe(Census& c) const {
        c.required("result", result);
        c.required("toast", toast);
        c.required("toast_top", toast_top);
        c.required("message_box", message_box);
    }
};

// Thrown by a source whose owner this window does not have; the probe
// answers it with hook_absent().
struct NotInThisWindow : std::runtime_error {
    NotInThisWindow() : std::runtime_error("not part of this window") {}
};

// Runs `job` on a parentless QThread named `name`, held until it ends (at
// quit the program waits for it within a bound), and hands its answer to
// `back` on the GUI thread through the GUI hop, only while `context` lives
// (checked there, where it is destroyed).  A throw out of the job answers
// what `on_throw` makes of the exception's text.
template <class T>
QThread* off_main(QObject* context, const char* name, std::function<T()> job,
                  std::function<T(const QString& what)> on_throw, std::function<void(const T&)> back) {
    QPointer<QObject> alive(context);
    QThread* worker = QThread::create([job = std::move(job), on_throw = std::move(on_throw), back = std::move(back),
                                       alive]() mutable {
        T answer;
        try {
            answer = job();
        } catch (const std::exception& e) {
            answer = on_throw(QString::fromUtf8(e.what()));
        } catch (...) {
            answer = on_throw(QStringLiteral("unknown error"));
        }
        on_gui_while(alive, [back = std::move(back), answer = std::move(answer)] { back(answer); });
    });
    workers::hold(worker, name);
    worker->start();
    return worker;
}

}  // namespace orvane::gui::dev_probes
