#!/usr/bin/env bash
# The assembled program over a config.json whose settings section holds a
# number (a flipped byte, a hand edit): a setting chosen from the tray (the
# launch mode) is saved, over a settings section of its defaults, and the
# file as it was sits beside it as a damaged copy, logged.  Before, every
# settings write under such a section failed and the choice was lost.  The
# program runs on and quits from the tray with 0.
# Skips (77) where Xvfb, openbox, trayer or the X tools are missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox trayer xdotool xwininfo xprop
start_x_session 1280x800x24
first_config "$orvane"
python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("chat_widget", {})["show_on_startup"] = False
doc["settings"] = 5
json.dump(doc, open(path, "w"), indent=2)
PY
# shellcheck source=tray_host.sh
source "$(dirname "$0")/tray_host.sh"
start_docked "$orvane"

# When I log in, Wait quietly in the tray.
menu Down Down Down Down Down Down Right Down Down Return
wait_for_log "$log" "$app" "Tray: launch mode tray checked" 10
python3 - "$root" <<'PY'
import json, os, sys
root = sys.argv[1]
doc = json.load(open(os.path.join(root, "config.json")))
s = doc["settings"]
assert isinstance(s, dict), s
assert s.get("startup_appearance") == "tray", s.get("startup_appearance")
assert "check_interval_seconds" in s, "the section does not hold its defaults"
copies = [c for c in os.listdir(root) if c.startswith("config.json.bad")]
assert any(json.load(open(os.path.join(root, c))).get("settings") == 5 for c in copies), copies
PY
grep -q "Config level settings held something other than a mapping" "$log" || { echo "the mend was not logged"; exit 1; }
grep -q "kept as .*config.json.bad" "$log" || { echo "the copy was not logged"; exit 1; }

# Quit, the last entry.
menu Up Return
rc=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || rc=$?
[ "$rc" = 0 ] || { echo "Quit from the tray ended with $rc"; tail -n 30 "$log"; exit 1; }
echo "a launch mode chosen over a settings section of another kind was saved, the file kept in a copy"
