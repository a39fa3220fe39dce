// Global hotkeys on X11.  One thread with its own connection is the shared
// hook of every hotkey: it watches XInput2's raw key events on the root
// window (every key of the machine, without taking any) and feeds each one
// through the shared filter, where every chord's state machine decides.
// A chord with a main key is also a passive grab on the root window
// (XGrabKey), once for every combination of the lock modifiers, so its
// press never reaches the window in front; the server refuses a grab
// another client holds (BadAccess).  Raw events the injector noted in the
// journal are the program's own and leave the filter at its first check.
//
// Without XInput2 only the grabs remain: a chord with a main key then fires
// Activated on its press and reports no gestures; modifiers alone cannot
// be bound.  bind and unbind hand their work to the thread and wait.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "oslayer/hotkeys.h"
#include "oslayer/x11/injection_journal.h"
#include "oslayer/x11/x11_connection.h"
#include "oslayer/x11/x11_keys.h"

namespace orvane::os {

namespace x11 = linux_backend::x11;

namespace {

KeySym keysym_of(const Chord& chord) {
    if (const KeySym s = x11::keysym_of_vk(chord.vk); s != NoSymbol && chord.vk < 0x80) return s;
    if (chord.key.size() == 1) return XStringToKeysym(chord.key.c_str());
    // One letter beyond ASCII: its own symbol.
    const char32_t cp = chord.vk;
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<KeySym>(cp);
    return cp > 0xFF ? static_cast<KeySym>(0x01000000 | cp) : NoSymbol;
}

class X11Hotkeys final : public GlobalHotkeys {
public:
    ~X11Hotkeys() override { unbind_all(); }

    HotkeyBinding bind(const std::string& combo, HotkeyCallback callback) override {
        const auto chord = parse_chord(combo);
        if (!chord) return HotkeyBinding{0, unusable_reason(combo), false};
        HotkeyBinding answer;
        if (!run([&] { answer = do_bind(*chord, combo, std::move(callback)); }))
            answer = HotkeyBinding{0, "the X keyboard facility cannot be used: no X display", false};
        return answer;
    }

    void unbind(int id) override {
        run([&] { do_unbind(id); });
    }

    void unbind_all() override {
        std::thread t;
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        wake();
        {
            std::lock_guard lock(mu_);
            t = std::move(thread_);
        }
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach();  // asked from a callback: the loop ends by itself
            return;
        }
        t.join();
    }

private:
    struct Grab {
        KeyCode code = 0;
        unsigned mods = 0;
    };
    struct Passive {
        Grab grab;
        HotkeyCallback callback;
    };

    // Runs `work` on the hotkeys' thread (starting it when needed) and waits.
    bool run(const std::function<void()>& work) {
        if (std::this_thread::get_id() == thread_id_) {
            work();
            return true;
        }
        std::promise<void> done;
        {
            std::lock_guard lock(mu_);
            if (!thread_.joinable()) {
                if (!start_locked()) return false;
            }
            queue_.emplace_back([&] {
                work();
                done.set_value();
            });
        }
        wake();
        done.get_future().wait();
        return true;
    }

