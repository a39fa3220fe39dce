#!/usr/bin/env bash
# The whole program over the OS layer's fake, offscreen, in a private home
# with a day begun: the entry (tests/app/part_order_entry.cpp) quits it once
# it runs and checks that its parts went in the reverse of their making.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen
first_config "$program"
day_begun

out="$tmp/run.out"
rc=0
ORVANE_PART_ORDER_E2E=1 timeout 120 "$program" >"$out" 2>&1 || rc=$?
grep '^part order:' "$out" || true
if ! grep -q '^part order: PASSED' "$out"; then
  echo "the part order run did not pass (exit $rc)"
  tail -n 30 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
