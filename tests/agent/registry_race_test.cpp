// Stamps from request threads racing the person's own changes on the GUI
// thread: every switch-off, narrowing and revoke must survive.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "registry_fixture.h"

using namespace orvane;
using namespace orvane::agent;

namespace {
struct RegistryRace : test::RegistryRig {};
}  // namespace

TEST_F(RegistryRace, StampsNeverUndoASwitchOffANarrowingOrARevoke) {
    constexpr int kRounds = 200;
    constexpr int kStampers = 8;
    constexpr int kStampsEach = 12;
    for (int round = 0; round < kRounds; ++round) {
        reg.reset();
        config = std::make_unique<ConfigManager>(std::string(), json::object());
        reg = std::make_unique<agent::LocalClientRegistry>(*config);
        const auto off = add("off", "agent", {"*"});
        const auto narrowed = add("narrowed", "agent", {"read", "tasks"});
        reg->set_full_access(narrowed.first.id, true);
        const auto revoked = add("revoked", "agent", {"*"});
        const std::vector<std::string> ids{off.first.id, narrowed.first.id, revoked.first.id};

        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kStampers; ++t)
            threads.emplace_back([&, t] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < kStampsEach; ++i) {
                    // Every stamp is due: the clock moves past the minute each time.
                    clock.advance(61);
                    reg->touch(ids[(t + i) % ids.size()]);
                }
            });
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            reg->set_enabled(off.first.id, false);
            reg->set_full_access(narrowed.first.id, false);
            reg->revoke(revoked.first.id);
        });
        go = true;
        for (auto& th : threads) th.join();

        ASSERT_FALSE(reg->get(off.first.id)->enabled) << round;
        ASSERT_EQ(reg->get(narrowed.first.id)->scopes, (std::vector<std::string>{"read", "tasks"})) << round;
        ASSERT_FALSE(reg->get(revoked.first.id)) << round;
        ASSERT_FALSE(reg->authenticate(off.second)) << round;
        ASSERT_FALSE(reg->authenticate(revoked.second)) << round;
        ASSERT_GT(reg->get(off.first.id)->last_seen, 0) << round;
    }
}
