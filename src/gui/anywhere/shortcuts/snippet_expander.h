// Watches what the person types anywhere and calls back when the typed text
// ends with one of the saved snippet shortcuts, so that the shortcut can be
// replaced by the snippet's text.  The key watch is a listener of its own
// (never the hotkeys' hook) that takes no key from anyone; the program's
// own typing is dropped before any other work, so dictated words never
// match a shortcut and get erased.  The typed buffer lives only in memory:
// it is never logged, stored or sent, and neither is a match.  Keys typed
// into one window never join keys typed into another (the buffer starts
// afresh when the window in front changes), and nothing is kept while a
// sensitive window is in front.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oslayer/key_events.h"

namespace orvane::gui::shortcuts {

class SnippetExpander {
public:
    // The shortcut texts (UTF-8); called on the listener's thread for every
    // printable key, so it must be cheap and safe there.
    using Supplier = std::function<std::vector<std::string>()>;
    // The shortcut that was typed, on the listener's thread.
    using OnMatch = std::function<void(const std::string&)>;

    static constexpr int MAX_BUFFER = 40;

    // The window in front now, asked on the listener's thread at every key.
    using Foreground = std::function<std::uint64_t()>;
    // True while typing must not be watched (a sensitive window in front).
    using Paused = std::function<bool()>;

    SnippetExpander(Supplier get_shortcuts, OnMatch on_match, int max_buffer = MAX_BUFFER);
    ~SnippetExpander();
    SnippetExpander(const SnippetExpander&) = delete;
    SnippetExpander& operator=(const SnippetExpander&) = delete;

    // True when the key watch runs; false (with why) when the system has no
    // key stream or it cannot start.
    bool start(std::string* error = nullptr);
    // Set before start(): the buffer is cleared when the window in front
    // differs from the one the last key went to, and while `paused` answers
    // true every key is ignored and the buffer stays empty.  A guard that
    // throws counts as a change, or as paused.
    void set_guards(Foreground foreground, Paused paused);
    void stop();

    // One key event, as the listener delivers it.
    void on_key(const os::KeyEvent& e);
    // The typed buffer (tests).
    std::u32string buffer() const;

private:
    void check();

    Supplier get_shortcuts_;
    OnMatch on_match_;
    Foreground foreground_;
    Paused paused_;
    std::uint64_t last_window_ = 0;
    std::size_t max_buffer_;
    mutable std::recursive_mutex mu_;
    std::u32string buffer_;
    std::unique_ptr<os::KeyListener> listener_;
};

}  // namespace orvane::gui::shortcuts
