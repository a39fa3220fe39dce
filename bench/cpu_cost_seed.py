#!/usr/bin/env python3
"""Seeds a data folder with what a person has after 60 days of use, for
bench/cpu_cost: missions.json with every day of the last 60 (goal, eight
tasks, rules, counters, 150 activity lines, a week of breakdowns with their
nudges), stats.json (application seconds per day) and task_log.json (the
60 days plus 120 older days the mission store no longer holds).

    bench/cpu_cost_seed.py DATA_ROOT     (the stores in DATA_ROOT/data, statistics in DATA_ROOT)

Replaces what a first start wrote there; the program reads the files in its
own formats and fills what is missing with defaults.
"""
import datetime
import json
import os
import sys
import uuid

DAYS = 60
OLDER_LOG_DAYS = 120
TASKS_PER_DAY = 8
ACTIVITY_PER_DAY = 150
NUDGES_PER_DAY = 40
APPS = ["code", "firefox", "slack", "figma", "spotify", "discord", "terminal", "thunderbird",
        "libreoffice", "zoom", "obsidian", "gimp"]


def day_of(back):
    return (datetime.date.today() - datetime.timedelta(days=back)).isoformat()


def stamp_of(date, hour, minute=0):
    d = datetime.datetime.fromisoformat(date).replace(hour=hour, minute=minute)
    return d.timestamp()


def task(date, n, today):
    done = not today or n < 3
    return {
        "id": str(uuid.uuid4()),
        "title": "Review section %d of the pricing draft and send notes" % n,
        "description": "Check the numbers, fix the wording and leave comments for the team" if n % 2 else "",
        "priority": ["high", "medium", "low"][n % 3],
        "estimated_minutes": 25 + 5 * n,
        "status": "completed" if done else "pending",
        "mission_date": date,
        "updated_at": stamp_of(date, 9 + n),
        "recurring": "days:mon,wed,fri" if n == 7 else "",
        "goal_id": "",
        "no_auto_complete": False,
        "allowed_apps": ["code", "figma"] if n % 3 == 0 else [],
        "allowed_keywords": ["pricing", "review"] if n % 3 == 0 else [],
        "blocked_apps": [],
        "blocked_keywords": [],
    }


def mission(date, today):
    return {
        "id": str(uuid.uuid4()),
        "date": date,
        "main_goal": "Finish the pricing page and send the review to the team",
        "source_text": "pricing page, review, notes for the team, call at three",
        "why": "The launch depends on it and the team waits for the numbers",
        "energy_level": 6,
        "created_at": stamp_of(date, 8, 30),
        "updated_at": stamp_of(date, 17),
        "status": "active" if today else "completed",
        "strictness": "medium",
        "suggested_focus_minutes": 45,
        "coaching_preferences": "gentle",
        "tasks": [task(date, n, today) for n in range(TASKS_PER_DAY)],
        "distraction_rules": [
            {"type": "app", "pattern": "steam", "allowed_if_keywords": [], "action": "block"},
            {"type": "website", "pattern": "youtube.com", "allowed_if_keywords": ["tutorial", "talk"],
             "action": "nudge"},
        ],
        "user_today_allowlist": [{"pattern": "docs.example.com", "added_at_ts": stamp_of(date, 10),
                                  "source_response": "I need the document for the review",
                                  "rationale": "work document"}],
        "no_goal_day": False,
    }


def activity(date):
    lines = []
    for e in range(ACTIVITY_PER_DAY):
        lines.append({
            "timestamp": stamp_of(date, 9) + e * 180.0,
            "app_name": APPS[e % len(APPS)],
            "window_title": "Pricing page - draft %d - Editor" % e,
            "classification": "probably_distracted" if e % 4 == 0 else "on_task",
            "confidence": 0.82,
            "related_task_id": None,
            "nudge_sent": e % 20 == 0,
            "notes": "Reading the pricing table and editing the copy",
        })
    return lines


def breakdown(date):
    return {
        "focused": {"source-%d.example.com" % i: 12.5 + i for i in range(15)},
        "distracted": {"distraction-%d" % i: 3.25 + i for i in range(10)},
        "nudges": [{"at": stamp_of(date, 9) + n * 600.0,
                    "said": "You have been on video for a while. The pricing page is waiting; "
                            "one more section and the review can go out today.",
                    "for": "youtube.com", "why": "drifted from the pricing page",
                    "kind": "block warning" if n % 5 == 0 else "nudge"} for n in range(NUDGES_PER_DAY)],
    }


def missions_file():
    missions, stats, act, brk, times = {}, {}, {}, {}, {}
    for back in range(DAYS - 1, -1, -1):
        date = day_of(back)
        missions[date] = mission(date, back == 0)
        stats[date] = {"date": date, "focused_minutes": 212.5, "distracted_minutes": 31.25,
                       "nudges_sent": NUDGES_PER_DAY, "tasks_completed": TASKS_PER_DAY if back else 3,
                       "focus_sessions_completed": 4}
        act[date] = activity(date)
        if back < 7:
            brk[date] = breakdown(date)
    return {"missions": missions, "stats": stats, "activity": act, "breakdown": brk,
            "tombstones": [], "task_tombstones": [], "field_times": times}


def stats_file():
    out = {}
    for back in range(DAYS - 1, -1, -1):
        day = {app: 300.0 + 97.0 * i for i, app in enumerate(APPS)}
        day.update({"tool-%d" % i: 40.0 + i for i in range(24)})
        out[day_of(back)] = day
    return out


def task_log_file():
    entries = []
    for back in range(DAYS + OLDER_LOG_DAYS - 1, DAYS - 1, -1):
        date = day_of(back)
        for n in range(TASKS_PER_DAY):
            entries.append({"id": str(uuid.uuid4()),
                            "title": "Review section %d of the pricing draft and send notes" % n,
                            "date": date, "created_at": stamp_of(date, 8), "state": "done",
                            "done_at": stamp_of(date, 9 + n), "removed_at": None,
                            "updated_at": stamp_of(date, 9 + n), "backfilled": False, "recurring": n == 7})
    return {"version": 1, "backfilled_at": 0.0, "entries": entries}


def main():
    root = sys.argv[1]
    for name, make in (("data/missions.json", missions_file), ("stats.json", stats_file),
                       ("data/task_log.json", task_log_file)):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(make(), f, indent=2)
        os.chmod(path, 0o600)
        print("seeded %-19s %7.0f kB" % (name, os.path.getsize(path) / 1024))


if __name__ == "__main__":
    main()
