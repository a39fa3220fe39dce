// The X11 backend against a real X server: a private Xvfb with openbox,
// windows of a small helper client, and xdotool to switch between them.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/x11_session.h"
#include "oslayer/x11/screen_backend.h"

using orvane::os::ForegroundWindow;
using orvane::os::linux_backend::X11Presence;
using orvane::test::Child;
using orvane::test::find_program;
using orvane::test::x_tool;
using orvane::test::XSession;
using namespace std::chrono_literals;

namespace {

class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        xdotool_ = find_program("xdotool");
        if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
        if (const std::string why = session_.start(); !why.empty()) GTEST_SKIP() << why;
        presence_ = std::make_unique<X11Presence>(session_.display());
    }

    struct Window {
        std::unique_ptr<Child> client;
        std::string id;  // decimal X window id
    };

    Window open_window(const std::string& title, const std::string& mode = "normal") {
        Window w;
        w.client = Child::spawn({ORVANE_TEST_WINDOW, title, mode}, true);
        if (w.client)
            if (auto line = w.client->read_line(10s)) w.id = *line;
        return w;
    }

    bool activate(const Window& w) {
        return x_tool({xdotool_, "windowactivate", "--sync", w.id}).has_value();
    }

    // Reads the foreground until `pred` holds (the window manager works
    // asynchronously); answers the last reading.
    template <class Pred>
    std::optional<ForegroundWindow> foreground_when(Pred pred) {
        std::optional<ForegroundWindow> r;
        for (int i = 0; i < 100; ++i) {
            r = presence_->foreground();
            if (pred(r)) break;
            std::this_thread::sleep_for(50ms);
        }
        return r;
    }

    std::optional<ForegroundWindow> foreground_is(const Window& w) {
        return foreground_when([&](const auto& r) { return r && std::to_string(r->hwnd) == w.id; });
    }

    XSession session_;
    std::string xdotool_;
    std::unique_ptr<X11Presence> presence_;
};

TEST_F(X11Desktop, ForegroundFollowsTheActiveWindow) {
    // One client publishes its pid and a UTF-8 title; the other only WM_NAME,
    // so its process comes from the X server's record of the client.
    Window alpha = open_window("Alpha \xC3\xBC \xE2\x9C\x93");
    Window bravo = open_window("Bravo", "nopid");
    ASSERT_FALSE(alpha.id.empty());
    ASSERT_FALSE(bravo.id.empty());

    ASSERT_TRUE(activate(alpha));
    auto r = foreground_is(alpha);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->app, "orvane_test_window");  // the full name, not the 15-byte kernel name
    EXPECT_EQ(r->pid, alpha.client->pid());
    EXPECT_EQ(r->window_title, "Alpha \xC3\xBC \xE2\x9C\x93");
    EXPECT_FALSE(r->is_fullscreen);

    ASSERT_TRUE(activate(bravo));
    r = foreground_is(bravo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->app, "orvane_test_window");
    EXPECT_EQ(r->pid, bravo.client->pid());
    EXPECT_EQ(r->window_title, "Bravo");

    // A title change shows at the next reading.
    ASSERT_TRUE(x_tool({find_program("xprop"), "-id", alpha.id, "-f", "_NET_WM_NAME", "8u", "-set",
                        "_NET_WM_NAME", "Alpha renamed"}));
    ASSERT_TRUE(activate(alpha));
    r = foreground_when([&](const auto& f) { return f && f->window_title == "Alpha renamed"; });
    ASSERT_TRUE(r);
    EXPECT_EQ(std::to_string(r->hwnd), alpha.id);

    // A client that has gone leaves no record of it.
    bravo.client->stop();
    alpha.client->stop();
    r = foreground_when([](const auto& f) { return !f; });
    EXPECT_FALSE(r);
}

