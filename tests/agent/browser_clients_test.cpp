#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "agent/browser_clients.h"
#include "agent/scopes.h"
#include "monitor/browser_seam.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

using agent::LocalClient;

TEST(BrowserCleaning, NamesAreTakenWholeOrRefusedWhole) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Google Chrome", "Chrome"},
        {"google   chrome  canary", "Chrome Canary"},
        {"  Opera   GX ", "Opera GX"},
        {"Brave <script>", "Brave script"},
        {"Яндекс Браузер", "Яндекс Браузер"},
        {std::string(40, 'a'), std::string(40, 'a')},
        // 41 characters is refused even though the extra characters would be dropped anyway.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!!", ""},
        {"!!!", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(agent::clean_browser_name(c.in), c.out) << c.in;
}

TEST(BrowserCleaning, InstallIdsAndVersions) {
    EXPECT_EQ(agent::clean_install_id(" abc-12_3.x "), "abc-12_3.x");
    EXPECT_EQ(agent::clean_install_id("short"), "");
    EXPECT_EQ(agent::clean_install_id(std::string(65, 'a')), "");
    EXPECT_EQ(agent::clean_install_id("has space in it"), "");
    EXPECT_EQ(agent::clean_version(" 1.2.3.4 "), "1.2.3.4");
    EXPECT_EQ(agent::clean_version("1.2.3.4.5"), "");
    EXPECT_EQ(agent::clean_version("1.2.x"), "");
    EXPECT_EQ(agent::clean_version("123456.1"), "");
    const struct {
        const char* reported;
        const char* expected;
        const char* state;
    } cases[] = {{"0.8", "0.8.0", "current"}, {"0.7.9", "", "behind"}, {"0.10", "", "ahead"},
                 {"0.8.0.0", "", "current"}, {"junk", "", ""},        {"", "", ""}};
    for (const auto& c : cases) EXPECT_EQ(agent::version_state(c.reported, c.expected), c.state) << c.reported;
}

TEST(BrowserCleaning, StateKeepsOnlyTheFixedShape) {
    const json raw = {{"overlay_off", 1},          {"page_access", false},     {"overlay_state", " SHOWN "},
                      {"overlay_mode", "sideways"}, {"overlay_at", -5},         {"nudges_off", "yes"},
                      {"title", "a page title"},   {"character", "work"},      {"url", "https://example.org/x"}};
    EXPECT_EQ(agent::clean_browser_state(raw),
              json({{"overlay_off", true}, {"page_access", false}, {"nudges_off", true}, {"overlay_state", "shown"}}));
    EXPECT_EQ(agent::clean_browser_state(json{{"overlay_at", 1700000000.5}, {"overlay_mode", "Centre"}}),
              json({{"overlay_mode", "centre"}, {"overlay_at", 1700000000.5}}));
    EXPECT_EQ(agent::clean_browser_state("text"), json::object());
}

TEST(BrowserCleaning, SourceSlugsAndNames) {
    EXPECT_EQ(agent::source_slug("Opera GX"), "opera_gx");
    EXPECT_EQ(agent::source_slug("Microsoft Edge"), "microsoft_edge");
    EXPECT_EQ(agent::source_slug("  (Beta) "), "beta");
    EXPECT_EQ(agent::source_slug(""), "browser");
    EXPECT_EQ(agent::source_slug(std::string(40, 'x')), std::string(32, 'x'));
    EXPECT_EQ(agent::browser_client_name("Chrome"), "Orvane for Chrome");
    EXPECT_EQ(agent::browser_client_name(""), "Orvane in an unnamed browser");
}

struct BrowserRegistry : RegistryRig {
    agent::LocalClientRegistry::BrowserCode code(bool reset = false) {
        auto c = reg->connect_browser(reset);
        remember(c.token);
        return c;
    }
};

TEST_F(BrowserRegistry, TheSameCodeUntilABrowserUsesItThenAFreshOne) {
    const auto first = code();
    ASSERT_TRUE(first.is_new);
    EXPECT_EQ(first.client.name, agent::PENDING_BROWSER_NAME);
    EXPECT_EQ(first.client.origin, agent::EXTENSION_ORIGIN);
    EXPECT_EQ(first.client.scopes, agent::EXTENSION_SCOPES);
    EXPECT_EQ(first.client.extra.value("granted_version", 0), agent::EXTENSION_GRANT_VERSION);

    const auto again = code();
    EXPECT_FALSE(again.is_new);
    EXPECT_EQ(again.client.id, first.client.id);
    EXPECT_EQ(again.token, first.token);

    ASSERT_TRUE(reg->claim_browser(first.client.id, "install-one", "Google Chrome"));
    const auto next = code();
    EXPECT_TRUE(next.is_new);
    EXPECT_NE(next.client.id, first.client.id);
    EXPECT_NE(next.token, first.token);
    EXPECT_EQ(code().token, next.token);

    const auto replaced = code(true);
    EXPECT_TRUE(replaced.is_new);
    EXPECT_FALSE(reg->get(next.client.id));
    EXPECT_EQ(reg->browser_clients().size(), 2u);
}

