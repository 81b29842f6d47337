#!/usr/bin/env bash
# Installs what is missing, builds both programs and the tests, and runs every test: the normal
# build (with the soak, proof, kill and packaging tests), the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and short runs of the fuzz
# targets on their corpora. THERMOLOG_QUICK=1 runs the normal build's tests only.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
[ "${THERMOLOG_QUICK:-0}" = 1 ] && exit 0

# Any report of a sanitizer fails the run.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
sanitized() {  # build-dir sanitizers "targets" ctest-args...
  local dir=$1 sanitize=$2 targets=$3
  shift 3
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DTHERMOLOG_SANITIZE="$sanitize" -DTHERMOLOG_BENCH=OFF >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" -j"$jobs" ${targets:+--target $targets}
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@")
}
sanitized build-asan address,undefined "" -LE "soak|packaging"
# Threads meet in the measuring code and its end-to-end tests, in the replay's reader, and in the
# proof runs against a failing instrument and disk (shortened here). The kill test stays out: its
# program shows its window, which Qt partly paints on threads the checker cannot follow.
threaded="acquisition_tests e2e_tests_en e2e_tests_pl device_tests sim_tests replay_tests_pl"
threaded+=" bad_input_tests_pl bad_input_tests_en fault_soak_tests"
THERMOLOG_PROOF_SECONDS=20 sanitized build-tsan thread "$threaded" -R "^(${threaded// /|})\\."

# The fuzz targets, briefly, on their committed corpora.
fuzz/run-short.sh
