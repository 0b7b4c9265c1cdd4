# Debian's ppc64el: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/ppc64el.cmake (scripts/check-arch.sh ppc64el
# installs the compiler, qemu-user and the libraries).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VERDIGRIS_TRIPLET powerpc64le-linux-gnu)
set(VERDIGRIS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
