// Goal drafts from the setup answers on a bare main window: when a draft
// runs, what it writes when its reply lands, what the person is told and
// when, and what never happens (a write over words typed meanwhile, a
// reply applied twice or to a drafter that is gone, a word of the person's
// or the model's in the log).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "ai/goal_draft.h"
#include "ai/profile_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/goal_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/toolkit/surfaces/toast.h"
#include "monitor/privacy.h"

namespace orvane::gui {
namespace {

namespace gd = ai::goal_draft;
using goal_draft_ui::GoalDrafts;
using goal_draft_ui::OffThread;

// Canned replies per call, a latch that holds calls inside the engine, and
// a count of the calls made.
class DraftScript : public goal_draft_ui::DraftEngine {
public:
    std::string draft_my_goals_page(const json&) override {
        wait_latch();
        std::lock_guard lock(mu_);
        ++page_calls;
        if (pages.empty()) return {};
        std::string r = pages.front();
        pages.pop_front();
        return r;
    }
    json draft_goals_from_onboarding(const json&, const std::string& today) override {
        wait_latch();
        std::lock_guard lock(mu_);
        ++list_calls;
        last_today = today;
        if (plans.empty()) return json::object();
        json r = plans.front();
        plans.pop_front();
        return r;
    }
    bool has_model() override { return model; }
    void hold() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        cv_.notify_all();
    }
    std::deque<std::string> pages;
    std::deque<json> plans;
    bool model = true;
    int page_calls = 0;
    int list_calls = 0;
    std::string last_today;

private:
    void wait_latch() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return !held_; });
    }
    std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
};

inline const std::string kDraftPage =
    "I am building a running app for people who train alone, and I want it in the store by spring.";

// Everything one window's drafts stand on.
struct GoalDraftRig {
    ManualClock clock;
    ScopedClock use{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ai::ProfileStore profiles{dir.file("data/profile.json")};
    GoalStore goals{dir.file("data/goals.json")};
    std::shared_ptr<DraftScript> engine = std::make_shared<DraftScript>();
    bool front = true;
    bool takeover = false;
    int calendar_marks = 0;
    std::unique_ptr<dashboard::Dashboard> window;
    std::unique_ptr<QPlainTextEdit> box = std::make_unique<QPlainTextEdit>();
    GoalDrafts* drafts = nullptr;

    GoalDraftRig() {
        clock.set_local(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        profiles.update_profile({{"computer_goals", "Ship the runner app"}, {"long_term_goals", "Leave my day job"}});
        dashboard::WindowStores stores;
        stores.profile_store = &profiles;
        stores.goal_store = &goals;
        window = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
        goal_draft_ui::GoalDraftSeams seams;
        seams.in_front = [this](dashboard::PageHost&) { return front; };
        seams.day_page_is_takeover = [this](dashboard::PageHost&) { return takeover; };
        seams.mark_calendar_dirty = [this](dashboard::PageHost&) { ++calendar_marks; };
        seams.engine = [this](dashboard::PageHost&) -> std::shared_ptr<goal_draft_ui::DraftEngine> { return engine; };
        drafts = &goal_draft_ui::install_goal_drafts(*window, seams);
        drafts->set_goals_input(box.get());
    }
    ~GoalDraftRig() {
        engine->release();
        daily_mission::wait_for_live_workers(5000);
    }

    // Waits for the drafter's reply to land.
    static bool landed(OffThread& drafter) {
        QSignalSpy spy(&drafter, &OffThread::finished);
        return spy.count() > 0 || spy.wait(5000);
    }
    surfaces::Toast* toast() const { return surfaces::current_toast(window.get()); }
    QString toast_text() const { return toast() ? toast()->message_label()->text() : QString(); }
    QString toast_button() const {
        return toast() && toast()->button() && !toast()->button()->isHidden() ? toast()->button()->text() : QString();
    }
    void fully_local() { settings::privacy_mode.set(config, "fully_local"); }
    std::string saved_page() const { return gd::page_text(config); }
    bool flag() const { return gd::page_drafted(config); }
};

struct GoalDraftTest : ::testing::Test, GoalDraftRig {};

// ------------------------------------------------------------------ the About me page

TEST_F(GoalDraftTest, SetupFinishedWritesThePageOnceAndSaysSoOnceTheWindowIsSeen) {
    engine->pages.push_back("  " + kDraftPage + "\n");
    front = false;  // the window is still in the tray
    ASSERT_TRUE(window->draft_my_goals_from_onboarding());
    ASSERT_TRUE(landed(drafts->page_drafter()));
    EXPECT_EQ(saved_page(), kDraftPage);
    EXPECT_EQ(box->toPlainText().toStdString(), kDraftPage);
    EXPECT_TRUE(flag());
    EXPECT_EQ(toast(), nullptr);

    // Tried again on the timer: in front, but the day page fills the window.
    OffThread& drafter = drafts->page_drafter();
    EXPECT_TRUE(drafter.wait_timer()->isActive());
    EXPECT_EQ(drafter.wait_timer()->interval(), goal_draft_ui::ANNOUNCE_WAIT_MS);
    front = true;
    takeover = true;
    drafter.say_again();
    EXPECT_EQ(toast(), nullptr);
    takeover = false;
    drafter.say_again();
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::PAGE_DONE));
    EXPECT_EQ(toast_button(), QStringLiteral("Show me"));
    EXPECT_FALSE(drafter.wait_timer()->isActive());