TEST_F(X11Desktop, OwnWindowGivesNoRecord) {
    Window mine = open_window("Ours", "pid=" + std::to_string(::getpid()));
    Window other = open_window("Theirs");
    ASSERT_TRUE(activate(other));
    ASSERT_TRUE(foreground_is(other));
    ASSERT_TRUE(activate(mine));
    // Once ours is in front, the readings turn to nothing.
    auto r = foreground_when([](const auto& f) { return !f; });
    EXPECT_FALSE(r);
    EXPECT_FALSE(presence_->foreground());
}

TEST_F(X11Desktop, FullScreenAgainstMaximisedBesideAPanel) {
    Window panel = open_window("Panel", "dock");
    Window full = open_window("Full", "fullscreen");
    ASSERT_TRUE(activate(full));
    auto r = foreground_is(full);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is_fullscreen);
    EXPECT_TRUE(presence_->foreground_covers_monitor());
    EXPECT_TRUE(presence_->window_fullscreen(std::stoull(full.id)));
    EXPECT_FALSE(presence_->window_fullscreen(std::stoull(panel.id)));  // a panel never is
    full.client->stop();

    // A maximised window stops at the panel: neither test calls it full screen.
    Window big = open_window("Big", "maximized");
    ASSERT_TRUE(activate(big));
    r = foreground_is(big);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->is_fullscreen);
    EXPECT_FALSE(presence_->foreground_covers_monitor());
    EXPECT_FALSE(presence_->window_fullscreen(0));
}

TEST_F(X11Desktop, AReadingAsksFewQuestionsAndTheMonitorListIsKeptUntilItChanges) {
    Window alpha = open_window("Alpha", "fullscreen");
    ASSERT_TRUE(activate(alpha));
    ASSERT_TRUE(foreground_is(alpha));

    // The window in front, its process and its title: three questions.
    // The full-screen test is left to whoever needs it.
    const std::uint64_t before = presence_->x_requests_sent();
    auto r = presence_->foreground(false);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->is_fullscreen);
    EXPECT_LE(presence_->x_requests_sent() - before, 3u);

    // The monitor list is asked for once and kept.
    EXPECT_TRUE(presence_->window_fullscreen(0));
    const int reads = presence_->monitor_list_reads();
    EXPECT_TRUE(presence_->window_fullscreen(0));
    EXPECT_TRUE(presence_->foreground()->is_fullscreen);
    EXPECT_EQ(presence_->monitor_list_reads(), reads);

    // Until the server reports another monitor layout (an output switched
    // off, as when a screen is unplugged).
    const std::string xrandr = find_program("xrandr");
    if (xrandr.empty()) GTEST_SKIP() << "xrandr is not installed";
    x_tool({xrandr, "--output", "screen", "--off"});  // the server may refuse the smaller size that follows
    bool read_again = false;
    for (int i = 0; i < 100 && !read_again; ++i) {
        presence_->window_fullscreen(0);
        read_again = presence_->monitor_list_reads() > reads;
        if (!read_again) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(read_again);
}

TEST_F(X11Desktop, IdleTimeGrowsAndInputResetsIt) {
    ASSERT_TRUE(x_tool({xdotool_, "mousemove", "10", "10"}));
    double idle = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
        idle = presence_->idle_seconds();
        if (idle >= 1.0) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(idle, 1.0);
    EXPECT_LT(idle, 60.0);
    ASSERT_TRUE(x_tool({xdotool_, "mousemove", "200", "200"}));
    EXPECT_LT(presence_->idle_seconds(), 1.0);
}

TEST(X11Presence, ALostServerEndsNothingButTheReadings) {
    XSession session;
    if (const std::string why = session.start({.window_manager = false}); !why.empty()) GTEST_SKIP() << why;
    X11Presence presence(session.display());
    presence.idle_seconds();  // opens the connection
    const auto lost = orvane::os::failure_count("x11-connection-lost");
    session.stop_server();
    // Xlib's default would end the whole program here.
    EXPECT_FALSE(presence.foreground());
    EXPECT_EQ(presence.idle_seconds(), 0.0);
    EXPECT_EQ(orvane::os::failure_count("x11-connection-lost"), lost + 1);
}

