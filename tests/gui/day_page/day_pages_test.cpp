// The main window's day pages over the real mission store on a temporary
// folder, offscreen: which page opens for which day, the header words, the
// whole-window morning, Back, previews, confirming and its failures, a plan
// set aside with undo and redo, the morning's rules and the pages a date
// change closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/day_plans.h"
#include "data/store_fixture.h"
#include "data/today_tasks.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace orvane::gui::day_page {
namespace {

// The fixture's today is 2025-01-08, 09:00 local time.
constexpr char kToday[] = "2025-01-08";
constexpr char kYesterday[] = "2025-01-07";

double local_epoch(int y, int m, int d, int h) {
    return static_cast<double>(QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch());
}

void drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class DayPagesTest : public StoreTest {
protected:
    DayPagesTest()
        : config_(dir_.file("config.json"), default_config()), profiles_(dir_.file("profile.json")) {}

    void build(DayPagesOptions extra = {}) {
        dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.profile_store = &profiles_;
        dashboard::PageBuilders pb = orvane::test::placeholder_pages();
        extra.engine = [this] { return engine_; };
        if (!extra.is_front) extra.is_front = [this] { return front_; };
        extra.begin_day = [this](const json& mode, const startup_appearance::Surfaces& s,
                                 const startup_appearance::DayStart& d) {
            ++begin_days_;
            return startup_appearance::begin_day(mode, s, d);
        };
        pb.today = [this, extra](dashboard::Dashboard& w) {
            QWidget* tab = today::make_today_tab(w);
            today_ = static_cast<today::TodayPage*>(tab);
            DayPagesOptions o = extra;
            const DayPagesOptions real = window_day_pages_options(w);
            if (!o.save) o.save = real.save;
            o.today = real.today;
            o.idle = real.idle;
            o.clock = real.clock;
            pages_ = install_day_pages(w, *today_, std::move(o));
            return tab;
        };
        window_ = std::make_unique<dashboard::Dashboard>(ui_, orvane::test::bare_frame(), &config_, false, stores, pb);
    }
    DailyMission save_today(const std::string& goal, std::vector<Task> tasks, double created_at = 0) {
        DailyMission d;
        d.date = kToday;
        d.main_goal = goal;
        d.tasks = std::move(tasks);
        if (created_at > 0) d.created_at = created_at;
        return store().set_mission(d);
    }
    static Task made(const std::string& id, const std::string& title, const std::string& recurring = "") {
        Task t = task(title);
        t.id = id;
        t.recurring = recurring;
        return t;
    }
    // A plan for today written the evening before.
    DailyMission save_plan() {
        return save_today("Planned goal", {made("p1", "Planned one"), made("p2", "Planned two")},
                          local_epoch(2025, 1, 7, 21));
    }
    std::string started() { return settings::day_started_on.get(config_); }
    QString kicker() const { return pages_->day_page()->kicker_label()->text(); }

    ConfigManager config_;
    ai::ProfileStore profiles_;
    std::shared_ptr<test::ScriptedEngine> engine_ = std::make_shared<test::ScriptedEngine>();
    std::vector<std::pair<QString, QString>> toasts_;
    // The program's own ports, keeping the window's toasts and boxes
    // ("title|body") instead of showing them.
    struct KeptToasts : dashboard::RealUiPorts {
        explicit KeptToasts(std::vector<std::pair<QString, QString>>& kept) : kept_(kept) {}
        void toast(QWidget*, const QString& kind, const QString& text) override { kept_.emplace_back(kind, text); }
        void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
            boxes.push_back(title + "|" + body);
        }
        std::vector<std::pair<QString, QString>>& kept_;
        std::vector<QString> boxes;
    } ui_{toasts_};
    std::unique_ptr<dashboard::Dashboard> window_;
    today::TodayPage* today_ = nullptr;
    DayPages* pages_ = nullptr;
    bool front_ = false;
    int begin_days_ = 0;
};

