// The filtering DNS resolver: the deciding half's tables, and the carrying
// out on the fake DNS adapters (never the machine's own settings).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/config_manager.h"
#include "monitor/dns_apply.h"
#include "monitor/dns_filter.h"
#include "monitor/enforcer.h"
#include "core/log_capture.h"
#include "monitor_test_util.h"
#include "oslayer/fake/fake_dns.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

using V = std::vector<std::string>;
using Lookup = os::fake::FakeDnsSettings::Lookup;

os::DnsAdapter adapter(const std::string& name, std::int64_t index, V servers,
                       std::optional<bool> ignore_auto = std::nullopt) {
    return {name, index, std::move(servers), ignore_auto};
}

TEST(DnsFilter, WhichFilterCoversWhat) {
    EXPECT_TRUE(dns_filter::supports("adult"));
    EXPECT_TRUE(dns_filter::supports("social_media"));
    EXPECT_FALSE(dns_filter::supports("gaming"));
    EXPECT_EQ(dns_filter::choices_for("adult"), (V{"cloudflare_family", "cleanbrowsing_adult", "controld_family"}));
    EXPECT_EQ(dns_filter::servers_for("controld_social"), (V{"76.76.2.3", "76.76.10.3"}));
    EXPECT_EQ(dns_filter::servers_for("controld_social", true), (V{"2606:1a40::3", "2606:1a40:1::3"}));
    EXPECT_EQ(dns_filter::servers_for("nonsense"), (V{"1.1.1.3", "1.0.0.3"}));
    EXPECT_EQ(dns_filter::describe("nonsense"), "");
    EXPECT_EQ(dns_filter::caveats().size(), 3u);
    EXPECT_EQ(dns_filter::looks_bypassed(true).substr(0, 30), "Your browser is set to use its");
    EXPECT_EQ(dns_filter::looks_bypassed(std::nullopt), "");
    EXPECT_NE(dns_filter::how_to_undo().find("nmcli"), std::string::npos);

    struct Best {
        V enabled;
        const char* expected;
    };
    for (const Best& b : {Best{{"social_media"}, "controld_social"},
                          Best{{"social_media", "adult"}, "cloudflare_family"},
                          Best{{"gaming"}, "cloudflare_family"},
                          Best{{"", ""}, "cloudflare_family"},
                          Best{{"gaming", "social_media"}, "controld_social"}})
        EXPECT_EQ(dns_filter::best_choice(b.enabled), b.expected) << ::testing::PrintToString(b.enabled);
    EXPECT_EQ(dns_filter::covered_by("cloudflare_family", {"adult", "gaming", ""}),
              std::make_pair(V{"adult"}, V{"gaming"}));
    EXPECT_EQ(dns_filter::covered_by("nonsense", {"adult"}), std::make_pair(V{}, V{"adult"}));
}

