// Key injection on X11 through XTest, on a connection of its own.  A
// character the keyboard has on a key (at the active group, plain or with
// Shift) is typed with that key; any other one goes through a spare key
// code (one with no symbols) that is given the character just before it is
// pressed.  The spare codes are used in turn and emptied only well after
// the batch (by a short-lived cleaner thread, or at a later batch), so
// a window that reads its key presses or the new keyboard map late, as a
// busy machine makes it, still finds the character it was sent.
//
// Every tagged event is written into the injection journal just before it
// is sent; the program's own listeners skip it by that.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "oslayer/key_injection.h"
#include "oslayer/x11/injection_journal.h"
#include "oslayer/x11/x11_connection.h"
#include "oslayer/x11/x11_keys.h"

namespace orvane::os {

namespace x11 = linux_backend::x11;

namespace {

KeySym keysym_of_code_point(char32_t cp) {
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<KeySym>(cp);
    return static_cast<KeySym>(0x01000000 | cp);
}

constexpr std::size_t MAX_SPARES = 8;
// Pause after giving a spare code a new character, so the window in front
// reads the new map before the code is given another one.
constexpr std::chrono::milliseconds REMAP_PAUSE{4};
// How long a spare code keeps its character after its batch: no window
// reads a key press that late, and a code a new batch needs is given its
// new character at once anyway.
constexpr std::chrono::seconds SPARE_KEEP{2};

class X11Injector final : public KeyInjector {
public:
    bool can_type() override {
        std::lock_guard lock(mu_);
        return open_locked();
    }

    std::size_t send(const std::vector<KeyStroke>& batch) override {
        std::lock_guard lock(mu_);
        if (batch.empty() || !open_locked()) return 0;
        empty_spares_locked(std::chrono::steady_clock::now() - SPARE_KEEP);
        read_keymap_locked();
        std::size_t accepted = 0;
        char16_t high = 0;  // a high surrogate whose partner is still to come
        bool high_up = false;
        for (const KeyStroke& k : batch) {
            bool ok = false;
            if (k.kind == KeyStroke::Kind::Key) {
                ok = k.code == vk::NEUTRAL || key_locked(x11::keysym_of_vk(k.code), !k.up, k.tagged());
            } else if (k.code >= 0xD800 && k.code <= 0xDBFF) {
                high = k.code;  // pressed or let go together with its partner
                high_up = k.up;
                ok = true;
            } else {
                char32_t cp = k.code;
                if (k.code >= 0xDC00 && k.code <= 0xDFFF) {
                    if (!high || high_up != k.up) cp = 0xFFFD;
                    else cp = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (k.code - 0xDC00);
                    high = 0;
                }
                ok = unit_locked(cp, !k.up, k.tagged());
            }
            if (!ok) break;
            ++accepted;
        }
        XSync(dpy_, False);
        restore_spares_locked();
        return accepted;
    }

    std::uint64_t foreground_window() override {
        return x11::shared_connection().with([](x11::Connection& c) -> std::uint64_t {
            if (const auto w = c.net_active_window(); w && *w != None) return *w;
            return c.focused_top_level();
        });
    }

