#include <gtest/gtest.h>

#include "monitor/block_actions.h"
#include "monitor/enforcer.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::block_modes;

namespace {
class KillRecorder final : public Enforcer {
public:
    std::vector<std::string> killed;
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string& p) override {
        killed.push_back(p);
        return KillResult{1, 0, 0};
    }
    std::optional<bool> is_managed_machine() override { return false; }
};
}  // namespace

TEST(BlockActions, ClosesTheTargetUnlessSiteDryRunOrNeverBlocked) {
    test::TempConfig cfg;
    KillRecorder e;
    BlockController bc;
    BlockRequest r;
    r.key = "steam";
    r.app = "steamwebhelper.exe";
    r.target = "Steam.exe";
    r.kind = "blocked_app";
    bc.request(r);
    auto cd = bc.close_now("steam");
    ASSERT_TRUE(cd);
    EXPECT_TRUE(close_countdown_target(*cd, *cfg, e));
    EXPECT_EQ(e.killed, std::vector<std::string>{"steam"});

    Countdown site = *cd;
    site.is_site = true;
    Countdown dry = *cd;
    dry.dry_run = true;
    EXPECT_FALSE(close_countdown_target(site, *cfg, e));
    EXPECT_FALSE(close_countdown_target(dry, *cfg, e));
    cfg->set({"never_block", "apps"}, {"webhelper"});  // spares the process in front
    EXPECT_FALSE(close_countdown_target(*cd, *cfg, e));
    EXPECT_EQ(e.killed.size(), 1u);
}
