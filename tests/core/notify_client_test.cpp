// The maker's messages on the backend: which buttons a message may carry,
// what a feedback link starts the form with, and one poll against the
// backend stand-in (what is fetched, what is acknowledged and when).
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/notify_client.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::notify {
namespace {

using test::FakeBackend;

constexpr char kList[] = "GET /v1/notifications";
constexpr char kAck[] = "POST /v1/notifications/ack";

json with_action(const std::string& url, const std::string& label = "Read more") {
    return json{{"id", "n1"}, {"action_url", url}, {"action_label", label}};
}

TEST(MessageAction, OnlyHttpsMailAndTheFeedbackLinkMakeAButton) {
    const std::string https_512 = "https://example.org/" + std::string(512 - 20, 'a');
    struct Case {
        std::string url;
        std::string want_url;  // empty: no button
    };
    const std::vector<Case> cases = {
        {"http://example.org/news", ""},
        {"ftp://example.org/file", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"orvane://settings", ""},
        {"orvane://feedback-form", ""},
        {"", ""},
        {"   ", ""},
        {https_512 + "b", ""},  // 513 characters
        {https_512, https_512},
        {"  https://example.org/changelog  ", "https://example.org/changelog"},
        {"HTTPS://Example.org/", "HTTPS://Example.org/"},
        {"mailto:hello@example.org?subject=Hi there", "mailto:hello@example.org?subject=Hi there"},
        {"MailTo:hello@example.org", "MailTo:hello@example.org"},
        {"orvane://feedback", "orvane://feedback"},
        {"ORVANE://Feedback/", "ORVANE://Feedback/"},
        {"orvane://feedback#top", "orvane://feedback#top"},
    };
    for (const Case& c : cases) {
        const auto [url, label] = action_from(with_action(c.url));
        EXPECT_EQ(url, c.want_url) << c.url;
        EXPECT_EQ(label, c.want_url.empty() ? "" : "Read more") << c.url;
        // The stored form of the message says the same.
        const json n = normalize_note(with_action(c.url));
        EXPECT_EQ(n["action_url"], c.want_url) << c.url;
        EXPECT_EQ(n["id"], "n1");
    }
    // Labels: cut to 40 characters, "Open" when nothing is left.
    const std::string sixty = "Tell me what you think about the new planner, in a few words";
    ASSERT_EQ(sixty.size(), 60u);
    EXPECT_EQ(action_from(with_action("https://e.org", sixty)).second, sixty.substr(0, 40));
    EXPECT_EQ(action_from(with_action("https://e.org", "")).second, "Open");
    EXPECT_EQ(action_from(with_action("https://e.org", "   ")).second, "Open");
    EXPECT_EQ(action_from(with_action("https://e.org", "  Übersicht  ")).second, "Übersicht");
    // Characters, not bytes.
    EXPECT_EQ(action_from(with_action("https://e.org", std::string(45, 'x'))).second, std::string(40, 'x'));
    const std::string accents = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";  // 10 × é
    EXPECT_EQ(action_from(with_action("https://e.org", accents + accents + accents + accents + accents)).second,
              accents + accents + accents + accents);
    // Not texts, not objects.
    EXPECT_EQ(action_from(json{{"action_url", 42}}).first, "");
    EXPECT_EQ(action_from(json::array()).first, "");
    EXPECT_EQ(normalize_note(json("just text")), json("just text"));
}

TEST(MessageAction, FeedbackLinksStartTheFormWithTheirSubjectAndKind) {
    struct Case {
        std::string url;
        std::string subject, category;
    };
    const std::vector<Case> cases = {
        {"orvane://feedback?subject=Loved%20it&category=Praise", "Loved it", "praise"},
        {"orvane://feedback?subject=Why+not&category=question", "Why not", ""},
        {"orvane://feedback?category=BUG", "", "bug"},
        {"orvane://feedback", "", ""},
        {"orvane://feedback?subject=&subject=Second&category=", "Second", ""},
        {"orvane://feedback?subject=First&subject=Second", "First", ""},
        {"  orvane://feedback/?subject=%20%20Padded%20%20#frag  ", "Padded", ""},
        {"orvane://feedback?subject=Caf%C3%A9&category=%20feature%20", "Café", "feature"},
        {"orvane://feedback?subject=" + std::string(250, 's'), std::string(200, 's'), ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(is_feedback_url(c.url)) << c.url;
        const auto [subject, category] = feedback_prefill(c.url);
        EXPECT_EQ(subject, c.subject) << c.url;
        EXPECT_EQ(category, c.category) << c.url;
    }
    for (const char* not_it : {"orvane://feedback-form", "orvane://feedbacks", "orvane://settings", "https://feedback"})
        EXPECT_FALSE(is_feedback_url(not_it)) << not_it;
}

// ------------------------------------------------------------ against the stand-in

struct PollRig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    FakeBackend fake;
    std::string token;
    PollRig(bool signed_in = true) {
        forget_session_memory();
        settings::zuveve_backend_url.set(config, fake.base_url());
        fake.add_account("sam@example.org", "a long password");
        if (signed_in) {
            token = fake.session_for("sam@example.org");
            EXPECT_TRUE(save_session(config, "sam@example.org", token));
        }
    }
    ~PollRig() { forget_session_memory(); }
};

// A delivery that takes everything it is given.
Deliver take_all(int* calls) {
    return [calls](const json& notes) -> std::optional<std::set<std::string>> {
        ++*calls;
        std::set<std::string> ids;
        for (const json& n : notes) ids.insert(note_id(n));
        return ids;
    };
}

TEST(MessagePoll, WithoutASessionNothingIsAsked) {
    PollRig rig(false);
    int calls = 0;
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::NoSession);
    EXPECT_EQ(rig.fake.total(), 0u);
    EXPECT_EQ(calls, 0);
    // The client itself refuses an empty address or token.
    EXPECT_TRUE(fetch_notifications("", "t").notifications.empty());
    EXPECT_TRUE(fetch_notifications(rig.fake.base_url(), "  ").notifications.empty());
    EXPECT_FALSE(ack_notifications(rig.fake.base_url(), "", {"k"}, 1));
    EXPECT_TRUE(ack_notifications(rig.fake.base_url(), "t", {}, 0));  // nothing to say
    EXPECT_EQ(rig.fake.total(), 0u);
}

TEST(MessagePoll, AnEmptyListIsNeitherDeliveredNorAcknowledged) {
    PollRig rig;
    rig.fake.queue(kList, FakeBackend::json_reply(200, json{{"ok", true},
                                                            {"notifications", json::array()},
                                                            {"latest_broadcast_ts", 1700000000000LL}}));
    int calls = 0;
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::Empty);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rig.fake.count(kAck), 0);
    const auto list = rig.fake.requests(kList);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].header("x-session-token"), rig.token);
    EXPECT_EQ(list[0].header("user-agent"), "Orvane/1");
    EXPECT_FALSE(list[0].has_header("content-type"));
}

