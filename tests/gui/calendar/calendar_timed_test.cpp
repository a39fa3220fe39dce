// THROUGH THE DAY and TIME BLOCKS on the Calendar's day panel, offscreen,
// over real stores in a temporary folder, with the page's today held on
// Wednesday, December 16 2026 and its clock moved by each test.
#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>

#include "data/time_blocks.h"
#include "gui/calendar/calendar_fixture.h"
#include "monitor/window_monitor.h"

namespace orvane::gui {
namespace {

using namespace calendar_testing;
using calendar_view::CalendarOptions;
using calendar_view::CalendarPage;

const QString kTimedReminder = QStringLiteral("reminder");
const QString kTimedAlarm = QStringLiteral("alarm");
const QDate kTimedSaturday(2026, 12, 19);
const QDate kTimedMonday(2026, 12, 21);

QString timed_day(const QDate& d) { return d.toString(Qt::ISODate); }

// The rows of THROUGH THE DAY, each as its texts and its button words.
struct TimedRowSeen {
    QStringList texts;
    QStringList buttons;
};
std::vector<TimedRowSeen> timed_rows_of(const CalendarPage& page) {
    std::vector<TimedRowSeen> out;
    for (QWidget* row : page.day_panel()->findChildren<QWidget*>(QStringLiteral("calTimedRow"))) {
        TimedRowSeen seen;
        seen.texts = calendar_texts(row);
        if (const auto* lines = qobject_cast<const calendar_view::TimedLines*>(row)) seen.buttons = lines->action_texts();
        out.push_back(seen);
    }
    return out;
}

// A button of the open reminder or alarm form (a day ahead has an "Add" of
// its own for tasks).
QPushButton* timed_form_button(const CalendarPage& page, const QString& text) {
    return calendar_button(page.day_panel()->findChild<QFrame*>(QStringLiteral("calForm")), text);
}

// The monitor as the page reads it: only the running plan's status.
struct TimedBlocksMonitor : monitor::WindowMonitor {
    json status = json{{"active", false}};
    json time_blocks_status() const override { return status; }
};

struct CalendarTimedTest : CalendarTest {
    ConfigManager engine_config{dir.file("engine.json"), json::object()};
    std::unique_ptr<ClockEngine> engine;

    void with_engine() {
        engine = std::make_unique<ClockEngine>(&engine_config);
        engine_getter = [this] { return engine.get(); };
    }
    double timed_epoch(const QDate& d, int h, int m) { return test::local_epoch(d.year(), d.month(), d.day(), h, m); }
};

// ------------------------------------------------------------------ reminders and alarms

TEST_F(CalendarTimedTest, NewItemsStartAtTheNextWholeHourOrNine) {
    auto page = shown();
    struct Case {
        QTime clock;
        QDate day;
        QTime starts;
    } cases[] = {
        {QTime(22, 40), kToday, QTime(23, 0)},
        {QTime(23, 10), kToday, QTime(23, 59)},
        {QTime(23, 10), kTomorrow, QTime(9, 0)},
        {QTime(8, 5), kToday, QTime(9, 0)},
    };
    for (const auto& c : cases) {
        clock_at(c.clock);
        page->select(c.day);
        page->open_timed_form(timed_day(c.day), kTimedReminder, QString());
        ASSERT_NE(page->timed_time_field(), nullptr);
        EXPECT_EQ(page->timed_time_field()->time(), c.starts) << c.clock.toString().toStdString();
        EXPECT_EQ(page->timed_time_field()->displayFormat(), QStringLiteral("H:mm"));
        page->close_timed_form();
        settle();
    }
}

TEST_F(CalendarTimedTest, RefusalsStayInTheFormWithWhatWasTyped) {
    struct Case {
        const char* name;
        bool with_store;
        QString text;
        QTime at;
        QString refusal;
    } cases[] = {
        {"a minute already gone", true, "Call mum", QTime(9, 30), "That time has already gone. Pick a later one."},
        {"the current minute", true, "Call mum", QTime(10, 0), "That time has already gone. Pick a later one."},
        {"blanks only", true, "   ", QTime(11, 0), "Write what the reminder is about."},
        {"no reminder store", false, "   ", QTime(9, 30), "Reminders are not available right now."},
    };
    for (const auto& c : cases) {
        CalendarOptions o = options();
        if (!c.with_store) o.reminder_store = nullptr;
        auto page = shown(std::move(o));
        QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), Qt::LeftButton);
        ASSERT_NE(page->timed_text_field(), nullptr) << c.name;
        page->timed_text_field()->setText(c.text);
        page->timed_time_field()->setTime(c.at);
        QTest::keyClick(page->timed_text_field(), Qt::Key_Return);
        EXPECT_EQ(page->form_error(), c.refusal) << c.name;
        ASSERT_TRUE(page->timed_form().has_value()) << c.name;
        ASSERT_NE(page->timed_text_field(), nullptr) << c.name;
        EXPECT_EQ(page->timed_text_field()->text(), c.text) << c.name;
        EXPECT_EQ(page->timed_time_field()->time(), c.at) << c.name;
        EXPECT_TRUE(calendar_shows(page->day_panel(), c.refusal)) << c.name;
        EXPECT_EQ(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), nullptr)
            << "the add buttons hide while a new-item form is open";
        EXPECT_TRUE(reminders.all().empty()) << c.name;
    }
}

