#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "core/log.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_reconcile.h"
#include "monitor_test_util.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using orvane::test::monday_at;
using orvane::test::TempConfig;

namespace {

// Records what the reconcile asks; holds a pretend set of the program's hosts lines.
class RecordingEnforcer final : public Enforcer {
public:
    HostsState state;
    std::optional<bool> managed = false;
    bool refuse = false;
    bool fail_read = false;
    std::vector<std::string> calls;

    HostsState blocked_domains() override {
        if (fail_read) throw std::runtime_error("hosts file unreadable");
        return state;
    }
    bool block_website(const std::string& d) override {
        calls.push_back("block " + d);
        if (refuse) return false;
        state.partial.erase(d);
        state.blocked.insert(d);
        return true;
    }
    bool unblock_website(const std::string& d) override {
        calls.push_back("unblock " + d);
        if (refuse) return false;
        state.blocked.erase(d);
        state.partial.erase(d);
        return true;
    }
    KillResult kill_app(const std::string& p) override {
        calls.push_back("kill " + p);
        return {};
    }
    std::optional<bool> is_managed_machine() override { return managed; }
};

struct ReconcileLogLines {
    std::vector<std::string> lines;
    int id = log::add_sink([this](log::Level, const std::string& m) { lines.push_back(m); });
    ~ReconcileLogLines() { log::remove_sink(id); }
};

}  // namespace

TEST(HostsReconcile, WritesExactlyTheSitesWantedNow) {
    TempConfig cfg;
    cfg->set({"websites", "blocked"},
             {"WWW.News.Example", "video.example.com/shorts", "  ", "late.example", "early.example", "friend.example"});
    cfg->set({"websites", "block_windows"},
             json{{"late.example", {{"enabled", true}, {"start", "20:00"}, {"end", "22:00"}}},
                  {"early.example", {{"enabled", false}, {"start", "20:00"}, {"end", "22:00"}}}});
    cfg->set({"never_block", "websites"}, {"friend.example"});
    cfg->set({"categories", "blocked"}, {"gambling"});
    cfg->set({"schedules"}, json::array({json{{"days", {"monday"}}, {"start_time", "09:00"}, {"end_time", "17:00"},
                                              {"websites_blocked", {"shop.example"}}}}));

    RecordingEnforcer e;
    e.state.blocked = {"old.example", "news.example"};
    e.state.partial = {"stake.com", "half.example"};
    ReconcileLogLines log;
    HostsReconciler r;
    const auto out = r.reconcile(*cfg, e, monday_at(12, 0));
    EXPECT_EQ(out.wanted, (std::vector<std::string>{"news.example", "early.example", "shop.example", "draftkings.com",
                                                    "fanduel.com", "bet365.com", "betmgm.com", "stake.com",
                                                    "pokerstars.com", "sportsbet.com.au"}));
    EXPECT_EQ(e.calls, (std::vector<std::string>{"block early.example", "block shop.example", "block draftkings.com",
                                                 "block fanduel.com", "block bet365.com", "block betmgm.com",
                                                 "block stake.com", "block pokerstars.com", "block sportsbet.com.au",
                                                 "unblock half.example", "unblock old.example"}));
    // Counts in the log, never a host name.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "reconcile -> blocking 9 domain(s)");
    EXPECT_EQ(log.lines[1], "reconcile -> unblocking 2 domain(s)");

    // In force at 21:00 the late site joins; the schedule has ended.
    e.calls.clear();
    r.reconcile(*cfg, e, monday_at(21, 0));
    EXPECT_EQ(e.calls, (std::vector<std::string>{"block late.example", "unblock shop.example"}));
}

