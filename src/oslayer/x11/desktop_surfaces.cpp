// The desktop's notices through org.freedesktop.Notifications on the
// session bus, and whether a compositing manager blends the windows (the
// owner of the screen's _NET_WM_CM_S<n> selection, watched on the shared
// connection).
#include <gio/gio.h>
#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "oslayer/compositing.h"
#include "oslayer/desktop_notices.h"
#include "oslayer/x11/screen_backend.h"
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

// One thread of its own asks the bus, one notice after the other, so no
// caller ever waits on the service.  It lives as long as the process (it is
// never destroyed: a notice may still be on its way while the program ends)
// and touches nothing but its queue and its bus connection.
class NoticeWorker {
public:
    struct Job {
        DesktopNotice notice;
        std::function<void(bool)> answer;
    };

    void push(Job job) {
        {
            std::lock_guard lock(mu_);
            jobs_.push_back(std::move(job));
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
        }
        cv_.notify_one();
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "desktop-notices");
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mu_);
                cv_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            bool shown = false;
            try {
                shown = deliver(job.notice);
            } catch (...) {
                shown = false;
            }
            if (!shown) note_failure("desktop-notice");
            try {
                if (job.answer) job.answer(shown);
            } catch (...) {
                // The caller's answer is its own business.
            }
        }
    }

    bool connect_bus() {
        if (bus_ && !g_dbus_connection_is_closed(bus_)) return true;
        if (bus_) {
            g_object_unref(bus_);
            bus_ = nullptr;
        }
        if (!session_bus_present()) return false;
        GError* err = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
        if (err) g_error_free(err);
        markup_known_ = false;
        return bus_ != nullptr;
    }

    // Whether the service reads the body as markup (asked once a connection).
    bool reads_markup() {
        if (markup_known_) return markup_;
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus_, kService, kPath, kService, "GetCapabilities", nullptr,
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

    bool deliver(const DesktopNotice& n) {
        if (!connect_bus()) return false;
        const std::string body = reads_markup() ? escaped(n.text) : n.text;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, kService, kPath, kService, "Notify",
            g_variant_new("(susssasa{sv}i)", n.app_name.c_str(), 0u, "", n.title.c_str(), body.c_str(), &actions,
                          &hints, n.timeout_ms),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &err);
        if (err) g_error_free(err);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool started_ = false;
    // The worker's own, touched only on its thread.
    GDBusConnection* bus_ = nullptr;
    bool markup_known_ = false;
    bool markup_ = false;
};

void FreedesktopNotices::show(const DesktopNotice& notice, std::function<void(bool shown)> answer) {
    static NoticeWorker* worker = new NoticeWorker;
    worker->push({notice, std::move(answer)});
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
