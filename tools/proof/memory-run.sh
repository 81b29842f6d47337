#!/usr/bin/env bash
# A long accelerated run of the real program (thermolog-harness-pl: nine channels against
# thermolog-sim, 2000 times as fast as real time, the log on a RAM disk when /dev/shm is there) that
# samples its heap in use, the bytes its chart's lines hold and its resident size, and prints how
# much the heap grew per stored point beyond the points themselves, after a warm-up of 15 000
# points in which Qt's caches fill up. With --heaptrack the run goes under heaptrack as well
# (installed by tools/deps.sh when missing) and its summary of the largest holders of memory follows.
#   tools/proof/memory-run.sh [--heaptrack] [BUILD_DIR [SECONDS]]     (default: build 600)
set -euo pipefail
cd "$(dirname "$0")/../.."
heaptrack=0
if [ "${1:-}" = --heaptrack ]; then
  heaptrack=1
  shift
fi
build=${1:-build}
seconds=${2:-600}
[ "$heaptrack" = 1 ] && tools/deps.sh heaptrack
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target thermolog-harness-pl thermolog-sim >/dev/null

parent=/dev/shm
[ -d "$parent" ] && [ -w "$parent" ] || parent=${TMPDIR:-/tmp}
dir=$(mktemp -d "$parent/thermolog-memory.XXXXXX")
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

tools/demo/write-config.sh "$dir"
sed -i '30s/.*/9\r/' "$dir/config.nexo"  # line 30: the number of channels
"$build/tools/sim/thermolog-sim" --link "$dir/COM1" --record /dev/null 2>"$dir/sim.err" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$dir/sim.err" && break; sleep 0.1; done

harness=("$(realpath "$build")/tools/proof/thermolog-harness-pl" --device "$dir/COM1" --factor 2000 --stats 30
         --seconds "$seconds")
[ "$heaptrack" = 1 ] && harness=(heaptrack -o "$dir/heaptrack" "${harness[@]}")
echo "running for $seconds s in $dir..." >&2
(cd "$dir" && "${harness[@]}" >"$dir/stats.txt" 2>"$dir/harness.err") || { cat "$dir/harness.err" >&2; exit 1; }

echo "| seconds | points | chart lines (bytes) | heap in use (bytes) | resident (kB) |"
echo "|---|---|---|---|---|"
grep '^stats' "$dir/stats.txt" | sed 's/[a-z_]*=//g' |
  awk '{printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6}'
grep '^stats' "$dir/stats.txt" | sed 's/[a-z_]*=//g' | awk '
  $3 >= 15000 && !seen { p0 = $3; l0 = $4; h0 = $5; seen = 1 }
  { p = $3; l = $4; h = $5 }
  END {
    if (!seen || p == p0) { print "\nthe run was too short to measure beyond the warm-up"; exit }
    printf "\nafter the warm-up: %d points, %.1f bytes a point in the lines, %+.2f bytes a point beyond them\n",
           p - p0, (l - l0) / (p - p0), ((h - h0) - (l - l0)) / (p - p0)
  }'
if [ "$heaptrack" = 1 ]; then
  heaptrack_print -f "$dir"/heaptrack.*zst --print-peaks 1 --print-allocators 0 --print-temporary 0 \
    --print-leaks 0 --peak-limit 8 -s 0 2>/dev/null | sed -n '/PEAK MEMORY CONSUMERS/,$p' | head -80
fi
