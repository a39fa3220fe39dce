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
for tool in Xvfb openbox xmessage xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipping: $tool not installed"; exit 77; }
done
tmp="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
mkdir -p "$HOME" "$tmp/bin"

exec 3<> "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/displayfd")"
openbox >/dev/null 2>&1 &
pids+=($!)
# Wait until openbox manages windows (see monitor_run.sh).
wm_props=(_NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _NET_WORKAREA _OB_THEME _NET_NUMBER_OF_DESKTOPS)
desktops() {
  local out
  out="$(xprop -root "${wm_props[@]}" 2>/dev/null)" || return 1
  for name in "${wm_props[@]}"; do grep -q "^$name(" <<<"$out" || return 1; done
  sed -n 's/^_NET_NUMBER_OF_DESKTOPS(CARDINAL) = //p' <<<"$out"
}
wanted=""
deadline=$((SECONDS + 10))
while ((SECONDS < deadline)); do
  if n="$(desktops)" && [ -n "$n" ]; then
    [ -z "$wanted" ] && wanted=$((n + 1))
    [ "$n" = "$wanted" ] && break
    xdotool set_num_desktops "$wanted" >/dev/null 2>&1 || true
  fi
  sleep 0.05
done

# The blocked program: xmessage under a name nothing else on the machine has.
name="orvblk$((RANDOM % 90000 + 10000))"
cp "$(command -v xmessage)" "$tmp/bin/$name"

root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root"
QT_QPA_PLATFORM=offscreen "$orvane" --selftest >/dev/null 2>&1
python3 - "$root/config.json" "$name" <<'PY'
import json, sys
p, name = sys.argv[1], sys.argv[2]
doc = json.load(open(p))
doc["settings"]["check_interval_seconds"] = 1
doc["settings"]["block_behavior"] = "warn_first"
doc["settings"]["block_warning_minutes"] = 1
doc["settings"]["block_wait_for_game_break"] = False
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

wait_for() {  # pattern, seconds
  local until=$((SECONDS + $2))
  while ((SECONDS < until)); do
    grep -q -- "$1" "$log" && return 0
    kill -0 "$app" 2>/dev/null || { echo "Orvane ended early"; cat "$log"; exit 1; }
    sleep 0.1
  done
  echo "not seen within $2 s: $1"
  cat "$log"
  exit 1
}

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

kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Orvane did not stop on SIGTERM"; exit 1; fi
wait "$app" || { echo "Orvane exited with an error"; exit 1; }
