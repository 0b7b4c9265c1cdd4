# Debian's armhf: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake (scripts/check-arch.sh armhf
# installs the compiler, qemu-user and the libraries).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VERDIGRIS_TRIPLET arm-linux-gnueabihf)
set(VERDIGRIS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
