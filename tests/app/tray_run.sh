#!/usr/bin/env bash
# The tray icon of the whole program on a private X server with openbox and
# trayer as the tray host (no desktop message bus: the icon docks by
# XEmbed), driven with xdotool as a person would: the icon docks when the
# host starts after the program, a click opens the Rera (Esc puts it away)
# and leaves the main window as it was, a double click brings the main
# window back, "Quiet for 30 minutes" pauses for half an hour and says so, a
# launch mode chosen twice stays chosen, and Quit ends the program with 0 and names the tray.
# Skips (77) where Xvfb, openbox, trayer or the X tools are missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox trayer xdotool xwininfo xprop
start_x_session 1280x800x24
first_config "$orvane"
# The companion stays hidden at the start, so a click's Rera is the only
# companion window on screen.
python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("chat_widget", {})["show_on_startup"] = False
json.dump(doc, open(path, "w"), indent=2)
PY

# shellcheck source=tray_host.sh
source "$(dirname "$0")/tray_host.sh"
start_docked "$orvane"

state() { xwininfo -id "$1" | awk '/Map State:/{m=$3} /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print m, x, y, w, h}'; }
before="$(state "$main")"

# One click: the Rera with the companion centred over it, the main window
# untouched.
rera=""
for attempt in 1 2 3; do
  xdotool mousemove "$cx" "$cy" click 1
  for _ in $(seq 80); do
    rera="$(xdotool search --onlyvisible --name '^Orvane companion$' 2>/dev/null | head -n1 || true)"
    [ -n "$rera" ] && break
    sleep 0.1
  done
  [ -n "$rera" ] && break
  echo "note: click $attempt at $cx,$cy on icon $icon opened nothing; finding the icon again"
  find_icon || { echo "the icon left trayer's panel"; exit 1; }
done
[ -n "$rera" ] || { echo "a click did not open the Rera"; exit 1; }
sleep 0.5
[ "$(state "$main")" = "$before" ] || { echo "a click changed the main window: $before -> $(state "$main")"; exit 1; }
# Esc puts the Rera and the companion away again.
xdotool key Escape
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Orvane companion$' 2>/dev/null | head -n1 || true)" ] && break
  sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^Orvane companion$' 2>/dev/null | head -n1 || true)" ] \
  || { echo "Esc did not put the Rera away"; exit 1; }

# A double click brings the main window back from the taskbar.
# The window manager can take its time on a loaded machine: up to 5 s.
xdotool windowminimize --sync "$main"
for _ in $(seq 50); do
  [ "$(xwininfo -id "$main" | awk '/Map State:/{print $3}')" != IsViewable ] && break
  sleep 0.1
done
[ "$(xwininfo -id "$main" | awk '/Map State:/{print $3}')" != IsViewable ] || { echo "the window did not minimise"; exit 1; }
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 60 1
back=no
for _ in $(seq 50); do
  [ "$(xwininfo -id "$main" | awk '/Map State:/{print $3}')" = IsViewable ] && { back=yes; break; }
  sleep 0.1
done
[ "$back" = yes ] || { echo "a double click did not bring the main window back"; exit 1; }

# Do Not Disturb, Quiet for 30 minutes (the fifth entry, then its first).
started="$(date +%s)"
menu Down Down Down Down Down Right Return
wait_for_log "$log" "$app" "Tray balloon: Do Not Disturb updated." 5
wait_for_log "$log" "$app" "Tray: Orvane - Paused" 5
python3 - "$root/config.json" "$started" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
until = float(doc["settings"]["pause_until"])
ahead = until - float(sys.argv[2])
assert 1740 <= ahead <= 1860, f"pause_until is {ahead:.0f} s ahead, want about 1800"
PY

# When I log in, Wait quietly in the tray, twice.
for _ in 1 2; do menu Down Down Down Down Down Down Right Down Down Return; done
[ "$(grep -c 'Tray: launch mode tray checked' "$log")" = 2 ] || { echo "the launch mode was not chosen twice"; cat "$log"; exit 1; }
[ "$(grep -c 'Tray balloon: Next time you sign in: Wait quietly in the tray.' "$log")" = 2 ] || {
  echo "the launch mode's balloon did not show twice"; exit 1; }
python3 - "$root/config.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["settings"]["startup_appearance"] == "tray", doc["settings"].get("startup_appearance")
PY

# Quit, the last entry.
menu Up Return
rc=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || rc=$?
[ "$rc" = 0 ] || { echo "Quit from the tray ended with $rc"; tail -n 30 "$log"; exit 1; }
grep -q "Exit: tray Quit" "$log" || { echo "the exit did not name the tray"; tail -n 30 "$log"; exit 1; }
if grep -q "Exit: quit (source not recorded)" "$log"; then echo "the generic reason was written too"; exit 1; fi
echo "docked late, clicked, double-clicked, quieted, chose a launch mode twice and quit from the tray"
