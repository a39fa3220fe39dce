#!/usr/bin/env bash
# The program as it ships, started twice on its own X server with openbox:
# once with a finished profile (the day begins) and once as a first run
# (the setup wizard comes up).  Each start logs its wiring census once the
# start-up is done; a required slot still empty fails the run, named.  The
# self-test reads the same census and must say SELFTEST OK.
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop python3
start_x_session 1280x900x24

# census_of LOG: fails, listing every empty slot the census named.
census_of() {
  local log="$1" label="$2"
  if ! grep -q "Wiring census: every required slot is filled" "$log"; then
    echo "the wiring census of the $label start found empty required slots:"
    grep "Wiring census" "$log" || true
    exit 1
  fi
  grep "Wiring census" "$log"
}

# A finished profile: the self-test first, then a start to the window.
first_config "$orvane"
verdict="$(QT_QPA_PLATFORM=offscreen "$orvane" --selftest 2>/dev/null || true)"
if [ "$verdict" != "SELFTEST OK" ]; then
  echo "the self-test said: $verdict"
  exit 1
fi
# What the start itself logs (the self-tests above logged their own census).
log="$tmp/finished.out"
"$orvane" >"$log" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Wiring census:" 60
census_of "$log" "finished profile"
stop_politely "$app"

# A first run in a fresh home: no profile, so the wizard comes up (the
# maker's note counts as seen, so the wizard is the first window).
export XDG_DATA_HOME="$tmp/share-first"
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root"
printf '{"settings": {"show_launch_splash": false}, "state": {"feedback_welcome_shown": true}}\n' \
  >"$root/config.json"
log="$tmp/first.out"
"$orvane" >"$log" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Wiring census:" 60
census_of "$log" "first run"
# The wizard is still up: Esc finishes it without the tour, and Esc again
# declines the name it asks for once; then the program can be stopped.
for _ in $(seq 40); do
  w="$(xdotool search --onlyvisible --name '^(Welcome to Orvane|One last thing)$' 2>/dev/null | head -n1 || true)"
  [ -z "$w" ] && break
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Escape
  sleep 0.4
done
wait_for_log "$log" "$app" "Setup complete - monitoring resumed" 40
stop_politely "$app"
echo "every required slot is filled, after a start to the day and after a first start"
