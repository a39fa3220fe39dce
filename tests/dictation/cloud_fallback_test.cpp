#include "dictation/cloud_fallback.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"

namespace orvane::dictation {
namespace {

struct Notice {
    std::string message, accent;
    int ms;
};

class CloudFallbackTest : public ::testing::Test {
protected:
    CloudFallbackTest() : scoped_(clock_) {
        reset_cloud_fallback_state();
        set_speech_engine(nullptr);
        clear_model_cache();
        sink_ = [this](const std::string& m, const std::string& a, int ms) {
            notices_.push_back({m, a, ms});
            return post_ok_;
        };
    }
    ~CloudFallbackTest() override {
        reset_cloud_fallback_state();
    }
    FallbackOutcome fail(const std::string& code = "network", int status = 0, const std::string& msg = "refused") {
        return note_cloud_transcribe_failed(code, status, msg, nullptr, sink_);
    }

    ManualClock clock_{1'765'000'000.0};
    ScopedClock scoped_;
    std::vector<Notice> notices_;
    bool post_ok_ = true;
    NoticeSink sink_;  // what each failure is lent
};

TEST_F(CloudFallbackTest, ClassifiesFailures) {
    struct Case {
        std::string code;
        int status;
        std::string message;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty_audio", 0, "", "empty_audio"},
        {" TOO_LARGE ", 413, "", "too_long"},
        {"signed_out", 401, "", "signed_out"},
        {"rate_limited", 429, "no credits", "daily_cap"},
        {"http_429", 429, "You have no credits remaining", "no_credits"},
        {"x", 429, "Quota exceeded", "no_credits"},
        {"x", 429, "billing problem", "no_credits"},
        {"x", 429, "PAYMENT required", "no_credits"},
        {"x", 429, "slow down", "provider_busy"},
        {"network", 0, "Operation timed out after 500 ms", "timeout"},
        {"unknown", 0, "read Timeout", "timeout"},
        {"network", 0, "Connection refused", "offline"},
        {"not_configured", 0, "No backend URL.", "not_configured"},
        {"http_502", 502, "<html>", "provider_down"},
        {"http_599", 599, "", "provider_down"},
        {"http_600", 600, "", "unknown"},
        {"bad_response", 200, "parse error", "unknown"},
        {"", 0, "", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_cloud_failure(c.code, c.status, c.message), c.reason) << c.code << " " << c.message;
}

TEST_F(CloudFallbackTest, SentencesByClass) {
    const std::string fallback = cloud_fallback_message("unknown");
    EXPECT_EQ(fallback,
              "The cloud transcriber could not be reached, so this one is being done on your machine. That takes longer.");
    for (const char* r : {"no_credits", "provider_busy", "not_configured", "provider_down", "anything"})
        EXPECT_EQ(cloud_fallback_message(r), fallback) << r;
    for (const char* r : {"offline", "timeout", "signed_out", "daily_cap", "too_long"})
        EXPECT_NE(cloud_fallback_message(r), fallback) << r;
    EXPECT_EQ(cloud_fallback_message("signed_out"),
              "You are signed out, so the cloud transcriber could not be used. This one is being done on your machine, "
              "which takes longer.");
}

TEST_F(CloudFallbackTest, OneNoticePerRunOfFailures) {
    const auto first = fail();
    EXPECT_EQ(first.reason, "offline");
    EXPECT_TRUE(first.notified);
    EXPECT_TRUE(first.delivered);
    EXPECT_EQ(first.streak, 1);
    EXPECT_EQ(first.message, cloud_fallback_message("offline"));
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].accent, "#F2C230");
    EXPECT_EQ(notices_[0].ms, 9000);

    for (int i = 2; i <= 3; ++i) {
        const auto o = fail();
        EXPECT_FALSE(o.notified);
        EXPECT_EQ(o.message, "");
        EXPECT_EQ(o.streak, i);
    }
    // Hours later the run goes on without a word.
    clock_.advance(5 * 3600);
    EXPECT_FALSE(fail().notified);
    EXPECT_EQ(notices_.size(), 1u);

    auto st = cloud_fallback_state();
    EXPECT_EQ(st.consecutive_failures, 4);
    EXPECT_EQ(st.notices_shown, 1);
    EXPECT_EQ(st.last_notice_reason, "offline");
    EXPECT_EQ(st.last_reason, "offline");
    EXPECT_EQ(st.last_error_code, "network");
    EXPECT_DOUBLE_EQ(st.last_failure_at, clock_.now());

