# Cross-compiling for arm64 with Debian's aarch64-linux-gnu toolchain and the :arm64 multiarch libraries; tests run under qemu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KANU_GNU_TRIPLET aarch64-linux-gnu)
set(KANU_MULTIARCH aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
# The tests run on the :arm64 libraries (-L /): their C library must come with its own dynamic loader,
# not the cross toolchain's under /usr/aarch64-linux-gnu, another build, with which a thread's start spins.
# -R keeps the emulated process in under 4 GiB: Debian 12's qemu puts a mapping whose hinted address is
# taken far from the rest, where the page-relative references of llvmpipe's generated code cannot reach.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L / -R 0xf0000000)
