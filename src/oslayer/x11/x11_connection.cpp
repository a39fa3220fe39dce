#include "oslayer/x11/x11_connection.h"

#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <set>
#include <utility>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend::x11 {

namespace {

// ---------------------------------------------------------------- errors
//
// Xlib's default handlers end the process.  A window can vanish between two
// requests at any time, so errors on our own connections are swallowed (the
// request then answers failure, which every caller checks); a lost server
// only marks the connection broken.  Errors and losses of other connections
// of the process go to the handlers that were there before.
struct Ours {
    std::mutex mu;
    std::set<Display*> displays;
    XErrorHandler previous = nullptr;
    XIOErrorHandler previous_io = nullptr;

    bool has(Display* dpy) {
        std::lock_guard lock(mu);
        return displays.count(dpy) > 0;
    }
};

// Never destroyed: a connection may still be closed while the program ends.
Ours& ours() {
    static Ours* o = new Ours;
    return *o;
}

// The error catch in force on this thread, if any.
thread_local ErrorCatch* t_catch = nullptr;

int on_x_error(Display* dpy, XErrorEvent* ev) {
    if (t_catch && t_catch->display() == dpy) t_catch->note(ev->error_code);
    if (ours().has(dpy)) return 0;
    return ours().previous ? ours().previous(dpy, ev) : 0;
}

int on_x_io_error(Display* dpy) {
    if (ours().has(dpy)) return 0;
    return ours().previous_io ? ours().previous_io(dpy) : 0;
}

void on_io_error_exit(Display*, void* broken) { *static_cast<bool*>(broken) = true; }

void install_handlers_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        ours().previous = XSetErrorHandler(on_x_error);
        ours().previous_io = XSetIOErrorHandler(on_x_io_error);
    });
}

// ------------------------------------------------------------------ atoms