    // Setup again after a draft: nothing asked, nothing said.
    toast()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    box->clear();
    settings::goals.set(config, std::string());
    EXPECT_FALSE(window->draft_my_goals_from_onboarding());
    EXPECT_EQ(engine->page_calls, 1);
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(GoalDraftTest, AnAutomaticDraftThatMayNotRunOrComesToNothingSaysNothing) {
    struct Case {
        const char* what;
        std::function<void(GoalDraftRig&)> arrange;
        bool asked;
    };
    const std::vector<Case> cases = {
        {"fully local", [](GoalDraftRig& t) { t.fully_local(); }, false},
        {"no answer to the current-project question",
         [](GoalDraftRig& t) { t.profiles.update_profile({{"computer_goals", "  "}}); }, false},
        {"a reply that cleans to nothing", [](GoalDraftRig& t) { t.engine->pages.push_back("{\"page\": 1}"); },
         true},
    };
    for (const Case& c : cases) {
        GoalDraftRig t;
        c.arrange(t);
        goal_draft_ui::MyGoalsOffer offer(*t.window, t.box.get());
        EXPECT_EQ(t.window->draft_my_goals_from_onboarding(), c.asked) << c.what;
        if (c.asked) {
            EXPECT_TRUE(landed(t.drafts->page_drafter())) << c.what;
        }
        EXPECT_EQ(t.engine->page_calls, c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(t.saved_page(), "") << c.what;
        EXPECT_FALSE(t.flag()) << c.what;
        EXPECT_EQ(t.toast(), nullptr) << c.what;
        if (!c.asked) {
            EXPECT_EQ(offer.state(), QString()) << c.what;
            EXPECT_TRUE(offer.isHidden()) << c.what;
        }
    }
}

TEST_F(GoalDraftTest, WordsTypedDuringTheCallStopTheWriteAndTheButtonsDraftSaysSo) {
    goal_draft_ui::MyGoalsOffer offer(*window, box.get());
    EXPECT_EQ(offer.state(), QStringLiteral("offer"));
    engine->pages.push_back(kDraftPage);
    engine->hold();
    offer.button()->click();
    EXPECT_EQ(offer.state(), QStringLiteral("busy"));
    EXPECT_FALSE(offer.busy_line()->isHidden());
    box->setPlainText(QStringLiteral("My own words"));
    engine->release();
    ASSERT_TRUE(landed(drafts->page_drafter()));
    EXPECT_EQ(saved_page(), "");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("My own words"));
    EXPECT_FALSE(flag());
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::PAGE_FAILED));
    EXPECT_EQ(toast()->duration_ms(), goal_draft_ui::SENTENCE_MS);
    EXPECT_EQ(offer.state(), QString());

    // With the box empty again the button's draft lands and is said at once,
    // without a button, even with the window behind another one.
    box->clear();
    front = false;
    engine->pages.push_back(kDraftPage);
    offer.button()->click();
    ASSERT_TRUE(landed(drafts->page_drafter()));
    EXPECT_EQ(saved_page(), kDraftPage);
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::PAGE_DONE));
    EXPECT_EQ(toast_button(), QString());
    EXPECT_TRUE(offer.isHidden());
}

// Neither signed in nor an own key: nothing is asked, and the person reads
// that no model is set up rather than a failure "just now".
TEST_F(GoalDraftTest, WithNoModelSetUpTheDraftsSaySoAndAskNothing) {
    engine->model = false;
    goal_draft_ui::MyGoalsOffer offer(*window, box.get());
    offer.button()->click();  // refused at once, before any worker
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::PAGE_NO_MODEL));
    EXPECT_TRUE(toast_text().contains(QStringLiteral("no AI model is set up")));
    EXPECT_EQ(engine->page_calls, 0);
    EXPECT_EQ(saved_page(), "");

    test::LogWatch log;
    EXPECT_FALSE(window->draft_calendar_goals(true));
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::TOAST_NO_MODEL));
    EXPECT_EQ(engine->list_calls, 0);
    EXPECT_NE(log.line_with("reason=no_model"), "");
}