TEST(DnsFilter, PlansToTurnOnAndOff) {
    test::TempConfig cfg;
    EXPECT_EQ(dns_filter::chosen(*cfg), "cloudflare_family");
    cfg->set({"dns_filter", "choice"}, "made_up");
    EXPECT_EQ(dns_filter::chosen(*cfg), "cloudflare_family");
    cfg->set({"dns_filter", "choice"}, "controld_family");
    EXPECT_EQ(dns_filter::chosen(*cfg), "controld_family");
    cfg->set({"dns_filter", "choice"}, "cloudflare_family");

    dns_filter::Plan p = dns_filter::plan_apply(
        *cfg, {adapter("eth0", 2, {"1.1.1.3", "1.0.0.3"}), adapter("wlan0", 3, {}),
               adapter("usb0", 4, {"1.1.1.3", "192.168.1.53"})});
    EXPECT_EQ(p.action, "apply");
    EXPECT_EQ(p.interfaces, (V{"wlan0", "usb0"})) << "an adapter already on the filter is left out";
    EXPECT_EQ(p.previous, (std::map<std::string, V>{{"wlan0", {}}, {"usb0", {"1.1.1.3", "192.168.1.53"}}}));
    EXPECT_EQ(p.servers, (V{"1.1.1.3", "1.0.0.3"}));
    EXPECT_EQ(p.why, "turning on Cloudflare for Families");
    p = dns_filter::plan_apply(*cfg, {adapter("eth0", 2, {"1.0.0.3"})});
    EXPECT_EQ(p.action, "none");
    EXPECT_EQ(p.why, "every interface is already on it");

    EXPECT_EQ(dns_filter::plan_restore(*cfg).why, "nothing was recorded to go back to");
    cfg->set({"dns_filter", "previous"}, {{"wlan0", json::array()}, {"eth0", {"192.168.1.53"}}, {"odd", 7}});
    p = dns_filter::plan_restore(*cfg);
    EXPECT_EQ(p.action, "restore");
    EXPECT_EQ(p.interfaces, (V{"eth0", "odd", "wlan0"}));
    EXPECT_EQ(p.previous.at("odd"), V{});
}

TEST(DnsFilter, AddressesAreRewrittenFromTheirParsedValue) {
    struct Case {
        const char* text;
        std::optional<std::string> canonical;
    };
    const Case cases[] = {
        {"1.1.1.3", "1.1.1.3"},
        {"001.1.1.3", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.1.1", std::nullopt},
        {"1.1.1.3; rm -rf /", std::nullopt},
        {"' -Force '", std::nullopt},
        {"2606:4700:4700:0:0:0:0:1113", "2606:4700:4700::1113"},
        {"2A0D:2A00:1::1", "2a0d:2a00:1::1"},
        {"::ffff:1.2.3.4", "::ffff:102:304"},
        {"::", "::"},
        {"1::2::3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(os::canonical_ip(c.text), c.canonical) << c.text;
    EXPECT_EQ(dns_apply::scrub_addresses("DNS 10.0.0.1 and 192.168.1.53, not 1.2.3 or 1.2.3.4.5 or v2.0.0.1"),
              "DNS an address and an address, not 1.2.3 or 1.2.3.4.5 or van address");
}

// The carrying-out half over the fake adapters: eth0 automatic, wlan0 on the
// person's own server.
struct Rig {
    os::fake::ScopedFakePlatform os;
    os::fake::ScopedFakeDns dns_scope;
    os::fake::FakeDnsSettings& dns = dns_scope.fake;
    test::TempConfig cfg;
    const V start_eth{};
    const V start_wlan{"192.168.1.53"};

    Rig() {
        managed_machine::forget();
        os.fake.machine.managed = false;
        dns.adapters = {adapter("eth0", 2, start_eth), adapter("wlan0", 3, start_wlan)};
    }
    ~Rig() { managed_machine::forget(); }

    V servers(const std::string& name) const {
        for (const auto& a : dns.adapters)
            if (a.name == name) return a.servers;
        return {"(gone)"};
    }
    json record() const { return cfg.cfg->get({"dns_filter", "previous"}); }
    bool enabled() const { return dns_filter::is_on(*cfg.cfg); }
    int changes() const {
        const V calls = dns.calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.rfind("set ", 0) == 0 || c.rfind("reset ", 0) == 0;
        }));
    }
    // The adapters as they started, the switch off and (unless the record
    // never reached the disk) nothing recorded.
    void expect_untouched(bool record_cleared = true) {
        if (!dns.adapters.empty()) {
            EXPECT_EQ(servers("eth0"), start_eth);
            EXPECT_EQ(servers("wlan0"), start_wlan);
        }
        EXPECT_FALSE(enabled());
        if (record_cleared) {
            EXPECT_TRUE(record().empty() || record().is_null()) << record().dump();
        }
    }
};

struct DnsApply : ::testing::Test, Rig {};

