#!/usr/bin/env bash
# The first start in an empty data folder writes config.json and the log,
# with the folder private to the person.
set -euo pipefail
orvane="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
out="$("$orvane" --selftest 2>/dev/null)"
[ "$out" = "SELFTEST OK" ] || { echo "unexpected output: $out"; exit 1; }
root="$XDG_DATA_HOME/Vardenne"
for f in "$root/config.json" "$root/logs/app.log"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
  [ "$(stat -c %a "$f")" = 600 ] || { echo "$f is not private"; exit 1; }
done
for d in "$root" "$root/data" "$root/logs"; do
  [ "$(stat -c %a "$d")" = 700 ] || { echo "$d is not private"; exit 1; }
done
python3 - "$root/config.json" <<'PY'
import json, sys
raw = open(sys.argv[1], "rb").read()
raw.decode("ascii")
assert not raw.endswith(b"\n"), "trailing newline"
doc = json.loads(raw)
assert list(doc) == ["api_key", "auth_mode", "zuveve_backend_url", "goals", "apps", "websites",
                     "schedules", "settings", "chat_widget"], list(doc)
assert raw.decode() == json.dumps(doc, indent=2), "not indented by 2"
PY
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \[INFO\] vardenne: Orvane .* started$' "$root/logs/app.log"
echo "first start ok"
