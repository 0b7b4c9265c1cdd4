#!/usr/bin/env bash
# Cross-builds the core, verdigris-replay and their tests for one of Debian's
# architectures, runs their suites under qemu-user, and compares the tool's
# output with the native build's, byte for byte, on every script in
# tests/replay and random ones.
#
#   scripts/check-arch.sh ARCH      ARCH: arm64, armhf, ppc64el, s390x or i386
#
# Installs what it needs (the cross compiler, qemu-user, the libraries for
# ARCH) with apt-get, through sudo when not run as root. The native build is
# ${VERDIGRIS_BUILD_DIR:-build} (built here when missing); the cross build
# goes to build-ARCH. VERDIGRIS_ARCH_RANDOM sets the number of random scripts
# (default 100). Under emulation the long sweeps of the heading tests and the
# ten-minute soak run for minutes each: they run natively only (ctest -E).
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: scripts/check-arch.sh arm64|armhf|ppc64el|s390x|i386}
case "$arch" in
  arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
  ppc64el) triplet=powerpc64le-linux-gnu qemu=qemu-ppc64le ;;
  s390x) triplet=s390x-linux-gnu qemu=qemu-s390x ;;
  i386) triplet=i686-linux-gnu qemu=qemu-i386 multiarch=i386-linux-gnu ;;
  *) echo "check-arch: unknown architecture $arch" >&2; exit 2 ;;
esac
multiarch=${multiarch:-$triplet}  # the library folders' name

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The compiler, the emulator and SIMDe's headers are the build machine's
# packages.
missing=()
for package in "g++-$triplet" qemu-user libsimde-dev python3; do installed "$package" || missing+=("$package"); done
libraries=("libgtest-dev:$arch" "libspng-dev:$arch")
for package in "${libraries[@]}"; do installed "$package" || missing+=("$package"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "check-arch: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "g++-$triplet" qemu-user libsimde-dev python3
fi

# The target's libraries beside the build machine's (multiarch), or, where
# apt cannot install them so (a C library of the target a version behind the
# build machine's, as when the security archive has no build for it), their
# packages unpacked into a folder of the build's own.
cross=build-$arch
sysroot=()
if ! installed "libgtest-dev:$arch" || ! installed "libspng-dev:$arch"; then
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${libraries[@]}"; then
    echo "check-arch: the $arch libraries do not install beside this machine's; unpacking them into $cross-sysroot"
    rm -rf "$cross-sysroot" && mkdir -p "$cross-sysroot/debs"
    (cd "$cross-sysroot/debs" &&
      apt-get download -qq "libgtest-dev:$arch" "libspng-dev:$arch" "libspng0:$arch" "zlib1g:$arch" "zlib1g-dev:$arch")
    for deb in "$cross-sysroot"/debs/*.deb; do dpkg-deb -x "$deb" "$cross-sysroot"; done
    sysroot=(-DVERDIGRIS_SYSROOT="$PWD/$cross-sysroot")
  fi
fi

# shellcheck source=scripts/native-replay.sh
source scripts/native-replay.sh

cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$arch.cmake" -DVERDIGRIS_WINDOW=OFF \
  -DVERDIGRIS_WERROR=ON "${sysroot[@]}" >/dev/null
start=$SECONDS
cmake --build "$cross" -j"$jobs"
echo "check-arch: $arch built in $((SECONDS - start)) s"

# The suites under the emulator (CMake runs each test through it).
long='HeadingMove\.|HeadingTurn\.|Soak\.'
start=$SECONDS
ctest --test-dir "$cross" --output-on-failure --no-tests=error -j"$jobs" -E "$long" --timeout 900
echo "check-arch: $arch suites under $qemu in $((SECONDS - start)) s"
start=$SECONDS

# As the toolchain file runs the target's programs.
libraries=/usr/$triplet/lib
[ ${#sysroot[@]} -eq 0 ] || libraries+=":$PWD/$cross-sysroot/usr/lib/$multiarch:$PWD/$cross-sysroot/lib/$multiarch"
emulator="$qemu -L /usr/$triplet -E LD_LIBRARY_PATH=$libraries"
tests/replay/compare_builds.py "$native/tools/replay/verdigris-replay" "$cross/tools/replay/verdigris-replay" \
  --random "${VERDIGRIS_ARCH_RANDOM:-100}" --other-emulator "$emulator"
echo "check-arch: $arch output compared in $((SECONDS - start)) s; $arch passed"
