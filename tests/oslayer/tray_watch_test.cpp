// The tray host watch against a real X server (a private Xvfb with
// openbox), with no session bus: the first look says there is no tray,
// nothing more is asked of the server while nothing changes, and a tray
// manager taking the selection and saying so on the root window (what an
// XEmbed panel does when it starts) is told at once.  And against a
// private session bus without a display: a StatusNotifierWatcher that
// comes, a host that registers with it, and the watcher going, each told
// by the bus's own signals.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
// The precompiled header brings Qt, whose keyword macro would rename a
// member of GIO's structures.
#undef signals
#include <gio/gio.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/test_util.h"
#include "fakes/x11_session.h"
#include "oslayer/tray_host.h"

namespace {

using namespace std::chrono_literals;

struct Seen {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<orvane::os::TrayHosts> hosts;

    void add(const orvane::os::TrayHosts& h) {
        std::lock_guard lock(mu);
        hosts.push_back(h);
        cv.notify_all();
    }
    bool wait_for_count(std::size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, 10s, [&] { return hosts.size() >= n; });
    }
    std::size_t count() {
        std::lock_guard lock(mu);
        return hosts.size();
    }
    orvane::os::TrayHosts last() {
        std::lock_guard lock(mu);
        return hosts.back();
    }
};

// A tray manager as the XEmbed protocol has it start: it owns the screen's
// tray selection and tells the root window's listeners with MANAGER.
class TrayManager {
public:
    explicit TrayManager(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
    ~TrayManager() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool start() {
        if (!dpy_) return false;
        const Window root = DefaultRootWindow(dpy_);
        const Window w = XCreateSimpleWindow(dpy_, root, 0, 0, 1, 1, 0, 0, 0);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy_));
        const Atom selection = XInternAtom(dpy_, name.c_str(), False);
        XSetSelectionOwner(dpy_, selection, w, CurrentTime);
        if (XGetSelectionOwner(dpy_, selection) != w) return false;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = root;
        ev.xclient.message_type = XInternAtom(dpy_, "MANAGER", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = static_cast<long>(selection);
        ev.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(dpy_, root, False, StructureNotifyMask, &ev);
        XSync(dpy_, False);
        return true;
    }

private:
    Display* dpy_;
};

}  // namespace

TEST(TrayHostWatch, ATrayIsToldByItsManagerAndNothingIsAskedMeanwhile) {
    orvane::test::XSession session;
    if (const std::string why = session.start(); !why.empty()) GTEST_SKIP() << why;
    orvane::test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", std::string("disabled:"));
    EXPECT_FALSE(orvane::os::tray_hosts().xembed);

    Seen seen;
    auto watch = orvane::os::watch_tray_hosts([&](const orvane::os::TrayHosts& h) { seen.add(h); });
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(seen.wait_for_count(1));
    EXPECT_FALSE(seen.last().xembed);
    EXPECT_FALSE(seen.last().status_notifier);

    // A while with no tray: the watch sleeps, asking the server nothing.
    const std::uint64_t asked = watch->display_requests();
    EXPECT_GT(asked, 0u);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(watch->display_requests(), asked);
    EXPECT_EQ(seen.count(), 1u);

    TrayManager panel(session.display());
    ASSERT_TRUE(panel.start());
    ASSERT_TRUE(seen.wait_for_count(2));
    EXPECT_TRUE(seen.last().xembed);
    EXPECT_EQ(watch->display_requests(), asked);  // the message came; nobody asked for it
    EXPECT_TRUE(orvane::os::tray_hosts().xembed);
    watch.reset();  // ends at once: its thread wakes from its wait
}

