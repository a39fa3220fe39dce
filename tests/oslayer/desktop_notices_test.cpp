// The desktop's notices through org.freedesktop.Notifications, run by
// notices_contract.sh on a private bus: with no service every notice is
// answered "not shown" (the program then shows its own card), with one it
// is shown, its text escaped for a service that reads markup.  The answer
// always comes on another thread, never inside the call.  Skipped when
// the script did not set the bus up.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "oslayer/x11/screen_backend.h"

using orvane::os::DesktopNotice;
using orvane::os::linux_backend::FreedesktopNotices;

namespace {

std::string mode() {
    const char* m = std::getenv("ORVANE_NOTICES_TEST");
    return m ? m : "";
}

struct Answer {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<bool> shown;
    std::thread::id on;

    bool wait(std::chrono::milliseconds ms) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, ms, [this] { return shown.has_value(); });
    }
};

bool ask(FreedesktopNotices& n, const DesktopNotice& notice, Answer& a) {
    n.show(notice, [&a](bool shown) {
        std::lock_guard lock(a.mu);
        a.shown = shown;
        a.on = std::this_thread::get_id();
        a.cv.notify_all();
    });
    return a.wait(std::chrono::seconds(10));
}

}  // namespace

TEST(FreedesktopNotices, AnsweredOnAnotherThreadShownOnlyWithAService) {
    if (mode().empty()) GTEST_SKIP() << "runs under notices_contract.sh";
    FreedesktopNotices notices;
    DesktopNotice n{"Orvane", "Reminder", "Call <Sam> & the clinic", 8000};
    Answer a;
    ASSERT_TRUE(ask(notices, n, a));
    EXPECT_NE(a.on, std::this_thread::get_id());
    EXPECT_EQ(*a.shown, mode() == "present");
    if (mode() != "present") return;
    // The mock's log of calls: the notice as the desktop got it, escaped
    // (the mock reads markup), with its time.
    std::ifstream in(std::getenv("ORVANE_NOTICES_LOG"));
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Notify \"Orvane\" 0 \"\" \"Reminder\" \"Call &lt;Sam&gt; &amp; the clinic\""),
              std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("8000"), std::string::npos);
}
