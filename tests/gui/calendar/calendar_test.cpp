// The Calendar page and its day panel, offscreen, over real stores in a
// temporary folder, on Berlin's clock with today held on Wednesday,
// December 16 2026.
#include <QScrollArea>
#include <QScrollBar>

#include "gui/calendar/calendar_fixture.h"

namespace orvane::gui {
namespace {

using namespace calendar_testing;
using calendar_view::CalendarOptions;
using calendar_view::CalendarPage;

// ------------------------------------------------------------------ the page

TEST_F(CalendarTest, RangeLabelsAndMonthSteps) {
    auto page = make();
    EXPECT_EQ(page->range_label()->text(), QStringLiteral("December 14 to 20"));
    EXPECT_EQ(page->today_button()->text(), QStringLiteral("This week"));
    page->select(QDate(2026, 12, 28));
    EXPECT_EQ(page->range_label()->text(), QStringLiteral("December 28 to January 3, 2027"));
    EXPECT_EQ(page->selected(), QDate(2026, 12, 28));

    struct Case {
        QDate from;
        QDate anchor;
        QString label;
    } cases[] = {
        {QDate(2027, 3, 31), QDate(2027, 2, 1), QStringLiteral("February 2027")},
        {QDate(2027, 1, 15), QDate(2026, 12, 1), QStringLiteral("December 2026")},
    };
    for (const auto& c : cases) {
        page->set_mode(QStringLiteral("week"));
        page->select(c.from);
        page->set_mode(QStringLiteral("month"));
        EXPECT_TRUE(page->month_button()->isChecked());
        EXPECT_EQ(page->today_button()->text(), QStringLiteral("This month"));
        page->step(-1);
        EXPECT_EQ(page->anchor(), c.anchor) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(page->range_label()->text(), c.label);
        EXPECT_EQ(page->selected(), c.from) << "stepping leaves the selected day";
        EXPECT_EQ(page->visible_days().size(), 42u);
    }
    page->set_mode(QStringLiteral("year"));
    EXPECT_EQ(page->mode(), QStringLiteral("month"));
    EXPECT_TRUE(page->month_button()->isChecked());
}

TEST_F(CalendarTest, WeekCardsAndMonthCellsSayWhatTheDayHolds) {
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i) nine.push_back("Task " + std::to_string(i));
    plan(kFriday, "", nine);
    const QDate saturday(2026, 12, 19), sunday(2026, 12, 20);
    plan(saturday, "", {"One", "Two", "Three"});
    for (int h = 8; h <= 12; ++h) reminder_on(sunday, h, "Call " + std::to_string(h));
    daily_alarm("Stretch");
    auto page = make();

    const auto on_card = [&](const QDate& d) { return calendar_texts(page->day_widget(d)); };
    const QStringList friday = on_card(kFriday);
    EXPECT_EQ(friday.filter(QRegularExpression(QStringLiteral("^Task \\d$"))).size(), 8);
    EXPECT_TRUE(friday.contains(QStringLiteral("and 1 more")));
    EXPECT_FALSE(friday.contains(QStringLiteral("9 planned"))) << "no count line on a future card";
    const QStringList saturday_card = on_card(saturday);
    EXPECT_FALSE(saturday_card.contains(QStringLiteral("3 planned")));
    EXPECT_FALSE(saturday_card.contains(QStringLiteral("Nothing planned")));
    // Thursday holds nothing but the daily alarm, which EVERY WEEK says once.
    EXPECT_TRUE(on_card(kTomorrow).contains(QStringLiteral("Nothing planned")));
    EXPECT_FALSE(on_card(kTomorrow).join(QLatin1Char('|')).contains(QStringLiteral("Stretch")));
    const QStringList sunday_card = on_card(sunday);
    EXPECT_EQ(sunday_card.filter(QStringLiteral("  Call ")).size(), 4);
    EXPECT_TRUE(sunday_card.contains(QStringLiteral("8:00  Call 8")));
    EXPECT_TRUE(sunday_card.contains(QStringLiteral("and 1 more at set times")));
    EXPECT_FALSE(sunday_card.contains(QStringLiteral("Nothing planned")));