TEST_F(CalendarTimedTest, AWeekdaysReminderPutOnASaturdayFirstGoesOffOnMonday) {
    auto page = shown();
    page->select(kTimedSaturday);
    page->open_timed_form(timed_day(kTimedSaturday), kTimedReminder, QString());
    page->timed_text_field()->setText(QStringLiteral("Stand-up notes"));
    page->timed_time_field()->setTime(QTime(9, 15));
    ASSERT_NE(page->timed_repeat_field(), nullptr);
    EXPECT_EQ(page->timed_repeat_field()->itemText(2), QStringLiteral("Weekdays"));
    page->timed_repeat_field()->setCurrentIndex(2);
    QTest::mouseClick(timed_form_button(*page, QStringLiteral("Add")), Qt::LeftButton);
    EXPECT_FALSE(page->timed_form().has_value());
    EXPECT_TRUE(page->form_error().isEmpty());
    const auto all = reminders.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].content, "Stand-up notes");
    EXPECT_EQ(all[0].repeat, "days:mon,tue,wed,thu,fri");
    EXPECT_DOUBLE_EQ(all[0].fire_at, timed_epoch(kTimedMonday, 9, 15));
}

TEST_F(CalendarTimedTest, EditFormsOfRepeatingItemsAndAlarmLabels) {
    with_engine();
    reminders.add({.content = "Water the plants", .fire_at = timed_epoch(kTomorrow, 18, 0), .repeat = "daily"});
    const json kept = engine->add_alarm("Train", 7, 5, false, DEFAULT_ALARM_TONE, 0, calendar_iso(kTomorrow));
    auto page = shown();
    page->select(kTomorrow);
    const std::string reminder_id = reminders.all()[0].id;

    page->open_timed_form(timed_day(kTomorrow), kTimedReminder, QString::fromStdString(reminder_id));
    ASSERT_NE(page->timed_text_field(), nullptr);
    EXPECT_EQ(page->timed_text_field()->text(), QStringLiteral("Water the plants"));
    EXPECT_EQ(page->timed_time_field()->time(), QTime(18, 0));
    EXPECT_EQ(page->timed_repeat_field(), nullptr) << "an edit has no repeat choice";
    EXPECT_TRUE(calendar_shows(page->day_panel(),
                               QStringLiteral("This repeats every day. A new time changes it on every one of those days.")));
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("EDIT REMINDER")));
    page->timed_time_field()->setTime(QTime(19, 30));
    QTest::keyClick(page->timed_text_field(), Qt::Key_Return);
    settle();
    const auto moved = reminders.get(reminder_id);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->repeat, "daily");
    EXPECT_EQ(local_from_epoch(moved->fire_at).time(), QTime(19, 30));

    // An alarm edited with its words emptied keeps its label.
    const QString alarm_id = QString::fromStdString(kept["id"].get<std::string>());
    page->open_timed_form(timed_day(kTomorrow), kTimedAlarm, alarm_id);
    ASSERT_NE(page->timed_text_field(), nullptr);
    EXPECT_EQ(page->timed_text_field()->text(), QStringLiteral("Train"));
    page->timed_text_field()->clear();
    page->timed_time_field()->setTime(QTime(7, 45));
    page->save_timed(timed_day(kTomorrow), kTimedAlarm, alarm_id);
    ASSERT_EQ(engine->alarms().size(), 1u);
    EXPECT_EQ(engine->alarms()[0]["label"], "Train");
    EXPECT_EQ(engine->alarms()[0]["mm"], 45);

    // A new alarm without words is called Alarm, dated on the day.
    settle();
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add an alarm")), Qt::LeftButton);
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("It rings once, on this day. Daily alarms are on the Clock tab.")));
    page->timed_time_field()->setTime(QTime(6, 0));
    QTest::mouseClick(timed_form_button(*page, QStringLiteral("Add")), Qt::LeftButton);
    ASSERT_EQ(engine->alarms().size(), 2u);
    EXPECT_EQ(engine->alarms()[1]["label"], "Alarm");
    EXPECT_EQ(engine->alarms()[1]["on"], calendar_iso(kTomorrow));
    EXPECT_EQ(engine->alarms()[1]["repeat"], false);
}

