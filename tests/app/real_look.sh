#!/usr/bin/env bash
# The whole program on its own X server with openbox, over a data folder
# seeded as a person's after a few days of use (today's record here, the
# rest by the driver inside it, tests/app/real_look_entry.cpp), which
# visits every page, Settings category and section, menu and pop-up,
# writes real-<what>.png under the screenshot folder's real/plain/ (no
# compositing manager) and real/composited/ (xcompmgr, which the driver
# starts and stops while the program runs), and fails on any surface not in
# the design system, any control covering another or a card's edge, and
# any rounded window with a black corner.  The desktop behind is one plain
# colour that is not black.  Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
program="$1"
shots="${2:-}"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox
start_x_session 1680x1050x24
command -v xsetroot >/dev/null 2>&1 && DISPLAY="$DISPLAY" xsetroot -solid '#3b4a5c' || true
compositor="$(command -v xcompmgr || true)"
first_config "$program"
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today()
task = lambda i, title, status, **more: dict({"id": "t%d" % i, "title": title, "status": status}, **more)
day = {"id": "d1", "date": today.isoformat(), "main_goal": "Ship the quarterly report",
       "why": "The board meets on Friday", "status": "active",
       "tasks": [task(1, "Outline the report", "completed"),
                 task(2, "Pull the sales numbers", "pending", description="From the March export"),
                 task(3, "Draft the summary", "pending"),
                 task(4, "Ask Dana about the supplier contract", "pending"),
                 task(5, "Book the meeting room", "pending")]}
yesterday = (today - datetime.timedelta(days=1)).isoformat()
earlier = {"id": "d0", "date": yesterday, "main_goal": "Prepare the numbers", "status": "active",
           "tasks": [task(6, "Reply to the auditors", "pending")]}
json.dump({"missions": {today.isoformat(): day, yesterday: earlier}}, open(sys.argv[1], "w"))
PY

export ORVANE_SCREENSHOT_DIR="${shots:-$tmp/shots}/real"
# run_once LABEL [NAME=VALUE...]: the program with the driver inside it.
run_once() {
  local label="$1" out="$tmp/run-$1.out" rc=0
  shift
  env "$@" ORVANE_REAL_LOOK_E2E_ROOT="$root" timeout 600 "$program" >"$out" 2>&1 &
  local app=$!
  pids+=($app)
  wait "$app" || rc=$?
  grep '^real look e2e:' "$out" || true
  if ! grep -q '^real look e2e: PASSED' "$out"; then
    echo "the real look run ($label) did not pass (exit $rc)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    exit 1
  fi
  [ "$rc" = 0 ] || { echo "the program ($label) ended with $rc"; exit 1; }
}
# The stores filled by a first run, then the program started on them.
run_once seed ORVANE_REAL_LOOK_SEED=1
run_once look ORVANE_REAL_LOOK_SEED= ORVANE_REAL_LOOK_COMPOSITOR="$compositor"
echo "every page, category, section, menu and pop-up drawn in the design system, nothing covered, no black corner"