    page->set_mode(QStringLiteral("month"));
    const QStringList friday_cell = on_card(kFriday);
    EXPECT_TRUE(friday_cell.filter(QStringLiteral("Task")).isEmpty());
    EXPECT_TRUE(friday_cell.contains(QStringLiteral("9 planned")));
    EXPECT_TRUE(on_card(saturday).contains(QStringLiteral("3 planned")));
    EXPECT_TRUE(on_card(sunday).contains(QStringLiteral("8:00 Call 8, and 4 more")));
}

TEST_F(CalendarTest, EveryWeekStripOnlyForAWeekReachingToday) {
    daily_alarm("Stretch");
    auto page = shown();
    ASSERT_FALSE(page->weekly_strip()->isHidden());
    const QStringList strip = calendar_texts(page->weekly_strip());
    EXPECT_TRUE(strip.contains(QStringLiteral("EVERY WEEK")));
    EXPECT_TRUE(strip.contains(QStringLiteral("Alarm: Stretch, every day 7:30")));
    page->step(-1);
    EXPECT_TRUE(page->weekly_strip()->isHidden());
    page->step(1);
    EXPECT_FALSE(page->weekly_strip()->isHidden());

    // Its chip goes to the Clock tab's alarms.
    auto* chip = page->weekly_strip()->findChild<calendar_view::Chip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Alarm: Stretch, every day 7:30. Open it on the Clock tab, Alarms."));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(opened_clock, std::vector<QString>{QStringLiteral("alarms")});
}

TEST_F(CalendarTest, WeekCardFloorFollowsTheVisibleHeight) {
    for (const auto& [height, floor] : {std::pair{300, 190}, {1000, 420}, {1500, 520}, {0, 190}})
        EXPECT_EQ(calendar_view::week_card_floor(height), floor) << height;
    auto page = shown();
    page->resize(1200, 1500);
    settle();
    const int want = calendar_view::week_card_floor(page->scroll_area()->viewport()->height());
    EXPECT_GT(want, 190);
    EXPECT_EQ(page->day_widget(kToday)->minimumHeight(), want);
}

// ------------------------------------------------------------------ clicks

TEST_F(CalendarTest, AChipOpensTheRulesAndLeavesTheSelectedDay) {
    config.set({"websites"}, json{{"blocked", {"news.example"}},
                                  {"block_windows",
                                   {{"news.example",
                                     {{"enabled", true}, {"on", calendar_iso(kFriday)}, {"start", "08:00"}, {"end", "10:00"}}}}}});
    auto page = shown();
    auto* card = page->day_widget(kFriday);
    ASSERT_NE(card, nullptr);
    auto* chip = card->findChild<calendar_view::Chip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->kind(), "rule");
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(opened_rules, std::vector<QString>{QStringLiteral("rule")});
    EXPECT_EQ(page->selected(), kToday);

