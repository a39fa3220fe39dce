// The updater against the fake backend's static manifest: the version
// comparison, the cooldown, the three answers, the failures and their
// stamp, one fetch at a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/update_settings.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "gui/preferences/update/updater.h"

namespace orvane::gui::update {
namespace {

constexpr double T = 1'800'000'000.0;

TEST(IsNewer, ComparesNumberByNumber) {
    struct Case {
        const char *remote, *local;
        bool newer;
    };
    const Case cases[] = {
        {"0.5.2", "0.5.1.3", true},     {"0.5.1", "0.5.1.3", false},   {"1.2.0", "1.2", true},
        {"0.6-beta", "0.5.1.3", false}, {"0.5.1.3", "0.5.1.3", false}, {"0.5.1.10", "0.5.1.9", true},
        {"0.5.x.4", "0.5.0.3", true},   {"", "0.0.0", false},          {" 1 . 0 ", "0.9", true},
        {"0.5.1.3", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_newer(c.remote, c.local), c.newer) << c.remote << " over " << c.local;
    EXPECT_EQ(read_version("0.6-beta"), (std::vector<long long>{0, 0}));
    EXPECT_EQ(read_version(""), (std::vector<long long>{0, 0, 0}));
}

class UpdaterTest : public ::testing::Test {
protected:
    std::string manifest_url() const { return backend_.base_url() + test::FakeBackend::MANIFEST_PATH; }
    std::unique_ptr<Updater> make(const std::string& version = "0.5.1.3") {
        return std::make_unique<Updater>(&config_, version, nullptr, manifest_url());
    }
    double stamp() const { return settings::last_update_check_ts.get(config_); }

    ManualClock clock_{T};
    ScopedClock scoped_{clock_};
    test::FakeBackend backend_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
};

TEST_F(UpdaterTest, TheThreeAnswers) {
    struct Case {
        json manifest;
        const char* answer;
    };
    const Case cases[] = {
        {json{{"version", "0.5.2"}, {"notes", "Faster."}, {"url", "https://orvane.app/Orvane-0.5.2.exe"}, {"extra", 1}},
         "newer"},
        {json{{"version", "0.5.1.3"}}, "none"},
        {json{{"version", "0.5.1"}}, "none"},
        {json{{"notes", "no version"}}, "failed"},
        {json{{"version", 5}}, "failed"},
        {json{{"version", "   "}}, "failed"},
        {json::array({"0.9"}), "failed"},
    };
    for (const auto& c : cases) {
        backend_.set_manifest(c.manifest);
        settings::last_update_check_ts.set(config_, 0.0);
        auto u = make();
        QSignalSpy newer(u.get(), &Updater::update_available), none(u.get(), &Updater::no_update),
            failed(u.get(), &Updater::check_failed);
        u->check_async();
        EXPECT_TRUE(u->checking());
        QElapsedTimer t;
        t.start();
        while (newer.count() + none.count() + failed.count() == 0 && t.elapsed() < 3000)
            orvane::test::run_events_once();
        EXPECT_EQ(newer.count() + none.count() + failed.count(), 1) << c.manifest.dump();
        EXPECT_FALSE(u->checking());
        const std::string want = c.answer;
        if (want == "newer") {
            ASSERT_EQ(newer.count(), 1);
            EXPECT_EQ(newer.at(0).at(0).value<json>(), c.manifest);  // carried whole
        } else if (want == "none") {
            EXPECT_EQ(none.count(), 1) << c.manifest.dump();
        } else {
            ASSERT_EQ(failed.count(), 1) << c.manifest.dump();
            EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Update manifest is missing a version."));
        }
        // A fetch that worked stamps, whatever the manifest said.
        EXPECT_EQ(stamp(), T) << c.manifest.dump();
    }
    const auto got = backend_.requests("GET /latest.json");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].header("user-agent"), "Orvane/0.5.1.3");
}

TEST_F(UpdaterTest, TheCooldownHoldsBackAQuietCheckButNotAForcedOne) {
    backend_.set_manifest(json{{"version", "0.5.1.3"}});
    settings::last_update_check_ts.set(config_, T - 2 * 3600);
    auto u = make();
    QSignalSpy none(u.get(), &Updater::no_update);
    u->check_async();
    EXPECT_FALSE(u->checking());
    EXPECT_FALSE(none.wait(300));
    EXPECT_EQ(backend_.count("GET /latest.json"), 0);
    u->check_async(true);
    ASSERT_TRUE(none.wait(3000));
    EXPECT_EQ(backend_.count("GET /latest.json"), 1);
    EXPECT_EQ(stamp(), T);
    EXPECT_TRUE(Updater::cooldown_over(config_, T + 21600));
    EXPECT_FALSE(Updater::cooldown_over(config_, T + 21599));
}

TEST_F(UpdaterTest, TwoCallsInARowMakeOneFetch) {
    backend_.set_manifest(json{{"version", "0.5.1.3"}});
    test::FakeBackend::Reply held = test::FakeBackend::json_reply(200, json{{"version", "0.5.1.3"}});
    held.hold = true;
    backend_.queue("GET /latest.json", held);
    auto u = make();
    QSignalSpy none(u.get(), &Updater::no_update);
    u->check_async(true);
    u->check_async(true);
    u->check_async();
    ASSERT_TRUE(backend_.wait_held("GET /latest.json"));
    backend_.release();
    ASSERT_TRUE(none.wait(3000));
    EXPECT_FALSE(none.wait(300));
    EXPECT_EQ(backend_.count("GET /latest.json"), 1);
}

// The window closing while a fetch waits on the server: the updater goes at
// once, and nothing is stamped or answered afterwards.
TEST_F(UpdaterTest, AnUpdaterGoingAwayEndsItsFetch) {
    test::FakeBackend::Reply held = test::FakeBackend::json_reply(200, json{{"version", "9.9"}});
    held.hold = true;
    backend_.queue("GET /latest.json", held);
    auto u = make();
    u->check_async(true);
    ASSERT_TRUE(backend_.wait_held("GET /latest.json"));
    QElapsedTimer t;
    t.start();
    u.reset();
    EXPECT_LT(t.elapsed(), 2000);
    backend_.release();
    orvane::test::run_events_once();
    EXPECT_EQ(stamp(), 0.0);
}

// Every failure is told in words, never in the transfer layer's text (a
// host name, a library's error), and none stamps the check.
TEST_F(UpdaterTest, FailuresToReachTheServerAreToldInWordsAndLeaveTheStamp) {
    settings::last_update_check_ts.set(config_, 5.0);
    struct Case {
        test::FakeBackend::Reply reply;
        const char* reason;
    };
    test::FakeBackend::Reply slow = test::FakeBackend::json_reply(200, json{{"version", "9.9"}});
    slow.delay_ms = 7000;
    test::FakeBackend::Reply moved = test::FakeBackend::raw_reply(302, "");
    // A redirect is never followed.
    moved.headers = {{"Location", "http://127.0.0.1:1/latest.json"}};
    const Case cases[] = {
        {test::FakeBackend::raw_reply(200, "<html>not json</html>"), UNREADABLE},
        {test::FakeBackend::json_reply(503, json::object()), SERVER_ERROR},
        {moved, SERVER_ERROR},
        {slow, NO_CONNECTION},
    };
    for (const auto& c : cases) {
        backend_.queue("GET /latest.json", c.reply);
        auto u = make();
        QSignalSpy failed(u.get(), &Updater::check_failed);
        u->check_async(true);
        ASSERT_TRUE(failed.wait(8000)) << c.reason;
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(c.reason));
        EXPECT_EQ(stamp(), 5.0) << c.reason;
    }
    // Nobody listening.
    {
        Updater refused(&config_, "0.5.1.3", nullptr,
                        "http://127.0.0.1:" + std::to_string(test::FakeBackend::closed_port()) + "/latest.json");
        QSignalSpy failed(&refused, &Updater::check_failed);
        refused.check_async(true);
        ASSERT_TRUE(failed.wait(8000));
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(NO_CONNECTION));
        EXPECT_EQ(stamp(), 5.0);
    }
}

}  // namespace
}  // namespace orvane::gui::update
