#!/usr/bin/env bash
# check_install_test.sh DEB: scripts/check-install.sh on machines made for it.
# Each machine is this system seen through an overlay with one thing changed;
# check-install.sh runs inside it and must pass or fail as the case says.
# Needs root, like check-install.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "check_install_test: $*" >&2
  exit 1
}

[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: $0 DEB"
[ "$(id -u)" -eq 0 ] || fail "needs root (it mounts the machines)"
deb="$(realpath "$1")"

if [ -z "${VERDIGRIS_IN_SCRATCH_NAMESPACE:-}" ]; then
  VERDIGRIS_IN_SCRATCH_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$deb"
fi

scratch="$(mktemp -d)"
machines=()
cleanup() {
  for machine in "${machines[@]}"; do umount -R "$machine/root" 2>/dev/null || true; done
  for machine in "${machines[@]}"; do mountpoint -q "$machine/root" && return; done
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

# The package as built, and the same package with a postinst that writes a
# file which nothing removes: once where no trigger looks, once in the icon
# theme, whose cache the hicolor trigger makes again after the purge.
leaving() {
  local path="$1" unpacked
  unpacked="$(mktemp -d "$scratch/package.XXXXXX")"
  dpkg-deb -R "$deb" "$unpacked"
  printf '#!/bin/sh\nset -e\nmkdir -p "%s"\ncp /usr/share/icons/hicolor/scalable/apps/org.example.verdigris.svg "%s"\n' \
    "$(dirname "$path")" "$path" >"$unpacked/DEBIAN/postinst"
  chmod 0755 "$unpacked/DEBIAN/postinst"
  dpkg-deb --root-owner-group -b "$unpacked" "$unpacked.deb" >/dev/null
  echo "$unpacked.deb"
}
leaves_state="$(leaving /var/lib/verdigris/state)"
leaves_icon="$(leaving /usr/share/icons/hicolor/48x48/apps/verdigris-leftover.svg)"

# What each machine has changed before the check: nothing, the icon cache
# removed, or the icon and desktop caches gone stale (an icon and a desktop
# entry added without running the programs that list them, as a package that
# adds an icon by update-alternatives leaves it).
as_is() { :; }
icon_cache_missing() { rm "$1/usr/share/icons/hicolor/icon-theme.cache"; }
caches_stale() {
  mkdir -p "$1/usr/share/icons/hicolor/48x48/apps"
  cp packaging/org.example.verdigris.svg "$1/usr/share/icons/hicolor/48x48/apps/example-stale.svg"
  printf '[Desktop Entry]\nType=Application\nName=Stale\nExec=true\nMimeType=text/x-example-stale;\n' \
    >"$1/usr/share/applications/example-stale.desktop"
}

# case NAME MACHINE PACKAGE EXPECTED: check-install.sh run on the machine;
# EXPECTED is "passes" or the text its failure must show.
check_case() {
  local name="$1" prepare="$2" package="$3" expected="$4" machine="$scratch/$1" status=0
  machines+=("$machine")
  mkdir -p "$machine"/{upper,work,root,tmp}
  mount -t overlay overlay -o "lowerdir=/,upperdir=$machine/upper,workdir=$machine/work" "$machine/root"
  mount --rbind /dev "$machine/root/dev"
  mount -t proc proc "$machine/root/proc"
  mount --rbind /sys "$machine/root/sys"
  # The check makes its own overlay in /tmp, which cannot be on an overlay.
  mount --bind "$machine/tmp" "$machine/root/tmp"
  "$prepare" "$machine/root"
  cp scripts/check-install.sh "$package" "$machine/root/tmp/"
  chroot "$machine/root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    /tmp/check-install.sh "/tmp/$(basename "$package")" >"$machine.log" 2>&1 || status=$?
  umount -R "$machine/root"
  if [ "$expected" = passes ]; then
    [ "$status" -eq 0 ] || { cat "$machine.log" >&2; fail "$name: check-install failed"; }
  else
    [ "$status" -ne 0 ] || { cat "$machine.log" >&2; fail "$name: check-install passed"; }
    grep -qF -- "$expected" "$machine.log" || { cat "$machine.log" >&2; fail "$name: no '$expected' in its report"; }
  fi
  echo "check_install_test: $name: $expected"
}

check_case icon_cache_missing icon_cache_missing "$deb" passes
check_case caches_stale caches_stale "$deb" passes
check_case leaves_state as_is "$leaves_state" "var/lib/verdigris/state made"
check_case leaves_icon_on_stale_caches caches_stale "$leaves_icon" \
  "usr/share/icons/hicolor/48x48/apps/verdigris-leftover.svg made"
