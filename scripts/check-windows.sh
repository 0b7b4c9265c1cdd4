#!/usr/bin/env bash
# Cross-builds verdigris.exe, verdigris-replay.exe, verdigris.scr, the
# installer and the tests for Windows (scripts/build-windows.sh), runs the
# core, replay, Windows host and saver suites under Wine (the installer's
# silent install and uninstall among them), compares the tool's output with
# the native build's, byte for byte, on every script in tests/replay and
# random ones, measures the 10 ms timer's tick rate (at least 99 a second)
# and tries the window and the screen saver on a private Xvfb against the
# replay's shots (tests/win32).
#
#   scripts/check-windows.sh
#
# The native build is ${VERDIGRIS_BUILD_DIR:-build} (its tool built here when
# missing); the cross build goes to build-windows. VERDIGRIS_WINDOWS_RANDOM
# sets the number of random scripts (default 200). Wine runs the programs at
# the machine's own speed, so the whole of both suites runs, the heading
# sweeps and the soak included.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh
cross=${VERDIGRIS_WINDOWS_BUILD_DIR:-build-windows}

# shellcheck source=scripts/native-replay.sh
source scripts/native-replay.sh

# One Wine server for all the runs below, ended with them: each program then
# starts in a fraction of a second.
export WINEPREFIX=$PWD/$cross/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own services start with its first program and live as long as the
# server: started here, away from ctest's pipes, which they would otherwise
# hold open, keeping ctest waiting on the first test until its time-out.
timeout 120 wine wineboot </dev/null >/dev/null 2>&1

start=$SECONDS
ctest --test-dir "$cross" --output-on-failure --no-tests=error -j"$jobs" --timeout 900
echo "check-windows: suites under Wine in $((SECONDS - start)) s"

start=$SECONDS
tests/replay/compare_builds.py "$native/tools/replay/verdigris-replay" "$cross/verdigris-replay.exe" \
  --random "${VERDIGRIS_WINDOWS_RANDOM:-200}" --other-emulator wine
echo "check-windows: output compared in $((SECONDS - start)) s"

# The tick source's 10 ms timer over five seconds.
rate=$(timeout 60 wine "$cross/verdigris-win32-probe.exe" ticks 5 </dev/null)
echo "check-windows: 10 ms timer: $rate"
awk '{ exit !($NF >= 99) }' <<<"$rate" || {
  echo "check-windows: the 10 ms timer ticks fewer than 99 times a second" >&2
  exit 1
}

# A test under Wine on an X server and a Wine server of its own; status 77
# (a tool missing) skips it.
under_wine() {
  local what=$1 status=0 start=$SECONDS
  shift
  "$@" || status=$?
  if [ "$status" -eq 77 ]; then
    echo "check-windows: $what under Wine was skipped (Xvfb, xdotool or ImageMagick missing)"
  elif [ "$status" -ne 0 ]; then
    exit "$status"
  else
    echo "check-windows: $what under Wine in $((SECONDS - start)) s"
  fi
}

# The window.
wineserver -k 2>/dev/null || true
timeout 60 wineserver -w || true
under_wine "the window" tests/win32/window_under_wine.py "$cross/verdigris.exe" \
  "$cross/verdigris-win32-probe.exe" "$native/tools/replay/verdigris-replay"

# The screen saver: full screen, what ends it, and the preview in a window
# of another process.
under_wine "the screen saver" tests/win32/saver_under_wine.py "$WINEPREFIX" "$cross/verdigris.scr" \
  "$cross/verdigris-preview-parent.exe" "$native/tools/replay/verdigris-replay"
echo "check-windows: Windows passed"
