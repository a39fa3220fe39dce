// Putting keys into other programs' windows: which window is in front,
// bringing one back to the front, and synthetic key events (Unicode units
// typed as themselves, or virtual keys).  Events the program sends for its
// own typing carry INJECTION_TAG, so the program's own keyboard listeners
// can tell them from the person's keys; the paste, copy and backspace
// keystrokes carry no tag.
//
// On Windows the tag is the events' extra info.  X11 cannot mark a
// synthetic key: the backend writes every tagged event it sends into a
// short journal first, and a listener counts the next matching event within
// 500 ms as ours (see injection_journal.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::os {

// The extra-info value on every tagged synthetic key event ("ORVA").
inline constexpr std::uint32_t INJECTION_TAG = 0x4F525641;

// Virtual-key codes the injection and the hotkeys speak (Windows' numbering).
namespace vk {
inline constexpr std::uint16_t BACK = 0x08;
inline constexpr std::uint16_t TAB = 0x09;
inline constexpr std::uint16_t RETURN = 0x0D;
inline constexpr std::uint16_t SHIFT = 0x10;
inline constexpr std::uint16_t CONTROL = 0x11;
inline constexpr std::uint16_t MENU = 0x12;  // Alt
inline constexpr std::uint16_t ESCAPE = 0x1B;
inline constexpr std::uint16_t SPACE = 0x20;
inline constexpr std::uint16_t LWIN = 0x5B;
inline constexpr std::uint16_t RWIN = 0x5C;
inline constexpr std::uint16_t LSHIFT = 0xA0;
inline constexpr std::uint16_t RSHIFT = 0xA1;
inline constexpr std::uint16_t LCONTROL = 0xA2;
inline constexpr std::uint16_t RCONTROL = 0xA3;
inline constexpr std::uint16_t LMENU = 0xA4;
inline constexpr std::uint16_t RMENU = 0xA5;
inline constexpr std::uint16_t NEUTRAL = 0xE8;  // unassigned: keeps Start shut after Win
}  // namespace vk

// One synthetic key event.
struct KeyStroke {
    enum class Kind : std::uint8_t {
        Unit,  // `code` is a UTF-16 code unit, typed as itself
        Key,   // `code` is a virtual-key code
    };
    Kind kind = Kind::Unit;
    std::uint16_t code = 0;
    bool up = false;
    std::uint32_t extra = INJECTION_TAG;  // 0: untagged (the person's own kind of key)

    bool tagged() const { return extra == INJECTION_TAG; }
    bool operator==(const KeyStroke&) const = default;
};

// What the system offers for putting keys into other windows.  Every call
// may come from any thread; none of them throws.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // Unicode key events can be sent at all.
    virtual bool can_type() = 0;
    // Sends one batch with nothing of anyone else's interleaved; answers how
    // many of its events the system accepted (0 on failure).
    virtual std::size_t send(const std::vector<KeyStroke>& batch) = 0;
    // The window in front; 0 when there is none or on failure.
    virtual std::uint64_t foreground_window() = 0;
    // Brings the window to the front with the keyboard focus; true only when
    // it really is in front afterwards.  0 is never in front.
    virtual bool focus_window(std::uint64_t window) = 0;
    // Lets go of Alt, Shift and Super where the system says they are held,
    // with tagged releases; Ctrl is left alone and nothing is pressed again.
    virtual void release_held_modifiers() = 0;
    // Waits (briefly, bounded) until no key but a modifier is held: where a
    // hotkey's press holds the keyboard until its key comes up (X11's key
    // grabs), a chord sent before that never reaches the window in front.
    // Nothing to wait for elsewhere.
    virtual void wait_for_keys_up() {}
};

// The injector in use: the real one of this build, or a fake a test
// installed (set_key_injector(nullptr) gives the real one back).
KeyInjector& key_injector();
void set_key_injector(KeyInjector* injector);
// The backend's own (created on first use, lives for the process).
KeyInjector& native_key_injector();

// The keystrokes other parts ask for, over the injector in use.
std::uint64_t foreground_window();
bool focus_window(std::uint64_t window);
void release_held_modifiers();
// Ctrl+V and Ctrl+C (once the hotkey's own key is up, held Alt, Shift and
// Super released first), untagged.
void send_paste();
void send_copy();
// At most MAX_BACKSPACES Backspace presses, untagged; n <= 0 sends nothing.
inline constexpr int MAX_BACKSPACES = 64;
void send_backspaces(int n);

}  // namespace orvane::os
