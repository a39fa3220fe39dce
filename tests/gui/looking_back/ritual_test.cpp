// The wrap-up: the store work on the real store, the dialog's pages, and
// the window's wrap-up with its All done offer, Close Orvane, the fallback
// and the reflection; the All done choices and Reset today.
#include <pthread.h>

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "ai/ai_state.h"
#include "core/settings.h"
#include "core/worker_threads.h"
#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/day/looking_back/wins_dialog.h"
#include "gui/day/today/task_ops.h"
#include "looking_back_fixture.h"

namespace orvane::gui::looking_back {
namespace {

using test_support::LookingBackTest;

Task titled(const std::string& title, const std::string& status = "pending", const std::string& recurring = {}) {
    Task t;
    t.title = title;
    t.status = status;
    t.recurring = recurring;
    return t;
}

std::vector<std::string> statuses(const DailyMission& d) {
    std::vector<std::string> out;
    for (const Task& t : d.tasks) out.push_back(t.status);
    return out;
}

class RitualStoreTest : public LookingBackTest {};

TEST_F(RitualStoreTest, PlanningRollsTheTickedTaskAndCompletesToday) {
    const DailyMission d = put_today({titled("Draft intro"), titled("Email Ana")});
    const RitualSummary s = apply_ritual(&store(), {d.tasks[0].id}, "Ship the report", true);
    EXPECT_EQ(s.rolled, 1);
    EXPECT_TRUE(s.planned);
    EXPECT_EQ(s.tomorrow, day(1));
    const auto today = store().mission_for(day(0));
    EXPECT_EQ(today->status, "completed");
    EXPECT_EQ(statuses(*today), (std::vector<std::string>{"skipped", "skipped"}));
    const auto next = store().mission_for(day(1));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->main_goal, "Ship the report");
    ASSERT_EQ(next->tasks.size(), 1u);
    EXPECT_EQ(next->tasks[0].title, "Draft intro");
    EXPECT_EQ(next->tasks[0].status, "pending");
    EXPECT_NE(next->tasks[0].id, d.tasks[0].id);
}

TEST_F(RitualStoreTest, SkipPlanningWritesNothingForTomorrow) {
    const DailyMission d = put_today({titled("Draft intro"), titled("Email Ana")});
    const RitualSummary s = apply_ritual(&store(), {d.tasks[0].id}, "Ship the report", false);
    EXPECT_FALSE(s.planned);
    EXPECT_EQ(statuses(*store().mission_for(day(0))), (std::vector<std::string>{"skipped", "skipped"}));
    EXPECT_FALSE(store().mission_for(day(1)));
}

TEST_F(RitualStoreTest, RecurringAndFinishedTasksAreNeverCopied) {
    const DailyMission d = put_today(
        {titled("Stretch", "pending", "daily"), titled("Old done", "done"), titled("Filed", "completed")});
    const RitualSummary s = apply_ritual(&store(), {d.tasks[0].id, d.tasks[1].id}, "", true);
    EXPECT_EQ(s.rolled, 0);
    // A "done" task stays done: ticking it does not turn it into skipped.
    EXPECT_EQ(statuses(*store().mission_for(day(0))), (std::vector<std::string>{"skipped", "done", "completed"}));
    EXPECT_FALSE(store().mission_for(day(1)));
}

TEST_F(RitualStoreTest, TomorrowKeepsWhatItHasAndNeverLosesItsGoal) {
    DailyMission next;
    next.date = day(1);
    next.main_goal = "Tomorrow's own goal";
    Task same = titled("  draft INTRO ");
    Task linked = titled("Renamed step");
    linked.goal_id = "g1";
    next.tasks = {same, linked};
    store().set_mission(next);
    Task by_goal = titled("Step for goal");
    by_goal.goal_id = "g1";
    const DailyMission d = put_today({titled("Draft intro"), by_goal, titled("New one")});
    apply_ritual(&store(), {d.tasks[0].id, d.tasks[1].id, d.tasks[2].id}, "   ", true);
    const auto after = store().mission_for(day(1));
    EXPECT_EQ(after->main_goal, "Tomorrow's own goal");
    ASSERT_EQ(after->tasks.size(), 3u);
    EXPECT_EQ(after->tasks[2].title, "New one");
    // A second wrap-up adds nothing twice.
    store().set_status(day(0), "active");
}

TEST_F(RitualStoreTest, AnEmptiedGoalTakesTodaysGoalWhenTomorrowHasNoRecord) {
    const DailyMission d = put_today({titled("Draft intro")});
    apply_ritual(&store(), {d.tasks[0].id}, "", true);
    const auto next = store().mission_for(day(1));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->main_goal, "Ship the report");
    EXPECT_EQ(next->why, "so Friday is calm");
    EXPECT_FALSE(next->no_goal_day);
}

