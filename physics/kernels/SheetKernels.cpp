// SheetKernels: the kernel tables this build compiled, in order of preference, and the one in use.
#include "physics/kernels/SheetKernels.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace sheet_kernels {

namespace {

[[maybe_unused]] bool always() { return true; }

#ifdef KANU_KERNEL_AVX2
// __builtin_cpu_supports also checks that the OS saves the wide registers.
bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

// Widest first. SSE2 is in every x86-64 and NEON in every arm64; the portable
// path runs where neither is, and is checked wherever it is built.
constexpr Path kPaths[] = {
#ifdef KANU_KERNEL_AVX2
    {"Avx2", &avx2Table, &hasAvx2},
#endif
#ifdef KANU_KERNEL_SSE2
    {"Sse2", &sse2Table, &always},
#endif
#ifdef KANU_KERNEL_NEON
    {"Neon", &neonTable, &always},
#endif
    {"Portable", &portableTable, &always},
};

const Table*& chosen() {
  static const Table* table = &preferred().table();
  return table;
}

}  // namespace

std::span<const Path> paths() { return kPaths; }

const Path& preferred() {
  for (const Path& path : kPaths)
    if (path.supported()) return path;
  return kPaths[std::size(kPaths) - 1];
}

const Table& active() { return *chosen(); }

void use(const Path& path) {
  if (!path.supported()) throw std::invalid_argument(std::string("this CPU cannot run the ") + path.name + " path");
  chosen() = &path.table();
}

}  // namespace sheet_kernels
