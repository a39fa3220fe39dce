// A process's start time, the wait for its end and the detached start on
// Linux, over processes this test starts itself (nothing else is signalled).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "oslayer/process_life.h"

namespace {

namespace os = orvane::os;

pid_t start(const char* seconds) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", seconds, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

double wall_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(LinuxProcessLife, StartTimeAndTheWaitForTheEnd) {
    os::ProcessLife& life = os::native_process_life();
    const double before = wall_now();
    const pid_t child = start("30");
    ASSERT_GT(child, 0);
    const auto started = life.start_time(child);
    ASSERT_TRUE(started);
    // The boot time is in whole seconds: the start is known to about one.
    EXPECT_NEAR(*started, before, 2.0);
    EXPECT_NEAR(*life.start_time(::getpid()), *life.start_time(::getpid()), 1e-9) << "stable";

    EXPECT_EQ(life.wait_exit(child, 0.05), os::ProcessWait::TimedOut);
    std::thread killer([child] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(child, SIGTERM);
    });
    EXPECT_EQ(life.wait_exit(child, 60.0), os::ProcessWait::Exited);
    killer.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(life.start_time(child)) << "reaped: no such process";
    EXPECT_EQ(life.wait_exit(child, 1.0), os::ProcessWait::NoSuchProcess);
    EXPECT_EQ(life.wait_exit(0, 1.0), os::ProcessWait::NoSuchProcess);
}

TEST(LinuxProcessLife, TheDetachedStartRunsInItsOwnSessionWithNothingInherited) {
    os::ProcessLife& life = os::native_process_life();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.filePath(QStringLiteral("out.txt")).toStdString();
    // A descriptor of ours that a careless start would hand on.
    const int leaked = ::dup(1);
    ASSERT_GE(leaked, 3);
    const std::string script = "echo \"$(pwd) $(cut -d' ' -f6 /proc/$$/stat) $$ $(ls /proc/$$/fd | wc -l) $1\" > " + out + ".tmp && mv " +
                               out + ".tmp " + out;
    std::string error;
    ASSERT_TRUE(life.start_detached({"/bin/sh", "-c", script, "sh", "--after-restore"}, dir.path().toStdString(),
                                    &error))
        << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(leaked);
    std::ifstream in(out);
    std::string cwd, sid, pid, fds, flag;
    ASSERT_TRUE(in >> cwd >> sid >> pid >> fds >> flag) << "the started program ran";
    EXPECT_EQ(cwd, QDir(dir.path()).canonicalPath().toStdString());
    EXPECT_EQ(sid, pid) << "a session of its own";
    // The shell's three standard streams, plus at most the one ls opens.
    EXPECT_LE(std::stoi(fds), 4);
    EXPECT_EQ(flag, "--after-restore");

    EXPECT_FALSE(life.start_detached({"/nonexistent/program"}, "", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(life.start_detached({}, "", &error));
}

}  // namespace
