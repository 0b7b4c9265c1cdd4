# Debian's i386: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake (scripts/check-arch.sh i386
# installs the compiler, qemu-user and the libraries).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VERDIGRIS_TRIPLET i686-linux-gnu)
set(VERDIGRIS_MULTIARCH i386-linux-gnu)
set(VERDIGRIS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)

# Doubles in SSE2 registers, as on x86-64: the x87's doubles carry excess
# precision (the project refuses such a build). The x87 stays the extended
# type's, as on x86-64.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