namespace {

// A StatusNotifierWatcher of our own on the bus at `address`: its name,
// whose owner the watch follows, the host-registered property and signal.
class FakeWatcher {
public:
    explicit FakeWatcher(const std::string& address) {
        ctx_ = g_main_context_new();
        g_main_context_push_thread_default(ctx_);
        bus_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_main_context_pop_thread_default(ctx_);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(ctx_);
            while (!stop_) g_main_context_iteration(ctx_, TRUE);
            g_main_context_pop_thread_default(ctx_);
        });
    }
    ~FakeWatcher() {
        stop_ = true;
        g_main_context_wakeup(ctx_);
        thread_.join();
        if (node_) g_dbus_node_info_unref(node_);
        if (bus_) g_object_unref(bus_);
        g_main_context_unref(ctx_);
    }
    bool connected() const { return bus_ != nullptr; }

    // Serves the watcher's object and takes its name; `registered` is what
    // IsStatusNotifierHostRegistered answers.
    void appear(bool registered) {
        registered_ = registered;
        static const char kXml[] =
            "<node><interface name='org.kde.StatusNotifierWatcher'>"
            "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
            "<signal name='StatusNotifierHostRegistered'/></interface></node>";
        node_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
        run_there([this] {
            static const GDBusInterfaceVTable vtable = {nullptr, &FakeWatcher::get_property, nullptr, {}};
            object_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node_->interfaces[0],
                                                        &vtable, this, nullptr, nullptr);
            name_ = g_bus_own_name_on_connection(bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                                 nullptr, nullptr, nullptr, nullptr);
        });
    }
    void host_registers() {
        registered_ = true;
        g_dbus_connection_emit_signal(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierHostRegistered", nullptr, nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }
    void vanish() {
        run_there([this] {
            g_bus_unown_name(name_);
            g_dbus_connection_unregister_object(bus_, object_);
        });
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }

private:
    static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                  GError**, gpointer self) {
        if (g_strcmp0(property, "IsStatusNotifierHostRegistered") != 0) return nullptr;
        return g_variant_new_boolean(static_cast<FakeWatcher*>(self)->registered_.load());
    }

    // Runs `fn` on the thread that serves the bus (what it registers is
    // served there) and waits for it.
    void run_there(std::function<void()> fn) {
        struct Call {
            std::function<void()> fn;
            std::mutex mu;
            std::condition_variable cv;
            bool done = false;
        } call{std::move(fn), {}, {}, false};
        g_main_context_invoke(
            ctx_,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Call*>(data);
                c->fn();
                std::lock_guard lock(c->mu);
                c->done = true;
                c->cv.notify_all();
                return G_SOURCE_REMOVE;
            },
            &call);
        std::unique_lock lock(call.mu);
        call.cv.wait(lock, [&] { return call.done; });
    }

    GMainContext* ctx_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    guint object_ = 0;
    guint name_ = 0;
    std::atomic<bool> registered_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(TrayHostWatch, AStatusNotifierHostIsToldByTheBus) {
    const std::string daemon = orvane::test::find_program("dbus-daemon");
    if (daemon.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    auto bus = orvane::test::Child::spawn({daemon, "--session", "--nofork", "--nopidfile", "--print-address=1"}, true);
    ASSERT_TRUE(bus);
    const auto address = bus->read_line(10s);
    ASSERT_TRUE(address && !address->empty());
    orvane::test::ScopedEnv at("DBUS_SESSION_BUS_ADDRESS", *address);
    orvane::test::ScopedEnv no_display("DISPLAY", std::nullopt);
    FakeWatcher watcher(*address);
    ASSERT_TRUE(watcher.connected());

    // No watcher yet, then one whose host registers later.
    Seen seen;
    auto watch = orvane::os::watch_tray_hosts([&](const orvane::os::TrayHosts& h) { seen.add(h); });
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(seen.wait_for_count(1));
    EXPECT_FALSE(seen.last().status_notifier);
    watcher.appear(false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(seen.count(), 1u);  // a watcher without a host is no tray yet
    watcher.host_registers();
    ASSERT_TRUE(seen.wait_for_count(2));
    EXPECT_TRUE(seen.last().status_notifier);
    watch.reset();

    // A watcher with its host already there is told by the first look; its
    // going, by its name's owner leaving.
    Seen again;
    watch = orvane::os::watch_tray_hosts([&](const orvane::os::TrayHosts& h) { again.add(h); });
    ASSERT_TRUE(again.wait_for_count(1));
    EXPECT_TRUE(again.last().status_notifier);
    watcher.vanish();
    ASSERT_TRUE(again.wait_for_count(2));
    EXPECT_FALSE(again.last().status_notifier);
}
