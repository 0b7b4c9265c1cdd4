# Windows resources for each program: the application icon (made at build
# time from window/icons/verdigris-*.png), the manifest and the version
# information, with `DESCRIPTION` as what Windows shows for the file (and,
# for the screen saver, what its list of screen savers shows).
#
#   verdigris_windows_resources(TARGET DESCRIPTION "Verdigris screen saver")

set(VERDIGRIS_WINDOWS_ICON ${PROJECT_BINARY_DIR}/verdigris.ico)
file(GLOB verdigris_icon_images ${PROJECT_SOURCE_DIR}/window/icons/verdigris-*.png)
list(SORT verdigris_icon_images)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${VERDIGRIS_WINDOWS_ICON}
                   COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py
                           ${VERDIGRIS_WINDOWS_ICON} ${verdigris_icon_images}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py ${verdigris_icon_images}
                   COMMENT "Making verdigris.ico")
add_custom_target(verdigris_windows_icon DEPENDS ${VERDIGRIS_WINDOWS_ICON})

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VERDIGRIS_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

function(verdigris_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 resource "" "DESCRIPTION" "")
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(VERDIGRIS_RC_NAME ${name})
  set(VERDIGRIS_RC_FILE ${name}${suffix})
  set(VERDIGRIS_RC_DESCRIPTION ${resource_DESCRIPTION})
  set(VERDIGRIS_RC_ICON ${VERDIGRIS_WINDOWS_ICON})
  set(VERDIGRIS_RC_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/verdigris.manifest)
  set(rc ${PROJECT_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/Resources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                              "${VERDIGRIS_WINDOWS_ICON};${VERDIGRIS_RC_MANIFEST}")
  add_dependencies(${target} verdigris_windows_icon)
endfunction()
