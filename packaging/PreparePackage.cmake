# Run by CPack on the staged files before it packs them. A package is made only
# from programs built with Debian's hardening flags, and every program in it is
# stripped as Debian's own packages are (dh_strip): the symbols, and the .comment
# and .note sections that only name the compiler.
if(NOT CPACK_VERDIGRIS_HARDENING)
  message(FATAL_ERROR "The package is made only from a build configured with -DVERDIGRIS_HARDENING=ON")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VERDIGRIS_STRIP}" --remove-section=.comment --remove-section=.note "${path}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
