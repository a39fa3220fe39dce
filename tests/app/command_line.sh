#!/usr/bin/env bash
# The command line answers like a desktop program's: --help and -h print the
# usage, --version the version, each on standard output with exit code 0,
# at once and without a display, and neither makes a data folder, a log or
# any other file; an unknown option of two dashes prints one line naming it
# and the hint, on standard error, and exits 2.  The launch flags still start
# the program (app.launch_modes runs them whole); here only that they are not
# refused as unknown.
set -euo pipefail
orvane="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
export XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/run" ORVANE_NO_SYSTEM_CHANGES=1 ZUVEVE_SENTRY_DSN=""
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "$1"; exit 1; }

# run ARGS...: sets rc, out and err; a run that takes more than 10 s has
# waited on something.
run() {
  set +e
  timeout 10 "$orvane" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  set -e
  out="$(cat "$tmp/out")"
  err="$(cat "$tmp/err")"
  [ "$rc" -ne 124 ] || fail "Orvane $* did not answer at once"
}

for flag in --help -h; do
  run "$flag"
  [ "$rc" -eq 0 ] || fail "Orvane $flag exited $rc: $err"
  [ -z "$err" ] || fail "Orvane $flag wrote to standard error: $err"
  grep -q '^Usage: Orvane' <<<"$out" || fail "Orvane $flag printed no usage: $out"
  for word in --startup-hello --quiet-start --logon-start --selftest --mcp-bridge --version ZUVEVE_DEV; do
    grep -q -- "$word" <<<"$out" || fail "the usage leaves out $word"
  done
done

run --version
[ "$rc" -eq 0 ] || fail "Orvane --version exited $rc"
grep -qE '^Orvane [0-9]+(\.[0-9]+)+' <<<"$out" || fail "Orvane --version printed: $out"
[ "$(wc -l <"$tmp/out")" -eq 1 ] || fail "Orvane --version printed more than one line"

# --help wins wherever it stands, before an unknown option too.
run --bogus --help
[ "$rc" -eq 0 ] || fail "Orvane --bogus --help exited $rc"

run --frobnicate
[ "$rc" -eq 2 ] || fail "an unknown option exited $rc, not 2"
[ -z "$out" ] || fail "an unknown option printed on standard output: $out"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "an unknown option printed more than one line: $err"
grep -q -- '--frobnicate' <<<"$err" || fail "the refusal does not name the option: $err"
grep -q -- '--help' <<<"$err" || fail "the refusal gives no hint: $err"

# Nothing of the program was made: no data root, no log, no lock.
made="$(find "$tmp" -mindepth 1 -not -name out -not -name err -not -path "$HOME" -not -path "$XDG_RUNTIME_DIR")"
[ -z "$made" ] || fail "the answers made files: $made"

# The start-up's own options are not refused (a self-test runs through them
# and stops; it needs no display of its own).
QT_QPA_PLATFORM=offscreen run --selftest --logon-start
[ "$rc" -eq 0 ] || fail "--selftest --logon-start exited $rc: $err"
grep -q "SELFTEST OK" <<<"$out" || fail "--selftest --logon-start did not run the self-test: $out"
echo "the command line answers"
