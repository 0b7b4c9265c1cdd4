#!/usr/bin/env bash
# Builds the Debian package from build/ (or $VERDIGRIS_BUILD_DIR), unpacks it
# into a scratch root and runs the programs from there: the package must hold
# everything a desktop expects and work on its own declared dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_BUILD_DIR:-build}"
scripts/build.sh

fail() {
  echo "check-package: $*" >&2
  exit 1
}

rm -f "$build"/verdigris_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/verdigris_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "expected one verdigris_*.deb in $build, found: ${debs[*]}"
deb="$(realpath "${debs[0]}")"
echo "Package: $deb"

# Control fields: the Qt 6 runtime libraries as dependencies, and nothing
# that this machine's Debian cannot satisfy.
version="$(dpkg-deb -f "$deb" Version)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library"
done
apt-get -s -qq install "$deb" >"$build/apt-simulate.log" 2>&1 ||
  { cat "$build/apt-simulate.log" >&2; fail "the dependencies cannot be satisfied"; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"

expected=(
  usr/bin/verdigris
  usr/bin/verdigris-replay
  usr/share/applications/verdigris.desktop
  usr/share/icons/hicolor/scalable/apps/verdigris.svg
  usr/share/man/man1/verdigris.1.gz
  usr/share/man/man1/verdigris-replay.1.gz
)
for path in "${expected[@]}"; do
  [ -f "$scratch/$path" ] || fail "the package lacks /$path"
done
[ -x "$scratch/usr/bin/verdigris" ] && [ -x "$scratch/usr/bin/verdigris-replay" ] || fail "programs not executable"

entry="$scratch/usr/share/applications/verdigris.desktop"
validation="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop entry: $validation"
problems="$(grep -v ': hint: ' <<<"$validation" || true)"
[ -z "$problems" ] || fail "desktop entry: $problems"
for line in "Name=Verdigris" "Exec=verdigris" "Icon=verdigris" "Categories=Graphics;Education;"; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
grep -q '^Comment=.' "$entry" || fail "desktop entry lacks a comment"
xmllint --noout "$scratch/usr/share/icons/hicolor/scalable/apps/verdigris.svg" || fail "icon is not well-formed"

for page in verdigris verdigris-replay; do
  manual="$scratch/usr/share/man/man1/$page.1.gz"
  warnings="$(zcat "$manual" | groff -man -ww -z -Tutf8 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$manual" | grep -qF "Verdigris $version" || fail "$page.1 does not carry version $version"
done

# The installed programs, run from the scratch root.
reported="$("$scratch/usr/bin/verdigris-replay" --version)"
echo "Installed verdigris-replay --version: $reported"
[ "$reported" = "verdigris-replay $version" ] || fail "expected 'verdigris-replay $version'"
printf 'click Frac\nwait 500\nshot %s\n' "$scratch/frac.png" | "$scratch/usr/bin/verdigris-replay" >/dev/null
file "$scratch/frac.png" | grep -q 'PNG image data, 601 x 457' || fail "installed verdigris-replay made no picture"

! ldd "$scratch/usr/bin/verdigris" | grep -q 'not found' || fail "verdigris has unresolved libraries"
# The window program has no way to quit by itself: it must still be running
# when timeout stops it (status 124), not have failed at start-up.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$scratch/usr/bin/verdigris" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "installed verdigris ended with status $status at start-up"

echo "check-package: $(basename "$deb") is complete and runs from a scratch root"
