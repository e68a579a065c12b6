# What every Debian cross toolchain file here shares: the triplet's compilers and the multiarch library folders.
# The including file sets KANU_GNU_TRIPLET (aarch64-linux-gnu) and KANU_MULTIARCH (its folder under /usr/lib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KANU_GNU_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KANU_GNU_TRIPLET}-g++)
# Multiarch: the foreign packages install into the usual folders under their own name.
set(CMAKE_LIBRARY_ARCHITECTURE ${KANU_MULTIARCH})
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${KANU_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
