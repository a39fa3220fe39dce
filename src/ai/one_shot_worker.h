// A worker thread that calls the AI engine once and reports exactly once:
// `done` with the text, an empty text for any failure.  Hosts start it
// through a LiveWorkers set, which keeps it until its thread has ended
// (a running thread object must never be destroyed) and then deletes it;
// a host that has gone away meanwhile simply gets nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace orvane::ai {

class OneShotWorker : public QThread {
    Q_OBJECT
public:
    // The one call, run on the worker's thread.  A throw counts as a
    // failure: `done` then carries an empty text.
    using Call = std::function<std::string()>;
    explicit OneShotWorker(Call call, QObject* parent = nullptr);
    ~OneShotWorker() override;

signals:
    void done(const QString& text);

protected:
    void run() override;

private:
    // The call and what it holds (the engine, the texts) are let go on the
    // worker's thread as soon as the call returns, under this lock; the
    // destructor, on the thread that deletes the worker, takes it too.
    std::mutex call_mu_;
    Call call_;
};

// Workers started and not yet ended.  Lives on the GUI thread.
class LiveWorkers : public QObject {
    Q_OBJECT
public:
    explicit LiveWorkers(QObject* parent = nullptr) : QObject(parent) {}
    // Waits up to 3 s for each worker still running; one that does not end
    // is left (never destroyed while its thread runs).
    ~LiveWorkers() override;
    // Takes the worker (no parent), starts it and deletes it once its
    // thread has ended.  The worker is counted among the program's held
    // threads while it runs (core/worker_threads.h), so the way out never
    // destroys the configuration its engine reads under it; one without a
    // name is named "ai-request".
    void start(QThread* worker);
    std::size_t size() const { return live_.size(); }

private:
    std::set<QThread*> live_;
};

// The program's one set (made on first use, on the GUI thread).
LiveWorkers& live_workers();

}  // namespace orvane::ai
