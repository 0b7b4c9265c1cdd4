#!/usr/bin/env bash
# Builds the Debian package as a packager would, in build-deb/ (or
# $VERDIGRIS_PACKAGE_BUILD_DIR): with Debian's hardening flags, the suite run
# on that build, then the package checked with lintian and hardening-check,
# its desktop entry and AppStream metadata validated, and the package
# installed, run, removed and purged in a scratch root (check-install.sh).
#
# VERDIGRIS_PACKAGE_MAINTAINER gives the Maintainer field ("Name <address>").
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_PACKAGE_BUILD_DIR:-build-deb}"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

maintainer="${VERDIGRIS_PACKAGE_MAINTAINER:-}"
[ -n "$maintainer" ] || fail "set VERDIGRIS_PACKAGE_MAINTAINER to the package's maintainer, 'Name <address>'"

VERDIGRIS_BUILD_DIR="$build" scripts/build.sh -DVERDIGRIS_HARDENING=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  "-DVERDIGRIS_PACKAGE_MAINTAINER=$maintainer"

# Every file is compiled with the hardening flags and still with the exact
# arithmetic, and the hardened build passes the whole suite.
python3 - "$build/compile_commands.json" <<'EOF' || fail "compile flags"
import json, shlex, sys
required = ["-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-ffp-contract=off"]
forbidden = ["-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-ffp-contract=fast"]
for entry in json.load(open(sys.argv[1])):
    words = shlex.split(entry["command"])
    missing = [flag for flag in required if flag not in words]
    present = [flag for flag in forbidden if flag in words]
    if missing or present:
        sys.exit(f"{entry['file']}: lacks {missing}, has {present}")
EOF
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" -E '^(wasm|web)\.'  # the WebAssembly replay and the page ran with the test command

rm -f "$build"/verdigris_*.deb
(cd "$build" && umask 022 && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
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
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "Maintainer is not '$maintainer'"
apt-get -s -qq install "$deb" >"$build/apt-simulate.log" 2>&1 ||
  { cat "$build/apt-simulate.log" >&2; fail "the dependencies cannot be satisfied"; }

# shellcheck source=scripts/package-checks.sh
source scripts/package-checks.sh
check_lintian "$deb"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"

check_hardening "$scratch"

expected=(
  usr/bin/verdigris
  usr/bin/verdigris-replay
  usr/share/applications/org.example.verdigris.desktop
  usr/share/metainfo/org.example.verdigris.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/org.example.verdigris.svg
  usr/share/man/man1/verdigris.1.gz
  usr/share/man/man1/verdigris-replay.1.gz
  usr/share/doc/verdigris/copyright
  usr/share/doc/verdigris/changelog.gz
)
for path in "${expected[@]}"; do
  [ -f "$scratch/$path" ] || fail "the package lacks /$path"
done
[ -x "$scratch/usr/bin/verdigris" ] && [ -x "$scratch/usr/bin/verdigris-replay" ] || fail "programs not executable"

entry="$scratch/usr/share/applications/org.example.verdigris.desktop"
validation="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop entry: $validation"
[ -z "$validation" ] || fail "desktop entry: $validation"
for line in "Name=Verdigris" "Exec=verdigris" "Icon=org.example.verdigris" "Categories=Graphics;"; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
grep -q '^Comment=.' "$entry" || fail "desktop entry lacks a comment"
xmllint --noout "$scratch/usr/share/icons/hicolor/scalable/apps/org.example.verdigris.svg" || fail "icon is not well-formed"

# AppStream: valid with no warning, naming the desktop entry, the screenshot
# and this version as its newest release.
metainfo="$scratch/usr/share/metainfo/org.example.verdigris.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "AppStream metadata: see above"
for query in 'string(/component/id)' 'string(/component/launchable[@type="desktop-id"])' \
  'string(/component/releases/release[1]/@version)' 'string(/component/project_license)' \
  'count(/component/screenshots/screenshot/image)' 'string(/component/content_rating/@type)'; do
  xmllint --xpath "$query" "$metainfo"
done >"$scratch/metainfo.txt"
[ "$(cat "$scratch/metainfo.txt")" = "$(printf '%s\n' org.example.verdigris org.example.verdigris.desktop \
  "$version" MIT 1 oars-1.1)" ] || fail "AppStream metadata: $(tr '\n' ' ' <"$scratch/metainfo.txt")"

# Copyright in Debian's machine-readable format with the licence's whole text;
# the changelog's newest entry is this version.
copyright="$scratch/usr/share/doc/verdigris/copyright"
head -n 1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
sed -n '/^License: Expat$/,$p' "$copyright" | sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' >"$scratch/licence"
tail -n +5 LICENSE | cmp -s - "$scratch/licence" || fail "copyright does not hold the licence text of LICENSE"
zcat "$scratch/usr/share/doc/verdigris/changelog.gz" | head -n 1 | grep -q "^verdigris ($version) " ||
  fail "the changelog's newest entry is not $version"

for page in verdigris verdigris-replay; do
  manual="$scratch/usr/share/man/man1/$page.1.gz"
  warnings="$(zcat "$manual" | groff -man -ww -z -Tutf8 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$manual" | grep -qF "Verdigris $version" || fail "$page.1 does not carry version $version"
done

scripts/check-install.sh "$deb"
echo "check-package: $(basename "$deb") passes lintian and hardening-check, installs, runs and purges cleanly"