constexpr std::pair<Atom Atoms::*, const char*> kAtomNames[] = {
    {&Atoms::client_list_stacking, "_NET_CLIENT_LIST_STACKING"},
    {&Atoms::client_list, "_NET_CLIENT_LIST"},
    {&Atoms::supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
    {&Atoms::active_window, "_NET_ACTIVE_WINDOW"},
    {&Atoms::wm_state_net, "_NET_WM_STATE"},
    {&Atoms::state_hidden, "_NET_WM_STATE_HIDDEN"},
    {&Atoms::wm_desktop, "_NET_WM_DESKTOP"},
    {&Atoms::current_desktop, "_NET_CURRENT_DESKTOP"},
    {&Atoms::frame_extents, "_NET_FRAME_EXTENTS"},
    {&Atoms::window_opacity, "_NET_WM_WINDOW_OPACITY"},
    {&Atoms::wm_pid, "_NET_WM_PID"},
    {&Atoms::wm_name, "_NET_WM_NAME"},
    {&Atoms::utf8_string, "UTF8_STRING"},
    {&Atoms::compound_text, "COMPOUND_TEXT"},
    {&Atoms::window_type, "_NET_WM_WINDOW_TYPE"},
    {&Atoms::workarea, "_NET_WORKAREA"},
    {&Atoms::wm_state, "WM_STATE"},
    {&Atoms::type_utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
    {&Atoms::type_tooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
    {&Atoms::type_dock, "_NET_WM_WINDOW_TYPE_DOCK"},
    {&Atoms::type_desktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
    {&Atoms::type_toolbar, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
    {&Atoms::type_menu, "_NET_WM_WINDOW_TYPE_MENU"},
    {&Atoms::type_dropdown, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
    {&Atoms::type_popup, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
    {&Atoms::type_notification, "_NET_WM_WINDOW_TYPE_NOTIFICATION"},
};

// ------------------------------------------------------------- properties

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() {
        if (data) XFree(data);
    }
    bool present() const { return type != None && data != nullptr; }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(data), count); }
};

// False when the window cannot be read.
bool read_property(Display* dpy, Window w, Atom name, Atom type, long max_items, Property& p) {
    unsigned long after = 0;
    return XGetWindowProperty(dpy, w, name, 0, max_items, False, type, &p.type, &p.format, &p.count, &after,
                              &p.data) == Success;
}

constexpr long kListItems = 4096;   // 32-bit items of a list property
constexpr long kTextItems = 1 << 16;  // 32-bit units of a title

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// What the watched windows changed, for every connection of the process.
std::atomic<std::uint64_t> g_listing_changes{1};
// The same for the compositing managers' selections.
std::atomic<std::uint64_t> g_compositing_changes{1};

std::string compositing_selection(int screen) { return "_NET_WM_CM_S" + std::to_string(screen); }

// A listed window: shown, hidden and closed (its structure), renamed, its
// state, process or desktop (its properties).  Moves and resizes come
// along with the structure and count nothing.
constexpr long kWatchedWindowEvents = StructureNotifyMask | PropertyChangeMask;

long long distance_sq(const ScreenRect& m, int x, int y) {
    const long long dx = x < m.left ? m.left - x : (x >= m.right ? x - m.right + 1 : 0);
    const long long dy = y < m.top ? m.top - y : (y >= m.bottom ? y - m.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

long long overlap(const ScreenRect& a, const ScreenRect& b) {
    const long long w = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const long long h = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    return w * h;
}

}  // namespace

// ------------------------------------------------------------- connection

Connection::Connection(Display* d) : dpy(d), root(DefaultRootWindow(d)) {}

std::unique_ptr<Connection> Connection::open(const std::string& name) {
    if (name.empty()) return nullptr;
    install_handlers_once();
    Display* dpy = XOpenDisplay(name.c_str());
    if (!dpy) return nullptr;
    std::unique_ptr<Connection> c(new Connection(dpy));
    {
        std::lock_guard lock(ours().mu);
        ours().displays.insert(dpy);
    }
    XSetIOErrorExitHandler(dpy, on_io_error_exit, &c->broken_);

    int ev = 0, err = 0, major = 0, minor = 0;
    c->has_randr = XRRQueryExtension(dpy, &ev, &err);
    if (c->has_randr) {
        c->randr_event_base_ = ev;
        // The monitor list is kept until the server says it changed.
        XRRSelectInput(dpy, c->root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    c->has_xres = XResQueryExtension(dpy, &ev, &err) && XResQueryVersion(dpy, &major, &minor) &&
                  (major > 1 || (major == 1 && minor >= 2));
    if (XScreenSaverQueryExtension(dpy, &ev, &err)) c->ss_info_ = XScreenSaverAllocInfo();
    // Selection events need XFixes 1.0; the version must be asked first.
    if (XFixesQueryExtension(dpy, &ev, &err) && XFixesQueryVersion(dpy, &major, &minor) && major >= 1)
        c->xfixes_event_base_ = ev;
    c->has_screensaver = c->ss_info_ != nullptr;

    constexpr auto n = std::size(kAtomNames);
    char* names[n];
    Atom values[n];
    for (std::size_t i = 0; i < n; ++i) names[i] = const_cast<char*>(kAtomNames[i].second);
    XInternAtoms(dpy, names, static_cast<int>(n), False, values);
    for (std::size_t i = 0; i < n; ++i) c->atoms.*(kAtomNames[i].first) = values[i];
    return c;
}

Connection::~Connection() {
    if (ss_info_) XFree(ss_info_);
    {
        std::lock_guard lock(ours().mu);
        ours().displays.erase(dpy);
    }
    // After a lost server Xlib sends nothing more and only frees the
    // connection; a live one is closed in order.
    XCloseDisplay(dpy);
}

bool Connection::cardinals(Window w, Atom name, Atom type, std::vector<unsigned long>& out) const {
    out.clear();
    Property p;
    if (!read_property(dpy, w, name, type, kListItems, p)) return false;
    if (p.present() && p.type == type && p.format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(p.data);
        out.assign(items, items + p.count);
    }
    return true;
}

std::optional<Window> Connection::net_active_window() const {
    Property p;
    if (!read_property(dpy, root, atoms.active_window, XA_WINDOW, 1, p) || !p.present()) return std::nullopt;
    if (p.format != 32 || p.count < 1) return None;
    return static_cast<Window>(reinterpret_cast<const unsigned long*>(p.data)[0]);
}

Window Connection::focused_top_level() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot) return None;
    Window w = focus;
    for (int depth = 0; depth < 64; ++depth) {
        Window root_ret = None, parent = None;
        Window* children = nullptr;
        unsigned int nchildren = 0;
        if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &nchildren)) return None;
        if (children) XFree(children);
        if (parent == root_ret || parent == None) return w;
        w = parent;
    }
    return None;
}

std::optional<std::int64_t> Connection::window_pid(Window w) const {
    std::vector<unsigned long> v;
    if (!cardinals(w, atoms.wm_pid, XA_CARDINAL, v)) return std::nullopt;
    if (!v.empty() && v[0] != 0) return static_cast<std::int64_t>(v[0]);
    // The server knows which process opened the connection that made the
    // window, also for programs that do not set _NET_WM_PID.
    if (!has_xres) return std::nullopt;
    XResClientIdSpec query{w, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(dpy, 1, &query, &count, &values) != Success) return std::nullopt;
    std::optional<std::int64_t> out;
    for (long i = 0; i < count && !out; ++i)
        if (const pid_t pid = XResGetClientPid(&values[i]); pid > 0) out = pid;
    XResClientIdsDestroy(count, values);
    return out;
}

std::optional<std::string> Connection::title(Window w) const {
    {
        Property p;
        if (!read_property(dpy, w, atoms.wm_name, atoms.utf8_string, kTextItems, p)) return std::nullopt;
        if (p.present() && p.type == atoms.utf8_string && p.format == 8) return repair_utf8(p.bytes());
    }
    Property p;
    if (!read_property(dpy, w, XA_WM_NAME, AnyPropertyType, kTextItems, p)) return std::nullopt;
    if (!p.present() || p.format != 8) return std::string();
    if (p.type == XA_STRING) return latin1_to_utf8(p.bytes());
    if (p.type == atoms.compound_text) {
        XTextProperty tp{p.data, p.type, p.format, p.count};
        char** list = nullptr;
        int n = 0;
        std::string out;
        if (Xutf8TextPropertyToTextList(dpy, &tp, &list, &n) >= Success && list) {
            if (n > 0 && list[0]) out = list[0];
            XFreeStringList(list);
        }
        return repair_utf8(out);
    }
    // UTF8_STRING, and any other text type at its best.
    return repair_utf8(p.bytes());
}

std::optional<bool> Connection::has_type(Window w, std::initializer_list<Atom> types) const {
    std::vector<unsigned long> have;
    if (!cardinals(w, atoms.window_type, XA_ATOM, have)) return std::nullopt;
    for (unsigned long t : have)
        if (std::find(types.begin(), types.end(), t) != types.end()) return true;
    return false;
}

std::optional<ScreenRect> Connection::frame_rect(Window w) const {
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(dpy, w, &attr)) return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child)) return std::nullopt;
    ScreenRect r{x, y, x + attr.width, y + attr.height};
    std::vector<unsigned long> ext;
    if (cardinals(w, atoms.frame_extents, XA_CARDINAL, ext) && ext.size() >= 4) {
        // left, right, top, bottom
        r.left -= static_cast<int>(ext[0]);
        r.right += static_cast<int>(ext[1]);
        r.top -= static_cast<int>(ext[2]);
        r.bottom += static_cast<int>(ext[3]);
    }
    return r;
}

