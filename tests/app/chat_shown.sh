#!/usr/bin/env bash
# Runs the whole program on its own X server with openbox: the floating
# companion comes up at start beside the main window, kept above other
# windows, and the companion hotkey (Ctrl+Alt+C) puts it away and brings it
# back.  Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24
first_config "$orvane"
day_begun

"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
log="$root/logs/app.log"
chat_id() { xdotool search --onlyvisible --name '^Orvane companion$' 2>/dev/null | head -n1 || true; }
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
shown() { [ -n "$(chat_id)" ]; }
hidden() { [ -z "$(chat_id)" ]; }
main_shown() { xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1; }
wait_until 30 shown || { echo "the companion window did not show at start"; cat "$log"; exit 1; }
wait_until 10 main_shown || { echo "the main window did not show"; exit 1; }
xprop -id "$(chat_id)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || { echo "the companion is not kept above"; exit 1; }
# The hotkey is grabbed on the OS layer's own thread a moment after the start.
sleep 1
xdotool key ctrl+alt+c
wait_until 5 hidden || { echo "Ctrl+Alt+C did not put the companion away"; exit 1; }
xdotool key ctrl+alt+c
wait_until 5 shown || { echo "Ctrl+Alt+C did not bring the companion back"; exit 1; }
# The teleprompter's key shows the teleprompter and puts it away again, and
# the anywhere tools have their keys.
grep -q "Teleprompter hotkey registered: True" "$log" || { echo "no teleprompter key"; cat "$log"; exit 1; }
grep -q "Quick-capture hotkey registered: True" "$log" \
  || { echo "quick capture has no key"; cat "$log"; exit 1; }
prompter_id() { xdotool search --onlyvisible --name '^Teleprompter$' 2>/dev/null | head -n1 || true; }
prompter_shown() { [ -n "$(prompter_id)" ]; }
prompter_hidden() { [ -z "$(prompter_id)" ]; }
xdotool key ctrl+alt+p
wait_until 10 prompter_shown || { echo "Ctrl+Alt+P did not show the teleprompter"; exit 1; }
# One press, one toggle: the next press puts it away again.
sleep 0.5
prompter_shown || { echo "the teleprompter went away by itself"; exit 1; }
xdotool key ctrl+alt+p
wait_until 10 prompter_hidden || { echo "Ctrl+Alt+P did not put the teleprompter away"; exit 1; }
stop_politely "$app"
echo "the companion shows at start and follows its hotkey; the teleprompter's key reaches it"
