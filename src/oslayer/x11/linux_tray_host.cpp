// The XEmbed tray manager of the display and the StatusNotifierItem watcher
// of the session bus (see oslayer/tray_host.h).
//
// The watch runs on a thread of its own with a GLib main context of its
// own: a display connection of its own (the shared one is read only when
// someone asks it something, so nothing would see an event arrive there)
// whose socket the context polls, and the bus's asynchronous calls and
// signal subscriptions, whose answers that context dispatches.  The thread
// sleeps in poll() until the X server or the bus says something.
#include <gio/gio.h>
#include <glib-unix.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "oslayer/os.h"
#include "oslayer/tray_host.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os {

namespace {

namespace x11 = linux_backend::x11;

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr int kBusCallTimeoutMs = 5000;
// How long the end of a watch waits for the bus's cancelled answers.
constexpr auto kDrainLimit = std::chrono::milliseconds(300);

std::string tray_selection_name(Display* dpy) { return "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy)); }

class Watch final : public TrayHostWatch {
public:
    explicit Watch(std::function<void(const TrayHosts&)> seen) : seen_(std::move(seen)) {}

    // False when there is neither a display nor a bus to watch.
    bool start() {
        dpy_ = x11::open_own_display(std::getenv("DISPLAY"));
        use_bus_ = session_bus_present();
        if (!dpy_ && !use_bus_) return false;
        ctx_ = g_main_context_new();
        cancel_ = g_cancellable_new();
        thread_ = std::thread([this] { run(); });
        return true;
    }

    ~Watch() override {
        if (thread_.joinable()) {
            stopping_ = true;
            g_cancellable_cancel(cancel_);
            g_main_context_wakeup(ctx_);
            thread_.join();
        }
        if (dpy_) x11::close_own_display(dpy_);
        if (cancel_) g_object_unref(cancel_);
        if (ctx_) g_main_context_unref(ctx_);
    }

    std::uint64_t display_requests() const override { return requests_.load(); }

private:
    void run() {
        pthread_setname_np(pthread_self(), "tray-watch");
        g_main_context_push_thread_default(ctx_);
        GSource* x_source = dpy_ ? watch_display() : nullptr;
        x_looked_ = true;
        if (use_bus_) {
            ++pending_;
            g_bus_get(G_BUS_TYPE_SESSION, cancel_, &Watch::on_bus, this);
        } else {
            bus_looked_ = true;
        }
        tell();
        while (!stopping_) g_main_context_iteration(ctx_, TRUE);
        // The answers still on their way come back cancelled; a bus that
        // does not answer at all is not waited for long.
        const auto limit = std::chrono::steady_clock::now() + kDrainLimit;
        while (pending_ > 0 && std::chrono::steady_clock::now() < limit)
            if (!g_main_context_iteration(ctx_, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (x_source) {
            g_source_destroy(x_source);
            g_source_unref(x_source);
        }
        if (bus_ && watch_id_) g_bus_unwatch_name(watch_id_);
        if (bus_ && host_signal_) g_dbus_connection_signal_unsubscribe(bus_, host_signal_);
        // What the unsubscriptions left to free runs on this context.
        for (int i = 0; i < 16 && g_main_context_iteration(ctx_, FALSE); ++i) {
        }
        if (bus_) g_object_unref(bus_);
        g_main_context_pop_thread_default(ctx_);
    }

    // The root window's structure events carry the tray manager's MANAGER
    // message; the selection's owner is read once, after the events are
    // asked for, so a tray that comes in between is not missed.
    GSource* watch_display() {
        const Window root = DefaultRootWindow(dpy_);
        selection_ = XInternAtom(dpy_, tray_selection_name(dpy_).c_str(), False);
        manager_ = XInternAtom(dpy_, "MANAGER", False);
        XSelectInput(dpy_, root, StructureNotifyMask);
        hosts_.xembed = selection_ != None && XGetSelectionOwner(dpy_, selection_) != None;
        requests_ = static_cast<std::uint64_t>(NextRequest(dpy_)) - 1;
        GSource* source = g_unix_fd_source_new(ConnectionNumber(dpy_), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
        g_source_set_callback(source, G_SOURCE_FUNC(&Watch::on_display), this, nullptr);
        g_source_attach(source, ctx_);
        return source;
    }

    static gboolean on_display(gint, GIOCondition condition, gpointer self) {
        auto* w = static_cast<Watch*>(self);
        if (condition & (G_IO_HUP | G_IO_ERR)) return G_SOURCE_REMOVE;  // the server went away
        // Only what has arrived: XPending asks the server nothing.
        while (XPending(w->dpy_) > 0) {
            XEvent ev;
            XNextEvent(w->dpy_, &ev);
            // The root's other structure events say nothing of the tray.
            if (ev.type == ClientMessage && ev.xclient.message_type == w->manager_ &&
                static_cast<Atom>(ev.xclient.data.l[1]) == w->selection_)
                w->hosts_.xembed = true;
        }
        w->requests_ = static_cast<std::uint64_t>(NextRequest(w->dpy_)) - 1;
        w->tell();
        return G_SOURCE_CONTINUE;
    }

    static void on_bus(GObject*, GAsyncResult* result, gpointer self) {
        auto* w = static_cast<Watch*>(self);
        --w->pending_;
        GError* err = nullptr;
        GDBusConnection* bus = g_bus_get_finish(result, &err);
        if (err) g_error_free(err);
        if (!bus || w->stopping_) {
            if (bus) g_object_unref(bus);
            w->bus_looked_ = true;
            w->tell();
            return;
        }
        w->bus_ = bus;
        // A host that registers with a watcher already there.
        w->host_signal_ = g_dbus_connection_signal_subscribe(
            bus, kWatcher, kWatcher, "StatusNotifierHostRegistered", kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &Watch::on_host_registered, w, nullptr);
        // The watcher's coming and going (its name's owner); the first
        // answer says whether it is there now.
        w->watch_id_ = g_bus_watch_name_on_connection(bus, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                      &Watch::on_watcher_appeared, &Watch::on_watcher_vanished, w,
                                                      nullptr);
    }

    static void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer self) {
        auto* w = static_cast<Watch*>(self);
        ++w->pending_;
        g_dbus_connection_call(bus, kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusCallTimeoutMs, w->cancel_,
                               &Watch::on_registered_answer, w);
    }

    static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
        auto* w = static_cast<Watch*>(self);
        w->hosts_.status_notifier = false;
        w->bus_looked_ = true;
        w->tell();
    }

    static void on_registered_answer(GObject* bus, GAsyncResult* result, gpointer self) {
        auto* w = static_cast<Watch*>(self);
        --w->pending_;
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &err);
        bool registered = false;
        if (reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) registered = g_variant_get_boolean(value);
            if (value) g_variant_unref(value);
            g_variant_unref(reply);
        }
        if (err) g_error_free(err);
        if (w->stopping_) return;
        // A host may have registered while the question was on its way.
        w->hosts_.status_notifier = w->hosts_.status_notifier || registered;
        w->bus_looked_ = true;
        w->tell();
    }

    static void on_host_registered(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                                   gpointer self) {
        auto* w = static_cast<Watch*>(self);
        w->hosts_.status_notifier = true;
        w->bus_looked_ = true;
        w->tell();
    }

    // Once both first looks have answered, and then at every change.
    void tell() {
        if (stopping_ || !x_looked_ || !bus_looked_) return;
        if (told_ && told_hosts_.xembed == hosts_.xembed && told_hosts_.status_notifier == hosts_.status_notifier)
            return;
        told_ = true;
        told_hosts_ = hosts_;
        if (seen_) seen_(hosts_);
    }

    const std::function<void(const TrayHosts&)> seen_;
    Display* dpy_ = nullptr;
    bool use_bus_ = false;
    GMainContext* ctx_ = nullptr;
    GCancellable* cancel_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> requests_{0};
    // The watch's thread only, from here on.
    Atom selection_ = None;
    Atom manager_ = None;
    GDBusConnection* bus_ = nullptr;
    guint watch_id_ = 0;
    guint host_signal_ = 0;
    int pending_ = 0;
    bool x_looked_ = false;
    bool bus_looked_ = false;
    bool told_ = false;
    TrayHosts hosts_;
    TrayHosts told_hosts_;
};

}  // namespace

TrayHosts tray_hosts() {
    TrayHosts hosts;
    hosts.xembed = x11::shared_connection().with([](x11::Connection& c) {
        const Atom selection = XInternAtom(c.dpy, tray_selection_name(c.dpy).c_str(), False);
        return selection != None && XGetSelectionOwner(c.dpy, selection) != None;
    });
    return hosts;
}

std::unique_ptr<TrayHostWatch> watch_tray_hosts(std::function<void(const TrayHosts&)> seen) {
    auto watch = std::make_unique<Watch>(std::move(seen));
    if (!watch->start()) return nullptr;
    return watch;
}

}  // namespace orvane::os
