#!/usr/bin/env bash
# The assembled program makes the real capture and dictation stores: at the
# start the brain dump archives a capture left open for 40 days (and says so
# on the console), and the dictation dictionary folds the old vocabulary
# setting into its file and empties the setting.  A run to the tray, stopped
# politely: a self-test would write over none of these files.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen
mkdir -p "$root/data"
chmod 700 "$root" "$root/data"
onboarded_profile
chmod 600 "$root/data/profile.json"
old=$(( $(date +%s) - 40 * 86400 ))
printf '{"items": [{"id": "stale-1", "content": "old thought", "status": "open", "created_at": %s, "updated_at": %s},
 {"id": "pinned-1", "content": "kept", "pinned": true, "created_at": %s, "updated_at": %s}], "tombstones": []}' \
  "$old" "$old" "$old" "$old" >"$root/data/brain_dump.json"
printf '{"settings": {"voice_vocabulary": "Anna; Bo,anna"}}' >"$root/config.json"
chmod 600 "$root/data/brain_dump.json" "$root/config.json"

"$orvane" --quiet-start >"$tmp/out" 2>"$tmp/log" &
app=$!
pids+=($app)
wait_for_log "$tmp/log" "$app" "Boot: UI ready" 60
stop_politely "$app"
grep -Fxq '[brain_dump] auto-archived 1 stale item(s)' "$tmp/out" || { echo "unexpected output:"; cat "$tmp/out"; exit 1; }

python3 - "$root/config.json" "$root/data/dictation_dictionary.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))["settings"]
assert settings["voice_vocabulary"] == "", settings["voice_vocabulary"]
assert settings["voice_vocabulary_migrated"] is True
rows = json.load(open(sys.argv[2]))["entries"]
assert [(r["trigger"], r["replacement"], r["enabled"]) for r in rows] == [("Anna", "", True), ("Bo", "", True)], rows
PY
echo "capture stores ok"
