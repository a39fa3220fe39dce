#!/usr/bin/env bash
# The developer section on the real boot: the program as it ships, in
# developer mode, on its own X server with openbox, in a private home.  The
# driver inside it (tests/app/developer_entry.cpp) checks that every button
# of the catalogue has its handler, presses the narrow-window audit, and
# times a dictation with "Dictation: time it" (the bench speaks its own
# sentence: no microphone is needed).  The start-up's log names the task
# log it attached and says nowhere that a part is missing.  Skips (77) where
# Xvfb, openbox, xdotool, xprop, espeak-ng's voice data or the pocketsphinx
# model is missing.
set -euo pipefail
program="$1"
shots="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
[ -d /usr/share/espeak-ng-data ] || [ -d /usr/lib/x86_64-linux-gnu/espeak-ng-data ] ||
  { echo "skipping: espeak-ng's voice data is not installed"; exit 77; }
[ -f /usr/share/pocketsphinx/model/en-us/en-us/mdef ] ||
  { echo "skipping: the pocketsphinx model is not installed"; exit 77; }
start_x_session 1280x900x24
first_config "$program"
day_begun
out="$tmp/run.out"
rc=0
ZUVEVE_DEV=1 ORVANE_DEVELOPER_E2E_ROOT="$root" ORVANE_SCREENSHOT_DIR="$shots" timeout 280 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
log="$root/logs/app.log"
grep '^developer e2e:' "$out" || true
if ! grep -q '^developer e2e: PASSED' "$out"; then
  echo "the developer run did not pass (exit $rc)"
  tail -n 60 "$out"
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
for shot in dev-dictation-bench dev-audit-this-page; do
  [ -s "$shots/$shot.png" ] || { echo "missing screenshot $shot.png"; exit 1; }
done
grep -q 'task log attached ([0-9]* entries caught up)' "$log" || { echo "the start-up did not log the task log"; exit 1; }
if grep -i -q 'not part of this build' "$log" "$out"; then
  echo "something says it is not part of this build:"
  grep -i 'not part of this build' "$log" "$out"
  exit 1
fi
echo "every developer button has its handler, and the dictation bench timed a dictation"
