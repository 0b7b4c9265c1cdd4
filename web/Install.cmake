# The native build installs the web page (built by scripts/web.sh with
# Emscripten) under share/verdigris/web when it is there at install time
# (VERDIGRIS_WEB_DIR).
install(DIRECTORY ${VERDIGRIS_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/verdigris/web OPTIONAL
        FILES_MATCHING PATTERN index.html PATTERN verdigris.js PATTERN verdigris.wasm PATTERN verdigris-wasm.js
        PATTERN offline.js PATTERN verdigris.webmanifest PATTERN verdigris.svg PATTERN CMakeFiles EXCLUDE)
