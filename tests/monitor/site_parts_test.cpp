#include "monitor/site_parts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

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