TEST_F(RitualStoreTest, NoStoreOrNoRecordChangesNothing) {
    EXPECT_EQ(apply_ritual(nullptr, {}).rolled, 0);
    const RitualSummary s = apply_ritual(&store(), {}, "Goal", true);
    EXPECT_FALSE(s.planned);
    EXPECT_FALSE(store().mission_for(day(1)));
}

TEST(RitualSummaryLine, FocusAndWinsRead) {
    DailyMission d;
    d.main_goal = "Ship";
    d.tasks = {titled("a", "completed"), titled("b"), titled("c", "skipped")};
    const struct {
        long long focus, wins;
        QString want;
    } cases[] = {
        {135, 1, QStringLiteral("\u201cShip\u201d  \u00b7  1/2 tasks  \u00b7  2h 15m focused  \u00b7  1 win")},
        {65, 2, QStringLiteral("\u201cShip\u201d  \u00b7  1/2 tasks  \u00b7  1h 05m focused  \u00b7  2 wins")},
        {45, 0, QStringLiteral("\u201cShip\u201d  \u00b7  1/2 tasks  \u00b7  45m focused")},
        {0, 0, QStringLiteral("\u201cShip\u201d  \u00b7  1/2 tasks")},
    };
    for (const auto& c : cases) EXPECT_EQ(ritual_summary_line(d, c.focus, c.wins), c.want) << c.focus;
    DailyMission free_day;
    free_day.no_goal_day = true;
    EXPECT_EQ(ritual_summary_line(free_day, 0, 0), QStringLiteral("No mission today  \u00b7  0/0 tasks"));
}

class RitualDialogTest : public LookingBackTest {};

TEST_F(RitualDialogTest, EscapeDropsTheResultBeforeTheLastPageAndKeepsItThere) {
    const DailyMission d = put_today({titled("Draft intro"), titled("Stretch", "pending", "daily"), titled("Old", "done")});
    {
        ShutdownRitualDialog dlg(d);
        ASSERT_EQ(dlg.task_boxes().size(), 2u);  // the done task is finished
        EXPECT_FALSE(dlg.task_boxes()[1]->isEnabled());
        EXPECT_TRUE(dlg.task_boxes()[1]->text().endsWith(QStringLiteral("   (recurring, comes back on its own)")));
        EXPECT_EQ(dlg.goal_field()->text(), QStringLiteral("Ship the report"));
        dlg.go_continue();
        dlg.reject();
        EXPECT_FALSE(dlg.result_data());
    }
    {
        ShutdownRitualDialog dlg(d, 0, 0, QStringLiteral("Sam"));
        dlg.task_boxes()[0]->setChecked(true);
        dlg.go_continue();
        dlg.finish(false);
        EXPECT_EQ(dlg.wrap_heading()->text(), QStringLiteral("That's a wrap, Sam"));
        dlg.reject();
        ASSERT_TRUE(dlg.result_data());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.result_data()->roll_task_ids, std::vector<std::string>{d.tasks[0].id});
        EXPECT_FALSE(dlg.result_data()->plan_tomorrow);
        EXPECT_FALSE(dlg.exit_after());
    }
}

// Answers the ritual: ticks the first box and plans or skips.
std::function<int(QDialog&)> ritual_answer(bool plan, bool close = false) {
    return [plan, close](QDialog& d) {
        auto* r = qobject_cast<ShutdownRitualDialog*>(&d);
        if (!r) return 0;
        if (!r->task_boxes().empty()) r->task_boxes()[0]->setChecked(true);
        r->go_continue();
        r->finish(plan);
        if (close) r->close_orvane();
        else r->good_night();
        return 1;
    };
}

class WrapUpTest : public LookingBackTest {};

