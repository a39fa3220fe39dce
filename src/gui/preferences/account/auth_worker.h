// One account request on a short-lived thread of its own.  A worker has no
// parent: a process-wide set keeps it until its thread has finished, so a
// dialog that closes (or is destroyed) while a request is in flight never
// destroys a running thread.  Its `done` reaches whoever is still listening.
#pragma once

#include <QMetaType>
#include <QThread>
#include <functional>

#include "core/auth_client.h"

Q_DECLARE_METATYPE(orvane::auth::AuthResult)

namespace orvane::gui::account {

class AuthWorker : public QThread {
    Q_OBJECT
public:
    using Call = std::function<auth::AuthResult()>;

    // Starts the call at once and answers the worker (owned by the set).
    // GUI thread only.
    static AuthWorker* start_call(Call call);
    // The same with `on_done` connected (in `context`'s thread, dropped when
    // `context` is gone) before the thread starts, so an answer that comes
    // back at once is never emitted to nobody.
    static AuthWorker* start_call(Call call, QObject* context, std::function<void(const auth::AuthResult&)> on_done);
    // Workers whose thread has not finished yet (GUI thread only).
    static int live();

signals:
    // Once, with the call's result (an `unexpected` one when the call threw).
    void done(const orvane::auth::AuthResult& result);

protected:
    void run() override;

private:
    explicit AuthWorker(Call call);
    Call call_;
};

}  // namespace orvane::gui::account