TEST(DayPageWords, HeaderWordsPerKeyAndStep) {
    struct Case {
        QString mode;
        bool next, planned, takeover;
        QString key;
        const char* kicker;
        const char* intent;
        const char* review;
    } cases[] = {
        {"new", true, false, false, "next", kKickerNext, kLineNextIntent, kLineNextReview},
        {"new", false, true, true, "planned", kKickerStart, kLinePlanned, kLinePlanned},
        {"new", false, false, true, "new", kKickerStart, kLineNewIntent, kLineNewReview},
        {"new", false, false, false, "add", kKickerAdd, kLineAdd, kLineAdd},
        {"add", false, false, false, "add", kKickerAdd, kLineAdd, kLineAdd},
        {"edit", false, false, false, "edit", kKickerEdit, kLineEdit, kLineEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QString key = header_key(c.mode, c.next, c.planned, c.takeover);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(header_words_for(key, 0, false), std::make_pair(QString(c.kicker), QString(c.intent)));
        EXPECT_EQ(header_words_for(key, 1, false), std::make_pair(QString(c.kicker), QString(c.review)));
    }
    EXPECT_EQ(header_words_for("planned", 0, true).second,
              QString(kPreviewNote) + QStringLiteral(" ") + QString(kLinePlanned));
}

TEST_F(DayPagesTest, WhichPageOpens) {
    build();
    // No record: a blank page in the Today area to add a mission, with Back and no skip.
    pages_->open_daily_mission_prompt();
    DayPage* page = pages_->day_page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mode(), "new");
    EXPECT_FALSE(page->takeover());
    EXPECT_EQ(kicker(), kKickerAdd);
    EXPECT_FALSE(page->back_button()->isHidden());
    EXPECT_TRUE(page->form()->skip_button()->isHidden());
    EXPECT_EQ(today_->currentWidget(), page);

    // Tasks without a goal: an add with the record in the form.
    save_today("", {made("a", "Typed task")});
    pages_->open_daily_mission_prompt();
    drain();
    page = pages_->day_page();
    EXPECT_EQ(page->mode(), "add");
    EXPECT_EQ(kicker(), kKickerAdd);
    ASSERT_TRUE(page->form()->working_mission());
    EXPECT_EQ(page->form()->working_mission()->value("tasks", json::array()).size(), 1u);
    EXPECT_EQ(today_->count(), 2) << "one page at most";

    // A goal: an edit.
    save_today("Ship it", {made("a", "Typed task")});
    pages_->open_daily_mission_prompt();
    drain();
    EXPECT_EQ(pages_->day_page()->mode(), "edit");
    EXPECT_EQ(kicker(), kKickerEdit);

    // New mission: blank whatever the day holds.
    pages_->open_new_mission_page();
    drain();
    page = pages_->day_page();
    EXPECT_TRUE(page->next_mission());
    EXPECT_FALSE(page->planned());
    EXPECT_EQ(page->form()->current_step(), 0);
    EXPECT_TRUE(page->form()->intent_input()->toPlainText().isEmpty());
    EXPECT_EQ(kicker(), kKickerNext);
    EXPECT_EQ(today_->count(), 2);
}

TEST_F(DayPagesTest, AMissingStoreSaysNotReady) {
    std::vector<QString>& boxes = ui_.boxes;
    dashboard::WindowStores stores;
    stores.mission_store = &store();
    dashboard::PageBuilders pb = orvane::test::placeholder_pages();
    pb.today = [this](dashboard::Dashboard& w) {
        QWidget* tab = today::make_today_tab(w);
        pages_ = install_day_pages(w, *static_cast<today::TodayPage*>(tab), window_day_pages_options(w));
        return tab;
    };
    window_ = std::make_unique<dashboard::Dashboard>(ui_, orvane::test::bare_frame(), &config_, false, stores, pb);
    pages_->open_daily_mission_prompt();
    EXPECT_FALSE(pages_->open_new_mission_page());
    EXPECT_FALSE(pages_->day_page());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], QString(kNotReadyTitle) + "|" + kNotReadyBody);
}

TEST_F(DayPagesTest, TheMorningTakesTheWholeWindowUntilItCloses) {
    build();
    save_plan();
    ASSERT_TRUE(pages_->open_morning());
    DayPage* page = pages_->day_page();
    ASSERT_TRUE(page->takeover());
    ASSERT_TRUE(page->planned()) << "the morning opens on the waiting plan";
    EXPECT_EQ(kicker(), kKickerStart);
    EXPECT_EQ(page->line_label()->text(), kLinePlanned);
    EXPECT_EQ(page->known_task_ids(), (std::set<std::string>{"p1", "p2"}));
    EXPECT_TRUE(page->back_button()->isHidden());
    EXPECT_TRUE(window_->tabs()->isHidden());
    EXPECT_TRUE(window_->app_header()->isHidden());
    EXPECT_TRUE(pages_->day_page_is_takeover());
    // The tray's Plan today leaves an open morning alone.
    pages_->plan_today();
    EXPECT_EQ(pages_->day_page(), page);
    pages_->day_page_skipped();  // "Set this plan aside"
    drain();
    EXPECT_FALSE(pages_->day_page());
    EXPECT_FALSE(window_->tabs()->isHidden());
    EXPECT_FALSE(window_->app_header()->isHidden());
}

