// One mission store save at its caps: 60 days of records with realistic
// tasks, 200 activity lines a day, 7 days of breakdowns with 300 nudges
// each, full tombstone lists and field times.  A save settles today's list,
// runs both stampings over every day and task, serialises the whole file and
// writes it atomically with fsync.
//
// Beside it, the Python reference: json.dumps(indent=2, ensure_ascii=False)
// of the same document, written to a temporary file, fsynced and renamed.
// The counters give both medians and the speed-up (python / ours).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>

#include "core/json.h"
#include "data/mission_store.h"

namespace orvane {
namespace {

std::string date_back(int days) { return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString(); }

json make_full_document() {
    const double base = 1'765'000'000.0;
    json missions = json::object(), stats = json::object(), activity = json::object(), breakdown = json::object();
    json field_times = json::object();
    const char* apps[] = {"code.exe", "chrome.exe", "slack.exe", "figma.exe", "spotify.exe", "discord.exe"};
    for (int d = 59; d >= 0; --d) {
        const std::string date = date_back(d);
        DailyMission m;
        m.date = date;
        m.main_goal = "Finish the pricing page and send the caf\xC3\xA9 review to the team";
        m.why = "The launch depends on it and the team waits for the numbers";
        m.energy_level = 6;
        m.created_at = base + d;
        m.updated_at = base + d + 10;
        m.status = d == 0 ? "active" : "completed";
        for (int t = 0; t < 8; ++t) {
            Task task;
            task.title = "Task " + std::to_string(t) + ": review the draft of section " + std::to_string(t);
            task.description = "Check the numbers, fix the wording and leave comments for Sam";
            task.status = d == 0 ? (t < 3 ? "completed" : "pending") : "completed";
            task.updated_at = base + d + t;
            task.allowed_apps = {"code.exe", "figma.exe"};
            task.allowed_keywords = {"pricing", "review"};
            if (t == 7) task.recurring = "days:mon,wed,fri";
            m.tasks.push_back(task);
        }
        m.distraction_rules = {DistractionRule{"app", "steam", {}, "block"},
                               DistractionRule{"website", "youtube.com", {"tutorial", "talk"}, "nudge"}};
        m.user_today_allowlist = json::array({json{{"pattern", "docs.google.com"},
                                                   {"added_at_ts", base + d},
                                                   {"source_response", "I need the doc for the review"},
                                                   {"rationale", "work document"}}});
        missions[date] = m.to_json();
        DailyStats s;
        s.date = date;
        s.focused_minutes = 212.5;
        s.distracted_minutes = 31.25;
        s.nudges_sent = 300;
        s.tasks_completed = 8;
        stats[date] = s.to_json();
        json events = json::array();
        for (int e = 0; e < 200; ++e) {
            ActivityEvent ev;
            ev.timestamp = base + d * 86400.0 + e * 37.5;
            ev.app_name = apps[e % 6];
            ev.window_title = "Pricing page \xE2\x80\x94 draft " + std::to_string(e) + " - Editor";
            ev.classification = e % 3 ? "on_task" : "probably_distracted";
            ev.confidence = 0.82;
            ev.notes = "Reading the pricing table and editing the copy";
            events.push_back(ev.to_json());
        }
        activity[date] = std::move(events);
        json ft = json::object();
        for (auto f : MERGE_FIELDS) ft[std::string(f)] = json::array({base + d, 0.0});
        field_times[date] = std::move(ft);
        if (d < 7) {
            json focused = json::object(), distracted = json::object(), nudges = json::array();
            for (int i = 0; i < 15; ++i) focused["source-" + std::to_string(i) + ".example.com"] = 12.5 + i;
            for (int i = 0; i < 10; ++i) distracted["distraction-" + std::to_string(i)] = 3.25 + i;
            for (int n = 0; n < 300; ++n)
                nudges.push_back(json{{"at", base + d * 86400.0 + n * 60.0},
                                      {"said", "You've been on YouTube for a while. The pricing page is waiting; "
                                               "one more section and the review can go out today."},
                                      {"for", "youtube.com"},
                                      {"why", "drifted from the pricing page"},
                                      {"kind", n % 5 ? "nudge" : "block warning"}});
            breakdown[date] = json{{"focused", focused}, {"distracted", distracted}, {"nudges", nudges}};
        }
    }
    json tomb = json::array(), task_tomb = json::array();
    for (int i = 0; i < 500; ++i) {
        tomb.push_back(json{{"id", "2024-01-" + std::to_string(i)}, {"deleted_at", base - i}});
        task_tomb.push_back(json{{"id", new_uuid4()}, {"deleted_at", base - i}});
    }
    return json{{"missions", missions}, {"stats", stats},          {"activity", activity}, {"breakdown", breakdown},
                {"tombstones", tomb},   {"task_tombstones", task_tomb}, {"field_times", field_times}};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// Median milliseconds of the Python reference on the same file, or -1.
double python_reference_ms(const std::string& doc_path, const std::string& workdir) {
    static const char* script = R"PY(
import json, os, statistics, sys, time
doc = json.load(open(sys.argv[1], encoding="utf-8"))
path = os.path.join(sys.argv[2], "missions-reference.json")
def once():
    text = json.dumps(doc, indent=2, ensure_ascii=False)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
once()
times = []
for _ in range(15):
    t = time.perf_counter()
    once()
    times.append((time.perf_counter() - t) * 1000.0)
print(statistics.median(times))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                        QString::fromStdString(doc_path), QString::fromStdString(workdir)});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return -1.0;
    bool ok = false;
    const double v = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? v : -1.0;
}

void BM_MissionStoreSaveAtCaps(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    const std::string work = dir.path().toStdString();
    const std::string path = work + "/missions.json";
    {
        std::ofstream(path) << dump(make_full_document(), 2, false);
    }
    MissionStore store(path);
    store.save();  // the document as the store writes it
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.save();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double ours = median(ms);
    const double py = python_reference_ms(path, work);
    state.counters["median_ms"] = ours;
    state.counters["file_MB"] = static_cast<double>(store.document_text().size()) / 1e6;
    if (py > 0) {
        state.counters["python_ms"] = py;
        state.counters["speedup"] = py / ours;
    }
}

BENCHMARK(BM_MissionStoreSaveAtCaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace
}  // namespace orvane
