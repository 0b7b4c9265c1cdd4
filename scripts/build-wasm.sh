#!/usr/bin/env bash
# Builds verdigris-replay for WebAssembly with Emscripten into build-wasm/
# (or $VERDIGRIS_WASM_BUILD_DIR): build-wasm/tools/replay/verdigris-replay.js,
# run as `node build-wasm/tools/replay/verdigris-replay.js SCRIPT`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake_options=("$@")
# shellcheck source=scripts/wasm-configure.sh
source scripts/wasm-configure.sh
cmake --build "$build" -j"$(nproc)" --target verdigris-replay
