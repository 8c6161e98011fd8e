#!/usr/bin/env bash
# A few seconds of one fuzz target over its seed corpus, as the test suite runs it: the target
# links, and no seed or quick mutation of one finds a fault. New inputs go to a scratch folder,
# never into the corpus.
#   fuzz-smoke.sh TARGET CORPUS [SECONDS]
set -euo pipefail
target=$1 corpus=$2 seconds=${3:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A finding in our code inside the workbook reader's child process ends it with this code;
# the library's own faults there end it by a signal, which the reader turns into its sentence.
export ASAN_OPTIONS=${ASAN_OPTIONS:-exitcode=86:handle_segv=0:handle_abort=0:detect_leaks=0}
exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$scratch/" \
  "$scratch" "$corpus"