    QTest::mouseClick(page->day_widget(kFriday), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(page->selected(), kFriday);
}

// A month redraw builds again only the cells that would look different:
// the two days whose selection moved, a day whose plan changed; a step to
// another month builds every cell, and each cell still says what it holds.
TEST_F(CalendarTest, AMonthRedrawKeepsTheCellsThatLookTheSame) {
    plan(kFriday, "", {"One"});
    auto page = shown();
    page->set_mode(QStringLiteral("month"));
    const QDate saturday(2026, 12, 19), monday(2026, 12, 21);
    using Cells = std::map<QDate, QPointer<QWidget>>;
    const auto cells = [&] {
        Cells out;
        for (QDate d(2026, 11, 30); d <= QDate(2027, 1, 10); d = d.addDays(1)) out[d] = page->day_widget(d);
        return out;
    };
    // The days whose cell of before is gone (built again) once the
    // deletions of the redraw have run.
    const auto rebuilt = [](const Cells& before) {
        std::vector<QDate> out;
        for (const auto& [d, w] : before)
            if (w.isNull()) out.push_back(d);
        return out;
    };
    const Cells first = cells();
    ASSERT_EQ(first.size(), 42u);
    ASSERT_FALSE(first.at(monday).isNull());

    page->select(monday);
    CalendarTest::settle();
    EXPECT_EQ(rebuilt(first), (std::vector<QDate>{kToday, monday})) << "the day left and the day selected";
    const Cells selected = cells();
    EXPECT_EQ(selected.at(monday)->property("edge").toString(), QStringLiteral("selected"));

    add_plan_task(missions, calendar_iso(saturday), "Two", {}, calendar_iso(kToday));
    page->refresh();
    CalendarTest::settle();
    EXPECT_EQ(rebuilt(selected), std::vector<QDate>{saturday});
    const Cells planned = cells();
    EXPECT_TRUE(calendar_shows(planned.at(saturday), QStringLiteral("1 planned")));
    EXPECT_TRUE(calendar_shows(planned.at(kFriday), QStringLiteral("1 planned")));

    page->step(1);
    page->step(-1);
    CalendarTest::settle();
    EXPECT_EQ(rebuilt(planned).size(), planned.size()) << "another month's grid keeps nothing";
    EXPECT_TRUE(calendar_shows(page->day_widget(saturday), QStringLiteral("1 planned")));
}

TEST_F(CalendarTest, ADayOutsideTheMonthIsSelectedWithoutMovingTheView) {
    auto page = shown();
    page->set_mode(QStringLiteral("month"));
    const QDate outside(2027, 1, 2);
    ASSERT_NE(page->day_widget(outside), nullptr);
    QTest::mouseClick(page->day_widget(outside), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(page->selected(), outside);
    EXPECT_EQ(page->range_label()->text(), QStringLiteral("December 2026"));
    EXPECT_EQ(page->panel_day(), QStringLiteral("2027-01-02"));
}

TEST_F(CalendarTest, ClaudeButtonLooks) {
    struct Case {
        QString state;
        bool with_connect;
        QString text;
        QString look;
    } cases[] = {
        {"connect", true, "Connect Claude", calendar_view::BTN},
        {"connected", true, "Claude is connected", calendar_view::BAR_STATE},
        {"off", true, "Claude is switched off", calendar_view::BAR_STATE},
        {"connected", false, "", ""},
        {"maybe", true, "", ""},
    };
    for (const auto& c : cases) {
        int connects = 0, settings = 0;
        CalendarOptions o = options();
        o.claude_state = [s = c.state] { return s; };
        if (c.with_connect) o.on_connect_claude = [&connects] { ++connects; };
        o.on_open_agent_access = [&settings] { ++settings; };
        auto page = shown(std::move(o));
        QPushButton* b = page->claude_button();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(b->isHidden()) << c.state.toStdString();
            continue;
        }
        ASSERT_FALSE(b->isHidden()) << c.state.toStdString();
        EXPECT_EQ(b->text(), c.text);
        EXPECT_EQ(b->objectName(), c.look);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(connects, c.state == QLatin1String("connect") ? 1 : 0);
        EXPECT_EQ(settings, c.state == QLatin1String("connect") ? 0 : 1);
    }
    CalendarOptions throwing = options();
    throwing.claude_state = []() -> QString { throw std::runtime_error("registry gone"); };
    throwing.on_connect_claude = [] {};
    EXPECT_TRUE(shown(std::move(throwing))->claude_button()->isHidden());
}

// ------------------------------------------------------------------ coalesced redraw

TEST_F(CalendarTest, StoreSignalsCoalesceIntoOneRedrawAndNoneWhileHidden) {
    auto page = shown();
    const int base = page->redraws();
    for (int i = 0; i < 10; ++i) {
        if (i % 3 == 0) emit missions.mission_changed();
        else if (i % 3 == 1) emit reminders.reminder_removed(QStringLiteral("r"));
        else emit goals.changed();
    }
    EXPECT_EQ(page->redraws(), base) << "never inside the signal";
    settle();
    EXPECT_EQ(page->redraws(), base + 1);

    page->hide();
    for (int i = 0; i < 10; ++i) emit rhythm.rhythm_changed();
    settle();
    EXPECT_EQ(page->redraws(), base + 1);
    EXPECT_TRUE(page->dirty());
    page->show();
    settle();
    EXPECT_EQ(page->redraws(), base + 2);
    page->hide();
    page->show();
    settle();
    EXPECT_EQ(page->redraws(), base + 2) << "a clean page is not redrawn on show";
}

TEST_F(CalendarTest, AlarmsFromTheConfigurationUntilTheEngineAnswers) {
    daily_alarm("From settings");
    auto page = shown();
    ASSERT_EQ(page->alarms().size(), 1u);
    EXPECT_EQ(page->alarms()[0]["label"], "From settings");

    ConfigManager engine_config(dir.file("engine.json"), json::object());
    CalendarCountedEngine engine(&engine_config);
    engine_getter = [&engine] { return &engine; };
    EXPECT_TRUE(page->alarms().empty()) << "the engine's list wins";
    page->refresh();
    page->refresh();
    EXPECT_EQ(engine.listeners(), 1);
    const int base = page->redraws();
    engine.add_alarm("Standup", 9, 0, true);
    settle();
    EXPECT_EQ(page->redraws(), base + 1);
    EXPECT_TRUE(calendar_texts(page->weekly_strip()).contains(QStringLiteral("Alarm: Standup, every day 9:00")));
}

// ------------------------------------------------------------------ day panel

TEST_F(CalendarTest, MissionTypedForTomorrowIsSavedBeforeFridaysPanel) {
    auto page = shown();
    page->plan_tomorrow();
    ASSERT_NE(page->mission_edit(), nullptr);
    page->mission_edit()->setText(QStringLiteral("Write   the outline"));
    QString panel_at_write;
    on_save = [&] { panel_at_write = page->panel_day(); };
    QTest::mouseClick(page->day_widget(kFriday), Qt::LeftButton, {}, QPoint(5, 5));
    const auto saved = missions.mission_for(calendar_iso(kTomorrow));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->main_goal, "Write the outline");
    EXPECT_EQ(panel_at_write, QStringLiteral("2026-12-17"));
    EXPECT_EQ(page->panel_day(), QStringLiteral("2026-12-18"));
    on_save = nullptr;
}

