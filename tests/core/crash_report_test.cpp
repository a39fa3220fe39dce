#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "core/crash_report.h"
#include "core/log.h"
#include "fakes/test_util.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// A crash-report service on 127.0.0.1 that keeps what it is sent.
class FakeReceiver {
public:
    struct Request {
        std::string path, auth, content_type, body;
    };

    FakeReceiver() {
        server_.Post(R"(/api/(\d+)/envelope/)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mu_);
                got_.push_back({req.path, req.get_header_value("X-Sentry-Auth"),
                                req.get_header_value("Content-Type"), req.body});
            }
            cv_.notify_all();
            res.set_content(R"({"id":"x"})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeReceiver() {
        server_.stop();
        thread_.join();
    }
    std::string dsn(const std::string& key = "key") const {
        return "http://" + key + "@127.0.0.1:" + std::to_string(port_) + "/42";
    }
    std::vector<Request> wait_for(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, limit, [&] { return got_.size() >= n; });
        return got_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Request> got_;
};

struct Envelope {
    json header, item, event;
};

Envelope parse_envelope(const std::string& body) {
    Envelope e;
    const auto a = body.find('\n');
    const auto b = body.find('\n', a + 1);
    e.header = json::parse(body.substr(0, a));
    e.item = json::parse(body.substr(a + 1, b - a - 1));
    const std::string payload = body.substr(b + 1);
    e.event = json::parse(payload);
    EXPECT_EQ(e.item.value("length", 0u) + 1, payload.size());  // the payload line ends with "\n"
    return e;
}

bool has_key_anywhere(const json& v, const std::string& key) {
    if (v.is_object() && v.contains(key)) return true;
    if (v.is_structured()) {
        for (const auto& c : v) {
            if (has_key_anywhere(c, key)) return true;
        }
    }
    return false;
}

struct CrashLogLines {
    CrashLogLines() {
        id = log::add_sink([this](log::Level, const std::string& m) {
            std::lock_guard lock(mu);
            lines.push_back(m);
        });
    }
    ~CrashLogLines() { log::remove_sink(id); }
    std::vector<std::string> all() {
        std::lock_guard lock(mu);
        return lines;
    }
    int id;
    std::mutex mu;
    std::vector<std::string> lines;
};

class CrashReportTest : public ::testing::Test {
protected:
    void TearDown() override { crash::reset_for_tests(); }
    FakeReceiver receiver;
    const std::string home = std::getenv("HOME");
};

}  // namespace

TEST_F(CrashReportTest, SendsAScrubbedEnvelopeToTheDsn) {
    test::ScopedEnv dsn(crash::kDsnVariable, receiver.dsn("pubkey"));
    CrashLogLines logged;
    ASSERT_TRUE(crash::init_sentry("1.2.3"));
    EXPECT_TRUE(crash::init_sentry("other"));  // already active
    EXPECT_EQ(logged.all(), std::vector<std::string>{"Sentry initialized (release=1.2.3)"});

    json event = crash::make_event(
        "std::runtime_error: login refused for api_key=sk-live-123 with \"password\": \"hunter 2\" in " + home +
            "/notes.txt",
        "  #0 " + home + "/bin/Orvane(+0x1a) [0x55]\n  #1 /usr/lib/libc.so.6(+0x2) [0x66]\n", "Worker", false);
    event["breadcrumbs"] = json::array({{{"message", "clicked"}}});
    // Secrets that cannot turn up by chance in the envelope's random hex ids.
    event["exception"]["values"][0]["stacktrace"]["frames"][0]["vars"] = {{"token", "tok-qwz"}};
    event["extra"]["Session_TOKEN"] = "tok-qwz";
    event["extra"]["db_password_hash"] = "xyz";
    event["extra"]["count"] = 3;
    event["extra"]["folder"] = home + "/data";
    ASSERT_TRUE(crash::capture_event(event));
    ASSERT_TRUE(crash::flush(10));

    const auto got = receiver.wait_for(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/api/42/envelope/");
    EXPECT_EQ(got[0].content_type, "application/x-sentry-envelope");
    EXPECT_NE(got[0].auth.find("Sentry sentry_version=7"), std::string::npos) << got[0].auth;
    EXPECT_NE(got[0].auth.find("sentry_key=pubkey"), std::string::npos) << got[0].auth;
    EXPECT_EQ(got[0].body.find(home), std::string::npos);
    for (const char* secret : {"sk-live-123", "hunter 2", "tok-qwz", "xyz"}) {
        EXPECT_EQ(got[0].body.find(secret), std::string::npos) << secret;
    }

    const Envelope env = parse_envelope(got[0].body);
    EXPECT_EQ(env.header["event_id"], event["event_id"]);
    EXPECT_EQ(env.header["dsn"], receiver.dsn("pubkey"));
    EXPECT_EQ(env.item["type"], "event");
    const json& ev = env.event;
    EXPECT_EQ(ev["release"], "1.2.3");
    EXPECT_EQ(ev["level"], "error");
    EXPECT_FALSE(ev.contains("breadcrumbs"));
    EXPECT_FALSE(has_key_anywhere(ev, "vars"));
    for (const char* personal : {"user", "request", "server_name", "contexts"}) EXPECT_FALSE(ev.contains(personal));
    EXPECT_EQ(ev["extra"]["Session_TOKEN"], "<redacted>");
    EXPECT_EQ(ev["extra"]["db_password_hash"], "<redacted>");
    EXPECT_EQ(ev["extra"]["count"], 3);
    EXPECT_EQ(ev["extra"]["folder"], "~/data");
    EXPECT_EQ(ev["extra"]["thread"], "Worker");
    const json& exc = ev["exception"]["values"][0];
    EXPECT_EQ(exc["type"], "std::runtime_error");
    EXPECT_EQ(exc["value"],
              "login refused for api_key=<redacted> with \"password\": \"<redacted>\" in ~/notes.txt");
    const json& frames = exc["stacktrace"]["frames"];
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]["function"], "#0 ~/bin/Orvane(+0x1a) [0x55]");  // innermost last
}

