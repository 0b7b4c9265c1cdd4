#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or
# $VERDIGRIS_FUZZ_BUILD_DIR) and runs each for a short while, SECONDS
# (default 15), from seeds; any crash or mismatch stops with the fuzzer's
# report and the input that caused it saved in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
build="${VERDIGRIS_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVERDIGRIS_FUZZ=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target strtoint_fuzzer script_fuzzer

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/strtoint" "$corpus/script"
seed=0
for text in 50 " 12" 08 -2147483648 2147483647 '$7FFFFFFF' 0x80000000 X00000000fF abc "1 "; do
  printf '%s' "$text" >"$corpus/strtoint/seed-$((seed += 1))"
done
cp tests/replay/*.replay "$corpus/script/"

"$build/fuzz/strtoint_fuzzer" -max_total_time="$seconds" -max_len=64 -artifact_prefix="$build/" "$corpus/strtoint"
"$build/fuzz/script_fuzzer" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$build/" "$corpus/script"
