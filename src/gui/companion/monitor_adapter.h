// The running monitor as the dispatcher reaches it: the enforcer's hosts
// file (a site blocked or unblocked at once, the program's lines made to
// match the rules in force) and the block controller's holds.  Away time,
// wind-down and time blocks keep the do-nothing defaults until the monitor
// offers them.
#pragma once

#include <memory>

#include "gui/companion/seams.h"
#include "monitor/hosts_reconcile.h"

namespace orvane {
class ConfigManager;
class Enforcer;
namespace block_modes {
class BlockController;
}
}  // namespace orvane

namespace orvane::gui::companion {

class MonitorAdapter final : public CompanionMonitor {
public:
    MonitorAdapter(ConfigManager& config, std::shared_ptr<Enforcer> enforcer,
                   std::shared_ptr<block_modes::BlockController> blocks);

    bool present() const override { return true; }
    bool block_website(const std::string& domain) override;
    bool unblock_website(const std::string& domain) override;
    void sync_blocked_sites() override;
    int hold(const std::string& app, const json& minutes) override;
    int release(const std::string& app) override;

private:
    ConfigManager& config_;
    std::shared_ptr<Enforcer> enforcer_;
    std::shared_ptr<block_modes::BlockController> blocks_;
    HostsReconciler reconciler_;
};

}  // namespace orvane::gui::companion
