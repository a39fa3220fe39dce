// Global hotkeys: chords that reach the program while another application
// is in front.  A chord is a text of "+"-joined tokens ("<ctrl>+<alt>+p",
// "<ctrl>+<shift>+<cmd>"); the system binds it for the program or refuses
// it (another program holds it, the system keeps it for itself).
//
// Two shapes of chord:
// - with a main key: fires (Activated, then Pressed) when the main key goes
//   down while exactly the chord's modifiers are held, and that press never
//   reaches the window in front; Released when the chord comes apart;
// - modifiers alone (at least two): Pressed once exactly those modifiers
//   are down, Released (with the seconds held) at the first of them to come
//   up, and Activated too when that was a tap of at most
//   MODIFIER_TAP_MAX_S; Aborted when another key joins them
//   (Ctrl+Shift+Win+S belongs to whoever owns it).  Never swallows a key.
//
// Every key event of the machine goes through one shared filter for all of
// the program's hotkeys (SharedHook), on the hotkeys' own thread.  Events
// the program injected itself (INJECTION_TAG) leave it at its first check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::os {

// Modifier bits.
namespace mod {
inline constexpr unsigned CTRL = 1, ALT = 2, SHIFT = 4, WIN = 8;
}  // namespace mod

// The chord of a blank chord text.
inline constexpr char DEFAULT_HOTKEY[] = "<ctrl>+<alt>+a";
// The fewest distinct modifiers of a chord of modifiers alone.
inline constexpr int MODIFIER_ONLY_MIN = 2;
// The longest hold of a chord of modifiers alone that still fires Activated.
inline constexpr double MODIFIER_TAP_MAX_S = 2.0;

struct Chord {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;  // the Windows key
    // The main key's token, lower case: a letter or digit, "f1"…"f24",
    // "space", "enter", "tab", "backspace", "delete", "insert", "esc",
    // "home", "end", "page_up", "page_down", "up", "down", "left", "right";
    // empty for a chord of modifiers alone.
    std::string key;
    // The main key's virtual-key code (Windows numbering); 0 without one.
    unsigned vk = 0;

    int modifier_count() const { return int(ctrl) + int(alt) + int(shift) + int(super); }
    bool modifier_only() const { return vk == 0; }
    bool operator==(const Chord&) const = default;
};

// The chord of a stored text, or nothing when it is unusable.  The whole
// text is lower-cased and every blank removed, then split at "+"; angle
// brackets around a token are dropped.  Modifier tokens (left and right
// variants fold into one): ctrl, control, ctrl_l, ctrl_r; alt, alt_l, alt_r,
// alt_gr; shift, shift_l, shift_r; cmd, win, super, cmd_l, cmd_r.  Every
// other token is the main key (the last one counts): a named key or one
// letter or digit.  No main key needs at least MODIFIER_ONLY_MIN modifiers.
std::optional<Chord> parse_chord(const std::string& text);

// The virtual key of a named key ("space", "f12", …); 0 for another name.
unsigned named_vk(const std::string& name);
// The modifier bit of a virtual key as the keyboard reports it (0x11, 0xA2,
// 0xA3 ctrl; 0x12, 0xA4, 0xA5 alt; 0x10, 0xA0, 0xA1 shift; 0x5B, 0x5C win);
// 0 for every other key.
unsigned modifier_of_vk(unsigned vk);
// Which modifiers a chord holds, as bits.
unsigned modifier_bits(const Chord& chord);

enum class HotkeyEvent { Activated, Pressed, Released, Aborted };

// Called on the hotkeys' own thread: it must hand work over, not do it.
// `held_s` is the seconds the chord was held (Released), else 0.
using HotkeyCallback = std::function<void(HotkeyEvent, double held_s)>;

// Calls a hotkey's callback; a failing action never takes the hotkeys down.
void call_hotkey(const HotkeyCallback& callback, HotkeyEvent event, double held_s = 0);

// One key event as the keyboard hook delivers it.
struct KeyInput {
    unsigned vk = 0;
    bool down = false;
    bool up = false;      // a message can be neither
    bool tagged = false;  // injected by the program itself
};

// The state machine of one chord, fed every key event; plain code, no
// system calls, no allocation.  Not thread-safe: the hotkeys' thread owns it.
class ChordMachine {
public:
    explicit ChordMachine(const Chord& chord);

    struct Fired {
        HotkeyEvent event = HotkeyEvent::Activated;
        double held_s = 0;
    };
    struct Decision {
        bool swallow = false;
        bool neutralise_start = false;  // Win is held in an armed chord: press the neutral key
        int count = 0;
        Fired fired[3];
        void add(HotkeyEvent e, double held = 0) { fired[count++] = Fired{e, held}; }
    };

    // One event at `now` (monotonic seconds).
    Decision feed(const KeyInput& e, double now);
    // Back to idle (start and stop do this).
    void reset();
    const Chord& chord() const { return chord_; }

private:
    void main_key(const KeyInput& e, double now, Decision& d);
    void modifiers_only(const KeyInput& e, double now, Decision& d);
    void disqualify(Decision& d);

    Chord chord_;
    unsigned required_ = 0;
    unsigned down_ = 0;  // this chord's own view of the held modifiers
    bool main_held_ = false;
    double main_down_at_ = 0;
    bool armed_ = false;
    double armed_at_ = 0;
    bool blocked_ = false;
};

// The one filter every hotkey of the process rides on.  The backend feeds it
// every key event of the machine on its own thread, and adds and removes
// members on that same thread.
class SharedHook {
public:
    void add(int id, const Chord& chord, HotkeyCallback callback);
    void remove(int id);
    void clear();
    bool empty() const { return members_.empty(); }
    bool has(int id) const;

    struct Result {
        bool swallow = false;
        bool neutralise_start = false;
    };
    // One key event: a tagged one leaves at once; otherwise every member
    // decides (each sees it, whatever an earlier one said), then the
    // members' signals are called.  Swallow when any member asked.
    Result filter(const KeyInput& e, double now);

private:
    struct Member {
        int id;
        ChordMachine machine;
        HotkeyCallback callback;
    };
    struct Pending {
        int id;
        ChordMachine::Fired fired;
    };
    std::vector<Member> members_;
    std::vector<Member> added_;     // added by a callback during an event
    std::vector<Pending> pending_;  // reused: no allocation once grown
    bool in_filter_ = false;
};

// Monotonic seconds, the clock every chord is timed with.
double hotkey_clock();

struct HotkeyBinding {
    int id = 0;           // 0: refused
    std::string reason;   // why it was refused (for the log)
    bool gestures = false;  // Pressed, Released and Aborted are reported
    explicit operator bool() const { return id != 0; }
};

// Why a chord text cannot be bound at all (see the backends for the rest).
std::string unusable_reason(const std::string& combo);
std::string modifiers_only_passive_reason(const std::string& combo);

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    // Binds the chord text; the callback hears its events until unbind.
    virtual HotkeyBinding bind(const std::string& combo, HotkeyCallback callback) = 0;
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
