// The desktop's notices through org.freedesktop.Notifications on the
// session bus, and whether a compositing manager blends the windows (the
// owner of the screen's _NET_WM_CM_S<n> selection, watched on the shared
// connection).
#include <gio/gio.h>
#include <string_view>
#include <utility>

#include "oslayer/compositing.h"
#include "oslayer/desktop_notices.h"
#include "oslayer/os.h"
#include "oslayer/x11/screen_backend.h"
#include "oslayer/x11/session_bus_worker.h"
#include "oslayer/x11/x11_connection.h"

namespace orvane::os::linux_backend {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// A service that is started on demand gets a moment to come up; one that
// never answers costs the notice no more than this before the program's own
// card shows it instead.
constexpr int kNotifyTimeoutMs = 3000;
constexpr int kCapabilitiesTimeoutMs = 1500;

// A text for a service that reads its body as markup: the three characters
// it would take for tags and entities, written as entities.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// The notices go one after the other on a session bus worker of their own,
// so no caller ever waits on the service.
class NoticeWorker {
public:
    void push(DesktopNotice notice, std::function<void(bool)> answer) {
        worker_.push([this, notice = std::move(notice), answer = std::move(answer)](GDBusConnection* bus, bool fresh) {
            if (fresh) markup_known_ = false;
            bool shown = false;
            try {
                shown = bus && deliver(bus, notice);
            } catch (...) {
                shown = false;
            }
            if (!shown) note_failure("desktop-notice");
            if (answer) answer(shown);
        });
    }

private:
    // Whether the service reads the body as markup (asked once a connection).
    bool reads_markup(GDBusConnection* bus) {
        if (markup_known_) return markup_;
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kService, "GetCapabilities", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                      kCapabilitiesTimeoutMs, nullptr, &err);
        if (err) g_error_free(err);
        markup_ = false;
        if (reply) {
            GVariantIter* caps = nullptr;
            g_variant_get(reply, "(as)", &caps);
            const gchar* cap = nullptr;
            while (caps && g_variant_iter_next(caps, "&s", &cap))
                if (std::string_view(cap) == "body-markup") markup_ = true;
            if (caps) g_variant_iter_free(caps);
            g_variant_unref(reply);
            markup_known_ = true;
        }
        return markup_;
    }

    bool deliver(GDBusConnection* bus, const DesktopNotice& n) {
        const std::string body = reads_markup(bus) ? escaped(n.text) : n.text;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, kService, kPath, kService, "Notify",
            g_variant_new("(susssasa{sv}i)", n.app_name.c_str(), 0u, "", n.title.c_str(), body.c_str(), &actions,
                          &hints, n.timeout_ms),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &err);
        if (err) g_error_free(err);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

    SessionBusWorker worker_{"desktop-notices"};
    // Touched only on the worker's thread.
    bool markup_known_ = false;
    bool markup_ = false;
};

void FreedesktopNotices::show(const DesktopNotice& notice, std::function<void(bool shown)> answer) {
    static NoticeWorker* worker = new NoticeWorker;
    worker->push(notice, std::move(answer));
}

bool X11Compositing::active(int screen) {
    return x11::shared_connection().with([screen](x11::Connection& c) { return c.compositing_manager(screen); },
                                         true);
}

std::uint64_t X11Compositing::changes() {
    return x11::shared_connection().with([](x11::Connection& c) { return c.compositing_changes(); },
                                         std::uint64_t{0});
}

int X11Compositing::wake_descriptor() {
    return x11::shared_connection().with([](x11::Connection& c) { return ConnectionNumber(c.dpy); }, -1);
}

}  // namespace orvane::os::linux_backend
