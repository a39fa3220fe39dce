#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstdlib>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.orvane.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Without a session bus there is no Secret Service to talk to; asking would
// start a bus daemon of our own (or block, or spam warnings).
bool have_session_bus() { return session_bus_present(); }

// Nothing on the bus keeps secrets (no keyring daemon, none that can be
// started): there is no store, which is not the same as a locked one.
bool no_secret_service(const GError* err) {
    return err && (g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                   g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                   g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
                   g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED));
}

CredResult from_error(GError* err) {
    CredResult r;
    r.status = no_secret_service(err) ? CredStatus::Unavailable : CredStatus::Failed;
    r.error = err && err->message ? err->message : "unknown error";
    if (err) g_error_free(err);
    return r;
}

CredResult unavailable() {
    CredResult r;
    r.status = CredStatus::Unavailable;
    r.error = "no session bus";
    return r;
}

// Whether any entry matches, locked or not.  libsecret answers a lookup or a
// clear of a locked item as if there were no item at all; telling the two
// apart keeps a locked vault from reading as "no value".
CredResult locked_or_missing(const std::string& service, const std::string& user) {
    GError* err = nullptr;
    GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &err, "service",
                                               service.c_str(), "user", user.c_str(), nullptr);
    if (err) return from_error(err);
    CredResult r;
    r.status = items ? CredStatus::Failed : CredStatus::NotFound;
    if (items) r.error = "the keyring is locked";
    g_list_free_full(items, g_object_unref);
    return r;
}

}  // namespace

bool SecretServiceStore::available() {
    if (!have_session_bus()) return false;
    GError* err = nullptr;
    SecretService* svc = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
    if (err) g_error_free(err);
    if (!svc) return false;
    g_object_unref(svc);
    return true;
}

CredResult SecretServiceStore::get(const std::string& service, const std::string& user) {
    if (!have_session_bus()) return unavailable();
    GError* err = nullptr;
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &err, "service", service.c_str(),
                                            "user", user.c_str(), nullptr);
    if (err) return from_error(err);
    if (!pw) return locked_or_missing(service, user);
    CredResult r;
    r.status = CredStatus::Ok;
    r.value = pw;
    secret_password_free(pw);
    return r;
}

CredResult SecretServiceStore::put(const std::string& service, const std::string& user,
                                   const std::string& value) {
    if (!have_session_bus()) return unavailable();
    GError* err = nullptr;
    const std::string label = service + " / " + user;
    gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             value.c_str(), nullptr, &err, "service",
                                             service.c_str(), "user", user.c_str(), nullptr);
    if (err) return from_error(err);
    CredResult r;
    r.status = ok ? CredStatus::Ok : CredStatus::Failed;
    if (!ok) r.error = "store refused the write";
    return r;
}

CredResult SecretServiceStore::remove(const std::string& service, const std::string& user) {
    if (!have_session_bus()) return unavailable();
    GError* err = nullptr;
    gboolean removed = secret_password_clear_sync(schema(), nullptr, &err, "service",
                                                  service.c_str(), "user", user.c_str(), nullptr);
    if (err) return from_error(err);
    if (!removed) return locked_or_missing(service, user);
    CredResult r;
    r.status = CredStatus::Ok;
    return r;
}

std::optional<std::vector<std::string>> SecretServiceStore::users(const std::string& service) {
    if (!have_session_bus()) return std::nullopt;
    GError* err = nullptr;
    GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &err,
                                               "service", service.c_str(), nullptr);
    if (err) {
        g_error_free(err);
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<SecretRetrievable*>(l->data);
        GHashTable* a = secret_retrievable_get_attributes(item);
        if (a) {
            if (auto* u = static_cast<const char*>(g_hash_table_lookup(a, "user"))) out.emplace_back(u);
            g_hash_table_unref(a);
        }
    }
    g_list_free_full(items, g_object_unref);
    return out;
}

}  // namespace orvane::os::linux_backend
