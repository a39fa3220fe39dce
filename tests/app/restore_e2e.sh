#!/usr/bin/env bash
# A restore is real: the whole program on its own X server with openbox,
# over the fake credential store.  Program A, on folder 1 seeded with every
# restorable store (non-ASCII text, one store encrypted at rest), makes a
# backup through Back up now.  Program B, on a fresh folder 2, restores it
# through the dialog flow, starts a copy with --after-restore and quits; the
# new copy waits for B, logs the restore and shows the report.  Then every
# restored store of folder 2 equals folder 1's (the encrypted one: its text)
# and folder 2 keeps its own config.json.  A Download my data archive goes
# back into a fresh folder 3 without a password, leaving the dictation
# history it does not hold alone.  Last, Delete all data on folder
# 2 leaves only the encrypted backups there.  Skips (77) where Xvfb or
# openbox is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xprop xdotool flock
start_x_session 1400x1000x24
password='s3cret-päss'
base="$tmp"

# The copy a restore starts logs "Orvane stopped" a moment before its
# process is gone and lets go of the one-copy lock (seconds under a
# sanitizer); a start in that moment stands down as "already running".  So
# a copy counts as ended once the lock is free: taken and let go at once
# here, with nothing else starting meanwhile.
wait_until_no_copy_runs() {
  local lock busy
  for _ in $(seq 300); do
    busy=0
    for lock in "$XDG_RUNTIME_DIR"/Orvane-singleton-mutex-*; do
      [ -e "$lock" ] || continue
      flock -n "$lock" true || busy=1
    done
    [ "$busy" = 0 ] && return 0
    sleep 0.1
  done
  echo "a copy still holds the one-copy lock after 30 s"
  exit 1
}

# Folder 1 and folder 2 are two data roots under two private homes.
use_folder() {
  export HOME="$base/home$1" XDG_DATA_HOME="$base/share$1" XDG_CONFIG_HOME="$base/config$1"
  mkdir -p "$HOME"
  root="$XDG_DATA_HOME/Vardenne"
}

use_folder 1
first_config "$program" low_disk_warn_mb=777
python3 - "$root" <<'PY'
import json, os, sys
root = sys.argv[1]
data = ["missions.json", "task_log.json", "profile.json", "brain_dump.json", "notes.json", "goals.json",
        "reminders.json", "timers.json", "cowork.json", "rhythm.json", "mission_templates.json",
        "focus_profiles.json", "learning.json", "wins.json", "snippets.json", "ai_actions.json",
        "proposal_feedback.json", "plan_proposals.json", "declared_activity.json", "browser_nudges.json",
        "dictation_dictionary.json", "dictation_history.json"]
texts = {}
for name in data:
    path = os.path.join(root, "data", name)
    if name == "profile.json":
        doc = {"profile": {"onboarding_completed": True, "display_name": "Zo\u00eb \u65e5\u672c"}, "memory": []}
    elif os.path.exists(path):
        continue
    else:
        doc = {}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False)
for name in ["conversation.json", "stats.json"]:
    path = os.path.join(root, name)
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as f:
            json.dump({}, f)
PY
cp "$root/data/profile.json" "$tmp/profile.plain"
root1="$root"

out="$tmp/run-a.out"
printf 'backup-now\nexport\nquit\n' | ORVANE_RESTORE_E2E_ROOT="$root" ORVANE_RESTORE_E2E_ENCRYPT=data/profile.json \
  ORVANE_RESTORE_E2E_PASSWORD="$password" timeout 200 "$program" >"$out" 2>&1 || true
grep '^restore e2e:' "$out" || true
grep -q '^restore e2e: PASSED' "$out" || { echo "program A did not pass"; tail -n 40 "$root/logs/app.log"; exit 1; }
zip="$(ls "$root"/encrypted_backups/orvane-data-*.zip | head -n1)"
[ -f "$zip" ] || { echo "no backup was made"; exit 1; }
export_zip="$(sed -n 's/^restore e2e: exported //p' "$out")"
[ -f "$export_zip" ] || { echo "no Download my data archive was made"; exit 1; }
cp "$export_zip" "$tmp/export.zip"

