#!/usr/bin/env bash
# The whole program on its own X server with a blocked program in front: a
# copy of xmessage under a unique name on the blocked list, a warning of one
# minute.  The HEADS UP card must come up, the program must be gone at the
# deadline (within two seconds) and the closed card must follow.  Nothing
# outside the test is touched: ORVANE_NO_SYSTEM_CHANGES stays on, and the
# test-only ORVANE_TEST_ONLY_CLOSE_SIBLINGS lets the program close a process
# started beside it by this script (under the first switch alone it closes
# only what it started itself).
# Skips (77) where Xvfb, openbox or the X tools are missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
export ORVANE_TEST_ONLY_CLOSE_SIBLINGS=1
mkdir -p "$tmp/bin"
start_x_session 1280x800x24

# The blocked program: xmessage under a name nothing else on the machine has.
name="orvblk$((RANDOM % 90000 + 10000))"
cp "$(command -v xmessage)" "$tmp/bin/$name"

first_config "$orvane" check_interval_seconds=1 'block_behavior="warn_first"' block_warning_minutes=1 \
  block_wait_for_game_break=false
python3 - "$root/config.json" "$name" <<'PY'
import json, sys
p, name = sys.argv[1], sys.argv[2]
doc = json.load(open(p))
doc.setdefault("apps", {})["blocked"] = [name]
json.dump(doc, open(p, "w"), indent=2)
PY

"$tmp/bin/$name" -name "$name" -title "Blocked test window" -geometry 600x300+100+100 "Blocked test window" \
  >/dev/null 2>&1 &
blocked=$!
pids+=($blocked)
xdotool search --sync --name "Blocked test window" windowactivate --sync >/dev/null 2>&1 || true

log="$tmp/orvane.log"
# A start to the tray: the blocked window stays in front.
"$orvane" --quiet-start >"$log" 2>&1 &
app=$!
pids+=($app)

wait_for() { wait_for_log "$log" "$app" "$1" "$2"; }

wait_for "block warning shown for" 40
wait_for "show_overlay: severity=warn chars=[0-9]* kind=blocked_app" 5
kill -0 "$blocked" 2>/dev/null || { echo "the blocked program was closed before its deadline"; exit 1; }
wait_for "closed .* after its countdown" 75
# The program's own log times the countdown (a script polling under load
# would see both moments late by different amounts).
python3 - "$log" <<'PY'
import datetime, re, sys
stamp = lambda pattern: next(datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S")
                             for line in open(sys.argv[1], errors="replace")
                             for m in [re.match(r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)", line)]
                             if m and re.search(pattern, line))
took = (stamp(r"closed .* after its countdown") - stamp(r"block warning shown for")).total_seconds()
print(f"closed {took:.0f} s after the warning")
assert 58 <= took <= 62, took
PY
until=$((SECONDS + 10))
while kill -0 "$blocked" 2>/dev/null && ((SECONDS < until)); do sleep 0.05; done
if kill -0 "$blocked" 2>/dev/null; then echo "the blocked program still runs"; cat "$log"; exit 1; fi
wait_for "show_overlay: severity=block" 10

stop_politely "$app"
