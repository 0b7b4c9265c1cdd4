#!/usr/bin/env bash
# Sets up, builds (the native programs, then verdigris-replay for WebAssembly
# and the web page, which the suite compares with the native tool and tries
# in headless Chromium, WebKit and Firefox) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/build-wasm.sh
scripts/web.sh --build-only
# What the browser tests run in the page (axe-core), as tests/web's lock file names it.
npm ci --prefix tests/web --no-audit --no-fund --silent
ctest --test-dir "${VERDIGRIS_BUILD_DIR:-build}" --output-on-failure --no-tests=error -j"$(nproc)"
