#include "core/worker_threads.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "core/caught.h"

#ifdef __linux__
#include <pthread.h>
#endif

namespace orvane::workers {

namespace {

struct Entry {
    std::string name;
    const QThread* qthread = nullptr;
};

struct Registry {
    std::mutex mu;
    std::condition_variable ended;
    std::uint64_t next = 1;
    std::map<std::uint64_t, Entry> live;

    std::uint64_t add(Entry e) {
        const std::lock_guard lock(mu);
        const std::uint64_t id = next++;
        live.emplace(id, std::move(e));
        return id;
    }
    void remove(std::uint64_t id) {
        {
            const std::lock_guard lock(mu);
            live.erase(id);
        }
        ended.notify_all();
    }
};

// Never destroyed: a thread still running at the end of the process ends
// through it.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

void name_this_thread(const std::string& name) {
#ifdef __linux__
    // The system keeps 15 characters and the terminating zero.
    const std::string shown = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shown.c_str());
#endif
    // The crash reports name the thread a failure came from.
    if (QThread* self = QThread::currentThread()) self->setObjectName(QString::fromStdString(name));
}

void start(std::string name, std::function<void()> work) {
    Registry& r = registry();
    const std::uint64_t id = r.add({name, nullptr});
    try {
        std::thread([id, name, work = std::move(work)] {
            name_this_thread(name);
            try {
                if (work) work();
            } catch (...) {
                log_caught("thread " + name);
            }
            registry().remove(id);
        }).detach();
    } catch (...) {
        // No thread could be made: nothing runs, nothing is held.
        r.remove(id);
        throw;
    }
}

void watch(QThread* thread) {
    if (!thread) return;
    Registry& r = registry();
    const std::uint64_t id = r.add({thread->objectName().toStdString(), thread});
    // On the worker thread, as its last act: nothing it runs after this
    // touches what the program owns.
    QObject::connect(thread, &QThread::finished, [id] { registry().remove(id); });
}

void hold(QThread* thread, const std::string& name) {
    if (!thread) return;
    if (!name.empty()) thread->setObjectName(QString::fromStdString(name));
    watch(thread);
    // Queued to the thread that owns the object.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

bool held(const QThread* thread) {
    Registry& r = registry();
    const std::lock_guard lock(r.mu);
    return std::any_of(r.live.begin(), r.live.end(), [thread](const auto& e) { return e.second.qthread == thread; });
}

int running() {
    Registry& r = registry();
    const std::lock_guard lock(r.mu);
    return static_cast<int>(r.live.size());
}

int running_qthreads() {
    Registry& r = registry();
    const std::lock_guard lock(r.mu);
    return static_cast<int>(
        std::count_if(r.live.begin(), r.live.end(), [](const auto& e) { return e.second.qthread != nullptr; }));
}

std::vector<std::string> running_names() {
    std::vector<std::string> out;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mu);
        for (const auto& [id, e] : r.live) out.push_back(e.name.empty() ? std::string("unnamed") : e.name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int wait(std::chrono::milliseconds bound) {
    Registry& r = registry();
    std::unique_lock lock(r.mu);
    r.ended.wait_for(lock, std::max(bound, std::chrono::milliseconds(0)), [&r] { return r.live.empty(); });
    return static_cast<int>(r.live.size());
}

}  // namespace orvane::workers
