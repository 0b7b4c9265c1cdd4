#!/usr/bin/env bash
# Builds the web page with Emscripten into build-wasm/web/ (or
# $VERDIGRIS_WASM_BUILD_DIR/web) and serves that folder on
# http://127.0.0.1:8000/ (loopback only) until interrupted. With --build-only
# it builds and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake_options=()
# shellcheck source=scripts/wasm-configure.sh
source scripts/wasm-configure.sh
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target verdigris-web
[ "${1:-}" = "--build-only" ] && exit 0
echo "Serving the page on http://127.0.0.1:8000/ (Ctrl+C stops)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$build/web"
