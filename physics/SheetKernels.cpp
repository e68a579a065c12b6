// SheetKernels: picks the widest kernel table this CPU runs; tests may pick another.
#include "physics/SheetKernels.h"

#include <stdexcept>

namespace sheet_kernels {
namespace {

Path& chosen() {
  static Path path = supported(Path::Avx2) ? Path::Avx2 : Path::Sse2;
  return path;
}

}  // namespace

// __builtin_cpu_supports also checks that the OS saves the wide registers.
bool supported(Path path) {
  __builtin_cpu_init();
  return path == Path::Sse2 || __builtin_cpu_supports("avx2");
}

const Table& active() { return chosen() == Path::Avx2 ? avx2Table() : sse2Table(); }

void use(Path path) {
  if (!supported(path)) throw std::invalid_argument("this CPU cannot run the chosen SIMD path");
  chosen() = path;
}

}  // namespace sheet_kernels
