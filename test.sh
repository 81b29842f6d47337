#!/usr/bin/env bash
# Installs what is missing, builds both programs and the tests, and runs every test, the quick ones
# first: a failure there ends the run at once with its reason.
#  1. the normal build, and every test but the long ones (the gate);
#  2. the long tests (labels soak, proof, proof-soak, kill, packaging): they take real time more
#     than processor time, so they run beside step 3 and are waited for at the end;
#  3. the whole suite but the soaks and packaging under AddressSanitizer and
#     UndefinedBehaviorSanitizer, and the threaded tests (THREADED in tests/) under ThreadSanitizer;
#  4. short runs of the fuzz targets on their corpora (label fuzz).
# Every build carries line tables only (-g1): enough for a sanitizer's or debugger's stack, at two
# thirds of the compile time of full debug information.
# THERMOLOG_QUICK=1 runs the normal build's tests only (steps 1 and 2, one after the other).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=$(nproc)
# Most tests wait on a pseudo-terminal, a pause or a window far more than they compute, and none
# depends on the machine's speed: four run per processor.
test_jobs=$((4 * jobs))
export QT_QPA_PLATFORM=offscreen
long="soak|proof|kill|packaging"  # ctest label patterns: "proof" takes proof-soak too

step() { echo "== test.sh: $*"; }
failed() {
  echo "test.sh: FAILED: $*" >&2
  exit 1
}
tests() {  # build-dir what ctest-args...
  local dir=$1 what=$2
  shift 2
  step "$what"
  (cd "$dir" && ctest --output-on-failure -j"$test_jobs" "$@") || failed "$what (the failing tests are above)"
}

step "normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  >/dev/null || failed "configuring the normal build"
cmake --build build -j"$jobs" || failed "the normal build"
tests build "the gate: every test but the long ones" -LE "$long|fuzz"
if [ "${THERMOLOG_QUICK:-0}" = 1 ]; then
  tests build "the long tests" -L "$long"
  exit 0
fi
step "the long tests start beside the sanitizer builds"
# In a process group of their own, so that a failure elsewhere ends them and their programs too.
(cd build && exec setsid ctest --output-on-failure -j"$jobs" -L "$long") >build/long-tests.log 2>&1 &
long_tests=$!
trap 'kill -- -"$long_tests" 2>/dev/null || true' EXIT

# Any report of a sanitizer fails the run.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
sanitized() {  # build-dir sanitizers target ctest-args...
  local dir=$1 sanitize=$2 target=$3
  shift 3
  step "$sanitize build"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTHERMOLOG_SANITIZE="$sanitize" \
    -DTHERMOLOG_BENCH=OFF >/dev/null || failed "configuring the $sanitize build"
  cmake --build "$dir" -j"$jobs" --target "$target" || failed "the $sanitize build"
  tests "$dir" "the tests under $sanitize" "$@"
}
sanitized build-asan address,undefined all -LE "soak|packaging|fuzz"
# Which tests meet threads is said where they are declared (THREADED in tests/): the measuring
# code and its end-to-end tests, the replay's reader, and the proof runs against a failing
# instrument and disk (shortened here). The kill test and the chart's view tests stay out: they
# show the window, which Qt partly paints on threads the checker cannot follow.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTHERMOLOG_SANITIZE=thread \
  -DTHERMOLOG_BENCH=OFF >/dev/null || failed "configuring the thread build"
THERMOLOG_PROOF_SECONDS=20 sanitized build-tsan thread threaded_tests -R "$(cat build-tsan/threaded-tests.regex)" \
  -E "\.ChartViewTest\."

tests build "the fuzz targets, briefly, on their committed corpora" -L fuzz

step "waiting for the long tests"
long_status=0
wait "$long_tests" || long_status=$?
trap - EXIT
cat build/long-tests.log
[ "$long_status" = 0 ] || failed "the long tests (the failing tests are above)"
echo "test.sh: every test passed"
