#!/usr/bin/env bash
# The whole program for arm64: the window built against a root of Debian 12's
# arm64 packages, its .deb labelled arm64 and checked with lintian and
# hardening-check, and the window started under qemu-aarch64 on private Xvfb
# servers, showing after the same clicks the same pixels as this machine's.
#
#   scripts/check-arch-window.sh arm64
#
# The arm64 packages (Qt 6 and what it needs) are not installed beside this
# machine's own: with multiarch apt would replace packages of the machine.
# They come from Debian's archive through debootstrap's first stage, which
# checks the Release file's signature with debian-archive-keyring and every
# package against it, and are unpacked into build-arm64-root/ (nothing runs,
# nothing outside it is touched). Made once; delete the folder to make it
# again. The cross build goes to build-arm64-window/, the native build is
# ${VERDIGRIS_BUILD_DIR:-build} (built here when missing). Needs root (or
# sudo) for apt-get and debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: scripts/check-arch-window.sh arm64}
case "$arch" in
  arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
  *) echo "check-arch-window: only arm64 is checked with its window" >&2; exit 2 ;;
esac
root=$PWD/build-$arch-root
cross=build-$arch-window
suite=bookworm
mirror=http://deb.debian.org/debian
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

fail() {
  echo "check-arch-window: $*" >&2
  exit 1
}

# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh
install_missing check-arch-window "g++-$triplet" qemu-user debootstrap debian-archive-keyring gpgv qt6-base-dev dpkg-dev lintian \
  devscripts xvfb xdotool imagemagick fonts-dejavu-core python3

