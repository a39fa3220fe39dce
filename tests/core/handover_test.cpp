#include "core/handover.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// What a worker builds and hands over: the receiver must see all of it.  Run
// under the thread checker, an unseen hand-over is reported here.
struct Parcel {
    std::string text;
    std::vector<int> numbers;
};

TEST(Handover, QueuedWorkRunsLaterOnTheContextsThreadWithWhatTheSenderBuilt) {
    QObject here;
    std::vector<std::string> seen;
    QThread* ran_on = nullptr;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            auto parcel = std::make_shared<Parcel>();
            parcel->text = "parcel " + std::to_string(i);
            parcel->numbers.assign(100, i);
            queue_on(&here, [&, parcel] {
                ran_on = QThread::currentThread();
                seen.push_back(parcel->text + ":" + std::to_string(parcel->numbers.back()));
            });
        }
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before the event loop does";
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 20; }, 5000));
    EXPECT_EQ(ran_on, here.thread());
    EXPECT_EQ(seen.front(), "parcel 0:0");
    EXPECT_EQ(seen.back(), "parcel 19:19") << "in the order sent";

    // From the context's own thread too it waits for the loop.
    bool now = false;
    queue_on(&here, [&] { now = true; });
    EXPECT_FALSE(now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return now; }, 5000));
}

TEST(Handover, WorkForAContextDestroyedFirstIsDroppedUnrun) {
    auto gone = std::make_unique<QObject>();
    bool ran = false;
    queue_on(gone.get(), [&] { ran = true; });
    gone.reset();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

TEST(Handover, PoolJobsSeeWhatTheStarterBuiltAndHandBack) {
    QThreadPool pool;
    QObject here;
    std::vector<std::string> back;
    for (int i = 0; i < 8; ++i) {
        auto parcel = std::make_shared<Parcel>();
        parcel->text = "job " + std::to_string(i);
        start_on(pool, [&here, &back, parcel] {
            parcel->numbers.push_back(static_cast<int>(parcel->text.size()));
            queue_on(&here, [&back, parcel] { back.push_back(parcel->text); });
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.size() == 8; }, 5000));
    pool.waitForDone();
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back.front(), "job 0");
    EXPECT_EQ(back.back(), "job 7");
}

}  // namespace
}  // namespace orvane
