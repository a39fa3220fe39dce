// The account client against the loopback stand-in of the backend: how each
// kind of answer reads, the form of every route's request, the OS share
// and its immediate push.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/os_share.h"
#include "core/session.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/fake/fake_os_version.h"

namespace orvane {
namespace {

using test::FakeBackend;

// Shortens the account time-out for the test that needs it.
struct ShortTimeout {
    explicit ShortTimeout(int ms) { auth::set_timeout_ms(ms); }
    ~ShortTimeout() { auth::set_timeout_ms(auth::TIMEOUT_MS); }
};

TEST(AuthClient, HowEachAnswerReads) {
    FakeBackend fake;
    const std::string base = fake.base_url();
    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port());
    const std::string route = "GET /v1/auth/me";
    struct Case {
        const char* name;
        std::function<void()> script;
        std::string base;
        bool ok;
        json data;
        std::string code;
        std::string message;  // exact, or the prefix when `prefix`
        bool prefix;
        int status;
    };
    FakeBackend::Reply silent;
    silent.silent = true;
    const Case cases[] = {
        {"an empty success", [&] { fake.queue(route, FakeBackend::raw_reply(200, "", "application/json")); }, base,
         true, json::object(), "", "", false, 200},
        {"a success with an answer", [&] { fake.queue(route, FakeBackend::json_reply(201, {{"a", 1}})); }, base, true,
         json{{"a", 1}}, "", "", false, 201},
        {"the server's own error",
         [&] { fake.queue(route, FakeBackend::json_reply(401, FakeBackend::error_body("not_signed_in", "Sign in again."))); },
         base, false, json(), "not_signed_in", "Sign in again.", false, 401},
        {"a 401 with no body", [&] { fake.queue(route, FakeBackend::raw_reply(401, "", "application/json")); }, base,
         false, json(), "http_401", "Unauthorized", false, 401},
        {"an HTML error page", [&] { fake.queue(route, FakeBackend::raw_reply(502, "<html><b>Bad gateway</b></html>")); },
         base, false, json(), "http_502", "Bad Gateway", false, 502},
        {"an error whose error is not an object",
         [&] { fake.queue(route, FakeBackend::json_reply(404, {{"error", "nope"}})); }, base, false, json(), "http_404",
         "Not Found", false, 404},
        {"an error object without a code",
         [&] { fake.queue(route, FakeBackend::json_reply(404, {{"error", {{"message", "Gone away."}}}})); }, base, false,
         json(), "http_404", "Gone away.", false, 404},
        {"a success that is not JSON", [&] { fake.queue(route, FakeBackend::raw_reply(200, "<html>hi</html>")); }, base,
         false, json(), "unexpected", "Unexpected error: ", true, 0},
        {"a port nobody listens on", [] {}, closed, false, json(), "network", "Couldn't reach the Orvane server: ",
         true, 0},
        {"a server that never answers", [&] { fake.queue(route, silent); }, base, false, json(), "unexpected",
         "Unexpected error: ", true, 0},
        {"plain http to another machine", [] {}, "http://backend.example", false, json(), auth::INSECURE_BACKEND, "",
         true, 0},
    };
    ShortTimeout quick(1500);
    for (const auto& c : cases) {
        c.script();
        const auth::AuthResult r = auth::get_me(c.base, "tok");
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.error_code, c.code) << c.name;
        EXPECT_EQ(r.http_status, c.status) << c.name;
        if (c.ok) {
            EXPECT_EQ(r.data, c.data) << c.name;
        } else {
            EXPECT_TRUE(r.data.is_null()) << c.name;
        }
        if (c.prefix) {
            EXPECT_EQ(r.error_message.rfind(c.message, 0), 0u) << c.name << ": " << r.error_message;
            EXPECT_GT(r.error_message.size(), c.message.size()) << c.name << ": the reason follows";
        } else {
            EXPECT_EQ(r.error_message, c.message) << c.name;
        }
    }
    // The insecure address sent nothing anywhere; every other case reached the fake once
    // (the closed port could not).
    EXPECT_EQ(fake.count(route), 9);
}

