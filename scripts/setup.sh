#!/usr/bin/env bash
# Installs what building and testing Verdigris needs on Debian 12, only what
# is missing, through sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config libspng-dev
  qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libxcb-render0-dev libwayland-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils x11-xserver-utils tigervnc-standalone-server imagemagick fonts-dejavu-core
  dpkg-dev file desktop-file-utils libxml2-utils groff-base
  xscreensaver
  sway swayidle grim wtype qt6-wayland weston
  lintian devscripts appstream
  clang-format clang-tidy
  emscripten nodejs python3
  chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The browser tests' npm packages (tests/web): Debian's nodejs comes without
# npm, which is its own package there; a Node.js from elsewhere may bring it.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