TEST_F(GoalDraftTest, ALineLeftInTheTrayIsTriedEvery1500MsAndDroppedAfter400Tries) {
    engine->pages.push_back(kDraftPage);
    front = false;
    ASSERT_TRUE(window->draft_my_goals_from_onboarding());
    ASSERT_TRUE(landed(drafts->page_drafter()));
    OffThread& drafter = drafts->page_drafter();
    EXPECT_EQ(drafter.tries, 1);
    while (drafter.waiting_line && drafter.tries < goal_draft_ui::ANNOUNCE_WAIT_TRIES) drafter.say_again();
    EXPECT_EQ(drafter.tries, goal_draft_ui::ANNOUNCE_WAIT_TRIES);
    EXPECT_TRUE(drafter.wait_timer()->isActive());
    drafter.say_again();  // the 401st look: dropped without a word
    EXPECT_FALSE(drafter.waiting_line);
    EXPECT_FALSE(drafter.wait_timer()->isActive());
    front = true;
    QTest::qWait(50);
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(GoalDraftTest, AStartWhileBusyAnswersFalseAndOnlyTheCurrentRunsReplyLands) {
    engine->pages.push_back(kDraftPage);
    engine->hold();
    ASSERT_TRUE(window->draft_my_goals_from_onboarding(true, false, true, false));
    OffThread& drafter = drafts->page_drafter();
    EXPECT_TRUE(drafter.busy());
    EXPECT_FALSE(window->draft_my_goals_from_onboarding(true, false, true, false));
    // A reply numbered for an older run is dropped; the call stays under way.
    drafter.land(drafter.run() - 1, json("An old reply that must never be saved as the page."));
    EXPECT_TRUE(drafter.busy());
    EXPECT_EQ(saved_page(), "");
    engine->release();
    ASSERT_TRUE(landed(drafter));
    EXPECT_EQ(saved_page(), kDraftPage);
    EXPECT_EQ(engine->page_calls, 1);
}

TEST_F(GoalDraftTest, AReplyForAWindowThatIsGoneIsDropped) {
    engine->pages.push_back(kDraftPage);
    engine->hold();
    ASSERT_TRUE(window->draft_my_goals_from_onboarding());
    window.reset();
    engine->release();
    EXPECT_EQ(daily_mission::wait_for_live_workers(5000), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(saved_page(), "");
}

// ------------------------------------------------------------------ the Calendar's goal list

json runner_plan() {
    return json{{"title", "Ship the runner app"},
                {"horizon", "quarter"},
                {"children", json::array({json{{"title", "Write the landing page"}, {"horizon", "month"}},
                                          json{{"title", "Test with ten runners"}, {"horizon", "month"}}})}};
}

TEST_F(GoalDraftTest, TheListLandsBesideGoalsAlreadyThereAndSaysSo) {
    const std::string existing = goals.add("Read more").id;
    EXPECT_EQ(window->goal_draft_state(), QStringLiteral("offer"));
    engine->plans.push_back(runner_plan());
    engine->hold();
    const int marks = calendar_marks;
    ASSERT_TRUE(window->draft_calendar_goals());
    EXPECT_EQ(window->goal_draft_state(), QStringLiteral("busy"));
    EXPECT_EQ(calendar_marks, marks + 1);
    engine->release();
    ASSERT_TRUE(landed(drafts->drafter()));
    EXPECT_EQ(engine->last_today, "2026-12-16");
    const auto roots = goals.children_of(std::nullopt);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].id, existing);
    EXPECT_EQ(roots[1].title, "Ship the runner app");
    EXPECT_EQ(roots[1].notes, "Leave my day job");
    EXPECT_EQ(goals.children_of(roots[1].id).size(), 2u);
    EXPECT_GE(calendar_marks, marks + 2);
    EXPECT_EQ(toast_text(), QString::fromLatin1(gd::TOAST_DONE));
    EXPECT_EQ(toast_button(), QStringLiteral("Show me"));
    EXPECT_EQ(window->goal_draft_state(), QStringLiteral("offer"));
}

