#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/enforcer.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

struct FakeKill : ::testing::Test {
    SystemEnforcer make(std::set<std::string> never = {}) {
        SystemEnforcer::Options o;
        o.hosts_path = dir.file("hosts");
        o.backup_path = dir.file("backup");
        o.never_blocked = [never](const ConfigManager&, const std::string& name, bool is_app) {
            return is_app && never.count(name) > 0;
        };
        return SystemEnforcer(config, o);
    }
    void add(std::int64_t pid, const std::string& name, bool same_user = true) {
        fake.fake.processes.add(pid, name, same_user);
    }
    std::set<std::int64_t> killed() const {
        const auto v = fake.fake.processes.terminated();
        return {v.begin(), v.end()};
    }

    os::fake::ScopedFakePlatform fake;
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
};

}  // namespace

TEST_F(FakeKill, PatternClosesTheWholeFamilyExceptSparedOnes) {
    struct Case {
        std::set<std::string> never;
        std::set<std::int64_t> closed;
        int spared;
    };
    const std::vector<Case> cases = {
        {{}, {10, 11, 12}, 0},
        {{"steamservice"}, {10, 11}, 1},
        {{"steam"}, {}, 0},  // the pattern itself is spared: nothing is looked at
    };
    for (const auto& c : cases) {
        os::fake::FakePlatform local;
        os::set_platform(&local.platform);
        local.processes.add(10, "steam.exe");
        local.processes.add(11, "SteamWebHelper.exe");
        local.processes.add(12, "steamservice.exe");
        local.processes.add(13, "notepad.exe");
        const KillResult r = make(c.never).kill_app("  Steam.EXE ");
        os::set_platform(&fake.fake.platform);
        const auto v = local.processes.terminated();
        EXPECT_EQ(std::set<std::int64_t>(v.begin(), v.end()), c.closed);
        EXPECT_EQ(r.closed, static_cast<int>(c.closed.size()));
        EXPECT_EQ(r.spared, c.spared);
        EXPECT_TRUE(local.processes.running(13));
    }
}

TEST_F(FakeKill, ShortOrEmptyPatternsCloseNothing) {
    add(20, "e.exe");
    add(21, "sv.exe");
    add(22, "chrome.exe");
    for (const char* p : {"", ".exe", "e", "sv", " SV.exe ", "  "}) {
        const KillResult r = make().kill_app(p);
        EXPECT_EQ(r.closed + r.refused + r.spared, 0) << p;
    }
    EXPECT_TRUE(killed().empty());
    EXPECT_EQ(make().kill_app("chr").closed, 1);  // three characters is enough
}

TEST_F(FakeKill, NeverClosesOwnOtherUsersOrProtectedProcesses) {
    fake.fake.system.pid = 30;
    add(30, "mytool.exe");          // this very process
    add(31, "Orvane.exe");
    add(32, "OrvaneMCP");
    add(33, "mytool.exe", false);   // another user's
    add(34, "svchost.exe");
    add(35, "sshd");
    add(36, "mytoolhost.exe");      // an ordinary match
    add(37, "mytool-helper");
    fake.fake.processes.set_outcome(37, os::TerminateOutcome::Denied);
    KillResult r = make().kill_app("mytool");
    EXPECT_EQ(killed(), std::set<std::int64_t>{36});
    EXPECT_EQ(r.closed, 1);
    EXPECT_EQ(r.refused, 3);  // itself, the other user's, the denied one

    r = make().kill_app("orvane");
    EXPECT_EQ(r.closed, 0);
    EXPECT_EQ(r.refused, 2);
    r = make().kill_app("host");
    EXPECT_EQ(r.closed, 0);
    EXPECT_TRUE(fake.fake.processes.running(34));
    EXPECT_EQ(make().kill_app("sshd").closed, 0);
}

TEST_F(FakeKill, AProcessThatEndedMeanwhileIsNoFailure) {
    add(40, "game.exe");
    fake.fake.processes.set_outcome(40, os::TerminateOutcome::Gone);
    const KillResult r = make().kill_app("game");
    EXPECT_EQ(r.closed + r.refused, 0);
}

// The real backend, against processes this test starts itself under
// unique names (copies of sleep), and nothing else.
class RealKill : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists("/bin/sleep")) GTEST_SKIP() << "no /bin/sleep";
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
        target = "orvtest_" + tag.toStdString();
        bystander = "orvkeep_" + tag.toStdString();
        for (const auto& name : {target, bystander}) {
            const std::string path = dir.file(name);
            std::filesystem::copy_file("/bin/sleep", path);
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
    }

    void start(QProcess& p, const std::string& name) {
        p.start(QString::fromStdString(dir.file(name)), {"60"});
        if (!p.waitForStarted(5000)) GTEST_SKIP() << "cannot run programs from the temporary folder";
        ASSERT_TRUE(runs_as(p.processId(), name));
    }

    // Waits (up to 5 s) until /proc shows the process under its own name,
    // which it does only once exec has happened.
    static bool runs_as(long long pid, const std::string& name) {
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            if (std::filesystem::read_symlink(exe, ec).filename() == name) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::string target, bystander;
};

TEST_F(RealKill, ClosesOnlyTheMatchingProcessItStarted) {
    QProcess victim, keeper;
    start(victim, target);
    start(keeper, bystander);
    if (HasFatalFailure() || IsSkipped()) return;

    SystemEnforcer e(config, SystemEnforcer::Options{dir.file("hosts"), dir.file("backup"), {}});
    const KillResult r = e.kill_app(target);
    EXPECT_EQ(r.closed, 1);
    EXPECT_EQ(r.refused, 0);
    EXPECT_TRUE(victim.waitForFinished(5000));
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(keeper.state(), QProcess::Running);
    keeper.kill();
    keeper.waitForFinished(5000);
}

TEST_F(RealKill, RefusesAProcessItDidNotStartItself) {
    // The copy is started by a shell that exits at once, so it is no child
    // of this program: without the program's go-ahead it is not closed.
    QProcess shell;
    shell.start("/bin/sh", {"-c", QString::fromStdString("'" + dir.file(target) + "' 60 >/dev/null 2>&1 & echo $!")});
    ASSERT_TRUE(shell.waitForFinished(5000));
    const long long pid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(runs_as(pid, target));

    SystemEnforcer e(config, SystemEnforcer::Options{dir.file("hosts"), dir.file("backup"), {}});
    const KillResult r = e.kill_app(target);
    EXPECT_EQ(r.closed, 0);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);  // still there
    ::kill(static_cast<pid_t>(pid), SIGKILL);           // the test's own process
}
