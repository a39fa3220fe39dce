// The bound on a wait at the way out: a step that ends in time leaves the
// process alone; one that overruns makes it leave with the loop's code,
// without waiting for the step, and only after the final save of every
// store.  The leaving itself runs in a child process.  The quit clock caps
// every wait of one quit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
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

TEST(ShutdownBound, TheRealLeaveSavesThenEndsTheProcessWithTheLoopsCodeWhileAThreadIsStillStuck) {
    orvane::test::TempDir logs;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        orvane::log::init(logs.path());  // the overrun's line goes here, not to the real log
        // The final save stands for every store's flush: it must be on disk
        // when the process is gone.
        orvane::set_final_save([path = logs.file("saved")] { std::ofstream(path) << "flushed"; });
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
    std::ifstream saved(logs.file("saved"));
    const std::string kept((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "flushed");
}

// A save stuck on a store's lock does not hold the way out past its bound.
TEST(ShutdownBound, AFinalSaveThatHangsIsLeftAtItsBound) {
    // Shared with the stuck save, which is left running past its bound and
    // may still look at it after this test has returned.
    struct Stuck {
        std::atomic<bool> release{false};
        std::atomic<bool> ended{false};
    };
    auto stuck = std::make_shared<Stuck>();
    orvane::set_final_save([stuck] {
        while (!stuck->release) std::this_thread::sleep_for(1ms);
        stuck->ended = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(orvane::run_final_save(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    stuck->release = true;
    for (int i = 0; i < 5000 && !stuck->ended; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(stuck->ended) << "the stuck save ends once let go";
    orvane::set_final_save([] {});
    EXPECT_TRUE(orvane::run_final_save(5s));
    orvane::set_final_save(nullptr);
    EXPECT_TRUE(orvane::run_final_save(0ms)) << "nothing to save is done at once";
}

TEST(ShutdownBound, TheQuitClockCapsEveryWaitOfOneQuit) {
    orvane::reset_quit_clock_for_tests();
    EXPECT_EQ(orvane::quit_time_left(8000ms), 8000ms) << "no quit yet: the wait's own cap";
    orvane::start_quit_clock(300ms);
    EXPECT_LE(orvane::quit_time_left(8000ms), 300ms);
    EXPECT_EQ(orvane::quit_time_left(50ms), 50ms) << "a shorter cap stays";
    orvane::start_quit_clock(60s);  // a second start changes nothing
    std::this_thread::sleep_for(350ms);
    EXPECT_EQ(orvane::quit_time_left(8000ms), 0ms);
    orvane::reset_quit_clock_for_tests();
}

}  // namespace