TEST(MessagePoll, AnnouncementsOnlyAcknowledgeTheMarkerWithNoKeys) {
    PollRig rig;
    rig.fake.add_broadcast(json{{"id", "b1"}, {"title", "New planner"}}, 1000);
    rig.fake.add_broadcast(json{{"id", "b2"}, {"title", "Holiday hours"}}, 2000);
    int calls = 0;
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::Acknowledged);
    EXPECT_EQ(calls, 1);
    const auto acks = rig.fake.requests(kAck);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].json_body(), (json{{"direct_keys", json::array()}, {"broadcast_ts", 2000}}));
    EXPECT_EQ(acks[0].header("content-type"), "application/json");
    EXPECT_EQ(rig.fake.broadcast_marker("sam@example.org"), 2000);
    // Each announcement arrives once: the next poll is empty.
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::Empty);
    EXPECT_EQ(calls, 1);
}

TEST(MessagePoll, OnlyWhatTheInboxStoredIsAcknowledged) {
    PollRig rig;
    rig.fake.add_direct("sam@example.org", json{{"id", "d1"}, {"key", "k1"}, {"title", "Re: the timer"}});
    rig.fake.add_direct("sam@example.org", json{{"id", "d2"}, {"key", "k2"}, {"title", "Re: sync"}});
    rig.fake.add_direct("sam@example.org", json{{"id", "d3"}, {"title", "no key"}});
    rig.fake.add_broadcast(json{{"id", "b1"}, {"title", "Hello"}, {"key", "not-direct"}}, 500);

    // The delivery failed: nothing is acknowledged, the server keeps it all.
    const Deliver failed = [](const json&) -> std::optional<std::set<std::string>> { return std::nullopt; };
    EXPECT_EQ(poll_once(rig.config, failed), PollOutcome::NotDelivered);
    EXPECT_EQ(rig.fake.count(kAck), 0);

    // The inbox took d2 and b1 only: the key of d2 and the marker go back.
    json seen;
    const Deliver partly = [&seen](const json& notes) -> std::optional<std::set<std::string>> {
        seen = notes;
        return std::set<std::string>{"d2", "b1"};
    };
    EXPECT_EQ(poll_once(rig.config, partly), PollOutcome::Acknowledged);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]["id"], "d1");
    EXPECT_EQ(seen[0]["action_url"], "");  // normalised on the way in
    const auto acks = rig.fake.requests(kAck);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].json_body(), (json{{"direct_keys", {"k2"}}, {"broadcast_ts", 500}}));

    // The next poll brings back what was not stored; taking it all acks its keys in order.
    int calls = 0;
    seen = nullptr;
    EXPECT_EQ(poll_once(rig.config,
                        [&](const json& notes) {
                            seen = notes;
                            return take_all(&calls)(notes);
                        }),
              PollOutcome::Acknowledged);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(rig.fake.requests(kAck).back().json_body(), (json{{"direct_keys", {"k1"}}, {"broadcast_ts", 500}}));
}

