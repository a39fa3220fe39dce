#!/usr/bin/env bash
# The whole program on its own X server with a blocked program in front: a
# copy of xmessage under a unique name on the blocked list, a warning of one
# minute.  The HEADS UP card must come up, the program must be gone at the
# deadline (within two seconds) and the closed card must follow.  Nothing
# outside the test is touched: ORVANE_NO_SYSTEM_CHANGES stays on, and under
# it the program may close only processes started beside it by this script.
# Skips (77) where Xvfb, openbox or the X tools are missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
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
warned=$(date +%s.%N)
wait_for "show_overlay: severity=warn chars=[0-9]* kind=blocked_app" 5
kill -0 "$blocked" 2>/dev/null || { echo "the blocked program was closed before its deadline"; exit 1; }
until=$((SECONDS + 75))
while kill -0 "$blocked" 2>/dev/null && ((SECONDS < until)); do sleep 0.05; done
gone=$(date +%s.%N)
if kill -0 "$blocked" 2>/dev/null; then echo "the blocked program still runs"; cat "$log"; exit 1; fi
python3 - "$warned" "$gone" <<'PY'
import sys
took = float(sys.argv[2]) - float(sys.argv[1])
print(f"closed {took:.1f} s after the warning")
assert 58.0 <= took <= 62.0, took
PY
wait_for "show_overlay: severity=block" 10
grep -q "closed .* after its countdown" "$log" || { echo "no close logged"; cat "$log"; exit 1; }

stop_politely "$app"