TEST_F(BrowserRegistry, ASlotWhoseTokenIsConfirmedGoneIsRevokedButAnUnreadableOneIsKept) {
    const auto dead = code();
    store().remove("Vardenne", "local_client_" + dead.client.id);
    agent::forget_token_memory();
    const auto fresh = code();
    EXPECT_TRUE(fresh.is_new);
    EXPECT_FALSE(reg->get(dead.client.id)) << "a slot that can never authenticate is revoked";

    store().set_mode(Mode::Locked);
    const auto while_locked = reg->connect_browser();
    remember(while_locked.token);
    store().set_mode(Mode::Working);
    EXPECT_TRUE(reg->get(fresh.client.id)) << "a slot whose store could not be read may still work";
}

TEST_F(BrowserRegistry, AClaimIsForOneCopyOnly) {
    const auto slot = code();
    const auto claimed = reg->claim_browser(slot.client.id, "install-one", "Google Chrome");
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(claimed->claimed());
    EXPECT_EQ(claimed->name, "Orvane for Chrome");
    EXPECT_EQ(claimed->activity_source(), "chrome");
    EXPECT_EQ(claimed->extra.value("claimed_at", 0.0), clock.now());

    const json before = config->get({"state", "local_clients"});
    EXPECT_FALSE(reg->claim_browser(slot.client.id, "install-two", "Firefox"));
    EXPECT_EQ(config->get({"state", "local_clients"}), before);

    // The same copy with a new name renames it, unless the person chose one.
    EXPECT_EQ(reg->claim_browser(slot.client.id, "install-one", "Chromium")->name, "Orvane for Chromium");
    EXPECT_EQ(reg->claim_browser(slot.client.id, "install-one", "Chromium")->activity_source(), "chrome");
    reg->rename_browser(slot.client.id, "Work laptop");
    EXPECT_EQ(reg->claim_browser(slot.client.id, "install-one", "Brave")->name, "Work laptop");
    reg->rename_browser(slot.client.id, "");
    EXPECT_EQ(reg->get(slot.client.id)->name, "Orvane for Chromium") << "a renamed client kept its reported name";
    EXPECT_FALSE(reg->get(slot.client.id)->renamed());

    EXPECT_FALSE(reg->claim_browser(slot.client.id, "bad", "Chrome"));
    EXPECT_FALSE(reg->claim_browser("cl_nobody", "install-one", "Chrome"));
}

TEST_F(BrowserRegistry, TwoBrowsersOfOneNameGetTwoSources) {
    const auto a = code();
    reg->claim_browser(a.client.id, "install-aaaa", "Chrome");
    const auto b = code();
    const auto claimed = reg->claim_browser(b.client.id, "install-bbbb", "Chrome");
    EXPECT_EQ(claimed->activity_source(), "chrome_2");
    EXPECT_TRUE(reg->source_taken(" Chrome ", b.client.id));
    EXPECT_FALSE(reg->source_taken("chrome", a.client.id) && !reg->source_taken("chrome_2", a.client.id));
    EXPECT_FALSE(reg->source_taken("", ""));
    EXPECT_EQ(reg->unique_source("Chrome"), "chrome_3");
    EXPECT_EQ(reg->browser_for_install("install-bbbb")->id, b.client.id);
}

TEST_F(BrowserRegistry, TwoThreadsClaimingOneUnclaimedTokenExactlyOneWins) {
    for (int round = 0; round < 20; ++round) {
        const auto slot = code(true);
        std::atomic<int> wins{0};
        std::atomic<bool> go{false};
        auto racer = [&](const char* install) {
            while (!go) std::this_thread::yield();
            if (reg->claim_browser(slot.client.id, install, "Chrome")) ++wins;
        };
        std::thread one(racer, "install-left");
        std::thread two(racer, "install-right");
        go = true;
        one.join();
        two.join();
        EXPECT_EQ(wins.load(), 1) << "round " << round;
    }
}

