#include "monitor/triggered_nudges.h"

#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "monitor/site_parts.h"

namespace orvane {
namespace {

TEST(TriggeredNudges, ShowAsWords) {
    using triggered_nudges::show_as_from_legacy_style;
    using triggered_nudges::show_as_value;
    EXPECT_EQ(show_as_value(" Full Screen "), "nudge");
    EXPECT_EQ(show_as_value("full-screen"), "nudge");
    EXPECT_EQ(show_as_value("Banner"), "notification");
    EXPECT_EQ(show_as_value("warn"), std::nullopt);
    EXPECT_EQ(show_as_value(3), std::nullopt);
    // The old style words mean the reverse of how people say them.
    EXPECT_EQ(show_as_from_legacy_style("WARN"), "nudge");
    EXPECT_EQ(show_as_from_legacy_style("nudge"), "notification");
    EXPECT_EQ(show_as_from_legacy_style(nullptr), "notification");
    EXPECT_EQ(triggered_nudges::show_as_of({{"show_as", "loud"}, {"style", "overlay"}}), "nudge");
}

TEST(TriggeredNudges, DefaultsAndTheKindOfAChange) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(triggered_nudges::explicit_default(config), std::nullopt);
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"style", " "}}, config), "notification");
    settings::default_nudge_style.set(config, "fullscreen");
    EXPECT_EQ(triggered_nudges::explicit_default(config), "nudge");
    settings::default_show_as.set(config, "notify");
    EXPECT_EQ(triggered_nudges::explicit_default(config), "notification");
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"style", "full"}}, config), "nudge");
    EXPECT_EQ(triggered_nudges::show_as_for_change({{"show_as", "overlay"}, {"style", "capsule"}}, config), "nudge");

    settings::triggered_nudges.set(config, json::array({{{"id", "a"}}, "junk", 4, {{"id", "b"}}}));
    EXPECT_EQ(triggered_nudges::load(config).size(), 2u);
}

TEST(TriggeredNudges, Labels) {
    using triggered_nudges::label;
    EXPECT_EQ(label({{"match", "discord"}}, "nudge"), "Nudge when I open Discord");
    EXPECT_EQ(label({{"match", "reddit.com| google docs |News"}, {"when", "leave"}}, "notification", "you"),
              "Notification when you drift off reddit.com, Google Docs or News");
    EXPECT_EQ(label({{"value", "slack"}, {"every_minutes", "30"}}, "notification"), "Notification every 30 min on Slack");
    EXPECT_EQ(label({{"mode", "PIN"}, {"match", "x"}}, "nudge", "you"), "Nudge if you leave the window you pinned");
    EXPECT_EQ(label(json::object(), "notification"), "Notification when I open that app");
}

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

}  // namespace
}  // namespace orvane
