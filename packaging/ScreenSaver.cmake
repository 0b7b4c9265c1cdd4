# Verdigris as an XScreenSaver display mode: a link to the program where
# Debian's XScreenSaver looks for its modes, and the settings file that
# xscreensaver-settings reads to offer the modes and the walk length.
# XScreenSaver runs it as "verdigris --saver --root ..." (see verdigris.xml)
# with the window to draw in named by $XSCREENSAVER_WINDOW. Neither file
# lists it in XScreenSaver: only the "programs" setting does, which is
# XScreenSaver's system-wide file or the user's ~/.xscreensaver (README).
set(VERDIGRIS_SAVER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
    CACHE STRING "Where XScreenSaver finds its display modes, under the prefix")
set(VERDIGRIS_SAVER_CONFIG_DIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
    CACHE STRING "Where xscreensaver-settings finds the modes' settings, under the prefix")

# A relative link, so the installed tree works under any prefix and in the
# unpacked package alike.
file(RELATIVE_PATH saver_to_program /${VERDIGRIS_SAVER_DIR} /${CMAKE_INSTALL_BINDIR}/verdigris)
set(saver_link ${CMAKE_BINARY_DIR}/packaging/saver/verdigris)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/saver)
file(CREATE_LINK ${saver_to_program} ${saver_link} SYMBOLIC)
install(FILES ${saver_link} DESTINATION ${VERDIGRIS_SAVER_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/verdigris.xml DESTINATION ${VERDIGRIS_SAVER_CONFIG_DIR})
