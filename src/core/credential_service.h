// The one thread that talks to the credential store.
//
// A keyring may take any time to answer: it shows a prompt to create or
// unlock it and waits for the person, or its bus is slow, or its daemon is
// gone.  So while a CredentialService exists every call of the store runs
// on its worker ("credential-store"), and the GUI thread never waits on
// one: it reads what the worker last learnt of an entry (asking for it
// when nothing is known yet) and hears of each answer through
// `entry_changed`.  Other threads wait for the worker's answer, as they
// would for the store itself, until the service stops.
//
// The program makes one before anything reads a secret and keeps it until
// its way out; core/credentials.h routes every call through it.  Without
// one (the unit tests), the store is called where it is asked, as before.
//
// The keyring's own prompts are the desktop's: nothing here answers,
// cancels or hides them.  A worker stuck in one at the way out is not
// waited for: it is not among the held threads (core/worker_threads.h),
// whose bounded waits would spend their time on it; the quit path asks
// stop() whether it ended and, when not, flushes every store and leaves
// without destroying anything, as for a held thread still running.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oslayer/os.h"

namespace orvane {

// What the program knows of the keyring as a whole.
enum class KeyringState {
    Unknown,  // nothing was asked of it yet
    Waiting,  // a call is with it now (it may be showing a prompt)
    Ready,    // it answered the last call
    Locked,   // it answered that it is locked, or refused the last call
    Absent,   // there is no keyring on this machine or in this session
};

// What one read of the mirror answers.
struct MirrorRead {
    enum class Known { Waiting, Value, Absent, Failed };
    Known known = Known::Waiting;
    std::string value;
    std::string error;
    // Failed: how (Unavailable when there is no store at all).
    os::CredStatus status = os::CredStatus::Failed;
};

class CredentialService;

// The worker and what it learnt: shared by the service and every job it
// runs, so a job still running when the service goes touches nothing gone.
class CredentialWorker {
public:
    // The worker of the service in use, or null.
    static std::shared_ptr<CredentialWorker> current();

    KeyringState state() const;
    // Whether the calling thread is the worker.
    bool on_worker() const;
    // Whether a call was asked of the worker and has not ended.
    bool busy() const;

    // Queues `job` for the worker; dropped once the service stopped.
    void post(std::function<void()> job);
    // Runs `job` on the worker and waits for it to end (at once on the
    // worker).  False when the service stopped before it ran.  Never called
    // on the GUI thread.
    bool run_and_wait(std::function<void()> job);

    // The mirror: what the worker last learnt of an entry.  An entry never
    // asked is asked for now, and reads as waiting until the answer.
    MirrorRead mirrored(const std::string& service, const std::string& user);
    // Each change of an entry counts up its generation.  A read that
    // started before a write answers too late: it is dropped, so a value
    // typed meanwhile is never replaced by an older one.
    std::uint64_t generation(const std::string& service, const std::string& user) const;
    // What a read found, kept when nothing changed the entry since
    // `generation`.
    void learn(const std::string& service, const std::string& user, std::uint64_t generation,
               const os::CredResult& read);
    // The program itself changed the entry: a value, or none (nullopt, a
    // removal).  Answers the new generation.
    std::uint64_t change(const std::string& service, const std::string& user, const std::optional<std::string>& value);
    // The store's answer to a call, for the keyring's state.
    void note_outcome(os::CredStatus status);
    // The keyring's last answer (never Waiting).
    KeyringState last_answer() const;
    // A write of the entry was asked and has not answered yet: between the
    // two the entry reads as its new value and counts as waiting.
    void begin_write(const std::string& service, const std::string& user);
    void end_write(const std::string& service, const std::string& user);
    bool writing(const std::string& service, const std::string& user) const;

    // Ends the worker within `bound`: an idle worker ends at once, after
    // what is queued; one stuck in a call of the store is left to end with
    // the process, and what waits behind it is dropped.  Waiters are let
    // go.  Answers whether the worker ended.
    bool stop(std::chrono::milliseconds bound);
    // Forgets the mirror and the state, as a new run would (tests).
    void forget();

    struct Inner;
    explicit CredentialWorker(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}

private:
    friend class CredentialService;
    std::shared_ptr<Inner> inner_;
};

class CredentialService : public QObject {
    Q_OBJECT
public:
    explicit CredentialService(QObject* parent = nullptr);
    ~CredentialService() override;

    // The service in use, or null.  GUI thread.
    static CredentialService* current();
    // Whether the calling thread is the GUI thread (the application object's).
    static bool on_gui_thread();

    KeyringState state() const { return worker_->state(); }
    CredentialWorker& worker() { return *worker_; }
    bool stop(std::chrono::milliseconds bound) { return worker_->stop(bound); }

signals:
    // An entry's mirror changed (emitted on any thread: connect queued or
    // to a receiver on the GUI thread).
    void entry_changed(const QString& service, const QString& user);
    void state_changed();

private:
    std::shared_ptr<CredentialWorker> worker_;
};

}  // namespace orvane
