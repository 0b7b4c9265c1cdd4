# A cross build with one of Debian's cross compilers (g++-<triplet>) against
# the target's multiarch libraries (/usr/lib/<multiarch>, as libfoo-dev:<arch>
# installs them), its programs run by Debian's qemu-user with the cross
# compiler's C library (/usr/<triplet>). Included by the architecture's file,
# which sets VERDIGRIS_TRIPLET, VERDIGRIS_QEMU and CMAKE_SYSTEM_PROCESSOR, and
# VERDIGRIS_MULTIARCH where the library folders are named otherwise (i386).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VERDIGRIS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VERDIGRIS_TRIPLET}-g++)
if(NOT VERDIGRIS_MULTIARCH)
  set(VERDIGRIS_MULTIARCH ${VERDIGRIS_TRIPLET})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${VERDIGRIS_MULTIARCH})

# The target's libraries come from its multiarch packages, or, where those
# cannot be installed beside the build machine's (their C library a version
# behind), unpacked into VERDIGRIS_SYSROOT (scripts/check-arch.sh does so).
set(VERDIGRIS_SYSROOT "" CACHE PATH "Folder with the target's library packages unpacked, if not installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VERDIGRIS_SYSROOT)

# Libraries, headers and CMake packages of the target; programs (python3,
# pkg-config) of the build machine.
set(CMAKE_FIND_ROOT_PATH ${VERDIGRIS_SYSROOT} /usr/${VERDIGRIS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VERDIGRIS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)

# ctest, gtest_discover_tests and the tests' own child processes run the
# target's programs through this. The C library is the cross compiler's,
# the one its loader belongs to: the loader would otherwise take a multiarch
# libc6:<arch> of another build where one is installed (ppc64el's then
# aborts at start). -E sets the variable for the target's programs only.
set(runtime_libraries /usr/${VERDIGRIS_TRIPLET}/lib)
if(VERDIGRIS_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} ${VERDIGRIS_SYSROOT}/usr/lib/${VERDIGRIS_MULTIARCH}/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VERDIGRIS_SYSROOT})
  set(sysroot_libraries
      ${VERDIGRIS_SYSROOT}/usr/lib/${VERDIGRIS_MULTIARCH}:${VERDIGRIS_SYSROOT}/lib/${VERDIGRIS_MULTIARCH})
  set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,-rpath-link,${sysroot_libraries})
  string(APPEND runtime_libraries :${sysroot_libraries})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VERDIGRIS_QEMU} -L /usr/${VERDIGRIS_TRIPLET} -E LD_LIBRARY_PATH=${runtime_libraries})

# Or a whole Debian root of the target (debootstrap's first stage, every
# package unpacked: scripts/check-arch-window.sh makes one), for what the
# build machine cannot install beside its own, Qt among them. It is then the
# compiler's sysroot, the only place libraries, headers and CMake packages are
# looked for, and the emulator's prefix, so that the target's programs find
# their loader, libraries, Qt's plugins and fontconfig's files there. Qt's
# own tools (moc, rcc, uic) are the build machine's, of the same Qt version.
set(VERDIGRIS_TARGET_ROOT "" CACHE PATH "A Debian root of the target with its packages unpacked, if any")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VERDIGRIS_TARGET_ROOT)
if(VERDIGRIS_TARGET_ROOT)
  set(CMAKE_SYSROOT ${VERDIGRIS_TARGET_ROOT})
  set(CMAKE_FIND_ROOT_PATH ${VERDIGRIS_TARGET_ROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  set(ENV{PKG_CONFIG_LIBDIR} ${VERDIGRIS_TARGET_ROOT}/usr/lib/${VERDIGRIS_MULTIARCH}/pkgconfig:${VERDIGRIS_TARGET_ROOT}/usr/share/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VERDIGRIS_TARGET_ROOT})
  set(CMAKE_EXE_LINKER_FLAGS_INIT)
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VERDIGRIS_QEMU} -L ${VERDIGRIS_TARGET_ROOT})
endif()
