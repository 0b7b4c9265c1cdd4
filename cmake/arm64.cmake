# Debian's arm64: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm64.cmake (scripts/check-arch.sh arm64
# installs the compiler, qemu-user and the libraries).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VERDIGRIS_TRIPLET aarch64-linux-gnu)
set(VERDIGRIS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
