// The program's held threads: each is counted, by name, from its start to
// its end, whatever kind of thread it is; the way out's bounded wait comes
// back at its bound with the ones still running, and without an event loop.
#include "core/worker_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

bool named(const std::string& name) {
    const auto names = workers::running_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(WorkerThreads, APlainThreadIsNamedAndCountedUntilItsWorkReturnsEvenByAThrow) {
    const int before = workers::running();
    std::atomic<bool> release{false};
    std::string system_name;
    std::atomic<bool> read{false};
    workers::start("held-plain-test", [&] {
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        system_name = buf;
        read = true;
        while (!release) std::this_thread::sleep_for(1ms);
    });
    workers::start("held-throw-test", [] { throw std::runtime_error("a failing job"); });
    while (!read) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(system_name, "held-plain-test");
    EXPECT_TRUE(named("held-plain-test"));

    // The bound is kept while the thread runs, and the answer counts it.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_GE(workers::wait(100ms), before + 1);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);

    release = true;
    EXPECT_EQ(workers::wait(5s), 0);
    EXPECT_FALSE(named("held-plain-test"));
    EXPECT_FALSE(named("held-throw-test")) << "a throw still ends the hold";
}

TEST(WorkerThreads, AHeldQThreadIsCountedWithoutAnEventLoopAndDeletedOnceFinished) {
    std::atomic<bool> release{false};
    QThread* thread = QThread::create([&] {
        while (!release) std::this_thread::sleep_for(1ms);
    });
    const QPointer<QThread> alive(thread);
    workers::hold(thread, "held-qt-test");
    thread->start();
    EXPECT_TRUE(workers::held(thread));
    EXPECT_TRUE(named("held-qt-test"));
    EXPECT_GE(workers::running_qthreads(), 1);
    EXPECT_GE(workers::wait(50ms), 1);

    // The wait sees the end with no event turned: the way out blocks the
    // GUI thread while it waits.
    release = true;
    EXPECT_EQ(workers::wait(5s), 0);
    EXPECT_FALSE(workers::held(thread));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000)) << "deleted once its thread has ended";

    // One that something else owns is counted, never deleted by the hold.
    release = false;
    QThread* inner = QThread::create([&] {
        while (!release) std::this_thread::sleep_for(1ms);
    });
    inner->setObjectName(QStringLiteral("watched-qt-test"));
    workers::watch(inner);
    inner->start();
    EXPECT_TRUE(named("watched-qt-test"));
    release = true;
    EXPECT_EQ(workers::wait(5s), 0);
    inner->wait();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_FALSE(inner->isRunning());
    delete inner;  // still there to delete: the watch did not
}

}  // namespace
}  // namespace orvane
