#!/usr/bin/env bash
# Builds the web page with Emscripten into build-wasm/web/ (or
# $VERDIGRIS_WASM_BUILD_DIR/web) and serves that folder on
# http://127.0.0.1:PORT/ (loopback only; port 8000 unless --port N) until
# interrupted. With --build-only it builds and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/web.sh [--build-only] [--port N]"
port=8000
build_only=false
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=true ;;
    --port)
      [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
      port="$2"
      shift ;;
    --port=*) port="${1#--port=}" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "scripts/web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
cmake_options=()
# shellcheck source=scripts/wasm-configure.sh
source scripts/wasm-configure.sh
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target verdigris-web
$build_only && exit 0
echo "Serving the page on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/web"
