#!/usr/bin/env bash
# Renders the application icon (packaging/org.example.verdigris.svg) into the
# PNG sizes the window program carries as its window icon
# (window/icons/verdigris-SIZE.png). Run it again after changing the icon.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || {
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends librsvg2-bin
}
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/org.example.verdigris.svg -o "window/icons/verdigris-$size.png"
done
