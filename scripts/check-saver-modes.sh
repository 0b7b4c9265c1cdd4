#!/usr/bin/env bash
# Checks a mix of modes for the screen saver: runs it in verdigris-replay for
# two hours of virtual time and passes when no error is reported and the
# pictures after one and after two hours differ. MODES is a --modes list
# (default: the saver's own default, from `verdigris --help`). Takes about
# two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_BUILD_DIR:-build}"
scripts/build.sh >/dev/null
modes="${1:-$("$build/verdigris" --help | sed -n 's/.*default modes: //p')}"

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
{
  IFS=, read -ra names <<<"$modes"
  for name in "${names[@]}"; do
    # A mode's name is its control's caption in lower case, words joined
    # by '-': flow-toggle is "Flow toggle".
    caption="${name//-/ }"
    echo "click ${caption^}"
  done
  echo "wait 3600000"
  echo "shot $folder/1h.ppm"
  echo "wait 3600000"
  echo "shot $folder/2h.ppm"
} >"$folder/mix.replay"

"$build/tools/replay/verdigris-replay" "$folder/mix.replay" >"$folder/out.txt"
errors="$(grep -c '^error: ' "$folder/out.txt" || true)"
if [ "$errors" -ne 0 ]; then
  echo "check-saver-modes: $modes: $errors errors, first: $(grep -m1 '^error: ' "$folder/out.txt")" >&2
  exit 1
fi
if cmp -s "$folder/1h.ppm" "$folder/2h.ppm"; then
  echo "check-saver-modes: $modes: the picture after two hours is the one after one hour" >&2
  exit 1
fi
echo "check-saver-modes: $modes: two hours without an error, and still changing"