ScreenRect Connection::screen_rect() const {
    const int s = DefaultScreen(dpy);
    return {0, 0, DisplayWidth(dpy, s), DisplayHeight(dpy, s)};
}

void Connection::take_events() const {
    // XPending only reads what has already arrived; it asks the server nothing.
    bool changed = false;
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (has_randr &&
            (ev.type == randr_event_base_ + RRScreenChangeNotify || ev.type == randr_event_base_ + RRNotify)) {
            XRRUpdateConfiguration(&ev);  // keeps the screen size Xlib reports current
            monitors_.reset();
            continue;
        }
        if (xfixes_event_base_ >= 0 && ev.type == xfixes_event_base_ + XFixesSelectionNotify) {
            // Only the compositing managers' selections are watched.
            ++g_compositing_changes;
            continue;
        }
        if (!watching_) continue;
        switch (ev.type) {
        case PropertyNotify: {
            const Atom a = ev.xproperty.atom;
            if (ev.xproperty.window == root)
                changed |= a == atoms.client_list_stacking || a == atoms.client_list ||
                           a == atoms.current_desktop || a == atoms.supporting_wm_check;
            else
                changed |= a == atoms.wm_name || a == XA_WM_NAME || a == atoms.wm_state_net ||
                           a == atoms.wm_state || a == atoms.wm_pid || a == atoms.wm_desktop;
            break;
        }
        case DestroyNotify:
            watched_.erase(ev.xdestroywindow.window);
            changed = true;
            break;
        case MapNotify:
        case UnmapNotify:
        case ReparentNotify:
            changed = true;
            break;
        default:
            break;
        }
    }
    if (changed) ++g_listing_changes;
}

