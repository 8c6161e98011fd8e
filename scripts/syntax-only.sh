#!/usr/bin/env bash
# A compiler launcher that reads a source for errors and warnings only: no code is generated,
# and the empty object left behind tells the build the source was checked. Headers being
# precompiled are compiled whole, since the sources checked after them read the result.
set -euo pipefail
out=
header=0
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    out=$arg
  fi
  if [ "$prev" = "-x" ] && [ "$arg" = "c++-header" ]; then
    header=1
  fi
  prev=$arg
done
if [ "$header" = 1 ] || [ -z "$out" ]; then
  exec "$@"
fi
"$@" -fsyntax-only
: >"$out"
