// Whether a compositing manager runs, against a real X server: a private
// Xvfb, and xcompmgr started and stopped while the backend watches.  The
// change comes as an event on the shared connection (its descriptor
// becomes readable), never by asking again.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "fakes/x11_session.h"
#include "oslayer/x11/screen_backend.h"

using orvane::os::linux_backend::X11Compositing;
using orvane::test::Child;
using orvane::test::find_program;
using orvane::test::XSession;
using namespace std::chrono_literals;

namespace compositing_test {

bool fd_readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Waits for the count to move past `seen` (the server's event arrives a
// moment after the manager takes or lets go of its selection).
std::uint64_t moved_past(X11Compositing& c, std::uint64_t seen) {
    std::uint64_t now = seen;
    for (int i = 0; i < 100 && now == seen; ++i) {
        fd_readable(c.wake_descriptor(), 50);
        now = c.changes();
    }
    return now;
}

}  // namespace compositing_test
using namespace compositing_test;

TEST(X11Compositing, FollowsACompositorThatStartsAndStops) {
    const std::string xcompmgr = find_program("xcompmgr");
    if (xcompmgr.empty()) GTEST_SKIP() << "xcompmgr is not installed";
    XSession session;
    if (const std::string why = session.start({.window_manager = false}); !why.empty()) GTEST_SKIP() << why;
    X11Compositing c;
    EXPECT_FALSE(c.active(-1));
    EXPECT_FALSE(c.active(0));
    const std::uint64_t before = c.changes();
    EXPECT_GE(c.wake_descriptor(), 0);
    // Nothing happened: the count stays.
    EXPECT_EQ(c.changes(), before);

    auto compositor = Child::spawn({xcompmgr}, false);
    ASSERT_TRUE(compositor);
    const std::uint64_t started = moved_past(c, before);
    EXPECT_GT(started, before);
    bool on = false;
    for (int i = 0; i < 50 && !(on = c.active(-1)); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(on);

    compositor.reset();  // ends the manager this test started
    const std::uint64_t stopped = moved_past(c, started);
    EXPECT_GT(stopped, started);
    EXPECT_FALSE(c.active(-1));
}
