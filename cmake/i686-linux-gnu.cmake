# Cross-compiling for 32-bit x86 with Debian's i686-linux-gnu toolchain and the :i386 multiarch libraries; an x86-64 kernel runs the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Multiarch: the :i386 packages install into the usual folders under i386-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# SSE2 arithmetic comes from the project itself (cmake/SseMath.cmake), for every 32-bit x86 build.