TEST(HostsReconcile, NeverCloseAndManagedMachinesClearTheProgramsLines) {
    TempConfig cfg;
    cfg->set({"websites", "blocked"}, {"news.example"});
    RecordingEnforcer e;
    e.state.blocked = {"news.example"};
    e.state.partial = {"half.example"};
    cfg->set({"settings", "block_behavior"}, "never_close");
    HostsReconciler r;
    r.reconcile(*cfg, e, monday_at(12, 0));
    EXPECT_EQ(e.calls, (std::vector<std::string>{"unblock half.example", "unblock news.example"}));

    cfg->set({"settings", "block_behavior"}, "warn_first");
    e.calls.clear();
    e.managed = true;
    r.reconcile(*cfg, e, monday_at(12, 0));
    EXPECT_TRUE(e.calls.empty());  // nothing of ours left, nothing wanted
    e.managed = std::nullopt;      // an unknown answer does not count
    r.reconcile(*cfg, e, monday_at(12, 0));
    EXPECT_EQ(e.calls, (std::vector<std::string>{"block news.example"}));
}

TEST(HostsReconcile, RefusalsRepeatAndFailuresAreSwallowed) {
    TempConfig cfg;
    cfg->set({"websites", "blocked"}, {"news.example"});
    RecordingEnforcer e;
    e.refuse = true;  // no administrator rights
    HostsReconciler r;
    for (int i = 0; i < 2; ++i) {
        const auto out = r.reconcile(*cfg, e, monday_at(12, 0));
        EXPECT_TRUE(out.blocked.empty());
    }
    EXPECT_EQ(e.calls.size(), 2u);
    e.fail_read = true;
    ReconcileLogLines log;
    EXPECT_TRUE(r.reconcile(*cfg, e, monday_at(12, 0)).failed);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "blocked-sites reconcile failed: hosts file unreadable");
}

TEST(HostsReconcile, TwoReconcilersNeverInterleave) {
    // The rules page and the monitor may each hold a reconciler; their runs still take turns.
    struct SlowEnforcer final : public Enforcer {
        std::atomic<int> inside{0}, most{0};
        HostsState blocked_domains() override {
            const int n = ++inside;
            if (n > most) most = n;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --inside;
            return {};
        }
        bool block_website(const std::string&) override { return true; }
        bool unblock_website(const std::string&) override { return true; }
        KillResult kill_app(const std::string&) override { return {}; }
        std::optional<bool> is_managed_machine() override { return false; }
    } e;
    TempConfig cfg;
    cfg->set({"websites", "blocked"}, {"news.example"});
    HostsReconciler a, b;
    std::thread t1([&] { for (int i = 0; i < 3; ++i) a.reconcile(*cfg, e, monday_at(12, 0)); });
    std::thread t2([&] { for (int i = 0; i < 3; ++i) b.reconcile(*cfg, e, monday_at(12, 0)); });
    t1.join();
    t2.join();
    EXPECT_EQ(e.most.load(), 1);
}

TEST(HostsReconcile, WithTheRealEnforcerABlockedSiteStaysPutAcrossRuns) {
    // The site is written in the enforcer's form; the next runs must find it
    // there and neither unblock nor rewrite it.
    os::fake::ScopedFakePlatform fake;
    managed_machine::forget();
    TempConfig cfg;
    cfg->set({"websites", "blocked"}, {"www.www.Example.com", "plain.example", "evil.example\n1.2.3.4 bank.example"});
    const std::string hosts = cfg.dir.file("hosts");
    test::write_bytes(hosts, "127.0.0.1 localhost\n");
    SystemEnforcer e(*cfg, SystemEnforcer::Options{hosts, cfg.dir.file("backup"), {}});
    HostsReconciler r;
    EXPECT_EQ(r.reconcile(*cfg, e, monday_at(12, 0)).blocked.size(), 2u);
    const std::string written = test::read_bytes(hosts).toStdString();
    const int writes = fake.fake.hosts.writes();
    for (int i = 0; i < 2; ++i) {
        const auto out = r.reconcile(*cfg, e, monday_at(12, 0));
        EXPECT_TRUE(out.blocked.empty());
        EXPECT_TRUE(out.unblocked.empty());
    }
    EXPECT_EQ(test::read_bytes(hosts).toStdString(), written);
    EXPECT_EQ(fake.fake.hosts.writes(), writes);
    EXPECT_EQ(e.get_zuveve_blocked_domains(), (std::set<std::string>{"example.com", "plain.example"}));
}
