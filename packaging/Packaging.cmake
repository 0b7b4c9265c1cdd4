# Installs Verdigris like any desktop program (executables, manuals, desktop
# entry, AppStream metadata, icon, copyright and changelog) and packs the same
# files as a Debian package with CPack. Included from the top-level list after
# every executable target exists.
include(GNUInstallDirs)

set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(packaging_build_dir ${CMAKE_BINARY_DIR}/packaging)
set(app_id ${VERDIGRIS_APP_ID})
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/verdigris)

set(programs verdigris)
if(TARGET verdigris-replay)
  list(APPEND programs verdigris-replay)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One manual per program, with the version filled in and compressed the way
# Debian ships manuals (-n keeps the name and time out, so builds repeat).
find_program(VERDIGRIS_GZIP gzip REQUIRED)
set(manuals)
foreach(program IN LISTS programs)
  set(page ${packaging_build_dir}/${program}.1)
  configure_file(${packaging_dir}/${program}.1 ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${VERDIGRIS_GZIP} -n -9 -f -k ${page}
                     DEPENDS ${page}
                     COMMENT "Compressing the ${program}(1) manual"
                     VERBATIM)
  list(APPEND manuals ${page}.gz)
endforeach()
add_custom_target(verdigris_manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${packaging_dir}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/${app_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
include(${packaging_dir}/ScreenSaver.cmake)

# The copyright file in Debian's machine-readable format, made from LICENSE:
# its notice line gives the Copyright field and the text after it the licence
# (MIT, which Debian calls Expat), one space in, blank lines as " .".
set(license_file ${CMAKE_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license_file})
file(READ ${license_file} license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence text")
endif()
set(copyright_notice ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
configure_file(${packaging_dir}/copyright.in ${packaging_build_dir}/copyright @ONLY)

# The changelog, compressed as Debian ships it; its newest entry must be this
# version, or the package would describe another release.
set(changelog ${packaging_build_dir}/changelog)
configure_file(${packaging_dir}/changelog ${changelog} COPYONLY)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^verdigris \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: ${changelog_head}")
endif()
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND ${VERDIGRIS_GZIP} -n -9 -f -k ${changelog}
                   DEPENDS ${changelog}
                   COMMENT "Compressing the changelog"
                   VERBATIM)
add_custom_target(verdigris_changelog ALL DEPENDS ${changelog}.gz)
# The newest entry's date is the package's time (SOURCE_DATE_EPOCH, as
# dpkg-buildpackage takes it), so that two builds of the same tree make the
# same bytes. dpkg-dev, which a package build needs anyway, reads it.
if(VERDIGRIS_HARDENING)
  find_program(VERDIGRIS_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
  execute_process(COMMAND ${VERDIGRIS_DPKG_PARSECHANGELOG} -l ${changelog} -S Timestamp
                  OUTPUT_VARIABLE CPACK_VERDIGRIS_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
install(FILES ${packaging_build_dir}/copyright ${changelog}.gz DESTINATION ${doc_dir})

# The .deb: `cpack -G DEB` in the build folder. The packager gives their own
# name and address; the default has none (an .invalid host, which lintian
# rejects), so that no package goes out under an address nobody reads.
set(VERDIGRIS_PACKAGE_MAINTAINER "Verdigris developers <verdigris@invalid>"
    CACHE STRING "Maintainer field of the Debian package: the packager's 'Name <address>'")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verdigris)
set(CPACK_PACKAGE_VENDOR "Verdigris developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "One window shows a picture of 6 x 6 cells whose values a few simple"
       "rules keep changing, painted as shades of green and red. Four buttons"
       "start and stop its modes, which may run together."
       "verdigris-replay runs the same program from a script, without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERDIGRIS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://verdigris.example.org/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The architecture the programs are built for, in Debian's name: CPack would
# write the build machine's, wrong for a cross build. dpkg-architecture names
# the compiler's multiarch triplet (and honours DEB_HOST_ARCH when a Debian
# build sets it).
find_program(VERDIGRIS_DPKG_ARCHITECTURE dpkg-architecture)
if(VERDIGRIS_DPKG_ARCHITECTURE)
  set(host_type)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(host_type -t ${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
  execute_process(COMMAND ${VERDIGRIS_DPKG_ARCHITECTURE} ${host_type} -q DEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# The dependencies are the Debian packages of the libraries the programs link
# (Qt 6 Widgets, Gui and Core, libwayland-client); Qt's X11 platform plugin
# ships in libqt6gui6.
# Full screen on Wayland calls Qt's private platform interface, whose binary
# interface holds within one Qt release only: the Qt Gui built against, and
# libwayland-client for the picture's own surface.
math(EXPR qt_next_patch "${Qt6Gui_VERSION_PATCH} + 1")
set(qt_gui_release "libqt6gui6 (>= ${Qt6Gui_VERSION}), libqt6gui6 (<< ${Qt6Gui_VERSION_MAJOR}.${Qt6Gui_VERSION_MINOR}.${qt_next_patch}~)")
find_program(VERDIGRIS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VERDIGRIS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${qt_gui_release}")  # shlibdeps adds the rest
  # Built against a root of the target's packages (see cmake/DebianCross.cmake):
  # its libraries are found there, and their symbols and shlibs files in its
  # DEBIAN folder, as dpkg-shlibdeps reads them from a package being built.
  if(VERDIGRIS_TARGET_ROOT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VERDIGRIS_TARGET_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4.0), ${qt_gui_release}, libqt6core6 (>= 6.4.0), libwayland-client0 (>= 1.20.0), libstdc++6 (>= 12), libgcc-s1, libc6 (>= 2.34)")
endif()
# A package is made only from a hardened build (see Hardening.cmake), and
# its programs are stripped there.
set(CPACK_VERDIGRIS_HARDENING ${VERDIGRIS_HARDENING})
set(CPACK_VERDIGRIS_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_dir}/PreparePackage.cmake)
include(CPack)
