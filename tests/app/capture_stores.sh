#!/usr/bin/env bash
# The assembled program makes the real capture and dictation stores: at the
# start the brain dump archives a capture left open for 40 days (and says so
# on the console), and the dictation dictionary folds the old vocabulary
# setting into its file and empties the setting.
set -euo pipefail
orvane="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root/data"
chmod 700 "$root" "$root/data"
old=$(( $(date +%s) - 40 * 86400 ))
printf '{"items": [{"id": "stale-1", "content": "old thought", "status": "open", "created_at": %s, "updated_at": %s},
 {"id": "pinned-1", "content": "kept", "pinned": true, "created_at": %s, "updated_at": %s}], "tombstones": []}' \
  "$old" "$old" "$old" "$old" >"$root/data/brain_dump.json"
printf '{"settings": {"voice_vocabulary": "Anna; Bo,anna"}}' >"$root/config.json"
chmod 600 "$root/data/brain_dump.json" "$root/config.json"

out="$("$orvane" --selftest 2>/dev/null)"
want="$(printf '[brain_dump] auto-archived 1 stale item(s)\nSELFTEST OK')"
[ "$out" = "$want" ] || { echo "unexpected output: $out"; exit 1; }

python3 - "$root/config.json" "$root/data/dictation_dictionary.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))["settings"]
assert settings["voice_vocabulary"] == "", settings["voice_vocabulary"]
assert settings["voice_vocabulary_migrated"] is True
rows = json.load(open(sys.argv[2]))["entries"]
assert [(r["trigger"], r["replacement"], r["enabled"]) for r in rows] == [("Anna", "", True), ("Bo", "", True)], rows
PY
echo "capture stores ok"