    bool start_locked() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        dpy_ = x11::open_own_display(name);
        if (!dpy_) return false;
        wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd_ < 0) {
            x11::close_own_display(dpy_);
            dpy_ = nullptr;
            return false;
        }
        stopping_ = false;
        root_ = DefaultRootWindow(dpy_);
        Bool supported = False;
        XkbSetDetectableAutoRepeat(dpy_, True, &supported);
        read_modifier_masks();
        // The raw events come on a second connection: the server gives a
        // client none of them while that client's own grab is active, so the
        // keys let go during a grabbed chord would be missed on the first.
        int event = 0, error = 0;
        int major = 2, minor = 1;
        raw_dpy_ = x11::open_own_display(name);
        has_xi2_ = raw_dpy_ && XQueryExtension(raw_dpy_, "XInputExtension", &xi_opcode_, &event, &error) &&
                   XIQueryVersion(raw_dpy_, &major, &minor) == Success;
        if (has_xi2_) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawKeyRelease);
            XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(raw_dpy_, DefaultRootWindow(raw_dpy_), &mask, 1);
            XFlush(raw_dpy_);
            listener_ = x11::injection_journal().join();
        } else if (raw_dpy_) {
            x11::close_own_display(raw_dpy_);
            raw_dpy_ = nullptr;
        }
        XFlush(dpy_);
        thread_ = std::thread([this] { loop(); });
        return true;
    }

    void wake() {
        std::lock_guard lock(mu_);
        if (wake_fd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
        }
    }

    void read_modifier_masks() {
        alt_mask_ = Mod1Mask;
        super_mask_ = Mod4Mask;
        num_mask_ = Mod2Mask;
        XModifierKeymap* map = XGetModifierMapping(dpy_);
        if (!map) return;
        const KeyCode num = XKeysymToKeycode(dpy_, XK_Num_Lock);
        const KeyCode alt = XKeysymToKeycode(dpy_, XK_Alt_L);
        const KeyCode super = XKeysymToKeycode(dpy_, XK_Super_L);
        for (int m = 3; m < 8; ++m)
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[m * map->max_keypermod + k];
                if (!code) continue;
                if (code == num) num_mask_ = 1u << m;
                if (code == alt) alt_mask_ = 1u << m;
                if (code == super) super_mask_ = 1u << m;
            }
        XFreeModifiermap(map);
    }

    unsigned x_mods(const Chord& c) const {
        return (c.ctrl ? ControlMask : 0u) | (c.alt ? alt_mask_ : 0u) | (c.shift ? ShiftMask : 0u) |
               (c.super ? super_mask_ : 0u);
    }

    std::array<unsigned, 4> variants() const { return {0u, LockMask, num_mask_, LockMask | num_mask_}; }

    // Grabs are counted: two hotkeys on one chord share its grab.
    bool grab(const Grab& g) {
        if (grab_count_[{g.code, g.mods}]++ > 0) return true;
        x11::ErrorCatch caught(dpy_);
        for (unsigned v : variants()) XGrabKey(dpy_, g.code, g.mods | v, root_, False, GrabModeAsync, GrabModeAsync);
        XSync(dpy_, False);
        if (caught.count() == 0) return true;
        for (unsigned v : variants()) XUngrabKey(dpy_, g.code, g.mods | v, root_);
        XSync(dpy_, False);
        grab_count_.erase({g.code, g.mods});
        return false;
    }

    void ungrab(const Grab& g) {
        auto it = grab_count_.find({g.code, g.mods});
        if (it == grab_count_.end() || --it->second > 0) return;
        grab_count_.erase(it);
        for (unsigned v : variants()) XUngrabKey(dpy_, g.code, g.mods | v, root_);
        XSync(dpy_, False);
    }

    HotkeyBinding do_bind(const Chord& chord, const std::string& combo, HotkeyCallback callback) {
        const int id = next_id_++;
        Grab g;
        if (!chord.modifier_only()) {
            const KeySym sym = keysym_of(chord);
            g = Grab{sym == NoSymbol ? KeyCode(0) : XKeysymToKeycode(dpy_, sym), x_mods(chord)};
            if (!g.code) return HotkeyBinding{0, "bind failed for '" + combo + "': this keyboard has no such key", false};
        }
        if (has_xi2_) {
            // The shared hook: the grab only keeps the press from the window in front.
            if (g.code && !grab(g))
                return HotkeyBinding{0, "bind failed for '" + combo + "': another program already has it", false};
            hook_.add(id, chord, std::move(callback));
            if (g.code) hook_grabs_[id] = g;
            return HotkeyBinding{id, {}, true};
        }
        // The passive path: the grab alone, pressed is all it can tell.
        if (chord.modifier_only()) return HotkeyBinding{0, modifiers_only_passive_reason(combo), false};
        if (!grab(g)) return HotkeyBinding{0, "bind failed for '" + combo + "': another program already has it", false};
        passive_[id] = Passive{g, std::move(callback)};
        return HotkeyBinding{id, {}, false};
    }

    void do_unbind(int id) {
        if (auto it = hook_grabs_.find(id); it != hook_grabs_.end()) {
            ungrab(it->second);
            hook_grabs_.erase(it);
        }
        if (auto it = passive_.find(id); it != passive_.end()) {
            ungrab(it->second.grab);
            passive_.erase(it);
        }
        hook_.remove(id);
    }

    void loop() {
        thread_id_ = std::this_thread::get_id();
        const int xfd = ConnectionNumber(dpy_);
        for (;;) {
            std::deque<std::function<void()>> work;
            bool stop = false;
            {
                std::lock_guard lock(mu_);
                work.swap(queue_);
                stop = stopping_;
            }
            for (auto& w : work) w();
            if (stop) break;
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                handle(ev);
            }
            while (raw_dpy_ && XPending(raw_dpy_) > 0) {
                XEvent ev;
                XNextEvent(raw_dpy_, &ev);
                handle_raw(ev);
            }
            pollfd fds[3] = {{xfd, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {raw_dpy_ ? ConnectionNumber(raw_dpy_) : -1, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) continue;
            if (fds[1].revents & POLLIN) {
                std::uint64_t n = 0;
                [[maybe_unused]] const auto r = ::read(wake_fd_, &n, sizeof n);
            }
            if ((fds[0].revents | fds[2].revents) & (POLLHUP | POLLERR)) break;
        }
        for (const auto& [key, count] : grab_count_)
            for (unsigned v : variants()) XUngrabKey(dpy_, key.first, key.second | v, root_);
        grab_count_.clear();
        hook_grabs_.clear();
        passive_.clear();
        hook_.clear();
        if (listener_ >= 0) x11::injection_journal().leave(listener_);
        listener_ = -1;
        std::deque<std::function<void()>> left;
        {
            std::lock_guard lock(mu_);
            left.swap(queue_);
            ::close(wake_fd_);
            wake_fd_ = -1;
        }
        for (auto& w : left) w();  // nobody waits for nothing
        x11::close_own_display(dpy_);
        dpy_ = nullptr;
        if (raw_dpy_) x11::close_own_display(raw_dpy_);
        raw_dpy_ = nullptr;
        thread_id_ = std::thread::id{};
    }

    void handle(XEvent& ev) {
        if (ev.type == KeyPress) {
            // A grab's own delivery: only the passive path acts on it.
            const unsigned relevant = ControlMask | alt_mask_ | ShiftMask | super_mask_;
            for (const auto& [id, p] : passive_)
                if (ev.xkey.keycode == p.grab.code && (ev.xkey.state & relevant) == p.grab.mods) {
                    const HotkeyCallback cb = p.callback;  // the action may unbind itself
                    call_hotkey(cb, HotkeyEvent::Activated);
                    break;
                }
        }
    }

    void handle_raw(XEvent& ev) {
        if (ev.type != GenericEvent || ev.xcookie.extension != xi_opcode_) return;
        if (!XGetEventData(raw_dpy_, &ev.xcookie)) return;
        const int type = ev.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
            if (!(raw->flags & XIKeyRepeat)) raw_key(static_cast<unsigned>(raw->detail), type == XI_RawKeyPress);
        }
        XFreeEventData(raw_dpy_, &ev.xcookie);
    }

    void raw_key(unsigned code, bool press) {
        KeyInput e;
        e.down = press;
        e.up = !press;
        e.tagged = x11::injection_journal().take(listener_, code, press);
        if (!e.tagged)
            e.vk = x11::vk_of_keysym(XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(code), 0, 0));
        hook_.filter(e, hotkey_clock());  // swallowing is the grabs' part; Start menus are none of X's
    }

    std::mutex mu_;  // queue_, stopping_, thread_, wake_fd_
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
    int wake_fd_ = -1;
    std::atomic<std::thread::id> thread_id_{};

    // The hotkeys' thread only.
    Display* dpy_ = nullptr;
    Display* raw_dpy_ = nullptr;  // the XInput2 raw key events
    Window root_ = 0;
    unsigned alt_mask_ = Mod1Mask, super_mask_ = Mod4Mask, num_mask_ = Mod2Mask;
    bool has_xi2_ = false;
    int xi_opcode_ = 0;
    int listener_ = -1;
    int next_id_ = 1;
    SharedHook hook_;
    std::map<int, Grab> hook_grabs_;
    std::map<int, Passive> passive_;
    std::map<std::pair<KeyCode, unsigned>, int> grab_count_;
};

}  // namespace

GlobalHotkeys& native_global_hotkeys() {
    static X11Hotkeys* hotkeys = new X11Hotkeys;  // never destroyed: the thread may outlive main()
    return *hotkeys;
}

}  // namespace orvane::os
