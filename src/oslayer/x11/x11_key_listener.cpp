// The key-event stream on X11: XInput2 raw key events on the root window
// (they watch without taking anything, and arrive while other programs
// grab the keyboard), on a connection and thread of the listener's own.  A
// press is turned into its character through XKB with the server's current
// group and modifiers (the active layout, Shift, Caps Lock, AltGr), read at
// the press.  Events the injector noted in the journal are marked as the
// program's own before any of that work.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "oslayer/key_events.h"
#include "oslayer/x11/injection_journal.h"
#include "oslayer/x11/x11_connection.h"
#include "oslayer/x11/x11_keys.h"

namespace orvane::os {

namespace x11 = linux_backend::x11;

namespace {

class X11KeyListener final : public KeyListener {
public:
    static std::unique_ptr<X11KeyListener> start(KeyEventCallback cb, std::string* error) {
        auto fail = [&](const char* why) -> std::unique_ptr<X11KeyListener> {
            if (error) *error = why;
            return nullptr;
        };
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return fail("no X display");
        std::unique_ptr<X11KeyListener> l(new X11KeyListener(std::move(cb)));
        l->dpy_ = x11::open_own_display(name);
        if (!l->dpy_) return fail("the X display cannot be opened");
        int event = 0, err = 0, major = 2, minor = 1;
        if (!XQueryExtension(l->dpy_, "XInputExtension", &l->xi_opcode_, &event, &err) ||
            XIQueryVersion(l->dpy_, &major, &minor) != Success)
            return fail("the X server has no XInput2 raw key events");
        int xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion, xkb_error = 0;
        if (!XkbQueryExtension(l->dpy_, nullptr, &l->xkb_event_, &xkb_error, &xkb_major, &xkb_minor))
            return fail("the X server has no XKB");
        l->xkb_ = XkbGetMap(l->dpy_, XkbAllClientInfoMask, XkbUseCoreKbd);
        if (!l->xkb_) return fail("the keyboard map cannot be read");
        XkbSelectEvents(l->dpy_, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                        XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(l->dpy_, DefaultRootWindow(l->dpy_), &mask, 1);
        XSync(l->dpy_, False);
        l->wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (l->wake_fd_ < 0) return fail("no wake-up descriptor");
        l->journal_ = x11::injection_journal().join();
        X11KeyListener* self = l.get();
        l->thread_ = std::thread([self] { self->loop(); });
        return l;
    }

    ~X11KeyListener() override {
        if (thread_.joinable()) {
            stopping_ = true;
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
            thread_.join();
        }
        if (journal_ >= 0) x11::injection_journal().leave(journal_);
        if (wake_fd_ >= 0) ::close(wake_fd_);
        if (xkb_) XkbFreeKeyboard(xkb_, 0, True);
        if (dpy_) x11::close_own_display(dpy_);
    }

private:
    explicit X11KeyListener(KeyEventCallback cb) : on_key_(std::move(cb)) {}

    void loop() {
        const int xfd = ConnectionNumber(dpy_);
        while (!stopping_) {
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                handle(ev);
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents & (POLLHUP | POLLERR)) break;
        }
    }

    void handle(XEvent& ev) {
        if (ev.type == xkb_event_) {
            // The layout changed: read the map again.
            if (XkbDescPtr fresh = XkbGetMap(dpy_, XkbAllClientInfoMask, XkbUseCoreKbd)) {
                XkbFreeKeyboard(xkb_, 0, True);
                xkb_ = fresh;
            }
            return;
        }
        if (ev.type != GenericEvent || ev.xcookie.extension != xi_opcode_) return;
        if (!XGetEventData(dpy_, &ev.xcookie)) return;
        const int type = ev.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
            key(static_cast<unsigned>(raw->detail), type == XI_RawKeyPress);
        }
        XFreeEventData(dpy_, &ev.xcookie);
    }

    void key(unsigned code, bool press) {
        KeyEvent e;
        e.down = press;
        e.tagged = x11::injection_journal().take(journal_, code, press);
        if (!e.tagged) {
            e.vk = x11::vk_of_keysym(XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(code), 0, 0));
            if (press) e.ch = character(static_cast<KeyCode>(code));
        }
        try {
            on_key_(e);
        } catch (...) {
            // The listener keeps running whatever one event did.
        }
    }

    char32_t character(KeyCode code) {
        XkbStateRec state{};
        if (XkbGetState(dpy_, XkbUseCoreKbd, &state) != Success) return 0;
        if (state.mods & ControlMask) return 0;  // a Ctrl chord types no character
        unsigned consumed = 0;
        KeySym sym = NoSymbol;
        if (!XkbTranslateKeyCode(xkb_, code, XkbBuildCoreState(state.mods, state.group), &consumed, &sym))
            return 0;
        const char32_t ch = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
        if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return 0;
        return ch;
    }

    KeyEventCallback on_key_;
    Display* dpy_ = nullptr;
    XkbDescPtr xkb_ = nullptr;
    int xi_opcode_ = 0;
    int xkb_event_ = 0;
    int wake_fd_ = -1;
    int journal_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<KeyListener> native_listen_keys(KeyEventCallback on_key, std::string* error) {
    return X11KeyListener::start(std::move(on_key), error);
}

}  // namespace orvane::os
