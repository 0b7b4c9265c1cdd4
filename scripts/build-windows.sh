#!/usr/bin/env bash
# Cross-builds the Windows programs (verdigris.exe, the window;
# verdigris-replay.exe; verdigris.scr, the screen saver), their installer and
# zip, and the core's, the replay tool's, the Windows host's and the saver's
# tests, for Windows x86-64 with Debian's MinGW-w64, into build-windows/
# (or $VERDIGRIS_WINDOWS_BUILD_DIR), and prepares the Wine prefix the tests
# run in (build-windows/wine).
#
#   scripts/build-windows.sh
#
# Installs what it needs with apt-get, through sudo when not run as root:
# the MinGW-w64 compiler, Wine, MinGW's zlib, GoogleTest's source, NSIS (the
# installer) and Xvfb with xdotool (the tests of the saver and the installer).
# libspng has no MinGW package: Debian's source of it is downloaded once into
# the build folder and checked against the SHA-256 below before use.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VERDIGRIS_WINDOWS_BUILD_DIR:-build-windows}
# Debian 12's libspng (0.7.3-3): its upstream tarball, as its .dsc lists it.
spng_version=0.7.3
spng_tarball=libspng_$spng_version.orig.tar.gz
spng_sha256=a50cadbe808ffda1a7fab17d145f52a23b163f34b3eb3696c7ecb5a52340fc1d
spng_url=http://deb.debian.org/debian/pool/main/libs/libspng/$spng_tarball

# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh
install_missing build-windows g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 nsis googletest cmake make curl \
  python3 xvfb xdotool

mkdir -p "$build"
spng_source=$PWD/$build/libspng-$spng_version
if [ ! -f "$spng_source/spng/spng.c" ]; then
  if [ ! -f "$build/$spng_tarball" ]; then
    echo "build-windows: downloading $spng_url"
    curl -sSfL --retry 3 -o "$build/$spng_tarball.part" "$spng_url"
    mv "$build/$spng_tarball.part" "$build/$spng_tarball"
  fi
  if ! echo "$spng_sha256  $build/$spng_tarball" | sha256sum --check --status; then
    echo "build-windows: $build/$spng_tarball is not Debian's libspng $spng_version:" \
      "its SHA-256 is $(sha256sum <"$build/$spng_tarball" | cut -d' ' -f1), not $spng_sha256" >&2
    rm -f "$build/$spng_tarball"
    exit 1
  fi
  tar -xzf "$build/$spng_tarball" -C "$build"
fi

# Wine's first start makes the prefix: without a display, without the
# offers to install Mono and Gecko, and given at most five minutes.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "build-windows: making the Wine prefix $WINEPREFIX"
  start=$SECONDS
  DISPLAY="" WAYLAND_DISPLAY="" timeout 300 wineboot --init >/dev/null 2>&1 || {
    echo "build-windows: Wine's first start failed or took over five minutes" >&2
    exit 1
  }
  timeout 60 wineserver -w
  echo "build-windows: Wine prefix made in $((SECONDS - start)) s"
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8  # the machine may be shared
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DVERDIGRIS_WINDOW=OFF \
  -DVERDIGRIS_WERROR=ON -DVERDIGRIS_SPNG_SOURCE="$spng_source" -DVERDIGRIS_WINEPREFIX="$WINEPREFIX" >/dev/null
start=$SECONDS
cmake --build "$build" -j"$jobs"
echo "build-windows: built $build/verdigris.exe, verdigris-replay.exe, verdigris.scr and the installer in $((SECONDS - start)) s"
