// The workers that run the day form's mission requests off the GUI thread.
//
// Each is a QThread without a parent that is given everything it reads
// when it is made (its own copies, and the engine by shared ownership), so
// nothing the form changes later reaches it.  start() runs the one call;
// exactly one of its two signals follows, delivered queued to the GUI
// thread, then the thread's finished.
//
// The form hands every worker to keep_worker_alive right before starting
// it: the live set owns the worker until its thread has finished, so a
// form thrown away meanwhile never ends a running thread or frees it.  A
// signal whose receiver is gone is simply not delivered.
#pragma once

#include <QString>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "ai/mission_engine.h"
#include "core/json.h"
#include "data/json_metatype.h"

namespace orvane::gui::daily_mission {

// At quit the program waits this long for running workers, then leaves
// any still running to the end of the process.
inline constexpr int kQuitWaitMs = 3000;

class ParseWorker : public QThread {
    Q_OBJECT
public:
    // `energy` a whole number; null counts as 0.
    ParseWorker(std::shared_ptr<ai::MissionEngine> engine, std::string text, json profile, json energy);

signals:
    void parsed(const orvane::json& mission);
    void failed(const QString& message);

protected:
    void run() override;

private:
    std::shared_ptr<ai::MissionEngine> engine_;
    std::string text_;
    json profile_;
    json energy_;
};

class SplitWorker : public QThread {
    Q_OBJECT
public:
    // The existing titles: blank ones are dropped.
    SplitWorker(std::shared_ptr<ai::MissionEngine> engine, std::string goal, json energy, std::string context,
                std::vector<std::string> existing);

signals:
    void done(const orvane::json& tasks);  // always a list
    void failed(const QString& message);

protected:
    void run() override;

private:
    std::shared_ptr<ai::MissionEngine> engine_;
    std::string goal_;
    json energy_;
    std::string context_;
    std::vector<std::string> existing_;
};

class DownscaleWorker : public QThread {
    Q_OBJECT
public:
    DownscaleWorker(std::shared_ptr<ai::MissionEngine> engine, std::string goal, json energy, json tasks);

signals:
    void done(const orvane::json& answer);  // an empty mapping when nothing came
    void failed(const QString& message);

protected:
    void run() override;

private:
    std::shared_ptr<ai::MissionEngine> engine_;
    std::string goal_;
    json energy_;
    json tasks_;
};

// Holds the worker until its thread has finished, then frees it (the
// program's thread registry, core/worker_threads.h).  GUI thread only.
void keep_worker_alive(QThread* worker);
// How many workers (QThreads) are held.
int live_workers();
bool is_live(const QThread* worker);
// At quit: waits up to `ms` in all (less when the quit clock has less
// left) for every held thread; answers how many still run.  Those are left
// to the end of the process: their objects are never destroyed and never
// terminated.
int wait_for_live_workers(int ms = kQuitWaitMs);

}  // namespace orvane::gui::daily_mission
