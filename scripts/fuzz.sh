#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs them.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#       fuzzes TARGET for SECONDS, starting from its seeds; what it finds new
#       goes to build/fuzz/corpus/TARGET, a failing input to
#       build/fuzz/artifacts/ (add e.g. -fork=4 to use four cores)
#   scripts/fuzz.sh --seeds [TARGET...]
#       runs each target (all without names) once over every seed, and
#       kal_fuzz_seeds into a temporary folder: fails when one of them fails
#       on a known input or leaves a file in the folder it runs in (CI runs
#       this)
#   scripts/fuzz.sh --list
#   scripts/fuzz.sh --help
#
# Seeds: fuzz/corpus/TARGET, and for the file readers the project's own
# files of that kind. FUZZ_BUILD=0 skips the build; FUZZ_JOBS sets its job
# count (default: all cores). A faulty command line ends it with status 2.
# The programs carry LeakSanitizer's suppressions (scripts/lsan.supp).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/fuzz"
targets=(parameter_records parameter_load interface_file object_path command_line registry_store tsv_rows)

seed_dirs() {
  local target=$1
  echo "$here/fuzz/corpus/$target"
  case $target in
    interface_file) echo "$here/data/interfaces/RMU48DSP" ;;
    tsv_rows) find "$here/src" -type d -name data ;;
  esac
}

usage_line="usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...] | --seeds [TARGET...] | --list | --help"

usage() {
  echo "$usage_line" >&2
  exit 2
}

show_help() {
  cat <<EOF
$usage_line

  TARGET SECONDS [libFuzzer options...]
      fuzz TARGET for SECONDS from its seeds (e.g. -fork=4 for four cores);
      new inputs go to build/fuzz/corpus/TARGET, failing ones to build/fuzz/artifacts
  --seeds [TARGET...]
      run each target (all without names) once over its seeds, as CI does
  --list
      the targets: ${targets[*]}

FUZZ_BUILD=0 skips the build in build/fuzz; FUZZ_JOBS sets its parallel jobs.
EOF
}

# Stops before anything is built when a name is no fuzz target: each
# argument is one whole name.
check_targets() {
  local target known
  for target in "$@"; do
    for known in "${targets[@]}"; do
      [ "$target" = "$known" ] && continue 2
    done
    echo "fuzz: no target \"$target\"; the targets are: ${targets[*]}" >&2
    exit 2
  done
}

build_targets() {
  [ "${FUZZ_BUILD:-1}" = 0 ] && return
  "$here/scripts/setup.sh"
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAL_WERROR=ON \
    -DKAL_BUILD_FUZZ=ON -DKAL_BUILD_TESTS=OFF >/dev/null
  # The whole program is built too, so that it keeps compiling with clang.
  cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}"
}

# Stops when a program to run is not built (with FUZZ_BUILD=0).
check_built() {
  local program
  for program in "$@"; do
    if ! [ -x "$program" ]; then
      echo "fuzz: $program is not built; run without FUZZ_BUILD=0" >&2
      exit 1
    fi
  done
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

case "${1:-}" in
  --help|-h)
    [ $# -eq 1 ] || usage
    show_help
    ;;
  --list)
    [ $# -eq 1 ] || usage
    printf '%s\n' "${targets[@]}"
    ;;
  --seeds)
    shift
    check_targets "$@"
    [ $# -gt 0 ] && targets=("$@")
    build_targets
    check_built "$build/fuzz/kal_fuzz_seeds" "${targets[@]/#/$build/fuzz/fuzz_}"
    # The programs run as a user runs them: in an empty folder of their own,
    # which must stay empty, and with no LeakSanitizer settings (they carry
    # their own suppressions).
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    mkdir "$tmp/work" "$tmp/seeds"
    unset LSAN_OPTIONS
    # run NAME PROGRAM ARGS...: the log goes to build/fuzz/NAME.log.
    run() {
      local name=$1 log=$build/$1.log left
      shift
      (cd "$tmp/work" && "$@") >"$log" 2>&1 || {
        tail -n 60 "$log" >&2
        echo "fuzz: $name fails; the whole output is in $log" >&2
        exit 1
      }
      left=$(ls -A "$tmp/work")
      if [ -n "$left" ]; then
        echo "fuzz: $name leaves files in the folder it runs in: $left" >&2
        exit 1
      fi
    }
    for target in "${targets[@]}"; do
      mapfile -t seeds < <(seed_dirs "$target" | xargs -I{} find {} -type f | sort)
      echo "fuzz: $target over ${#seeds[@]} seeds"
      # Each seed runs once; a failing one stops the run with its report.
      run "$target-seeds" "$build/fuzz/fuzz_$target" -timeout=60 -rss_limit_mb=4096 "${seeds[@]}"
    done
    # The writer of the saved parameter files among the seeds.
    echo "fuzz: kal_fuzz_seeds"
    run kal_fuzz_seeds "$build/fuzz/kal_fuzz_seeds" "$tmp/seeds"
    ;;
  ""|-*)
    usage
    ;;
  *)
    target=$1 seconds=${2:-}
    check_targets "$target"
    if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
      echo "fuzz: how many seconds to fuzz $target? Give a whole number, e.g. scripts/fuzz.sh $target 60" >&2
      usage
    fi
    shift 2
    for option in "$@"; do
      if [[ $option != -* ]]; then
        echo "fuzz: \"$option\" is no libFuzzer option (they start with -, e.g. -fork=4)" >&2
        usage
      fi
    done
    build_targets
    check_built "$build/fuzz/fuzz_$target"
    mkdir -p "$build/corpus/$target" "$build/artifacts"
    mapfile -t dirs < <(seed_dirs "$target")
    exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$build/artifacts/$target-" "$@" "$build/corpus/$target" "${dirs[@]}"
    ;;
esac
