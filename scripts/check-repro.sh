#!/usr/bin/env bash
# Builds the Debian package twice from this tree, as two rebuilders would: in
# two separate build folders (one inside the tree, one outside it), one after
# the other, under other time zones and locales, and checks that the two .deb
# files are the same bytes. Also checks what makes that so: every member's
# time is the changelog's date, every member is root's, the files are in name
# order, and no build path is left in any file.
#
# Both are made under umask 022, as dpkg-buildpackage makes packages: CPack
# writes the umask into the .deb's outer (ar) headers.
set -euo pipefail
cd "$(dirname "$0")/.."
inside="${VERDIGRIS_REPRO_BUILD_DIR:-build-repro}"

fail() {
  echo "check-repro: $*" >&2
  exit 1
}

# The changelog's date, not the builder's, is what is tested.
unset SOURCE_DATE_EPOCH
umask 022
outside="$(mktemp -d /tmp/verdigris-repro.XXXXXX)"
trap 'rm -rf "$outside"' EXIT
rm -rf "$inside"

# build FOLDER TZ LOCALE: the package, without the suite (check-package.sh
# runs it), its .deb path printed.
build() {
  local folder="$1"
  mkdir -p "$folder"
  TZ="$2" LC_ALL="$3" cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDIGRIS_HARDENING=ON \
    -DBUILD_TESTING=OFF >"$folder/configure.log" 2>&1 || { cat "$folder/configure.log" >&2; fail "configure failed"; }
  TZ="$2" LC_ALL="$3" cmake --build "$folder" -j"$(nproc)" >"$folder/build.log" 2>&1 ||
    { cat "$folder/build.log" >&2; fail "build failed in $folder"; }
  (cd "$folder" && TZ="$2" LC_ALL="$3" cpack -G DEB >cpack.log 2>&1) || { cat "$folder/cpack.log" >&2; fail "cpack failed"; }
  local debs=("$folder"/verdigris_*.deb)
  [ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "expected one verdigris_*.deb in $folder"
  echo "${debs[0]}"
}
first="$(build "$inside" UTC C)"
second="$(build "$outside/build" Pacific/Kiritimati C.UTF-8)"
echo "check-repro: built $first and $second"

# Where they differ, say where: diffoscope when installed, else the member
# listings and the unpacked files that differ.
if ! cmp -s "$first" "$second"; then
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$first" "$second" >&2 || true
  else
    diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 || true
    mkdir "$outside/one" "$outside/two"
    dpkg-deb -R "$first" "$outside/one"
    dpkg-deb -R "$second" "$outside/two"
    diff -r "$outside/one" "$outside/two" >&2 || true
  fi
  fail "two builds of the same tree made different packages"
fi

# Why they agree: every member's time is the changelog's date and its owner
# root, the files are in name order, and no path of either build is inside.
epoch="$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)"
date="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"
ar_date="$(date -u -d "@$epoch" '+%b %e %H:%M %Y' | tr -s ' ')"
TZ=UTC ar tv "$first" | awk -v date="$ar_date" '
  $2 != "0/0" { print "the .deb: " $NF " is owned by " $2 ", not root"; bad = 1 }
  $4 " " $5 " " $6 " " $7 != date { print "the .deb: " $NF " has time " $4 " " $5 " " $6 " " $7; bad = 1 }
  END { exit bad }' >&2 || fail "the .deb's members, see above"
for part in ctrl-tarfile fsys-tarfile; do
  dpkg-deb --"$part" "$first" | TZ=UTC tar -tv --full-time --numeric-owner >"$outside/$part.list"
  awk -v date="$date" -v part="$part" '
    $2 != "0/0" { print part ": " $6 " is owned by " $2 ", not root"; bad = 1 }
    $4 " " $5 != date { print part ": " $6 " has time " $4 " " $5 ", not the changelog date " date; bad = 1 }
    END { exit bad }' "$outside/$part.list" >&2 || fail "$part: see above"
done
# The files in name order, not the file system's; the control members come in
# CPack's own fixed order (md5sums, control).
awk '{ print $6 }' "$outside/fsys-tarfile.list" | LC_ALL=C sort -c || fail "the package's files are not sorted"
mkdir "$outside/unpacked"
dpkg-deb -R "$first" "$outside/unpacked"
for path in "$PWD" "$(realpath "$inside")" "$outside"; do
  ! grep -rlF "$path" "$outside/unpacked" || fail "a build path, $path, is in the files above"
  while IFS= read -r -d '' packed; do
    ! zcat "$packed" | grep -qF "$path" || fail "a build path, $path, is in $packed"
  done < <(find "$outside/unpacked" -name '*.gz' -print0)
done
echo "check-repro: $(basename "$first") is the same bytes from both builds"
