# Cross-compiling for 32-bit x86 with Debian's i686-linux-gnu toolchain and the :i386 multiarch libraries; an x86-64 kernel runs the tests.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KANU_GNU_TRIPLET i686-linux-gnu)
set(KANU_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
# SSE2 arithmetic comes from the project itself (cmake/SseMath.cmake), for every 32-bit x86 build.
