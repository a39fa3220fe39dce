#include "monitor/window_monitor.h"

#include <exception>

#include "core/caught.h"
#include "monitor/immersion.h"
#include "monitor/mission_nudge.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "monitor/privacy.h"
#include "oslayer/os.h"

namespace orvane::monitor {

namespace {

// Past a day the reading is taken as broken, not as a day away.
constexpr double kIdleCeiling = 86400.0;

class RunningMonitor : public WindowMonitor {
public:
    explicit RunningMonitor(MonitorThread& m) : m_(m) {}

    bool paused() const override { return m_.paused(); }
    void pause() override { m_.pause(); }
    void resume() override { m_.resume(); }
    std::optional<std::string> last_app() const override { return m_.last_app(); }
    std::map<std::string, double> app_timers() const override { return m_.get_stats(); }
    std::vector<std::pair<std::string, double>> stats_range(int days) const override {
        return m_.stats().get_range(days);
    }
    double idle_seconds() const override {
        try {
            os::Presence* presence = os::platform().presence;
            const double s = presence ? presence->idle_seconds() : 0.0;
            return s > 0.0 && s <= kIdleCeiling ? s : 0.0;
        } catch (const std::exception&) {
            log_caught("window monitor: idle seconds");
            return 0.0;
        }
    }
    std::vector<std::string> visible_apps() const override {
        try {
            return mission_nudge::get_visible_apps();
        } catch (const std::exception&) {
            log_caught("window monitor: visible apps");
            return {};
        }
    }
    bool suppressed() const override { return m_.suppressed(); }
    double last_idle_reading() const override { return m_.last_idle_seconds(); }
    bool last_sample_sensitive() const override { return m_.last_was_sensitive(); }
    bool good_moment_to_interrupt() const override {
        return immersion::good_moment(m_.config(), m_.last_context());
    }
    bool in_call() const override { return call_state::is_in_call(); }
    void clear_in_call() override { call_state::set_in_call(false); }
    json time_blocks_status() const override { return m_.time_blocks_status(); }
    bool skip_time_block() override { return m_.skip_time_block(); }
    void cancel_time_blocks(const std::string& reason) override { m_.cancel_time_blocks(reason); }

private:
    MonitorThread& m_;
};

}  // namespace

std::string WindowMonitor::fully_local_notice(const ConfigManager* config) const {
    return privacy::fully_local_notice(config);
}

std::shared_ptr<WindowMonitor> no_window_monitor() {
    static const auto none = std::make_shared<WindowMonitor>();
    return none;
}

std::shared_ptr<WindowMonitor> window_monitor_of(MonitorThread* monitor) {
    if (!monitor) return no_window_monitor();
    return std::make_shared<RunningMonitor>(*monitor);
}

}  // namespace orvane::monitor
