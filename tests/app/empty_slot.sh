#!/usr/bin/env bash
# A required slot left empty fails the self-test of the assembled program,
# named: the entry leaves the staged restore's slot empty, and the self-test
# must end with 1 and say "SELFTEST: empty required slots:
# ShellServices.apply_pending_restore" (and log the census's warning for it).
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run
export QT_QPA_PLATFORM=offscreen
status=0
verdict="$("$program" --selftest 2>"$tmp/err")" || status=$?
if [ "$status" != 1 ] || [ "$verdict" != "SELFTEST: empty required slots: ShellServices.apply_pending_restore" ]; then
  echo "the self-test ended with $status and said: $verdict"
  exit 1
fi
if ! grep -q "Wiring census: empty required slot ShellServices.apply_pending_restore" "$root/logs/app.log" "$tmp/err"; then
  echo "the census did not log the empty slot"
  exit 1
fi
echo "the self-test fails naming the slot left empty"
