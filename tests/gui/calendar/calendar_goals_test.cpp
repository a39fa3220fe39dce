// The Calendar's goals panel, offscreen, over real goal and mission stores
// in a temporary folder, with the page's today held on Wednesday,
// December 16 2026.
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>
#include <QWheelEvent>

#include "ai/goal_draft.h"
#include "gui/calendar/calendar_fixture.h"

namespace orvane::gui {
namespace {

using namespace calendar_testing;
using calendar_view::CalendarOptions;
using calendar_view::CalendarPage;
using calendar_view::DateField;
using calendar_view::GrowingNotes;

const QDate kGoalsNextThursday(2026, 12, 24);

struct CalendarGoalsTest : CalendarTest {
    int goal_changes = 0;
    CalendarOptions options() {
        CalendarOptions o = CalendarTest::options();
        o.on_goal_changed = [this] { ++goal_changes; };
        return o;
    }
    std::unique_ptr<CalendarPage> shown() { return CalendarTest::shown(options()); }
    Goal step_of(const Goal& parent, const std::string& title, const QDate& day) {
        NewGoal more;
        more.parent_id = parent.id;
        more.horizon = "day";
        more.target_date = calendar_iso(day);
        return goals.add(title, more);
    }
    Goal dated(const std::string& title, const std::string& date) {
        NewGoal more;
        more.target_date = date;
        return goals.add(title, more);
    }
};

// The goal rows as the panel draws them: each row's title and its faint line.
std::vector<std::pair<QString, QString>> goals_panel_lines(const CalendarPage& page) {
    std::vector<std::pair<QString, QString>> out;
    for (QWidget* row : page.goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow"))) {
        const QStringList texts = calendar_texts(row);
        out.emplace_back(texts.value(0), texts.size() > 1 ? texts.value(1) : QString());
    }
    return out;
}

TEST_F(CalendarGoalsTest, GoalsInOrderWithTheirStepsAndLines) {
    const Goal finished = dated("Finished thing", calendar_iso(kTomorrow));
    goals.set_status(finished.id, GOAL_COMPLETED);
    const Goal someday = goals.add("Someday");
    const Goal launch = dated("Launch", calendar_iso(kFriday));
    const Goal soon = dated("Soon", calendar_iso(kTomorrow));
    const Goal first = step_of(launch, "Draft the page", kTomorrow);
    goals.set_status(first.id, GOAL_COMPLETED);
    step_of(launch, "Send it", kFriday);
    NewGoal loose;
    loose.parent_id = someday.id;
    goals.add("Loose end", loose);
    const Goal one = step_of(soon, "Only step", kTomorrow);
    (void)one;
    auto page = shown();

    const auto rows = page->goal_rows();
    std::vector<std::pair<std::string, int>> order;
    for (const auto& r : rows) order.emplace_back(r.title, r.depth);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{{"Soon", 0},
                                                               {"Only step", 1},
                                                               {"Launch", 0},
                                                               {"Draft the page", 1},
                                                               {"Send it", 1},
                                                               {"Someday", 0},
                                                               {"Loose end", 1},
                                                               {"Finished thing", 0}}));
    const auto lines = goals_panel_lines(*page);
    ASSERT_EQ(lines.size(), 8u);
    const std::vector<std::pair<QString, QString>> want = {
        {"Soon", "Due Tomorrow   \u00b7   0 of 1 step done"},
        {"Only step", "Due Tomorrow"},
        {"Launch", "Due Friday, December 18   \u00b7   1 of 2 steps done"},
        {"Draft the page", "Tomorrow   \u00b7   Done"},
        {"Send it", "Due Friday, December 18"},
        {"Someday", "No date   \u00b7   0 of 1 step done"},
        {"Loose end", ""},
        {"Finished thing", "Tomorrow   \u00b7   Done"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines[i].first, want[i].first) << i;
        EXPECT_EQ(lines[i].second, want[i].second) << want[i].first.toStdString();
    }
    // Steps sit under their goal, indented.
    const auto boxes = page->goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow"));
    EXPECT_EQ(boxes[0]->layout()->contentsMargins().left(), 0);
    EXPECT_EQ(boxes[1]->layout()->contentsMargins().left(), 16);
    // A step has no step of its own to put on a day; a done goal neither.
    EXPECT_EQ(calendar_button(boxes[1], QStringLiteral("Put a step on a day")), nullptr);
    EXPECT_EQ(calendar_button(boxes[7], QStringLiteral("Put a step on a day")), nullptr);
    EXPECT_NE(calendar_button(boxes[7], QStringLiteral("Reopen")), nullptr);
    EXPECT_NE(calendar_button(boxes[0], QStringLiteral("Put a step on a day")), nullptr);
}

