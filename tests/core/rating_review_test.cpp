// The star rating's stamps and its backend route against the backend
// stand-in, and the review ask's places and its two clearing stamps.
#include <gtest/gtest.h>

#include <string>

#include "core/config_manager.h"
#include "core/rating_capsule.h"
#include "core/review_ask.h"
#include "core/review_client.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

using test::FakeBackend;

TEST(RatingStamps, WhenTheHeaderCapsuleIsWanted) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    struct Case {
        const char* name;
        json dismissed, rated;
        bool signed_in, want;
    };
    const Case cases[] = {
        {"signed in, neither stamp", nullptr, nullptr, true, true},
        {"signed out", nullptr, nullptr, false, false},
        {"dismissed", 1, 0, true, false},
        {"rated 4", 0, 4, true, false},
        {"unreadable stamps count as none", "lots", json::array(), true, true},
        {"a stamp written as text", "1", nullptr, true, false},
    };
    for (const auto& c : cases) {
        config.set({"state", "rating_capsule_dismissed"}, c.dismissed);
        config.set({"state", "rating_capsule_rated"}, c.rated);
        EXPECT_EQ(rating_capsule::header_visible(config, c.signed_in), c.want) << c.name;
    }

    rating_capsule::reset(config);
    rating_capsule::mark_rated(config, 0);  // a rating went through: at least 1
    EXPECT_EQ(config.get({"state", "rating_capsule_rated"}), 1);
    rating_capsule::mark_rated(config, 5);
    EXPECT_EQ(rating_capsule::rated(config), 5);
    rating_capsule::mark_dismissed(config);
    EXPECT_EQ(config.get({"state", "rating_capsule_dismissed"}), 1);
    const auto keys = rating_capsule::reset(config);
    EXPECT_EQ(std::string(keys[0]), "rating_capsule_dismissed");
    EXPECT_EQ(std::string(keys[1]), "rating_capsule_rated");
    EXPECT_TRUE(rating_capsule::header_visible(config, true));
    // Nothing else in state is touched.
    config.set({"state", "review_ask_never"}, true);
    rating_capsule::reset(config);
    EXPECT_EQ(config.get({"state", "review_ask_never"}), true);
}

TEST(ReviewAsk, PlacesNeverAndTheReset) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const auto defaults = review_ask::review_places(nullptr);
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].first, "AlternativeTo");
    EXPECT_EQ(defaults[0].second, review_ask::default_listing_url());
    EXPECT_EQ(defaults[1].first, "Chrome Web Store");
    EXPECT_EQ(defaults[1].second, review_ask::EXTENSION_STORE_URL);
    // Nothing configured, the default or the retired store page: the same two.
    for (const std::string& configured :
         {std::string(), review_ask::default_listing_url(), std::string(review_ask::EXTENSION_STORE_URL)}) {
        config.set({"settings", "review_listing_url"}, configured);
        EXPECT_EQ(review_ask::review_places(&config), defaults) << configured;
    }
    config.set({"settings", "review_listing_url"}, " https://reviews.example.net/apps/orvane?ref=app ");
    const auto places = review_ask::review_places(&config);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], review_ask::Place("reviews.example.net", "https://reviews.example.net/apps/orvane?ref=app"));
    EXPECT_EQ(places[1], defaults[0]);
    EXPECT_EQ(places[2], defaults[1]);
    EXPECT_EQ(review_ask::host_label("https://host.example"), "host.example");

    review_ask::mark_asked(config, 1000);
    review_ask::apply_not_now(config, 1000);
    review_ask::apply_never(config);
    EXPECT_TRUE(review_ask::opted_out(config));
    const auto keys = review_ask::reset_stamps(config);
    EXPECT_EQ(std::string(keys[0]), "review_ask_at");
    EXPECT_EQ(std::string(keys[1]), "review_ask_snoozed_until");
    EXPECT_EQ(std::string(keys[2]), "review_ask_never");
    EXPECT_EQ(config.get({"state", "review_ask_at"}), 0.0);
    EXPECT_EQ(config.get({"state", "review_ask_snoozed_until"}), 0.0);
    EXPECT_EQ(config.get({"state", "review_ask_never"}), false);
    EXPECT_TRUE(review_ask::should_ask(5000, 0, 10, review_ask::asked_at(config), review_ask::snoozed_until(config),
                                       review_ask::opted_out(config)));
}

