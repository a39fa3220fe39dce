// Part-of-site rules: what a browser is handed (one table of lists, block
// hours, block behaviour and never-block entries) and the phrase that says
// where such a rule works.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "monitor/browser_seam.h"
#include "monitor/site_parts.h"
#include "monitor_test_util.h"

namespace orvane {
namespace {

using test::monday_at;
using test::TempConfig;

class Browsers final : public LocalClientRegistry {
public:
    explicit Browsers(std::vector<LocalClient> clients) : clients_(std::move(clients)) {}
    std::map<std::string, std::string> browser_characters() override { return {}; }
    std::vector<LocalClient> browser_clients() override { return clients_; }

private:
    std::vector<LocalClient> clients_;
};

// Services whose registry knows just these browsers.
BrowserServices knowing(std::vector<LocalClient> clients) {
    BrowserServices s;
    auto reg = std::make_shared<Browsers>(std::move(clients));
    s.get_registry = [reg](ConfigManager&) { return reg; };
    return with_defaults(std::move(s));
}

LocalClient browser(const std::string& name, const std::string& version, bool claimed = true, bool enabled = true) {
    LocalClient c;
    c.claimed = claimed;
    c.enabled = enabled;
    c.browser = name;
    c.extension_version = version;
    return c;
}

json rule(const std::string& host, const std::string& path) { return json{{"host", host}, {"path", path}}; }

TEST(SiteParts, WhatABrowserCanMatch) {
    EXPECT_TRUE(site_parts::matchable("youtube.com", "/shorts"));
    EXPECT_TRUE(site_parts::matchable("a-b.example.co", "/r/x_y/%20@"));
    EXPECT_FALSE(site_parts::matchable("localhost", "/x"));
    EXPECT_FALSE(site_parts::matchable("example.com", ""));
    EXPECT_FALSE(site_parts::matchable("example..com", "/x"));
    EXPECT_FALSE(site_parts::matchable("example.com", "/x//y"));
    EXPECT_FALSE(site_parts::matchable("example.com", "/X"));
    EXPECT_FALSE(site_parts::matchable("example.com", "/a#b"));
    std::string longest(116, 'a');
    longest += ".com";  // 120 characters
    EXPECT_TRUE(site_parts::matchable(longest, "/x"));
    EXPECT_FALSE(site_parts::matchable("a" + longest, "/x"));
    EXPECT_EQ(site_parts::join_names({"Chrome", "Edge", "Opera"}), "Chrome, Edge and Opera");
}

TEST(SiteParts, HowATypedAddressIsRead) {
    struct Case {
        const char* typed;
        const char* host;
        const char* path;
        const char* normal;
    };
    const Case cases[] = {
        {"https://www.YouTube.com/Shorts/?feature=x#top", "youtube.com", "/shorts", "youtube.com/shorts"},
        {"youtube.com/shorts", "youtube.com", "/shorts", "youtube.com/shorts"},
        {"http://reddit.com//r///Games/", "reddit.com", "/r/games", "reddit.com/r/games"},
        {"news.example.com", "news.example.com", "", ""},
        {"news.example.com/", "news.example.com", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(site_parts::split(c.typed), std::make_pair(std::string(c.host), std::string(c.path)));
        EXPECT_EQ(site_parts::normalise(c.typed), c.normal);
        EXPECT_EQ(site_parts::is_part(c.typed), *c.normal != '\0');
    }
}

TEST(SiteParts, WhatTheBrowserIsHanded) {
    const json hours_9_to_10 = {{"enabled", true}, {"start", "09:00"}, {"end", "10:00"}};
    struct Case {
        const char* name;
        json blocked;
        json windows;
        json never_sites;
        const char* behaviour;
        int hour;
        json expected;
    };
    const Case cases[] = {
        {"scheme, www, query and trailing slash give one rule",
         {"https://www.youtube.com/shorts/?x=1", "youtube.com/shorts", "YouTube.com/Shorts/"}, json::object(),
         json::array(), "warn_first", 12, json::array({rule("youtube.com", "/shorts")})},
        {"an upper-case path is lowered; an underscore host and a whole site are left out",
         {"reddit.com/R/Games", "my_site.com/feed", "example.com"}, json::object(), json::array(), "close_now", 12,
         json::array({rule("reddit.com", "/r/games")})},
        {"closed block hours leave a rule out",
         {"news.example.com/live", "youtube.com/shorts"}, {{"news.example.com/live", hours_9_to_10}},
         json::array(), "warn_first", 12, json::array({rule("youtube.com", "/shorts")})},
        {"open block hours keep it",
         {"news.example.com/live"}, {{"news.example.com/live", hours_9_to_10}}, json::array(), "warn_first", 9,
         json::array({rule("news.example.com", "/live")})},
        {"hours filed under the lower-cased entry count",
         {" News.Example.com/Live"}, {{"news.example.com/live", hours_9_to_10}}, json::array(), "warn_first", 12,
         json::array()},
        {"hours filed under the rule's one written form count",
         {"https://news.example.com/live/"}, {{"news.example.com/live", hours_9_to_10}}, json::array(),
         "warn_first", 12, json::array()},
        {"never close hands out nothing",
         {"youtube.com/shorts"}, json::object(), json::array(), "never_close", 12, json::array()},
        {"a never-blocked host (or a shorter name in it) is skipped",
         {"docs.example.org/feed", "youtube.com/shorts"}, json::object(), json::array({"example.org"}),
         "warn_first", 12, json::array({rule("youtube.com", "/shorts")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig cfg;
        settings::websites_blocked.set(*cfg, c.blocked);
        settings::websites_block_windows.set(*cfg, c.windows);
        cfg->set({"never_block", "websites"}, c.never_sites);
        cfg->set({"settings", "block_behavior"}, c.behaviour);
        EXPECT_EQ(site_parts::rules_for_extension(*cfg, monday_at(c.hour, 30)), c.expected);
    }
}

TEST(SiteParts, TwoHundredRulesAtMostOfThoseInForce) {
    TempConfig cfg;
    json blocked = json::array();
    json windows = json::object();
    for (int i = 0; i < 250; ++i) {
        const std::string entry = "site" + std::to_string(i) + ".example.com/part";
        blocked.push_back(entry);
        // Every tenth rule is out of its hours, so the first 200 in force run past entry 200.
        if (i % 10 == 0) windows[entry] = {{"enabled", true}, {"start", "06:00"}, {"end", "07:00"}};
    }
    settings::websites_blocked.set(*cfg, blocked);
    settings::websites_block_windows.set(*cfg, windows);
    const json parts = site_parts::rules_for_extension(*cfg, monday_at(12, 0));
    ASSERT_EQ(parts.size(), site_parts::MAX_PARTS);
    EXPECT_EQ(parts.front(), rule("site1.example.com", "/part"));
    EXPECT_EQ(parts.back(), rule("site222.example.com", "/part"));
}

TEST(SiteParts, WhereItWorksAndThePhrasesBuiltOnIt) {
    struct Case {
        const char* name;
        std::vector<LocalClient> clients;
        bool may;
        const char* said;
    };
    const Case cases[] = {
        {"one able and one behind", {browser("Chrome", "0.8.0"), browser("Edge", "0.7.2")}, true,
         "only in Chrome, not yet in Edge"},
        {"only the older one", {browser("Edge", "0.7.2")}, false,
         "Edge has an older copy of it that cannot do this yet"},
        {"none connected", {browser("Chrome", "0.9.0", false), browser("Edge", "0.9.0", true, false)}, false,
         "none of your browsers has it connected"},
        {"no version reported counts as behind", {browser("", "")}, false,
         "a browser has an older copy of it that cannot do this yet"},
        {"a newer version counts as able, each name once",
         {browser("Firefox", "1.2"), browser("Opera", "0.8.1"), browser("Firefox", "0.9")}, true,
         "only in Firefox and Opera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BrowserServices browsers = knowing(c.clients);
        TempConfig cfg;
        EXPECT_EQ(site_parts::availability(browsers, *cfg), std::make_pair(c.may, std::string(c.said)));
        const std::string said = c.said;
        EXPECT_EQ(site_parts::row_note(browsers, *cfg, "youtube.com/shorts"),
                  c.may ? "just this part, " + said
                        : "does nothing yet: it needs Orvane's browser extension, and " + said);
        EXPECT_EQ(site_parts::row_note(browsers, *cfg, "youtube.com"), "");
        EXPECT_EQ(site_parts::refusal(browsers, *cfg, "youtube.com"),
                  "One part of a site is blocked by Orvane's browser extension, and " + said +
                      ", so youtube.com was left as it was.");
    }
}

}  // namespace
}  // namespace orvane
