// The XEmbed tray manager of the display and the StatusNotifierItem watcher
// of the session bus (see oslayer/tray_host.h).
#include <gio/gio.h>

#include <string>

#include "oslayer/os.h"
#include "oslayer/tray_host.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os {

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr int kTrayBusTimeoutMs = 500;

bool xembed_manager() {
    return linux_backend::x11::shared_connection().with([](linux_backend::x11::Connection& c) {
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(c.dpy));
        const Atom selection = XInternAtom(c.dpy, name.c_str(), False);
        return selection != None && XGetSelectionOwner(c.dpy, selection) != None;
    });
}

// The answer of one call, or nullptr; the error is dropped.
GVariant* tray_bus_call(GDBusConnection* bus, const char* service, const char* path, const char* iface,
                        const char* method, GVariant* params) {
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, service, path, iface, method, params, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kTrayBusTimeoutMs, nullptr, &err);
    if (err) g_error_free(err);
    return reply;
}

bool status_notifier_host() {
    if (!session_bus_present()) return false;
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        if (err) g_error_free(err);
        return false;
    }
    bool registered = false;
    if (GVariant* owned = tray_bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", g_variant_new("(s)", kWatcher))) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has) {
            if (GVariant* prop =
                    tray_bus_call(bus, kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"))) {
                GVariant* value = nullptr;
                g_variant_get(prop, "(v)", &value);
                if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                    registered = g_variant_get_boolean(value);
                if (value) g_variant_unref(value);
                g_variant_unref(prop);
            }
        }
    }
    g_object_unref(bus);
    return registered;
}

}  // namespace

TrayHosts tray_hosts() {
    TrayHosts hosts;
    hosts.xembed = xembed_manager();
    hosts.status_notifier = status_notifier_host();
    return hosts;
}

}  // namespace orvane::os
