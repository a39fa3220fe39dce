#!/usr/bin/env bash
# The whole program on its own X server with openbox, over the OS layer's
# fake and the loopback Messages stand-in: the driver inside the program
# (tests/app/chat_entry.cpp) talks to the floating companion and checks each
# step; here the run is set up and its verdict and screenshots read.
# Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
program="$1"
shots="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24
# The stand-in model answers requests in order: reminder detection on the
# typed message would take the chat's scripted reply, so it stays off here.
first_config "$program" reminder_auto_detect_enabled=false
# The run is about the chat: the day has begun, so nothing holds the companion back.
day_begun

printf '127.0.0.1 localhost\n' >"$tmp/hosts"
out="$tmp/run.out"
ORVANE_CHAT_E2E_HOSTS="$tmp/hosts" ORVANE_CHAT_E2E_ROOT="$root" ORVANE_SCREENSHOT_DIR="$shots" \
  timeout 150 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
rc=0
wait "$app" || rc=$?
grep '^chat e2e:' "$out" || true
if ! grep -q '^chat e2e: PASSED' "$out"; then
  echo "the companion run did not pass (exit $rc)"
  tail -n 60 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
for name in chat-streaming chat-card chat-applied chat-partial chat-error; do
  [ -s "$shots/$name.png" ] || { echo "missing screenshot $name.png"; exit 1; }
done
# The offer reached the feedback store once, as taken.
python3 - "$root/data/proposal_feedback.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
counts = doc["actions"]
entry = counts["add_blocked_website"]
assert entry["applied"] == 1, entry
PY
echo "typed, streamed, applied, overloaded and cut off as a person sees it"
