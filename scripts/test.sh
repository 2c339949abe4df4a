#!/usr/bin/env bash
# Every test, twice: a normal build in build/ (gcc) and an AddressSanitizer + UndefinedBehaviorSanitizer
# build in build-asan/ (clang); then the tests that run threads in a ThreadSanitizer build in
# build-tsan/ (clang). Installs the build packages first when they are missing.
# VELLUMEX_JOBS sets the parallel jobs (default 2).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VELLUMEX_JOBS:-2}"
"$root/scripts/install-deps.sh" || exit 1

# Window tests draw off screen.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# build_and_test DIR [cmake options...]
build_and_test() {
  local dir="$1"
  shift
  echo "=== $dir: configure"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
  echo "=== $dir: build"
  cmake --build "$dir" -j"$jobs" || return 1
  echo "=== $dir: test"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

status=0
build_and_test "$root/build" || status=1
# The sanitizer build uses the other compiler: clang keeps loads that gcc's optimiser moves out of
# loops, so a read through a reference into a vector that has since grown is caught there.
(
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export CC=clang CXX=clang++
  build_and_test "$root/build-asan" -DVELLUMEX_SANITIZE=ON
) || status=1

# The engine from several threads at once, and the runtime's converters, under ThreadSanitizer: only
# the libraries and the tests that run threads are built there.
(
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp}"
  export CC=clang CXX=clang++
  dir="$root/build-tsan"
  echo "=== $dir: configure"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMEX_THREAD_SANITIZE=ON \
    -DVELLUMEX_UI=OFF -DVELLUMEX_BENCH=OFF || exit 1
  echo "=== $dir: build"
  cmake --build "$dir" -j"$jobs" --target engine_concurrency_test runtime_charset_test runtime_limits_test \
    engine_limits_test || exit 1
  echo "=== $dir: test"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" -R 'Concurrency|Conversion.Threads|DrawingLimits|^Limits\.'
) || status=1

if [ "$status" -eq 0 ]; then
  echo "test.sh: all tests passed in build/, build-asan/ and build-tsan/"
else
  echo "test.sh: FAILED (see above)"
fi
exit "$status"
