// Global hotkeys on X11.  A chord with a main key is a passive grab on the
// root window (XGrabKey), once for every combination of the lock modifiers
// (Caps Lock, Num Lock) so it also fires with them on; the server refuses
// a grab another client holds (BadAccess), which is our "refused".  A chord
// of modifiers alone cannot be grabbed without taking those keys from
// every program, so it is watched through XInput2's raw key events.
//
// Everything X runs on one thread with its own connection; bind and unbind
// hand their work to it and wait for the answer.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "oslayer/hotkeys.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os {

namespace {

KeySym keysym_of(const std::string& key) {
    if (key.size() == 1) return XStringToKeysym(key.c_str());
    static const std::map<std::string, KeySym> named = {
        {"space", XK_space}, {"tab", XK_Tab},         {"enter", XK_Return},        {"backspace", XK_BackSpace},
        {"delete", XK_Delete}, {"home", XK_Home},     {"end", XK_End},             {"page_up", XK_Prior},
        {"page_down", XK_Next}, {"up", XK_Up},        {"down", XK_Down},           {"left", XK_Left},
        {"right", XK_Right},  {"esc", XK_Escape},     {"insert", XK_Insert}};
    if (auto it = named.find(key); it != named.end()) return it->second;
    if (key.size() >= 2 && key[0] == 'f') return XK_F1 + static_cast<KeySym>(std::atoi(key.c_str() + 1) - 1);
    return NoSymbol;
}

// Which modifier a key is: 1 ctrl, 2 alt, 4 shift, 8 super; 0 for any other key.
unsigned modifier_bit(KeySym s) {
    switch (s) {
        case XK_Control_L: case XK_Control_R: return 1;
        case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return 2;
        case XK_Shift_L: case XK_Shift_R: return 4;
        case XK_Super_L: case XK_Super_R: case XK_Hyper_L: case XK_Hyper_R: return 8;
        default: return 0;
    }
}

class X11Hotkeys final : public GlobalHotkeys {
public:
    ~X11Hotkeys() override { unbind_all(); }

    HotkeyBinding bind(const Chord& chord, HotkeyCallback callback) override {
        HotkeyBinding answer;
        if (!run([&] { answer = do_bind(chord, std::move(callback)); }))
            answer = HotkeyBinding{0, "no X display"};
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
        Chord chord;
        KeyCode code = 0;
        unsigned mods = 0;
        bool down = false;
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
        dpy_ = linux_backend::x11::open_own_display(name);
        if (!dpy_) return false;
        wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd_ < 0) {
            linux_backend::x11::close_own_display(dpy_);
            dpy_ = nullptr;
            return false;
        }
        stopping_ = false;
        root_ = DefaultRootWindow(dpy_);
        Bool supported = False;
        XkbSetDetectableAutoRepeat(dpy_, True, &supported);
        read_modifier_masks();
        int event = 0, error = 0;
        int major = 2, minor = 0;
        has_xi2_ = XQueryExtension(dpy_, "XInputExtension", &xi_opcode_, &event, &error) &&
                   XIQueryVersion(dpy_, &major, &minor) == Success;
        if (has_xi2_) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawKeyRelease);
            XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(dpy_, root_, &mask, 1);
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

    HotkeyBinding do_bind(const Chord& chord, HotkeyCallback callback) {
        const int id = next_id_++;
        if (chord.key.empty()) {
            if (!has_xi2_) return HotkeyBinding{0, "the X server has no XInput2 raw key events"};
            watches_[id] = std::move(callback);
            modifiers_.watch(id, modifier_bits(chord));
            return HotkeyBinding{id, {}};
        }
        const KeySym sym = keysym_of(chord.key);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
        if (!code) return HotkeyBinding{0, "this keyboard has no such key"};
        const unsigned mods = x_mods(chord);
        const unsigned variants[] = {0u, LockMask, num_mask_, LockMask | num_mask_};
        linux_backend::x11::ErrorCatch caught(dpy_);
        for (unsigned v : variants) XGrabKey(dpy_, code, mods | v, root_, False, GrabModeAsync, GrabModeAsync);
        XSync(dpy_, False);
        if (caught.count() > 0) {
            for (unsigned v : variants) XUngrabKey(dpy_, code, mods | v, root_);
            XSync(dpy_, False);
            return HotkeyBinding{0, caught.first_code() == BadAccess ? "another program already has it"
                                                                     : "the X server refused the grab"};
        }
        grabs_[id] = Grab{chord, code, mods, false, std::move(callback)};
        return HotkeyBinding{id, {}};
    }

