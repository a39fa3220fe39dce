// Key events for tests: while it lives, every key listener the program
// starts is one of these, and the test types through it (on the test's
// own thread, standing in for the listener's).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "oslayer/key_events.h"

namespace orvane::os::fake {

class FakeKeyEvents {
public:
    FakeKeyEvents();
    ~FakeKeyEvents();
    FakeKeyEvents(const FakeKeyEvents&) = delete;
    FakeKeyEvents& operator=(const FakeKeyEvents&) = delete;

    // Listeners fail to start with this reason (empty: they start).
    void refuse(std::string why);
    int listeners() const;

    // One event to every running listener.
    void send(const KeyEvent& e);
    // A key that types `ch` pressed and let go (tagged: the program's own).
    void press(unsigned vk, char32_t ch = 0, bool tagged = false);
    // Each character typed as its own key.
    void type(const std::u32string& text, bool tagged = false);

private:
    struct Listener;
    mutable std::mutex mu_;
    std::string refuse_;
    std::vector<Listener*> live_;
};

}  // namespace orvane::os::fake
