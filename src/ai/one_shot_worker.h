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

signals:
    void done(const QString& text);

protected:
    void run() override;

private:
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
    // thread has ended.
    void start(QThread* worker);
    std::size_t size() const { return live_.size(); }

private:
    std::set<QThread*> live_;
};

// The program's one set (made on first use, on the GUI thread).
LiveWorkers& live_workers();

}  // namespace orvane::ai