TEST_F(CalendarGoalsTest, AddingAGoalSetsItsHorizonFromTheDate) {
    auto page = shown();
    EXPECT_TRUE(calendar_shows(page->goals_panel(), QStringLiteral("No goals yet. Add one above, or ask the companion to.")));
    struct Case {
        QString title;
        QDate due;  // invalid: No date
        std::string horizon;
    } cases[] = {
        {"Five days out", kToday.addDays(5), "week"},
        {"No date at all", QDate(), "month"},
        {"Two months", kToday.addDays(60), "quarter"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(page->goal_add_date(), nullptr);
        EXPECT_EQ(page->goal_add_date()->iso(), QString()) << "the add row starts at No date";
        EXPECT_EQ(page->goal_add_date()->text(), QStringLiteral("No date"));
        if (c.due.isValid()) page->goal_add_date()->set_iso(c.due.toString(Qt::ISODate));
        page->goal_add_field()->setText(QStringLiteral("  ") + c.title);
        QTest::keyClick(page->goal_add_field(), Qt::Key_Return);
        EXPECT_EQ(page->goal_add_field()->text(), QString());
        EXPECT_EQ(page->focusWidget(), page->goal_add_field()) << c.title.toStdString();
    }
    const int before = goal_changes;
    page->goal_add_field()->setText(QStringLiteral("   "));
    page->add_goal();
    EXPECT_EQ(goal_changes, before) << "blank words add nothing";
    const auto all = goals.goals();
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].title, cases[i].title.toStdString());
        EXPECT_EQ(all[i].horizon, cases[i].horizon) << all[i].title;
        EXPECT_EQ(all[i].target_date, cases[i].due.isValid() ? calendar_iso(cases[i].due) : "") << all[i].title;
    }
    EXPECT_EQ(goal_changes, 3);
}

TEST_F(CalendarGoalsTest, AStepPutOnADayBecomesATaskThere) {
    const Goal goal = goals.add("Ship v2");
    add_plan_task(missions, calendar_iso(kGoalsNextThursday), "Write notes", {}, calendar_iso(kToday));
    auto page = shown();

    page->open_goal_form(goal.id, QStringLiteral("step"));
    ASSERT_NE(page->goal_form_text(), nullptr);
    EXPECT_EQ(page->focusWidget(), page->goal_form_text());
    EXPECT_EQ(page->goal_form_date()->iso(), QString::fromStdString(calendar_iso(kTomorrow))) << "tomorrow while today is selected";
    EXPECT_FALSE(page->goal_form_date()->allows_none());
    page->goal_form_date()->set_iso(QString::fromStdString(calendar_iso(kGoalsNextThursday)));
    page->goal_form_text()->setText(QStringLiteral("write   NOTES"));
    QTest::mouseClick(calendar_button(page->goals_panel(), QStringLiteral("Put it on the day")), Qt::LeftButton);
    EXPECT_EQ(page->goal_form_text()->placeholderText(), QStringLiteral("That step is already on that day"));
    EXPECT_EQ(page->goal_form_text()->text(), QString());
    EXPECT_TRUE(page->goal_form().has_value()) << "the form stays open";
    EXPECT_EQ(goals.children_of(goal.id).size(), 0u);
    EXPECT_EQ(goal_changes, 0);

    page->goal_form_text()->setText(QStringLiteral("Book the venue"));
    QTest::keyClick(page->goal_form_text(), Qt::Key_Return);
    EXPECT_FALSE(page->goal_form().has_value());
    EXPECT_EQ(page->selected(), kGoalsNextThursday);
    EXPECT_EQ(page->range_label()->text(), QStringLiteral("December 21 to 27")) << "the view moved to it";
    EXPECT_EQ(goal_changes, 1);
    const auto steps = goals.children_of(goal.id);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].horizon, "day");
    EXPECT_EQ(steps[0].target_date, calendar_iso(kGoalsNextThursday));
    const auto day = missions.mission_for(calendar_iso(kGoalsNextThursday));
    ASSERT_TRUE(day.has_value());
    ASSERT_EQ(day->tasks.size(), 2u);
    EXPECT_EQ(day->tasks[1].goal_id, steps[0].id);
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("Book the venue")));
    EXPECT_TRUE(calendar_shows(page->day_panel(), QStringLiteral("for Ship v2")));

    // With a day ahead selected, the next step form starts on it.
    page->open_goal_form(goal.id, QStringLiteral("step"));
    EXPECT_EQ(page->goal_form_date()->iso(), QString::fromStdString(calendar_iso(kGoalsNextThursday)));
}