TEST(X11Presence, WithoutADisplayEveryReadingIsEmpty) {
    X11Presence presence(":65000");
    const auto before = orvane::os::failure_count("x11-display");
    EXPECT_FALSE(presence.foreground());
    EXPECT_FALSE(presence.window_fullscreen(0));
    EXPECT_FALSE(presence.foreground_covers_monitor());
    EXPECT_EQ(presence.idle_seconds(), 0.0);
    EXPECT_EQ(orvane::os::failure_count("x11-display"), before + 1);  // one try, then a pause
}

}  // namespace

// A window is alive while its client has it open and gone once the client
// ends; handle 0 counts as alive, as every doubt does.
TEST_F(X11Desktop, WindowAliveUntilItsClientCloses) {
    Window w = open_window("Pinned");
    ASSERT_FALSE(w.id.empty());
    const auto id = static_cast<std::uint64_t>(std::stoull(w.id));
    EXPECT_TRUE(presence_->window_alive(id));
    EXPECT_TRUE(presence_->window_alive(0));
    w.client->stop();
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !presence_->window_alive(id);
        if (!gone) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(gone);
    // The gone window's error stayed in the trap: the connection reads on.
    Window next = open_window("Next");
    ASSERT_FALSE(next.id.empty());
    EXPECT_TRUE(presence_->window_alive(std::stoull(next.id)));
    ASSERT_TRUE(activate(next));
    EXPECT_TRUE(foreground_is(next));
}

// The window stack's count of changes, which lets a listing of the windows
// be skipped while nothing on screen changed: it holds still while nothing
// happens (however often the windows are read), and grows for each change a
// listing would see, a new window and a renamed one first among them.
TEST_F(X11Desktop, WindowChangesAreCountedAndReadingsAreNot) {
    orvane::os::linux_backend::X11WindowStack stack;
    Window alpha = open_window("Alpha");
    ASSERT_FALSE(alpha.id.empty());
    const auto list = [&] {
        // What a listing reads of every window.
        const auto windows = stack.top_level();
        for (std::uint64_t w : windows.value_or(std::vector<std::uint64_t>{})) {
            stack.is_visible(w);
            stack.title(w);
            stack.pid(w);
        }
        return windows.has_value();
    };
    // The count once the window manager is done with the last change.
    const auto settled = [&] {
        std::optional<std::uint64_t> last = stack.change_count();
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(150ms);
            const auto now = stack.change_count();
            if (now == last) break;
            last = now;
        }
        return last;
    };
    // Until the count differs from `before` (the window manager works
    // asynchronously).
    const auto grows_from = [&](std::optional<std::uint64_t> before) {
        for (int i = 0; i < 100; ++i) {
            if (const auto now = stack.change_count(); now && now != before) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };

    ASSERT_TRUE(stack.change_count());
    ASSERT_TRUE(list());
    const auto quiet = settled();
    ASSERT_TRUE(quiet);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stack.change_count(), quiet) << "reading the windows counted as a change";

    Window beta, gamma;
    const std::string xdotool = xdotool_;
    struct Case {
        const char* what;
        std::function<bool()> act;
    };
    const std::vector<Case> cases = {
        {"a new window", [&] { return !(beta = open_window("Beta")).id.empty(); }},
        {"a renamed window", [&] { return x_tool({xdotool, "set_window", "--name", "Alpha, renamed", alpha.id}).has_value(); }},
        {"a minimised window", [&] { return x_tool({xdotool, "windowminimize", "--sync", alpha.id}).has_value(); }},
        {"a window unmapped", [&] { return x_tool({xdotool, "windowunmap", "--sync", beta.id}).has_value(); }},
        {"another new window", [&] { return !(gamma = open_window("Gamma")).id.empty(); }},
        {"a closed window", [&] {
             gamma.client->stop();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(list());  // the windows listed now are watched
        const auto before = settled();
        ASSERT_TRUE(c.act());
        EXPECT_TRUE(grows_from(before));
    }

    // Stopped and asked again: a number no listing has had.
    const auto last = settled();
    stack.stop_counting_changes();
    EXPECT_NE(stack.change_count(), last);
}
