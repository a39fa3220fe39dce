#include "gui/companion/monitor_adapter.h"

#include "core/log.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"

namespace orvane::gui::companion {

MonitorAdapter::MonitorAdapter(ConfigManager& config, std::shared_ptr<Enforcer> enforcer,
                               std::shared_ptr<block_modes::BlockController> blocks)
    : config_(config), enforcer_(std::move(enforcer)), blocks_(std::move(blocks)) {}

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
