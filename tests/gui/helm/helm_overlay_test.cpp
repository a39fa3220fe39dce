// The Rera offscreen over real mission, reminder, goal, brain dump and
// learning stores in a temporary folder, the situation service and a
// manual clock: the glance bar, the task rows and their toggle, goal
// steps, the input card's instant answers and its microphone, dismissal,
// the layout and the person's drags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "ai/situation.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/helm_settings.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/task_in_hand.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/dictation/dictation_button.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/theme/motion.h"

namespace orvane::gui::helm {
namespace {

bool wait_for(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

Task task(const std::string& title, const std::string& status = "pending", const std::string& goal_id = {}) {
    Task t;
    t.title = title;
    t.status = status;
    t.goal_id = goal_id;
    return t;
}

class HelmTest : public ::testing::Test {
protected:
    HelmTest() {
        clock_.set_local(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        theme::motion::set_reduce_motion(false);
    }
    ~HelmTest() override { theme::motion::set_reduce_motion(false); }

    void day(const std::string& goal, std::vector<Task> tasks, const std::string& status = "active") {
        DailyMission d;
        d.main_goal = goal;
        d.status = status;
        d.tasks = std::move(tasks);
        missions_.set_mission(d);
    }
    std::unique_ptr<HelmOverlay> make(bool with_goals = true) {
        HelmOverlay::Stores s{&missions_, &reminders_, with_goals ? &goals_ : nullptr, &situation_};
        return std::make_unique<HelmOverlay>(ui_, &config_, mic(), s);
    }
    // A microphone whose recordings are the test's to script.
    dictation::MicServices mic() {
        return {[this](orvane::dictation::SpeechOptions o) {
                    auto* w = new test::ScriptedSpeechWorker(std::move(o));
                    workers_.push_back(w);
                    return dictation::thread_handle<orvane::dictation::SpeechWorker>(w);
                },
                {}};
    }
    std::vector<Task> today_tasks() const {
        const auto d = missions_.today_mission();
        return d ? d->tasks : std::vector<Task>{};
    }

    ManualClock clock_;
    ScopedClock scoped_{clock_};
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    MissionStore missions_{dir_.file("missions.json")};
    ReminderStore reminders_{dir_.file("reminders.json")};
    GoalStore goals_{dir_.file("goals.json")};
    BrainDumpStore dump_{dir_.file("brain_dump.json")};
    LearningStore learning_{dir_.file("learning.json")};
    ai::SituationService situation_{
        ai::SituationStores{&missions_, &goals_, &reminders_, &dump_, &learning_, nullptr, &config_}};
    test::FakeUiPorts ui_;
    std::vector<QPointer<test::ScriptedSpeechWorker>> workers_;
};

TEST_F(HelmTest, TheGlanceBarReadsTheDay) {
    struct Case {
        const char* what;
        std::string goal, status;
        std::vector<Task> tasks;
        QString headline, mission;  // an empty mission line is hidden
    };
    const std::vector<Case> cases = {
        {"mission marked completed with open tasks", "Ship the beta", "completed",
         {task("Write notes"), task("Send it", "completed")}, QStringLiteral("You wrapped up today"),
         QStringLiteral("Mission: Ship the beta")},
        {"a goal and no tasks", "Ship   the\tbeta", "active", {}, QStringLiteral("Ship the beta"), QString()},
        {"every task closed", "Ship the beta", "active",
         {task("One", "completed"), task("Two", "skipped")}, QStringLiteral("Everything on today's list is done"),
         QStringLiteral("Mission: Ship the beta")},
        {"the task in hand", "A very long mission goal that goes well past the cut of the line", "active",
         {task("Done one", "completed"), task("  Draft   the intro  ")}, QStringLiteral("Current task: Draft the intro"),
         QStringLiteral("Mission: A very long mission goal that goes wel\u2026")},
        {"an untitled task in hand", "", "active", {task("")}, QStringLiteral("Current task: (untitled)"), QString()},
    };
    for (const Case& c : cases) {
        day(c.goal, c.tasks, c.status);
        auto helm = make();
        EXPECT_EQ(helm->headline()->text(), c.headline) << c.what;
        EXPECT_EQ(helm->mission_line()->isHidden(), c.mission.isEmpty()) << c.what;
        if (!c.mission.isEmpty()) {
            EXPECT_EQ(helm->mission_line()->text(), c.mission) << c.what;
        }
    }
    missions_.reset_today();
    auto empty = make(false);
    EXPECT_EQ(empty->headline()->text(), QStringLiteral("Nothing on today's list yet"));
    EXPECT_EQ(empty->task_rows().size(), 0u);
    EXPECT_TRUE(empty->goals_heading()->isHidden());
    HelmOverlay bare(ui_, &config_, mic());
    EXPECT_EQ(bare.headline()->text(), QStringLiteral("Nothing on today's list yet"));
    EXPECT_EQ(bare.reminder_label()->text(), QStringLiteral("No reminders"));
    EXPECT_TRUE(bare.extras_label()->isHidden());
}

TEST_F(HelmTest, ThirteenTasksShowTwelveRowsWhileTheFiguresCountThirteen) {
    std::vector<Task> tasks;
    for (int i = 1; i <= 13; ++i) tasks.push_back(task("Task " + std::to_string(i), i <= 3 ? "completed" : "pending"));
    day("Ship", tasks);
    auto helm = make();
    EXPECT_EQ(helm->task_rows().size(), 12u);
    EXPECT_EQ(helm->count_label()->text(), QStringLiteral("3/13 tasks"));
    EXPECT_EQ(helm->tasks_heading()->text(), QStringLiteral("TASKS \u00b7 3/13"));
    EXPECT_EQ(helm->task_rows()[0]->text(), QStringLiteral("  \u2713   Task 1"));
    EXPECT_EQ(helm->task_rows()[3]->text(), QStringLiteral("  \u25cb   Task 4"));
}

TEST_F(HelmTest, ASkippedTaskCountsAsOpenAndAClickCompletesItInPlace) {
    day("Ship", {task("Write", "completed"), task("Skipped one", "skipped"), task("Later")});
    auto helm = make();
    EXPECT_EQ(helm->count_label()->text(), QStringLiteral("1/3 tasks"));
    const auto rows = helm->task_rows();
    ASSERT_EQ(rows.size(), 3u);
    QPushButton* skipped = rows[1];
    EXPECT_EQ(skipped->text(), QStringLiteral("  \u25cb   Skipped one"));
    skipped->click();
    EXPECT_EQ(status_of(today_tasks()[1]), "completed");
    EXPECT_EQ(helm->task_rows()[1], skipped) << "the row is updated, not rebuilt";
    EXPECT_EQ(skipped->text(), QStringLiteral("  \u2713   Skipped one"));
    EXPECT_TRUE(skipped->property("done").toBool()) << "drawn as done";
    EXPECT_EQ(helm->count_label()->text(), QStringLiteral("2/3 tasks"));
    EXPECT_EQ(helm->tasks_heading()->text(), QStringLiteral("TASKS \u00b7 2/3"));
    skipped->click();
    EXPECT_EQ(status_of(today_tasks()[1]), "active") << "reopened, it becomes the task in hand";
    EXPECT_EQ(skipped->text(), QStringLiteral("  \u25cb   Skipped one"));
    EXPECT_EQ(helm->headline()->text(), QStringLiteral("Current task: Skipped one"));
}

TEST_F(HelmTest, TheRemindersAndTheExtraCountsComeFromTheStores) {
    const double now = clock_.now();
    reminders_.add(NewReminder{.content = "stretch", .fire_at = now + 3599});
    reminders_.add(NewReminder{.content = "later", .fire_at = now + 7200});
    dump_.add("call the bank", "note");
    dump_.add("idea for the talk", "idea");
    learning_.add("front", "back");
    auto helm = make();
    EXPECT_EQ(helm->reminder_label()->text(), QStringLiteral("Next reminder in 59m"));
    EXPECT_FALSE(helm->extras_label()->isHidden());
    EXPECT_EQ(helm->extras_label()->text(), QStringLiteral("2 notes  \u00b7  1 card due"));
    clock_.advance(3599 - 20);
    helm->refresh();
    EXPECT_EQ(helm->reminder_label()->text(), QStringLiteral("Next reminder in 1m"));
}

TEST_F(HelmTest, AGoalStepOnTodayIsNotOfferedAndAClickedOneGoesAtTheNextRefresh) {
    const Goal on_today = goals_.add("Already planned");
    const Goal waiting = goals_.add("Book the venue");
    const Goal other = goals_.add("Write the invite");
    day("Ship", {task("renamed step", "pending", on_today.id)});
    auto helm = make();
    const auto ids = [&] {
        QStringList out;
        for (QPushButton* r : helm->goal_rows()) out << r->property("goal_id").toString();
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{QString::fromStdString(waiting.id), QString::fromStdString(other.id)}));
    QSignalSpy asked(helm.get(), &HelmOverlay::roadmap_task_to_today);
    QObject::connect(helm.get(), &HelmOverlay::roadmap_task_to_today, helm.get(),
            [&](const QString& title, const QString& goal_id) {
                auto d = *missions_.today_mission();
                d.tasks.push_back(task(title.toStdString(), "pending", goal_id.toStdString()));
                missions_.set_mission(d);
            });
    helm->goal_rows()[0]->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("Book the venue"));
    EXPECT_EQ(asked[0][1].toString(), QString::fromStdString(waiting.id));
    QTest::qWait(40);
    EXPECT_EQ(ids().size(), 2) << "not before the refresh";
    EXPECT_TRUE(wait_for([&] { return ids() == QStringList{QString::fromStdString(other.id)}; }, 10000));
}

TEST_F(HelmTest, EscapeTwiceDismissesOnceAndEveryCloseSaysDismissed) {
    auto helm = make();
    QSignalSpy dismissed(helm.get(), &HelmOverlay::dismissed);
    helm->summon();
    QTest::keyClick(helm.get(), Qt::Key_Escape);
    QTest::keyClick(helm.get(), Qt::Key_Escape);
    EXPECT_TRUE(helm->dismissing());
    // The leaving fade closes it when it ends, later on a loaded machine.
    EXPECT_TRUE(wait_for([&] { return !helm->isVisible(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(dismissed.count(), 1);
    helm->summon();
    EXPECT_FALSE(helm->dismissing());
    helm->close();
    EXPECT_EQ(dismissed.count(), 2);
    helm->summon();
    QTest::mouseClick(helm.get(), Qt::LeftButton, {}, QPoint(helm->width() / 2, helm->height() - 5));
    EXPECT_TRUE(wait_for([&] { return dismissed.count() == 3; }, 10000)) << "a press on the dim";
}

TEST_F(HelmTest, ChatModeNeverShowsTheInputCard) {
    auto helm = make();
    helm->set_chat_mode(true);
    helm->summon();
    QTest::qWait(250);
    EXPECT_TRUE(helm->panel(QStringLiteral("input"))->isHidden());
    EXPECT_TRUE(helm->panel(QStringLiteral("top"))->isVisible());
    helm->close();
    helm->summon();
    EXPECT_TRUE(helm->panel(QStringLiteral("input"))->isHidden());
    helm->set_chat_mode(false);
    EXPECT_TRUE(helm->panel(QStringLiteral("input"))->isVisible());
}

TEST_F(HelmTest, TheInputComputesCopiesOnEnterAndSubmitsOtherText) {
    auto helm = make();
    helm->summon();
    QSignalSpy submitted(helm.get(), &HelmOverlay::submitted);
    QLineEdit* input = helm->input();
    QTest::keyClicks(input, QStringLiteral("15% off 47"));
    EXPECT_FALSE(helm->compute_line()->isHidden());
    EXPECT_EQ(helm->compute_line()->text(), QStringLiteral("=  47 - 15% = 39.95  (save 7.05)"));
    EXPECT_GT(helm->compute_line()->geometry().top(), input->geometry().bottom()) << "the card grew for the line";
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("39.95  (save 7.05)"));
    EXPECT_EQ(helm->compute_line()->text(), QStringLiteral("=  47 - 15% = 39.95  (save 7.05)   \u2713 copied"));
    EXPECT_TRUE(input->text().isEmpty());
    QTest::keyClicks(input, QStringLiteral("98.6f to c"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("37\u00b0C"));
    EXPECT_TRUE(helm->compute_line()->text().endsWith(QStringLiteral("   \u2713 copied")));
    QTest::keyClicks(input, QStringLiteral("remind me to stretch at 3"));
    EXPECT_TRUE(helm->compute_line()->isHidden());
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][0].toString(), QStringLiteral("remind me to stretch at 3"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1) << "an empty line sends nothing";
}

TEST_F(HelmTest, ChipsSayTheirKeys) {
    auto helm = make();
    QSignalSpy action(helm.get(), &HelmOverlay::action);
    QStringList keys;
    for (const HelmChip& c : kHelmChips) {
        QPushButton* chip = helm->chip(QString::fromLatin1(c.key));
        ASSERT_NE(chip, nullptr) << c.key;
        EXPECT_EQ(chip->text(), QStringLiteral("  ") + QString::fromUtf8(c.label));
        chip->click();
        keys << QString::fromLatin1(c.key);
    }
    QStringList said;
    for (const auto& a : action) said << a[0].toString();
    EXPECT_EQ(said, keys);
}

void drag(QWidget* panel, QPoint by) {
    const QPoint from = panel->rect().center();
    const QPoint g = panel->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QMouseEvent move(QEvent::MouseMove, from + by, g + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, from + by, g + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
}

TEST_F(HelmTest, LayoutOnAFullHdAreaAndDragsThatLast) {
    theme::motion::set_reduce_motion(true);
    auto helm = make();
    helm->summon();
    helm->setGeometry(QRect(0, 0, 1920, 1080));
    helm->relayout();
    DragFrame* top = helm->panel(QStringLiteral("top"));
    DragFrame* tasks = helm->panel(QStringLiteral("tasks"));
    DragFrame* rail = helm->panel(QStringLiteral("rail"));
    DragFrame* input = helm->panel(QStringLiteral("input"));
    EXPECT_EQ(top->geometry(), QRect(22, 22, 1876, 58));
    EXPECT_EQ(tasks->geometry(), QRect(1568, 94, 330, 964));
    const int x1 = 22 + rail->width() + 14, x2 = 1568 - 14;
    EXPECT_EQ(input->x(), x1 + (x2 - x1 - input->width()) / 2);
    EXPECT_EQ(input->y(), 94 + 250);

    drag(tasks, QPoint(-40, 25));
    EXPECT_EQ(tasks->pos(), QPoint(1528, 119));
    EXPECT_EQ(settings::helm_offsets.get(config_), json::parse(R"({"tasks": [-40, 25]})"));
    helm->close();
    helm->summon();
    helm->setGeometry(QRect(0, 0, 1920, 1080));
    helm->relayout();
    EXPECT_EQ(tasks->pos(), QPoint(1528, 119)) << "kept across summonses";

    auto again = make();  // a restart reads the stored drags
    again->setGeometry(QRect(0, 0, 1920, 1080));
    again->relayout();
    EXPECT_EQ(again->panel(QStringLiteral("tasks"))->pos(), QPoint(1528, 119));

    again->reset_button()->click();
    EXPECT_EQ(settings::helm_offsets.get(config_), json::object());
    EXPECT_EQ(again->panel(QStringLiteral("tasks"))->pos(), QPoint(1568, 94));
}

TEST_F(HelmTest, APanelStoredFarOffScreenIsShownWithItsEdgeInReach) {
    settings::helm_offsets.set(config_, json::parse(R"({"top": [-5000, 9000]})"));
    auto helm = make();
    helm->setGeometry(QRect(0, 0, 1920, 1080));
    helm->relayout();
    const QRect top = helm->panel(QStringLiteral("top"))->geometry();
    EXPECT_GE(QRect(0, 0, 1920, 1080).intersected(top).width(), 48);
    EXPECT_GE(QRect(0, 0, 1920, 1080).intersected(top).height(), 48);
    EXPECT_EQ(helm->stored_offsets().at("top"), QPoint(-5000, 9000)) << "the stored drag is kept";
    EXPECT_EQ(settings::helm_offsets.get(config_), json::parse(R"({"top": [-5000, 9000]})"));
}

// The input card's microphone records through the worker factory the Rera
// is handed and says a failed recording through the ports handed with it;
// a microphone with no factory is refused when the Rera is built.
TEST_F(HelmTest, TheMicrophoneRecordsAndToastsThroughWhatTheReraIsHanded) {
    auto helm = make();
    auto* mic = helm->findChild<dictation::DictationButton*>(QStringLiteral("helm_mic"));
    ASSERT_NE(mic, nullptr);
    mic->click();
    ASSERT_EQ(workers_.size(), 1u);
    workers_.back()->fail(QStringLiteral("NO_SPEECH: Too quiet."));
    ASSERT_EQ(ui_.toasts.size(), 1u);
    EXPECT_EQ(ui_.toasts[0], (std::pair<std::string, std::string>{"info", "Too quiet."}));
    workers_.back()->end();
    for (int i = 0; i < 400 && mic->busy(); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_FALSE(mic->busy());

    EXPECT_THROW(HelmOverlay(ui_, &config_, dictation::MicServices{}), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::gui::helm
