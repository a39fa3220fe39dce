// The mission store's document at its caps, shared by the benchmarks: 60
// days of records with realistic tasks, 200 activity lines a day, 7 days of
// breakdowns with 300 nudges each, full tombstone lists and field times.
// Dates run back from today, so a store opened on it prunes nothing.
#pragma once

#include <QDate>
#include <string>

#include "core/json.h"
#include "data/mission_store.h"

namespace orvane::bench {

inline std::string date_back(int days) { return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString(); }

inline json make_full_document() {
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

}  // namespace orvane::bench
