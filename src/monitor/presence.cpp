#include "monitor/presence.h"

#include <cmath>
#include <mutex>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "oslayer/os.h"

namespace orvane {

json ForegroundContext::to_json() const {
    json j{{"app", app},
           {"pid", pid},
           {"hwnd", hwnd},
           {"window_title", window_title},
           {"is_fullscreen", is_fullscreen}};
    if (idle_seconds) j["idle_seconds"] = *idle_seconds;
    return j;
}

namespace {

// The platform in use at each reading, so a test's fake platform is seen.
// A platform without presence readings shows nothing in front.
class OsPresenceReader final : public PresenceReader {
public:
    std::optional<ForegroundContext> active_context() override {
        os::Presence* p = os::platform().presence;
        if (!p) return std::nullopt;
        const auto w = p->foreground(/*test_fullscreen=*/false);
        if (!w) return std::nullopt;
        ForegroundContext c;
        c.app = w->app;
        c.pid = w->pid;
        c.hwnd = w->hwnd;
        c.window_title = w->window_title;
        c.fullscreen_known = false;
        return c;
    }
    bool window_fullscreen(std::uint64_t window) override {
        os::Presence* p = os::platform().presence;
        return p && window && p->window_fullscreen(window);
    }
    double idle_seconds() override {
        os::Presence* p = os::platform().presence;
        return p ? p->idle_seconds() : 0.0;
    }
    bool microphone_in_use() override {
        os::Presence* p = os::platform().presence;
        return p && p->microphone_in_use();
    }
    bool window_alive(std::uint64_t window) override {
        os::Presence* p = os::platform().presence;
        return !p || p->window_alive(window);
    }
};

std::recursive_mutex g_cool_mu;
double g_last_fired = 0.0;

}  // namespace

std::unique_ptr<PresenceReader> make_os_presence_reader() { return std::make_unique<OsPresenceReader>(); }

namespace call_state {

namespace {
// Whether the person is in a call, and since when: one microphone.
std::recursive_mutex g_call_mu;
bool g_in_call = false;
double g_since = 0.0;
}  // namespace

void set_in_call(bool value) {
    std::lock_guard lock(g_call_mu);
    if (value && !g_in_call) g_since = now();
    if (!value) g_since = 0.0;
    g_in_call = value;
}

bool is_in_call() {
    std::lock_guard lock(g_call_mu);
    return g_in_call;
}

double since() {
    std::lock_guard lock(g_call_mu);
    return g_since;
}

}  // namespace call_state

void CallStateTracker::update(const ConfigManager& config, PresenceReader& presence) {
    // Only an explicit false turns it off; anything unreadable counts as on.
    if (!settings::auto_quiet_in_call.get(config)) {
        if (call_state::is_in_call()) call_state::set_in_call(false);
        return;
    }
    const double t = now();
    if (t - last_check_ < CHECK_INTERVAL) return;
    last_check_ = t;

    bool in_use = false;
    try {
        in_use = presence.microphone_in_use();
    } catch (...) {
        log_caught("presence: CallStateTracker::update");
        in_use = false;
    }
    if (in_use) {
        mic_last_seen_ = t;
        if (!call_state::is_in_call()) {
            call_state::set_in_call(true);
            log::info("auto-quiet: mic in use \u2014 pausing overlays");
        }
    } else if (call_state::is_in_call() && t - mic_last_seen_ >= GRACE_SEC) {
        call_state::set_in_call(false);
        log::info("auto-quiet: mic free \u2014 resuming overlays");
    }
}

namespace nudge_cooldown {

void note_fired() {
    std::lock_guard lock(g_cool_mu);
    g_last_fired = now();
}

double seconds_since() {
    std::lock_guard lock(g_cool_mu);
    if (g_last_fired == 0.0) return 1'000'000'000.0;
    return now() - g_last_fired;
}

bool can_fire(double min_gap) {
    if (std::isnan(min_gap) || min_gap < 0) min_gap = 0.0;
    return seconds_since() >= min_gap;
}

bool can_fire(const json& min_gap) { return can_fire(min_gap.is_number() ? min_gap.get<double>() : 0.0); }

void reset() {
    std::lock_guard lock(g_cool_mu);
    g_last_fired = 0.0;
}

}  // namespace nudge_cooldown

}  // namespace orvane
