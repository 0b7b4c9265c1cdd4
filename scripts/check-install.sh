#!/usr/bin/env bash
# check-install.sh DEB: installs the package with apt into a scratch root, runs
# both programs from there, removes and purges it, and checks that no file of
# the package remains and nothing else was left changed.
#
# The scratch root is this system seen through an overlay: every write lands
# in a scratch folder and the system itself stays untouched, while the
# dependencies the build needed are already there. It runs in a private mount
# namespace, so its mounts go when this script ends. Needs root.
#
# The caches that the system's triggers make (icon-theme.cache,
# mimeinfo.cache, ...) are made afresh before the check starts, so that a
# stale or missing one on this machine is not taken for the package's change.
set -euo pipefail

# The scratch root sees this system as it is now: should dpkg run here
# meanwhile (another apt), what the check compares moves under it, so a
# failure says so.
dpkg_state() { stat -c '%s %Y' /var/log/dpkg.log /var/lib/dpkg/status 2>/dev/null || true; }
fail() {
  echo "check-install: $*" >&2
  [ -z "${dpkg_before:-}" ] || [ "$(dpkg_state)" = "$dpkg_before" ] ||
    echo "check-install: dpkg ran on this system during the check, so the above may come from that: run it again" >&2
  exit 1
}

[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: $0 DEB"
[ "$(id -u)" -eq 0 ] || fail "needs root (it mounts the scratch root)"
deb="$(realpath "$1")"

if [ -z "${VERDIGRIS_IN_SCRATCH_NAMESPACE:-}" ]; then
  VERDIGRIS_IN_SCRATCH_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$deb"
fi

# The overlay holds the root file system alone: apt's and dpkg's folders must
# be on it.
for folder in /usr /var /etc; do
  [ "$(stat -c %d "$folder")" = "$(stat -c %d /)" ] || fail "$folder is not on the root file system"
done

dpkg_before="$(dpkg_state)"
scratch="$(mktemp -d)"
xvfb=""
window=""
cleanup() {
  for process in $window $xvfb; do kill "$process" 2>/dev/null || true; done
  umount -R "$scratch/root" 2>/dev/null || true
  umount "$scratch/baseline" 2>/dev/null || true
  umount "$scratch/prepared" 2>/dev/null || true
  # Never into the scratch root while it is mounted: /dev and /sys are bound there.
  for mounted in root baseline prepared; do mountpoint -q "$scratch/$mounted" && return; done
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
root="$scratch/root"
baseline="$scratch/baseline"
upper="$scratch/upper"
mkdir "$root" "$baseline" "$scratch/prepared" "$upper" "$scratch/work"

# mount_root LOWER UPPER WORK: the scratch root, with the system's own
# /dev, /proc and /sys.
mount_root() {
  mount -t overlay overlay -o "lowerdir=$1,upperdir=$2,workdir=$3" "$root"
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
}

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    XDG_RUNTIME_DIR=/mnt/runtime DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"
}

package_files="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./||; /[^/]$/p')"
name="$(dpkg-deb -f "$deb" Package)"
version="$(dpkg-deb -f "$deb" Version)"

# The caches that dpkg's file triggers make for the folders the package fills
# (the icon theme's icon-theme.cache, the desktop entries' mimeinfo.cache, the
# manual index) are the system's, not the package's: the install and the
# purge make them again from what is there. So the check starts from a system
# whose caches are made afresh, first, in a layer of their own; compared with
# this machine's own caches instead, a stale or missing one would show as the
# package's change. Everything else is compared with that baseline, so a file
# the package leaves still shows, in those folders too. (That layer is a
# tmpfs: a lower layer inside another, as a folder of / would be, is refused.)
mount -t tmpfs tmpfs "$scratch/prepared"
prepared="$scratch/prepared/layer"
mkdir "$prepared" "$scratch/prepared/work"
mount_root / "$prepared" "$scratch/prepared/work"
interests=""
if [ -f "$root/var/lib/dpkg/triggers/File" ]; then
  interests="$(awk 'NR == FNR { files["/" $0]; next }
    { for (file in files) if (index(file, $1 "/") == 1) { print $1; next } }' \
    - "$root/var/lib/dpkg/triggers/File" <<<"$package_files" | LC_ALL=C sort -u)"
fi
while IFS= read -r interest; do
  [ -z "$interest" ] || in_root dpkg-trigger --no-await "$interest"
done <<<"$interests"
in_root dpkg --triggers-only -a >"$scratch/triggers.log" 2>&1 ||
  { cat "$scratch/triggers.log" >&2; fail "the system's triggers failed"; }
umount -R "$root"
mount -t overlay overlay -o "lowerdir=$prepared:/" "$baseline"

mount_root "$prepared:/" "$upper" "$scratch/work"
# /mnt holds the package, the programs' pictures and the session's runtime
# folder: a tmpfs, outside what the check below looks at.
mount -t tmpfs tmpfs "$root/mnt"
cp "$deb" "$root/mnt/"
mkdir -m 0700 "$root/mnt/runtime"

# Every change in the scratch root against the baseline, one a line: the path
# and "removed" (a whiteout over a file of the baseline), "made" (not in the
# baseline) or "changed". A folder or file copied up unchanged is no change.
changes() {
  (cd "$upper" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) | while IFS= read -r path; do
    if [ -c "$upper/$path" ] && [ "$(stat -c %t,%T "$upper/$path")" = "0,0" ]; then
      echo "$path removed"
    elif [ ! -e "$baseline/$path" ] && [ ! -L "$baseline/$path" ]; then
      echo "$path made"
    elif [ -d "$upper/$path" ] && [ ! -L "$upper/$path" ]; then
      [ -d "$baseline/$path" ] || echo "$path changed"
    elif ! cmp -s "$upper/$path" "$baseline/$path"; then
      echo "$path changed"
    fi
  done
}

echo "check-install: apt install $(basename "$deb") into a scratch root"
in_root apt-get install -y -q --no-install-recommends "/mnt/$(basename "$deb")" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt could not install the package"; }
[ "$(in_root dpkg-query -W -f '${Status} ${Version}' "$name")" = "install ok installed $version" ] ||
  fail "$name $version is not installed"
newly="$(grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$scratch/apt.log")"
[[ "$newly" == "0 upgraded, 1 newly installed"* ]] || fail "apt installed more than the package: $newly"
while IFS= read -r path; do
  [ -e "$root/$path" ] || [ -L "$root/$path" ] || fail "not installed: /$path"