TEST_F(CrashReportTest, AnEventThatCannotBeScrubbedIsDropped) {
    test::ScopedEnv dsn(crash::kDsnVariable, receiver.dsn());
    ASSERT_TRUE(crash::init_sentry("1.0"));
    CrashLogLines logged;
    const json bad_events[] = {
        json{{"extra", "password=hunter2"}},
        json{{"exception", {{"values", "not a list"}}}},
        json{{"exception", {{"values", {{{"stacktrace", {{"frames", {"a frame as text"}}}}}}}}}},
        json::array({"not an event"}),
    };
    for (const json& bad : bad_events) {
        json copy = bad;
        EXPECT_FALSE(crash::scrub_event(copy)) << bad.dump();
        EXPECT_FALSE(crash::capture_event(bad)) << bad.dump();
    }
    ASSERT_TRUE(crash::capture_event(crash::make_event("E: fine", "", "x", false)));
    crash::flush(10);
    const auto got = receiver.wait_for(2, std::chrono::milliseconds(500));
    ASSERT_EQ(got.size(), 1u);  // only the good one
    EXPECT_NE(got[0].body.find("fine"), std::string::npos);
    EXPECT_EQ(logged.all().size(), 4u);
}

TEST_F(CrashReportTest, TheAddressDecidesWhetherReportingStarts) {
    CrashLogLines logged;
    {
        test::ScopedEnv dsn(crash::kDsnVariable, "");
        EXPECT_FALSE(crash::init_sentry("1.0"));
    }
    {
        test::ScopedEnv dsn(crash::kDsnVariable, "not a dsn with a secret-key@");
        EXPECT_FALSE(crash::init_sentry("1.0"));
    }
    EXPECT_FALSE(crash::reporting_active());
    EXPECT_FALSE(crash::capture_event(crash::make_event("E: x", "", "x", false)));
    crash::report_uncaught("Worker", "E: not sent", "  #0 somewhere\n");
    crash::flush(10);
    EXPECT_TRUE(receiver.wait_for(1, std::chrono::milliseconds(300)).empty());
    for (const auto& line : logged.all()) EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
    {
        // Without the variable the built-in address (a build setting) decides.
        test::ScopedEnv dsn(crash::kDsnVariable, std::nullopt);
        EXPECT_EQ(crash::init_sentry("1.0"), crash::parse_dsn(crash::builtin_dsn()).has_value());
    }
}

TEST(CrashReportDsn, ParsesKeyHostPathAndProject) {
    const auto d = crash::parse_dsn("https://abc123@o1.ingest.example.io/sub/path/4507");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->envelope_url(), "https://o1.ingest.example.io/sub/path/api/4507/envelope/");
    EXPECT_EQ(d->auth_header("orvane/1.0"), "Sentry sentry_version=7, sentry_client=orvane/1.0, sentry_key=abc123");
    const auto p = crash::parse_dsn("http://k:legacy@127.0.0.1:9000/42");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->envelope_url(), "http://127.0.0.1:9000/api/42/envelope/");
    for (const char* bad : {"", "127.0.0.1/42", "http://127.0.0.1:9000/42", "ftp://k@h/1", "http://k@h/"}) {
        EXPECT_FALSE(crash::parse_dsn(bad)) << bad;
    }
}

