// The Calendar page's redraw, offscreen, on real stores in a temporary
// folder: 60 days of 20 tasks each, a task log of 10,000 entries, 200
// reminders and 40 alarms.  A month redraw (42 days: summaries, grid, strip
// and panel) has a target under 40 ms with one task-log read per redraw;
// the week redraw, and a step to the next month (no cell kept), are
// reported beside it.  Each reports the median and the
// 95th percentile of the redraw call, the median of the event-loop turn
// after it (old widgets deleted, new ones laid out) and the task-log reads
// per redraw.  Beside them, each with a target under 30 ms: the goals panel
// redrawn over 300 goals on three levels (rows kept, and apart with one
// goal changed so its row is built again, in the whole page's redraw a
// goal change makes), with the first batch of rows built and with every
// row built, and the day panel of a day with 40 reminders and alarms (each
// with its Edit and Remove).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/config_manager.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 60;

// A task log the mission store carries, counting its reads.
class CalendarBenchLog : public TaskLogObserver, public TaskLogReader {
public:
    std::vector<json> entries() const override {
        ++reads;
        return rows;
    }
    void visit_entries(const std::function<void(const json&)>& fn) const override {
        std::lock_guard lk(mu);
        ++reads;
        for (const json& e : rows) fn(e);
    }
    mutable std::mutex mu;
    std::vector<json> rows;
    mutable long long reads = 0;
};

double calendar_bench_epoch(const QDate& d, int h, int m) {
    return static_cast<double>(QDateTime(d, QTime(h, m)).toMSecsSinceEpoch()) / 1000.0;
}