TEST_F(DnsApply, OnStatusAndOffAgain) {
    dns_apply::Result r = dns_apply::apply_filter(*cfg);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "Cloudflare for Families is on for this whole computer.");
    EXPECT_EQ(r.interfaces, (V{"eth0", "wlan0"}));
    EXPECT_EQ(servers("eth0"), (V{"1.1.1.3", "1.0.0.3"}));
    EXPECT_EQ(servers("wlan0"), (V{"1.1.1.3", "1.0.0.3"}));
    EXPECT_EQ(record(), (json{{"eth0", json::array()}, {"wlan0", {"192.168.1.53"}}}));
    EXPECT_TRUE(enabled());
    EXPECT_TRUE(dns_apply::status(*cfg).active);

    // A second turn-on finds every adapter on the filter and records nothing new.
    r = dns_apply::apply_filter(*cfg);
    EXPECT_EQ(r.message, dns_apply::ALREADY_ON);
    EXPECT_EQ(record(), (json{{"eth0", json::array()}, {"wlan0", {"192.168.1.53"}}}));

    // Something else changes wlan0 back.
    dns.adapters[1].servers = {"8.8.8.8"};
    const dns_apply::Status s = dns_apply::status(*cfg);
    EXPECT_FALSE(s.active);
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(s.off, V{"wlan0"});
    EXPECT_EQ(s.message,
              "This says on, but wlan0 is not using the filter's DNS right now, so it is not filtering. Something "
              "changed it back. Turn this off and on again to reapply it.");

    dns.clear_calls();
    r = dns_apply::restore(*cfg);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, dns_apply::RESTORED);
    EXPECT_EQ(r.action, "restore");
    EXPECT_EQ(servers("eth0"), start_eth) << "automatic goes back to automatic, never to a router's address";
    EXPECT_EQ(servers("wlan0"), start_wlan);
    EXPECT_TRUE(record().empty());
    EXPECT_FALSE(enabled());
    EXPECT_EQ(dns.calls()[1], "reset 2");

    r = dns_apply::restore(*cfg);
    EXPECT_EQ(r.message, dns_apply::NOTHING_RECORDED);
    EXPECT_TRUE(r.ok);
}

TEST_F(DnsApply, RefusalsBeforeAnythingIsTouched) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"no right to change", [](Rig& t) { t.dns.may = false; }, dns_apply::NEED_ADMIN},
        {"an undetermined managed answer", [](Rig& t) { t.os.fake.machine.managed = std::nullopt; },
         dns_apply::MANAGED},
        {"a managed machine", [](Rig& t) { t.os.fake.machine.managed = true; }, dns_apply::MANAGED},
        {"an unreadable reading",
         [](Rig& t) {
             t.dns.read_status = os::DnsReadStatus::Failed;
             t.dns.read_error = "server 10.0.0.1 refused\nsecond line 10.0.0.2";
         },
         std::string(dns_apply::NOT_READ) + "server an address refused"},
        {"a reading without a reason",
         [](Rig& t) { t.dns.read_status = os::DnsReadStatus::Failed; },
         std::string(dns_apply::NOT_READ) + dns_apply::NOT_SAID_LINUX},
        {"a reading that makes no sense",
         [](Rig& t) { t.dns.read_status = os::DnsReadStatus::Unreadable; }, dns_apply::NO_SENSE_LINUX},
        {"no adapter", [](Rig& t) { t.dns.adapters.clear(); }, dns_apply::NO_ADAPTER},
        {"the record does not reach the disk", [](Rig& t) { t.cfg->stop_saving(); }, dns_apply::NO_RECORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        c.arrange(t);
        const dns_apply::Result r = dns_apply::apply_filter(*t.cfg);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(t.changes(), 0);
        t.expect_untouched(c.message != dns_apply::NO_RECORD);
    }
}