    // A success ends the run; the next notice waits out the cooldown.
    note_cloud_transcribe_ok();
    st = cloud_fallback_state();
    EXPECT_EQ(st.consecutive_failures, 0);
    EXPECT_DOUBLE_EQ(st.last_success_at, clock_.now());
    const double shown_at = st.last_notice_at;
    clock_.set(shown_at + 1799);
    EXPECT_FALSE(fail().notified);
    note_cloud_transcribe_ok();
    clock_.set(shown_at + 1800);
    const auto again = fail("http_503", 503, "busy");
    EXPECT_TRUE(again.notified);
    EXPECT_EQ(again.reason, "provider_down");
    EXPECT_EQ(notices_.size(), 2u);
    EXPECT_EQ(cloud_fallback_state().notices_shown, 2);
}

TEST_F(CloudFallbackTest, EmptyAudioChangesNothing) {
    const auto o = fail("empty_audio", 0, "No audio captured.");
    EXPECT_EQ(o.reason, "empty_audio");
    EXPECT_FALSE(o.notified);
    EXPECT_EQ(o.streak, 0);
    const auto st = cloud_fallback_state();
    EXPECT_EQ(st.consecutive_failures, 0);
    EXPECT_DOUBLE_EQ(st.last_failure_at, 0.0);
    EXPECT_EQ(st.last_reason, "");
    EXPECT_TRUE(notices_.empty());
    // The next real failure is still the first of its run.
    EXPECT_TRUE(fail().notified);
}

TEST_F(CloudFallbackTest, NoticeThatCouldNotBePostedIsNotCounted) {
    post_ok_ = false;
    const auto o = fail("network", 0, "Operation timed out");
    EXPECT_TRUE(o.notified);
    EXPECT_FALSE(o.delivered);
    EXPECT_EQ(o.message, cloud_fallback_message("timeout"));
    auto st = cloud_fallback_state();
    EXPECT_EQ(st.notices_shown, 0);
    EXPECT_DOUBLE_EQ(st.last_notice_at, 0.0);
    EXPECT_EQ(st.last_notice_reason, "");
    EXPECT_EQ(st.consecutive_failures, 1);
    // The run still grew: the next notice waits for a success ...
    post_ok_ = true;
    EXPECT_FALSE(fail().notified);
    // ... and then no cooldown holds it back.
    note_cloud_transcribe_ok();
    EXPECT_TRUE(fail().delivered);
    // Without any sink nothing can be shown either.
    sink_ = nullptr;
    note_cloud_transcribe_ok();
    clock_.advance(2000);
    const auto unseen = fail();
    EXPECT_TRUE(unseen.notified);
    EXPECT_FALSE(unseen.delivered);
}

TEST_F(CloudFallbackTest, BillingFailuresAreCountedAndLoggedOncePerRun) {
    std::vector<std::string> warnings;
    std::mutex mu;
    const int sink = log::add_sink([&](log::Level level, const std::string& m) {
        std::lock_guard lock(mu);
        if (level == log::Level::Warning && m.rfind("BILLING:", 0) == 0) warnings.push_back(m);
    });
    const auto o = fail("http_429", 429, "You have no credits remaining");
    EXPECT_EQ(o.reason, "no_credits");
    EXPECT_EQ(o.message, cloud_fallback_message("unknown"));
    fail("http_429", 429, "You have no credits remaining");
    clock_.advance(10);
    fail("", 429, "payment needed");
    log::remove_sink(sink);
    const auto st = cloud_fallback_state();
    EXPECT_EQ(st.billing_hits, 3);
    EXPECT_DOUBLE_EQ(st.billing_first_seen_at, clock_.now() - 10);
    EXPECT_DOUBLE_EQ(st.billing_last_seen_at, clock_.now());
    std::lock_guard lock(mu);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("(http=429, code=http_429)"), std::string::npos) << warnings[0];
}

TEST_F(CloudFallbackTest, ResetGivesAFreshState) {
    fail();
    reset_cloud_fallback_state();
    const auto st = cloud_fallback_state();
    EXPECT_EQ(st.consecutive_failures, 0);
    EXPECT_EQ(st.notices_shown, 0);
    EXPECT_DOUBLE_EQ(st.last_notice_at, 0.0);
}

}  // namespace
}  // namespace orvane::dictation
