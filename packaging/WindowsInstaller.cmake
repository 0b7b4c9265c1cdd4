# The Windows installer (makensis, Debian's nsis) and a zip of the programs
# for those who want no installer, both at the top of the build folder:
# verdigris-VERSION-setup.exe and verdigris-VERSION-windows.zip.
find_program(VERDIGRIS_MAKENSIS makensis REQUIRED)

set(installed_programs $<TARGET_FILE:verdigris-replay> $<TARGET_FILE:verdigris-saver>)
set(nsis_options)
if(TARGET verdigris)
  list(APPEND installed_programs $<TARGET_FILE:verdigris>)
  list(APPEND nsis_options -DWITH_WINDOW)
endif()
set(setup ${PROJECT_BINARY_DIR}/verdigris-${PROJECT_VERSION}-setup.exe)
set(nsis_script ${PROJECT_SOURCE_DIR}/packaging/windows/verdigris.nsi)
# makensis takes Windows paths: it runs on Linux here, where / works too.
add_custom_command(OUTPUT ${setup}
                   COMMAND ${VERDIGRIS_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DOUT_FILE=${setup}
                           -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                           -DICON=${VERDIGRIS_WINDOWS_ICON} "-DCOPYRIGHT=${VERDIGRIS_RC_COPYRIGHT}" ${nsis_options}
                           ${nsis_script}
                   DEPENDS ${nsis_script} ${installed_programs} ${VERDIGRIS_WINDOWS_ICON} ${PROJECT_SOURCE_DIR}/LICENSE
                   COMMENT "Making verdigris-${PROJECT_VERSION}-setup.exe" VERBATIM)

set(zip ${PROJECT_BINARY_DIR}/verdigris-${PROJECT_VERSION}-windows.zip)
set(zip_folder ${PROJECT_BINARY_DIR}/zip/verdigris-${PROJECT_VERSION})
add_custom_command(OUTPUT ${zip}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/zip
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
                   COMMAND ${CMAKE_COMMAND} -E copy ${installed_programs} ${PROJECT_SOURCE_DIR}/LICENSE ${zip_folder}
                   COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip ${CMAKE_COMMAND} -E tar cf ${zip}
                           --format=zip verdigris-${PROJECT_VERSION}
                   DEPENDS ${installed_programs} ${PROJECT_SOURCE_DIR}/LICENSE
                   COMMENT "Making verdigris-${PROJECT_VERSION}-windows.zip" VERBATIM)
add_custom_target(verdigris_windows_packages ALL DEPENDS ${setup} ${zip})
