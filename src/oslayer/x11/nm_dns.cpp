#include "oslayer/x11/nm_dns.h"

#include <gio/gio.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "oslayer/os.h"
#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kManager = "org.freedesktop.NetworkManager";
constexpr const char* kDevice = "org.freedesktop.NetworkManager.Device";
constexpr const char* kActive = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* kSettingsConnection = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* kModifySystem = "org.freedesktop.NetworkManager.settings.modify.system";
constexpr guint32 kEthernet = 1, kWifi = 2, kActivated = 100;
constexpr int kCallTimeoutMs = 20000;

struct VariantFree {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantFree>;

std::string take_error(GError* err) {
    if (!err) return {};
    g_dbus_error_strip_remote_error(err);
    std::string out = err->message ? err->message : "";
    g_error_free(err);
    return out;
}

// A private connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set),
// closed when done, so nothing of it outlives the call.
class Bus {
public:
    Bus() {
        GError* err = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &err);
        if (!address) {
            error_ = take_error(err);
            return;
        }
        c_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err);
        g_free(address);
        if (!c_) error_ = take_error(err);
    }
    ~Bus() {
        if (c_) {
            g_dbus_connection_close_sync(c_, nullptr, nullptr);
            g_object_unref(c_);
        }
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    explicit operator bool() const { return c_ != nullptr; }
    const std::string& error() const { return error_; }

    // A method call; nothing (and `error` set) on failure.  Floating
    // parameters are consumed.
    Variant call(const std::string& path, const char* iface, const char* method, GVariant* params,
                 const char* reply_type) {
        GError* err = nullptr;
        GVariant* r = g_dbus_connection_call_sync(c_, kService, path.c_str(), iface, method, params,
                                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &err);
        if (!r) error_ = take_error(err);
        return Variant(r);
    }

    Variant property(const std::string& path, const char* iface, const char* name) {
        Variant r = call(path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", iface, name), "(v)");
        if (!r) return nullptr;
        GVariant* inner = nullptr;
        g_variant_get(r.get(), "(v)", &inner);
        return Variant(inner);
    }

    std::optional<guint32> u32(const std::string& path, const char* iface, const char* name) {
        Variant v = property(path, iface, name);
        if (!v || !g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
        return g_variant_get_uint32(v.get());
    }
    std::optional<std::string> text(const std::string& path, const char* iface, const char* name) {
        Variant v = property(path, iface, name);
        if (!v || !(g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING) ||
                    g_variant_is_of_type(v.get(), G_VARIANT_TYPE_OBJECT_PATH)))
            return std::nullopt;
        return std::string(g_variant_get_string(v.get(), nullptr));
    }

private:
    GDBusConnection* c_ = nullptr;
    std::string error_;
};

// One connected ethernet or wifi device and the saved connection active on it.
struct Device {
    std::string path;
    std::string name;
    std::int64_t index = 0;
    std::string connection;  // the settings connection's object path
};

// The connected ethernet and wifi devices; nothing (bus.error() says why)
// when a question fails.  A device without an interface index is skipped.
std::optional<std::vector<Device>> devices(Bus& bus) {
    Variant list = bus.call(kManagerPath, kManager, "GetDevices", nullptr, "(ao)");
    if (!list) return std::nullopt;
    std::vector<Device> out;
    GVariantIter* it = nullptr;
    g_variant_get(list.get(), "(ao)", &it);
    const gchar* path = nullptr;
    bool failed = false;
    while (!failed && g_variant_iter_next(it, "&o", &path)) {
        const std::string p = path;
        const auto type = bus.u32(p, kDevice, "DeviceType");
        const auto state = bus.u32(p, kDevice, "State");
        if (!type || !state) {
            failed = true;
            break;
        }
        if ((*type != kEthernet && *type != kWifi) || *state != kActivated) continue;
        const auto name = bus.text(p, kDevice, "Interface");
        const auto active = bus.text(p, kDevice, "ActiveConnection");
        if (!name || !active) {
            failed = true;
            break;
        }
        const auto index = bus.u32(p, kDevice, "Ifindex");
        if (!index || *active == "/") continue;
        const auto connection = bus.text(*active, kActive, "Connection");
        if (!connection) {
            failed = true;
            break;
        }
        out.push_back({p, *name, static_cast<std::int64_t>(*index), *connection});
    }
    g_variant_iter_free(it);
    if (failed) return std::nullopt;
    return out;
}

struct Ipv4Dns {
    std::vector<std::string> servers;
    bool ignore_auto_dns = false;
    bool has_dns_data = false;
};

// ipv4.dns-data (texts) where the connection has it, else ipv4.dns (numbers).
Ipv4Dns ipv4_dns(GVariant* settings) {
    Ipv4Dns out;
    Variant ipv4(g_variant_lookup_value(settings, "ipv4", G_VARIANT_TYPE("a{sv}")));
    if (!ipv4) return out;
    if (Variant data{g_variant_lookup_value(ipv4.get(), "dns-data", G_VARIANT_TYPE("as"))}) {
        out.has_dns_data = true;
        GVariantIter it;
        g_variant_iter_init(&it, data.get());
        const gchar* s = nullptr;
        while (g_variant_iter_next(&it, "&s", &s))
            if (auto ip = canonical_ip(s)) out.servers.push_back(*ip);
    } else if (Variant numbers{g_variant_lookup_value(ipv4.get(), "dns", G_VARIANT_TYPE("au"))}) {
        GVariantIter it;
        g_variant_iter_init(&it, numbers.get());
        guint32 n = 0;
        while (g_variant_iter_next(&it, "u", &n)) out.servers.push_back(nm_ipv4_text(n));
    }
    if (Variant ignore{g_variant_lookup_value(ipv4.get(), "ignore-auto-dns", G_VARIANT_TYPE_BOOLEAN)})
        out.ignore_auto_dns = g_variant_get_boolean(ignore.get());
    return out;
}

// The connection's settings with ipv4.dns (and dns-data where it is used)
// and ipv4.ignore-auto-dns replaced; everything else as it was.
GVariant* with_dns(GVariant* settings, const std::vector<std::string>& servers, bool ignore_auto_dns,
                   bool has_dns_data) {
    GVariantBuilder numbers, texts, ipv4, outer;
    g_variant_builder_init(&numbers, G_VARIANT_TYPE("au"));
    g_variant_builder_init(&texts, G_VARIANT_TYPE("as"));
    for (const std::string& s : servers) {
        g_variant_builder_add(&numbers, "u", nm_ipv4_number(s));
        g_variant_builder_add(&texts, "s", s.c_str());
    }
    g_variant_builder_init(&ipv4, G_VARIANT_TYPE("a{sv}"));
    Variant old_ipv4(g_variant_lookup_value(settings, "ipv4", G_VARIANT_TYPE("a{sv}")));
    if (old_ipv4) {
        GVariantIter it;
        g_variant_iter_init(&it, old_ipv4.get());
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
            if (std::strcmp(key, "dns") != 0 && std::strcmp(key, "dns-data") != 0 &&
                std::strcmp(key, "ignore-auto-dns") != 0)
                g_variant_builder_add(&ipv4, "{sv}", key, value);
            g_variant_unref(value);
        }
    }
    g_variant_builder_add(&ipv4, "{sv}", "dns", g_variant_builder_end(&numbers));
    if (has_dns_data) g_variant_builder_add(&ipv4, "{sv}", "dns-data", g_variant_builder_end(&texts));
    else g_variant_builder_clear(&texts);
    g_variant_builder_add(&ipv4, "{sv}", "ignore-auto-dns", g_variant_new_boolean(ignore_auto_dns));

    g_variant_builder_init(&outer, G_VARIANT_TYPE("a{sa{sv}}"));
    GVariantIter it;
    g_variant_iter_init(&it, settings);
    const gchar* name = nullptr;
    GVariant* section = nullptr;
    while (g_variant_iter_next(&it, "{&s@a{sv}}", &name, &section)) {
        if (std::strcmp(name, "ipv4") != 0) g_variant_builder_add(&outer, "{s@a{sv}}", name, section);
        g_variant_unref(section);
    }
    g_variant_builder_add(&outer, "{s@a{sv}}", "ipv4", g_variant_builder_end(&ipv4));
    return g_variant_builder_end(&outer);
}

}  // namespace