std::optional<std::uint64_t> Connection::listing_changes() {
    if (!watching_) {
        // What changed before the root was watched nobody can say: a
        // number no listing has had yet.
        XSelectInput(dpy, root, PropertyChangeMask);
        watching_ = true;
        listing_untracked_ = false;
        ++g_listing_changes;
    }
    take_events();
    if (listing_untracked_) return std::nullopt;
    return g_listing_changes.load();
}

void Connection::listed_by_wm(const std::vector<unsigned long>& windows) {
    listing_untracked_ = false;
    if (!watching_) return;
    take_events();  // keeps the queue short while nobody asks for the count
    const std::set<Window> now(windows.begin(), windows.end());
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (now.count(*it)) {
            ++it;
            continue;
        }
        XSelectInput(dpy, *it, NoEventMask);  // a window already gone answers an error, swallowed
        it = watched_.erase(it);
    }
    // Watched before the listing reads the window's facts, so a change
    // after that reading is an event.
    for (Window w : now)
        if (w && watched_.insert(w).second) XSelectInput(dpy, w, kWatchedWindowEvents);
}

void Connection::stop_watching() {
    if (!watching_) return;
    XSelectInput(dpy, root, NoEventMask);
    for (Window w : watched_) XSelectInput(dpy, w, NoEventMask);
    watched_.clear();
    take_events();  // flushes, and drops what came before
    watching_ = false;
}

bool Connection::compositing_manager(int screen) const {
    if (screen < 0 || screen >= ScreenCount(dpy)) screen = DefaultScreen(dpy);
    const Atom selection = XInternAtom(dpy, compositing_selection(screen).c_str(), False);
    return selection != None && XGetSelectionOwner(dpy, selection) != None;
}

std::uint64_t Connection::compositing_changes() {
    if (xfixes_event_base_ < 0) return ++g_compositing_changes;
    if (!watching_compositing_) {
        // A manager that comes, goes or dies: each is a new owner (or none)
        // of the screen's selection.
        constexpr unsigned long kOwnerEvents = XFixesSetSelectionOwnerNotifyMask |
                                               XFixesSelectionWindowDestroyNotifyMask |
                                               XFixesSelectionClientCloseNotifyMask;
        for (int s = 0; s < ScreenCount(dpy); ++s) {
            const Atom selection = XInternAtom(dpy, compositing_selection(s).c_str(), False);
            if (selection != None) XFixesSelectSelectionInput(dpy, RootWindow(dpy, s), selection, kOwnerEvents);
        }
        XFlush(dpy);
        watching_compositing_ = true;
        // What happened before the watch nobody can say.
        ++g_compositing_changes;
    }
    take_events();
    return g_compositing_changes.load();
}

