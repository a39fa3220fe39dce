// The once-asked rules: the public review ask, the phone app intro and the
// heard-from answer, with their stamps; the account route the heard-from
// answer goes through, against a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "core/auth_client.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/heard_from.h"
#include "core/phone_intro.h"
#include "core/review_ask.h"
#include "core/settings.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

constexpr double T = 1'800'000'000.0;
constexpr double DAY = 86400.0;

TEST(ReviewAsk, TheRule) {
    const double boot = T - 3600;
    struct Case {
        const char* name;
        double now, boot;
        long long days;
        double asked, snoozed;
        bool never, this_run, want;
    };
    const Case cases[] = {
        {"ten finished days, an hour after the start", T, boot, 10, 0, 0, false, false, true},
        {"nine finished days", T, boot, 9, 0, 0, false, false, false},
        {"200 s after the start", T, T - 200, 10, 0, 0, false, false, false},
        {"300 s after the start", T, T - 300, 10, 0, 0, false, false, true},
        {"start time unknown", T, 0, 10, 0, 0, false, false, true},
        {"opted out", T, boot, 50, 0, 0, true, false, false},
        {"asked this run, even with the stamps cleared", T, boot, 50, 0, 0, false, true, false},
        {"snoozed until a second from now", T, boot, 10, 0, T + 1, false, false, false},
        {"the snooze ends now", T, boot, 10, 0, T, false, false, true},
        {"shown 29 days ago, never answered", T, boot, 10, T - 29 * DAY, 0, false, false, false},
        {"shown 30 days ago, never answered", T, boot, 10, T - 30 * DAY, 0, false, false, true},
        {"a later snooze wins over the unanswered ask", T, boot, 10, T - 40 * DAY, T + 5, false, false, false},
        {"a stamp that is not a number counts as none", T, boot, 10, NAN, NAN, false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(review_ask::should_ask(c.now, c.boot, c.days, c.asked, c.snoozed, c.never, c.this_run), c.want)
            << c.name;
    EXPECT_EQ(review_ask::quiet_until(0, 0), 0.0);
    EXPECT_EQ(review_ask::quiet_until(T, 0), T + review_ask::SNOOZE_S);
    EXPECT_EQ(review_ask::SNOOZE_S, review_ask::SNOOZE_DAYS * DAY);
}

TEST(ReviewAsk, StampsAndTheListing) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(review_ask::asked_at(config), 0.0);
    EXPECT_FALSE(review_ask::opted_out(config));
    config.set({"state", "review_ask_at"}, "soon");  // unreadable reads as 0
    EXPECT_EQ(review_ask::asked_at(config), 0.0);

    EXPECT_EQ(review_ask::mark_asked(config, T), T);
    EXPECT_EQ(config.get({"state", "review_ask_at"}), T);
    EXPECT_EQ(review_ask::apply_not_now(config, T), T + review_ask::SNOOZE_S);
    EXPECT_EQ(review_ask::snoozed_until(config), T + review_ask::SNOOZE_S);
    EXPECT_FALSE(review_ask::opted_out(config));
    review_ask::apply_sure(config);
    EXPECT_TRUE(review_ask::opted_out(config));
    EXPECT_EQ(config.get({"state", "review_ask_never"}), true);

    const std::string built_in = review_ask::default_listing_url();
    EXPECT_EQ(built_in.rfind("https://", 0), 0u);
    EXPECT_EQ(review_ask::listing_url(config), built_in);
    config.set({"settings", "review_listing_url"}, std::string("  ") + review_ask::LEGACY_LISTING_URLS[0] + " ");
    EXPECT_EQ(review_ask::listing_url(config), built_in);  // retired counts as empty
    config.set({"settings", "review_listing_url"}, " https://listings.example/orvane ");
    EXPECT_EQ(review_ask::listing_url(config), "https://listings.example/orvane");
    config.set({"settings", "review_listing_url"}, 7);
    EXPECT_EQ(review_ask::listing_url(config), built_in);
}

TEST(PhoneIntro, TheRuleAndItsStamp) {
    struct Case {
        const char* name;
        double now, boot, shown;
        bool done, this_run, want;
    };
    const Case cases[] = {
        {"299 s after the start", T, T - 299, 0, true, false, false},
        {"300 s after the start", T, T - 300, 0, true, false, true},
        {"start time unknown", T, 0, 0, true, false, true},
        {"stamped before", T, T - 9999, T - DAY, true, false, false},
        {"shown this run", T, T - 9999, 0, true, true, false},
        {"setup not finished", T, T - 9999, 0, false, false, false},
        {"a stamp that is not a number", T, T - 9999, NAN, true, false, false},
        {"a time that is not a number", NAN, T - 9999, 0, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phone_intro::should_show_intro(c.now, c.boot, c.shown, c.done, c.this_run), c.want) << c.name;

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(phone_intro::intro_shown_at(config), 0.0);
    EXPECT_EQ(phone_intro::mark_intro_shown(config, T), T);
    EXPECT_EQ(config.get({"state", "phone_app_intro_at"}), T);
    EXPECT_EQ(phone_intro::intro_shown_at(config), T);
}

// --------------------------------------------------------------- heard-from

json profile_with(const std::string& source, const std::string& detail = {}) {
    return json{{"heard_from", source}, {"heard_from_detail", detail}};
}

TEST(HeardFrom, TheAnswerOnFile) {
    EXPECT_EQ(heard_from::answer(profile_with("  reddit ", "  r/focus ")), std::make_pair(std::string("reddit"), std::string("r/focus")));
    EXPECT_EQ(heard_from::answer(profile_with("myspace", "x")), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(heard_from::answer(json()), std::make_pair(std::string(), std::string()));
    // Cut by characters, not bytes.
    std::string umlauts;
    for (int i = 0; i < 300; ++i) umlauts += "\xc3\xa9";
    EXPECT_EQ(heard_from::answer(profile_with("friend", umlauts)).second.size(), 400u);  // 200 two-byte characters
}

TEST(HeardFrom, AttemptOutcomes) {
    struct Case {
        const char* name;
        json profile;
        std::string token;
        std::string base;
        double stamp;
        bool force;
        auth::AuthResult result;
        std::string want;
        bool sends;
        bool stamps;
    };
    auth::AuthResult ok;
    ok.ok = true;
    ok.http_status = 200;
    const auto fail = [](const char* code, int status) {
        auth::AuthResult r;
        r.error_code = code;
        r.http_status = status;
        return r;
    };
    const std::string https = "https://backend.example/";
    const Case cases[] = {
        {"sent", profile_with("youtube"), "tok", https, 0, false, ok, "sent", true, true},
        {"no answer on file", profile_with(""), "tok", https, 0, false, ok, "no_answer", false, false},
        {"a word not on the list", profile_with("myspace"), "tok", https, 0, false, ok, "no_answer", false, false},
        {"nobody signed in", profile_with("youtube"), "  ", https, 0, false, ok, "no_session", false, false},
        {"already sent", profile_with("youtube"), "tok", https, T, false, ok, "already_sent", false, false},
        {"forced sends again", profile_with("youtube"), "tok", https, T, true, ok, "sent", true, true},
        {"bad_source settles", profile_with("youtube"), "tok", https, 0, false, fail("bad_source", 400), "bad_source", true, true},
        {"another 400 stays pending", profile_with("youtube"), "tok", https, 0, false, fail("bad_input", 400), "http_400", true, false},
        {"401 stays pending", profile_with("youtube"), "tok", https, 0, false, fail("not_signed_in", 401), "http_401", true, false},
        {"no connection", profile_with("youtube"), "tok", https, 0, false, fail("network", 0), "network", true, false},
        {"another failure", profile_with("youtube"), "tok", https, 0, false, fail("", 0), "unknown", true, false},
        {"plain http elsewhere", profile_with("youtube"), "tok", "http://backend.example", 0, false, ok, "insecure_backend", false, false},
        {"no address", profile_with("youtube"), "tok", "", 0, false, ok, "insecure_backend", false, false},
        {"plain http to this machine", profile_with("youtube"), "tok", "http://127.0.0.1:9", 0, false, ok, "sent", true, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        if (c.stamp > 0) heard_from::stamp_sent(config, c.stamp);
        int sends = 0;
        std::string sent_token, sent_base;
        const heard_from::SendFn send = [&](const std::string& base, const std::string& token, const std::string&,
                                            const std::string&) {
            ++sends;
            sent_token = token;
            sent_base = base;
            return c.result;
        };
        EXPECT_EQ(heard_from::attempt(config, c.profile, c.token, c.base, send, c.force, T + 5), c.want) << c.name;
        EXPECT_EQ(sends, c.sends ? 1 : 0) << c.name;
        if (c.sends) {
            EXPECT_EQ(sent_token, "tok") << c.name;
            EXPECT_EQ(sent_base.back() == '/', false) << c.name;
        }
        EXPECT_EQ(heard_from::sent_at(config), c.stamps ? T + 5 : (c.stamp > 0 ? c.stamp : 0.0)) << c.name;
    }
}

TEST(HeardFrom, OutcomesInPlainWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"sent", "Sent. The answer on file is on the account now, and the stamp is set so it will not go again."},
        {"no_answer", "No answer on file. The interview question was skipped, or this profile is older than the question."},
        {"no_session", "No session. Sign in, then try again."},
        {"already_sent", "Already sent: the stamp is set. Reset the stamp to send it again."},
        {"bad_source", "HTTP 400 bad_source: the Worker did not accept the value. Stamped as done so it will not retry."},
        {"network", "Could not reach the server. Left pending; it tries again about a minute after the next boot."},
        {"http_401", "HTTP 401: the session is not valid. Left pending."},
        {"http_404", "HTTP 404: this Worker does not have the route yet. Left pending."},
        {"http_503", "HTTP 503. Left pending."},
        {"unknown", "unknown. Left pending."},
    };
    for (const auto& [outcome, words] : cases) EXPECT_EQ(heard_from::describe(outcome), words) << outcome;
}

TEST(HeardFrom, ResetStampMakesItPendingAgain) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    heard_from::stamp_sent(config, T);
    EXPECT_EQ(heard_from::reset_stamp(config), "heard_from_sent_at");
    EXPECT_EQ(heard_from::sent_at(config), 0.0);
    EXPECT_EQ(config.get({"state", "heard_from_sent_at"}, nullptr), json(0.0));
    EXPECT_TRUE(heard_from::should_send("friend", heard_from::sent_at(config), true));
}

TEST(HeardFrom, WhereTheTokenMayGo) {
    struct Case {
        const char* url;
        bool want;
    };
    const Case cases[] = {
        {"https://backend.example/v1/auth/heard-from", true}, {"HTTPS://backend.example", true},
        {"http://backend.example", false},                    {"http://127.0.0.1:8080", true},
        {"http://127.3.4.5", true},                           {"http://localhost:1", true},
        {"http://[::1]:1", true},                              {"http://128.0.0.1", false},
        {"http://127.0.0.1.example", false},                   {"ftp://127.0.0.1", false},
        {"backend.example", false},                            {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::token_may_go_to(c.url), c.want) << c.url;
}

// The route itself against a loopback server: the request's form, how the
// answers read, and that the token never follows a redirect.
TEST(HeardFrom, TheRouteOnALoopbackServer) {
    httplib::Server server;
    std::mutex mu;
    std::vector<httplib::Request> seen;
    std::atomic<int> elsewhere{0};
    server.Post("/v1/auth/heard-from", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mu);
            seen.push_back(req);
        }
        const json body = json::parse(req.body);
        const std::string src = body.value("source", "");
        if (src == "friend") res.set_content("", "application/json");
        else if (src == "x") {
            res.status = 400;
            res.set_content(R"({"error": {"code": "bad_source", "message": "No such source."}})", "application/json");
        } else if (src == "other") {
            res.status = 401;
            res.set_content("<html>no</html>", "text/html");
        } else if (src == "search") {
            res.status = 302;
            res.set_header("Location", "/elsewhere");
        }
    });
    server.Post("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
        ++elsewhere;
        res.set_content("{}", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    auth::AuthResult r = auth::heard_from(base, " tok ", " friend ", "   ");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.data.is_object());
    {
        std::lock_guard lock(mu);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].get_header_value("x-session-token"), "tok");
        EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Orvane/1");
        EXPECT_EQ(seen[0].get_header_value("content-type"), "application/json");
        EXPECT_EQ(json::parse(seen[0].body), (json{{"source", "friend"}}));  // a blank detail is left out
    }
    r = auth::heard_from(base, "tok", "friend", std::string(250, 'd'));
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(json::parse(seen.back().body).at("detail").get<std::string>().size(), 200u);
    }
    r = auth::heard_from(base, "tok", "x");
    EXPECT_EQ(heard_from::settle(r), std::make_pair(std::string("bad_source"), true));
    EXPECT_EQ(r.error_message, "No such source.");
    r = auth::heard_from(base, "tok", "other");
    EXPECT_EQ(r.error_code, "http_401");
    EXPECT_EQ(heard_from::settle(r), std::make_pair(std::string("http_401"), false));

    // A redirect is an answer, not a hop: the token stays here.
    r = auth::heard_from(base, "tok", "search");
    EXPECT_EQ(heard_from::settle(r), std::make_pair(std::string("http_302"), false));
    EXPECT_EQ(elsewhere.load(), 0);

    // A loopback address in a form the rule does not accept: nothing is sent.
    const std::size_t before = seen.size();
    r = auth::heard_from("http://[::ffff:127.0.0.1]:" + std::to_string(port), "tok", "friend");
    EXPECT_EQ(r.error_code, "insecure_backend");
    EXPECT_EQ(seen.size(), before);

    server.stop();
    t.join();
    // Nobody listening any more.
    r = auth::heard_from(base, "tok", "friend");
    EXPECT_EQ(heard_from::settle(r), std::make_pair(std::string("network"), false));
    EXPECT_EQ(r.http_status, 0);
}

}  // namespace
}  // namespace orvane
