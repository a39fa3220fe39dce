#!/usr/bin/env bash
# The compiler launcher: ccache_launch.sh CCACHE COMPILER ARGS...
#
# Lets a fresh clone in another folder reuse the compiler cache for files
# built with a precompiled header, as it does for the others.  Two things
# stood in the way:
# - the build passes the precompiled header and its header after -Xclang
#   with their absolute paths, which the cache hashes as they are (it only
#   makes the paths of options it knows relative to the checkout).  The
#   compiler runs in the build folder, so those paths are made relative to
#   it here;
# - a precompiled header holds the absolute paths it was made from, so its
#   bytes differ from one folder to the next, and the cache hashes those
#   bytes for every file built with it.  A precompiled header is therefore
#   always built here, never taken from the cache (one made in another
#   folder points at files that may be gone), and beside it goes a checksum
#   of what it was made from: its compile line with the checkout's paths
#   made relative, and the contents of every header it read.  The cache
#   hashes that checksum in its place (pch_external_checksum).
set -uo pipefail
ccache="$1"
shift
base="${CCACHE_BASEDIR:-}"
args=()
prev=""
emit=0
out=""
deps=""
for a in "$@"; do
  case "$prev" in
    -Xclang) [[ "$a" == "$PWD"/* ]] && a="${a#"$PWD"/}" ;;
    -o) out="$a" ;;
    -MF) deps="$a" ;;
  esac
  [ "$a" = -emit-pch ] && emit=1
  args+=("$a")
  prev="$a"
done
if [ "$emit" = 0 ]; then
  CCACHE_PCH_EXTSUM=1 exec "$ccache" "${args[@]}"
fi

sum="${out:+$out.sum}"
[ -z "$sum" ] || rm -f "$sum"
"${args[@]}" || exit $?
[ -n "$sum" ] || exit 0
# Without the list of headers read there is nothing sound to hash: no
# checksum, and the cache hashes the precompiled header itself.
[ -n "$deps" ] && [ -f "$deps" ] || exit 0
{
  "${args[0]}" --version
  for a in "${args[@]:1}"; do
    if [ -n "$base" ]; then a="${a//"$base"\//}"; fi
    printf '%s\n' "$a"
  done
  # The depfile: "target: dep dep \" lines; every dependency's contents, in
  # the depfile's order.
  sed -e 's/^[^:]*: *//' -e 's/\\$//' "$deps" | tr ' ' '\n' | sed '/^$/d' | while IFS= read -r f; do
    cat -- "$f" 2>/dev/null || printf 'missing %s\n' "$f"
  done
} | sha256sum | cut -d' ' -f1 >"$sum.tmp" && mv -f "$sum.tmp" "$sum"
exit 0
