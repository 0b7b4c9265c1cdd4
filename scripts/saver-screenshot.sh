#!/usr/bin/env bash
# Makes the README's picture of the screen saver, docs/saver.png: runs
# `verdigris --saver --root` with its default modes on a private 1920 x 1080
# Xvfb display, lets it run for a while and captures the whole screen.
# Builds into build/ (or $VERDIGRIS_BUILD_DIR) first; SECONDS_TO_RUN sets
# how long it runs before the capture (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_BUILD_DIR:-build}"
run="${SECONDS_TO_RUN:-20}"
output=docs/saver.png
scripts/build.sh >/dev/null

name=saver-screenshot
# shellcheck source=scripts/private-display.sh
source scripts/private-display.sh 1920x1080

env -u XSCREENSAVER_WINDOW QT_QPA_PLATFORM=xcb "$build/verdigris" --saver --root >/dev/null 2>&1 &
pids+=($!)
sleep "$run"
kill -0 "${pids[1]}" 2>/dev/null || { echo "saver-screenshot: verdigris ended early" >&2; exit 1; }

mkdir -p docs
import -window root "png:$output.new"
mv "$output.new" "$output"
echo "saver-screenshot: wrote $output ($(identify -format '%wx%h' "$output"))"