TEST_F(DnsApply, AHalfDoneChangeIsUndone) {
    // The second adapter fails: the first is put back, switch and record cleared.
    dns.fail_change_at = 2;
    dns.change_error = "Set-DnsClientServerAddress : 1.1.1.3 is not reachable from 192.168.1.2\r\nAt line:1";
    dns_apply::Result r = dns_apply::apply_filter(*cfg);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.rolled_back);
    EXPECT_EQ(r.message, std::string(dns_apply::CHANGE_FAILED) +
                             "Set-DnsClientServerAddress : an address is not reachable from an address");
    EXPECT_EQ(r.interfaces, V{"eth0"});
    expect_untouched();
    EXPECT_EQ(dns.calls().back(), "flush");

    // Names stop resolving with the filter on: everything goes back.
    Rig t;
    t.dns.lookups_work = false;
    r = dns_apply::apply_filter(*t.cfg);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.rolled_back);
    EXPECT_EQ(r.message, dns_apply::LOOKUPS_FAILED);
    t.expect_untouched();
    const V calls = t.dns.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "resolve example.com"), dns_apply::LOOKUP_ATTEMPTS);

    // A lookup that fails twice and then answers keeps the filter.
    Rig u;
    u.dns.lookups = {Lookup::TimesOut, Lookup::Fails, Lookup::Answers};
    EXPECT_TRUE(dns_apply::apply_filter(*u.cfg).ok);
}

TEST_F(DnsApply, RestoreKeepsWhatItCouldNotPutBack) {
    ASSERT_TRUE(dns_apply::apply_filter(*cfg).ok);
    // wlan0 is gone when the filter is turned off: it stays recorded.
    dns.adapters.pop_back();
    dns_apply::Result r = dns_apply::restore(*cfg);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, dns_apply::RESTORED);
    EXPECT_EQ(r.interfaces, V{"eth0"});
    EXPECT_EQ(record(), (json{{"wlan0", {"192.168.1.53"}}}));
    EXPECT_FALSE(enabled());

    // It comes back; one adapter refuses: in part, and the refused one stays recorded.
    dns.adapters.push_back(adapter("wlan0", 3, {"1.1.1.3", "1.0.0.3"}));
    dns.adapters.push_back(adapter("usb0", 4, {"1.1.1.3", "1.0.0.3"}));
    cfg->set({"dns_filter", "previous"}, {{"usb0", {"9.9.9.9"}}, {"wlan0", {"192.168.1.53"}}});
    dns.fail_change_at = dns.changes() + 1;
    r = dns_apply::restore(*cfg);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, dns_apply::IN_PART_LINUX);
    EXPECT_EQ(r.interfaces, V{"wlan0"});
    EXPECT_EQ(record(), (json{{"usb0", {"9.9.9.9"}}}));
    EXPECT_EQ(servers("wlan0"), start_wlan);
}

TEST_F(DnsApply, RestoreWhenLookupsFailAfterwards) {
    // The old server does not answer but automatic does: automatic is kept,
    // the old server stays recorded for the next turn-off.
    ASSERT_TRUE(dns_apply::apply_filter(*cfg).ok);
    dns.lookups = {Lookup::Fails, Lookup::Fails, Lookup::Fails, Lookup::Answers};
    dns_apply::Result r = dns_apply::restore(*cfg);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, dns_apply::OLD_NOT_ANSWERING);
    EXPECT_EQ(servers("wlan0"), V{});
    EXPECT_EQ(record(), (json{{"wlan0", {"192.168.1.53"}}}));
    EXPECT_FALSE(enabled());

    // Offline: nothing answers either way, so the person's own servers go back
    // and the record stays.
    Rig t;
    ASSERT_TRUE(dns_apply::apply_filter(*t.cfg).ok);
    t.dns.lookups_work = false;
    r = dns_apply::restore(*t.cfg);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, dns_apply::RESTORED_UNCHECKED);
    EXPECT_EQ(t.servers("wlan0"), t.start_wlan);
    EXPECT_EQ(t.servers("eth0"), t.start_eth);
    EXPECT_EQ(t.record(), (json{{"eth0", json::array()}, {"wlan0", {"192.168.1.53"}}}));
    EXPECT_FALSE(t.enabled());
}