TEST_F(CalendarTimedTest, ButtonsFollowWhatHappenedToAnItem) {
    with_engine();
    const QDate yesterday = kToday.addDays(-1);
    const auto showed = reminders.add({.content = "Showed already", .fire_at = timed_epoch(kToday, 8, 0)});
    reminders.mark_fired(showed.id);
    const auto put_away = reminders.add({.content = "Put away", .fire_at = timed_epoch(kToday, 12, 0)});
    reminders.dismiss(put_away.id);
    reminders.add({.content = "Still to come", .fire_at = timed_epoch(kToday, 15, 0)});
    const auto old = reminders.add({.content = "Yesterday's", .fire_at = timed_epoch(yesterday, 9, 0)});
    clock.set_local(QDateTime(yesterday, QTime(9, 1)));
    reminders.mark_fired(old.id);
    clock.set_local(QDateTime(kToday, QTime(10, 0)));
    auto page = shown();

    std::map<QString, QStringList> buttons;
    for (const auto& row : timed_rows_of(*page))
        for (const QString& t : row.texts)
            if (t == QLatin1String("Showed already") || t == QLatin1String("Put away") ||
                t == QLatin1String("Still to come"))
                buttons[t] = row.buttons;
    EXPECT_EQ(buttons[QStringLiteral("Showed already")], QStringList{QStringLiteral("Remove")});
    EXPECT_EQ(buttons[QStringLiteral("Put away")], QStringList{QStringLiteral("Remove")});
    EXPECT_EQ(buttons[QStringLiteral("Still to come")], (QStringList{QStringLiteral("Edit"), QStringLiteral("Remove")}));

    page->select(yesterday);
    const auto past = timed_rows_of(*page);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_TRUE(past[0].texts.contains(QStringLiteral("Yesterday's")));
    EXPECT_TRUE(past[0].buttons.isEmpty());
    EXPECT_EQ(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), nullptr);
    EXPECT_EQ(calendar_button(page->day_panel(), QStringLiteral("Add an alarm")), nullptr);
}

// A row's action words are drawn by the row: a click on "Remove" removes
// the reminder, and from the keyboard Right picks "Edit" and Return opens
// its form.
TEST_F(CalendarTimedTest, ARowsWordsActOnAClickAndFromTheKeyboard) {
    const auto gone = reminders.add({.content = "Goes away", .fire_at = timed_epoch(kTomorrow, 11, 0)});
    const auto kept = reminders.add({.content = "Stays", .fire_at = timed_epoch(kTomorrow, 15, 0)});
    auto page = shown();
    page->select(kTomorrow);
    settle();
    const auto row_saying = [&](const QString& words) -> calendar_view::TimedLines* {
        for (auto* row : page->day_panel()->findChildren<calendar_view::TimedLines*>(QStringLiteral("calTimedRow")))
            if (row->texts().contains(words)) return row;
        return nullptr;
    };

    auto* row = row_saying(QStringLiteral("Goes away"));
    ASSERT_NE(row, nullptr);
    const QRect remove = row->action_rect(QStringLiteral("Remove"));
    ASSERT_FALSE(remove.isEmpty());
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, remove.center());
    settle();
    EXPECT_FALSE(reminders.get(gone.id).has_value());
    EXPECT_TRUE(reminders.get(kept.id).has_value());

    row = row_saying(QStringLiteral("Stays"));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Right);
    QTest::keyClick(row, Qt::Key_Return);
    settle();
    ASSERT_NE(page->timed_text_field(), nullptr);
    EXPECT_EQ(page->timed_text_field()->text(), QStringLiteral("Stays"));
}