TEST(ReviewClient, TheBody) {
    const std::string words(1200, 'w');
    struct Case {
        const char* name;
        std::string note;
        bool publish;
        std::string want_note;
        bool want_publish;
    };
    const Case cases[] = {
        {"1200 characters go as their first 1000 after trimming", "  " + words + "  ", true, words.substr(0, 1000),
         true},
        {"blank words with the box ticked", " \n\t ", true, "", false},
        {"words without the box", " fine ", false, "fine", false},
        {"a star alone", "", false, "", false},
        {"characters, not bytes", std::string(999, 'a') + "\u00e9\u00e9", true, std::string(999, 'a') + "\u00e9", true},
    };
    for (const auto& c : cases) {
        const json body = review::build_body(3, c.note, c.publish, "0.5.1.3");
        EXPECT_EQ(body["rating"], 3) << c.name;
        EXPECT_EQ(body["note"], c.want_note) << c.name;
        EXPECT_EQ(body["publish_note"], c.want_publish) << c.name;
    }
    EXPECT_EQ(review::build_body(1, "", false, std::string(80, 'v'))["app_version"], std::string(50, 'v'));

    EXPECT_EQ(review::clean_rating(json(3)), 3);
    EXPECT_EQ(review::clean_rating(json(5.0)), 5);
    for (const json& bad : {json(0), json(6), json(2.5), json("3"), json(nullptr), json(true)})
        EXPECT_FALSE(review::clean_rating(bad).has_value()) << bad.dump();
}

class ReviewClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.add_account("rater@example.org", "a long password");
        token = fake.session_for("rater@example.org");
    }
    void TearDown() override {
        EXPECT_EQ(log.line_with("secret words"), "");
    }
    FakeBackend fake;
    std::string token;
    test::LogWatch log;
};

TEST_F(ReviewClientTest, ASendReachesTheServiceWithTheSession) {
    const auto answer = review::submit_review(fake.base_url() + "/", token, 3, "  secret words  ", true, "0.5.1.3");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["ok"], true);
    EXPECT_EQ((*answer)["note_published"], true);
    const auto sent = fake.requests("POST /v1/reviews");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("x-session-token"), token);
    EXPECT_EQ(sent[0].header("user-agent"), "Orvane/1");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    EXPECT_EQ(sent[0].json_body(),
              (json{{"rating", 3}, {"note", "secret words"}, {"publish_note", true}, {"app_version", "0.5.1.3"}}));
    // Words that look like contact details are held off the site.
    const auto held = review::submit_review(fake.base_url(), token, 4, "secret words at a@b.example", true, "v");
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ((*held)["note_held"], true);
}

TEST_F(ReviewClientTest, FailuresGiveNothingAndLogNoWords) {
    struct Case {
        const char* name;
        FakeBackend::Reply reply;
        const char* log_line;
    };
    const Case cases[] = {
        {"401", FakeBackend::json_reply(401, FakeBackend::error_body("not_signed_in", "no")),
         "review send failed: HTTP 401"},
        {"404", FakeBackend::json_reply(404, json::object()), "review send failed: HTTP 404"},
        {"429", FakeBackend::json_reply(429, json::object()), "review send failed: HTTP 429"},
        {"500", FakeBackend::raw_reply(500, "oops"), "review send failed: HTTP 500"},
        {"a body that is not JSON", FakeBackend::raw_reply(200, "<html>secret words</html>"),
         "review send failed: JSONDecodeError"},
        {"ok false", FakeBackend::json_reply(200, json{{"ok", false}}), nullptr},
    };
    for (const auto& c : cases) {
        fake.queue("POST /v1/reviews", c.reply);
        EXPECT_FALSE(review::submit_review(fake.base_url(), token, 2, "secret words", true, "v").has_value()) << c.name;
        if (c.log_line) {
            EXPECT_NE(log.line_with(c.log_line), "") << c.name;
        }
    }
    EXPECT_EQ(fake.count("POST /v1/reviews"), 6);

    // Refused before anything is sent: a rating out of range, no address,
    // no token, an address the token may not travel to.
    EXPECT_FALSE(review::submit_review(fake.base_url(), token, 0, "", false, "v"));
    EXPECT_FALSE(review::submit_review(fake.base_url(), token, 6, "", false, "v"));
    EXPECT_FALSE(review::submit_review("", token, 3, "", false, "v"));
    EXPECT_FALSE(review::submit_review(fake.base_url(), "  ", 3, "", false, "v"));
    EXPECT_FALSE(review::submit_review("http://backend.example.net", token, 3, "", false, "v"));
    EXPECT_EQ(fake.count("POST /v1/reviews"), 6);

    // No connection at all.
    EXPECT_FALSE(review::submit_review("http://127.0.0.1:" + std::to_string(FakeBackend::closed_port()), token, 3,
                                       "secret words", false, "v"));
    EXPECT_NE(log.line_with("review send failed: ConnectionError"), "");
}

}  // namespace
}  // namespace orvane
