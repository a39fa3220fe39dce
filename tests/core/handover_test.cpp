#include "core/handover.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <stdexcept>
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

// The GUI hop: from a worker the call waits for the GUI thread's loop and
// runs there; on the GUI thread it runs at once; a throw goes no further;
// and a guarded call whose object went meanwhile is dropped, the check made
// on the GUI thread, where the object is destroyed.
TEST(Handover, TheGuiHopRunsOnTheGuiThreadAndDropsWorkForAnObjectThatWent) {
    QThread* ran_on = nullptr;
    int ran = 0;
    std::thread worker([&] {
        on_gui([&] {
            ran_on = QThread::currentThread();
            ++ran;
        });
        on_gui([] { throw std::runtime_error("a failing step"); });
    });
    worker.join();
    EXPECT_EQ(ran, 0) << "nothing runs before the event loop does";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran == 1; }, 5000));
    EXPECT_EQ(ran_on, QCoreApplication::instance()->thread());

    bool at_once = false;
    on_gui([&] { at_once = true; });
    EXPECT_TRUE(at_once) << "on the GUI thread it runs in place";

    auto window = std::make_unique<QObject>();
    const QPointer<QObject> alive(window.get());
    bool kept = false, dropped = false;
    std::thread late([&] {
        on_gui_while(alive, [&] { dropped = true; });
    });
    late.join();
    window.reset();  // gone before the GUI thread comes to the call
    auto stays = std::make_unique<QObject>();
    std::thread kept_worker([&, p = QPointer<QObject>(stays.get())] { on_gui_while(p, [&] { kept = true; }); });
    kept_worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept; }, 5000));
    EXPECT_FALSE(dropped);
}

}  // namespace
}  // namespace orvane