TEST_F(CalendarTimedTest, WithoutAnEngineAlarmsAreReadOnlyFromTheConfiguration) {
    config.set({"clock", "alarms"}, json::array({{{"id", "a9"}, {"label", "Dentist"}, {"hh", 16}, {"mm", 0},
                                                  {"repeat", false}, {"enabled", true}, {"last_fired", ""},
                                                  {"on", calendar_iso(kToday)}}}));
    auto page = shown();
    QPushButton* add_alarm = calendar_button(page->day_panel(), QStringLiteral("Add an alarm"));
    ASSERT_NE(add_alarm, nullptr);
    EXPECT_FALSE(add_alarm->isEnabled());
    EXPECT_EQ(add_alarm->toolTip(), QStringLiteral("Alarms are not available right now."));
    bool listed = false;
    for (const auto& row : timed_rows_of(*page))
        if (row.texts.contains(QStringLiteral("Dentist")) && row.texts.contains(QStringLiteral("ALARM")) &&
            row.texts.contains(QStringLiteral("16:00")))
            listed = true;
    EXPECT_TRUE(listed);
    // Saving an alarm form anyway says why nothing happened.
    page->open_timed_form(timed_day(kToday), kTimedAlarm, QString());
    page->timed_time_field()->setTime(QTime(18, 0));
    page->save_timed(timed_day(kToday), kTimedAlarm, QString());
    EXPECT_EQ(page->form_error(), QStringLiteral("Alarms are not available right now."));
}

TEST_F(CalendarTimedTest, AFormClosedByAnotherDayKeepsItsDraftUntilCancel) {
    auto page = shown();
    page->select(kTomorrow);
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), Qt::LeftButton);
    page->timed_text_field()->setText(QStringLiteral("Pick up the parcel"));
    page->timed_time_field()->setTime(QTime(16, 45));
    page->timed_repeat_field()->setCurrentIndex(1);
    page->select(kFriday);
    EXPECT_FALSE(page->timed_form().has_value());
    page->select(kTomorrow);
    EXPECT_FALSE(page->timed_form().has_value()) << "selecting another day closed the form";
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), Qt::LeftButton);
    ASSERT_NE(page->timed_text_field(), nullptr);
    EXPECT_EQ(page->timed_text_field()->text(), QStringLiteral("Pick up the parcel"));
    EXPECT_EQ(page->timed_time_field()->time(), QTime(16, 45));
    EXPECT_EQ(page->timed_repeat_field()->currentIndex(), 1);

    QTest::mouseClick(timed_form_button(*page, QStringLiteral("Cancel")), Qt::LeftButton);
    settle();
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Add a reminder")), Qt::LeftButton);
    EXPECT_EQ(page->timed_text_field()->text(), QString());
    EXPECT_EQ(page->timed_time_field()->time(), QTime(9, 0));
    EXPECT_EQ(page->timed_repeat_field()->currentIndex(), 0);
}

// ------------------------------------------------------------------ time blocks

TEST_F(CalendarTimedTest, BlocksAddedInARowKeepTheirLength) {
    auto page = shown();
    struct Case {
        QDate day;
        int minutes;  // 0: the box as it starts
        QString total;
    } cases[] = {
        {kTomorrow, 0, "2 blocks, 1 h 40 min in all."},
        {kFriday, 25, "2 blocks, 50 min in all."},
    };
    for (const auto& c : cases) {
        page->select(c.day);
        EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("TIME BLOCKS")));
        ASSERT_NE(page->block_minutes_field(), nullptr);
        EXPECT_EQ(page->block_minutes_field()->value(), 50);
        if (c.minutes) page->block_minutes_field()->setValue(c.minutes);
        for (const QString& label : {QStringLiteral("Write"), QStringLiteral("Edit")}) {
            page->block_label_field()->setText(label);
            QTest::keyClick(page->block_label_field(), Qt::Key_Return);
            settle();
            EXPECT_EQ(page->block_label_field()->text(), QString());
        }
        const json planned = planned_for(config, calendar_iso(c.day));
        ASSERT_EQ(planned.size(), 2u);
        const double want = c.minutes ? c.minutes : 50;
        EXPECT_EQ(planned[0]["minutes"].get<double>(), want);
        EXPECT_EQ(planned[1]["minutes"].get<double>(), want);
        EXPECT_TRUE(calendar_shows(page->day_panel(), c.total)) << c.total.toStdString();
        EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral(
            "They wait for you on the day, on Today and here, and run one after another from when you press Start.")));
    }
    // A block without words is refused without a word.
    page->block_label_field()->setText(QStringLiteral("   "));
    page->add_block(timed_day(kFriday));
    EXPECT_EQ(planned_for(config, calendar_iso(kFriday)).size(), 2u);
    EXPECT_EQ(page->block_label_field()->text(), QStringLiteral("   "));
}

