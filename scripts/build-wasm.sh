#!/usr/bin/env bash
# Builds verdigris-replay for WebAssembly with Emscripten into build-wasm/
# (or $VERDIGRIS_WASM_BUILD_DIR): build-wasm/tools/replay/verdigris-replay.js,
# run as `node build-wasm/tools/replay/verdigris-replay.js SCRIPT`.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VERDIGRIS_WASM_BUILD_DIR:-build-wasm}"
# Emscripten's JavaScript optimizer needs Debian's node modules, which a
# node from elsewhere does not look for.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" --target verdigris-replay
