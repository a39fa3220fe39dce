#!/usr/bin/env bash
# The dictation bench as a developer runs it from a terminal: its help, then
# a run with the real voice and the real local engine in a private home,
# which the run leaves exactly as it found it.  Skips (77) where espeak-ng's
# voice data or the pocketsphinx model is not installed.
set -euo pipefail
tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
export XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
unset DISPLAY PULSE_SERVER

help="$("$tool" --help)"
grep -q '^Usage: dictation_bench \[--runs N\]' <<<"$help" || { echo "no usage in --help:"; echo "$help"; exit 1; }
grep -q -- '--from-program' <<<"$help" || { echo "--help does not name --from-program"; exit 1; }
if "$tool" --runs 0 >/dev/null 2>"$tmp/bad.err"; then echo "--runs 0 was taken"; exit 1; fi
grep -q '^dictation_bench: a bad value for --runs' "$tmp/bad.err" || { cat "$tmp/bad.err"; exit 1; }

[ -d /usr/share/espeak-ng-data ] || [ -d /usr/lib/x86_64-linux-gnu/espeak-ng-data ] ||
  { echo "skipping: espeak-ng's voice data is not installed"; exit 77; }
[ -f /usr/share/pocketsphinx/model/en-us/en-us/mdef ] ||
  { echo "skipping: the pocketsphinx model is not installed"; exit 77; }

before="$(cd "$tmp" && find . | sort)"
rc=0
"$tool" --runs 2 --silence 1.0 --first-model-only >"$tmp/report.txt" 2>"$tmp/err.txt" || rc=$?
if grep -q 'no speech synthesiser' "$tmp/err.txt"; then echo "skipping: this build has no espeak-ng"; exit 77; fi
[ "$rc" = 0 ] || { echo "the bench ended with $rc"; cat "$tmp/err.txt"; exit 1; }
after="$(cd "$tmp" && find . -not -name report.txt -not -name err.txt | sort)"
cat "$tmp/report.txt"
[ "$before" = "$after" ] || { echo "the bench wrote into the private home:"; diff <(echo "$before") <(echo "$after") || true; exit 1; }

expect() { grep -q -- "$1" "$tmp/report.txt" || { echo "not in the report: $1"; exit 1; }; }
expect '^Dictation bench: 2 runs, 1.0 s of silence after the sentence$'
expect '^Said: "the meeting starts at nine in the morning"$'
expect '^Local engine: pocketsphinx, its US English model (en-us) (model names are ignored)$'
expect '^Models: small.en$'
expect '^Cloud: skipped, not signed in$'
for stage in 'voice activity' 'audio conditioning' 'local transcription (its own model)' 'dictionary' 'clean-up' \
  'the way words get in'; do
  grep -E -q "^$(sed 's/[()]/\\&/g' <<<"$stage").* [0-9]+\.[0-9] ms +[0-9]+\.[0-9] ms" "$tmp/report.txt" ||
    { echo "no time for each run of: $stage"; exit 1; }
done
expect '^local model load .* ms  *-   once, then kept in memory$'
expect '^Heard by local (its own model):$'
expect '^  run 2: ".*"  ([0-9]* word errors\? in 8 words said)$'
echo "the dictation bench ok"
