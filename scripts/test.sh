#!/usr/bin/env bash
# Builds the project with warnings as errors and runs the whole test suite,
# builds the program and its fuzz targets with clang and runs each target over
# its seeds, then builds and runs the suite once more under AddressSanitizer
# and UndefinedBehaviorSanitizer. Installs what it needs first. JOBS (else
# CMAKE_BUILD_PARALLEL_LEVEL, else every core) is the number of parallel jobs
# of the builds and the test runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"

jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
build_and_test() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Tests that need a session bus start their own (dbus-run-session); the
  # platform stand-ins of every test live below a temporary root. The tests
  # get a runtime folder of their own (mode 700), as a desktop session gives
  # its programs, whether or not this shell has one.
  local root runtime status=0
  root=$(mktemp -d)
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  KALVORINE_PLATFORM_ROOT="$root" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure || status=$?
  rm -rf "$root" "$runtime"
  return "$status"
}

echo "== build and test"
# The benchmarks are built too, so that they keep compiling; they are run by hand.
build_and_test "$here/build/ci" -DKAL_BUILD_BENCH=ON

echo "== the program and its fuzz targets with clang, each target over its seeds"
FUZZ_JOBS="$jobs" "$here/scripts/fuzz.sh" --seeds

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$here/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build_and_test "$here/build/sanitize" -DKAL_SANITIZE=ON
