// Global hotkeys on a private X server: keys are pressed through XTest, and
// a second client plays the window in front or the program that took a
// chord first.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/x11_session.h"
#include "oslayer/hotkeys.h"

using namespace orvane::os;
using namespace std::chrono_literals;

namespace {

class Events {
public:
    HotkeyCallback callback() {
        return [this](HotkeyEvent e, double) {
            std::lock_guard lock(mu_);
            seen_.push_back(e);
            cv_.notify_all();
        };
    }
    // Waits until `n` events came (or two seconds passed); answers them.
    std::vector<HotkeyEvent> wait_for(std::size_t n) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, 2s, [&] { return seen_.size() >= n; });
        return seen_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<HotkeyEvent> seen_;
};

class X11Hotkeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = session_.start({.window_manager = false}); !why.empty()) GTEST_SKIP() << why;
        keys_ = XOpenDisplay(session_.display().c_str());
        ASSERT_NE(keys_, nullptr);
        int a = 0, b = 0, c = 0, d = 0;
        if (!XTestQueryExtension(keys_, &a, &b, &c, &d)) GTEST_SKIP() << "no XTest";
    }
    void TearDown() override {
        native_global_hotkeys().unbind_all();
        if (keys_) XCloseDisplay(keys_);
    }

    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, sym), down ? True : False, CurrentTime);
        XSync(keys_, False);
        std::this_thread::sleep_for(20ms);
    }
    void press(std::initializer_list<KeySym> syms) {
        for (KeySym s : syms) key(s, true);
        for (auto it = std::rbegin(syms); it != std::rend(syms); ++it) key(*it, false);
    }

    orvane::test::XSession session_;
    Display* keys_ = nullptr;
};

TEST_F(X11Hotkeys, AChordFiresOnceAndTheWindowInFrontNeverSeesTheKey) {
    // The window in front: a client of its own holding the input focus.
    Display* other = XOpenDisplay(session_.display().c_str());
    ASSERT_NE(other, nullptr);
    const Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(other, w, KeyPressMask | KeyReleaseMask);
    XMapWindow(other, w);
    XSync(other, False);
    XSetInputFocus(other, w, RevertToParent, CurrentTime);
    XSync(other, False);

    Events events;
    const HotkeyBinding b = native_global_hotkeys().bind("<ctrl>+<alt>+p", events.callback());
    ASSERT_TRUE(b) << b.reason;
    EXPECT_TRUE(b.gestures);
    press({XK_Control_L, XK_Alt_L, XK_p});
    EXPECT_EQ(events.wait_for(3),
              (std::vector{HotkeyEvent::Activated, HotkeyEvent::Pressed, HotkeyEvent::Released}));
    // Caps Lock on: still ours.
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);
    press({XK_Control_L, XK_Alt_L, XK_p});
    EXPECT_EQ(events.wait_for(6).size(), 6u);
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);

    const KeyCode p = XKeysymToKeycode(other, XK_p);
    const auto p_seen = [&] {
        int n = 0;
        XSync(other, False);
        while (XPending(other) > 0) {
            XEvent ev;
            XNextEvent(other, &ev);
            if ((ev.type == KeyPress || ev.type == KeyRelease) && ev.xkey.keycode == p) ++n;
        }
        return n;
    };
    EXPECT_EQ(p_seen(), 0);

    // Released: the key goes to the window again and nothing more fires.
    native_global_hotkeys().unbind(b.id);
    press({XK_Control_L, XK_Alt_L, XK_p});
    EXPECT_EQ(events.wait_for(7).size(), 6u);
    EXPECT_EQ(p_seen(), 2);
    XCloseDisplay(other);
}

TEST_F(X11Hotkeys, AChordAnotherProgramHoldsIsRefused) {
    Display* other = XOpenDisplay(session_.display().c_str());
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_t), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    Events events;
    const HotkeyBinding refused = native_global_hotkeys().bind("<ctrl>+<alt>+t", events.callback());
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "bind failed for '<ctrl>+<alt>+t': another program already has it");
    // The refusal leaves no half grab behind: another chord still binds.
    EXPECT_TRUE(native_global_hotkeys().bind("<ctrl>+<alt>+y", events.callback()));
    // A chord no keyboard hook can take.
    EXPECT_EQ(native_global_hotkeys().bind("<ctrl>+;", events.callback()).reason,
              "combo '<ctrl>+;' not suppressible (non-alnum main key)");
    XCloseDisplay(other);
}

TEST_F(X11Hotkeys, ModifiersAloneFireOnATapAndNotWithAnotherKey) {
    Events events;
    const HotkeyBinding b = native_global_hotkeys().bind("<ctrl>+<shift>+<cmd>", events.callback());
    ASSERT_TRUE(b) << b.reason;
    press({XK_Control_L, XK_Shift_L, XK_Super_L});
    EXPECT_EQ(events.wait_for(3),
              (std::vector{HotkeyEvent::Pressed, HotkeyEvent::Released, HotkeyEvent::Activated}));
    // With S among them the chord belongs to someone else: aborted.
    press({XK_Control_L, XK_Shift_L, XK_Super_L, XK_s});
    EXPECT_EQ(events.wait_for(5), (std::vector{HotkeyEvent::Pressed, HotkeyEvent::Released, HotkeyEvent::Activated,
                                               HotkeyEvent::Pressed, HotkeyEvent::Aborted}));
    // Only two of the three: nothing.
    press({XK_Control_L, XK_Shift_L});
    EXPECT_EQ(events.wait_for(6).size(), 5u);
}

}  // namespace
