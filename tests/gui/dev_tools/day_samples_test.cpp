// The day, goal, onboarding and task-mode buttons of the developer section,
// pressed by name in a main window with its Today page, day pages and
// lists over the real mission store and task log on a temporary folder,
// offscreen.  Today is 2025-01-08 on a clock the test moves.  Tests that
// need the question asked put the configuration inside the private data
// folder, which counts as the person's own.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "data/goal_store.h"
#include "data/rhythm.h"
#include "data/store_fixture.h"
#include "data/task_in_hand.h"
#include "data/task_log.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/developer/dev_tools/day_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/day/today/focus_ring.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
namespace dev = orvane::gui::dev_tools;
using gui::dashboard::Dashboard;

namespace {

class DaySamples : public StoreTest {
protected:
    ~DaySamples() override {
        window_.reset();
        if (store_) store_->attach_task_log(nullptr);
    }

    // The window; `real` puts its configuration inside the data folder.
    void build(bool real = false) {
        if (real) {
            real_dir_ = std::make_unique<QTemporaryDir>(QString::fromStdString(app_data_root()) +
                                                        QStringLiteral("/day-samples-XXXXXX"));
            config_ =
                std::make_unique<ConfigManager>(real_dir_->filePath("config.json").toStdString(), default_config());
        } else {
            config_ = std::make_unique<ConfigManager>(dir_.file("config.json"), default_config());
        }
        settings::dev_mode.set(*config_, true);
        profiles_ = std::make_unique<ai::ProfileStore>(dir_.file("profile.json"));
        goals_ = std::make_unique<GoalStore>(dir_.file("goals.json"));
        log_ = std::make_unique<TaskLog>(dir_.file("data/task_log.json"));
        store().attach_task_log(log_.get());
        gui::dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.profile_store = profiles_.get();
        stores.goal_store = goals_.get();
        gui::dashboard::PageBuilders pb = orvane::test::placeholder_pages();
        pb.today = [this](Dashboard& w) {
            QWidget* tab = gui::today::make_today_tab(w);
            page_ = static_cast<gui::today::TodayPage*>(tab);
            gui::day_page::DayPagesOptions dp = gui::day_page::window_day_pages_options(w);
            dp.is_front = [] { return false; };
            gui::day_page::install_day_pages(w, *page_, dp);
            gui::day_lists::install_day_lists(w, *page_);
            return tab;
        };
        results_.others = [this](QDialog&) {
            ++list_dialogs_;
            return 0;
        };
        window_ = std::make_unique<Dashboard>(ui_, frame_, config_.get(), false, stores, pb);
    }
    dev::DevTools& tools() const { return *dev::DevTools::of(*window_); }
    void press(const char* name, const json& arg = {}) { ASSERT_TRUE(tools().run_handler(name, arg)) << name; }

    static std::string day(int n) { return QDate(2025, 1, 8).addDays(n).toString(Qt::ISODate).toStdString(); }
    std::vector<std::string> titles_on(const std::string& date) {
        std::vector<std::string> out;
        if (const auto d = store().mission_for(date))
            for (const Task& t : d->tasks) out.push_back(t.title);
        return out;
    }
    void put_today(const std::vector<std::string>& titles, const std::string& goal = {},
                   const std::string& status = "active") {
        DailyMission d;
        d.date = day(0);
        d.main_goal = goal;
        d.status = status;
        for (const auto& t : titles) d.tasks.push_back(task(t));
        store().set_mission(d);
    }