TEST_F(GoalDraftTest, AListDraftThatComesToNothingSaysSoOnlyWhenAsked) {
    struct Case {
        const char* what;
        std::function<void(GoalDraftRig&)> arrange;
        bool announce;
        bool asked;
        QString said;
    };
    const QString failed = QString::fromLatin1(gd::TOAST_FAILED);
    const std::vector<Case> cases = {
        {"a reply that cleans to nothing, asked", [](GoalDraftRig& t) { t.engine->plans.push_back(json::object()); },
         true, true, failed},
        {"a reply that cleans to nothing, not asked",
         [](GoalDraftRig& t) { t.engine->plans.push_back(json{{"title", "  "}}); }, false, true, QString()},
        {"no answer, asked", [](GoalDraftRig& t) { t.profiles.update_profile({{"computer_goals", ""}}); }, true,
         false, failed},
        {"fully local, from the developer button", [](GoalDraftRig& t) { t.fully_local(); }, true, false,
         QStringLiteral("fully local notice")},
    };
    for (const Case& c : cases) {
        GoalDraftRig t;
        c.arrange(t);
        QSignalSpy done(&t.drafts->drafter(), &OffThread::finished);
        const int marks = t.calendar_marks;
        EXPECT_EQ(t.window->draft_calendar_goals(c.announce), c.asked) << c.what;
        ASSERT_TRUE(done.count() > 0 || done.wait(5000)) << c.what;
        EXPECT_EQ(done.at(0).at(0).toInt(), 0) << c.what;
        EXPECT_TRUE(t.goals.goals().empty()) << c.what;
        const QString expected = c.said == QLatin1String("fully local notice")
                                     ? QString::fromStdString(privacy::fully_local_notice(&t.config))
                                     : c.said;
        EXPECT_EQ(t.toast_text(), expected) << c.what;
        // The Calendar drops its busy line however the draft ended.
        if (c.asked) {
            EXPECT_GE(t.calendar_marks, marks + 2) << c.what;
        }
    }
}

// A target over the real store that fails on its third goal.
class FailingTarget : public gd::GoalTarget {
public:
    explicit FailingTarget(GoalStore& store) : inner_(store) {}
    std::vector<std::string> root_ids() const override { return inner_.root_ids(); }
    std::string add(const std::string& title, const NewGoal& more) override {
        if (++adds_ == 3) throw std::runtime_error("disk full while writing " + title);
        return inner_.add(title, more);
    }
    void remove(const std::string& id) override { inner_.remove(id); }

private:
    gd::StoreTarget inner_;
    int adds_ = 0;
};

TEST_F(GoalDraftTest, AStoreFailingPartWayLeavesTheListAsItWas) {
    const std::string existing = goals.add("Read more").id;
    int failures = 0;
    goal_draft_ui::GoalDrafterParts parts;
    parts.goals = &goals;
    parts.profile = [this] { return profiles.profile(); };
    parts.config = &config;
    parts.engine = [this] { return std::static_pointer_cast<goal_draft_ui::DraftEngine>(engine); };
    parts.on_failed = [&failures](const std::string&) { ++failures; };
    parts.target = [this] { return std::make_unique<FailingTarget>(goals); };
    goal_draft_ui::GoalDrafter drafter(parts);
    engine->plans.push_back(runner_plan());
    test::LogWatch log;
    ASSERT_TRUE(drafter.start(true));
    ASSERT_TRUE(landed(drafter));
    const auto all = goals.goals();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, existing);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(log.line_with("reason=store_"), "");
}

TEST_F(GoalDraftTest, TheLogHoldsReasonsAndCountsButNoWordOfThePersonOrTheModel) {
    test::LogWatch log;
    engine->pages.push_back(kDraftPage);
    engine->plans.push_back(runner_plan());
    ASSERT_TRUE(window->draft_my_goals_from_onboarding());
    ASSERT_TRUE(landed(drafts->page_drafter()));
    ASSERT_TRUE(window->draft_calendar_goals());
    ASSERT_TRUE(landed(drafts->drafter()));
    EXPECT_FALSE(window->draft_my_goals_from_onboarding());  // already drafted
    for (const std::string word : {"runner", "spring", "landing", "day job", "train alone"})
        EXPECT_EQ(log.line_with(word), "") << word;
    EXPECT_NE(log.line_with("my goals draft: written (chars="), "");
    EXPECT_NE(log.line_with("goal draft: created 3 goals"), "");
    EXPECT_NE(log.line_with("my goals draft: not drafting (reason=already_drafted)"), "");
}

}  // namespace
}  // namespace orvane::gui
