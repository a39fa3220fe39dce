#!/usr/bin/env bash
# The whole program on its own X server with openbox, on a data folder whose
# stores are at their largest at once: today's day with 10,000 tasks and
# 10,000 notes, goals, timers and reminders (bench/large_stores_seed.py
# writes them, the shapes the benchmark uses).  The main window must come
# up and show itself, the program must keep answering (its log goes on)
# and stop politely, and its peak memory must stay under a ceiling meant to
# catch a widget per record, not to time anything: how fast such a start
# is, is bench/large_stores's business.
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
seed="$2"
# The hang guard and the memory ceiling: far above what such a start takes
# on a loaded machine, far below what one widget per record took.
guard_s="${ORVANE_LARGE_STORES_GUARD_S:-90}"
ceiling_mb="${ORVANE_LARGE_STORES_CEILING_MB:-1200}"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop python3
start_x_session 1280x900x24
first_config "$orvane" seen_powers_tip=true seen_features_directory=true
for store in missions notes goals timers reminders; do
  python3 "$seed" write "$root" "$store" records
done

log="$root/logs/app.log"
rm -f "$log"
"$orvane" >"$tmp/out" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Main window first paint" "$guard_s"
deadline=$((SECONDS + 30))
while ! xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1; do
  if ((SECONDS >= deadline)); then echo "the main window painted but was never shown"; exit 1; fi
  kill -0 "$app" 2>/dev/null || { echo "Orvane ended early"; cat "$log"; exit 1; }
  sleep 0.2
done
wait_for_log "$log" "$app" "Today: 10000 task rows" 30
# A few seconds of the running program, then its peak.
sleep 3
peak_kb="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$app/status")"
stop_politely "$app"
peak_mb=$((peak_kb / 1024))
if ((peak_mb > ceiling_mb)); then
  echo "the start with every store at 10,000 records peaked at $peak_mb MB (ceiling $ceiling_mb MB)"
  exit 1
fi
# Nothing was lost on the way: the stores still hold their records.
python3 - "$root/data" <<'PY'
import json, os, sys
data = sys.argv[1]
counts = {
    "notes.json": lambda d: len(d["notes"]),
    "goals.json": lambda d: len(d["goals"]),
    "reminders.json": lambda d: len(d["reminders"]),
    "missions.json": lambda d: max(len(day.get("tasks", [])) for day in d["missions"].values()),
}
for name, count in counts.items():
    n = count(json.load(open(os.path.join(data, name))))
    assert n == 10000, (name, n)
PY
echo "every store at 10,000 records: the window came up (peak $peak_mb MB)"
