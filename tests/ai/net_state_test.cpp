#include "ai/net_state.h"

#include <gtest/gtest.h>

namespace net_state = orvane::ai::net_state;

namespace {

TEST(OfflineFlag, HintsFollowTheBackendHost) {
    const auto hints = net_state::offline_hints();
    ASSERT_EQ(hints.size(), 24u);
    EXPECT_EQ(hints[8], "504");
    EXPECT_EQ(hints[9], "orvane.app");      // the hosting domain of the built-in address
    EXPECT_EQ(hints[10], "zuveve-backend");  // its host label
    EXPECT_EQ(hints.back(), "remotedisconnected");

    const auto other = net_state::offline_hints("https://edge-7.example.net:8443/v1");
    EXPECT_EQ(other[9], "example.net");
    EXPECT_EQ(other[10], "edge-7");
    // An address without such parts adds no hint (an empty one would match everything).
    EXPECT_EQ(net_state::offline_hints("http://127.0.0.1:8080").size(), 22u);
    EXPECT_EQ(net_state::offline_hints("").size(), 22u);
}

TEST(OfflineFlag, LooksOffline) {
    struct Case {
        const char* error;
        bool offline;
    } cases[] = {
        {"Connection error.", true},
        {"Request timed out.", true},
        {"Could not resolve host: zuveve-backend.orvane.app", true},
        {"Error code: 503 - upstream_unreachable", true},
        {"Error code: 502 - Bad Gateway", true},
        {"Error code: 401 - authentication_error: invalid x-api-key", false},
        {"No API key configured. Add your key in Settings.", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(net_state::looks_offline(c.error), c.offline) << c.error;
}

TEST(OfflineFlag, MarkingAndReporting) {
    net_state::mark_online();
    net_state::mark_offline();
    net_state::mark_offline();
    net_state::mark_online();
    EXPECT_FALSE(net_state::is_offline());

    net_state::note_result(false, "Error code: 401 - authentication_error");
    EXPECT_FALSE(net_state::is_offline());
    net_state::note_result(false);
    EXPECT_FALSE(net_state::is_offline());
    net_state::note_result(false, "Connection reset by peer");
    EXPECT_TRUE(net_state::is_offline());
    net_state::note_result(false, "invalid key");
    EXPECT_TRUE(net_state::is_offline());  // not an offline failure: left as it was
    net_state::note_result(true);
    EXPECT_FALSE(net_state::is_offline());
}

}  // namespace