    bool focus_window(std::uint64_t window) override {
        if (window == 0) return false;
        if (foreground_window() == window) return true;
        const bool asked = x11::shared_connection().with([&](x11::Connection& c) -> bool {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = static_cast<Window>(window);
            ev.xclient.message_type = c.atoms.active_window;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = 2;  // on the person's behalf
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(c.dpy, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
            x11::ErrorCatch caught(c.dpy);  // an unmapped window refuses the focus: no matter
            XSetInputFocus(c.dpy, static_cast<Window>(window), RevertToParent, CurrentTime);
            XSync(c.dpy, False);
            return true;
        });
        if (!asked) return false;
        // The window manager acts on its own time: in front, or not at all.
        for (int i = 0; i < 40; ++i) {
            if (foreground_window() == window) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void release_held_modifiers() override {
        std::lock_guard lock(mu_);
        if (!open_locked()) return;
        char keys[32] = {};
        XQueryKeymap(dpy_, keys);
        std::set<KeyCode> done;
        for (KeySym s : {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R, XK_Shift_L, XK_Shift_R, XK_Super_L, XK_Super_R}) {
            const KeyCode kc = XKeysymToKeycode(dpy_, s);
            if (!kc || done.count(kc) || !(keys[kc / 8] & (1 << (kc % 8)))) continue;
            done.insert(kc);
            x11::injection_journal().note(kc, false);
            XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
        }
        XSync(dpy_, False);
    }

    // A hotkey's passive grab (XGrabKey) turns into a grab of the whole
    // keyboard until the chord's own key is released, and the copy chord a
    // tool sends the moment its hotkey fires would go to the grabbing
    // connection instead of the window in front.  Waits until no key but a
    // modifier is down, at most kKeysUpWaitMs.
    void wait_for_keys_up() override {
        std::lock_guard lock(mu_);
        if (!open_locked()) return;
        std::set<KeyCode> modifiers;
        if (XModifierKeymap* map = XGetModifierMapping(dpy_)) {
            for (int i = 0; i < 8 * map->max_keypermod; ++i)
                if (map->modifiermap[i]) modifiers.insert(map->modifiermap[i]);
            XFreeModifiermap(map);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeysUpWaitMs);
        for (;;) {
            char keys[32] = {};
            XQueryKeymap(dpy_, keys);
            bool held = false;
            for (int kc = 8; kc < 256 && !held; ++kc)
                held = (keys[kc / 8] & (1 << (kc % 8))) && !modifiers.count(static_cast<KeyCode>(kc));
            if (!held || std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    static constexpr int kKeysUpWaitMs = 500;

    bool open_locked() {
        if (dpy_) return has_xtest_;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name || tried_ == name) return false;
        tried_ = name;
        dpy_ = x11::open_own_display(name);
        if (!dpy_) return false;
        int a = 0, b = 0, c = 0, d = 0;
        has_xtest_ = XTestQueryExtension(dpy_, &a, &b, &c, &d);
        if (has_xtest_) XTestGrabControl(dpy_, True);  // types even while another client grabs the server
        find_spares_locked();
        return has_xtest_;
    }

    void find_spares_locked() {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(dpy_, &min, &max);
        KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(min), max - min + 1, &per);
        if (!map) return;
        for (int kc = max; kc >= min && spares_.size() < MAX_SPARES; --kc) {
            bool empty = true;
            for (int l = 0; l < per; ++l)
                if (map[(kc - min) * per + l] != NoSymbol) empty = false;
            if (empty) spares_.push_back(static_cast<KeyCode>(kc));
        }
        XFree(map);
    }

    // Which key (and whether with Shift) types each symbol at the active group.
    void read_keymap_locked() {
        on_keys_.clear();
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(dpy_, &min, &max);
        KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(min), max - min + 1, &per);
        if (!map) return;
        XkbStateRec state{};
        int group = 0;
        if (XkbGetState(dpy_, XkbUseCoreKbd, &state) == Success) group = state.group;
        const int base = per >= (group + 1) * 2 ? group * 2 : 0;
        for (int kc = min; kc <= max; ++kc) {
            if (is_spare(static_cast<KeyCode>(kc))) continue;
            for (int level = 0; level < 2 && base + level < per; ++level) {
                KeySym s = map[(kc - min) * per + base + level];
                if (level == 1 && s == NoSymbol) continue;
                if (level == 0 && per > base + 1 && map[(kc - min) * per + base + 1] == NoSymbol) {
                    // One symbol only: a letter's upper case is its Shift level.
                    KeySym lower = 0, upper = 0;
                    XConvertCase(s, &lower, &upper);
                    if (upper != lower && s == lower) on_keys_.emplace(upper, Place{static_cast<KeyCode>(kc), true});
                }
                if (s != NoSymbol) on_keys_.emplace(s, Place{static_cast<KeyCode>(kc), level == 1});
            }
        }
        XFree(map);
        shift_code_ = XKeysymToKeycode(dpy_, XK_Shift_L);
    }

    bool is_spare(KeyCode kc) const {
        for (KeyCode s : spares_)
            if (s == kc) return true;
        return false;
    }

    void fake(KeyCode kc, bool down, bool tagged) {
        if (tagged) x11::injection_journal().note(kc, down);
        XTestFakeKeyEvent(dpy_, kc, down ? True : False, CurrentTime);
    }

    bool key_locked(KeySym sym, bool down, bool tagged) {
        const KeyCode kc = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
        if (!kc) return false;
        fake(kc, down, tagged);
        return true;
    }

    bool unit_locked(char32_t cp, bool down, bool tagged) {
        const KeySym sym = keysym_of_code_point(cp);
        if (!down) {
            // Let go of what the press used.
            auto it = pressed_.find(cp);
            if (it == pressed_.end()) return true;
            const Place p = it->second;
            pressed_.erase(it);
            fake(p.code, false, tagged);
            if (p.shift && shift_code_) fake(shift_code_, false, tagged);
            return true;
        }
        Place p{};
        if (auto it = on_keys_.find(sym); it != on_keys_.end() && (!it->second.shift || shift_code_)) {
            p = it->second;
        } else {
            if (spares_.empty()) return false;
            const KeyCode kc = spares_[next_spare_++ % spares_.size()];
            KeySym syms[2] = {sym, sym};
            XChangeKeyboardMapping(dpy_, kc, 2, syms, 1);
            XSync(dpy_, False);
            remapped_.insert(kc);
            std::this_thread::sleep_for(REMAP_PAUSE);
            p = Place{kc, false};
        }
        if (p.shift) fake(shift_code_, true, tagged);
        fake(p.code, true, tagged);
        pressed_[cp] = p;
        return true;
    }

    void restore_spares_locked() {
        // Anything a cut-off batch left down comes up.
        for (const auto& [cp, p] : pressed_) {
            fake(p.code, false, true);
            if (p.shift && shift_code_) fake(shift_code_, false, true);
        }
        pressed_.clear();
        // The codes this batch gave a character keep it for now: emptying
        // them at once lost the last characters whenever the window in front
        // read its key presses after the map changed back.
        const auto now = std::chrono::steady_clock::now();
        for (KeyCode kc : remapped_) mapped_at_[kc] = now;
        remapped_.clear();
        if (mapped_at_.empty() || cleaner_running_) return;
        // The injector lives for the whole process, so the cleaner may hold
        // `this`; it ends once every code is empty again.
        cleaner_running_ = true;
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(SPARE_KEEP);
                std::lock_guard lock(mu_);
                empty_spares_locked(std::chrono::steady_clock::now() - SPARE_KEEP);
                if (mapped_at_.empty()) {
                    cleaner_running_ = false;
                    return;
                }
            }
        }).detach();
    }