# The target's root: Qt and every library the programs and tests link, with
# the headers, SIMDe's, GoogleTest's and the fonts the window draws with.
packages=qt6-base-dev,qt6-base-private-dev,libwayland-dev,libgl-dev,libxcb1-dev,libxcb-render0-dev,libspng-dev,zlib1g-dev,libgtest-dev,libsimde-dev
packages+=,libstdc++-12-dev,libc6-dev,fonts-dejavu-core
if [ ! -f "$root/.unpacked" ] || [ "$(cat "$root/.unpacked")" != "$packages" ]; then
  start=$SECONDS
  $sudo rm -rf "$root"
  mkdir -p "$cross"
  # The first stage only: it downloads, checks and unpacks the essential
  # packages and downloads the others, running no maintainer script.
  $sudo debootstrap --foreign --arch="$arch" --variant=minbase --force-check-gpg --keyring="$keyring" \
    --include="$packages" "$suite" "$root" "$mirror" >"$cross/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cross/debootstrap.log" >&2; fail "debootstrap failed (whole log: $cross/debootstrap.log)"; }
  # Every downloaded package unpacked, through the root's own /lib -> usr/lib
  # links; their symbols and shlibs files gathered in the root's DEBIAN
  # folder, where dpkg-shlibdeps looks for those of a library it finds there.
  $sudo mkdir -p "$root/DEBIAN"
  for deb in "$root"/var/cache/apt/archives/*.deb; do
    dpkg-deb --fsys-tarfile "$deb" | $sudo tar -x --keep-directory-symlink -C "$root"
    control=$(mktemp -d)
    dpkg-deb -e "$deb" "$control"
    for kind in symbols shlibs; do
      [ ! -f "$control/$kind" ] || $sudo tee -a "$root/DEBIAN/$kind" <"$control/$kind" >/dev/null
    done
    rm -rf "$control"
  done
  # Links to absolute paths would lead out of the root, to this machine's
  # files: each is made relative, within the root.
  $sudo python3 - "$root" <<'EOF'
import os, sys
root = sys.argv[1]
for folder, folders, files in os.walk(root):
    for name in folders + files:
        path = os.path.join(folder, name)
        target = os.readlink(path) if os.path.islink(path) else ""
        if target.startswith("/") and path != os.path.join(root, "proc"):
            os.unlink(path)
            os.symlink(os.path.relpath(root + target, folder), path)
EOF
  # What fontconfig-config's configuration makes with its default answers
  # (slight hinting, no bitmap fonts): the window's text is then drawn as on
  # this machine.
  for conf in 10-hinting-slight.conf 70-no-bitmaps.conf; do
    $sudo ln -sfn "../../../usr/share/fontconfig/conf.avail/$conf" "$root/etc/fonts/conf.d/$conf"
  done
  echo "$packages" | $sudo tee "$root/.unpacked" >/dev/null
  echo "check-arch-window: $arch root made in $((SECONDS - start)) s"
fi

# The build machine's moc, rcc and uic serve the target's Qt: the same version.
target_qt=$(dpkg-deb -f "$root"/var/cache/apt/archives/qt6-base-dev_*_"$arch".deb Version)
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
[ "$target_qt" = "$host_qt" ] || fail "Qt $target_qt in the $arch root, $host_qt on this machine: they must be the same"

# shellcheck source=scripts/native-replay.sh
source scripts/native-replay.sh
[ -x "$native/verdigris" ] || cmake --build "$native" -j"$jobs" --target verdigris

# The package's build: hardened, for the target (dpkg-buildflags and
# dpkg-shlibdeps read DEB_HOST_ARCH).
export DEB_HOST_ARCH=$arch
start=$SECONDS
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$arch.cmake" -DVERDIGRIS_TARGET_ROOT="$root" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDIGRIS_WERROR=ON -DVERDIGRIS_HARDENING=ON \
  "-DVERDIGRIS_PACKAGE_MAINTAINER=${VERDIGRIS_PACKAGE_MAINTAINER:-Verdigris CI <ci@verdigris.example.org>}" >/dev/null
cmake --build "$cross" -j"$jobs"
echo "check-arch-window: $arch window built in $((SECONDS - start)) s"

# The Qt suites (the window on Qt's offscreen platform) under the emulator,
# by test number: the core and replay suites are scripts/check-arch.sh's.
qt_tests=$(ctest --test-dir "$cross" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
print(",".join(str(number) for number, test in enumerate(tests, 1)
               if any(word.endswith(("/verdigris_qt_tests", "/verdigris_hidpi_tests")) for word in test["command"])))')
[ -n "$qt_tests" ] || fail "no Qt tests in $cross"
start=$SECONDS
QT_PLUGIN_PATH=/usr/lib/$triplet/qt6/plugins \
  ctest --test-dir "$cross" --output-on-failure --no-tests=error -j"$jobs" -I "0,0,0,$qt_tests" --timeout 900
echo "check-arch-window: $arch Qt suite under $qemu in $((SECONDS - start)) s"

# The package: labelled arm64, its dependencies the arm64 libraries', clean
# for lintian and hardening-check.
rm -f "$cross"/verdigris_*.deb
(cd "$cross" && umask 022 && cpack -G DEB >cpack.log 2>&1) || { cat "$cross/cpack.log" >&2; fail "cpack failed"; }
debs=("$cross"/verdigris_*_"$arch".deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "expected one verdigris_*_$arch.deb in $cross"
deb=$(realpath "${debs[0]}")
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libwayland-client0 libspng0 libxcb1 libc6 libstdc++6; do
  tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$library" || fail "Depends lacks $library"
done
# shellcheck source=scripts/package-checks.sh
source scripts/package-checks.sh
check_lintian "$deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
check_hardening "$scratch"
for program in verdigris verdigris-replay; do
  file "$scratch/usr/bin/$program" | grep -q 'ARM aarch64' || fail "/usr/bin/$program is not an arm64 program"
done
echo "check-arch-window: $(basename "$deb") is labelled $arch and passes lintian and hardening-check"

# The packaged window under the emulator against this machine's, after the
# same clicks. Qt asks whether its plugins' folder exists with faccessat2,
# which qemu-user passes to this machine unredirected by its prefix, so the
# folder is named to it.
start=$SECONDS
for case in unpainted frac_walk0 frac_walk0_stopped line_walk0 line_walk0_saved; do
  tests/e2e/window_vs_window.py "$case" "$native/verdigris" "$native/tools/replay/verdigris-replay" -- \
    env QT_PLUGIN_PATH="/usr/lib/$triplet/qt6/plugins" "$qemu" -L "$root" "$scratch/usr/bin/verdigris"
done
echo "check-arch-window: $arch window compared in $((SECONDS - start)) s; $arch window passed"
