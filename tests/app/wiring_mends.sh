#!/usr/bin/env bash
# The program as it ships on its own X server with openbox, each time in a
# fresh private home, with the driver of tests/app/wiring_entry.cpp using the
# objects its start-up made: Delete all data stops agent access before the
# first file goes, the sync-stuck ask and Take me there, the tray's launch
# mode and Brain Dump, the wizard's extension offer, no overview tick after
# a start into the tray until the window shows, and an alarm with no Clock
# panel.  Then the real
# program quits with its window open (no close notice, nothing marked) and
# is closed by the person (the notice, marked once).
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
program="$1"
orvane="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop python3
start_x_session 1440x900x24

# fresh_home NAME: a data root of its own for the next run.
fresh_home() {
  export XDG_DATA_HOME="$tmp/share-$1"
  root="$XDG_DATA_HOME/Vardenne"
  mkdir -p "$root"
}

# state NAME=JSON...: values under "state" in config.json.
state() {
  python3 - "$root/config.json" "$@" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
for pair in sys.argv[2:]:
    name, value = pair.split("=", 1)
    doc.setdefault("state", {})[name] = json.loads(value)
json.dump(doc, open(path, "w"), indent=2)
PY
}

# today_mission: a record for today, so the window opens on Today rather
# than Start your day.
today_mission() {
  python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Check the wiring", "status": "active",
       "tasks": [{"id": "t1", "title": "Look at every slot", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY
}

# drive SCENARIO [ARG...]: runs the driver, which must pass.
drive() {
  local scenario="$1"
  shift
  local out="$tmp/$scenario.out" rc=0
  env ORVANE_WIRING_E2E_ROOT="$root" ORVANE_WIRING_SCENARIO="$scenario" timeout 150 "$program" "$@" >"$out" 2>&1 &
  local app=$!
  pids+=($app)
  wait "$app" || rc=$?
  grep '^wiring e2e:' "$out" || true
  if ! grep -q '^wiring e2e: PASSED' "$out"; then
    echo "the $scenario run did not pass (exit $rc)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    exit 1
  fi
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# 1. Delete all data with agent access on: the log shows the server stopped
#    and the step done before any file went.
fresh_home wipe
port="$(free_port)"
first_config "$program" mcp_server_enabled=true mcp_port="$port"
today_mission
ORVANE_WIRING_PORT="$port" drive wipe
log="$root/logs/app.log"
line_of() { grep -n -- "$1" "$log" | head -n1 | cut -d: -f1; }
stopped="$(line_of "MCP server stopped")"
step="$(line_of "wipe: agent access OK")"
files="$(line_of "wipe: .* file(s) or folder(s) and")"
[ -n "$stopped" ] && [ -n "$step" ] && [ -n "$files" ] || { echo "the wipe's log lines are missing"; cat "$log"; exit 1; }
((stopped < step && step < files)) || { echo "agent access stopped after files went"; grep -n "MCP\|wipe:" "$log"; exit 1; }
[ ! -e "$root/config.json" ] || { echo "the wipe left config.json"; exit 1; }

# 2. A signed-out person with sync switched on and consented.
fresh_home asks
first_config "$program" sync_enabled=true
# Consent to every kind: an older, narrower yes would bring the sheet that
# asks for the wider scope, modal, over the run.
state sync_consent_at=1767225600 \
  sync_consent_kinds='["brain_dump", "note", "mission", "task", "goal", "reminder", "learning_card", "timer"]'
today_mission
drive asks

# 3. The tray's launch mode and Brain Dump.
fresh_home tray
first_config "$program"
today_mission
drive tray

# 4. A first run: the wizard's extension offer (a name is on file, so
#    finishing asks for none; the maker's note counts as seen).
fresh_home wizard
mkdir -p "$root/data"
printf '{"settings": {"show_launch_splash": false}, "state": {"feedback_welcome_shown": true}}\n' >"$root/config.json"
printf '%s\n' '{"profile": {"onboarding_completed": false, "display_name": "Sam"}, "memory": []}' \
  >"$root/data/profile.json"
drive wizard

# 5. A start into the tray with blocks planned for now: they wait for the
#    window's first show.
fresh_home hidden
first_config "$program"
today_mission
now="$(date +%H:%M)"
today="$(date +%F)"
state "tb_planned={\"$today\": [{\"label\": \"Write\", \"minutes\": 25}]}" "tb_start_at={\"$today\": \"$now\"}"
drive hidden --quiet-start

# 6. An alarm while the Clock panel cannot be built.
fresh_home alarm
first_config "$program"
today_mission
drive alarm
grep -q "Clock tab build failed" "$root/logs/app.log" || { echo "the Clock panel was built after all"; exit 1; }

# 7. The real program quits with its window open: no close notice, and the
#    notice is still to come.  Then the person closes the window: the
#    notice, marked shown.
fresh_home notice
first_config "$orvane"
today_mission
log="$root/logs/app.log"
"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Day begins" 60
stop_politely "$app"
if grep -q "Tray balloon of" "$log"; then echo "quitting showed the close notice"; exit 1; fi
python3 - "$root/config.json" <<'PY'
import json, sys
assert not json.load(open(sys.argv[1])).get("state", {}).get("tray_notice_shown"), "quitting marked the notice shown"
PY
"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Day begins" 60
main=""
for _ in $(seq 50); do
  main="$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n1 || true)"
  [ -n "$main" ] && break
  sleep 0.2
done
[ -n "$main" ] || { echo "no main window"; exit 1; }
# The companion window opens a moment after the start and takes the focus;
# on a loaded machine it can come up between the activation and the key,
# which then closes it instead.  The person presses Alt+F4 on the main
# window again, as long as it is still up.
for _ in 1 2 3; do
  xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | grep -qx "$main" || break
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 30); do
    grep -q "Tray balloon of" "$log" && break 2
    sleep 0.1
  done
done
wait_for_log "$log" "$app" "Tray balloon of" 10
stop_politely "$app"
python3 - "$root/config.json" <<'PY'
import json, sys
assert json.load(open(sys.argv[1])).get("state", {}).get("tray_notice_shown") is True, "the close notice was not marked"
PY
echo "each mend works in the assembled program"
