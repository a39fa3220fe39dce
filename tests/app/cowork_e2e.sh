#!/usr/bin/env bash
# The whole program on its own X server with openbox, a co-working session
# shown in the floating companion by the test entry
# (tests/app/cowork_entry.cpp), played with xdotool: the banner's shrink
# button gives the pill, kept above other windows; the pill's restore
# brings the card back; Alt+F4 on the card ends the session once (the
# entry records each end request) and leaves no companion window mapped.
# Skips (77) where Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop xwininfo
start_x_session 1280x900x24
first_config "$program"

status="$tmp/status.json"
ORVANE_COWORK_ENTRY=show ORVANE_COWORK_STATUS="$status" "$program" >"$tmp/run.out" 2>&1 &
app=$!
pids+=($app)

field() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); v=d
for k in sys.argv[2:]: v=v[int(k)] if isinstance(v,list) else v[k]
print("" if v is None else (str(v).lower() if isinstance(v,bool) else v))' "$status" "$@" 2>/dev/null || true; }
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
card_up() { [ "$(field card_visible)" = true ] && [ -n "$(field shrink 0)" ] && viewable "$(field card)"; }
pill_up() { [ "$(field pill_visible)" = true ] && [ -n "$(field restore 0)" ] && viewable "$(field pill)"; }
pill_down() { [ "$(field pill_visible)" = false ]; }
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
}
fail() {
  echo "$1"
  echo "active window: $(xdotool getactivewindow getwindowname 2>/dev/null || echo none)"
  cat "$status" 2>/dev/null || true
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
}

# The window manager may still move a window it has just mapped: a button
# is clicked once two reports a moment apart give it the same place.
settled() {
  local first
  first="$(field "$1" 0),$(field "$1" 1)"
  sleep 0.3
  [ "$first" != "," ] && [ "$first" = "$(field "$1" 0),$(field "$1" 1)" ]
}

wait_until 40 card_up || fail "the session's card did not show"
wait_until 10 settled shrink || fail "the shrink button did not settle"
# On a loaded machine a click has been seen to come to nothing (the card
# still up, no pill): while that is so, the button is clicked again.  A
# second click that lands would find no card, so it cannot shrink twice.
shrunk=false
for _ in 1 2 3; do
  card_up || break
  click_at "$(field shrink 0)" "$(field shrink 1)"
  if wait_until 5 pill_up; then shrunk=true; break; fi
done
$shrunk || wait_until 5 pill_up || fail "the shrink button gave no pill"
viewable "$(field card)" && fail "the card stayed mapped beside the pill"
xprop -id "$(field pill)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the pill is not kept above"
[ "$(field active)" = true ] || fail "shrinking ended the session"

wait_until 10 settled restore || fail "the restore button did not settle"
click_at "$(field restore 0)" "$(field restore 1)"
wait_until 10 card_up || fail "the pill's restore did not bring the card"
wait_until 5 pill_down || fail "the pill stayed after its restore"

# Alt+F4 goes to the window the window manager holds active: it is pressed
# once the card is that window, which on a loaded machine takes a while.
# On a loaded machine a key press has been seen to come to nothing (the
# session still on, no end asked for): while that is so, the card is
# brought back to the front and the key pressed again.  A press that does
# arrive twice shows as two end requests below.
card="$(field card)"
card_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$card" ] && return 0
  xdotool windowactivate "$card" >/dev/null 2>&1 || xdotool windowfocus "$card" >/dev/null 2>&1 || true
  return 1
}
ended() { [ -s "$status.ends" ] && [ "$(field active)" = false ]; }
for _ in 1 2 3; do
  wait_until 30 card_active || fail "the card never became the active window"
  xdotool key alt+F4
  wait_until 15 ended && break
  [ -s "$status.ends" ] && break  # asked to end: the session's end is what is late
done
wait_until 15 ended || fail "Alt+F4 did not end the session"
none_mapped() { [ -z "$(xdotool search --onlyvisible --name '^Orvane companion$' 2>/dev/null || true)" ]; }
wait_until 10 none_mapped || fail "a companion window is still mapped after Alt+F4"
[ "$(wc -l <"$status.ends")" = 1 ] || fail "expected one end request, saw: $(cat "$status.ends")"
stop_politely "$app"
echo "shrunk to a pill kept above, restored, and ended once by Alt+F4 with nothing left on screen"
