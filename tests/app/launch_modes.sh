#!/usr/bin/env bash
# The three kinds of start on a private X server with openbox, with another
# window in front: a manual start shows the launch splash, then brings the
# main window up with the focus, --logon-start shows it without the splash
# and without taking the focus, --quiet-start shows neither; each time the
# monitoring resumes about six seconds in.
# Skips (77) where Xvfb, openbox or the X tools are missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
start_x_session 1280x800x24
first_config "$orvane"

xmessage -name orvfront -title "Window in front" -geometry 500x200+600+500 "Window in front" >/dev/null 2>&1 &
pids+=($!)
front="$(xdotool search --sync --name "Window in front" | head -n1)"

# run_start FLAG...: starts the program, waits for the start to settle,
# prints "visible active splash" as yes/no words, stops the program.
run_start() {
  xdotool windowactivate --sync "$front" >/dev/null 2>&1 || true
  local log="$tmp/launch.log"
  "$orvane" "$@" >"$log" 2>&1 &
  local app=$!
  pids+=($app)
  # The splash shows while the start works, until the day begins.
  local splash=no until=$((SECONDS + 30))
  while ((SECONDS < until)) && ! grep -q "Day begins" "$log"; do
    if [ "$splash" = no ] && xdotool search --onlyvisible --name '^Orvane is starting$' >/dev/null 2>&1; then
      splash=yes
    fi
    sleep 0.05
  done
  wait_for_log "$log" "$app" "Day begins" 30
  local began=$SECONDS
  # Monitoring resumes about six seconds in (no setup window is up).
  wait_for_log "$log" "$app" "Setup complete - monitoring resumed" 15
  ((SECONDS - began >= 4)) || { echo "monitoring resumed too early"; cat "$log"; exit 1; }
  local main visible=no active=no
  main="$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n1 || true)"
  [ -n "$main" ] && visible=yes
  [ -n "$main" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && active=yes
  # It is gone once the start is done.
  xdotool search --onlyvisible --name '^Orvane is starting$' >/dev/null 2>&1 && splash=stayed
  stop_politely "$app"
  echo "$visible $active $splash"
}

manual="$(run_start)"
[ "$manual" = "yes yes yes" ] || { echo "manual start: $manual (want the window, focused, after the splash)"; exit 1; }
logon="$(run_start --logon-start)"
[ "$logon" = "yes no no" ] || { echo "log-on start: $logon (want the window, not focused, no splash)"; exit 1; }
quiet="$(run_start --quiet-start)"
[ "${quiet%% *}" = "no" ] && [ "${quiet##* }" = "no" ] || { echo "quiet start: $quiet (want no window, no splash)"; exit 1; }
echo "manual: $manual; log-on: $logon; quiet: $quiet"
