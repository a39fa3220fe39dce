#!/usr/bin/env bash
# The friction prompt in the whole program on its own X server with openbox:
# a copy of xmessage under a unique name on the limited list, friction
# prompts on.  xdotool brings it to the front; the card must come up over
# it, its centre within 2 px of the centre of the xmessage window as the
# screen shows it (its geometry from xdotool and xwininfo, with the frame of
# _NET_FRAME_EXTENTS), and a click on "Need a break - give me 15 min" must
# leave a pause about 15 minutes ahead in config.json and the answer in
# today's activity record.  The reporter inside the program
# (tests/app/friction_entry.cpp) tells where the card and its buttons are.
# Skips (77) where Xvfb, openbox or the X tools are missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop xwininfo python3
mkdir -p "$tmp/bin"
start_x_session 1280x800x24

name="orvfri$((RANDOM % 90000 + 10000))"
cp "$(command -v xmessage)" "$tmp/bin/$name"

first_config "$program" check_interval_seconds=1 friction_prompts_enabled=true
python3 - "$root/config.json" "$name" <<'PY'
import json, sys
p, name = sys.argv[1], sys.argv[2]
doc = json.load(open(p))
doc.setdefault("apps", {})["moderated"] = [name]
json.dump(doc, open(p, "w"), indent=2)
PY

status="$tmp/status.json"
log="$tmp/orvane.log"
# A start to the tray, so the main window is not in front.
ORVANE_FRICTION_STATUS="$status" "$program" --quiet-start >"$log" 2>&1 &
app=$!
pids+=($app)
# The reporter writes once the program's event loop runs.
for _ in $(seq 600); do
  [ -s "$status" ] && break
  kill -0 "$app" 2>/dev/null || { echo "Orvane ended early"; cat "$log"; exit 1; }
  sleep 0.1
done
[ -s "$status" ] || { echo "the program did not come up"; cat "$log"; exit 1; }
sleep 2

"$tmp/bin/$name" -name "$name" -title "Friction test window" -geometry 700x520+200+120 "Friction test window" \
  >/dev/null 2>&1 &
pids+=($!)
wid="$(xdotool search --sync --name "Friction test window" | head -n1)"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

field() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); v=d
for k in sys.argv[2:]: v=v[int(k)] if isinstance(v,list) else v[k]
print("" if v is None else (str(v).lower() if isinstance(v,bool) else v))' "$status" "$@" 2>/dev/null || true; }
fail() {
  echo "$1"
  cat "$status" 2>/dev/null || true
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
}
card_up() { [ "$(field card_visible)" = true ]; }
deadline=$((SECONDS + 40))
until card_up; do
  ((SECONDS < deadline)) || fail "the friction card did not come up over the limited program"
  kill -0 "$app" 2>/dev/null || fail "Orvane ended early"
  sleep 0.2
done
sleep 0.6  # the card settles where it was put

# The limited window as the screen shows it: its client size from xdotool,
# its place on the screen from xwininfo (xdotool's own position counts the
# frame's offset twice under a reparenting window manager), widened by the
# frame openbox draws around it.
eval "$(xdotool getwindowgeometry --shell "$wid")"
X="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *//p')"
Y="$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *//p')"
extents="$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')"
IFS=, read -r fl fr ft fb <<<"${extents:-0,0,0,0}"
python3 - "$X" "$Y" "$WIDTH" "$HEIGHT" "$fl" "$fr" "$ft" "$fb" "$(field card 0)" "$(field card 1)" \
  "$(field card 2)" "$(field card 3)" <<'PY' || fail "the card is not centred on the limited window"
import sys
x, y, w, h, fl, fr, ft, fb, cx, cy, cw, ch = map(int, sys.argv[1:])
win = ((x - fl) + (x + w + fr)) / 2, ((y - ft) + (y + h + fb)) / 2
card = cx + cw / 2, cy + ch / 2
print(f"window centre {win}, card centre {card}, card {cx},{cy} {cw}x{ch}, client {x},{y} {w}x{h} frame {fl},{fr},{ft},{fb}")
assert abs(win[0] - card[0]) <= 2 and abs(win[1] - card[1]) <= 2
PY

bx="$(field buttons break 0)"
by="$(field buttons break 1)"
[ -n "$bx" ] || fail "the card has no break button"
clicked="$(date +%s.%N)"
xdotool mousemove --sync "$bx" "$by"
sleep 0.2
xdotool click 1
deadline=$((SECONDS + 10))
while card_up; do
  ((SECONDS < deadline)) || fail "the click did not close the card"
  sleep 0.2
done
grep -q "friction_prompt: app=$name reason=break" "$root/logs/app.log" || fail "the answer was not logged"
stop_politely "$app"

python3 - "$root" "$name" "$clicked" <<'PY' || fail "the pause or the activity record is wrong"
import datetime, json, sys
root, name, clicked = sys.argv[1], sys.argv[2], float(sys.argv[3])
settings = json.load(open(f"{root}/config.json"))["settings"]
ahead = settings["pause_until"] - clicked
print(f"pause ends {ahead:.1f} s after the click: {settings['pause_reason']}")
assert 895 <= ahead <= 905, ahead
assert settings["pause_reason"] == "user-requested 15-min break"
today = datetime.date.today().isoformat()
events = json.load(open(f"{root}/data/missions.json"))["activity"][today]
ours = [e for e in events if e.get("classification") == "friction_prompt"]
assert len(ours) == 1, events
assert ours[0]["app_name"] == name and ours[0]["notes"] == "reason: break", ours
PY
echo "the card came up over the limited program and its break answer paused for 15 minutes"