TEST(MessagePoll, FailuresReadAsNothingAndNeverQuoteTheMessage) {
    PollRig rig;
    test::LogWatch log;
    struct Case {
        const char* name;
        FakeBackend::Reply reply;
        const char* logged;  // "" when the failure is silent
    };
    const std::vector<Case> cases = {
        {"server error", FakeBackend::json_reply(500, FakeBackend::error_body("x", "down")), "HTTP 500"},
        {"HTML from a proxy", FakeBackend::raw_reply(200, "<html>secret words</html>"), "JSONDecodeError"},
        {"not ok",
         FakeBackend::json_reply(200, json{{"ok", false}, {"notifications", json::array({json{{"id", "x"}}})}}), ""},
        {"a list that is no list", FakeBackend::json_reply(200, json{{"ok", true}, {"notifications", "x"}}), ""},
        {"an answer that is no object", FakeBackend::json_reply(200, json::array({1, 2})), ""},
    };
    for (const Case& c : cases) {
        rig.fake.queue(kList, c.reply);
        int calls = 0;
        EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::Empty) << c.name;
        EXPECT_EQ(calls, 0) << c.name;
        if (*c.logged) {
            EXPECT_NE(log.line_with(std::string("notifications fetch failed: ") + c.logged), "") << c.name;
        }
    }
    // A failed acknowledgement is logged and read as such.
    rig.fake.add_direct("sam@example.org",
                        json{{"id", "d1"}, {"key", "k1"}, {"title", "Private title"}, {"body", "Private body"}});
    rig.fake.queue(kAck, FakeBackend::json_reply(503, FakeBackend::error_body("busy", "later")));
    int calls = 0;
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::AckFailed);
    EXPECT_NE(log.line_with("notifications ack failed: HTTP 503"), "");
    // An acknowledgement answered with something that is not JSON failed too.
    rig.fake.queue(kAck, FakeBackend::raw_reply(200, "<html>ok</html>"));
    EXPECT_EQ(poll_once(rig.config, take_all(&calls)), PollOutcome::AckFailed);
    EXPECT_EQ(log.line_with("Private"), "");
    EXPECT_EQ(log.line_with("secret words"), "");
    EXPECT_EQ(log.line_with(rig.token), "");
    // Plain http to another machine never carries the session.
    EXPECT_TRUE(fetch_notifications("http://backend.example.invalid", rig.token).notifications.empty());
    EXPECT_NE(log.line_with("notifications fetch failed: insecure address"), "");
}

}  // namespace
}  // namespace orvane::notify