TEST(AuthClient, TheRequestOfEveryRoute) {
    FakeBackend fake;
    test::LogWatch log;
    // Trailing slashes on the base give no double slash before /v1/.
    const std::string base = fake.base_url() + "//";
    const std::string pw = "  pass word\xC3\xA9 ";  // sent byte for byte, blanks and all
    const std::string tok = "sess-secret-1";
    const std::string os = "Linux 6.1.0";
    struct Case {
        const char* name;
        std::function<auth::AuthResult()> call;
        std::string method, path;
        json body;  // null: a GET with no body
        bool session;
        bool os_header;
    };
    const Case cases[] = {
        {"signup", [&] { return auth::signup(base, "  ann@example.test ", pw, os); }, "POST", "/v1/auth/signup",
         json{{"email", "ann@example.test"}, {"password", pw}}, false, true},
        {"signup by link only", [&] { return auth::signup(base, "ann@example.test", "", os); }, "POST",
         "/v1/auth/signup", json{{"email", "ann@example.test"}}, false, true},
        {"signin", [&] { return auth::signin(base, " ann@example.test", pw, os); }, "POST", "/v1/auth/signin",
         json{{"email", "ann@example.test"}, {"password", pw}}, false, true},
        {"signin without an OS value", [&] { return auth::signin(base, "ann@example.test", pw); }, "POST",
         "/v1/auth/signin", json{{"email", "ann@example.test"}, {"password", pw}}, false, false},
        {"signout", [&] { return auth::signout(base, tok); }, "POST", "/v1/auth/signout", json::object(), true, false},
        {"me", [&] { return auth::get_me(base, tok, os); }, "GET", "/v1/auth/me", json(), true, true},
        {"me without a token", [&] { return auth::get_me(base, "", os); }, "GET", "/v1/auth/me", json(), false, true},
        {"magic request", [&] { return auth::request_magic_link(base, " ann@example.test "); }, "POST",
         "/v1/auth/magic-request", json{{"email", "ann@example.test"}}, false, false},
        {"magic consume", [&] { return auth::consume_magic_link(base, "a/b+c=d&e", os); }, "GET",
         "/v1/auth/magic-consume", json(), false, true},
        {"reset request", [&] { return auth::request_password_reset(base, "ann@example.test "); }, "POST",
         "/v1/auth/reset/request", json{{"email", "ann@example.test"}}, false, false},
        {"reset confirm", [&] { return auth::confirm_password_reset(base, "rt-1", pw); }, "POST",
         "/v1/auth/reset/confirm", json{{"token", "rt-1"}, {"new_password", pw}}, false, false},
        {"verification request", [&] { return auth::request_email_verification(base, " ann@example.test"); }, "POST",
         "/v1/auth/verify-email/request", json{{"email", "ann@example.test"}}, false, false},
        {"export", [&] { return auth::export_account(base, tok); }, "GET", "/v1/auth/export", json(), true, false},
        {"heard from", [&] { return auth::heard_from(base, tok, " friend ", "  "); }, "POST", "/v1/auth/heard-from",
         json{{"source", "friend"}}, true, false},
        {"heard from with a long detail", [&] { return auth::heard_from(base, tok, "other", std::string(250, 'd')); },
         "POST", "/v1/auth/heard-from", json{{"source", "other"}, {"detail", std::string(200, 'd')}}, true, false},
        {"delete", [&] { return auth::delete_account(base, tok); }, "POST", "/v1/auth/account/delete",
         json{{"confirm", true}}, true, false},
    };
    for (const auto& c : cases) {
        const std::size_t before = fake.total();
        c.call();
        const auto got = fake.requests();
        ASSERT_EQ(got.size(), before + 1) << c.name;
        const auto& r = got.back();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.path, c.path) << c.name;
        EXPECT_EQ(r.header("user-agent"), "Orvane/1") << c.name;
        if (c.body.is_null()) {
            EXPECT_TRUE(r.body.empty()) << c.name;
            EXPECT_FALSE(r.has_header("content-type")) << c.name;
        } else {
            EXPECT_EQ(r.json_body(), c.body) << c.name;
            EXPECT_EQ(r.header("content-type"), "application/json") << c.name;
        }
        EXPECT_EQ(r.has_header("x-session-token"), c.session) << c.name;
        if (c.session) {
            EXPECT_EQ(r.header("x-session-token"), tok) << c.name;
        }
        EXPECT_EQ(r.has_header("x-orvane-os"), c.os_header) << c.name;
        if (c.os_header) {
            EXPECT_EQ(r.header("x-orvane-os"), os) << c.name;
        }
    }
    const auto consumed = fake.requests("GET /v1/auth/magic-consume");
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(consumed[0].raw_query, "token=a%2Fb%2Bc%3Dd%26e");
    EXPECT_EQ(consumed[0].query.at("token"), "a/b+c=d&e");
    // No password, token or address in the log.
    for (const std::string& secret : {std::string("pass word"), tok, std::string("ann@example.test")})
        EXPECT_EQ(log.line_with(secret), "") << secret;
}

