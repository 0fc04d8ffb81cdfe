#!/bin/bash
# Times the plug-in as a director meets it, on a session bus of its own and the
# demo network in a temporary platform root, offscreen:
#   start      Kalvorine_RMU48DSP --automation until it holds its bus name
#   configure  "lns-director configure" of one device end to end, with the
#              plug-in not running yet (the director starts it) and with the
#              plug-in already running (a second director's command)
# Each is run RUNS times (default 10); the minimum and the median are printed
# in milliseconds.
#
#   bench/start_and_configure.sh [build folder] [device]
#   (default build/bench and "Floor 1/48dsp_scc_4di_01"); the program and
#   lns-director are built in that folder first.
set -euo pipefail

if [[ "${1:-}" != --on-own-bus ]]; then
    # The program and the director it times are built (brought up to date)
    # in the build folder first.
    build=${1:-build/bench}
    if [ ! -f "$build/CMakeCache.txt" ]; then
        echo "start_and_configure: $build is no build folder; make one with" >&2
        echo "  cmake -S $(cd "$(dirname "$0")/.." && pwd) -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAL_BUILD_BENCH=ON" >&2
        exit 2
    fi
    cmake --build "$build" --target Kalvorine_RMU48DSP lns-director
    exec dbus-run-session -- "$0" --on-own-bus "$@"
fi
shift

build=$(cd "${1:-build/bench}" && pwd)
device=${2:-Floor 1/48dsp_scc_4di_01}
runs=${RUNS:-10}
plugin=$build/Kalvorine_RMU48DSP
director=$build/tools/director/lns-director
name=Kalvorine_RMU48DSP.LNSPlugInAPI

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export KALVORINE_PLATFORM_ROOT=$root
export QT_QPA_PLATFORM=offscreen
export KALVORINE_PLUGIN=$plugin
"$director" demo >/dev/null

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000)) | awk '{ printf "%.1f", $1 / 1000 }'; }

has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$name" | grep -q 'boolean true'
}

# Waits (at most 10 s) until no plug-in holds the bus name.
wait_gone() {
    for _ in $(seq 1000); do
        has_owner || return 0
        sleep 0.01
    done
    echo "the plug-in did not end" >&2
    return 1
}

report() {
    local label=$1
    shift
    printf '%s\n' "$@" | sort -g | awk -v label="$label" '
        { v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%-34s min %8.1f ms   median %8.1f ms   (%d runs)\n", label, v[1], m, NR }'
}

start=()
cold=()
warm=()
for _ in $(seq "$runs"); do
    # Start until the bus name is taken; nothing holds that plug-in, so it
    # is ended here (by its own process id).
    t0=$(now)
    "$plugin" --automation 2>/dev/null &
    pid=$!
    gdbus wait --session --timeout 10 "$name"
    t1=$(now)
    start+=("$(ms "$t0" "$t1")")
    kill "$pid"
    wait "$pid" || true
    wait_gone

    # configure with no plug-in running: the director starts it.
    t0=$(now)
    "$director" configure Demo "$device" >/dev/null 2>&1
    t1=$(now)
    cold+=("$(ms "$t0" "$t1")")

    # configure again while it runs (its window is shown).
    t0=$(now)
    "$director" configure Demo "$device" >/dev/null 2>&1
    t1=$(now)
    warm+=("$(ms "$t0" "$t1")")

    # Hidden and released, the plug-in ends.
    "$director" call set Visible false >/dev/null
    wait_gone
done

report "start until the bus name is taken" "${start[@]}"
report "configure, plug-in not running" "${cold[@]}"
report "configure, plug-in running" "${warm[@]}"
