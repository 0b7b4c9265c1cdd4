# Run by CPack on the staged files before it packs them. A package is made only
# from programs built with Debian's hardening flags, and every program in it is
# stripped as Debian's own packages are (dh_strip): the symbols, and the .comment
# and .note sections that only name the compiler. Every time in the package is
# the changelog's date unless the builder sets SOURCE_DATE_EPOCH.
if(NOT CPACK_VERDIGRIS_HARDENING)
  message(FATAL_ERROR "The package is made only from a build configured with -DVERDIGRIS_HARDENING=ON")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  # The install makes folders through the umask; dpkg would make them so on
  # the user's machine (0700 under umask 077), so every folder is 0755.
  if(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VERDIGRIS_STRIP}" --remove-section=.comment --remove-section=.note "${path}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_VERDIGRIS_SOURCE_DATE_EPOCH})
endif()