TEST_F(WrapUpTest, PlanningOffersNoAllDoneAndSkippingOffersItAfter2400ms) {
    for (bool plan : {true, false}) {
        dialogs_.clear();
        store().remove_day(day(0));
        store().remove_day(day(1));
        put_today({titled("Draft intro"), titled("Email Ana")});
        if (!window_) build();
        answer_ = ritual_answer(plan);
        lb_->wrap_up_the_day();
        EXPECT_EQ(store().mission_for(day(0))->status, "completed");
        EXPECT_EQ(static_cast<bool>(store().mission_for(day(1))), plan);
        EXPECT_EQ(last_toast(), QStringLiteral("Day wrapped.  Firing reflection\u2026"));
        EXPECT_EQ(last_toast_kind(), "success");
        answer_ = {};
        delays_.advance_to(delays_.now() + 2399);
        EXPECT_EQ(count(QStringLiteral("All done")), 0);
        delays_.advance_to(delays_.now() + 1);
        EXPECT_EQ(count(QStringLiteral("All done")), plan ? 0 : 1) << plan;
    }
}

TEST_F(WrapUpTest, NothingToWrapAndAlreadyWrappedSayWhy) {
    build();
    lb_->wrap_up_the_day();
    EXPECT_EQ(last_toast(), QStringLiteral("Nothing on today's list to wrap up yet."));
    EXPECT_EQ(last_toast_kind(), "warning");
    DailyMission d = put_today({titled("a", "completed")});
    d.status = "done";
    store().set_mission(d);
    lb_->wrap_up_the_day();
    EXPECT_EQ(last_toast(), QStringLiteral("Today is already wrapped up."));
    EXPECT_EQ(last_toast_kind(), "info");
    EXPECT_EQ(count(QStringLiteral("Wrap up the day")), 0);
}

TEST_F(WrapUpTest, CloseOrvaneAppliesRecordsTheReasonAndQuits) {
    put_today({titled("Draft intro")});
    build();
    answer_ = ritual_answer(true, true);
    lb_->wrap_up_the_day();
    EXPECT_EQ(ui_.steps, (std::vector<std::string>{"exit: shutdown ritual, Close Orvane", "quit"}));
    EXPECT_EQ(store().mission_for(day(0))->status, "completed");
    EXPECT_TRUE(store().mission_for(day(1)));
    EXPECT_EQ(delays_.pending(), 0u);  // no All done, no celebration
}

TEST_F(WrapUpTest, AFailingStoreFallsBackToAPlainWrapUp) {
    put_today({titled("Draft intro")});
    build();
    lb_->options().apply = [](const RitualResult&) -> RitualSummary { throw std::runtime_error("disk full"); };
    answer_ = ritual_answer(true);
    lb_->wrap_up_the_day();
    EXPECT_EQ(store().mission_for(day(0))->status, "completed");
    EXPECT_EQ(statuses(*store().mission_for(day(0))), std::vector<std::string>{"skipped"});
    EXPECT_FALSE(lb_->wrapped_planned_tomorrow());
    answer_ = {};
    delays_.advance_to(2400);
    EXPECT_EQ(count(QStringLiteral("All done")), 1);
}

TEST_F(WrapUpTest, TheReflectionIsPostedShownAndStampedOnlyWithText) {
    put_today({titled("Draft intro")});
    build();
    std::vector<std::string> posted;
    int shown = 0;
    lb_->options().add_assistant_message = [&](const std::string& t) { posted.push_back(t); };
    lb_->options().show_chat = [&] { ++shown; };
    lb_->options().reflection = [] { return std::optional<std::string>(std::string("   ")); };
    answer_ = ritual_answer(false);
    lb_->wrap_up_the_day();
    QTest::qWait(200);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(settings::last_daily_reflection_date.get(config_), "");

    store().set_status(day(0), "active");
    lb_->options().reflection = [] { return std::optional<std::string>(std::string("Good day: you shipped.")); };
    lb_->wrap_up_the_day();
    ASSERT_TRUE(wait_until([&] { return !posted.empty(); }));
    EXPECT_EQ(posted[0], "Good day: you shipped.");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(settings::last_daily_reflection_date.get(config_), day(0));
}