TEST(CrashReportScrub, RedactsSecretValuesInFreeText) {
    const std::pair<std::string, std::string> cases[] = {
        {"x api_key=abc123&y=2", "x api_key=<redacted>&y=2"},
        {R"({"Auth_Token": "a b\"c", "n": 1})", R"({"Auth_Token": "<redacted>", "n": 1})"},
        {"DB_PASSWORD: hunter2, next", "DB_PASSWORD: <redacted>, next"},
        {"client_secret='x y' ok", "client_secret='<redacted>' ok"},
        {"token expired after 3 tries", "token expired after 3 tries"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(crash::scrub_text(in), want) << in;
    // Long texts must not exhaust the stack.
    const std::string long_value = "password=\"" + std::string(500000, 'a') + "\"";
    EXPECT_EQ(crash::scrub_text(long_value), "password=\"<redacted>\"");
}

TEST_F(CrashReportTest, UncaughtFailuresAreLoggedSentAndShownOnlyOnTheMainThread) {
    test::ScopedEnv dsn(crash::kDsnVariable, receiver.dsn());
    ASSERT_TRUE(crash::init_sentry("2.0"));
    CrashLogLines logged;
    std::vector<std::string> shown;
    crash::set_gui_failure_presenter([&](const std::string& tb) {
        shown.push_back(tb);
        throw std::runtime_error("the dialog failed too");  // swallowed
    });

    std::thread worker([] {
        try {
            throw std::out_of_range("index 7");
        } catch (...) {
            crash::report_current_exception("PinVision");
        }
    });
    worker.join();
    EXPECT_TRUE(shown.empty());

    try {
        throw std::logic_error("bad state");
    } catch (...) {
        crash::report_current_exception();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(shown[0].rfind('\n') + 1), "std::logic_error: bad state");
    EXPECT_EQ(shown[0].rfind("Stack (most recent call first):\n", 0), 0u);

    const auto lines = logged.all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Uncaught exception in thread PinVision:\n", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("std::out_of_range: index 7"), std::string::npos);
    EXPECT_EQ(lines[1], "Uncaught exception:\n" + shown[0]);

    crash::flush(10);
    const auto got = receiver.wait_for(2);
    ASSERT_EQ(got.size(), 2u);
    std::set<std::string> threads;
    for (const auto& r : got) threads.insert(parse_envelope(r.body).event["extra"]["thread"]);
    EXPECT_EQ(threads, (std::set<std::string>{"PinVision", "MainThread"}));
}

// ------------------------------------------------------------ crash.log

namespace {

struct ChildRun {
    QProcess::ExitStatus status;
    std::string app_log, crash_log;
};

ChildRun run_child(const std::string& dir, const char* mode) {
    QProcess child;
    child.start(QStringLiteral(ORVANE_CRASH_CHILD), {QString::fromStdString(dir), QString::fromLatin1(mode)});
    EXPECT_TRUE(child.waitForFinished(30000));
    return {child.exitStatus(), test::read_bytes(dir + "/app.log").toStdString(),
            test::read_bytes(dir + "/crash.log").toStdString()};
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace

TEST(CrashLog, AFatalFaultAppendsTheStackToCrashLog) {
    test::TempDir dir;
    test::write_bytes(dir.file("crash.log"), "an earlier crash\n");
    const ChildRun run = run_child(dir.path(), "segv");
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_EQ(run.crash_log.rfind("an earlier crash\n", 0), 0u);  // appended, not replaced
    EXPECT_NE(run.crash_log.find("Fatal error: SIGSEGV"), std::string::npos) << run.crash_log;
    EXPECT_GE(count_of(run.crash_log, "orvane_crash_child"), 2u) << run.crash_log;  // frames of the stack
    EXPECT_NE(run.app_log.find("[INFO] vardenne: child ready"), std::string::npos);
}

TEST(CrashLog, AnUncaughtExceptionInAThreadIsLoggedThenEndsTheProcess) {
    test::TempDir dir;
    const ChildRun run = run_child(dir.path(), "throw-in-thread");
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_NE(run.app_log.find("[ERROR] vardenne: Uncaught exception in thread ?:\nStack (most recent call first):"),
              std::string::npos)
        << run.app_log;
    EXPECT_NE(run.app_log.find("\nstd::runtime_error: boom from worker\n"), std::string::npos) << run.app_log;
    EXPECT_NE(run.crash_log.find("Fatal error: SIGABRT"), std::string::npos) << run.crash_log;
}