use_folder 2
first_config "$program" low_disk_warn_mb=555
root2="$root"
out="$tmp/run-b.out"
printf 'restore %s %s\n' "$zip" "$password" | ORVANE_RESTORE_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 || true
grep '^restore e2e:' "$out" || true
grep -q 'BOX alert Putting your backup back' "$out" || { echo "program B did not stage"; tail -n 40 "$root/logs/app.log"; exit 1; }
# The copy B started: it waits for B, puts the stores back and reports.
for _ in $(seq 600); do [ -f "$root/after-restore.done" ] && break; sleep 0.1; done
[ -f "$root/after-restore.done" ] || { echo "the new copy never reported"; tail -n 60 "$root/logs/app.log"; exit 1; }
grep -q 'Restore at start: applied (24 store(s))' "$root/logs/app.log" || { echo "no restore at start"; tail -n 60 "$root/logs/app.log"; exit 1; }
[ "$(cat "$root/after-restore.done")" = "Backup restored" ] || { echo "the report was: $(cat "$root/after-restore.done")"; exit 1; }
# Let the new copy finish quitting before the files are compared.
for _ in $(seq 200); do grep -q 'Orvane stopped' <(tail -n 5 "$root/logs/app.log") && break; sleep 0.1; done
wait_until_no_copy_runs

python3 - "$root1" "$root2" "$tmp/profile.plain" <<'PY'
import json, os, sys
root1, root2, plain = sys.argv[1:4]
names = [os.path.join("data", n) for n in sorted(os.listdir(os.path.join(root1, "data"))) if n.endswith(".json")]
names += ["conversation.json", "stats.json"]
bad = []
for rel in names:
    a = open(os.path.join(root1, rel), "rb").read()
    b = open(os.path.join(root2, rel), "rb").read()
    if a.startswith(b"ORVANE-ENC1\n"):
        a = open(plain, "rb").read()
    if a != b:
        bad.append(rel)
if json.load(open(os.path.join(root2, "config.json")))["settings"]["low_disk_warn_mb"] != 555:
    bad.append("config.json was replaced")
if bad:
    print("differ:", bad)
    sys.exit(1)
print("%d stores equal" % len(names))
PY

# A Download my data archive into a fresh folder 3: no password is asked,
# and the dictation history it does not hold stays as it was.
use_folder 3
first_config "$program"
root3="$root"
python3 - "$root3/data/dictation_history.json" <<'PY'
import json, sys, time
json.dump({"entries": [{"id": "d1", "text": "kept here \u00e9", "at": time.time()}]}, open(sys.argv[1], "w"))
PY
out="$tmp/run-export-restore.out"
printf 'restore %s none\n' "$tmp/export.zip" | ORVANE_RESTORE_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 || true
grep '^restore e2e:' "$out" || true
grep -q 'BOX alert Putting your backup back' "$out" || { echo "the export did not stage"; tail -n 40 "$root/logs/app.log"; exit 1; }
if grep -q 'BOX prompt' "$out"; then echo "a password was asked for a plain archive"; exit 1; fi
for _ in $(seq 600); do [ -f "$root/after-restore.done" ] && break; sleep 0.1; done
[ -f "$root/after-restore.done" ] || { echo "the new copy never reported"; tail -n 60 "$root/logs/app.log"; exit 1; }
grep -q 'Restore at start: applied' "$root/logs/app.log" || { echo "no restore at start"; exit 1; }
for _ in $(seq 200); do grep -q 'Orvane stopped' <(tail -n 5 "$root/logs/app.log") && break; sleep 0.1; done
wait_until_no_copy_runs
python3 - "$root3/data/dictation_history.json" <<'PY'
import json, sys
now = json.load(open(sys.argv[1]))
texts = [e.get("text") for e in now.get("entries", [])] if isinstance(now, dict) else []
if "kept here \u00e9" not in texts:
    print("the dictation history was replaced:", now)
    sys.exit(1)
PY
cmp -s "$root1/data/notes.json" "$root3/data/notes.json" || { echo "the export's notes did not go back in"; exit 1; }

# Delete all data on folder 2: both boxes answered, the first pass in the
# window and the second after the event loop; only what is not listed stays.
use_folder 2
mkdir -p "$root2/encrypted_backups" && cp "$zip" "$root2/encrypted_backups/"
out="$tmp/run-wipe.out"
printf 'wipe\n' | ORVANE_RESTORE_E2E_ROOT="$root2" timeout 200 "$program" >"$out" 2>&1 || true
grep '^restore e2e:' "$out" || true
grep -q 'BOX alert Orvane wiped' "$out" || { echo "the wipe did not finish"; tail -n 40 "$root2/logs/app.log"; exit 1; }
[ "$(grep -c 'file(s) or folder(s) and' "$root2/logs/app.log")" = 2 ] || { echo "not two passes"; tail -n 40 "$root2/logs/app.log"; exit 1; }
for gone in config.json conversation.json stats.json data backups/data restore_pending; do
  [ ! -e "$root2/$gone" ] || { echo "$gone is still there after the wipe"; exit 1; }
done
[ -f "$root2/encrypted_backups/$(basename "$zip")" ] || { echo "the person's own backup went"; exit 1; }
echo "a backup and a Download my data archive made by one copy of Orvane went back in on others, through a restart, and Delete all data left only the encrypted backup"