TEST_F(CalendarGoalsTest, MarkDoneAndReopenReachTheSteps) {
    const Goal goal = goals.add("Ship v2");
    const Goal a = step_of(goal, "Write notes", kTomorrow);
    const Goal b = step_of(goal, "Record demo", kFriday);
    const Goal lone = goals.add("Alone");
    auto page = shown();

    page->set_goal_done(goal.id, true);
    for (const Goal& g : {goal, a, b}) EXPECT_EQ(goals.get(g.id)->status, GOAL_COMPLETED) << g.title;
    EXPECT_TRUE(goals.is_complete(goal.id));
    const auto rows = page->goal_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().title, "Alone") << "done goals go last";

    page->set_goal_done(goal.id, false);
    for (const Goal& g : {goal, a, b}) EXPECT_EQ(goals.get(g.id)->status, GOAL_ACTIVE) << g.title;
    EXPECT_FALSE(goals.is_complete(goal.id)) << "the row reads open at once";

    page->set_goal_done(lone.id, true);
    page->set_goal_done(lone.id, false);
    EXPECT_EQ(goals.get(lone.id)->status, GOAL_ACTIVE);
    EXPECT_EQ(goal_changes, 4);
}

TEST_F(CalendarGoalsTest, TheEditFormSavesWordsDateAndNotes) {
    const Goal old = dated("Old target", "2026-12-01");
    auto page = shown();
    page->open_goal_form(old.id, QStringLiteral("edit"));
    ASSERT_NE(page->goal_form_date(), nullptr);
    EXPECT_EQ(page->goal_form_date()->iso(), QStringLiteral("2026-12-01")) << "a past date still shows";
    EXPECT_TRUE(page->goal_form_date()->text().startsWith(QStringLiteral("Tue 1 Dec 2026")));
    page->goal_form_text()->setText(QStringLiteral("  New words  "));
    page->goal_form_date()->set_iso(QString());
    page->goal_form_notes()->setPlainText(QStringLiteral("  Because it matters.  "));
    QTest::mouseClick(calendar_button(page->goals_panel(), QStringLiteral("Save")), Qt::LeftButton);
    const auto saved = goals.get(old.id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->title, "New words");
    EXPECT_EQ(saved->target_date, "");
    EXPECT_EQ(saved->notes, "Because it matters.");
    EXPECT_EQ(saved->horizon, old.horizon) << "the horizon is left as it was";
    EXPECT_FALSE(page->goal_form().has_value());
    EXPECT_TRUE(calendar_shows(page->goals_panel(), QStringLiteral("Because it matters.")));

    // Selecting another day closes an edit form and keeps a step form.
    page->open_goal_form(old.id, QStringLiteral("edit"));
    page->select(kFriday);
    EXPECT_FALSE(page->goal_form().has_value());
    page->open_goal_form(old.id, QStringLiteral("step"));
    page->select(kTomorrow);
    ASSERT_TRUE(page->goal_form().has_value());
    EXPECT_EQ(page->goal_form_date()->iso(), QString::fromStdString(calendar_iso(kTomorrow)));
    page->open_goal_form(old.id, QStringLiteral("step"));
    EXPECT_FALSE(page->goal_form().has_value()) << "its button closes it again";
}