    os::fake::ScopedFakePlatform platform_;
    std::unique_ptr<QTemporaryDir> real_dir_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<ai::ProfileStore> profiles_;
    std::unique_ptr<GoalStore> goals_;
    std::unique_ptr<TaskLog> log_;
    // The window's ports: every question answered No, the dialogs answered
    // at once (the day lists' counted), the waits on the ports' own clock.
    orvane::test::FakeUiPorts ui_;
    orvane::test::DevResults results_{ui_};
    orvane::test::DeveloperFrame frame_;
    std::unique_ptr<Dashboard> window_;
    gui::today::TodayPage* page_ = nullptr;
    int list_dialogs_ = 0;
};

// ------------------------------------------------------------ the sample day

TEST_F(DaySamples, TheSampleDayAddsOnlyWhatIsMissingAndReopensAFinishedDayOnlyWhenItAdds) {
    build();
    press("_dev_task_mode_sample_day");
    EXPECT_EQ(results_.last().message,
              "Added 5 sample tasks to today (5 on the list now).\n\nTask in hand: Write the CSV export writer");
    const auto first = store().today_mission();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->no_goal_day);
    EXPECT_EQ(first->tasks.front().status, "completed");

    press("_dev_task_mode_sample_day");
    EXPECT_EQ(results_.last().message.section('\n', 0, 0), "Added 0 sample tasks to today (5 on the list now).");
    EXPECT_EQ(titles_on(day(0)).size(), 5u);

    // A finished day: reopened only when something was added.
    store().update(day(0), [](DailyMission& d) {
        for (Task& t : d.tasks) t.status = "completed";
        d.status = "completed";
    });
    press("_dev_task_mode_sample_day");
    EXPECT_EQ(store().today_mission()->status, "completed");

    store().update(day(0), [](DailyMission& d) {
        d.status = "Done";
        d.tasks.resize(1);
        d.tasks[0].title = "  REPLY to the three support emails ";
    });
    press("_dev_task_mode_sample_day");
    EXPECT_EQ(results_.last().message.section('\n', 0, 0), "Added 4 sample tasks to today (5 on the list now).");
    EXPECT_EQ(store().today_mission()->status, "active");
}

TEST_F(DaySamples, OnRealDataTheSampleDayAsksAndCancelWritesNothing) {
    build(true);
    dev::ScopedSampleAnswers answers(tools(), false);
    press("_dev_task_mode_sample_day");
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.last().question.title, "Task mode: fill a sample day");
    EXPECT_FALSE(store().today_mission());
    EXPECT_TRUE(results_.shown().empty());
}

TEST_F(DaySamples, MoveNowNeedsASecondOpenTask) {
    build();
    const QString none = "There is no next task to move to. Add a couple (\"Task mode: fill a sample day\") first.";
    press("_dev_task_mode_advance_now");  // no day at all
    EXPECT_EQ(results_.last().message, none);
    put_today({"Only one"});
    press("_dev_task_mode_advance_now");
    EXPECT_EQ(results_.last().message, none);

    put_today({"First", "Second", "Third"});
    press("_dev_task_mode_advance_now");
    EXPECT_EQ(results_.last().message,
              "Was in hand: First\nNow in hand: Second\n\nThe old one is up next, and nothing was marked done.");
    const auto d = store().today_mission();
    ASSERT_TRUE(d);
    EXPECT_EQ(in_hand_title(d->tasks), "Second");
    for (const Task& t : d->tasks) EXPECT_NE(t.status, "completed") << t.title;
}

// -------------------------------------------------------------- the day

TEST_F(DaySamples, TheNoMissionStateAsksAndItsUndoPutsTheDayBack) {
    build(true);
    put_today({"Write", "Send"}, "Ship it");
    dev::ScopedSampleAnswers answers(tools(), false);
    press("_dev_show_no_mission_today");
    EXPECT_EQ(answers.asked().size(), 1u);
    EXPECT_TRUE(store().today_mission());  // Cancel: nothing deleted

    answers.set_answer(true);
    press("_dev_show_no_mission_today");
    EXPECT_FALSE(store().today_mission());
    EXPECT_TRUE(results_.last().message.startsWith("Today's mission is cleared (it had 2 tasks)."));

    window_->dashboard_undo();
    const auto back = store().today_mission();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->main_goal, "Ship it");
    EXPECT_EQ(titles_on(day(0)), (std::vector<std::string>{"Write", "Send"}));

    // A day with no record: cleared, with no task count.
    store().reset_today();
    press("_dev_show_no_mission_today");
    EXPECT_TRUE(results_.last().message.startsWith("Today's mission is cleared.\n\nThe Today tab now shows"));
}

