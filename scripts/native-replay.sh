# Sourced by the cross-build checks: `jobs` (the build's parallel jobs, at
# most 8 since the machine may be shared) and `native`, the native build
# folder, whose verdigris-replay is built here when it is missing: the
# reference the cross-built tool's output is compared with.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
native=${VERDIGRIS_BUILD_DIR:-build}
[ -x "$native/tools/replay/verdigris-replay" ] || {
  cmake -S . -B "$native" -DVERDIGRIS_WINDOW=OFF >/dev/null
  cmake --build "$native" -j"$jobs" --target verdigris-replay
}