// A redraw for a change elsewhere keeps the goal rows it drew, and Tab still
// runs from "Add goal" through their words in the order shown; a change to
// a goal or an open form draws that goal's row again and keeps the others,
// a new day draws them all again.
TEST_F(CalendarGoalsTest, RedrawsKeepUnchangedRowsInTabOrder) {
    const Goal launch = dated("Launch", calendar_iso(kTomorrow));
    step_of(launch, "Draft the page", kTomorrow);
    const Goal someday = goals.add("Someday");
    auto page = CalendarTest::shown(options());
    const auto goal_boxes = [&] {
        return page->goals_panel()->template findChildren<QWidget*>(QStringLiteral("calGoalRow"));
    };
    const auto tab_words = [&] {
        QStringList words;
        QWidget* w = calendar_button(page->goals_panel(), QStringLiteral("Add goal"));
        for (int guard = 0; w && words.size() < 8 && guard < 500; ++guard) {
            w = w->nextInFocusChain();
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(page.get())) continue;
            auto* b = qobject_cast<QPushButton*>(w);
            words << (b ? b->text() : QString::fromLatin1(w->metaObject()->className()));
        }
        return words;
    };
    const QStringList in_order = {"Put a step on a day", "Mark done", "Edit",         "Mark done",
                                  "Edit",                "Put a step on a day", "Mark done", "Edit"};
    const auto first = goal_boxes();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(tab_words(), in_order);

    page->refresh();
    CalendarTest::settle();
    EXPECT_EQ(goal_boxes(), first) << "nothing changed, nothing built";
    EXPECT_EQ(tab_words(), in_order);
    EXPECT_EQ(goals_panel_lines(*page).front().second, QStringLiteral("Due Tomorrow   \u00b7   0 of 1 step done"));

    const struct {
        const char* what;
        std::function<void()> change;
        const char* first_title;
    } changes[] = {
        {"a goal's words", [&] { goals.update(launch.id, {{"title", "Launch day"}}); }, "Launch day"},
        {"a new day", [&] { clock.set_local(QDateTime(kTomorrow, QTime(10, 0))); }, "Launch day"},
        {"an open form", [&] { page->open_goal_form(launch.id, QStringLiteral("edit")); }, "Launch day"},
        {"a redraw under an open form", [] {}, "Launch day"},
    };
    for (const auto& c : changes) {
        const auto before = goal_boxes();
        QPointer<QWidget> old = before.front();
        c.change();
        page->refresh();
        CalendarTest::settle();
        EXPECT_TRUE(old.isNull()) << c.what;
        ASSERT_FALSE(goals_panel_lines(*page).empty()) << c.what;
        EXPECT_EQ(goals_panel_lines(*page).front().first, QString::fromLatin1(c.first_title)) << c.what;
    }
    EXPECT_EQ(goals_panel_lines(*page).front().second, QStringLiteral("Due Today   \u00b7   0 of 1 step done"));
    EXPECT_EQ(page->goal_form_text()->text(), QStringLiteral("Launch day"));
    EXPECT_EQ(goal_boxes().size(), 3);

    // One goal changed: its row alone is built again, the others stay, and
    // Tab still follows the order shown, the new row in its place.
    page->open_goal_form(launch.id, QStringLiteral("edit"));
    page->refresh();
    CalendarTest::settle();
    ASSERT_FALSE(page->goal_form().has_value());
    const auto before = goal_boxes();
    ASSERT_EQ(before.size(), 3);
    goals.update(someday.id, {{"title", "Some fine day"}});
    page->refresh();
    CalendarTest::settle();
    const auto after = goal_boxes();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before.mid(0, 2)) << "the unchanged goals keep their rows";
    EXPECT_TRUE(std::find(before.begin(), before.end(), after.back()) == before.end());
    EXPECT_EQ(goals_panel_lines(*page).back().first, QStringLiteral("Some fine day"));
    EXPECT_EQ(tab_words(), in_order);
}

