# Debian's s390x: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x.cmake (scripts/check-arch.sh s390x
# installs the compiler, qemu-user and the libraries).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VERDIGRIS_TRIPLET s390x-linux-gnu)
set(VERDIGRIS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
