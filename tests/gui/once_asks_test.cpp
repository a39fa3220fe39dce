// The asks made once: the review capsule's one answer, the phone intro, the
// order of the once-a-day check with a due ask held during a call, and the
// heard-from attempt on its own thread reporting back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/heard_from.h"
#include "core/log.h"
#include "core/phone_intro.h"
#include "core/review_ask.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/ask_facts.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::gui::startup_appearance {
namespace {

constexpr double T = 1'800'000'000.0;

class OnceAsksTest : public ::testing::Test {
protected:
    OnceAsksTest() {
        sink_ = log::add_sink([this](log::Level, const std::string& m) {
            std::lock_guard lock(mu_);
            lines_.push_back(m);
        });
    }
    ~OnceAsksTest() override {
        log::remove_sink(sink_);
        for (auto* c : capsules_) delete c;
    }

    OnceAskServices services() {
        OnceAskServices s;
        s.config = &config_;
        s.boot_wall = T - 3600;
        s.onboarded = [this] { return onboarded_; };
        s.finished_days = [this] { return days_; };
        s.can_ask_now = [] { return true; };
        s.open_phone_app = [this] { ++phone_opened_; };
        return s;
    }
    // A capsule that is never shown: the test presses its buttons by
    // emitting what they emit.
    struct Ports final : test::FakeUiPorts {
        explicit Ports(OnceAsksTest& t) : t_(t) {}
        surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& o) override {
            auto* c = new surfaces::DesktopCapsule(text, o.accent, o.action_label, o.secondary_label, o.duration_ms);
            if (o.on_action) QObject::connect(c, &surfaces::DesktopCapsule::action, c, o.on_action);
            if (o.on_secondary) QObject::connect(c, &surfaces::DesktopCapsule::secondary, c, o.on_secondary);
            t_.capsules_.push_back(c);
            t_.shown_.push_back(text);
            return c;
        }
        OnceAsksTest& t_;
    };
    bool logged(const std::string& line) {
        std::lock_guard lock(mu_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }

    ManualClock clk_{T};
    ScopedClock scoped_{clk_};
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    bool onboarded_ = true;
    long long days_ = 10;
    int phone_opened_ = 0;
    std::vector<surfaces::DesktopCapsule*> capsules_;
    std::vector<QString> shown_;
    Ports ui_{*this};
    // The addresses handed to the browser.
    const std::vector<std::string>& opened_ = ui_.opened_links;
    std::mutex mu_;
    std::vector<std::string> lines_;
    int sink_ = 0;
};

TEST_F(OnceAsksTest, TheReviewCapsuleTakesOneAnswer) {
    {
        // "Sure": the listing opens once and the ask never comes back; the
        // capsule closing afterwards is not a second answer.
        OnceAsks asks(ui_, services());
        ASSERT_TRUE(asks.review_ask());
        EXPECT_EQ(shown_.back(), QString::fromUtf8(REVIEW_ASK_TEXT));
        EXPECT_EQ(review_ask::asked_at(config_), T);
        EXPECT_TRUE(logged("review ask shown"));
        emit capsules_.back()->action();
        emit capsules_.back()->closed();
        emit capsules_.back()->secondary();
        ASSERT_EQ(opened_.size(), 1u);
        EXPECT_EQ(opened_[0], review_ask::listing_url(config_));
        EXPECT_TRUE(review_ask::opted_out(config_));
        EXPECT_EQ(review_ask::snoozed_until(config_), 0.0);
        EXPECT_TRUE(logged("review ask: yes, listing opened"));
        EXPECT_FALSE(asks.review_ask());  // this run asked already
    }
    {
        // A new run: finished for good.
        clk_.advance(400 * 86400.0);
        OnceAsks asks(ui_, services());
        EXPECT_FALSE(asks.review_ask());
    }
    config_.set({"state", "review_ask_never"}, false);
    config_.set({"state", "review_ask_at"}, 0);
    {
        // Closing by itself is a "Not now": thirty quiet days.
        OnceAsks asks(ui_, services());
        ASSERT_TRUE(asks.review_ask());
        emit capsules_.back()->closed();
        emit capsules_.back()->action();
        EXPECT_EQ(review_ask::snoozed_until(config_), clk_.now() + review_ask::SNOOZE_S);
        EXPECT_FALSE(review_ask::opted_out(config_));
        EXPECT_EQ(opened_.size(), 1u);
        EXPECT_TRUE(logged("review ask: not now, quiet for 30 days"));
    }
    {
        // "Not now" pressed: the same; the next run waits out the snooze.
        OnceAsks asks(ui_, services());
        EXPECT_FALSE(asks.review_ask());
        clk_.advance(review_ask::SNOOZE_S);
        ASSERT_TRUE(asks.review_ask());
        emit capsules_.back()->secondary();
        EXPECT_EQ(review_ask::snoozed_until(config_), clk_.now() + review_ask::SNOOZE_S);
    }
}

TEST_F(OnceAsksTest, APreviewRecordsNothingAndOnlyHttpsOpens) {
    OnceAsks asks(ui_, services());
    days_ = 0;
    ASSERT_TRUE(asks.review_ask(true));  // forced: regardless of the rule
    emit capsules_.back()->action();
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(review_ask::asked_at(config_), 0.0);
    EXPECT_FALSE(review_ask::opted_out(config_));
    EXPECT_TRUE(logged("review ask: yes, listing opened (preview, nothing stamped)"));
    ASSERT_TRUE(asks.review_ask(true));
    emit capsules_.back()->closed();
    EXPECT_EQ(review_ask::snoozed_until(config_), 0.0);
    EXPECT_TRUE(logged("review ask: not now, quiet for 30 days (preview, nothing stamped)"));

    // A configured listing that is not https is not opened; the yes still counts.
    days_ = 12;
    config_.set({"settings", "review_listing_url"}, "http://listings.example/orvane");
    ASSERT_TRUE(asks.review_ask());
    emit capsules_.back()->action();
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(logged("review ask: could not open the listing: only https addresses are opened"));
    EXPECT_TRUE(review_ask::opted_out(config_));

    EXPECT_TRUE(asks.phone_app_intro(true));
    EXPECT_EQ(phone_intro::intro_shown_at(config_), 0.0);
    EXPECT_FALSE(asks.intro_shown_this_run());
}

TEST_F(OnceAsksTest, TheCheckHoldsADueAskDuringACall) {
    // The daily check's last two turns are the once-asks' own.
    struct Facts final : test::AskFactsSet {
        OnceAsks* once = nullptr;
        bool phone_app_intro() override { return once->phone_app_intro(); }
        bool review_ask() override { return once->review_ask(); }
    } facts;
    facts.is_onboarded = true;
    facts.serves = true;  // no finish-setup reminder
    test::FakeUiPorts ui;
    DailyAsks daily(config_, facts, ui);
    OnceAskServices o = services();
    o.boot_wall = T - 100;
    o.can_ask_now = [&daily] { return daily.can_ask_now(); };
    OnceAsks once(ui_, std::move(o));
    facts.once = &once;

    daily.check();  // 100 s after the start: too soon for either
    EXPECT_TRUE(shown_.empty());
    clk_.advance(250);
    facts.suppressed = true;
    daily.check();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(phone_intro::intro_shown_at(config_), 0.0);  // held, not spent
    EXPECT_EQ(review_ask::asked_at(config_), 0.0);

    facts.suppressed = false;
    daily.check();  // the intro first, alone
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], QString::fromUtf8(PHONE_INTRO_TEXT));
    EXPECT_EQ(phone_intro::intro_shown_at(config_), clk_.now());
    EXPECT_TRUE(logged("phone app intro shown"));
    emit capsules_.back()->action();
    EXPECT_EQ(phone_opened_, 1);
    daily.check();  // then the review ask
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1], QString::fromUtf8(REVIEW_ASK_TEXT));
    daily.check();
    EXPECT_EQ(shown_.size(), 2u);

    // A setup that is not finished gets no intro.
    test::TempDir other;
    ConfigManager fresh(other.file("config.json"));
    onboarded_ = false;
    OnceAskServices f = services();
    f.config = &fresh;
    OnceAsks unfinished(ui_, std::move(f));
    EXPECT_FALSE(unfinished.phone_app_intro());
}

