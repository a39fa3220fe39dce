// One copy per user: the decision over a scripted lock and socket, and the
// running copy's server over a real local socket in a private folder.
#include <QLocalSocket>
#include <QTest>
#include <sys/stat.h>

#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "gui/window/shell/single_instance.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::shell;

namespace {

// The socket side as a table: whether anybody answers each probe, whether
// each listen works; every call recorded.
struct FakeChannel final : InstanceChannel {
    bool facility = true;
    std::vector<bool> answers;  // probe answers in turn; the last repeats
    std::vector<bool> listens = {true};
    int probes = 0, raises = 0, listen_calls = 0;

    bool available() override { return facility; }
    bool probe(int) override {
        const bool a = answers.empty() ? false : answers[std::min<std::size_t>(probes, answers.size() - 1)];
        ++probes;
        return a;
    }
    void send_raise(int, int) override { ++raises; }
    bool listen() override {
        const bool ok = listens[std::min<std::size_t>(listen_calls, listens.size() - 1)];
        ++listen_calls;
        return ok;
    }
};

}  // namespace

TEST(SingleInstance, DecisionTable) {
    struct Case {
        const char* name;
        Takeover takeover;
        int held_for;  // -1: never free
        bool lock_missing;
        std::vector<bool> answers;
        std::vector<bool> listens;
        bool facility;
        InstanceAnswer want;
        int sleeps;       // 100 ms waits
        int raises;
        int listen_calls;
    };
    const Case cases[] = {
        {"free lock: primary", Takeover::None, 0, false, {false}, {true}, true, InstanceAnswer::Primary, 0, 0, 1},
        {"held, by hand: stand down and raise", Takeover::None, -1, false, {true}, {true}, true,
         InstanceAnswer::StandDown, 0, 1, 0},
        {"held, nobody answers: still stands down", Takeover::None, -1, false, {false}, {true}, true,
         InstanceAnswer::StandDown, 0, 1, 0},
        {"elevated, held 5 steps", Takeover::Elevated, 5, false, {false}, {true}, true, InstanceAnswer::Primary, 5,
         0, 1},
        {"elevated, never free: refused", Takeover::Elevated, -1, false, {true}, {true}, true,
         InstanceAnswer::TakeoverRefused, 30, 0, 0},
        {"after restore, never free: refused", Takeover::AfterRestore, -1, false, {true}, {true}, true,
         InstanceAnswer::TakeoverRefused, 300, 0, 0},
        {"after restore, free at step 120", Takeover::AfterRestore, 120, false, {true}, {true}, true,
         InstanceAnswer::Primary, 120, 0, 1},
        {"no lock facility, nobody answers", Takeover::None, 0, true, {false}, {true}, true, InstanceAnswer::Primary,
         0, 0, 1},
        {"no lock facility, a copy answers", Takeover::None, 0, true, {true}, {true}, true,
         InstanceAnswer::StandDown, 0, 1, 0},
        {"no lock facility, takeover, old server stops after 3", Takeover::Elevated, 0, true,
         {true, true, true, true, false}, {true}, true, InstanceAnswer::Primary, 3, 0, 1},
        {"no lock facility, takeover, old server never stops", Takeover::Elevated, 0, true, {true}, {true}, true,
         InstanceAnswer::TakeoverRefused, 30, 0, 0},
        {"no socket facility: no server", Takeover::None, 0, false, {false}, {true}, false, InstanceAnswer::NoServer,
         0, 0, 0},
        {"listen fails once: tried again", Takeover::None, 0, false, {false}, {false, true}, true,
         InstanceAnswer::Primary, 0, 0, 2},
        {"listen fails twice: no server", Takeover::None, 0, false, {false}, {false}, true, InstanceAnswer::NoServer,
         0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os::fake::FakeInstanceGuard guard;
        guard.held_for = c.held_for;
        guard.missing = c.lock_missing;
        FakeChannel channel;
        channel.facility = c.facility;
        channel.answers = c.answers;
        channel.listens = c.listens;
        int sleeps = 0;
        const auto answer = acquire_single_instance(&guard, "/run", "lock", channel, c.takeover, [&](int ms) {
            EXPECT_EQ(ms, kTakeoverStepMs);
            ++sleeps;
        });
        EXPECT_EQ(answer, c.want);
        EXPECT_EQ(sleeps, c.sleeps);
        EXPECT_EQ(channel.raises, c.raises);
        EXPECT_EQ(channel.listen_calls, c.listen_calls);
    }
}

TEST(SingleInstance, TakeoverKnowsItsWait) {
    EXPECT_EQ(takeover_from({"Orvane"}), Takeover::None);
    EXPECT_EQ(takeover_from({"Orvane", "--elevated"}), Takeover::Elevated);
    EXPECT_EQ(takeover_from({"Orvane", "--after-restore"}), Takeover::AfterRestore);
    EXPECT_EQ(takeover_steps(Takeover::Elevated), 30);
    EXPECT_EQ(takeover_steps(Takeover::AfterRestore), 300);
    os::fake::ScopedFakePlatform fake;
    fake.fake.system.user = "";
    EXPECT_EQ(instance_user_name(), "user");
    fake.fake.system.user = "ann/../x";
    EXPECT_EQ(instance_user_name(), "ann_.._x");
}

TEST(SingleInstance, WhatAConnectionCarries) {
    EXPECT_TRUE(is_raise_request(QByteArray()));
    EXPECT_TRUE(is_raise_request("raise"));
    EXPECT_FALSE(is_raise_request("raise\n"));
    EXPECT_FALSE(is_raise_request("Raise"));
    EXPECT_FALSE(is_raise_request("quit"));
    EXPECT_FALSE(is_raise_request("raise", true));
}

namespace {

// A real server in a private temporary folder and clients of this process.
struct LiveServer {
    test::TempDir dir;
    os::fake::FakeInstanceGuard guard;
    std::unique_ptr<InstanceServer> server;
    int raised = 0;
    QString name;

    LiveServer() {
        ::chmod(dir.path().c_str(), 0700);
        name = instance_server_name(dir.path(), "tester");
        LocalSocketChannel channel(name, &guard);
        EXPECT_TRUE(channel.listen());
        server = channel.take_server();
        QObject::connect(server.get(), &InstanceServer::raise_requested, [this] { ++raised; });
    }

    void send(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        if (!bytes.isEmpty()) {
            socket.write(bytes);
            socket.flush();
            socket.waitForBytesWritten(1000);
        }
        socket.disconnectFromServer();
    }
};

}  // namespace

TEST(SingleInstanceServer, RaisesOnlyForRaiseOrNothing) {
    LiveServer live;
    ASSERT_TRUE(live.server);
    live.send("raise");
    QTRY_COMPARE_WITH_TIMEOUT(live.raised, 1, 5000);
    live.send(QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(live.raised, 2, 5000);
    live.send("shutdown now please");
    live.send(QByteArray(100000, 'x'));
    live.send("raise");  // still answers after junk
    QTRY_COMPARE_WITH_TIMEOUT(live.raised, 3, 5000);
    QTest::qWait(100);
    EXPECT_EQ(live.raised, 3);
}

TEST(SingleInstanceServer, RefusesAnotherUser) {
    LiveServer live;
    live.guard.same_user_peers = false;
    test::LogCapture log;
    live.send("raise");
    QTRY_COMPARE_WITH_TIMEOUT(live.server->refused(), 1, 5000);
    EXPECT_EQ(live.raised, 0);
    EXPECT_EQ(log.warnings("another user"), 1);
}

TEST(SingleInstanceServer, ChannelProbesAndRaisesTheRunningCopy) {
    LiveServer live;
    os::fake::FakeInstanceGuard guard;
    LocalSocketChannel second(live.name, &guard);
    EXPECT_TRUE(second.probe(kProbeWaitMs));
    second.send_raise(kProbeWaitMs, kRaiseWriteWaitMs);
    // The probe's connection and the raise each ask for the window.
    QTRY_COMPARE_WITH_TIMEOUT(live.raised, 2, 5000);
    live.server.reset();
    EXPECT_FALSE(second.probe(kProbeWaitMs));
}