// A goal's new row is on screen with the redraw that built it, and the
// rows after it stay where they are: none is laid out first without it
// (moving up into its room) and then again with it (moving back down).
TEST_F(CalendarGoalsTest, AChangedGoalsRowTakesItsPlaceWithoutMovingTheOthers) {
    // Goals without a date, so the month shows none of their words and the
    // panel keeps its width.
    const Goal someday = goals.add("Someday");
    NewGoal loose;
    loose.parent_id = someday.id;
    goals.add("Loose end", loose);
    goals.add("Later");
    auto page = shown();
    const auto boxes = page->goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow"));
    ASSERT_EQ(boxes.size(), 3);
    struct Moves : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Move) ++count;
            return false;
        }
    } moves;
    const QRect loose_at = boxes[1]->geometry(), later_at = boxes[2]->geometry();
    boxes[1]->installEventFilter(&moves);
    boxes[2]->installEventFilter(&moves);

    goals.update(someday.id, {{"title", "Someday soon"}});
    page->refresh();
    const auto rebuilt = page->goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow"));
    ASSERT_EQ(rebuilt.size(), 3);
    EXPECT_TRUE(rebuilt[0] != boxes[0] && rebuilt[0]->isVisible()) << "the new row shows with the redraw";
    CalendarTest::settle();
    EXPECT_EQ(goals_panel_lines(*page).front().first, QStringLiteral("Someday soon"));
    EXPECT_EQ(moves.count, 0);
    EXPECT_EQ(boxes[1]->geometry(), loose_at);
    EXPECT_EQ(boxes[2]->geometry(), later_at);
}

// A long list builds its rows a batch at a time: the first ones at once,
// more as the page scrolls down to the last one built, every row in its
// goal's words and Tab through them in order; a redraw builds as many as
// were built, and a form opened on a goal far down builds down to it.
TEST_F(CalendarGoalsTest, ALongListBuildsItsRowsAsThePageScrollsToThem) {
    const int total = 3 * CalendarPage::GOAL_ROWS_AT_ONCE + 5;
    std::vector<Goal> made;
    for (int i = 0; i < total; ++i) made.push_back(goals.add("Goal " + std::to_string(i)));
    auto page = shown();
    const auto boxes = [&] { return page->goals_panel()->findChildren<QWidget*>(QStringLiteral("calGoalRow")); };
    EXPECT_EQ(page->goal_rows_listed(), total);
    EXPECT_EQ(page->goal_rows_built(), CalendarPage::GOAL_ROWS_AT_ONCE);
    EXPECT_EQ(boxes().size(), CalendarPage::GOAL_ROWS_AT_ONCE);

    // Left alone, no more are built.
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(page->goal_rows_built(), CalendarPage::GOAL_ROWS_AT_ONCE);

    QScrollBar* bar = page->scroll_area()->verticalScrollBar();
    for (int guard = 0; guard < 50 && page->goal_rows_built() < total; ++guard) {
        bar->setValue(bar->maximum());
        settle();
    }
    ASSERT_EQ(page->goal_rows_built(), total);
    const auto lines = goals_panel_lines(*page);
    ASSERT_EQ(static_cast<int>(lines.size()), total);
    for (int i : {0, CalendarPage::GOAL_ROWS_AT_ONCE, total - 1})
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].first, QStringLiteral("Goal %1").arg(i)) << i;
    // Tab runs from the last row of one batch into the first of the next.
    const auto all = boxes();
    QPushButton* last_edit = calendar_button(all[CalendarPage::GOAL_ROWS_AT_ONCE - 1], QStringLiteral("Edit"));
    QPushButton* next_step = calendar_button(all[CalendarPage::GOAL_ROWS_AT_ONCE], QStringLiteral("Put a step on a day"));
    ASSERT_NE(last_edit, nullptr);
    QWidget* after = last_edit->nextInFocusChain();
    while (after && after->focusPolicy() == Qt::NoFocus) after = after->nextInFocusChain();
    EXPECT_EQ(after, next_step);

    // A redraw keeps every row built.
    page->refresh();
    settle();
    EXPECT_EQ(page->goal_rows_built(), total);

    // On a fresh page, a form on the last goal builds the rows down to it.
    auto other = shown();
    other->open_goal_form(made.back().id, QStringLiteral("edit"));
    settle();
    EXPECT_EQ(other->goal_rows_built(), total);
    ASSERT_NE(other->goal_form_text(), nullptr);
    EXPECT_EQ(other->goal_form_text()->text(), QStringLiteral("Goal %1").arg(total - 1));
}