TEST_F(CalendarTimedTest, AStartTimeMustBeLaterThanTheCurrentMinute) {
    add_planned_block(config, calendar_iso(kToday), json("Write"), json(50), calendar_iso(kToday));
    clock_at(QTime(14, 0, 30));
    auto page = shown();
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral(
        "They run one after another from when you press Start, and Orvane tells you at each change.")));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Start these at a set time")), Qt::LeftButton);
    ASSERT_NE(page->start_time_field(), nullptr);
    EXPECT_EQ(page->start_time_field()->time(), QTime(15, 0));
    EXPECT_EQ(calendar_button(page->day_panel(), QStringLiteral("Start these at a set time")), nullptr);
    page->start_time_field()->setTime(QTime(14, 0));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Set")), Qt::LeftButton);
    EXPECT_EQ(page->start_error(), QStringLiteral("That time has already gone. Pick a later one, or press Start now."));
    ASSERT_NE(page->start_time_field(), nullptr);
    EXPECT_EQ(page->start_time_field()->time(), QTime(14, 0)) << "the form keeps the typed time";
    EXPECT_EQ(start_at(config, calendar_iso(kToday)), "");

    page->start_time_field()->setTime(QTime(14, 1));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Set")), Qt::LeftButton);
    settle();
    EXPECT_EQ(start_at(config, calendar_iso(kToday)), "14:01");
    EXPECT_TRUE(page->start_form().isEmpty());
    EXPECT_TRUE(calendar_shows(page->day_panel(),
                               QStringLiteral("These start by themselves at 14:01, and Orvane tells you when they do.")));

    // Gone by while something was in the way: it waits.
    clock_at(QTime(14, 5));
    page->refresh();
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral(
        "Set for 14:01. Waiting until nothing is in the way, then they start, or Orvane asks you first.")));

    // Another day whose blocks went while its form was open cannot take a time.
    add_planned_block(config, calendar_iso(kFriday), json("Read"), json(30), calendar_iso(kToday));
    page->select(kFriday);
    page->open_start_form(timed_day(kFriday));
    ASSERT_NE(page->start_time_field(), nullptr);
    remove_planned_block(config, calendar_iso(kFriday), 0, calendar_iso(kToday));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Set")), Qt::LeftButton);
    EXPECT_EQ(page->start_error(), QStringLiteral("That time could not be set. Is anything planned here?"));
}

TEST_F(CalendarTimedTest, TheStartFormOpensOnTheDaysTimeOrTheDefault) {
    add_planned_block(config, calendar_iso(kTomorrow), json("Write"), json(50), calendar_iso(kToday));
    auto page = shown();
    page->select(kTomorrow);
    page->open_start_form(timed_day(kTomorrow));
    page->start_time_field()->setTime(QTime(11, 20));
    page->select(kFriday);
    page->select(kTomorrow);
    page->open_start_form(timed_day(kTomorrow));
    EXPECT_EQ(page->start_time_field()->time(), QTime(9, 0)) << "half-typed start times are not kept";
    page->start_time_field()->setTime(QTime(8, 30));
    page->save_start(timed_day(kTomorrow));
    settle();
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral(
        "These start by themselves at 8:30 that day, and Orvane tells you when they do. On the day, you can press "
        "Start sooner.")));
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Change")), Qt::LeftButton);
    EXPECT_EQ(page->start_time_field()->time(), QTime(8, 30));
    page->close_start_form();
    settle();
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Clear")), Qt::LeftButton);
    settle();
    EXPECT_EQ(start_at(config, calendar_iso(kTomorrow)), "");
    EXPECT_NE(calendar_button(page->day_panel(), QStringLiteral("Start these at a set time")), nullptr);
}

