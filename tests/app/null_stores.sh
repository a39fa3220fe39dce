#!/usr/bin/env bash
# The assembled program started on store files whose lists hold nulls and
# one record each: a store that saves (timers.json does: its countdown ran
# out while the program was closed) writes its one record, no null comes
# back as a record, and the file as it was sits beside it as a damaged
# copy; a file nobody saved is left as it was.  A second start keeps no
# further copy.  A run to the tray, stopped politely.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen
first_config "$orvane"
chmod 700 "$root" "$root/data"
python3 - "$root/data" <<'PY'
import json, os, sys, time
data = sys.argv[1]
now = time.time()
files = {
    # A countdown that ran out while the program was closed: the start ends
    # it, which saves the file.
    "timers.json": {"timers": [None] * 500 + [{"id": "t-kept", "preset": "pomodoro", "mode": "countdown",
                                               "label": "Kept", "length_sec": 60, "started_at": now - 7200,
                                               "ended_at": 0}], "tombstones": [None]},
    "goals.json": {"goals": [None] * 500 + [{"id": "g-kept", "title": "Kept goal"}], "tombstones": []},
    "reminders.json": {"reminders": [None, 3, "x"] + [{"id": "r-kept", "content": "Kept", "fire_at": now + 86400}],
                       "tombstones": []},
}
for name, doc in files.items():
    path = os.path.join(data, name)
    with open(path, "w") as f:
        json.dump(doc, f)
    os.chmod(path, 0o600)
PY
cp "$root/data/timers.json" "$tmp/timers.orig"
cp "$root/data/goals.json" "$tmp/goals.orig"
cp "$root/data/reminders.json" "$tmp/reminders.orig"

start_and_stop() {
  rm -f "$root/logs/app.log"
  "$orvane" --quiet-start >"$tmp/out" 2>"$tmp/log" &
  local app=$!
  pids+=($app)
  wait_for_log "$root/logs/app.log" "$app" "Boot: UI ready" 90
  stop_politely "$app"
}
start_and_stop
# A store that saved at the start wrote only its record, and the file as it
# was sits beside it.
python3 - "$root/data" "$tmp" <<'PY'
import json, os, sys
data, tmp = sys.argv[1], sys.argv[2]
saved = []
for name, key, kept in (("timers.json", "timers", "t-kept"), ("goals.json", "goals", "g-kept"),
                        ("reminders.json", "reminders", "r-kept")):
    orig = open(os.path.join(tmp, name.replace(".json", ".orig")), "rb").read()
    if open(os.path.join(data, name), "rb").read() == orig:
        continue  # not saved this run: nothing was written over
    doc = json.load(open(os.path.join(data, name)))
    records = doc.get(key, [])
    assert all(isinstance(r, dict) for r in records), (name, records[:3])
    assert [r["id"] for r in records] == [kept], (name, [r.get("id") for r in records])
    copies = [c for c in os.listdir(data) if c.startswith(name + ".bad")]
    assert any(open(os.path.join(data, c), "rb").read() == orig for c in copies), (name, copies)
    print("saved over and kept aside:", name)
    saved.append(name)
assert "timers.json" in saved, "the start saved no timers.json"
PY
ls "$root/data" | grep -c '\.bad' >"$tmp/copies.before" || true
start_and_stop
ls "$root/data" | grep -c '\.bad' >"$tmp/copies.after" || true
cmp -s "$tmp/copies.before" "$tmp/copies.after" || { echo "a second start kept another copy"; ls "$root/data"; exit 1; }
echo "null stores ok"
