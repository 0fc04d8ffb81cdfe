#!/usr/bin/env bash
# Sets up and runs the plug-in on the bundled demo network: installs what it
# needs, builds, creates the demo network (one device of each of the nine
# models, online) and has lns-director open a device through the plug-in, as
# a network tool would.
#
#   scripts/demo.sh ["<subsystem>/<device>"]     default: "Floor 1/48dsp_scc_4di_01"
#
# The platform stand-in (registry and LonWorks folder) lives below
# $KALVORINE_PLATFORM_ROOT, by default build/demo-root, so the demo never
# touches the user's own. The build uses JOBS parallel jobs (else
# CMAKE_BUILD_PARALLEL_LEVEL, else every core). Without a display the plug-in
# runs on a virtual one (Xvfb) and pictures of every tab of the device's
# window, as the demo network holds it, are written to
# build/demo-shots/german-<program ID>-tabNN.png. Without a session bus the
# demo runs under one of its own and, with a display, waits until the plug-in
# ends (its window is closed, or it is let go with the command it prints).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
device=${1:-"Floor 1/48dsp_scc_4di_01"}
export KALVORINE_PLATFORM_ROOT=${KALVORINE_PLATFORM_ROOT:-"$here/build/demo-root"}
director="$here/build/dev/tools/director/lns-director"

# Set-up, build and demo network, once: the restart under a session bus below
# skips them.
if [ -z "${KAL_DEMO_PREPARED:-}" ]; then
  "$here/scripts/setup.sh"
  jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
  cmake -S "$here" -B "$here/build/dev" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build/dev" -j "$jobs" --target Kalvorine_RMU48DSP lns-director kal-screenshots
  if ! "$director" list 2>/dev/null; then
    "$director" demo
  fi
  export KAL_DEMO_PREPARED=1
fi

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # No session bus: run the demo inside one of its own, which ends with it.
  export KAL_DEMO_OWN_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

# Whether the plug-in holds its name on the session bus.
plugin_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:Kalvorine_RMU48DSP.LNSPlugInAPI 2>/dev/null \
    | grep -q 'boolean true'
}

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1400x900x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  echo "No display: the plug-in runs on the virtual display $display."
fi

"$director" configure Demo "$device"

if [ "$headless" -eq 1 ]; then
  # Nobody can look at a virtual display: write every tab of this model's
  # window as pictures, then let the plug-in go.
  shots="$here/build/demo-shots"
  "$here/build/dev/tools/screenshots/kal-screenshots" --out "$shots" --network Demo --device "$device" \
    --language german >/dev/null
  echo "Pictures of every tab of the window: $shots"
  "$director" call set Visible false >/dev/null 2>&1 || true
  # The plug-in ends once hidden and let go; give it time before the virtual
  # display goes.
  for _ in $(seq 50); do
    plugin_on_bus || break
    sleep 0.1
  done
elif [ -n "${KAL_DEMO_OWN_BUS:-}" ]; then
  # The plug-in is reachable only on this demo's bus: keep it until the
  # plug-in ends.
  echo "The plug-in's window is open. End it with its menu Datei > Beenden, or let it"
  echo "go from another shell (the plug-in runs on this demo's own session bus, for the"
  echo "demo's platform root):"
  printf "  DBUS_SESSION_BUS_ADDRESS='%s' KALVORINE_PLATFORM_ROOT=%q %q call set Visible false\n" \
    "$DBUS_SESSION_BUS_ADDRESS" "$KALVORINE_PLATFORM_ROOT" "$director"
  echo "The demo waits here until the plug-in ends."
  while plugin_on_bus; do sleep 0.5; done
  echo "The plug-in has ended."
else
  echo "The plug-in's window is open. End it with its menu Datei > Beenden, or let it"
  echo "go from here (the plug-in serves the demo's platform root):"
  printf "  KALVORINE_PLATFORM_ROOT=%q %q call set Visible false\n" "$KALVORINE_PLATFORM_ROOT" "$director"
fi