TEST_F(DayPagesTest, BackChangesNothing) {
    build();
    save_today("Ship it", {made("a", "One")});
    store().flush();
    const std::string before = store().document_text();
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    pages_->open_daily_mission_prompt();
    pages_->day_page()->back_button()->click();
    drain();
    EXPECT_FALSE(pages_->day_page());
    EXPECT_EQ(today_->currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store().document_text(), before);
    EXPECT_TRUE(started().empty());
}

TEST_F(DayPagesTest, APreviewSavesNothing) {
    build();
    QSignalSpy changed(&store(), &MissionStore::mission_changed);
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "skip");
        OpenRequest r;
        r.mode = "new";
        r.takeover = true;
        r.preview_plan = json{{"date", "2025-01-09"}, {"main_goal", "Tomorrow"}, {"tasks", json::array()}};
        DayPage* page = pages_->open_day_page(r);
        ASSERT_TRUE(page->preview());
        EXPECT_TRUE(page->line_label()->text().startsWith(kPreviewNote));
        if (confirm)
            pages_->day_page_finished(json{{"main_goal", "Tomorrow"}, {"tasks", json::array()}});
        else
            pages_->day_page_skipped();
        drain();
        EXPECT_FALSE(pages_->day_page());
        ASSERT_FALSE(toasts_.empty());
        EXPECT_EQ(toasts_.back(), std::make_pair(QString("info"), QString(kPreviewToast)));
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(store().today_mission());
    EXPECT_TRUE(started().empty());
}

TEST_F(DayPagesTest, ConfirmingAMorningSavesMarksStartedAndCloses) {
    build();
    ASSERT_TRUE(pages_->open_morning());
    daily_mission::MissionForm* form = pages_->day_page()->form();
    form->intent_input()->setPlainText("Write the report");
    form->write_tasks_myself();
    form->new_task_input()->setText("Draft the intro");
    form->add_task_from_field();
    form->confirm();
    drain();
    EXPECT_FALSE(pages_->day_page());
    const auto day = store().today_mission();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->tasks.size(), 1u);
    EXPECT_EQ(day->tasks[0].title, "Draft the intro");
    EXPECT_EQ(started(), kToday);
    EXPECT_FALSE(pages_->day_needs_starting());
}

TEST_F(DayPagesTest, OptionsWithoutARequiredSlotAreRefused) {
    build();
    using Clear = void (*)(DayPagesOptions&);
    const std::pair<const char*, Clear> cases[] = {
        {"engine", [](DayPagesOptions& o) { o.engine = nullptr; }},
        {"is_front", [](DayPagesOptions& o) { o.is_front = nullptr; }},
        {"begin_day", [](DayPagesOptions& o) { o.begin_day = nullptr; }},
        {"save", [](DayPagesOptions& o) { o.save = nullptr; }},
        {"today", [](DayPagesOptions& o) { o.today = nullptr; }},
        {"idle", [](DayPagesOptions& o) { o.idle = nullptr; }},
        {"clock", [](DayPagesOptions& o) { o.clock = nullptr; }},
    };
    for (const auto& [slot, clear] : cases) {
        DayPagesOptions o = window_day_pages_options(*window_);
        clear(o);
        EXPECT_THROW(DayPages(*window_, *today_, std::move(o)), std::invalid_argument) << slot;
    }
    EXPECT_NO_THROW(DayPages(*window_, *today_, window_day_pages_options(*window_)));
}

TEST_F(DayPagesTest, AFailingSaveKeepsThePageAndItsWords) {
    DayPagesOptions o;
    o.save = [](const MissionApply&) { throw std::runtime_error("disk full"); };
    build(o);
    pages_->open_morning();
    DayPage* page = pages_->day_page();
    page->form()->intent_input()->setPlainText("Keep my words");
    pages_->day_page_finished(json{{"main_goal", "Keep my words"}, {"tasks", json::array({json{{"title", "A"}}})}});
    drain();
    EXPECT_EQ(pages_->day_page(), page);
    EXPECT_EQ(page->form()->intent_input()->toPlainText(), "Keep my words");
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0], std::make_pair(QString("error"), QString(kSaveFailedToast)));
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(pages_->day_page_is_takeover());
}

