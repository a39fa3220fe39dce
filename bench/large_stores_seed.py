#!/usr/bin/env python3
"""Store files at their largest, for bench/large_stores.

  large_stores_seed.py list                      the stores it can write
  large_stores_seed.py write ROOT STORE SHAPE    writes STORE's file under the
                                                data root ROOT; SHAPE is
                                                "records" (10,000 records of
                                                the store's own shape) or
                                                "nulls" (its list of 100,000
                                                nulls)
"""
import datetime
import json
import os
import sys
import time

RECORDS = 10000
NULLS = 100000
NOW = time.time()
TODAY = datetime.date.today()


def day(back):
    return (TODAY - datetime.timedelta(days=back)).isoformat()


def goal(i):
    return {"id": "g%05d" % i, "title": "Goal %d: ship the thing" % i, "horizon": ["year", "quarter", "month", "week"][i % 4],
            "parent_id": None if i < 100 else "g%05d" % (i % 100), "status": "active", "notes": "Notes %d" % i,
            "target_date": day(-30), "custom_label": "", "order": i, "created_at": NOW - i, "updated_at": NOW - i}


def reminder(i):
    return {"id": "r%05d" % i, "content": "Reminder %d" % i, "fire_at": NOW + 3600 + i * 60, "status": "pending",
            "source": "manual", "fire_mode": "default", "notes": "", "created_at": NOW - i, "updated_at": NOW - i}


def note(i):
    return {"id": "n%05d" % i, "title": "Note %d" % i, "body_md": "Some *text* for note %d\n\n- a\n- b" % i,
            "created_at": NOW - i, "updated_at": NOW - i}


def timer(i):
    return {"id": "t%05d" % i, "preset": "pomodoro", "mode": "countdown", "label": "Timer %d" % i, "length_sec": 1500,
            "started_at": NOW - 86400 - i * 60, "paused_at": 0, "paused_total_sec": 0,
            "ended_at": NOW - 86400 - i * 60 + 1500, "outcome": "completed", "device": "desktop", "lane": 0,
            "created_at": NOW - 86400 - i * 60, "updated_at": NOW - 86400 - i * 60}


def capture(i):
    return {"id": "b%05d" % i, "content": "Thought %d to sort later" % i, "category": "idea", "topic": "",
            "status": "open", "pinned": False, "created_at": NOW - i, "updated_at": NOW - i, "extra": {}}


def snippet(i):
    return {"id": "s%05d" % i, "shortcut": ";s%d" % i, "label": "Snippet %d" % i, "body": "Body of snippet %d" % i,
            "created_at": NOW - i, "updated_at": NOW - i}


def win(i):
    return {"id": "w%05d" % i, "text": "Win %d" % i, "source": "manual", "date": day(i % 30), "created_at": NOW - i,
            "updated_at": NOW - i}


def card(i):
    return {"id": "c%05d" % i, "front": "front %d" % i, "back": "back %d" % i, "deck": "Deck %d" % (i % 20),
            "created_at": NOW - i, "updated_at": NOW - i}


def proposal(i):
    return {"id": "plan_%08x" % i, "client_id": "client-%d" % (i % 7), "client_name": "Planner", "created_at": NOW - i,
            "changes": [{"op": "add_task", "title": "Task %d" % i}], "note": "", "span": "day", "summary": "",
            "days": [], "status": "waiting", "decided_at": 0.0, "auto": False, "problems": [], "undo": {}}


def task_entry(i):
    return {"id": "k%05d" % i, "title": "Task %d" % i, "date": day(i % 60), "state": "done" if i % 3 else "open",
            "recurring": False, "logged_at": NOW - i * 60}


def session(i):
    return {"id": "cw%05d" % i, "intent": "Session %d" % i, "duration_minutes": 25, "started_at": NOW - 86400 - i * 1800,
            "ended_at": NOW - 86400 - i * 1800 + 1500, "status": "completed", "elapsed_seconds": 1500}


def dictated(i):
    return {"id": "d%05d" % i, "text": "Words said %d" % i, "at": NOW - i * 60}


def dict_entry(i):
    return {"id": "e%05d" % i, "trigger": "word%d" % i, "replacement": "Word %d" % i, "enabled": True,
            "created_at": NOW - i, "updated_at": NOW - i}


def template(i):
    return {"id": "m%05d" % i, "name": "Template %d" % i, "main_goal": "Goal %d" % i, "why": "", "tasks": [],
            "created_at": NOW - i, "updated_at": NOW - i}


def profile_preset(i):
    return {"id": "f%05d" % i, "name": "Profile %d" % i, "created_at": NOW - i, "updated_at": NOW - i}


def action(i):
    return {"id": "a%05d" % i, "ts": NOW - i, "action": "add_task", "summary": "Added task %d" % i, "source": "chat",
            "undo": []}


def message(i):
    return {"role": "user" if i % 2 == 0 else "assistant", "content": "Message %d" % i, "ts": NOW - RECORDS + i}


def mission_task(i):
    return {"id": "mt%05d" % i, "title": "Task %d" % i, "status": "pending", "mission_date": day(0),
            "updated_at": NOW - i}


# store -> (file under the data root, list key, record maker)
STORES = {
    "goals": ("data/goals.json", "goals", goal),
    "reminders": ("data/reminders.json", "reminders", reminder),
    "notes": ("data/notes.json", "notes", note),
    "timers": ("data/timers.json", "timers", timer),
    "brain_dump": ("data/brain_dump.json", "items", capture),
    "snippets": ("data/snippets.json", "snippets", snippet),
    "wins": ("data/wins.json", "wins", win),
    "learning": ("data/learning.json", "items", card),
    "plan_proposals": ("data/plan_proposals.json", "proposals", proposal),
    "task_log": ("data/task_log.json", "entries", task_entry),
    "cowork": ("data/cowork.json", "sessions", session),
    "dictation_history": ("data/dictation_history.json", "entries", dictated),
    "dictation_dictionary": ("data/dictation_dictionary.json", "entries", dict_entry),
    "mission_templates": ("data/mission_templates.json", "templates", template),
    "focus_profiles": ("data/focus_profiles.json", "profiles", profile_preset),
    "ai_actions": ("data/ai_actions.json", "actions", action),
    "conversation": ("conversation.json", "messages", message),
    # Today's day with 10,000 tasks.
    "missions": ("data/missions.json", None, mission_task),
}


def write(root, store, shape):
    name, key, make = STORES[store]
    items = [make(i) for i in range(RECORDS)] if shape == "records" else [None] * NULLS
    if store == "missions":
        doc = {"missions": {day(0): {"date": day(0), "main_goal": "Big day", "tasks": items}}}
    else:
        doc = {key: items}
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    os.chmod(path, 0o600)


def main(argv):
    if len(argv) == 2 and argv[1] == "list":
        print(" ".join(STORES))
    elif len(argv) == 5 and argv[1] == "write":
        write(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