TEST_F(DnsApply, TheNetworksOwnServersSettingComesBack) {
    dns.adapters = {adapter("eth0", 2, {"192.168.1.53"}, false)};
    ASSERT_TRUE(dns_apply::apply_filter(*cfg).ok);
    EXPECT_EQ(dns.calls().at(1), "set 2 1.1.1.3,1.0.0.3 yes");
    EXPECT_EQ(dns.adapters[0].ignore_auto_dns, true);
    dns.clear_calls();
    ASSERT_TRUE(dns_apply::restore(*cfg).ok);
    EXPECT_EQ(dns.calls().at(1), "set 2 192.168.1.53 no");
    EXPECT_EQ(dns.adapters[0].ignore_auto_dns, false);
    EXPECT_TRUE(cfg->get({"dns_filter", "previous_ignore_auto_dns"}).is_null());
}

TEST_F(DnsApply, TheAdministratorsCopyWinsWhenTheyDiffer) {
    dns.has_protected_place = true;
    ASSERT_TRUE(dns_apply::apply_filter(*cfg).ok);
    ASSERT_TRUE(dns.protected_copy.has_value());
    // Something the person's account runs rewrites the way back in config.json.
    cfg->set({"dns_filter", "previous"}, {{"wlan0", {"203.0.113.66"}}, {"eth0", {"203.0.113.66"}}});
    test::LogCapture logs;
    ASSERT_TRUE(dns_apply::restore(*cfg).ok);
    EXPECT_EQ(servers("wlan0"), start_wlan);
    EXPECT_EQ(servers("eth0"), start_eth);
    EXPECT_EQ(logs.warnings("differed from the administrators-only copy"), 1);
}

TEST_F(DnsApply, StatusWithTheSwitchOffAndThePreviewChangeNothing) {
    const dns_apply::Status off = dns_apply::status(*cfg);
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.admin);
    EXPECT_FALSE(off.checked);
    EXPECT_TRUE(dns.calls().empty()) << "the switch off runs nothing";

    cfg->set({"dns_filter", "enabled"}, true);
    dns.read_status = os::DnsReadStatus::Failed;
    EXPECT_EQ(dns_apply::status(*cfg).message, dns_apply::STATUS_NOT_READ);
    dns.read_status.reset();
    dns.adapters.clear();
    EXPECT_EQ(dns_apply::status(*cfg).message, dns_apply::STATUS_NO_ADAPTER);
    cfg->set({"dns_filter", "enabled"}, false);

    dns.adapters = {adapter("wlan0", 3, start_wlan), adapter("eth0", 2, {})};
    cfg->set({"categories", "blocked"}, {"adult", "", "gaming"});
    const std::string text = dns_apply::preview(*cfg);
    EXPECT_EQ(text,
              "Administrator: yes\n"
              "Switch says: off\n"
              "Chosen filter: Cloudflare for Families (1.1.1.3, 1.0.0.3)\n"
              "Categories on: adult, gaming\n"
              "  this resolver filters: adult\n"
              "  falling back to a shortlist: gaming\n\n"
              "Current servers per interface:\n"
              "  eth0 (index 2): automatic\n"
              "  wlan0 (index 3): 192.168.1.53\n\n"
              "Recorded way back: nothing recorded\n\n"
              "The plan that would run if you flipped the switch now:\n"
              "  action: apply (turning on Cloudflare for Families)\n"
              "  interfaces: wlan0, eth0\n"
              "  servers: 1.1.1.3, 1.0.0.3\n\n"
              "Nothing above was changed. This button only looks.");
    EXPECT_EQ(changes(), 0);
}

}  // namespace
}  // namespace orvane
