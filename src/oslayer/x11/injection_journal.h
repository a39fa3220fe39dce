// X11 cannot mark a synthetic key event, so the injector writes down every
// tagged event it sends (key code, down or up) just before sending it.  Each
// listener of the process (the hotkeys' thread, the snippet watch) counts
// the next matching event it sees within WINDOW as the program's own.
// Other programs' synthetic input (xdotool, for one) is the person's.
//
// Fixed size, no allocation after construction; one short lock per call.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace orvane::os::linux_backend::x11 {

class InjectionJournal {
public:
    static constexpr int MAX_LISTENERS = 16;
    static constexpr std::size_t ENTRIES = 4096;
    static constexpr std::chrono::milliseconds WINDOW{500};
    using Clock = std::chrono::steady_clock;

    // A listener id, or -1 when every slot is taken (that listener then
    // sees every event as the person's).
    int join();
    void leave(int listener);

    // The injector is about to send this event.
    void note(unsigned keycode, bool down, Clock::time_point now = Clock::now());

    // The event a listener sees: true when it is one the injector noted in
    // the last WINDOW and this listener has not matched yet.
    bool take(int listener, unsigned keycode, bool down, Clock::time_point now = Clock::now());

private:
    struct Entry {
        Clock::time_point at{};
        std::uint16_t keycode = 0;
        bool down = false;
    };
    std::mutex mu_;
    std::array<Entry, ENTRIES> entries_{};
    std::uint64_t next_ = 0;                            // sequence number of the next entry
    std::array<std::uint64_t, MAX_LISTENERS> cursor_{};  // first entry a listener may still match
    std::uint32_t used_ = 0;                            // listener slots in use, as bits
};

// The one journal of the process.
InjectionJournal& injection_journal();

}  // namespace orvane::os::linux_backend::x11
