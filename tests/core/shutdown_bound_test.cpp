// The bound on a wait at the way out: a step that ends in time leaves the
// process alone; one that overruns makes it leave with the loop's code,
// without waiting for the step.  The leaving itself runs in a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/shutdown_bound.h"
#include "fakes/test_util.h"

namespace {

using namespace std::chrono_literals;
using orvane::ShutdownBound;

TEST(ShutdownBound, AStepInTimeIsLeftAloneAndAnOverrunLeavesWithTheCode) {
    std::atomic<int> left{0};
    std::string named;
    const auto leave = [&](const std::string& what, int code) {
        named = what;
        left = code;
    };
    {
        ShutdownBound bound("the quick step", 500ms, 3, leave);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(left.load(), 0);

    const auto t0 = std::chrono::steady_clock::now();
    {
        ShutdownBound bound("the stuck step", 100ms, 7, leave);
        while (left.load() == 0 && std::chrono::steady_clock::now() - t0 < 5s) std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(left.load(), 7);
    EXPECT_EQ(named, "the stuck step");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);
}

TEST(ShutdownBound, TheRealLeaveEndsTheProcessWithTheLoopsCodeWhileAThreadIsStillStuck) {
    orvane::test::TempDir logs;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        orvane::log::init(logs.path());  // the overrun's line goes here, not to the real log
        std::thread stuck([] { std::this_thread::sleep_for(60s); });
        ShutdownBound bound("a stuck thread", 100ms, 42);
        stuck.join();  // never returns in time: the bound ends the process
        ::_exit(1);
    }
    int status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    std::ifstream log(logs.file("app.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Shutdown: a stuck thread did not end in time"), std::string::npos) << text;
}

}  // namespace