// The whole account round against the stand-in's own model of the service.
TEST(AuthClient, AnAccountFromSignUpToDeletion) {
    FakeBackend fake;
    const std::string base = fake.base_url();
    EXPECT_TRUE(auth::signup(base, "bo@example.test", "long enough").ok);
    EXPECT_EQ(auth::signup(base, "bo@example.test", "long enough").error_code, "email_taken");
    auth::AuthResult in = auth::signin(base, "bo@example.test", "long enough", "clear");
    ASSERT_TRUE(in.ok);
    const std::string token = in.data.value("session_token", "");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(in.data["user"]["email"], "bo@example.test");
    EXPECT_EQ(auth::signin(base, "bo@example.test", "wrong one").error_code, "bad_credentials");

    EXPECT_TRUE(auth::get_me(base, token).ok);
    const auth::AuthResult stranger = auth::get_me(base, "not-a-session");
    EXPECT_EQ(stranger.error_code, "not_signed_in");
    EXPECT_EQ(stranger.http_status, 401);

    // An e-mailed sign-in link; its token holds characters a query must encode.
    EXPECT_TRUE(auth::request_magic_link(base, "bo@example.test").ok);
    EXPECT_TRUE(auth::request_magic_link(base, "nobody@example.test").ok);  // tells nothing
    const auth::AuthResult linked = auth::consume_magic_link(base, fake.magic_token_of("bo@example.test"));
    EXPECT_TRUE(linked.ok);
    EXPECT_FALSE(linked.data.value("session_token", "").empty());

    // A reset, then the new password signs in.
    EXPECT_TRUE(auth::request_password_reset(base, "bo@example.test").ok);
    EXPECT_TRUE(auth::confirm_password_reset(base, fake.reset_token_of("bo@example.test"), "brand new pw").ok);
    EXPECT_TRUE(auth::signin(base, "bo@example.test", "brand new pw").ok);

    fake.set_requires_verification("bo@example.test", true);
    const auth::AuthResult unverified = auth::signin(base, "bo@example.test", "brand new pw");
    EXPECT_TRUE(unverified.ok);
    EXPECT_EQ(unverified.data.value("requires_verification", false), true);
    EXPECT_FALSE(unverified.data.contains("session_token"));

    const auth::AuthResult exported = auth::export_account(base, token);
    ASSERT_TRUE(exported.ok);
    EXPECT_EQ(exported.data["account"]["email"], "bo@example.test");
    EXPECT_TRUE(auth::heard_from(base, token, "friend").ok);
    EXPECT_EQ(auth::heard_from(base, token, "myspace").error_code, "bad_source");

    EXPECT_TRUE(auth::signout(base, token).ok);
    EXPECT_FALSE(fake.session_valid(token));
    const std::string again = fake.session_for("bo@example.test");
    EXPECT_TRUE(auth::delete_account(base, again).ok);
    EXPECT_FALSE(fake.has_account("bo@example.test"));
    EXPECT_EQ(auth::get_me(base, again).error_code, "not_signed_in");
}

TEST(BackendAddress, OneBaseForEveryClient) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const std::string hosted = auth::backend_base_url(config);
    EXPECT_EQ(hosted.rfind("https://", 0), 0u);
    EXPECT_NE(hosted.back(), '/');
    struct Case {
        const char* stored;
        std::string want;
    };
    const Case cases[] = {
        {"  http://127.0.0.1:9000///  ", "http://127.0.0.1:9000"},
        {"https://staging.example/", "https://staging.example"},
        // An override no client may use reads as none: plain http away
        // from this computer, a user part, another scheme, no host.
        {"http://staging.example", hosted},
        {"http://127.0.0.2:9000", hosted},
        {"https://me:pw@staging.example", hosted},
        {"https://me@staging.example", hosted},
        {"ftp://staging.example", hosted},
        {"staging.example", hosted},
        {"https://", hosted},
        {"http://localhost:8000", "http://localhost:8000"},
        {"http://[::1]:8000/", "http://[::1]:8000"},
        {"   ", hosted},
        {"", hosted},
    };
    for (const auto& c : cases) {
        config.set({"zuveve_backend_url"}, c.stored);
        EXPECT_EQ(auth::backend_base_url(config), c.want) << c.stored;
    }
    // An install that points the hosted address elsewhere moves every client.
    config.set({"hosted_backend_url"}, "https://own.example/ ");
    EXPECT_EQ(auth::backend_base_url(config), "https://own.example");
    config.set({"zuveve_backend_url"}, "https://dev.example");
    EXPECT_EQ(auth::backend_base_url(config), "https://dev.example");
}

