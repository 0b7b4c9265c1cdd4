# Debian's hardening flags from dpkg-buildflags, every feature on: PIE, full
# RELRO with bind-now, the stack protector and _FORTIFY_SOURCE. The package is
# made only from a build with them (see Packaging.cmake). Included before any
# target exists, so that every library and program gets them; the exactness
# options of the top-level list come after these flags and stay in force.
# The same build is the package's, so it also keeps build paths out of the
# programs.
option(VERDIGRIS_HARDENING "Build with Debian's hardening flags (the package is made only so)" OFF)
if(VERDIGRIS_HARDENING)
  find_program(VERDIGRIS_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(hardening_flags)
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${VERDIGRIS_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE hardening_${kind}
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # dpkg-buildflags maps the source folder to "."; the build folder, wherever
  # it is, reads as "build" (given last, so it wins when it lies inside the
  # source). No build path then reaches the debug data, nor through it the
  # programs' build ids, so two build folders make the same package.
  string(APPEND CMAKE_CXX_FLAGS " ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${hardening_LDFLAGS}")
endif()
