// Global hotkeys: chords that reach the program while another application
// is in front.  A chord is a text of "+"-joined tokens ("<ctrl>+<alt>+p",
// "<ctrl>+<shift>+<cmd>"); the system binds it for the program or refuses
// it (another program holds it, the system keeps it for itself).
//
// A chord with a main key reports Pressed when it goes down (the key then
// never reaches the window in front) and Released when the key comes up.
// A chord of modifiers alone cannot be taken from other programs: it is
// watched, reports Pressed once exactly those modifiers are down, Released
// at the first release (the tap or hold is over), and Aborted when any
// other key joins them (Ctrl+Shift+Win+S belongs to whoever owns it).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::os {

struct Chord {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;  // the Windows key
    // The main key's token, lower case: "a"…"z", "0"…"9", "f1"…"f24",
    // "space", "tab", "enter", "backspace", "delete", "home", "end",
    // "page_up", "page_down", "up", "down", "left", "right", "esc",
    // "insert"; empty for a chord of modifiers alone.
    std::string key;

    int modifier_count() const { return int(ctrl) + int(alt) + int(shift) + int(super); }
    bool operator==(const Chord&) const = default;
};

// The chord of a stored text, or nothing when it cannot be bound: an
// unknown token, two main keys, no modifier, or a single modifier alone.
// Tokens may carry angle brackets and any case; left and right variants
// of a modifier ("ctrl_l", "alt_r") count as the modifier.
std::optional<Chord> parse_chord(const std::string& text);

enum class HotkeyEvent { Pressed, Released, Aborted };

// Called on the hotkeys' own thread: it must hand work over, not do it.
using HotkeyCallback = std::function<void(HotkeyEvent)>;

struct HotkeyBinding {
    int id = 0;          // 0: refused
    std::string reason;  // why it was refused (for the log)
    explicit operator bool() const { return id != 0; }
};

// Calls a hotkey's callback; a failing action never takes the hotkeys down.
void call_hotkey(const HotkeyCallback& callback, HotkeyEvent event);

// Which modifiers a chord holds, as bits: 1 ctrl, 2 alt, 4 shift, 8 super.
// Backends give each key they see the same bit (0 for any other key).
unsigned modifier_bits(const Chord& chord);

// Decides, from the keys going down and coming up, when each watched chord
// of modifiers alone is Pressed, Released or Aborted.  Every backend that
// must watch modifiers itself (no system binds them) feeds it its key
// codes, so the rules are the same on every system.  Not thread-safe: the
// hotkeys' own thread owns it.
class ModifierWatcher {
public:
    struct Fired {
        int id = 0;
        HotkeyEvent event = HotkeyEvent::Pressed;
        bool operator==(const Fired&) const = default;
    };

    void watch(int id, unsigned bits);
    void forget(int id);
    void clear();
    bool empty() const { return watches_.empty(); }

    // A key went down (`press`) or came up; `code` is the backend's key
    // code and `bit` the key's modifier bit (0: not a modifier).  Key
    // repeats must not be fed.  Answers what fired, in watch order.
    std::vector<Fired> key(unsigned code, unsigned bit, bool press);

private:
    struct State {
        unsigned bits = 0;
        bool pressed = false;
        bool spoiled = false;  // another key joined: nothing fires until every key is up
    };
    std::map<int, State> watches_;
    std::map<unsigned, unsigned> held_;  // key code → its modifier bit
};

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    // Binds the chord; the callback hears its events until unbind.
    virtual HotkeyBinding bind(const Chord& chord, HotkeyCallback callback) = 0;
    // Releases one binding (an unknown id does nothing).  After it returns
    // the callback is never called again.
    virtual void unbind(int id) = 0;
    // Releases every binding and stops the hotkeys' thread.
    virtual void unbind_all() = 0;
};

// The hotkeys in use: the real ones of this build, or the fake a test
// installed (set_global_hotkeys(nullptr) goes back to the real ones).
GlobalHotkeys& global_hotkeys();
void set_global_hotkeys(GlobalHotkeys* hotkeys);
// The real backend (created on first use, lives for the process).
GlobalHotkeys& native_global_hotkeys();

}  // namespace orvane::os
