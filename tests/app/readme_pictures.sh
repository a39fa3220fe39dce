#!/usr/bin/env bash
# The README's pictures from the whole program on its own X server with
# openbox, in a private home that holds an ordinary person's day: twice,
# the morning (Start your day) and the day under way, with the driver of
# tests/app/readme_pictures_entry.cpp inside.  Writes the PNGs, at the
# widths the README shows them, into OUT_DIR; scripts/readme-pictures makes
# them small and puts them in docs/images.  Nothing outside the private
# home is touched (ORVANE_NO_SYSTEM_CHANGES stays on; the blocked program
# is the program's own child).  As on a person's desktop, a compositor
# draws the translucent windows and an unlocked throw-away keyring keeps
# the program's keys.  Skips (77) where Xvfb, openbox, xcompmgr, xdotool,
# xprop, xmessage, dbus-run-session or gnome-keyring-daemon is missing.
set -euo pipefail
program="$1"
out="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xcompmgr xdotool xprop xmessage dbus-run-session dbus-send gnome-keyring-daemon
# The data folder under the home, where a person's is when nothing else is
# set, so the folders the pictures name read as they do on a desktop.
export XDG_DATA_HOME="$HOME/.local/share"
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$out" "$tmp/bin"
start_x_session 1440x900x24
xcompmgr -n >/dev/null 2>&1 &
pids+=($!)

# The blocked program: xmessage under the name of a game launcher.
cp "$(command -v xmessage)" "$tmp/bin/steam"

# Agent access on its usual port when that is free here, else on a free one.
port="$(python3 - <<'PY'
import socket
for port in (8377, 0):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        print(s.getsockname()[1])
        break
    except OSError:
        continue
    finally:
        s.close()
PY
)"

first_config "$program" check_interval_seconds=1 'block_behavior="warn_first"' block_warning_minutes=5 \
  block_wait_for_game_break=false mcp_server_enabled=true "mcp_port=$port" seen_features_directory=true \
  seen_powers_tip=true
python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("apps", {})["blocked"] = ["steam"]
state = doc.setdefault("state", {})
for name in ("usage_ask_shown", "admin_block_prompt_seen", "feedback_welcome_shown"):
    state[name] = True
json.dump(doc, open(path, "w"), indent=2)
PY

# One run of the program on a desktop bus of its own with an unlocked
# keyring (the daemon without the display, so it can never prompt).
run_pass() {
  local pass="$1" log="$tmp/run-$1.out" rc=0
  ORVANE_README_PICTURES_ROOT="$root" ORVANE_README_PICTURES_PASS="$pass" ORVANE_README_BLOCKED="$tmp/bin/steam" \
    ORVANE_SCREENSHOT_DIR="$out" dbus-run-session -- bash -c '
      printf %s pictures | env -u DISPLAY gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$HOME/keyring.log" 2>&1 &
      keyring=$!
      for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
        sleep 0.1
      done
      rc=0
      timeout 240 "$@" || rc=$?
      kill "$keyring" 2>/dev/null
      wait "$keyring" 2>/dev/null
      exit "$rc"' _ "$program" >"$log" 2>&1 &
  local app=$!
  pids+=($app)
  wait "$app" || rc=$?
  grep '^readme pictures e2e:' "$log" || true
  if ! grep -q '^readme pictures e2e: PASSED' "$log"; then
    echo "the $pass pictures were not all taken (exit $rc)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    exit 1
  fi
}

# A new morning: no mission for today yet.
run_pass morning

# The day under way: today's mission with a task done and two to go, one
# left open yesterday, and tomorrow planned.
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
day = datetime.date.today()
iso = lambda d: d.isoformat()
def task(tid, title, date, status="pending"):
    return {"id": tid, "title": title, "status": status, "mission_date": iso(date)}
today = {"id": "d-today", "date": iso(day), "main_goal": "Ship the quarterly report",
         "why": "Dana presents it to the board on Friday", "status": "active",
         "tasks": [task("t1", "Outline the report", day, "completed"),
                   task("t2", "Pull the sales numbers", day),
                   task("t3", "Draft the summary", day),
                   task("t4", "Reply to Dana about the budget", day)]}
yesterday = day - datetime.timedelta(days=1)
earlier = {"id": "d-yesterday", "date": iso(yesterday), "main_goal": "Plan the report", "status": "active",
           "tasks": [task("y1", "Collect last quarter's slides", yesterday)]}
tomorrow = day + datetime.timedelta(days=1)
planned = {"id": "d-tomorrow", "date": iso(tomorrow), "main_goal": "Polish and send the report",
           "status": "active", "tasks": [task("n1", "Proofread the report", tomorrow),
                                          task("n2", "Send it to Dana", tomorrow)]}
json.dump({"missions": {iso(yesterday): earlier, iso(day): today, iso(tomorrow): planned}}, open(sys.argv[1], "w"))
PY
run_pass day

for shot in start-your-day main-window block-countdown companion calendar brain-dump notes rera settings backup \
  agent-access sync; do
  [ -s "$out/$shot.png" ] || { echo "missing picture $shot.png"; exit 1; }
done
echo "every picture of the README taken from the real program, in $out"