TEST_F(CalendarTest, UnchangedMissionLinesWriteNothing) {
    plan(kTomorrow, "Ship it", {});
    auto page = shown();
    page->select(kTomorrow);
    const int before = saves;
    for (const QString& typed : {QStringLiteral("Ship it"), QStringLiteral("  Ship \t  it  ")}) {
        page->mission_edit()->setText(typed);
        page->commit_mission_edit();
        page->refresh();
    }
    EXPECT_EQ(saves, before);
    page->mission_edit()->setText(QStringLiteral("Ship it today"));
    page->commit_mission_edit();
    page->commit_mission_edit();
    EXPECT_EQ(saves, before + 1) << "the same words are never saved twice";
}

TEST_F(CalendarTest, EmptyingTheMissionLine) {
    plan(kTomorrow, "With tasks", {"Keep me"});
    plan(kFriday, "Alone", {});
    auto page = shown();

    page->select(kTomorrow);
    page->mission_edit()->clear();
    page->commit_mission_edit();
    const auto kept = missions.mission_for(calendar_iso(kTomorrow));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->main_goal, "");
    ASSERT_EQ(kept->tasks.size(), 1u);
    EXPECT_EQ(kept->tasks[0].title, "Keep me");

    page->select(kFriday);
    page->mission_edit()->clear();
    page->commit_mission_edit();
    EXPECT_FALSE(missions.mission_for(calendar_iso(kFriday)).has_value());
    settle();
    EXPECT_TRUE(calendar_texts(page->day_panel()).join(QLatin1Char('|')).contains(QStringLiteral("Nothing planned yet.")));
}

TEST_F(CalendarTest, TasksOfADayAheadAddRemoveAndRename) {
    auto page = shown();
    page->select(kFriday);
    // The same task twice.
    for (int i = 0; i < 2; ++i) {
        page->task_field()->setText(QStringLiteral("Draft intro"));
        QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add")), Qt::LeftButton);
        if (i == 0) settle();
    }
    EXPECT_EQ(page->task_field()->text(), QString());
    EXPECT_EQ(page->task_field()->placeholderText(), QStringLiteral("That one is already on this day"));
    settle();
    page->task_field()->setText(QStringLiteral("Book the room"));
    QTest::keyClick(page->task_field(), Qt::Key_Return);
    settle();
    auto day = missions.mission_for(calendar_iso(kFriday));
    ASSERT_TRUE(day.has_value());
    ASSERT_EQ(day->tasks.size(), 2u);

    // A rename to the other task's words in other capitals is refused.
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Edit")), Qt::LeftButton);
    settle();
    ASSERT_NE(page->rename_field(), nullptr);
    page->rename_field()->setText(QStringLiteral("BOOK THE ROOM"));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(page->rename_field()->placeholderText(), QStringLiteral("Another task on this day says that"));
    EXPECT_EQ(page->rename_field()->text(), QString());
    page->rename_field()->setText(QStringLiteral("Draft the intro"));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Save")), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->rename_field(), nullptr);
    day = missions.mission_for(calendar_iso(kFriday));
    EXPECT_EQ(day->tasks[0].title, "Draft the intro");

    // Removing the last task of a day without a mission removes the day.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Remove")), Qt::LeftButton);
        settle();
    }
    EXPECT_FALSE(missions.mission_for(calendar_iso(kFriday)).has_value());
    EXPECT_TRUE(calendar_texts(page->day_widget(kFriday)).contains(QStringLiteral("Nothing planned")));
}

