# Sourced by the WebAssembly build scripts: configures build-wasm/ (or
# $VERDIGRIS_WASM_BUILD_DIR, kept in `build`) with Emscripten, passing the
# script's CMake options in `cmake_options`.
build="${VERDIGRIS_WASM_BUILD_DIR:-build-wasm}"
# Emscripten's JavaScript optimizer needs Debian's node modules, which a
# node from elsewhere does not look for.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${cmake_options[@]}" >/dev/null
