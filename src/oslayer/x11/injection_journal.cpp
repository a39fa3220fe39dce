#include "oslayer/x11/injection_journal.h"

namespace orvane::os::linux_backend::x11 {

int InjectionJournal::join() {
    std::lock_guard lock(mu_);
    for (int i = 0; i < MAX_LISTENERS; ++i)
        if (!(used_ & (1u << i))) {
            used_ |= 1u << i;
            cursor_[static_cast<std::size_t>(i)] = next_;  // nothing sent before it joined is its own
            return i;
        }
    return -1;
}

void InjectionJournal::leave(int listener) {
    if (listener < 0 || listener >= MAX_LISTENERS) return;
    std::lock_guard lock(mu_);
    used_ &= ~(1u << listener);
}

void InjectionJournal::note(unsigned keycode, bool down, Clock::time_point now) {
    std::lock_guard lock(mu_);
    entries_[next_ % ENTRIES] = Entry{now, static_cast<std::uint16_t>(keycode), down};
    ++next_;
}

bool InjectionJournal::take(int listener, unsigned keycode, bool down, Clock::time_point now) {
    if (listener < 0 || listener >= MAX_LISTENERS) return false;
    std::lock_guard lock(mu_);
    std::uint64_t& cursor = cursor_[static_cast<std::size_t>(listener)];
    if (next_ - cursor > ENTRIES) cursor = next_ - ENTRIES;  // overwritten ones are gone
    const auto oldest = now - WINDOW;
    for (std::uint64_t s = cursor; s < next_; ++s) {
        const Entry& e = entries_[s % ENTRIES];
        if (e.at < oldest) {
            if (s == cursor) ++cursor;  // expired for good
            continue;
        }
        if (e.keycode == keycode && e.down == down) {
            cursor = s + 1;
            return true;
        }
    }
    return false;
}

InjectionJournal& injection_journal() {
    static InjectionJournal* j = new InjectionJournal;  // never destroyed: listener threads may outlive main()
    return *j;
}

}  // namespace orvane::os::linux_backend::x11
