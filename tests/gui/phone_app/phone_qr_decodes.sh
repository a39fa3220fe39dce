#!/usr/bin/env bash
# Reads each QR image given after the address with zbarimg, as a phone's
# camera would, and checks it holds exactly that address and nothing else.
# Exits 77 (skipped) where zbarimg is not installed.
set -u
want="$1"
shift
if ! command -v zbarimg >/dev/null 2>&1; then
  echo "zbarimg not installed (Debian package zbar-tools): QR check skipped"
  exit 77
fi
status=0
for image in "$@"; do
  [ -n "$image" ] || continue
  if [ ! -f "$image" ]; then
    echo "missing: $image"
    status=1
    continue
  fi
  got="$(zbarimg --raw -q -Sdisable -Sqrcode.enable "$image" 2>/dev/null)"
  if [ "$got" != "$want" ]; then
    printf 'wrong: %s reads %q, not %q\n' "$image" "$got" "$want"
    status=1
  else
    echo "ok: $image reads $want"
  fi
done
exit $status
