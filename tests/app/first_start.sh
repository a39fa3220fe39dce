#!/usr/bin/env bash
# The first start in an empty data folder writes config.json and the log,
# with the folder private to the person.
set -euo pipefail
orvane="$1"
# The golden default tables (every key, its default and its kind, in order)
# live in the defaults unit test; the file written here must match them.
tables="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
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
python3 - "$root/config.json" "$tables" <<'PY'
import json, re, sys
raw = open(sys.argv[1], "rb").read()
raw.decode("ascii")
assert not raw.endswith(b"\n"), "trailing newline"
doc = json.loads(raw)
assert raw.decode() == json.dumps(doc, indent=2), "not indented by 2"

source = open(sys.argv[2], encoding="utf-8").read()
def table(name):
    block = re.search(r"\b" + name + r" = \{\n(.*?)\n\};", source, re.S).group(1)
    rows = re.findall(r'\{"(\w+)", R"\((.*?)\)"\}', block)
    return [(k, json.loads(v)) for k, v in rows]

def same(got, want, where):
    # Equal with the same JSON kind all the way down (True is not 1, 5 is not 5.0).
    assert type(got) is type(want), f"{where}: {got!r} is not of the kind of {want!r}"
    if isinstance(want, dict):
        assert list(got) == list(want), f"{where}: keys {list(got)}"
        for k in want:
            same(got[k], want[k], f"{where}.{k}")
    elif isinstance(want, list):
        assert len(got) == len(want), f"{where}: {got!r}"
        for i, (g, w) in enumerate(zip(got, want)):
            same(g, w, f"{where}[{i}]")
    else:
        assert got == want, f"{where}: {got!r} != {want!r}"

top, settings, chat = table("kTopLevel"), table("kSettings"), table("kChatWidget")
assert len(top) == 9 and len(settings) == 174 and len(chat) == 12
assert list(doc) == [k for k, _ in top], list(doc)
for key, want in top:
    if want is not None:
        same(doc[key], want, key)
# A first start writes every default, with the three one-time migrations
# already marked as done (the old vocabulary setting had nothing to fold);
# the review address is ours to choose.
want_settings = dict(settings)
want_settings["_privacy_defaults_version"] = 3
want_settings["_dictation_hotkey_migrated"] = True
want_settings["voice_vocabulary_migrated"] = True
url = doc["settings"]["review_listing_url"]
assert isinstance(url, str) and url.startswith("https://"), url
want_settings["review_listing_url"] = url
same(doc["settings"], want_settings, "settings")
same(doc["chat_widget"], dict(chat), "chat_widget")
PY
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \[INFO\] vardenne: Orvane .* started$' "$root/logs/app.log"
echo "first start ok"