struct CalendarBenchStores {
    QTemporaryDir dir{g_home->path() + QStringLiteral("/case-XXXXXX")};
    QDate today = QDate::currentDate();
    std::string path(const char* name) const { return (dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdString(); }
    ConfigManager config{path("config.json"), json::object()};
    MissionStore missions{path("missions.json")};
    GoalStore goals{path("goals.json")};
    RhythmStore rhythm{path("rhythm.json")};
    ReminderStore reminders{path("reminders.json")};
    CalendarBenchLog log;

    CalendarBenchStores() {
        for (int back = -30; back < 30; ++back) {
            const QDate d = today.addDays(back);
            DailyMission m;
            m.date = d.toString(Qt::ISODate).toStdString();
            m.main_goal = "Ship the thing on " + m.date;
            m.status = back < 0 ? "completed" : "active";
            for (int t = 0; t < 20; ++t) {
                Task task;
                task.title = "Task " + std::to_string(t) + " of " + m.date;
                task.status = back < 0 && t % 3 == 0 ? "completed" : "pending";
                task.mission_date = m.date;
                m.tasks.push_back(task);
            }
            missions.set_mission(m);
        }
        missions.flush();
        for (int i = 0; i < 10000; ++i) {
            static const char* states[] = {"open", "done", "skipped", "removed"};
            log.rows.push_back({{"id", "log-" + std::to_string(i)},
                                {"title", "Logged task " + std::to_string(i)},
                                {"date", today.addDays(-(i % 365)).toString(Qt::ISODate).toStdString()},
                                {"state", states[i % 4]}});
        }
        missions.attach_task_log(&log);
        std::vector<json> rs;
        for (int i = 0; i < 200; ++i) {
            const QDate d = today.addDays(i % 42 - 21);
            json r{{"id", "rem-" + std::to_string(i)},
                   {"content", "Reminder number " + std::to_string(i)},
                   {"fire_at", calendar_bench_epoch(d, 7 + i % 12, (i * 7) % 60)},
                   {"created_at", calendar_bench_epoch(d, 6, 0)},
                   {"status", "pending"}};
            if (i % 5 == 1) r["repeat"] = "daily";
            rs.push_back(std::move(r));
        }
        reminders.restore(rs);
        reminders.flush();
        json alarms = json::array();
        for (int i = 0; i < 40; ++i) {
            json a{{"id", "al" + std::to_string(i)}, {"label", "Alarm " + std::to_string(i)}, {"hh", 5 + i % 10},
                   {"mm", (i * 11) % 60}, {"repeat", i < 15}, {"enabled", true}, {"last_fired", ""}};
            if (i >= 15) a["on"] = today.addDays(i - 30).toString(Qt::ISODate).toStdString();
            alarms.push_back(std::move(a));
        }
        config.set({"clock", "alarms"}, alarms);
    }
    ~CalendarBenchStores() { missions.attach_task_log(nullptr); }
};

// `stepping`: each redraw goes to the next or the previous month (Next and
// Previous in turn), so no day cell can be kept; otherwise the redraw is of
// the same days, as after a change elsewhere, and the cells are kept.
void calendar_redraw(benchmark::State& state, const QString& mode, bool stepping = false) {
    CalendarBenchStores s;
    gui::calendar_view::CalendarOptions o;
    o.mission_store = &s.missions;
    o.goal_store = &s.goals;
    o.config = &s.config;
    o.rhythm_store = &s.rhythm;
    o.reminder_store = &s.reminders;
    o.on_open_today = [] {};
    o.on_add_today_task = [](const QString&) { return true; };
    gui::calendar_view::CalendarPage page(o);
    page.resize(1280, 900);
    page.show();
    page.set_mode(mode);
    page.select(s.today.addDays(1));
    QCoreApplication::processEvents();
    std::vector<double> ms, turn_ms;
    long long reads = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const long long before = s.log.reads;
            const auto t0 = std::chrono::steady_clock::now();
            if (stepping) page.step(i % 2 ? -1 : 1);
            else page.refresh();
            const auto t1 = std::chrono::steady_clock::now();
            reads = s.log.reads - before;
            // The turn of the event loop that follows: the old widgets
            // deleted, the new ones shown and laid out.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto t2 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            turn_ms.push_back(orvane::bench::elapsed_ms(t1, t2));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    std::sort(turn_ms.begin(), turn_ms.end());
    state.counters["layout_turn_median_ms"] = turn_ms[turn_ms.size() / 2];
    orvane::bench::report_median_p95(state, ms);
    state.counters["log_reads_per_redraw"] = static_cast<double>(reads);
    state.counters["days"] = static_cast<double>(page.visible_days().size());
}

void BM_CalendarMonthRedraw(benchmark::State& state) {
    calendar_redraw(state, QStringLiteral("month"));
    state.SetLabel("target: < 40 ms, 1 task-log read");
}

void BM_CalendarMonthStep(benchmark::State& state) {
    calendar_redraw(state, QStringLiteral("month"), true);
    state.SetLabel("every cell new; reported beside the redraw");
}

void BM_CalendarWeekRedraw(benchmark::State& state) {
    calendar_redraw(state, QStringLiteral("week"));
    state.SetLabel("reported beside the month");
}

// A panel rebuilt kSamples times through the shared loop; the event-loop
// turn after each rebuild (old widgets deleted, new ones laid out) is timed
// apart and reported as its median, and "with_turn" is the call and its
// turn together (wall and this thread's processor time).
void calendar_panel_samples(benchmark::State& state, const std::function<void()>& rebuild) {
    std::vector<double> turn_ms, whole_ms, whole_cpu;
    std::chrono::steady_clock::time_point began;
    double began_cpu = 0;
    orvane::bench::timed_samples(
        state, kSamples, rebuild,
        [&] {
            began = std::chrono::steady_clock::now();
            began_cpu = orvane::bench::thread_cpu_ms();
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto t1 = std::chrono::steady_clock::now();
            turn_ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            whole_ms.push_back(orvane::bench::elapsed_ms(began, t1));
            whole_cpu.push_back(orvane::bench::thread_cpu_ms() - began_cpu);
        });
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    if (!turn_ms.empty()) state.counters["layout_turn_median_ms"] = median(turn_ms);
    if (!whole_ms.empty()) state.counters["with_turn_median_ms"] = median(whole_ms);
    if (!whole_cpu.empty()) state.counters["with_turn_cpu_median_ms"] = median(whole_cpu);
}

// 300 goals on three levels: 12 goals of 4 parts of 5 steps each.
int calendar_bench_goals(CalendarBenchStores& s, std::string* some_goal) {
    int n = 0;
    for (int r = 0; r < 12; ++r) {
        NewGoal top;
        if (r % 3) top.target_date = s.today.addDays(r * 9).toString(Qt::ISODate).toStdString();
        top.notes = r % 2 ? "Why it matters, in a sentence or two." : "";
        const Goal root = s.goals.add("Goal " + std::to_string(r), top);
        if (some_goal && r == 1) *some_goal = root.id;
        ++n;
        for (int c = 0; c < 4; ++c) {
            NewGoal mid;
            mid.parent_id = root.id;
            mid.horizon = "week";
            const Goal child = s.goals.add("Part " + std::to_string(c) + " of goal " + std::to_string(r), mid);
            ++n;
            for (int g = 0; g < 5; ++g) {
                NewGoal step;
                step.parent_id = child.id;
                step.horizon = "day";
                step.target_date = s.today.addDays(g + 1).toString(Qt::ISODate).toStdString();
                const Goal leaf = s.goals.add("Step " + std::to_string(g), step);
                if (g % 2) s.goals.set_status(leaf.id, GOAL_COMPLETED);
                ++n;
            }
        }
    }
    return n;
}

// `change_one`: a goal's notes change before every redraw and the page
// redraws as after its own goal writes (the whole page, at once), so the
// goal's row is built again and slotted in among the kept ones; otherwise
// the panel alone is redrawn, as for a change elsewhere, and every row is
// kept.  `every_row`: the page is first scrolled down until all 300 rows
// are built (a redraw builds as many as were built before); otherwise only
// the first batch is.
void calendar_goals_panel(benchmark::State& state, bool change_one, bool every_row) {
    CalendarBenchStores s;
    std::string some_goal;
    const int n = calendar_bench_goals(s, &some_goal);
    gui::calendar_view::CalendarOptions o;
    o.mission_store = &s.missions;
    o.goal_store = &s.goals;
    o.config = &s.config;
    gui::calendar_view::CalendarPage page(o);
    page.resize(1280, 900);
    page.show();
    QCoreApplication::processEvents();
    for (int guard = 0; every_row && page.goal_rows_built() < page.goal_rows_listed() && guard < 200; ++guard) {
        QScrollBar* bar = page.scroll_area()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    int round = 0;
    calendar_panel_samples(state, [&] {
        if (change_one) {
            s.goals.update(some_goal, {{"notes", "Changed " + std::to_string(++round)}});
            page.refresh();
        } else {
            page.fill_goals_panel();
        }
    });
    state.counters["goals"] = n;
    state.counters["rows_built"] = page.goal_rows_built();
    state.SetLabel("target: < 30 ms, the call and the turn after it");
}

void BM_CalendarGoalsPanel(benchmark::State& state) { calendar_goals_panel(state, false, false); }

void BM_CalendarGoalsPanelAfterAGoalChange(benchmark::State& state) { calendar_goals_panel(state, true, false); }

void BM_CalendarGoalsPanelEveryRowBuilt(benchmark::State& state) { calendar_goals_panel(state, false, true); }

void BM_CalendarGoalsPanelEveryRowAfterAGoalChange(benchmark::State& state) { calendar_goals_panel(state, true, true); }

void BM_CalendarBusyDayPanel(benchmark::State& state) {
    CalendarBenchStores s;
    const QDate day = s.today.addDays(3);
    std::vector<json> rs;
    for (int i = 0; i < 28; ++i)
        rs.push_back({{"id", "busy-" + std::to_string(i)},
                      {"content", "Busy reminder " + std::to_string(i)},
                      {"fire_at", calendar_bench_epoch(day, 6 + i % 16, (i * 13) % 60)},
                      {"created_at", calendar_bench_epoch(s.today, 6, 0)},
                      {"status", "pending"}});
    // The day's own reminders and alarms only: 28 and 12.
    ReminderStore busy(s.path("busy-reminders.json"));
    busy.restore(rs);
    json alarms = json::array();
    for (int i = 0; i < 12; ++i)
        alarms.push_back({{"id", "busy-al" + std::to_string(i)}, {"label", "Busy alarm " + std::to_string(i)},
                          {"hh", 7 + i}, {"mm", 15}, {"repeat", false}, {"enabled", true}, {"last_fired", ""},
                          {"on", day.toString(Qt::ISODate).toStdString()}});
    s.config.set({"clock", "alarms"}, alarms);
    gui::calendar_view::CalendarOptions o;
    o.mission_store = &s.missions;
    o.goal_store = &s.goals;
    o.config = &s.config;
    o.reminder_store = &busy;
    gui::calendar_view::CalendarPage page(o);
    page.resize(1280, 900);
    page.show();
    page.select(day);
    QCoreApplication::processEvents();
    const auto summary = page.summarize({day});
    calendar_panel_samples(state, [&] { page.fill_day_panel(summary.front()); });
    long long reminders_alarms = 0;
    for (const auto& item : summary.front().timed)
        if (item.kind == planning::KIND_REMINDER || item.kind == planning::KIND_ALARM) ++reminders_alarms;
    state.counters["timed_items"] = static_cast<double>(reminders_alarms);
    state.SetLabel("target: < 30 ms");
}

BENCHMARK(BM_CalendarGoalsPanel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarGoalsPanelAfterAGoalChange)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarGoalsPanelEveryRowBuilt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarGoalsPanelEveryRowAfterAGoalChange)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarBusyDayPanel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarMonthRedraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarMonthStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarWeekRedraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
