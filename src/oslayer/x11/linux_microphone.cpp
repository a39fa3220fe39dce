// Whether another program records from a microphone, from the sound server
// (PulseAudio, or PipeWire's pulse server) through libpulse.  One
// subscription to source and source-output events keeps the answer current
// on libpulse's own thread, which sleeps until the server says something
// changed: nothing is polled and no tool is started.
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <charconv>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

bool streams_in_use(const std::vector<MicStream>& streams, const std::set<std::uint32_t>& monitor_sources,
                    std::int64_t own_pid) {
    for (const MicStream& s : streams) {
        if (s.corked || (s.pid && *s.pid == own_pid)) continue;
        if (!monitor_sources.count(s.source)) return true;
    }
    return false;
}

namespace {

std::optional<std::int64_t> pid_of(const pa_proplist* props) {
    const char* v = props ? pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!v) return std::nullopt;
    std::int64_t pid = 0;
    const char* end = v + std::char_traits<char>::length(v);
    const auto [p, ec] = std::from_chars(v, end, pid);
    if (ec != std::errc() || p != end) return std::nullopt;
    return pid;
}

}  // namespace

// Everything below the public calls runs on libpulse's thread, except where
// the caller holds the threaded main loop's lock.
struct PulseMicrophone::Impl {
    std::int64_t own_pid = 0;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* ctx = nullptr;
    std::atomic<bool> in_use{false};
    std::atomic<bool> broken{false};

    // The listing being gathered (libpulse's thread only).
    bool refreshing = false;
    bool again = false;
    std::set<std::uint32_t> monitors;
    std::vector<MicStream> streams;

    void refresh() {
        if (refreshing) {
            again = true;  // one more pass once this one ends
            return;
        }
        refreshing = true;
        monitors.clear();
        streams.clear();
        if (pa_operation* op = pa_context_get_source_info_list(ctx, &Impl::on_source, this)) pa_operation_unref(op);
        else refreshing = false;
    }

    static void on_source(pa_context* c, const pa_source_info* info, int eol, void* self_) {
        auto* self = static_cast<Impl*>(self_);
        if (eol < 0) {
            self->refreshing = false;
            return;
        }
        if (!eol) {
            // A monitor source records what the speakers play, not a person.
            if (info->monitor_of_sink != PA_INVALID_INDEX) self->monitors.insert(info->index);
            return;
        }
        if (pa_operation* op = pa_context_get_source_output_info_list(c, &Impl::on_output, self))
            pa_operation_unref(op);
        else self->refreshing = false;
    }

    static void on_output(pa_context*, const pa_source_output_info* info, int eol, void* self_) {
        auto* self = static_cast<Impl*>(self_);
        if (eol < 0) {
            self->refreshing = false;
            return;
        }
        if (!eol) {
            self->streams.push_back({info->source, pid_of(info->proplist), info->corked != 0});
            return;
        }
        self->in_use.store(streams_in_use(self->streams, self->monitors, self->own_pid));
        self->refreshing = false;
        if (self->again) {
            self->again = false;
            self->refresh();
        }
    }

    static void on_event(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self_) {
        static_cast<Impl*>(self_)->refresh();
    }

    static void on_state(pa_context* c, void* self_) {
        auto* self = static_cast<Impl*>(self_);
        switch (pa_context_get_state(c)) {
            case PA_CONTEXT_READY: {
                pa_context_set_subscribe_callback(c, &Impl::on_event, self);
                const auto mask =
                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
                if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr)) pa_operation_unref(op);
                self->refresh();
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                self->in_use.store(false);
                self->broken.store(true);
                break;
            default: break;
        }
    }

    // The caller holds the loop's lock (or the loop is not running).
    void drop_context() {
        if (!ctx) return;
        pa_context_set_state_callback(ctx, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx, nullptr, nullptr);
        pa_context_disconnect(ctx);
        pa_context_unref(ctx);
        ctx = nullptr;
        refreshing = again = false;
    }

    bool connect() {
        if (!loop) {
            loop = pa_threaded_mainloop_new();
            if (!loop) return false;
            if (pa_threaded_mainloop_start(loop) < 0) {
                pa_threaded_mainloop_free(loop);
                loop = nullptr;
                return false;
            }
        }
        pa_threaded_mainloop_lock(loop);
        drop_context();
        broken.store(false);
        in_use.store(false);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Orvane");
        ctx = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Orvane", props);
        pa_proplist_free(props);
        bool ok = ctx != nullptr;
        if (ok) {
            pa_context_set_state_callback(ctx, &Impl::on_state, this);
            // Never start a sound server of our own.
            ok = pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
            if (!ok) drop_context();
        }
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }

    ~Impl() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        drop_context();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};

PulseMicrophone::PulseMicrophone(std::int64_t own_pid) : d_(std::make_unique<Impl>()) { d_->own_pid = own_pid; }

PulseMicrophone::~PulseMicrophone() = default;

bool PulseMicrophone::in_use() {
    std::lock_guard lock(mu_);
    const auto now = std::chrono::steady_clock::now();
    const bool connected = d_->ctx && !d_->broken.load();
    if (!connected && (attempts_ == 0 || now - last_attempt_ >= kRetryPause)) {
        ++attempts_;
        last_attempt_ = now;
        if (!d_->connect()) note_failure("pulse-connect");
    }
    if (d_->broken.load()) {
        if (!reported_broken_) note_failure("pulse-connect");  // no sound server, or it went away
        reported_broken_ = true;
    } else {
        reported_broken_ = false;
    }
    return d_->in_use.load();
}

int PulseMicrophone::connect_attempts() const {
    std::lock_guard lock(mu_);
    return attempts_;
}

bool X11Presence::microphone_in_use() { return mic_.in_use(); }

}  // namespace orvane::os::linux_backend
