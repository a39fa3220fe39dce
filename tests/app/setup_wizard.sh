#!/usr/bin/env bash
# A first start in a fresh home, on its own X server with openbox: the setup
# wizard comes up over the start, the keyboard alone takes it through every
# screen to "Just take me in", and then the profile says setup is done, the
# name typed is the one kept and the monitor is let go.
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop python3
start_x_session 1280x900x24
mkdir -p "$root"
# No splash, so the wizard is the first window.
printf '{"settings": {"show_launch_splash": false}}\n' >"$root/config.json"

"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
log="$root/logs/app.log"

# A fresh install first shows the maker's note, on its own and modal, before
# the wizard: it is closed with Enter (its one button) and must not come back.
wizard=""
note_closed=0
deadline=$((SECONDS + 40))
while ((SECONDS < deadline)); do
  wizard="$(xdotool search --onlyvisible --name '^Welcome to Orvane$' 2>/dev/null | head -n1 || true)"
  [ -n "$wizard" ] && break
  note="$(xdotool search --onlyvisible --name '^A note from Quennet$' 2>/dev/null | head -n1 || true)"
  if [ -n "$note" ]; then
    if ((note_closed > 25)); then echo "the first-launch note did not close"; exit 1; fi
    xdotool windowactivate --sync "$note" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    note_closed=$((note_closed + 1))
    sleep 0.4
    continue
  fi
  kill -0 "$app" 2>/dev/null || { echo "Orvane ended early"; cat "$log" 2>/dev/null; exit 1; }
  sleep 0.2
done
[ -n "$wizard" ] || { echo "the setup wizard never showed"; cat "$log" 2>/dev/null; exit 1; }
if grep -q "setup wizard is missing" "$log"; then echo "the boot still says the wizard is missing"; exit 1; fi

# The wizard's window as it is now (looked up again before every step: a
# busy machine can still be mapping it when it is first seen).
refind() {
  local w
  for _ in $(seq 25); do
    w="$(xdotool search --onlyvisible --name '^Welcome to Orvane$' 2>/dev/null | tail -n1 || true)"
    [ -n "$w" ] && { wizard="$w"; return 0; }
    sleep 0.2
  done
}
keys() {
  refind
  xdotool windowactivate --sync "$wizard" >/dev/null 2>&1 || true
  # Typed into the focused window (XTEST), not sent to a window id: a send
  # to an id the wizard no longer uses fails with BadWindow.
  xdotool key --clearmodifiers --delay 120 "$@"
  sleep 0.6
}
typed() {
  refind
  xdotool windowactivate --sync "$wizard" >/dev/null 2>&1 || true
  xdotool type --clearmodifiers --delay 60 "$1"
  sleep 0.3
}
keys Return                  # the greeting: Continue
keys Return                  # sign-in: Skip - I'll decide later
typed "Robin"
keys Return                  # the essentials: Continue (the name is given)
keys Return                  # the extras: Save & finish
keys Return                  # How a day works: Continue
keys Tab space               # the final screen: past "Show me around" to "Just take me in"

wait_for_log "$log" "$app" "Setup complete - monitoring resumed" 30
python3 - "$root/data/profile.json" <<'PY'
import json, sys, time
for _ in range(50):
    try:
        doc = json.load(open(sys.argv[1]))
        if doc["profile"].get("onboarding_completed"):
            break
    except (OSError, ValueError, KeyError):
        pass
    time.sleep(0.1)
profile = doc["profile"]
assert profile.get("onboarding_completed") is True, profile
assert profile.get("display_name") == "Robin", profile
PY
if xdotool search --onlyvisible --name '^Welcome to Orvane$' >/dev/null 2>&1; then
  echo "the wizard is still on screen"
  exit 1
fi
stop_politely "$app"

# A quiet start at log-on of someone who has not finished setup still gets
# the wizard; this time it ends with the tour.
export XDG_DATA_HOME="$tmp/share-quiet"
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root"
"$orvane" --quiet-start --logon-start >/dev/null 2>&1 &
app=$!
pids+=($app)
log="$root/logs/app.log"
# A fresh install first shows the maker's note, on its own and modal, before
# the wizard: it is closed with Enter (its one button) and must not come back.
wizard=""
note_closed=0
deadline=$((SECONDS + 40))
while ((SECONDS < deadline)); do
  wizard="$(xdotool search --onlyvisible --name '^Welcome to Orvane$' 2>/dev/null | head -n1 || true)"
  [ -n "$wizard" ] && break
  note="$(xdotool search --onlyvisible --name '^A note from Quennet$' 2>/dev/null | head -n1 || true)"
  if [ -n "$note" ]; then
    if ((note_closed > 25)); then echo "the first-launch note did not close"; exit 1; fi
    xdotool windowactivate --sync "$note" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    note_closed=$((note_closed + 1))
    sleep 0.4
    continue
  fi
  kill -0 "$app" 2>/dev/null || { echo "Orvane ended early"; cat "$log" 2>/dev/null; exit 1; }
  sleep 0.2
done
[ -n "$wizard" ] || { echo "a quiet first start showed no wizard"; cat "$log" 2>/dev/null; exit 1; }
grep -q "this quiet start shows the window and the setup wizard" "$log" || { echo "no quiet-start line"; exit 1; }
keys Return                  # the greeting
keys Return                  # sign-in: skipped
typed "Kai"
keys Return                  # the essentials
keys Return                  # the extras
keys Return                  # How a day works
keys Return                  # the final screen: "Show me around"
wait_for_log "$log" "$app" "Setup complete - monitoring resumed" 30
python3 - "$root/data/profile.json" <<'PY'
import json, sys, time
for _ in range(50):
    try:
        profile = json.load(open(sys.argv[1]))["profile"]
        if profile.get("onboarding_completed"):
            break
    except (OSError, ValueError, KeyError):
        pass
    time.sleep(0.1)
assert profile.get("onboarding_completed") is True, profile
assert profile.get("display_name") == "Kai", profile
PY
# The tour starts a moment after the wizard closes, on a timer of its own:
# under load that can be after monitoring resumed.
wait_for_log "$log" "$app" "The guided tour starts with" 30
stop_politely "$app"
echo "a first start goes through the setup wizard"
