#include "core/sync_listeners.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Store : SyncListenerMixin {};

struct Adapter {
    std::vector<std::string>* calls;
    std::string name;
    void dropped() { calls->push_back(name); }
};

TEST(SyncListeners, LiveListenersRunInOrderAndDeadOnesAreDropped) {
    Store store;
    store.notify_sync_listeners();  // nothing registered: nothing happens

    std::vector<std::string> calls;
    auto first = std::make_shared<Adapter>(Adapter{&calls, "first"});
    auto gone = std::make_shared<Adapter>(Adapter{&calls, "gone"});
    auto thrower = std::make_shared<int>(0);
    auto last = std::make_shared<Adapter>(Adapter{&calls, "last"});
    store.add_sync_listener(first, &Adapter::dropped);
    store.add_sync_listener(gone, &Adapter::dropped);
    store.add_sync_listener(thrower, [&] {
        calls.push_back("thrower");
        throw std::runtime_error("listener failed");
    });
    store.add_sync_listener(last, &Adapter::dropped);
    store.add_sync_listener(std::weak_ptr<const void>(), [&] { calls.push_back("no owner"); });
    store.add_sync_listener(first, std::function<void()>());
    EXPECT_EQ(store.sync_listener_count(), 4u);

    gone.reset();
    EXPECT_NO_THROW(store.notify_sync_listeners());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower", "last"}));
    EXPECT_EQ(store.sync_listener_count(), 3u);

    calls.clear();
    first.reset();
    thrower.reset();
    store.notify_sync_listeners();
    EXPECT_EQ(calls, (std::vector<std::string>{"last"}));
    EXPECT_EQ(store.sync_listener_count(), 1u);
}

// A listener may register another one while it runs (a sync cycle building
// its next adapter); nothing is lost and nothing deadlocks.
TEST(SyncListeners, ListenerMayRegisterDuringNotify) {
    Store store;
    auto owner = std::make_shared<int>(0);
    int later_calls = 0;
    store.add_sync_listener(owner, [&] { store.add_sync_listener(owner, [&] { ++later_calls; }); });
    store.notify_sync_listeners();
    EXPECT_EQ(store.sync_listener_count(), 2u);
    store.notify_sync_listeners();
    EXPECT_EQ(later_calls, 1);
}

}  // namespace
}  // namespace orvane
