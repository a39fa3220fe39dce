// The anonymous usage counts against the fake backend: nothing while the
// switch is off, one POST per event with this install's id while it is on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/telemetry.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

class Telemetry : public ::testing::Test {
protected:
    Telemetry() { settings::zuveve_backend_url.set(config_, backend_.base_url()); }
    // Lets finished ping threads go (they are deleted on this thread).
    ~Telemetry() override { QCoreApplication::processEvents(); }

    test::FakeBackend backend_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
};

TEST_F(Telemetry, OffSendsNothingAndMakesNoId) {
    telemetry::track("app_open", &config_);
    telemetry::track("app_open", nullptr);
    QThread::msleep(300);
    EXPECT_EQ(backend_.count("POST /v1/usage"), 0);
    EXPECT_EQ(settings::usage_install_id.get(config_), "");
}

TEST_F(Telemetry, OnSendsTheEventWithOneIdOfThisInstall) {
    settings::usage_analytics_opt_in.set(config_, true);
    telemetry::track(" App_Open ", &config_);
    ASSERT_TRUE(backend_.wait_for("POST /v1/usage", 1));
    const std::string id = settings::usage_install_id.get(config_);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(QString::fromStdString(id))
            .hasMatch())
        << id;
    auto first = backend_.requests("POST /v1/usage").at(0);
    EXPECT_EQ(first.json_body(), (json{{"install_id", id}, {"events", json::array({"app_open"})}}));
    EXPECT_EQ(first.header("user-agent"), "Orvane/1");
    EXPECT_EQ(first.header("content-type"), "application/json");
    EXPECT_FALSE(first.has_header("authorization"));

    telemetry::track("   ", &config_);  // nothing to count
    telemetry::track("mission_set", &config_);
    ASSERT_TRUE(backend_.wait_for("POST /v1/usage", 2));
    QThread::msleep(200);
    ASSERT_EQ(backend_.count("POST /v1/usage"), 2);
    EXPECT_EQ(backend_.requests("POST /v1/usage").at(1).json_body(),
              (json{{"install_id", id}, {"events", json::array({"mission_set"})}}));
    EXPECT_EQ(settings::usage_install_id.get(config_), id);
}

TEST_F(Telemetry, AServerThatDoesNotAnswerNeverHoldsTheCaller) {
    settings::usage_analytics_opt_in.set(config_, true);
    test::FakeBackend::Reply held;
    held.hold = true;
    backend_.queue("POST /v1/usage", held);
    QElapsedTimer t;
    t.start();
    telemetry::track("companion_chat", &config_);
    EXPECT_LT(t.elapsed(), 1000);
    ASSERT_TRUE(backend_.wait_held("POST /v1/usage"));
    backend_.release();
}

}  // namespace
}  // namespace orvane
