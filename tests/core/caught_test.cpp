#include <gtest/gtest.h>

#include <stdexcept>

#include "core/caught.h"
#include "log_capture.h"

using namespace orvane;

namespace {
void fail_with(const std::string& message, std::string_view what) {
    try {
        throw std::invalid_argument(message);
    } catch (...) {
        log_caught(what);
    }
}
}  // namespace

// The line names what failed and the exception's type, never its message
// (which may quote the person's words); a failure that repeats is logged
// the 1st, 10th and 100th time with its count.
TEST(Caught, LogsTheKindNeverTheMessageAndThinsRepeats) {
    test::LogCapture log;
    fail_with("Dear diary, my secret plan", "caught test step");
    EXPECT_EQ(log.warnings("caught test step failed (std::invalid_argument); going on"), 1);
    EXPECT_FALSE(log.mentions("secret"));

    for (int i = 2; i <= 100; ++i) fail_with("again", "caught test step");
    EXPECT_EQ(log.warnings("caught test step failed"), 3);
    EXPECT_EQ(log.warnings("10 times so far"), 1);
    EXPECT_EQ(log.warnings("100 times so far"), 1);

    fail_with("other", "caught test other step");
    EXPECT_EQ(log.warnings("caught test other step failed"), 1);
}

TEST(Caught, NamesAFailureThatIsNoStandardException) {
    test::LogCapture log;
    try {
        throw 42;
    } catch (...) {
        log_caught("caught test odd step");
    }
    EXPECT_EQ(log.warnings("caught test odd step failed (int)"), 1);
}
