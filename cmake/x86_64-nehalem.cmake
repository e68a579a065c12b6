# The x86-64 build run under qemu as a Nehalem, a CPU without AVX, so the kernels take their SSE2 path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu Nehalem)