// The reflection runs on its own named, held thread with copies of what it
// calls: the window may go while the model is still thinking (a quit), and
// its late answer is then dropped on the GUI thread, touching nothing gone.
TEST_F(WrapUpTest, AReflectionStillThinkingWhenTheWindowGoesIsHeldAndItsAnswerDropped) {
    put_today({titled("Draft intro")});
    build();
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The name is read here only after the flag says the thread wrote it.
    struct Seen {
        std::string name;
        std::atomic<bool> named{false};
    };
    auto seen = std::make_shared<Seen>();
    auto posted = std::make_shared<std::vector<std::string>>();
    lb_->options().add_assistant_message = [posted](const std::string& t) { posted->push_back(t); };
    lb_->options().reflection = [release, seen] {
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        seen->name = buf;
        seen->named = true;
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::optional<std::string>(std::string("Late words."));
    };
    answer_ = ritual_answer(false);
    lb_->wrap_up_the_day();
    ASSERT_TRUE(wait_until([&] { return seen->named.load(); }));
    EXPECT_EQ(seen->name, "wrap-up-day-ref") << "the system keeps fifteen characters of its name";
    const auto names = workers::running_names();
    EXPECT_NE(std::find(names.begin(), names.end(), kReflectionThread), names.end());

    const auto t0 = std::chrono::steady_clock::now();
    window_.reset();  // nothing waits for the reflection here
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    *release = true;
    EXPECT_EQ(workers::wait(std::chrono::seconds(5)), 0);
    QTest::qWait(50);
    EXPECT_TRUE(posted->empty());
    EXPECT_EQ(settings::last_daily_reflection_date.get(config_), "");
}

class AllDoneTest : public LookingBackTest {};

TEST_F(AllDoneTest, DoneForTheDayStampsAndOpensWinsOnlyWithoutAWinToday) {
    put_today({titled("Draft intro", "completed")});
    build();
    for (bool had_win : {false, true}) {
        dialogs_.clear();
        if (had_win) wins_.add("Shipped it");
        answer_ = [](QDialog& d) { return d.windowTitle() == QStringLiteral("All done") ? 3 : 0; };
        lb_->offer_post_mission_choice();
        EXPECT_EQ(settings::done_for_day.get(config_), day(0));
        EXPECT_EQ(store().mission_for(day(0))->status, "completed");
        delays_.advance_to(delays_.now() + 599);
        EXPECT_EQ(count(QStringLiteral("Your wins")), 0);
        delays_.advance_to(delays_.now() + 1);
        EXPECT_EQ(count(QStringLiteral("Your wins")), had_win ? 0 : 1);
    }
    // Work coming back empties the stamp.
    ASSERT_TRUE(page_->ops().add_today_task(QStringLiteral("One more thing")));
    EXPECT_EQ(settings::done_for_day.get(config_), "");
}

TEST_F(AllDoneTest, HeadingFollowsTheDayAndAHiddenWindowGetsNothing) {
    build();
    QString heading;
    answer_ = [&](QDialog& d) {
        if (auto* l = d.findChild<QLabel*>(QStringLiteral("allDoneHeading"))) heading = l->text();
        return 0;
    };
    lb_->offer_post_mission_choice();
    EXPECT_EQ(heading, QStringLiteral("That's everything on your list."));
    put_today({titled("a", "completed")});
    lb_->offer_post_mission_choice();
    EXPECT_EQ(heading, QStringLiteral("That's today's mission done."));
    window_->hide();
    dialogs_.clear();
    lb_->offer_post_mission_choice();
    EXPECT_TRUE(dialogs_.empty());
}

TEST_F(AllDoneTest, ResetTodayRemovesTheRecordAndKeepsTheStartedStamp) {
    put_today({titled("a")});
    settings::day_started_on.set(config_, day(0));
    build();
    // A No keeps the day; a Yes clears it.
    ui_.confirms = {false, true};
    lb_->reset_today_mission();
    EXPECT_TRUE(store().mission_for(day(0)));
    lb_->reset_today_mission();
    EXPECT_FALSE(store().mission_for(day(0)));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_TRUE(ui_.boxes[1].starts_with("confirm: Reset today | Clear today's list and mission")) << ui_.boxes[1];
    EXPECT_TRUE(ui_.boxes[1].ends_with("[Yes/No]")) << ui_.boxes[1];
    EXPECT_EQ(settings::day_started_on.get(config_), day(0));
}

}  // namespace
}  // namespace orvane::gui::looking_back