done <<<"$package_files"
changes >"$scratch/installed"

# The programs, as a user would run them. They may write only the pictures
# asked for, into /mnt.
for program in verdigris verdigris-replay; do
  reported="$(in_root "$program" --version)"
  [ "$reported" = "$program $version" ] || fail "$program --version said '$reported'"
done
# The screen saver's link, where XScreenSaver looks for display modes, is the program.
reported="$(in_root /usr/libexec/xscreensaver/verdigris --version)"
[ "$reported" = "verdigris $version" ] || fail "the screen saver's link ran '$reported'"
printf 'click Frac\nwait 500\nshot /mnt/frac.png\n' | in_root verdigris-replay >/dev/null
file "$root/mnt/frac.png" | grep -q 'PNG image data, 601 x 457' || fail "installed verdigris-replay made no picture"

# The window, on a private X display: it must be shown, still run a second
# later and end only when stopped.
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null)
xvfb=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
in_root DISPLAY=":$display" verdigris >"$scratch/window.log" 2>&1 &
window=$!
DISPLAY=":$display" timeout 10 xdotool search --sync --onlyvisible --classname '^verdigris$' >/dev/null ||
  { cat "$scratch/window.log" >&2; fail "the installed verdigris showed no window"; }
sleep 1
kill -0 "$window" 2>/dev/null || { cat "$scratch/window.log" >&2; fail "the installed verdigris ended by itself"; }
kill -TERM "$window"
status=0
wait "$window" || status=$?
window=""
[ "$status" -eq 143 ] || { cat "$scratch/window.log" >&2; fail "installed verdigris ended with status $status"; }
kill "$xvfb"
xvfb=""

changes >"$scratch/ran"
written="$(comm -13 "$scratch/installed" "$scratch/ran")"
[ -z "$written" ] || fail "the programs wrote outside the pictures asked for: $written"

echo "check-install: apt remove and purge"
in_root apt-get remove -y -q "$name" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt remove failed"; }
in_root apt-get purge -y -q "$name" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt purge failed"; }
state="$(in_root dpkg-query -W -f '${db:Status-Abbrev}' "$name" 2>/dev/null || true)"
[[ -z "$state" || "$state" == [up]n* ]] || fail "$name is still known to dpkg as '$state'"
while IFS= read -r path; do
  [ ! -e "$root/$path" ] && [ ! -L "$root/$path" ] || fail "left behind: /$path"
done <<<"$package_files"

# What remains changed must be the package tools' own records and logs, and
# the manual index man-db keeps; anything else was left behind.
records='^(var/lib/dpkg|var/lib/apt|var/cache/apt|var/cache/debconf|var/cache/man|var/log)(/| )'
left="$(changes | grep -Ev "$records" || true)"
[ -z "$left" ] || fail "after purging, changed outside the package tools' records:"$'\n'"$left"
echo "check-install: installed, ran, removed and purged; nothing left behind"
