#!/usr/bin/env bash
# Builds the fuzz targets named (fuzz/<name>/build.sh prints the binary's path last; the build's
# tests labelled fuzz name them one each, see fuzz/CMakeLists.txt) and runs each for a short,
# bounded time on its committed corpus. New inputs go to a scratch folder, so the committed
# corpora stay as they are. FUZZ_SECONDS sets the time per target (default 20).
#   fuzz/run-short.sh NAME...
set -euo pipefail
cd "$(dirname "$0")"
seconds=${FUZZ_SECONDS:-20}
[ $# -gt 0 ] || { echo "usage: fuzz/run-short.sh NAME..." >&2; exit 2; }
for name in "$@"; do
  dir=$name
  [ -x "$dir/build.sh" ] || { echo "no fuzz target $name" >&2; exit 1; }
  binary=$("$dir/build.sh" | tail -n 1)
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  status=0
  "$binary" -max_total_time="$seconds" -print_final_stats=1 "$scratch" "$dir/corpus" >"$scratch.log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units' "$scratch.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$scratch.log" >&2
    echo "fuzz target $name failed" >&2
    exit 1
  fi
  rm -rf "$scratch" "$scratch.log"
done
