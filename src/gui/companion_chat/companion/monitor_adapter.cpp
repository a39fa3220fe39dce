#include "gui/companion_chat/companion/monitor_adapter.h"

#include "core/log.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::companion {

MonitorAdapter::MonitorAdapter(ConfigManager& config, std::shared_ptr<Enforcer> enforcer,
                               std::shared_ptr<block_modes::BlockController> blocks, MonitorThread* monitor)
    : config_(config), enforcer_(std::move(enforcer)), blocks_(std::move(blocks)), monitor_(monitor) {}

double MonitorAdapter::start_away(std::optional<double> minutes, std::optional<double> until) {
    return monitor_ ? monitor_->start_away(minutes, until) : CompanionMonitor::start_away(minutes, until);
}

void MonitorAdapter::end_away(const std::string& reason) {
    if (monitor_) monitor_->end_away(reason);
}

int MonitorAdapter::start_wind_down(const json& minutes) {
    return monitor_ ? monitor_->start_wind_down(minutes) : 0;
}

bool MonitorAdapter::snooze_wind_down(int minutes) { return monitor_ && monitor_->snooze_wind_down(minutes); }

void MonitorAdapter::cancel_wind_down(const std::string& reason) {
    if (monitor_) monitor_->cancel_wind_down(reason);
}

int MonitorAdapter::start_time_blocks(const json& blocks) {
    return monitor_ ? monitor_->start_time_blocks(blocks) : 0;
}

bool MonitorAdapter::skip_time_block() { return monitor_ && monitor_->skip_time_block(); }

void MonitorAdapter::cancel_time_blocks(const std::string& reason) {
    if (monitor_) monitor_->cancel_time_blocks(reason);
}

bool MonitorAdapter::block_website(const std::string& domain) {
    return enforcer_ && enforcer_->block_website(domain);
}

bool MonitorAdapter::unblock_website(const std::string& domain) {
    return enforcer_ && enforcer_->unblock_website(domain);
}

void MonitorAdapter::sync_blocked_sites() {
    if (!enforcer_) return;
    const HostsReconciler::Outcome out = reconciler_.reconcile(config_, *enforcer_);
    if (out.failed) log::info("Hosts file not reconciled after the companion's changes; the monitor tries again");
}

int MonitorAdapter::hold(const std::string& app, const json& minutes) {
    return blocks_ ? blocks_->hold(app, minutes).first : 0;
}

int MonitorAdapter::release(const std::string& app) { return blocks_ ? blocks_->release(app) : 0; }

}  // namespace orvane::gui::companion