TEST_F(CalendarGoalsTest, TheDraftOfferFollowsTheCallback) {
    struct Case {
        std::function<QString()> state;
        QString line;
        bool button;
    } cases[] = {
        {[] { return QStringLiteral("busy"); }, ai::goal_draft::BUSY_LINE, false},
        {[] { return QStringLiteral("offer"); }, QString(), true},
        {[] { return QString(); }, QString(), false},
        {[]() -> QString { throw std::runtime_error("no profile"); }, QString(), false},
    };
    for (const auto& c : cases) {
        int drafts = 0;
        CalendarOptions o = options();
        o.goal_draft_state = c.state;
        o.on_draft_goals = [&drafts] { ++drafts; };
        auto page = CalendarTest::shown(std::move(o));
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(calendar_shows(page->goals_panel(), c.line));
        }
        EXPECT_FALSE(calendar_shows(page->goals_panel(), QString::fromLatin1(ai::goal_draft::BUSY_LINE)) &&
                     c.line.isEmpty());
        QPushButton* offer = calendar_button(page->goals_panel(), QString::fromLatin1(ai::goal_draft::OFFER_BUTTON));
        ASSERT_EQ(offer != nullptr, c.button);
        if (offer) {
            EXPECT_EQ(offer->toolTip(), QString::fromLatin1(ai::goal_draft::OFFER_TIP));
            QTest::mouseClick(offer, Qt::LeftButton);
            EXPECT_EQ(drafts, 1);
            EXPECT_TRUE(page->dirty());
        }
    }
    // Not under a list that has goals.
    goals.add("Already one");
    CalendarOptions o = options();
    o.goal_draft_state = [] { return QStringLiteral("offer"); };
    o.on_draft_goals = [] {};
    auto page = CalendarTest::shown(std::move(o));
    EXPECT_EQ(calendar_button(page->goals_panel(), QString::fromLatin1(ai::goal_draft::OFFER_BUTTON)), nullptr);
}

TEST_F(CalendarGoalsTest, DateFieldAndGrowingNotes) {
    DateField none(kToday, true);
    EXPECT_EQ(none.iso(), QString());
    EXPECT_EQ(none.text(), QStringLiteral("No date"));
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {"2026-12-20", "2026-12-20"}, {"2026-12-20T09:00:00", "2026-12-20"}, {"", ""},
        {"not a date", ""},           {"2026-11-02", "2026-11-02"},
    };
    for (const auto& c : cases) {
        none.set_iso(c.in);
        EXPECT_EQ(none.iso(), c.out) << c.in.toStdString();
    }
    DateField some(kToday, false);
    some.set_iso(QString());
    EXPECT_EQ(some.iso(), QStringLiteral("2026-12-16")) << "without No date the lowest value is the earliest day";
    some.set_iso(QStringLiteral("2026-12-30"));
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&some, &wheel);
    EXPECT_EQ(some.iso(), QStringLiteral("2026-12-30")) << "the wheel does not change it";
    EXPECT_FALSE(wheel.isAccepted());

    GrowingNotes notes;
    notes.resize(300, 10);
    const int two = notes.height_for(300);
    notes.setPlainText(QStringLiteral("one"));
    EXPECT_EQ(notes.height_for(300), two) << "at least two lines";
    notes.setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_EQ(notes.height_for(300), two + 2 * notes.fontMetrics().lineSpacing());
    EXPECT_EQ(notes.height(), notes.height_for(notes.width()));
    notes.setPlainText(QString(1200, QLatin1Char('x')));
    EXPECT_EQ(notes.toPlainText().size(), 1000);
    EXPECT_TRUE(notes.tabChangesFocus());
}

TEST_F(CalendarGoalsTest, GoalWordsArePlainText) {
    goals.add("<b>bold</b> goal");
    auto page = shown();
    EXPECT_TRUE(calendar_shows(page->goals_panel(), QStringLiteral("<b>bold</b> goal")));
    for (const QLabel* l : page->goals_panel()->findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
}

}  // namespace
}  // namespace orvane::gui