TEST_F(CalendarTest, TodayAndPastPanelsAreReadOnly) {
    int added = 0;
    CalendarOptions o = options();
    o.on_add_today_task = [&](const QString&) { return ++added > 0; };
    o.on_open_today = [] {};
    auto page = shown(std::move(o));
    struct Case {
        QDate day;
        QString kicker;
        bool mission_field, add_field, today_field;
    } cases[] = {
        {kToday, "TODAY", false, false, true},
        {kToday.addDays(-1), "WHAT HAPPENED", false, false, false},
        {kTomorrow, "PLAN", true, true, false},
    };
    for (const auto& c : cases) {
        page->select(c.day);
        const QStringList texts = calendar_texts(page->day_panel());
        EXPECT_TRUE(texts.contains(c.kicker)) << c.kicker.toStdString();
        EXPECT_EQ(page->mission_edit() != nullptr, c.mission_field) << c.kicker.toStdString();
        EXPECT_EQ(page->task_field() != nullptr, c.add_field) << c.kicker.toStdString();
        EXPECT_EQ(page->today_task_field() != nullptr, c.today_field) << c.kicker.toStdString();
        const bool buttons = calendar_button(page->day_panel(), QStringLiteral("Edit")) ||
                             calendar_button(page->day_panel(), QStringLiteral("Remove"));
        EXPECT_FALSE(buttons && c.day <= kToday) << c.kicker.toStdString();
    }
    page->select(kToday);
    page->today_task_field()->setText(QStringLiteral("Water the plants"));
    QTest::keyClick(page->today_task_field(), Qt::Key_Return);
    EXPECT_EQ(added, 1);
    EXPECT_NE(calendar_button(page->day_panel(), QStringLiteral("Open Today")), nullptr);
}

TEST_F(CalendarTest, PlanTomorrowFocusesItsMissionLineInView) {
    auto page = shown();
    page->resize(900, 420);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    settle();
    page->plan_tomorrow();
    settle();
    EXPECT_EQ(page->selected(), kTomorrow);
    ASSERT_NE(page->mission_edit(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), page->mission_edit());
    QWidget* viewport = page->scroll_area()->viewport();
    const QRect field(page->mission_edit()->mapTo(viewport, QPoint(0, 0)), page->mission_edit()->size());
    EXPECT_TRUE(viewport->rect().contains(field)) << field.y() << " in " << viewport->height();
}

TEST_F(CalendarTest, ClosingThePageWhileTypingTheMissionKeepsTheWords) {
    auto page = shown();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->plan_tomorrow();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), page->mission_edit());
    page->mission_edit()->setText(QStringLiteral("Typed as the window closed"));
    page.reset();
    const auto saved = missions.mission_for(calendar_iso(kTomorrow));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->main_goal, "Typed as the window closed");
}

TEST_F(CalendarTest, DraftsSurviveRedrawsAndOtherDays) {
    const QDate tuesday(2026, 12, 22), wednesday(2026, 12, 23);
    plan(tuesday, "", {"Existing"});
    auto page = shown();
    page->select(tuesday);
    page->task_field()->setText(QStringLiteral("half typed"));
    page->select(wednesday);
    EXPECT_EQ(page->task_field()->text(), QString());
    page->select(tuesday);
    EXPECT_EQ(page->task_field()->text(), QStringLiteral("half typed"));
    const QPointer<QLineEdit> typed_in = page->task_field();
    emit reminders.reminder_added(json::object());
    settle();
    EXPECT_EQ(page->task_field(), typed_in.data()) << "a redraw that changes nothing on the panel keeps it";
    EXPECT_EQ(page->task_field()->text(), QStringLiteral("half typed"));
    add_plan_task(missions, "2026-12-22", "Added elsewhere", {}, calendar_iso(kToday));
    page->refresh();
    settle();
    EXPECT_TRUE(typed_in.isNull()) << "the day changed, so its panel is drawn again";
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("Added elsewhere")));
    EXPECT_EQ(page->task_field()->text(), QStringLiteral("half typed"));

    // A rename row closed by selecting another day keeps its words until Cancel.
    page->open_rename(QStringLiteral("2026-12-22"), missions.mission_for("2026-12-22")->tasks[0].id);
    page->rename_field()->setText(QStringLiteral("Existing, reworded"));
    page->select(wednesday);
    page->select(tuesday);
    EXPECT_EQ(page->rename_field(), nullptr) << "selecting another day closed the row";
    const std::string id = missions.mission_for("2026-12-22")->tasks[0].id;
    page->open_rename(QStringLiteral("2026-12-22"), id);
    ASSERT_NE(page->rename_field(), nullptr);
    EXPECT_EQ(page->rename_field()->text(), QStringLiteral("Existing, reworded"));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Cancel")), Qt::LeftButton);
    settle();
    page->open_rename(QStringLiteral("2026-12-22"), id);
    EXPECT_EQ(page->rename_field()->text(), QStringLiteral("Existing"));
}