TEST_F(BrowserRegistry, StampsAreWrittenAtMostOnceAMinuteUnlessSomethingChanged) {
    const auto slot = code();
    const std::string id = slot.client.id;
    const double t0 = clock.now();
    reg->note_browser(id, "0.8.0", json{{"nudges_off", false}}, true, false);
    EXPECT_EQ(reg->get(id)->last_report(), t0);
    EXPECT_EQ(reg->get(id)->version_state(), "current");
    clock.advance(30);
    const json before = config->get({"state", "local_clients"});
    reg->note_browser(id, "0.8.0", json{{"nudges_off", false}, {"title", "ignored"}}, true, true);
    // The collect stamp was never written, so it is due; the report stamp is not.
    EXPECT_EQ(reg->get(id)->last_report(), t0);
    EXPECT_EQ(reg->get(id)->last_collect(), clock.now());
    const json after_collect = config->get({"state", "local_clients"});
    EXPECT_NE(after_collect, before);
    clock.advance(10);
    reg->note_browser(id, "0.8.0", json{{"nudges_off", false}}, true, true);
    EXPECT_EQ(config->get({"state", "local_clients"}), after_collect) << "nothing changed and no stamp was due";
    reg->note_browser(id, "0.9.0", json(), true, false);
    EXPECT_EQ(reg->get(id)->last_report(), clock.now()) << "a change carries the stamp with it";
    EXPECT_EQ(reg->get(id)->version_state(), "ahead");
    clock.advance(60);
    reg->note_browser(id, "garbage", json(), false, true);
    EXPECT_EQ(reg->get(id)->last_collect(), clock.now());
    EXPECT_EQ(reg->get(id)->extension_version(), "0.9.0");
}

TEST_F(BrowserRegistry, CharactersAreSetByThePersonAndMapBySource) {
    const auto a = code();
    reg->claim_browser(a.client.id, "install-aaaa", "Chrome");
    const auto b = code();
    reg->claim_browser(b.client.id, "install-bbbb", "Firefox");
    EXPECT_TRUE(reg->browser_characters().empty());
    const json untouched = reg->get(b.client.id)->to_dict();
    reg->set_browser_character(a.client.id, " Work");
    reg->set_browser_character(b.client.id, "holiday");
    EXPECT_EQ(reg->get(b.client.id)->to_dict(), untouched) << "not set leaves the record as it was";
    EXPECT_EQ(reg->browser_characters(), (std::map<std::string, std::string>{{"chrome", "work"}}));
    reg->set_browser_character(a.client.id, "");
    EXPECT_FALSE(reg->get(a.client.id)->extra.contains("character"));
    // A browser cannot set its own character through its reported state.
    reg->note_browser(b.client.id, {}, json{{"character", "personal"}}, false, true);
    EXPECT_EQ(reg->get(b.client.id)->character(), "");
}

TEST_F(BrowserRegistry, OldPinsAndGrantsAreBroughtUpToDateOnceWithMigration) {
    auto [old, token] = add("Old extension", "extension", {"read"});
    auto [full, token2] = add("Widened extension", "extension", {"tasks", "read"});
    reg->set_origin(old.id, agent::PREVIOUS_EXTENSION_ORIGINS[0]);
    reg->set_origin(full.id, agent::EXTENSION_ORIGIN);
    reg->set_full_access(full.id, true);
    auto [dev, token3] = add("Dev client", "extension", {"read"});
    reg->set_origin(dev.id, "chrome-extension://developer");

    agent::get_registry(*config, true);
    const LocalClient upgraded = *reg->get(old.id);
    EXPECT_EQ(upgraded.origin, agent::EXTENSION_ORIGIN);
    EXPECT_EQ(upgraded.scopes, agent::EXTENSION_SCOPES);
    EXPECT_EQ(upgraded.extra.value("granted_version", 0), 4);
    const LocalClient widened = *reg->get(full.id);
    EXPECT_EQ(widened.scopes, std::vector<std::string>{"*"});
    EXPECT_EQ(widened.extra["prior_scopes"], json({"tasks", "read", "activity", "nudges", "blocks"}));
    EXPECT_EQ(reg->get(dev.id)->scopes, std::vector<std::string>{"read"}) << "not a browser client";

    // Once at grant 4, a narrowed browser stays narrowed.
    reg->set_scopes(old.id, {"read"});
    agent::get_registry(*config, true);
    EXPECT_EQ(reg->get(old.id)->scopes, std::vector<std::string>{"read"});
}

TEST_F(BrowserRegistry, TheMonitorSeesTheBrowsersThroughItsOwnRecord) {
    const auto a = code();
    reg->claim_browser(a.client.id, "install-aaaa", "Google Chrome");
    reg->note_browser(a.client.id, "0.7.0");
    reg->set_browser_character(a.client.id, "personal");
    code();  // a waiting slot
    const auto seen = agent::make_browser_services(nullptr).get_registry(*config);
    const std::vector<orvane::LocalClient> clients = seen->browser_clients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_TRUE(clients[0].claimed);
    EXPECT_EQ(clients[0].browser, "Chrome");
    EXPECT_EQ(clients[0].extension_version, "0.7.0");
    EXPECT_FALSE(clients[1].claimed);
    EXPECT_EQ(seen->browser_characters().at("chrome"), "personal");
}

}  // namespace
}  // namespace orvane::test
