// The Rera's figures without a window: cutting, the next reminder, the
// extra counts, goal steps, the compute copy value, the layout and the
// stored drags with their clamp.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/quick_compute.h"
#include "data/day_records.h"
#include "data/reminders.h"
#include "gui/anywhere/helm/helm_figures.h"

namespace orvane::gui::helm {
namespace {

TEST(HelmFigures, CutKeepsShortTextAndEndsLongTextWithAnEllipsis) {
    EXPECT_EQ(cut_text(QStringLiteral("abcde"), 5), QStringLiteral("abcde"));
    EXPECT_EQ(cut_text(QStringLiteral("abcdef"), 5), QStringLiteral("abcd\u2026"));
    EXPECT_EQ(collapse_space(QStringLiteral("  a \n\t b  ")), QStringLiteral("a b"));
}

Reminder reminder_at(double fire_at, const char* status = "pending") {
    Reminder r;
    r.content = "stretch";
    r.fire_at = fire_at;
    r.status = status;
    return r;
}

TEST(HelmFigures, ReminderLineTakesTheEarliestPendingOneAhead) {
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    const double now = clock.now();
    struct Case {
        const char* what;
        std::vector<Reminder> reminders;
        QString line;
    };
    const std::vector<Case> cases = {
        {"none", {}, QStringLiteral("No reminders")},
        {"59m59s", {reminder_at(now + 3599)}, QStringLiteral("Next reminder in 59m")},
        {"exactly an hour", {reminder_at(now + 3600)}, QStringLiteral("Next reminder at 11:00 AM")},
        {"20 s", {reminder_at(now + 20)}, QStringLiteral("Next reminder in 1m")},
        {"afternoon", {reminder_at(now + 5 * 3600 + 5 * 60)}, QStringLiteral("Next reminder at 3:05 PM")},
        {"past and fired ones skipped",
         {reminder_at(now - 60), reminder_at(now + 600, "fired"), reminder_at(now + 1800)},
         QStringLiteral("Next reminder in 30m")},
        {"earliest wins", {reminder_at(now + 1800), reminder_at(now + 300)}, QStringLiteral("Next reminder in 5m")},
        {"missing status counts as pending", {reminder_at(now + 120, "")}, QStringLiteral("Next reminder in 2m")},
    };
    for (const Case& c : cases) EXPECT_EQ(reminder_line(c.reminders, now), c.line) << c.what;
}

TEST(HelmFigures, ExtraCountsNameNotesAndDueCards) {
    const auto snap = [](int notes, int due) {
        return json{{"brain_dump", {{"open_count", notes}}}, {"learning", {{"due", due}}}};
    };
    EXPECT_EQ(extra_counts(snap(2, 1)), QStringLiteral("2 notes  \u00b7  1 card due"));
    EXPECT_EQ(extra_counts(snap(1, 0)), QStringLiteral("1 note"));
    EXPECT_EQ(extra_counts(snap(0, 3)), QStringLiteral("3 cards due"));
    EXPECT_EQ(extra_counts(snap(0, 0)), QString());
    EXPECT_EQ(extra_counts(json::object()), QString());
}

TEST(HelmFigures, GoalStepsSkipFinishedParentsAndTodaysAndPutDatedFirst) {
    std::vector<json> goals = {
        {{"id", "g1"}, {"title", "Undated one"}, {"status", "active"}},
        {{"id", "g2"}, {"title", "Parent"}, {"status", "active"}},
        {{"id", "g3"}, {"title", "Child late"}, {"parent_id", "g2"}, {"target_date", "2027-03-01"}},
        {{"id", "g4"}, {"title", "Done"}, {"status", "Completed"}},
        {{"id", "g5"}, {"title", "On today already"}, {"status", "active"}},
        {{"id", "g6"}, {"title", "Child early"}, {"parent_id", "g2"}, {"target_date", "2027-01-15"}},
    };
    DailyMission day;
    Task t;
    t.title = "renamed on the day";
    t.goal_id = "g5";
    day.tasks.push_back(t);
    std::vector<std::string> ids;
    for (const GoalStep& s : goal_steps(goals, &day)) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"g6", "g3", "g1"}));

    std::vector<json> many;
    for (int i = 0; i < 15; ++i) many.push_back({{"id", "m" + std::to_string(i)}, {"title", "Step"}});
    EXPECT_EQ(goal_steps(many, nullptr).size(), 10u);
    EXPECT_EQ(goal_row_text(GoalStep{"x", std::string(40, 'a')}),
              QStringLiteral("  \uff0b   ") + QString(27, u'a') + QStringLiteral("\u2026"));
}

TEST(HelmFigures, EnterCopiesWhatFollowsTheLastEqualsSign) {
    const auto copy_of = [](const char* query) {
        const auto answer = try_compute(query);
        return answer ? compute_copy_value(QString::fromStdString(*answer)) : QStringLiteral("<none>");
    };
    EXPECT_EQ(copy_of("15% off 47"), QStringLiteral("39.95  (save 7.05)"));
    EXPECT_EQ(copy_of("98.6f to c"), QStringLiteral("37\u00b0C"));
    EXPECT_EQ(compute_copy_value(QStringLiteral("no sign")), QStringLiteral("no sign"));
}

TEST(HelmFigures, LayoutOnAFullHdArea) {
    const HelmLayout l = helm_layout(QSize(1920, 1080), QSize(200, 500), 150);
    EXPECT_EQ(l.top, QRect(22, 22, 1876, 58));
    EXPECT_EQ(l.rail, QRect(22, 94, 200, 500));
    EXPECT_EQ(l.tasks, QRect(1568, 94, 330, 964));
    // Centre column from 22 + 200 + 14 = 236 to 1568 - 14 = 1554: 1318 wide.
    EXPECT_EQ(l.input, QRect(236 + (1318 - 640) / 2, 94 + 250, 640, 150));
    // A small window keeps the floors: 320 wide glance bar, 220 wide tasks, 120 high content.
    const HelmLayout s = helm_layout(QSize(300, 150), QSize(200, 500), 100);
    EXPECT_EQ(s.top.width(), 320);
    EXPECT_EQ(s.tasks.width(), 220);
    EXPECT_EQ(s.rail.height(), 120);
}

TEST(HelmFigures, StoredOffsetsSkipBadEntriesAndClampKeepsAPieceOnScreen) {
    const Offsets o = offsets_from_json(json::parse(
        R"({"top": [10, -4], "rail": [1], "tasks": "x", "input": [2.7, 3], "odd": ["a", 1]})"));
    EXPECT_EQ(o, (Offsets{{"top", QPoint(10, -4)}, {"input", QPoint(2, 3)}}));
    EXPECT_TRUE(offsets_from_json(json::array()).empty());
    EXPECT_EQ(offsets_to_json(o), json::parse(R"({"input": [2, 3], "top": [10, -4]})"));

    const QRect area(0, 0, 1920, 1080);
    const QRect base(22, 22, 1876, 58);
    EXPECT_EQ(clamp_offset(base, QPoint(30, 40), area), QPoint(30, 40));
    // Far off to the bottom right: 48 px of it stay in the corner.
    const QPoint far = clamp_offset(base, QPoint(5000, 5000), area);
    EXPECT_EQ(base.translated(far).topLeft(), QPoint(1920 - 48, 1080 - 48));
    // Off to the top left.
    const QPoint back = clamp_offset(base, QPoint(-5000, -5000), area);
    EXPECT_EQ(base.translated(back).topLeft(), QPoint(48 - 1876, 48 - 58));
}

}  // namespace
}  // namespace orvane::gui::helm
