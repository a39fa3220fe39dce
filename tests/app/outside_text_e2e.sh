#!/usr/bin/env bash
# The whole program on its own X server with openbox, its stores filled
# with hostile words by the driver inside it (tests/app/outside_text_entry.cpp),
# which opens every page and surface that shows them and reads each widget
# tree: the words show as written, make no mnemonic and load no picture.
# Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
program="$1"
shots="${2:-}"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox
start_x_session 1400x1000x24
first_config "$program"
# The entry writes today's and yesterday's records itself before the start,
# with the hostile words in them.

# The pages it reads are shot into the real program's pictures.
export ORVANE_SCREENSHOT_DIR="${shots:-$tmp/shots}/real"
out="$tmp/run.out"
rc=0
ORVANE_OUTSIDE_TEXT_E2E_ROOT="$root" timeout 240 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^outside text e2e:' "$out" || true
if ! grep -q '^outside text e2e: PASSED' "$out"; then
  echo "the outside text run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "hostile titles, notes, timers, alarms and words showed as written on every page"
