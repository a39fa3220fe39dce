// The start's offers on timers the test drives: the finish-setup capsule at
// 20 s that leaves the day unstamped, the screen-awareness invitation and
// the administrator warning with their conditions, answers and log lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/start_offer_settings.h"
#include "fakes/pretend_system.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/ask_facts.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/start_offers.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "oslayer/process.h"

namespace orvane::gui::startup_appearance {
namespace {

struct Lines {
    std::vector<std::string> got;
    int id = log::add_sink([this](log::Level, const std::string& m) { got.push_back(m); });
    ~Lines() { log::remove_sink(id); }
    bool has(const std::string& line) const { return std::find(got.begin(), got.end(), line) != got.end(); }
    int count_with(const std::string& head) const {
        int n = 0;
        for (const auto& l : got) n += l.rfind(head, 0) == 0;
        return n;
    }
};

// What a box said when it was asked.
struct Asked {
    QString title, text, more, accept, reject, default_button;
};

Asked read_box(gui::controls::MessageDialog* box) {
    using Role = gui::controls::MessageDialog::Role;
    Asked a{box->windowTitle(), box->text(), box->informative_text(), {}, {}, {}};
    for (QPushButton* b : box->buttons()) {
        if (box->button_role(b) == Role::Accept) a.accept = b->text();
        if (box->button_role(b) == Role::Reject) a.reject = b->text();
    }
    if (box->default_button()) a.default_button = box->default_button()->text();
    return a;
}

// Answers the next message box that comes up, from inside its modal run.
QPushButton* button(gui::controls::MessageDialog* box, const char* text) {
    for (QPushButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

class OffersTest : public ::testing::Test {
protected:
    StartOffers offers() {
        StartOffers o;
        o.window = &window_;
        o.config = &config_;
        o.onboarded = [this] { return onboarded_; };
        return o;
    }
    // The ports answer every box at once and note what it said.
    test::FakeUiPorts& ports() {
        ui_.ask_with = [this](gui::controls::MessageDialog* box) {
            asked_.push_back(read_box(box));
            seen_when_asked_ = settings::admin_block_prompt_seen.get(config_);
            return answer_;
        };
        return ui_;
    }
    ManualClock clk_{static_cast<double>(QDateTime(QDate(2026, 12, 15), QTime(10, 0)).toSecsSinceEpoch())};
    ScopedClock scoped_{clk_};
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    QMainWindow window_;
    test::FakeUiPorts ui_;
    Lines lines_;
    bool onboarded_ = true;
    bool answer_ = false;
    bool seen_when_asked_ = false;
    std::vector<Asked> asked_;
};

TEST_F(OffersTest, ArmedAtTwentyThirtyAndThirtyFiveSeconds) {
    arm_start_offers(ports(), offers());
    EXPECT_EQ(ui_.timer_delays(), (std::vector<int>{20000, 30000, 35000}));
}

// Hosted mode without an account: the offer comes at 20 s without spending
// the day, so the first ten-minute check shows the capsule again and stamps
// it; later checks that day stay quiet.  The personal-key mode never sees it.
TEST_F(OffersTest, FinishSetupOfferLeavesTheDayUnstamped) {
    for (const char* mode : {"hosted", "byok"}) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        settings::auth_mode.set(config, mode);
        test::AskFactsSet facts;
        facts.is_onboarded = true;
        test::FakeUiPorts ui;
        DailyAsks asks(config, facts, ui);
        const auto shown = [&ui] {
            std::vector<QString> out;
            for (const auto& [text, options] : ui.capsules) out.push_back(text);
            return out;
        };
        StartOffers o = offers();
        o.offer_finish_setup = [&asks] { return asks.offer_capsule("finish_setup"); };
        test::FakeUiPorts timers;
        Lines lines;
        arm_start_offers(timers, o);

        timers.run_timers_of(20000);
        const bool hosted = std::string(mode) == "hosted";
        EXPECT_EQ(shown().size(), hosted ? 1u : 0u);
        EXPECT_EQ(lines.has("offered AI setup (hosted, can_serve=False)"), hosted);
        EXPECT_EQ(daily_reminders::last_shown(config, "finish_setup"), 0.0);

        clk_.advance(600);
        asks.check();
        EXPECT_EQ(shown().size(), hosted ? 2u : 0u);
        EXPECT_EQ(daily_reminders::last_shown(config, "finish_setup") > 0, hosted);
        clk_.advance(600);
        asks.check();
        EXPECT_EQ(shown().size(), hosted ? 2u : 0u);
        for (const auto& t : shown()) EXPECT_EQ(t, QString::fromLatin1(FINISH_SETUP_TEXT));
    }

    StartOffers failing = offers();
    failing.offer_finish_setup = []() -> QWidget* { throw std::runtime_error("no capsule today"); };
    offer_finish_setup(failing);
    EXPECT_TRUE(lines_.has("AI-setup offer skipped: no capsule today"));
}

TEST_F(OffersTest, VisionInviteConditionsAndAnswers) {
    struct Case {
        bool pending, onboarded, answer;
        bool asked, enabled_after, pending_after;
        const char* line;
    };
    const Case cases[] = {
        {true, true, true, true, true, false, "vision invite: user turned screen awareness ON"},
        {true, true, false, true, false, false, "vision invite: user kept screen awareness off"},
        {false, true, true, false, false, false, nullptr},
        {true, false, true, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pending << c.onboarded << c.answer);
        asked_.clear();
        lines_.got.clear();
        settings::cloud_screenshot_analysis_enabled.set(config_, false);
        settings::vision_invite_pending.set(config_, c.pending);
        onboarded_ = c.onboarded;
        answer_ = c.answer;
        vision_invite(ports(), offers());
        ASSERT_EQ(asked_.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(settings::cloud_screenshot_analysis_enabled.get(config_), c.enabled_after);
        EXPECT_EQ(settings::vision_invite_pending.get(config_), c.pending_after);
        if (c.line) EXPECT_TRUE(lines_.has(c.line));
        else EXPECT_EQ(lines_.count_with("vision invite"), 0);
        if (!c.asked) continue;
        const Asked& a = asked_[0];
        EXPECT_EQ(a.title, QStringLiteral("Screen awareness"));
        EXPECT_EQ(a.text, QStringLiteral("Orvane can now see your screen by default for new users. It's the whole idea: "
                                         "reading the screen is how nudges tell real work from drifting, and how the "
                                         "companion can answer \"what's this error?\""));
        EXPECT_EQ(a.more, QStringLiteral("Snapshots are analyzed in the moment and never stored, never written to disk, "
                                         "and Orvane goes blind around anything you mark sensitive.\n\nYour install "
                                         "currently has this OFF (nothing changed without you). Want to turn it on?"));
        EXPECT_EQ(a.accept, QStringLiteral("Turn it on"));
        EXPECT_EQ(a.reject, QStringLiteral("Keep it off"));
        EXPECT_EQ(a.default_button, QStringLiteral("Turn it on"));
    }

    // A box that cannot be asked leaves the invitation pending.
    settings::vision_invite_pending.set(config_, true);
    onboarded_ = true;
    test::FakeUiPorts failing;
    failing.ask_with = [](gui::controls::MessageDialog*) -> bool { throw std::runtime_error("no display"); };
    vision_invite(failing, offers());
    EXPECT_TRUE(lines_.has("vision invite skipped: no display"));
    EXPECT_TRUE(settings::vision_invite_pending.get(config_));
}

// The real box, answered the ways a person can: its accept button, Enter
// (the default button) and Escape.  It waits on screen without holding
// anything up: no modal box, the call returns at once.
TEST_F(OffersTest, VisionInviteOnTheRealBox) {
    struct Case {
        std::function<void(gui::controls::MessageDialog*)> act;
        bool enabled;
    };
    const Case cases[] = {
        {[](gui::controls::MessageDialog* b) { button(b, "Turn it on")->click(); }, true},
        {[](gui::controls::MessageDialog* b) { QTest::keyClick(b, Qt::Key_Return); }, true},
        {[](gui::controls::MessageDialog* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
        {[](gui::controls::MessageDialog* b) { button(b, "Keep it off")->click(); }, false},
    };
    window_.show();
    for (const Case& c : cases) {
        settings::cloud_screenshot_analysis_enabled.set(config_, false);
        settings::vision_invite_pending.set(config_, true);
        test::FakeUiPorts real;
        real.real_boxes = true;  // the box itself
        auto* box = qobject_cast<gui::controls::MessageDialog*>(vision_invite(real, offers()));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(settings::vision_invite_pending.get(config_)) << "nothing decided before the answer";
        QPointer<gui::controls::MessageDialog> gone(box);
        c.act(box);
        EXPECT_EQ(settings::cloud_screenshot_analysis_enabled.get(config_), c.enabled);
        EXPECT_FALSE(settings::vision_invite_pending.get(config_));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(gone) << "the box goes after its answer";
    }
}

TEST_F(OffersTest, AdminWarningConditions) {
    struct Case {
        const char* name;
        bool elevated, onboarded, seen;
        json websites, categories;
        std::optional<bool> can_restart;  // none: the system's own answer, as the start-up reads it
        bool asked;
        const char* line;
    };
    const json sites = json::array({"news.example"});
    const json none = json::array();
    const char* skipped = "admin block warning skipped: this system has no restart as administrator";
    const Case cases[] = {
        {"due", false, true, false, sites, none, true, true, "admin block warning: user declined"},
        {"categories only", false, true, false, none, json::array({"social"}), true, true,
         "admin block warning: user declined"},
        {"elevated", true, true, false, sites, none, true, false, nullptr},
        {"setup unfinished", false, false, false, sites, none, true, false, nullptr},
        {"seen before", false, true, true, sites, none, true, false, nullptr},
        {"nothing blocked", false, true, false, none, none, true, false, nullptr},
        {"no elevated restart", false, true, false, sites, none, false, false, skipped},
        {"this system", false, true, false, sites, none, std::nullopt, false, skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked_.clear();
        lines_.got.clear();
        settings::admin_block_prompt_seen.set(config_, c.seen);
        settings::websites_blocked.set(config_, c.websites);
        settings::categories_blocked.set(config_, c.categories);
        onboarded_ = c.onboarded;
        StartOffers o = offers();
        o.elevated = c.elevated;
        o.can_restart_elevated = c.can_restart.value_or(os::can_relaunch_elevated());
        admin_block_warning(ports(), o);
        EXPECT_EQ(asked_.size(), c.asked ? 1u : 0u);
        if (c.line) EXPECT_TRUE(lines_.has(c.line));
        else EXPECT_EQ(lines_.count_with("admin block warning"), 0);
        // Only a box shown spends the one time.
        EXPECT_EQ(settings::admin_block_prompt_seen.get(config_), c.seen || c.asked);
    }
}

TEST_F(OffersTest, AdminWarningOnceAndItsAnswers) {
    settings::websites_blocked.set(config_, json::array({"news.example"}));
    int restarts = 0;
    StartOffers o = offers();
    o.can_restart_elevated = true;
    o.restart_as_admin = [&] { ++restarts; };

    answer_ = true;
    admin_block_warning(ports(), o);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_TRUE(seen_when_asked_);  // written before the box shows
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(lines_.has("admin block warning: user chose restart-as-admin"));
    const Asked& a = asked_[0];
    EXPECT_EQ(a.title, QStringLiteral("Website blocking needs administrator"));
    EXPECT_EQ(a.text, QStringLiteral("Your website blocks aren't taking effect because Orvane isn't running as administrator."));
    // Why, in this system's words: the hosts file here, Windows' own words on Windows.
    EXPECT_EQ(a.more, QStringLiteral("Blocking a site means editing the system's hosts file, which only an "
                                     "administrator (root) may change. App nudges and everything else work fine "
                                     "without it, only website blocking needs it.\n\nRestart Orvane with "
                                     "administrator rights now?"));
    {
        test::PretendWindows windows(true);
        std::unique_ptr<controls::MessageDialog> box(make_admin_block_box(nullptr));
        EXPECT_EQ(box->informative_text(),
                  QStringLiteral("On Windows, blocking a site means editing a protected system file, which needs "
                                 "administrator access. App nudges and everything else work fine without it, only "
                                 "website blocking needs it.\n\nRestart Orvane with administrator rights now?"));
    }
    EXPECT_EQ(a.accept, QStringLiteral("Restart as administrator"));
    EXPECT_EQ(a.reject, QStringLiteral("Not now"));
    EXPECT_EQ(a.default_button, QStringLiteral("Restart as administrator"));

    admin_block_warning(ports(), o);  // once per installation
    EXPECT_EQ(asked_.size(), 1u);

    // The real box closed without an answer: declined, and still spent.
    settings::admin_block_prompt_seen.set(config_, false);
    window_.show();
    test::FakeUiPorts real;
    real.real_boxes = true;
    auto* box = qobject_cast<gui::controls::MessageDialog*>(admin_block_warning(real, o));
    ASSERT_TRUE(box);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(settings::admin_block_prompt_seen.get(config_));
    EXPECT_TRUE(lines_.has("admin block warning: user declined"));

    settings::admin_block_prompt_seen.set(config_, false);
    test::FakeUiPorts failing;
    failing.ask_with = [](gui::controls::MessageDialog*) -> bool { throw std::runtime_error("no display"); };
    admin_block_warning(failing, o);
    EXPECT_TRUE(lines_.has("admin block warning skipped: no display"));
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