TEST(OsShare, TheStringOfEachPlatform) {
    struct Case {
        const char* name;
        std::string release;
        int build;
        int major;
        std::string want;
    };
    const Case cases[] = {
        {"Windows", "10", 26100, 10, "Windows 11 (build 26100)"},
        {"Windows", "10", 22000, 10, "Windows 11 (build 22000)"},
        {"Windows", "10", 19045, 10, "Windows 10 (build 19045)"},
        {"Windows", "8.1", 9600, 6, "Windows 8.1 (build 9600)"},
        {"Windows", "", 9600, 6, "Windows 6 (build 9600)"},
        {"Windows", " 10 ", 0, 0, "Windows 10"},
        {"Linux", "6.1.0-18-amd64", 0, 0, "Linux 6.1.0-18-amd64"},
        {"  ", "", 0, 0, "Unknown"},
        {"Linux", std::string(80, 'r'), 0, 0, "Linux " + std::string(54, 'r')},
        {"Linux", "6.1\r\nx-evil: 1", 0, 0, "Linux 6.1x-evil: 1"},
    };
    for (const auto& c : cases) {
        const std::string got = os_share::describe(c.name, c.release, c.build, c.major);
        EXPECT_EQ(got, c.want) << c.name << " " << c.release << " " << c.build;
        EXPECT_LE(got.size(), static_cast<std::size_t>(os_share::MAX_LEN));
    }
}

TEST(OsShare, TheHeaderFollowsTheSwitch) {
    os::fake::ScopedOsVersion version({"Windows", "10", 26100, 10});
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_FALSE(os_share::is_enabled(config));
    EXPECT_EQ(os_share::header_value(config), "clear");
    config.set({"settings", "share_os_opt_in"}, true);
    EXPECT_EQ(os_share::header_value(config), "Windows 11 (build 26100)");
    EXPECT_EQ(os_share::headers(config), (std::map<std::string, std::string>{{"x-orvane-os", "Windows 11 (build 26100)"}}));
    config.set({"settings", "share_os_opt_in"}, nullptr);
    EXPECT_EQ(os_share::header_value(config), "clear");
}

TEST(OsShare, PushNowSendsOnlyWithASession) {
    os::fake::ScopedFakePlatform fp;  // the session's credential store
    os::fake::ScopedOsVersion version({"Linux", "6.1.0-test", 0, 0});
    FakeBackend fake;
    fake.add_account("cy@example.test", "long enough");
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    config.set({"zuveve_backend_url"}, fake.base_url() + "/");
    config.set({"settings", "share_os_opt_in"}, true);

    const auto push = [&] {
        std::atomic<bool> done{false};
        std::string thread_name;
        os_share::push_now(config, [&] {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            thread_name = name;
            done = true;
        });
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(done.load());
        return thread_name;
    };

    EXPECT_EQ(push(), "os-share");
    EXPECT_EQ(fake.total(), 0u) << "signed out: nothing is sent";

    ASSERT_TRUE(save_session(config, "cy@example.test", fake.session_for("cy@example.test")));
    EXPECT_EQ(push(), "os-share");
    const auto got = fake.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].route(), "GET /v1/auth/me");
    EXPECT_EQ(got[0].header("x-orvane-os"), "Linux 6.1.0-test");
    EXPECT_EQ(fake.os_of("cy@example.test"), std::optional<std::string>("Linux 6.1.0-test"));

    // Switched off: the push tells the service to forget.
    config.set({"settings", "share_os_opt_in"}, false);
    push();
    EXPECT_EQ(fake.requests().back().header("x-orvane-os"), "clear");
    EXPECT_EQ(fake.os_of("cy@example.test"), std::nullopt);
    clear_session(config);
}

}  // namespace
}  // namespace orvane
