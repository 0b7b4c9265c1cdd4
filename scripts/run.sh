#!/usr/bin/env bash
# Sets up, builds and opens the Verdigris window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${VERDIGRIS_BUILD_DIR:-build}/verdigris"
