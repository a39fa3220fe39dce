// A quit request (SIGINT, SIGTERM) turns into a readable descriptor the
// event loop can sleep on, instead of a flag some timer polls.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <utility>

#include "oslayer/process.h"

namespace {

bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN);
}

}  // namespace

TEST(QuitSignal, EachSignalWakesTheDescriptorAndDrainingQuietsIt) {
    const int fd = orvane::os::quit_request_fd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(orvane::os::quit_request_fd(), fd);  // installed once
    orvane::os::drain_quit_requests();
    EXPECT_FALSE(readable(fd, 0));
    EXPECT_FALSE(orvane::os::quit_requested());
    using orvane::os::QuitSignal;
    EXPECT_EQ(orvane::os::drain_quit_requests(), QuitSignal::NoSignal);
    for (auto [sig, kind] : {std::pair{SIGTERM, QuitSignal::Terminate}, std::pair{SIGINT, QuitSignal::Interrupt}}) {
        ::raise(sig);  // handled: the test program lives on
        EXPECT_TRUE(readable(fd, 1000)) << sig;
        // Looking does not read the request away: the event loop's watch
        // still sees it.
        EXPECT_TRUE(orvane::os::quit_requested()) << sig;
        EXPECT_TRUE(readable(fd, 0)) << sig;
        // Draining names what asked, so the exit line can.
        EXPECT_EQ(orvane::os::drain_quit_requests(), kind) << sig;
        EXPECT_FALSE(readable(fd, 0)) << sig;
        EXPECT_FALSE(orvane::os::quit_requested()) << sig;
    }
}
