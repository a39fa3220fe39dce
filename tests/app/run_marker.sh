#!/usr/bin/env bash
# The run marker in the assembled program: a self-test beside a live copy
# is "skipped" and leaves the live marker byte for byte; a copy killed with
# SIGKILL makes the next start "unclean"; a polite stop records its exit and
# completes it.  A rhythm report on file reaches the AI engine (the self-test
# checks it).
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen
logs="$root/logs"
mkdir -p "$root/data"
chmod 700 "$root" "$root/data"
onboarded_profile
chmod 600 "$root/data/profile.json"
printf '{"generated_at": 1800000000.0, "window_days": 14, "peak_focus_hours": [9, 10], "focus_events_by_hour": {"9": 4}}' \
  >"$root/data/rhythm.json"

out="$("$orvane" --selftest 2>/dev/null)"
[ "$out" = "SELFTEST OK" ] || { echo "first self-test: $out"; exit 1; }
grep -q "Previous run: not checked, this process is a selftest and leaves the real marker alone" "$logs/app.log" \
  || { echo "no skipped verdict"; cat "$logs/app.log"; exit 1; }
[ ! -e "$logs/run.marker" ] || { echo "a self-test wrote the marker"; exit 1; }

# start_live: a live copy in the background; sets $app once it has started.
start_live() {
  "$orvane" --quiet-start >>"$tmp/live.log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for_log "$tmp/live.log" "$app" "Orvane .* started" 60
  for _ in $(seq 100); do [ -f "$logs/run.marker" ] && break; sleep 0.1; done
}

start_live
first=$app
grep -q "Previous run: nothing on record" "$tmp/live.log" || { echo "first live start"; cat "$tmp/live.log"; exit 1; }
cp "$logs/run.marker" "$tmp/marker.before"
python3 - "$logs/run.marker" "$first" <<'PY'
import json, sys
raw = open(sys.argv[1], "rb").read()
assert b"\n" not in raw, raw
m = json.loads(raw)
assert list(m) == ["pid", "version", "started_at", "last_seen", "crash_bytes"], m
assert m["pid"] == int(sys.argv[2]), m
PY

out="$("$orvane" --selftest 2>/dev/null)"
[ "$out" = "SELFTEST OK" ] || { echo "self-test beside the live copy: $out"; exit 1; }
cmp -s "$logs/run.marker" "$tmp/marker.before" || { echo "the self-test changed the live marker"; exit 1; }

kill -KILL "$first"
wait "$first" 2>/dev/null || true
: >"$tmp/live.log"
start_live
grep -q "Previous run: did NOT shut down cleanly: .* (pid $first, version " "$tmp/live.log" \
  || { echo "no unclean verdict"; cat "$tmp/live.log"; exit 1; }

stop_politely "$app"
# The exit line names what asked for the quit: the polite stop's SIGTERM.
grep -q "Exit: SIGTERM (a polite kill) (up " "$tmp/live.log" || { echo "no exit line"; cat "$tmp/live.log"; exit 1; }
[ ! -e "$logs/run.marker" ] || { echo "the marker outlived a clean exit"; exit 1; }
python3 - "$logs/last_exit.json" "$app" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
assert m["reason"] == "SIGTERM (a polite kill)" and m["completed"] is True and m["pid"] == int(sys.argv[2]), m
PY
echo "run marker ok"
