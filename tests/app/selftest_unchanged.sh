#!/usr/bin/env bash
# A self-test runs beside a person's live copy and changes nothing: over a
# data folder holding every store, with agent access switched on, every file
# keeps its bytes and its modification time, none is added or removed, and
# the agent port is never open.  Some of the content is what a normal start
# would rewrite (a dictation older than the history keeps, a capture left
# open for 40 days, a config.json that lacks most defaults).  Only the run's
# own log (logs/) may grow.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# The program's own first config.json (a self-test of an empty folder makes
# it), with agent access switched on.
first_config "$orvane" mcp_server_enabled=true mcp_port="$port" brain_dump_auto_archive_days=14
mkdir -p "$root/data"
python3 - "$root" <<'PY'
import json, os, sys, time
root = sys.argv[1]
now = time.time()
day = lambda back: time.strftime("%Y-%m-%d", time.localtime(now - back * 86400))
old = now - 40 * 86400
files = {
    "conversation.json": {"messages": [{"role": "user", "content": "kept"}]},
    "usage_stats.json": {"by_month": {"2026-11": {"m": {"calls": 4}}}, "daily": {}, "_version": 1},
    "stats.json": {day(1): {"code": 5.0}},
    "data/profile.json": {"profile": {}, "memory": [{"id": "m1", "type": "fact", "content": "kept", "status": "active"}]},
    "data/missions.json": {"missions": {day(2): {"id": "d1", "date": day(2), "main_goal": "Write the report",
                                                   "why": "it is due", "tasks": [], "status": "active",
                                                   "created_at": now - 2 * 86400, "updated_at": now - 2 * 86400}},
                           "stats": {}, "activity": {}, "tombstones": [{"id": "2020-01-01", "deleted_at": 1.0}]},
    "data/task_log.json": {"entries": [{"id": "t1", "date": day(2), "state": "done", "title": "Draft"}]},
    "data/goals.json": {"goals": [{"id": "g1", "title": "Écrire"}], "tombstones": []},
    "data/brain_dump.json": {"items": [{"id": "stale-1", "content": "old thought", "status": "open",
                                        "created_at": old, "updated_at": old}], "tombstones": []},
    "data/rhythm.json": {"generated_at": 1800000000.0, "window_days": 14, "peak_focus_hours": [9, 10],
                         "focus_events_by_hour": {"9": 4}},
    "data/cowork.json": {"sessions": [{"id": "c1", "intent": "write", "duration_minutes": 25,
                                       "started_at": now - 86400, "ended_at": now - 86400 + 1500, "status": "ended"}]},
    "data/reminders.json": {"reminders": [{"id": "r1", "content": "Call the bank", "fire_at": now + 86400,
                                           "created_at": now, "updated_at": now}], "tombstones": []},
    "data/mission_templates.json": {"templates": [{"id": "p1", "name": "Writing day", "main_goal": "Write"}]},
    "data/focus_profiles.json": {"profiles": [{"id": "f1", "name": "Deep work"}]},
    "data/learning.json": {"items": [], "daily": {}, "tombstones": [{"id": "a", "deleted_at": 1.0}]},
    "data/wins.json": {"wins": [{"id": "w1", "date": day(1), "text": "Shipped", "created_at": now - 86400,
                                 "updated_at": now - 86400, "source": "manual"}]},
    "data/dictation_dictionary.json": {"entries": [{"trigger": "Anna", "replacement": "", "enabled": True}]},
    "data/dictation_history.json": {"entries": [{"id": "h1", "text": "recent words", "at": now - 3600},
                                                {"id": "h0", "text": "words from long ago", "at": 1000.0}]},
    "data/declared_activity.json": {"buckets": []},
    "data/browser_nudges.json": {"nudges": [{"id": "n1", "kind": "present", "source": "companion",
                                             "status": "pending", "text": "Back to the report?"}]},
    "data/ai_actions.json": {"actions": [{"id": "a1", "ts": 1.0, "action": "block_app", "summary": "kept"}]},
    "data/proposal_feedback.json": {"actions": {"block_app": {"applied": 1, "dismissed": 0}}},
    "data/plan_proposals.json": {"version": 1, "proposals": []},
}
for rel, doc in files.items():
    path = os.path.join(root, rel)
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
    os.chmod(path, 0o600)
# Old stamps, so a rewrite within the same second still shows.
for base, dirs, names in os.walk(root):
    for name in names:
        os.utime(os.path.join(base, name), (now - 7200, now - 7200))
PY

# snapshot FILE: every entry under the data root but the log folder, with
# its kind, mode, size, modification time and content hash.
snapshot() {
  python3 - "$root" >"$1" <<'PY'
import hashlib, os, sys
root = sys.argv[1]
rows = []
for base, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if not (base == root and d == "logs")]
    for name in dirs + files:
        path = os.path.join(base, name)
        st = os.lstat(path)
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.isfile(path) else "-"
        rows.append(f"{os.path.relpath(path, root)} {oct(st.st_mode)} {st.st_size} {st.st_mtime_ns} {digest}")
print("\n".join(sorted(rows)))
PY
}
snapshot "$tmp/before"

# The port is watched for the whole run: one answered connect fails the test.
python3 - "$port" "$tmp/opened" <<'PY' &
import socket, sys, time
port, flag = int(sys.argv[1]), sys.argv[2]
deadline = time.time() + 120
while time.time() < deadline:
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        open(flag, "w").write("open")
        break
    except OSError:
        time.sleep(0.01)
PY
watcher=$!
pids+=($watcher)

"$orvane" --selftest >"$tmp/out" 2>"$tmp/err" || { echo "the self-test failed"; cat "$tmp/out" "$tmp/err"; exit 1; }
kill "$watcher" 2>/dev/null || true
[ "$(tail -n1 "$tmp/out")" = "SELFTEST OK" ] || { echo "unexpected output:"; cat "$tmp/out"; exit 1; }
[ ! -e "$tmp/opened" ] || { echo "the agent port was open during the self-test"; exit 1; }
grep -q "MCP server not started: a self-test opens no port" "$tmp/err" || { echo "no word of the port"; cat "$tmp/err"; exit 1; }
if python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1)' "$port" 2>/dev/null; then
  echo "the agent port is open after the self-test"
  exit 1
fi

snapshot "$tmp/after"
diff -u "$tmp/before" "$tmp/after" || { echo "the self-test changed the data folder"; exit 1; }
echo "self-test changed nothing"
