#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/sync_clock.h"
#include "sync/clock.h"

namespace orvane::test {
namespace {

namespace sc = sync::server_clock;

struct ServerClock : ::testing::Test {
    ManualClock local{1'800'000'000.0};
    ScopedClock scoped{local};
    ServerClock() { sc::reset(); }
    ~ServerClock() override { sc::reset(); }
    // A believed answer whose server time is `offset` ahead of the midpoint
    // of a 0.2-second round trip.
    bool sample(double offset) {
        const double sent = local.now();
        return sc::observe(json(sent + 0.1 + offset), sent, sent + 0.2);
    }
};

TEST_F(ServerClock, BeforeAnySampleTheLocalTimeIsTheServerTime) {
    EXPECT_EQ(sc::offset(), 0.0);
    EXPECT_FALSE(sc::measured());
    EXPECT_EQ(sc::now(), local.now());
    EXPECT_EQ(sync_clock().now(), local.now());
}

TEST_F(ServerClock, ABelievedSampleMovesTheEstimateAndTheSharedClock) {
    EXPECT_TRUE(sample(3.0));
    EXPECT_NEAR(sc::offset(), 3.0, 1e-6);
    EXPECT_TRUE(sc::measured());
    EXPECT_NEAR(sc::now(), local.now() + 3.0, 1e-6);
    // The timer store reads the program's shared clock.
    EXPECT_NEAR(sync_clock().now(), local.now() + 3.0, 1e-6);
    const sc::State s = sc::state();
    EXPECT_EQ(s.measured, 1);
    EXPECT_EQ(s.samples, 1u);
    EXPECT_NEAR(s.last_rtt, 0.2, 1e-6);
    EXPECT_NEAR(s.last_sample, 3.0, 1e-6);
}

TEST_F(ServerClock, DoubtfulAnswersAreIgnoredAndCounted) {
    const double t = local.now();
    const struct {
        const char* why;
        json server_now;
        double sent, received;
        bool counted;
    } cases[] = {
        {"a 2.5 s round trip", t + 1.25, t, t + 2.5, true},
        {"a negative round trip", t, t, t - 0.5, true},
        {"a day and more away", t + 90000.0, t, t + 0.2, true},
        {"a time that is no number", "soon", t, t + 0.2, true},
        {"a time that is true", true, t, t + 0.2, true},
        {"no time at all", json(), t, t + 0.2, false},
        {"no send time", t, 0.0, t + 0.2, false},
    };
    long long ignored = 0;
    for (const auto& c : cases) {
        EXPECT_FALSE(sc::observe(c.server_now, c.sent, c.received)) << c.why;
        if (c.counted) ++ignored;
        EXPECT_EQ(sc::state().ignored, ignored) << c.why;
    }
    EXPECT_FALSE(sc::measured());
    EXPECT_EQ(sc::offset(), 0.0);
}

TEST_F(ServerClock, TheEstimateIsTheMedianOfTheNewestFive) {
    const struct {
        std::vector<double> samples;
        double offset;
    } cases[] = {
        {{1, 2, 100}, 2.0},         // one outlier moves nothing
        {{1, 2, 3, 4}, 2.5},        // an even count takes the mean of the middle two
        {{-50, 10, 10, -50, -50, 10}, 10.0},  // a sixth pushes out the first
    };
    for (const auto& c : cases) {
        sc::reset();
        for (double s : c.samples) ASSERT_TRUE(sample(s));
        EXPECT_NEAR(sc::offset(), c.offset, 1e-6);
        EXPECT_LE(sc::state().samples, sc::SAMPLE_WINDOW);
    }
}

TEST_F(ServerClock, ResetForgetsEverything) {
    sample(3.0);
    sc::observe(json("x"), local.now(), local.now());
    sc::reset();
    const sc::State s = sc::state();
    EXPECT_EQ(s.offset, 0.0);
    EXPECT_EQ(s.samples, 0u);
    EXPECT_EQ(s.measured, 0);
    EXPECT_EQ(s.ignored, 0);
    EXPECT_EQ(s.last_at, 0.0);
    EXPECT_FALSE(s.measured_yet);
    EXPECT_EQ(sync_clock().now(), local.now());
}

}  // namespace
}  // namespace orvane::test