    void do_unbind(int id) {
        if (auto it = grabs_.find(id); it != grabs_.end()) {
            const unsigned variants[] = {0u, LockMask, num_mask_, LockMask | num_mask_};
            for (unsigned v : variants) XUngrabKey(dpy_, it->second.code, it->second.mods | v, root_);
            XSync(dpy_, False);
            grabs_.erase(it);
        }
        watches_.erase(id);
        modifiers_.forget(id);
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
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents & POLLIN) {
                std::uint64_t n = 0;
                [[maybe_unused]] const auto r = ::read(wake_fd_, &n, sizeof n);
            }
            if (fds[0].revents & (POLLHUP | POLLERR)) break;
        }
        for (auto& [id, g] : grabs_) {
            const unsigned variants[] = {0u, LockMask, num_mask_, LockMask | num_mask_};
            for (unsigned v : variants) XUngrabKey(dpy_, g.code, g.mods | v, root_);
        }
        grabs_.clear();
        watches_.clear();
        modifiers_.clear();
        std::deque<std::function<void()>> left;
        {
            std::lock_guard lock(mu_);
            left.swap(queue_);
            ::close(wake_fd_);
            wake_fd_ = -1;
        }
        for (auto& w : left) w();  // nobody waits for nothing
        linux_backend::x11::close_own_display(dpy_);
        dpy_ = nullptr;
        thread_id_ = std::thread::id{};
    }

    void handle(XEvent& ev) {
        if (ev.type == KeyPress || ev.type == KeyRelease) {
            const unsigned relevant = ControlMask | alt_mask_ | ShiftMask | super_mask_;
            for (auto& [id, g] : grabs_) {
                if (ev.xkey.keycode != g.code || (ev.xkey.state & relevant) != g.mods) continue;
                if (ev.type == KeyPress && !g.down) {
                    g.down = true;
                    fire(g.callback, HotkeyEvent::Pressed);
                } else if (ev.type == KeyRelease && g.down) {
                    g.down = false;
                    fire(g.callback, HotkeyEvent::Released);
                }
            }
            // A release reported with other modifiers (they came up first)
            // still ends the press.
            if (ev.type == KeyRelease)
                for (auto& [id, g] : grabs_)
                    if (g.down && ev.xkey.keycode == g.code) {
                        g.down = false;
                        fire(g.callback, HotkeyEvent::Released);
                    }
            return;
        }
        if (ev.type != GenericEvent || !has_xi2_ || ev.xcookie.extension != xi_opcode_) return;
        if (!XGetEventData(dpy_, &ev.xcookie)) return;
        const int type = ev.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
            if (!(raw->flags & XIKeyRepeat)) raw_key(raw->detail, type == XI_RawKeyPress);
        }
        XFreeEventData(dpy_, &ev.xcookie);
    }

    void raw_key(int code, bool press) {
        const unsigned bit = modifier_bit(XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(code), 0, 0));
        for (const auto& f : modifiers_.key(static_cast<unsigned>(code), bit, press)) {
            // Looked up each time: a callback may unbind a watch.
            if (auto it = watches_.find(f.id); it != watches_.end()) fire(it->second, f.event);
        }
    }

    static void fire(const HotkeyCallback& cb, HotkeyEvent e) { call_hotkey(cb, e); }

    std::mutex mu_;  // queue_, stopping_, thread_, wake_fd_
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
    int wake_fd_ = -1;
    std::atomic<std::thread::id> thread_id_{};

    // The hotkeys' thread only.
    Display* dpy_ = nullptr;
    Window root_ = 0;
    unsigned alt_mask_ = Mod1Mask, super_mask_ = Mod4Mask, num_mask_ = Mod2Mask;
    bool has_xi2_ = false;
    int xi_opcode_ = 0;
    int next_id_ = 1;
    std::map<int, Grab> grabs_;
    std::map<int, HotkeyCallback> watches_;  // chords of modifiers alone
    ModifierWatcher modifiers_;
};

}  // namespace

GlobalHotkeys& native_global_hotkeys() {
    static X11Hotkeys* hotkeys = new X11Hotkeys;  // never destroyed: the thread may outlive main()
    return *hotkeys;
}

}  // namespace orvane::os