TEST_F(CalendarTest, WordsAreEnglishWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto page = make();
    page->select(QDate(2026, 12, 28));
    EXPECT_EQ(page->range_label()->text(), QStringLiteral("December 28 to January 3, 2027"));
    EXPECT_TRUE(calendar_texts(page->day_panel()).contains(QStringLiteral("Monday, December 28")) ||
                calendar_texts(page->day_panel()).join(QLatin1Char('|')).contains(QStringLiteral("December 28")));
    page->set_mode(QStringLiteral("month"));
    EXPECT_TRUE(calendar_texts(page.get()).contains(QStringLiteral("Mon")));
    QLocale::setDefault(before);
}

TEST_F(CalendarTest, PlainTextEverywhere) {
    plan(kTomorrow, "<b>bold</b> & more", {"<i>task</i>"});
    auto page = make();
    page->select(kTomorrow);
    for (const QLabel* l : page->findChildren<QLabel*>()) {
        if (l->text().contains(QStringLiteral("<"))) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        }
    }
    EXPECT_TRUE(calendar_texts(page->day_widget(kTomorrow)).contains(QStringLiteral("<b>bold</b> & more")));
}

}  // namespace
}  // namespace orvane::gui

namespace orvane::gui::calendar_testing {
namespace {

// A day of hundreds of tasks builds its panel rows a batch at a time, today
// and a planned day alike: those within two screens of the view, the others
// as the page scrolls down to them, each in its task's words and in order; a rename
// opened on a task far down builds the rows down to it.
TEST_F(CalendarTest, ALongDayBuildsItsTaskRowsAsThePageScrollsToThem) {
    const int total = 10 * CalendarPage::DAY_TASKS_AT_ONCE + 5;
    std::vector<std::string> titles;
    for (int i = 0; i < total; ++i) titles.push_back("Task " + std::to_string(i));
    plan(kToday, "Big day", titles);
    plan(kFriday, "", titles);
    for (const QDate& day : {kToday, kFriday}) {
        SCOPED_TRACE(calendar_iso(day));
        auto page = shown();
        page->select(day);
        settle();
        // The rows within two screens below the view, not the whole day.
        EXPECT_GE(page->day_tasks_built(), CalendarPage::DAY_TASKS_AT_ONCE);
        EXPECT_LT(page->day_tasks_built(), total / 2);
        EXPECT_FALSE(calendar_shows(page->day_panel(), QStringLiteral("Task %1").arg(total - 1)));
        QScrollBar* bar = page->scroll_area()->verticalScrollBar();
        for (int guard = 0; guard < 50 && page->day_tasks_built() < total; ++guard) {
            bar->setValue(bar->maximum());
            settle();
        }
        ASSERT_EQ(page->day_tasks_built(), total);
        const QStringList texts = calendar_texts(page->day_panel());
        const auto at = [&](int i) { return texts.indexOf(QStringLiteral("Task %1").arg(i)); };
        EXPECT_GE(at(0), 0);
        EXPECT_LT(at(0), at(CalendarPage::DAY_TASKS_AT_ONCE));
        EXPECT_LT(at(CalendarPage::DAY_TASKS_AT_ONCE), at(total - 1));
        // A redraw of the same day keeps as many.
        page->refresh();
        settle();
        EXPECT_EQ(page->day_tasks_built(), total);
    }
    // A rename opened on the last task of a planned day.
    auto page = shown();
    page->select(kFriday);
    settle();
    const auto day = missions.mission_for(calendar_iso(kFriday));
    ASSERT_TRUE(day.has_value());
    page->open_rename(QString::fromStdString(calendar_iso(kFriday)), day->tasks.back().id);
    settle();
    EXPECT_EQ(page->day_tasks_built(), total);
}

}  // namespace
}  // namespace orvane::gui::calendar_testing
