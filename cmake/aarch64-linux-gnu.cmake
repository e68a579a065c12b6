# Cross-compiling for arm64 with Debian's aarch64-linux-gnu toolchain and the :arm64 multiarch libraries; tests run under qemu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KANU_GNU_TRIPLET aarch64-linux-gnu)
set(KANU_MULTIARCH aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
# -L gives the emulator the arm64 dynamic loader and C library.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
