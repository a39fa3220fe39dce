// The running monitor as the dispatcher reaches it: the enforcer's hosts
// file (a site blocked or unblocked at once, the program's lines made to
// match the rules in force), the block controller's holds, and the
// monitor's away time, wind-down and time blocks (kept as the do-nothing
// defaults when no monitor is given).
#pragma once

#include <memory>

#include "gui/companion_chat/companion/seams.h"
#include "monitor/hosts_reconcile.h"

namespace orvane {
class ConfigManager;
class Enforcer;
class MonitorThread;
namespace block_modes {
class BlockController;
}
}  // namespace orvane

namespace orvane::gui::companion {

class MonitorAdapter final : public CompanionMonitor {
public:
    MonitorAdapter(ConfigManager& config, std::shared_ptr<Enforcer> enforcer,
                   std::shared_ptr<block_modes::BlockController> blocks, MonitorThread* monitor = nullptr);

    bool present() const override { return true; }
    bool block_website(const std::string& domain) override;
    bool unblock_website(const std::string& domain) override;
    void sync_blocked_sites() override;
    int hold(const std::string& app, const json& minutes) override;
    int release(const std::string& app) override;
    double start_away(std::optional<double> minutes, std::optional<double> until) override;
    void end_away(const std::string& reason) override;
    int start_wind_down(const json& minutes) override;
    bool snooze_wind_down(int minutes) override;
    void cancel_wind_down(const std::string& reason) override;
    int start_time_blocks(const json& blocks) override;
    bool skip_time_block() override;
    void cancel_time_blocks(const std::string& reason) override;
    // Away time, wind-down and time blocks run on the monitor given.
    bool runs_day_modes() const override { return monitor_ != nullptr; }

private:
    ConfigManager& config_;
    std::shared_ptr<Enforcer> enforcer_;
    std::shared_ptr<block_modes::BlockController> blocks_;
    HostsReconciler reconciler_;
    MonitorThread* monitor_;
};

}  // namespace orvane::gui::companion