std::uint32_t nm_ipv4_number(const std::string& canonical_ipv4) {
    unsigned char bytes[4] = {};
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(canonical_ipv4.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
        bytes[0] = static_cast<unsigned char>(a);
        bytes[1] = static_cast<unsigned char>(b);
        bytes[2] = static_cast<unsigned char>(c);
        bytes[3] = static_cast<unsigned char>(d);
    }
    std::uint32_t n = 0;
    std::memcpy(&n, bytes, 4);
    return n;
}

std::string nm_ipv4_text(std::uint32_t number) {
    unsigned char bytes[4];
    std::memcpy(bytes, &number, 4);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

bool NetworkManagerDns::may_change() {
    Bus bus;
    if (!bus) return false;
    Variant r = bus.call(kManagerPath, kManager, "GetPermissions", nullptr, "(a{ss})");
    if (!r) return false;
    Variant map(g_variant_get_child_value(r.get(), 0));
    const gchar* answer = nullptr;
    // "auth" would mean a password prompt of the system's own; only a plain
    // yes lets a change go through without one.
    return g_variant_lookup(map.get(), kModifySystem, "&s", &answer) && std::strcmp(answer, "yes") == 0;
}

DnsAdapterReading NetworkManagerDns::read_adapters() {
    DnsAdapterReading out;
    Bus bus;
    if (!bus) {
        out.error = bus.error();
        note_failure("nm-dns-bus");
        return out;
    }
    const auto found = devices(bus);
    if (!found) {
        out.error = bus.error();
        note_failure("nm-dns-read");
        return out;
    }
    for (const Device& d : *found) {
        Variant r = bus.call(d.connection, kSettingsConnection, "GetSettings", nullptr, "(a{sa{sv}})");
        if (!r) {
            out.error = bus.error();
            note_failure("nm-dns-read");
            return out;
        }
        Variant settings(g_variant_get_child_value(r.get(), 0));
        const Ipv4Dns dns = ipv4_dns(settings.get());
        out.adapters.push_back({d.name, d.index, dns.servers, dns.ignore_auto_dns});
    }
    out.status = DnsReadStatus::Ok;
    return out;
}

DnsChange NetworkManagerDns::write(std::int64_t index, const std::vector<std::string>& servers,
                                   bool ignore_auto_dns) {
    if (!system_changes_allowed()) return {DnsChangeStatus::Denied, "this run may not change the machine's settings"};
    Bus bus;
    if (!bus) return {DnsChangeStatus::Failed, bus.error()};
    const auto found = devices(bus);
    if (!found) return {DnsChangeStatus::Failed, bus.error()};
    const Device* device = nullptr;
    for (const Device& d : *found)
        if (d.index == index) device = &d;
    if (!device) return {DnsChangeStatus::Failed, "no connected adapter has that index"};

    Variant r = bus.call(device->connection, kSettingsConnection, "GetSettings", nullptr, "(a{sa{sv}})");
    if (!r) return {DnsChangeStatus::Failed, bus.error()};
    Variant settings(g_variant_get_child_value(r.get(), 0));
    const bool has_dns_data = ipv4_dns(settings.get()).has_dns_data;
    GVariant* changed = with_dns(settings.get(), servers, ignore_auto_dns, has_dns_data);
    // Update saves the connection to disk; Reapply puts it in force on the
    // device without taking the link down.
    if (!bus.call(device->connection, kSettingsConnection, "Update", g_variant_new_tuple(&changed, 1), "()"))
        return {DnsChangeStatus::Failed, bus.error()};
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a{sa{sv}}"));
    if (!bus.call(device->path, kDevice, "Reapply",
                  g_variant_new("(a{sa{sv}}tu)", &none, static_cast<guint64>(0), static_cast<guint32>(0)), "()"))
        return {DnsChangeStatus::Failed, bus.error()};
    return {DnsChangeStatus::Ok, {}};
}

DnsChange NetworkManagerDns::set_servers(std::int64_t index, const std::vector<std::string>& servers,
                                         std::optional<bool> ignore_auto_dns) {
    // ipv4.dns holds IPv4 addresses only.
    std::vector<std::string> ok;
    for (const std::string& s : servers)
        if (is_ipv4(s))
            if (auto ip = canonical_ip(s)) ok.push_back(*ip);
    if (ok.empty()) return {DnsChangeStatus::Failed, "there was nothing valid to set"};
    return write(index, ok, ignore_auto_dns.value_or(true));
}

DnsChange NetworkManagerDns::reset_servers(std::int64_t index) { return write(index, {}, false); }

void NetworkManagerDns::flush() { LinuxHostsFile().flush_dns(); }

bool NetworkManagerDns::resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    return rc == 0;
}

}  // namespace orvane::os::linux_backend

namespace orvane::os {

DnsSettings& native_dns_settings() {
    static linux_backend::NetworkManagerDns dns;
    return dns;
}

}  // namespace orvane::os
