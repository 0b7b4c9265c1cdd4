#!/usr/bin/env bash
# Makes the README's screenshot, docs/screenshot.png: opens the window on a
# private Xvfb display, clicks "Frac", lets the figure grow for a while and
# captures the window. Run it again whenever the window's look changes.
# Builds into build/ (or $VERDIGRIS_BUILD_DIR) first; SECONDS_TO_GROW sets
# how long the figure grows (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_BUILD_DIR:-build}"
grow="${SECONDS_TO_GROW:-15}"
output=docs/screenshot.png
scripts/build.sh >/dev/null

name=screenshot
# shellcheck source=scripts/private-display.sh
source scripts/private-display.sh 1024x768

"$build/verdigris" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
sleep 1

# "Frac" is at 320, 488 (75 x 25) in the window's client area.
xdotool mousemove --window "$window" 357 500 click 1
sleep "$grow"
# Move the pointer off the window, so no button shows its hover look.
xdotool mousemove 1000 750
sleep 0.5

mkdir -p docs
import -window "$window" "png:$output.new"
mv "$output.new" "$output"
echo "screenshot: wrote $output ($(identify -format '%wx%h' "$output"))"
