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
    // What a press says when what it shows or switches has no owner in this
    // window, so no press goes unanswered.
    void say_not_here() const { say_toast(QStringLiteral("Not part of this build yet."), QStringLiteral("warning")); }

    template <class Census>
    void describe(Census& c) const {
        c.required("result", result);
        c.required("toast", toast);
        c.required("toast_top", toast_top);
        c.required("message_box", message_box);
    }
};

// Thrown by a source whose owner this window does not have; the probe
// answers it with say_not_here().
struct NotInThisWindow : std::runtime_error {
    NotInThisWindow() : std::runtime_error("not part of this window") {}
};

// Runs `job` on a parentless QThread named `name` and hands its answer to
// `back` on the GUI thread, only while `context` lives.  The thread is kept
// until it ends (at quit the program waits for it within a bound).  A throw
// out of the job answers what `on_throw` makes of the exception's text.
template <class T>
QThread* off_main(QObject* context, const char* name, std::function<T()> job,
                  std::function<T(const QString& what)> on_throw, std::function<void(const T&)> back);

void keep_thread(QThread* thread);

template <class T>
QThread* off_main(QObject* context, const char* name, std::function<T()> job,
                  std::function<T(const QString& what)> on_throw, std::function<void(const T&)> back) {
    auto answer = std::make_shared<T>();
    QThread* worker = QThread::create([job = std::move(job), on_throw = std::move(on_throw), answer] {
        try {
            *answer = job();
        } catch (const std::exception& e) {
            *answer = on_throw(QString::fromUtf8(e.what()));
        } catch (...) {
            *answer = on_throw(QStringLiteral("unknown error"));
        }
    });
    worker->setObjectName(QString::fromLatin1(name));
    QPointer<QObject> ctx(context);
    // `finished` is emitted on the worker's thread; queued to the context,
    // the answer is read on the GUI thread after the job has written it.
    QObject::connect(
        worker, &QThread::finished, context,
        [ctx, answer, back = std::move(back)] {
            if (ctx) back(*answer);
        },
        Qt::QueuedConnection);
    keep_thread(worker);
    worker->start();
    return worker;
}

}  // namespace orvane::gui::dev_probes