TEST_F(DaySamples, AGoalFreeDayNeverReplacesAGoalAndKeepsTheTasks) {
    build();
    put_today({"Keep me"}, "A real goal");
    press("_dev_open_goal_free_day");
    EXPECT_EQ(results_.last().message,
              "Today already has a real mission:\n\n  A real goal\n\nUse \"Today: show the no mission state\" first "
              "if you want to clear it.");
    EXPECT_EQ(store().today_mission()->main_goal, "A real goal");
    EXPECT_FALSE(store().today_mission()->no_goal_day);

    put_today({"Keep me", "And me"});
    press("_dev_open_goal_free_day");
    EXPECT_TRUE(store().today_mission()->no_goal_day);
    EXPECT_EQ(titles_on(day(0)).size(), 2u);
    EXPECT_TRUE(
        results_.last().message.startsWith("Today (2025-01-08) now has a mission record with no goal, "
                                           "no_goal_day=True."));
}

TEST(DayCopy, TheGoalFreeCopyHasEveryToneAndBothForms) {
    const QString copy = dev::no_goal_day_copy();
    for (const char* tone : {"[gentle]", "[direct]", "[firm]", "[very_strict]", "[blocked, no mission]"})
        EXPECT_TRUE(copy.contains(QString::fromLatin1(tone))) << tone;
    EXPECT_EQ(copy.count("  with a mission:  "), 4);
    EXPECT_EQ(copy.count("  without one:     "), 4);
    EXPECT_TRUE(copy.contains("ship the homepage copy"));
    EXPECT_TRUE(copy.endsWith("with nothing on the list."));
}

// -------------------------------------------------------- earlier days

TEST_F(DaySamples, TheUnfinishedSamplesLandOnTheirDaysOnceEvenOnALaterDay) {
    build();
    press("_dev_unfinished_sample_days");
    EXPECT_EQ(titles_on(day(-1)),
              (std::vector<std::string>{"Answer the Reddit thread about blockers", "Renew the domain",
                                        "Call the accountant about the LLC filing"}));
    EXPECT_EQ(titles_on(day(-3)), std::vector<std::string>{"Clean up the brain dump"});
    EXPECT_EQ(titles_on(day(-10)), std::vector<std::string>{"Sort the old receipts"});
    EXPECT_EQ(results_.last().message, "Added 5 tasks to three past days. The From earlier days panel now offers 4.");

    press("_dev_unfinished_sample_days");
    EXPECT_EQ(results_.last().message.section('.', 0, 0), "Added 0 tasks to three past days");

    // The next day: the log already holds every title, so the new dates
    // get nothing and no empty record.
    set_day(2025, 1, 9);
    press("_dev_unfinished_sample_days");
    EXPECT_EQ(results_.last().message.section('.', 0, 0), "Added 0 tasks to three past days");
    EXPECT_FALSE(store().mission_for(day(-2)));
    EXPECT_FALSE(store().mission_for(day(-9)));
}

TEST_F(DaySamples, TheWeekOldLetGoWithNothingThatOldWritesNothing) {
    build();
    DailyMission d;
    d.date = day(-2);
    d.tasks.push_back(task("Two days old"));
    store().set_mission(d);
    const auto before = log_->entries();
    press("_dev_unfinished_let_go_old");
    EXPECT_EQ(results_.last().message,
              "Nothing waiting is more than a week old. \"Unfinished: fill three earlier "
              "days\" adds one that is.");
    EXPECT_EQ(log_->entries(), before);
    EXPECT_EQ(list_dialogs_, 0);
}