TEST_F(CalendarTimedTest, AStartThatFailsSaysSoOnTodaysPanelOnly) {
    add_planned_block(config, calendar_iso(kToday), json("Write"), json(50), calendar_iso(kToday));
    int answer = 0;
    std::vector<QString> asked;
    CalendarOptions o = options();
    o.on_start_blocks = [&](const QString& day) {
        asked.push_back(day);
        return answer;
    };
    auto page = shown(std::move(o));
    const QString refusal = QStringLiteral("They could not be started just now. Blocks run only while Orvane is watching.");
    QTest::mouseClick(calendar_button(page->day_panel(), QStringLiteral("Start these blocks")), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, std::vector<QString>{timed_day(kToday)});
    EXPECT_EQ(planned_for(config, calendar_iso(kToday)).size(), 1u);
    EXPECT_TRUE(calendar_shows(page->day_panel(), refusal));
    page->select(kTomorrow);
    EXPECT_FALSE(calendar_shows(page->day_panel(), refusal));
    page->select(kToday);
    EXPECT_TRUE(calendar_shows(page->day_panel(), refusal)) << "still there after another day was selected";

    answer = 1;
    page->start_blocks(timed_day(kToday));
    settle();
    EXPECT_FALSE(calendar_shows(page->day_panel(), refusal));

    CalendarOptions without = options();
    auto bare = shown(std::move(without));
    bare->start_blocks(timed_day(kToday));
    settle();
    EXPECT_TRUE(calendar_shows(bare->day_panel(), refusal)) << "no start callback starts nothing";
}

TEST_F(CalendarTimedTest, RunningBlocksShowWhereThePlanIsAndNothingToChange) {
    config.set({"state", "tb_active"}, true);
    config.set({"state", "tb_date"}, calendar_iso(kToday));
    config.set({"state", "tb_blocks"}, json::array({{{"label", "Plan"}, {"minutes", 25}},
                                                    {{"label", "Write"}, {"minutes", 50}},
                                                    {{"label", "Review"}, {"minutes", 25}}}));
    auto watch = std::make_shared<TimedBlocksMonitor>();
    std::shared_ptr<monitor::WindowMonitor> current = watch;
    CalendarOptions o = options();
    o.monitor_getter = [&current] { return current; };
    o.on_start_blocks = [](const QString&) { return 1; };
    auto page = shown(std::move(o));

    struct Case {
        json status;
        bool with_monitor;
        QString line;
    } cases[] = {
        {{{"active", true}, {"index", 2}, {"count", 3}, {"label", "Write"}, {"remaining_min", 11.6}}, true,
         "Running now: block 2 of 3, Write, 12 min left."},
        {{{"active", true}, {"index", 3}, {"count", 3}, {"label", "Review"}, {"remaining_min", 0.4}}, true,
         "Running now: block 3 of 3, Review, under a minute left."},
        {{{"active", true}, {"index", 1}, {"count", 3}, {"label", "Plan"}}, true,
         "Running now: block 1 of 3, Plan, under a minute left."},
        {{{"active", false}}, true, "Running now."},
        {{}, false, "Running now."},
    };
    for (const auto& c : cases) {
        watch->status = c.status;
        current = c.with_monitor ? std::shared_ptr<monitor::WindowMonitor>(watch) : nullptr;
        page->refresh();
        EXPECT_TRUE(calendar_shows(page->day_panel(), c.line)) << c.line.toStdString();
    }
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("Write")));
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("3 blocks, 1 h 40 min in all.")));
    for (const QString& word : {QStringLiteral("Remove"), QStringLiteral("Add block"), QStringLiteral("Start these blocks"),
                                QStringLiteral("Start these at a set time")})
        EXPECT_EQ(calendar_button(page->day_panel(), word), nullptr) << word.toStdString();
    EXPECT_EQ(page->block_label_field(), nullptr);
}

TEST_F(CalendarTimedTest, DaysGoneByTellWhatBecameOfTheirBlocks) {
    const QDate yesterday = kToday.addDays(-1);
    config.set({"state", "tb_planned"}, json{{calendar_iso(yesterday), json::array({{{"label", "Write"}, {"minutes", 50}}})}});
    auto page = shown();
    page->select(yesterday);
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("Planned for this day and never started.")));
    EXPECT_EQ(page->block_label_field(), nullptr);
    page->select(yesterday.addDays(-1));
    EXPECT_FALSE(calendar_shows(page->day_panel(), QStringLiteral("TIME BLOCKS"))) << "nothing planned, no section";
    EXPECT_FALSE(calendar_shows(page->day_panel(), QStringLiteral("THROUGH THE DAY")));
}

}  // namespace
}  // namespace orvane::gui