TEST_F(DayPagesTest, APlanSetAsideComesBackWithCtrlZAndGoesAgainWithCtrlY) {
    build();
    const DailyMission plan = save_plan();
    ASSERT_TRUE(pages_->day_needs_starting());
    pages_->open_morning();
    pages_->day_page_skipped();
    drain();
    EXPECT_FALSE(store().today_mission());
    EXPECT_EQ(started(), kToday);
    EXPECT_FALSE(pages_->day_needs_starting());
    // A task typed meanwhile.
    ASSERT_TRUE(mission_add_task(store(), &config_, json{{"title", "Typed after"}}));
    window_->dashboard_undo();
    auto day = store().today_mission();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->id, plan.id);
    ASSERT_EQ(day->tasks.size(), 3u);
    EXPECT_EQ(day->tasks[0].id, "p1");
    EXPECT_EQ(day->tasks[1].id, "p2");
    EXPECT_EQ(day->tasks[2].title, "Typed after") << "the typed task is not lost";
    EXPECT_FALSE(pages_->day_needs_starting()) << "Start your day does not come back for it";
    EXPECT_FALSE(pages_->day_page());
    // Redo takes the plan's tasks off; the typed one keeps the day.
    window_->dashboard_redo();
    day = store().today_mission();
    ASSERT_TRUE(day);
    ASSERT_EQ(day->tasks.size(), 1u);
    EXPECT_EQ(day->tasks[0].title, "Typed after");
    // With nothing else on it, redo removes the day.
    window_->dashboard_undo();
    remove_today_tasks(store(), {day->tasks[0].id});
    window_->dashboard_redo();
    EXPECT_FALSE(store().today_mission());
}

TEST_F(DayPagesTest, TasksBroughtInAreListedOnceByTheOpenForm) {
    build();
    save_today("Ship it", {made("a", "One")});
    pages_->open_daily_mission_prompt();
    daily_mission::MissionForm* form = pages_->day_page()->form();
    const int before = form->task_list()->count();
    const Task brought = made("b", "From Monday");
    pages_->after_bring({brought});
    pages_->after_bring({brought});
    EXPECT_EQ(form->task_list()->count(), before + 1);
}