    // Empties the spare codes whose batch ended before `before`.
    void empty_spares_locked(std::chrono::steady_clock::time_point before) {
        bool changed = false;
        for (auto it = mapped_at_.begin(); it != mapped_at_.end();) {
            if (it->second >= before) {
                ++it;
                continue;
            }
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(dpy_, it->first, 2, none, 1);
            it = mapped_at_.erase(it);
            changed = true;
        }
        if (changed) XSync(dpy_, False);
    }

    struct Place {
        KeyCode code = 0;
        bool shift = false;
    };

    std::mutex mu_;
    Display* dpy_ = nullptr;
    std::string tried_;  // the display last tried (a failed one is not tried again)
    bool has_xtest_ = false;
    std::vector<KeyCode> spares_;
    std::size_t next_spare_ = 0;
    std::set<KeyCode> remapped_;
    std::map<KeyCode, std::chrono::steady_clock::time_point> mapped_at_;  // codes with a character, since when
    bool cleaner_running_ = false;
    std::map<KeySym, Place> on_keys_;
    std::map<char32_t, Place> pressed_;
    KeyCode shift_code_ = 0;
};

}  // namespace

KeyInjector& native_key_injector() {
    static X11Injector* k = new X11Injector;  // never destroyed: the typist may outlive main()
    return *k;
}

}  // namespace orvane::os