TEST_F(DaySamples, TheWaitingReportGroupsByDay) {
    build();
    press("_dev_unfinished_sample_days");
    press("_dev_unfinished_report");
    EXPECT_EQ(results_.last().message.toStdString(),
              "Waiting: 4\n  Yesterday\n    Answer the Reddit thread about blockers\n    Call the accountant about the "
              "LLC filing\n  Sunday 5 January\n    Clean up the brain dump\n  Sunday 29 December 2024\n    Sort the "
              "old receipts\n\nLet go so far: 0\nBrought forward so far: 0");
}

// ------------------------------------------------------- scratch task log

TEST_F(DaySamples, TheScratchLogIsACopyThatGoesAwayAndLeavesTheRealLogAlone) {
    build();
    put_today({"Today's own"});
    const auto real_before = log_->entries();
    const auto scratch_folders = [] {
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("orvane-tasklog-scratch-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const QStringList folders_before = scratch_folders();
    QString title;
    std::size_t cards = 0;
    results_.others = [&](QDialog& d) {
        title = d.windowTitle();
        if (auto* log = qobject_cast<gui::task_log_dialog::TaskLogDialog*>(&d)) cards = log->groups_total();
        return 0;
    };
    press("_dev_task_log_scratch_clear");
    // The log's window, then the result.
    EXPECT_EQ(ui_.dialogs,
              (std::vector<QString>{QStringLiteral("Task log (scratch copy)"), QStringLiteral("Task log scratch copy")}));
    EXPECT_EQ(title, "Task log (scratch copy)");
    EXPECT_EQ(cards, 3u);  // today, yesterday and three days ago
    EXPECT_EQ(results_.last().message,
              "The copy had 3 task(s) from before today over 2 day(s), 3 of them samples, and 4 task(s) in it when the "
              "window closed. The copy is deleted and your real log was not touched.");
    EXPECT_EQ(log_->entries(), real_before);
    EXPECT_EQ(scratch_folders(), folders_before);

    // A log with earlier tasks of its own gets no samples.
    DailyMission d;
    d.date = day(-4);
    d.tasks.push_back(task("Earlier"));
    store().set_mission(d);
    results_.others = [](QDialog&) { return 0; };
    press("_dev_task_log_scratch_clear");
    EXPECT_EQ(results_.last().message,
              "The copy had 1 task(s) from before today over 1 day(s), and 2 task(s) in it when the window closed. The "
              "copy is deleted and your real log was not touched.");
}

// ------------------------------------------------------- stats and ring

TEST_F(DaySamples, TheStatSampleIsTaggedAndBackDatedAndNeverMovesARealNudge) {
    build();
    store().record_nudge("real one", "real.site", "why", "warn");
    press("_dev_fill_stat_sample");
    const DailyStats stats = store().today_stats();
    EXPECT_DOUBLE_EQ(stats.focused_minutes, 87.25);
    EXPECT_DOUBLE_EQ(stats.distracted_minutes, 28.5);
    EXPECT_EQ(stats.nudges_sent, 6);
    const json b = store().today_breakdown();
    for (const char* kind : {"focused", "distracted"})
        for (const auto& [source, minutes] : b[kind].items()) EXPECT_TRUE(is_sample_source(source)) << source;
    EXPECT_DOUBLE_EQ(b["focused"]["dev-sample: code.exe"].get<double>(), 42.0);
    EXPECT_DOUBLE_EQ(b["distracted"]["dev-sample"].get<double>(), 2.0);
    const json& nudges = b["nudges"];
    ASSERT_EQ(nudges.size(), 6u);
    EXPECT_EQ(nudges[0]["for"], "real.site");
    const double now = orvane::now();
    const int ago[] = {95, 70, 48, 30, 6};
    for (int i = 0; i < 5; ++i) {
        const json& n = nudges[static_cast<std::size_t>(i + 1)];
        EXPECT_TRUE(is_sample_source(n["for"].get<std::string>()));
        EXPECT_DOUBLE_EQ(n["at"].get<double>(), now - ago[i] * 60.0);
    }
    EXPECT_EQ(nudges[3]["kind"], "block warning");
}

TEST_F(DaySamples, OnAFullNudgeListTheStatSampleStillCountsFiveAndDatesNothing) {
    build();
    for (std::size_t i = 0; i < KEEP_NUDGES_PER_DAY; ++i)
        store().record_nudge("real", "site", "why", "warn", 100.0 + i);
    const json before = store().today_breakdown()["nudges"];
    press("_dev_fill_stat_sample");
    EXPECT_EQ(store().today_stats().nudges_sent, static_cast<long long>(KEEP_NUDGES_PER_DAY) + 5);
    EXPECT_EQ(store().today_breakdown()["nudges"], before);
}

TEST(DevSampleSource, OnlyTheTagAndItsNamedFormsCount) {
    EXPECT_EQ(dev::sample_source(""), "dev-sample");
    EXPECT_EQ(dev::sample_source("youtube.com"), "dev-sample: youtube.com");
    for (const char* s : {"dev-sample", "dev-sample: code.exe"}) EXPECT_TRUE(is_sample_source(s)) << s;
    for (const char* s : {"", "code.exe", "dev-samples", "my dev-sample"}) EXPECT_FALSE(is_sample_source(s)) << s;
}

TEST_F(DaySamples, TheRingPreviewStepsThroughTheSplitsAndComesBack) {
    build();
    auto* hero = page_->mission_hero();
    ASSERT_NE(hero, nullptr);
    const auto real = hero->focus_ring()->minutes();
    press("_dev_preview_today_ring");
    const std::pair<double, double> steps[] = {{0, 0}, {12, 0}, {95, 25}, {30, 90}};
    ui_.advance(1200);
    for (const auto& step : steps) {
        EXPECT_TRUE(hero->previewing());
        EXPECT_EQ(hero->focus_ring()->minutes(), step);
        ui_.advance(2400);
    }
    EXPECT_FALSE(hero->previewing());
    EXPECT_EQ(hero->focus_ring()->minutes(), real);
}

// ---------------------------------------------------- clear by phrase

TEST_F(DaySamples, APhraseOfFillerWordsIsVagueAndCountsNothing) {
    build();
    put_today({"the report"});
    press("_dev_clear_phrase_preview", json("the a of it"));
    EXPECT_EQ(results_.last().title, "Clear by phrase");
    EXPECT_EQ(results_.last().message,
              "Phrase: the a of it\nWords it matches on: (none)\n\nToo vague: the companion would clear nothing and "
              "ask what they meant.\n\nlet_go_tasks would let go of 0 waiting from earlier days:\n\nremove_tasks "
              "would remove 0 from today's list:\n\nNothing was changed.");

    put_today({"Renew the domain", "Write the report"});
    press("_dev_clear_phrase_preview", json("the report"));
    EXPECT_TRUE(results_.last().message.contains("remove_tasks would remove 1 from today's list:\n  Write the report"));
    EXPECT_EQ(titles_on(day(0)).size(), 2u);
}

TEST_F(DaySamples, TheRowWithoutAPhraseAsksForOneAndACancelReportsNothing) {
    build();
    put_today({"Write the report"});
    results_.clear();
    // Cancelled: nothing is reported.
    press("_dev_clear_phrase_preview");
    EXPECT_EQ(ui_.dialogs, std::vector<QString>{QStringLiteral("Clear by phrase: preview")});
    EXPECT_TRUE(results_.shown().empty());

    // Typed and accepted: the preview of what was typed, as typed.
    results_.others = [](QDialog& d) {
        auto* ask = qobject_cast<gui::controls::ZuveveModal*>(&d);
        if (!ask || !ask->input()) return int(QDialog::Rejected);
        EXPECT_TRUE(ask->body_label()->text().contains(QStringLiteral("Which phrase? (nothing is changed)")));
        ask->input()->setText(QStringLiteral("the report"));
        return int(QDialog::Accepted);
    };
    press("_dev_clear_phrase_preview");
    ASSERT_EQ(results_.shown().size(), 1u);
    EXPECT_EQ(results_.last().title, "Clear by phrase");
    EXPECT_TRUE(results_.last().message.startsWith("Phrase: the report\n")) << results_.last().message.toStdString();
    EXPECT_TRUE(results_.last().message.contains("remove_tasks would remove 1 from today's list:\n  Write the report"));
    EXPECT_EQ(titles_on(day(0)).size(), 1u);
}

// --------------------------------------------------- drafts and local mode

TEST_F(DaySamples, FullyLocalStopsBothDraftsAndTheReportSaysWhy) {
    build();
    settings::privacy_mode.set(*config_, "fully_local");
    profiles_->update_profile(json{{"computer_goals", "Ship the export"}});
    dev::ScopedSampleAnswers answers(tools(), true);
    press("_dev_draft_my_goals_page");
    EXPECT_EQ(results_.last().message,
              "Not started.\n\nThe AI mode is Fully local, so nothing is sent and no draft is made.");
    EXPECT_TRUE(results_.last().error);
    press("_dev_draft_goals_from_onboarding");
    EXPECT_TRUE(results_.last().message.startsWith("Not started.\n\n"));
    press("_dev_goal_draft_report");
    EXPECT_EQ(results_.last().message.count("would not run (fully_local)"), 3);
    EXPECT_TRUE(results_.last().message.contains("\n  current_project: Ship the export\n"));
    EXPECT_TRUE(results_.last().message.contains("\n  role: (not given)\n"));

    // Already Fully local: nothing is asked and nothing changes.
    press("_dev_fully_local_from_setup");
    EXPECT_TRUE(results_.last().message.startsWith("This install is already in Fully local mode"));
    EXPECT_TRUE(answers.asked().empty());
}

TEST_F(DaySamples, TheAboutMeDraftCountsWhatIsTypedInTheBox) {
    build(true);
    profiles_->update_profile(json{{"computer_goals", "Ship the export"}});
    config_->set({"goals"}, "saved words");
    auto& drafts = gui::goal_draft_ui::install_goal_drafts(*window_);
    QPlainTextEdit box;
    drafts.set_goals_input(&box);
    dev::ScopedSampleAnswers answers(tools(), false);
    const struct {
        const char* typed;
        const char* says;
    } cases[] = {
        {"  typed, not saved  ", "It REPLACES the 16 characters on the page now."},
        {"", "It REPLACES the 11 characters on the page now."},
    };
    for (const auto& c : cases) {
        box.setPlainText(QString::fromUtf8(c.typed));
        press("_dev_draft_my_goals_page");
        ASSERT_FALSE(answers.asked().empty()) << results_.last().message.toStdString();
        EXPECT_TRUE(answers.last().question.writes.front().endsWith(QString::fromUtf8(c.says))) << c.typed;
    }
    EXPECT_TRUE(results_.shown().empty());  // Cancel: no draft started
}

}  // namespace

namespace {

TEST(DevSampleRhythm, TheRhythmLeavesTheSampleMinutesOut) {
    DayReading reading;
    DailyStats stats;
    stats.date = "2025-01-08";  // a Wednesday
    stats.focused_minutes = 100.0;
    reading.stats = stats;
    reading.breakdown = json{{"focused", {{"dev-sample: code.exe", 30.0}, {"dev-sample", 12.0}, {"editor", 58.0}}}};
    const RhythmReport r = analyze_days({{"2025-01-08", reading}}, 28);
    EXPECT_DOUBLE_EQ(r.by_weekday[2].second.focused_minutes, 58.0);

    // A day of sample minutes only adds nothing.
    reading.breakdown = json{{"focused", {{"dev-sample", 100.0}}}};
    EXPECT_DOUBLE_EQ(analyze_days({{"2025-01-08", reading}}, 28).by_weekday[2].second.focused_minutes, 0.0);
}

}  // namespace
