// Rhythm analysis over the mission store's days, and the store of the one
// latest report.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <limits>

#include "core/log_capture.h"
#include "data/rhythm.h"
#include "store_fixture.h"

using namespace orvane;

namespace {

// A day of the past week (2025-01-08 is the fixture's Wednesday).
double at(int day_of_january, int hour, int minute = 0) {
    return static_cast<double>(QDateTime(QDate(2025, 1, day_of_january), QTime(hour, minute)).toSecsSinceEpoch());
}

DayReading events(const std::vector<std::tuple<double, std::string, std::string>>& list) {
    DayReading r;
    for (const auto& [t, cls, app] : list) {
        ActivityEvent e;
        e.timestamp = t;
        e.classification = cls;
        e.app_name = app;
        r.events.push_back(e);
    }
    return r;
}

// Focus counts per hour on one day.
RhythmReport with_focus_counts(const std::map<int, int>& counts) {
    std::vector<std::tuple<double, std::string, std::string>> list;
    for (const auto& [hour, n] : counts)
        for (int i = 0; i < n; ++i) list.emplace_back(at(6, hour, i % 60), "on_task", "code");
    return analyze_days({{"2025-01-06", events(list)}}, 14);
}

class RhythmTest : public StoreTest {};

}  // namespace

TEST(RhythmAnalysis, PeakHours) {
    EXPECT_EQ(with_focus_counts({{8, 2}, {9, 5}, {10, 10}, {11, 6}, {12, 7}}).peak_focus_hours, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(with_focus_counts({{6, 9}, {7, 9}, {8, 9}, {9, 9}, {10, 10}}).peak_focus_hours, (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(with_focus_counts({{9, 4}, {15, 4}}).peak_focus_hours, (std::vector<int>{9}));  // the earlier of equals
    EXPECT_EQ(with_focus_counts({{22, 3}, {23, 3}}).peak_focus_hours, (std::vector<int>{22, 23}));  // no wrap
    EXPECT_TRUE(with_focus_counts({}).peak_focus_hours.empty());
}

TEST(RhythmAnalysis, BestAndDriftWeekday) {
    // Monday 2 focus (skipped), Tuesday 3 focus 1 drift, Friday 6 focus 2
    // drift: both 0.75, Tuesday first.  Thursday 1 focus 3 drift drifts most.
    std::vector<std::pair<std::string, DayReading>> days = {
        {"2025-01-06", events({{at(6, 9), "on_task", "a"}, {at(6, 10), "on_task", "a"}})},
        {"2025-01-07", events({{at(7, 9), "on_task", "a"}, {at(7, 9), "probably_on_task", "a"}, {at(7, 9), "ON_TASK", "a"},
                               {at(7, 9), "distracted", "b"}})},
        {"2025-01-09", events({{at(9, 9), "on_task", "a"}, {at(9, 9), "distracted", "b"}, {at(9, 9), "distracted", "b"},
                               {at(9, 9), "probably_distracted", "b"}})},
        {"2025-01-10", events({{at(10, 9), "on_task", "a"}, {at(10, 9), "on_task", "a"}, {at(10, 9), "on_task", "a"},
                               {at(10, 9), "on_task", "a"}, {at(10, 9), "on_task", "a"}, {at(10, 9), "on_task", "a"},
                               {at(10, 9), "distracted", "b"}, {at(10, 9), "distracted", "b"}})},
    };
    RhythmReport r = analyze_days(days, 14);
    EXPECT_EQ(r.best_weekday, "Tuesday");
    EXPECT_EQ(r.drift_weekday, "Thursday");
    days.erase(days.begin() + 1, days.end() - 1);  // only Monday (skipped) and Friday
    r = analyze_days(days, 14);
    EXPECT_EQ(r.best_weekday, "Friday");
    EXPECT_EQ(r.drift_weekday, "Friday");
    days.pop_back();
    r = analyze_days(days, 14);
    EXPECT_EQ(r.best_weekday, "");
    EXPECT_EQ(r.drift_weekday, "");
}

TEST(RhythmAnalysis, HoursLabel) {
    const std::vector<std::pair<std::vector<int>, std::string>> cases = {
        {{22, 23}, "10pm-12am"}, {{0}, "12am"}, {{11, 12}, "11am-1pm"}, {{10, 11}, "10am-12pm"}, {{9}, "9am"}, {{}, ""}};
    for (const auto& [hours, label] : cases) EXPECT_EQ(format_hours_label(hours), label);
}

TEST_F(RhythmTest, SignalDaysMissionsAndDriftApps) {
    auto& s = store();
    // Monday: events only; Tuesday: a drift day; Wednesday (today): a day
    // record only, completed.  A no-goal day gives signal but no mission.
    set_day(2025, 1, 6);
    s.log_event(ActivityEvent{.timestamp = at(6, 9), .app_name = "code", .classification = "on_task"});
    s.log_event(ActivityEvent{.timestamp = at(6, 9, 5), .app_name = "Orvane.exe", .classification = "distracted"});
    s.log_event(ActivityEvent{.timestamp = at(6, 9, 6), .app_name = "chrome.exe", .classification = "distracted"});
    set_day(2025, 1, 7);
    for (const char* app : {"Chrome.exe", "chrome.exe", "steam.exe", "steam.exe", "ZUVEVE", "  "})
        s.log_event(ActivityEvent{.timestamp = at(7, 14), .app_name = app, .classification = "probably_distracted"});
    s.log_event(ActivityEvent{.timestamp = 0, .app_name = "x", .classification = "distracted"});
    s.open_day_without_a_mission();
    set_day(2025, 1, 5);
    s.log_event(ActivityEvent{.timestamp = at(5, 9), .app_name = "x", .classification = "unclear"});
    s.log_event(ActivityEvent{.timestamp = at(5, 9), .app_name = "x", .classification = "monitoring_paused"});
    set_day(2025, 1, 8);
    DailyMission today;
    today.main_goal = "Write";
    today.status = "Completed";
    s.set_mission(today);

    const RhythmReport r = analyze(s, 14);
    EXPECT_TRUE(r.has_enough_data);  // Monday, Tuesday, today; Sunday's events count nowhere
    EXPECT_EQ(r.missions_set, 1);
    EXPECT_EQ(r.missions_completed, 1);
    EXPECT_DOUBLE_EQ(r.mission_completion_rate, 1.0);
    EXPECT_EQ(r.top_drift_apps, (std::vector<std::pair<std::string, long long>>{
                                    {"chrome.exe", 2}, {"steam.exe", 2}, {"Chrome.exe", 1}}));
    ASSERT_EQ(r.focus_events_by_hour.size(), 24u);
    ASSERT_EQ(r.by_weekday.size(), 7u);
    EXPECT_EQ(r.by_weekday[1].second.drift_events, 6);
    EXPECT_EQ(r.by_weekday[1].second.missions_set, 0);  // the no-goal day
    EXPECT_EQ(r.by_weekday[2].second.mission_completed, 1);
    EXPECT_EQ(r.peak_focus_hours, (std::vector<int>{9}));

    const RhythmReport two_days = analyze(s, 2);  // Tuesday and today
    EXPECT_FALSE(two_days.has_enough_data);
    EXPECT_EQ(two_days.window_days, 2);
}

TEST_F(RhythmTest, WindowsOfZeroAndSixtyDays) {
    auto& s = store();
    for (int back = 0; back < 70; ++back) {
        clk_.set_local(QDateTime(QDate(2025, 1, 8).addDays(-back), QTime(10, 0)));
        s.log_event(ActivityEvent{.timestamp = orvane::now(), .app_name = "code", .classification = "on_task"});
    }
    set_day(2025, 1, 8, 11);
    const RhythmReport none = analyze(s, 0);
    EXPECT_FALSE(none.has_enough_data);
    long long total = 0;
    for (const auto& [h, n] : none.focus_events_by_hour) total += n;
    EXPECT_EQ(total, 0);
    EXPECT_EQ(none.missions_set, 0);
    EXPECT_TRUE(none.peak_focus_hours.empty());

    const RhythmReport sixty = analyze(s, 60);
    EXPECT_EQ(sixty.focus_events_by_hour[10].second, std::min<long long>(60, static_cast<long long>(s.all_events().size())));
    EXPECT_TRUE(sixty.has_enough_data);
}

TEST_F(RhythmTest, StoreKeepsTheOneReport) {
    const std::string path = dir_.file("data/rhythm.json");
    std::filesystem::create_directories(dir_.file("data"));
    {
        RhythmStore empty(path);
        EXPECT_FALSE(empty.has_report());
        EXPECT_EQ(empty.latest(), std::nullopt);
        EXPECT_EQ(empty.age_seconds(), std::nullopt);
    }
    RhythmStore s(path);
    QSignalSpy changed(&s, &RhythmStore::rhythm_changed);
    RhythmReport r = with_focus_counts({{10, 3}});
    r.insights = {"Mornings are your focus time \u2014 protect them."};
    r.generated_at = orvane::now() + 3600;  // a clock that moved back since
    s.replace(r);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s.age_seconds(), 0.0);
    clk_.advance(7200);
    EXPECT_DOUBLE_EQ(*s.age_seconds(), 3600.0);

    const std::string text = test::read_bytes(path).toStdString();
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
    const json doc = json::parse(text);
    EXPECT_EQ(doc.dump(2, ' ', true), text);
    EXPECT_EQ(doc["focus_events_by_hour"]["10"], 3);
    EXPECT_EQ(doc["by_weekday"].begin().key(), "0");
    RhythmStore again(path);
    const auto back = again.latest();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->to_json(), r.to_json());  // text keys read back as numbers
    EXPECT_EQ(back->peak_focus_hours, (std::vector<int>{10}));
    EXPECT_EQ(rhythm_reader(std::make_shared<RhythmStore>(path))->latest(), r.to_json());
}

TEST_F(RhythmTest, StoreLoadOfOddFiles) {
    const std::string path = dir_.file("rhythm.json");
    test::write_bytes(path, "  \n");
    RhythmStore blank(path);
    ASSERT_TRUE(blank.has_report());  // a default report, not enough data
    EXPECT_FALSE(blank.latest()->has_enough_data);
    EXPECT_DOUBLE_EQ(blank.latest()->generated_at, orvane::now());

    test::write_bytes(path, "[1, 2]");
    test::LogCapture log;
    RhythmStore list(path);
    EXPECT_FALSE(list.has_report());
    EXPECT_EQ(log.warnings("Rhythm report unreadable"), 1);
    EXPECT_EQ(test::read_bytes(path + ".bad"), QByteArray("[1, 2]"));  // set aside, not deleted

    // Counts beyond any whole number are held to the nearer end.
    test::write_bytes(path, R"({"focus_events_by_hour": {"9": 1e300, "10": -1e300}, "missions_set": 9.3e18})");
    RhythmStore huge(path);
    ASSERT_TRUE(huge.has_report());
    const std::vector<std::pair<int, long long>> hours = {{9, std::numeric_limits<long long>::max()},
                                                          {10, std::numeric_limits<long long>::min()}};
    EXPECT_EQ(huge.latest()->focus_events_by_hour, hours);
    EXPECT_EQ(huge.latest()->missions_set, std::numeric_limits<long long>::max());
}