// ------------------------------------------------------------ heard-from

class HeardFromTest : public OnceAsksTest {
protected:
    HeardFromServices hf() {
        HeardFromServices s;
        s.config = &config_;
        s.onboarded = [this] { return onboarded_; };
        s.profile = [] { return json{{"heard_from", "friend"}, {"heard_from_detail", "my sister"}}; };
        s.token = [] { return std::string("tok"); };
        s.base_url = [this] { return base_; };
        s.run_on_gui = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        s.send = [this](const std::string&, const std::string&, const std::string&, const std::string&,
                        const auth::KeepGoing&) {
            std::lock_guard lock(mu_);
            send_threads_.push_back(QThread::currentThread()->objectName());
            auth::AuthResult r;
            r.ok = true;
            r.http_status = 200;
            return r;
        };
        return s;
    }
    std::string run(HeardFromRunner& r, bool force = false) {
        std::string got;
        r.attempt(force, [&got](const std::string& outcome) { got = outcome; });
        QElapsedTimer t;
        t.start();
        while (got.empty() && t.elapsed() < 5000) orvane::test::run_events_once();
        return got;
    }
    std::string base_ = "https://backend.example";
    std::vector<QString> send_threads_;
};

TEST_F(HeardFromTest, OutcomesOfTheRun) {
    HeardFromRunner runner(hf());
    onboarded_ = false;
    EXPECT_EQ(run(runner), "not_onboarded");
    onboarded_ = true;
    base_ = "http://backend.example";
    EXPECT_EQ(run(runner), "insecure_backend");
    EXPECT_TRUE(logged("heard_from: insecure_backend"));
    EXPECT_TRUE(send_threads_.empty());
    base_ = "https://backend.example/";
    EXPECT_EQ(run(runner), "sent");
    EXPECT_TRUE(logged("heard_from: sent"));
    ASSERT_EQ(send_threads_.size(), 1u);
    EXPECT_EQ(send_threads_[0], QStringLiteral("heard-from"));
    EXPECT_GT(config_.get({"state", "heard_from_sent_at"}, 0).get<double>(), 0.0);
    EXPECT_EQ(run(runner), "already_attempted");  // one request per run
    EXPECT_EQ(run(runner, true), "sent");          // forced: regardless
    EXPECT_TRUE(logged("heard_from: sent (forced)"));
    EXPECT_EQ(send_threads_.size(), 2u);

    HeardFromRunner next_run(hf());
    EXPECT_EQ(run(next_run), "already_sent");  // the stamp carries it
    EXPECT_FALSE(logged("heard_from: already_sent"));
    for (const auto& l : lines_) EXPECT_EQ(l.find("my sister"), std::string::npos) << l;
}

// The boot's attempt and the one after setup may start together: the run
// still sends once.
TEST_F(HeardFromTest, TwoAttemptsRacingSendOnce) {
    for (int round = 0; round < 200; ++round) {
        heard_from::reset_stamp(config_);
        std::atomic<int> sends{0};
        HeardFromServices s = hf();
        s.send = [&sends](const std::string&, const std::string&, const std::string&, const std::string&,
                          const auth::KeepGoing&) {
            ++sends;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            auth::AuthResult r;
            r.ok = true;
            r.http_status = 200;
            return r;
        };
        HeardFromRunner runner(std::move(s));
        int answers = 0;
        runner.attempt(false, [&answers](const std::string&) { ++answers; });
        runner.attempt(false, [&answers](const std::string&) { ++answers; });
        QElapsedTimer t;
        t.start();
        while (answers < 2 && t.elapsed() < 5000) orvane::test::run_events_once();
        ASSERT_EQ(answers, 2) << round;
        ASSERT_EQ(sends.load(), 1) << round;
    }
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