TEST_F(DayPagesTest, DoesTheDayNeedStarting) {
    build();
    struct Case {
        const char* what;
        std::string started;
        std::optional<DailyMission> day;
        bool needs;
    };
    DailyMission goal;
    goal.date = kToday;
    goal.main_goal = "Ship";
    DailyMission recurring;
    recurring.date = kToday;
    recurring.tasks = {made("r", "Stretch", "daily")};
    DailyMission typed = recurring;
    typed.tasks.push_back(made("t", "Typed"));
    DailyMission plan = goal;
    plan.created_at = local_epoch(2025, 1, 7, 21);
    const Case cases[] = {
        {"started today", kToday, std::nullopt, false},
        {"no record", "", std::nullopt, true},
        {"a plan waiting", kYesterday, plan, true},
        {"a goal", "", goal, false},
        {"only recurring tasks", "", recurring, true},
        {"one typed task", "", typed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().remove_day(kToday);
        if (c.day) store().set_mission(*c.day);
        settings::day_started_on.set(config_, c.started);
        EXPECT_EQ(pages_->day_needs_starting(), c.needs);
    }
}

TEST_F(DayPagesTest, OpenMorningKeepsOrReplacesTheOpenMorning) {
    build();
    // Opened today: kept with its words.
    pages_->open_morning();
    DayPage* page = pages_->day_page();
    page->form()->intent_input()->setPlainText("half typed");
    EXPECT_TRUE(pages_->open_morning());
    EXPECT_EQ(pages_->day_page(), page);

    // Yesterday's blank one serves as today's.
    set_day(2025, 1, 9);
    EXPECT_TRUE(pages_->open_morning());
    EXPECT_EQ(pages_->day_page(), page);
    EXPECT_EQ(page->form()->intent_input()->toPlainText(), "half typed");

    // ... unless a plan waits for the new day.
    DailyMission plan;
    plan.date = "2025-01-09";
    plan.main_goal = "Planned";
    plan.created_at = local_epoch(2025, 1, 8, 20);
    store().set_mission(plan);
    EXPECT_TRUE(pages_->open_morning());
    drain();
    ASSERT_TRUE(pages_->day_page());
    EXPECT_TRUE(pages_->day_page()->planned());
    page = pages_->day_page();

    // Yesterday's planned page is replaced.
    set_day(2025, 1, 10);
    EXPECT_TRUE(pages_->open_morning());
    drain();
    ASSERT_TRUE(pages_->day_page());
    EXPECT_EQ(pages_->day_page()->opened_on(), "2025-01-10");
    EXPECT_FALSE(pages_->day_page()->planned());
}

TEST_F(DayPagesTest, TheDateChangeClosesAStaleEditPageOnlyWhenTheWindowIsNotInFront) {
    build();
    save_today("Ship it", {made("a", "One")});
    pages_->open_daily_mission_prompt();
    DayPage* page = pages_->day_page();
    ASSERT_EQ(page->mode(), "edit");
    set_day(2025, 1, 9);
    EXPECT_EQ(pages_->stale_day_of(page), kToday);
    front_ = true;
    pages_->on_new_day("2025-01-09");
    EXPECT_EQ(pages_->day_page(), page) << "the person may be working past midnight";
    front_ = false;
    pages_->on_new_day("2025-01-09");
    drain();
    EXPECT_FALSE(pages_->day_page());
    // A next-mission page carries nothing of its day: never stale.
    pages_->open_new_mission_page();
    set_day(2025, 1, 10);
    EXPECT_TRUE(pages_->stale_day_of(pages_->day_page()).empty());
}

TEST_F(DayPagesTest, AnEditConfirmedAfterMidnightWritesTheDayItWasOpenedOn) {
    build();
    save_today("Ship it", {made("a", "One")});
    pages_->open_daily_mission_prompt();
    set_day(2025, 1, 9);
    pages_->day_page_finished(json{{"main_goal", "Shipped"}, {"tasks", json::array({json{{"id", "a"}, {"title", "One"}}})}});
    drain();
    EXPECT_EQ(store().mission_for(kToday)->main_goal, "Shipped");
    EXPECT_FALSE(store().today_mission());
    EXPECT_TRUE(started().empty());
}

TEST_F(DayPagesTest, TheTodayMenuReachesTheDayPages) {
    build();
    today_->kebab_action_mission()->trigger();
    ASSERT_TRUE(pages_->day_page());
    EXPECT_EQ(kicker(), kKickerAdd);
    pages_->close_day_page();
    // Resume yesterday: nothing to resume, then yesterday's goal.
    today_->actions().resume_yesterday_mission(*today_);
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].second, kNothingToResume);
    DailyMission y;
    y.date = kYesterday;
    y.main_goal = "A goal long enough to be cut at forty characters for the toast";
    y.tasks = {made("y", "Old")};
    store().set_mission(y);
    today_->refresh_today();
    EXPECT_TRUE(today_->kebab_action_resume()->isEnabled());
    today_->kebab_action_resume()->trigger();
    ASSERT_EQ(toasts_.size(), 2u);
    EXPECT_EQ(toasts_[1].second, QString(kResumedToast) + "A goal long enough to be cut at forty ch");
    ASSERT_TRUE(store().today_mission());
    EXPECT_NE(store().today_mission()->tasks[0].id, "y");
}

TEST_F(DayPagesTest, TheWatchRunsOnTheWindowsTimerAndAPretendMorningArrives) {
    build();
    ASSERT_TRUE(pages_->watch());
    ASSERT_TRUE(pages_->watch_timer());
    EXPECT_TRUE(pages_->watch_timer()->isActive());
    EXPECT_EQ(pages_->watch_timer()->interval(), day_watch::TICK_MS);
    EXPECT_EQ(pages_->watch_timer()->parent(), window_.get());
    // A started day still gets the pretend morning: it arrives through
    // begin_day in the saved mode (window) and the page takes the window.
    settings::day_started_on.set(config_, kToday);
    pages_->watch()->pretend_new_day();
    EXPECT_TRUE(pages_->watch()->came_back());
    EXPECT_EQ(begin_days_, 1);
    EXPECT_TRUE(pages_->day_page_is_takeover());
    EXPECT_TRUE(pages_->watch()->waiting_day().empty());
}

}  // namespace
}  // namespace orvane::gui::day_page