std::vector<Monitor> Connection::monitors() const {
    if (!has_randr) return {};
    take_events();
    if (monitors_) return *monitors_;
    std::vector<Monitor> out;
    ++monitor_reads_;
    int n = 0;
    XRRMonitorInfo* mons = XRRGetMonitors(dpy, root, True, &n);
    for (int i = 0; mons && i < n; ++i)
        out.push_back({{mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height},
                       mons[i].primary != 0});
    if (mons) XRRFreeMonitors(mons);
    monitors_ = out;
    return out;
}

ScreenRect Connection::monitor_of(const ScreenRect& r) const {
    const auto mons = monitors();
    if (mons.empty()) return screen_rect();
    const Monitor* best = &mons.front();
    long long best_area = -1;
    for (const auto& m : mons)
        if (const long long a = overlap(r, m.rect); a > best_area) {
            best = &m;
            best_area = a;
        }
    if (best_area > 0) return best->rect;
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    for (const auto& m : mons)
        if (distance_sq(m.rect, cx, cy) < distance_sq(best->rect, cx, cy)) best = &m;
    return best->rect;
}

std::optional<std::uint64_t> Connection::idle_ms() const {
    if (!ss_info_ || !XScreenSaverQueryInfo(dpy, root, ss_info_)) return std::nullopt;
    return static_cast<std::uint64_t>(ss_info_->idle);
}

// ------------------------------------------------------- lazy connection

LazyConnection::LazyConnection(Options options) : options_(std::move(options)) {}

LazyConnection::~LazyConnection() = default;

Connection* LazyConnection::get() {
    std::string name = options_.display_name;
    if (name.empty())
        if (const char* env = std::getenv("DISPLAY")) name = env;
    if (conn_ && conn_->broken()) {
        if (options_.note_failures) note_failure("x11-connection-lost");
        conn_.reset();
    } else if (conn_ && open_name_ != name) {
        conn_.reset();
    }
    if (conn_) return conn_.get();

    const auto now = std::chrono::steady_clock::now();
    if (now < next_try_) return nullptr;
    next_try_ = now + options_.retry_pause;
    conn_ = Connection::open(name);
    if (!conn_) {
        if (options_.note_failures) note_failure("x11-display");
        return nullptr;
    }
    open_name_ = name;
    return conn_.get();
}

LazyConnection& shared_connection() {
    // Never destroyed, like the window stack and the screen grab that use it.
    static auto* c = new LazyConnection(LazyConnection::Options{});
    return *c;
}

ErrorCatch::ErrorCatch(Display* dpy) : dpy_(dpy), previous_(t_catch) { t_catch = this; }
ErrorCatch::~ErrorCatch() { t_catch = previous_; }
void ErrorCatch::note(unsigned char code) {
    if (count_++ == 0) first_ = code;
}

Display* open_own_display(const char* name) {
    if (!name || !*name) return nullptr;
    install_handlers_once();
    Display* dpy = XOpenDisplay(name);
    if (!dpy) return nullptr;
    {
        std::lock_guard lock(ours().mu);
        ours().displays.insert(dpy);
    }
    static bool lost_somewhere = false;  // nothing reads it: a lost server is seen as a hang-up
    XSetIOErrorExitHandler(dpy, on_io_error_exit, &lost_somewhere);
    return dpy;
}

void close_own_display(Display* dpy) {
    if (!dpy) return;
    {
        std::lock_guard lock(ours().mu);
        ours().displays.erase(dpy);
    }
    XCloseDisplay(dpy);
}

}  // namespace orvane::os::linux_backend::x11
