// KernelIncludes: the standard headers the kernel files share, and why their lane types and body have internal linkage.
#pragma once

// Each kernel file compiles the same body and lane operations for its own
// instruction set. Everything of a lane type and of the body therefore sits in
// an unnamed namespace: with external linkage the files' copies would share
// one name, the linker would keep one of them for all, and an AVX2 copy could
// then run on a CPU without AVX2. A file whose body is compiled for a wider
// set includes every header with code of its own (this one, SheetKernels.h,
// the intrinsics) before its target region opens, so that no header function
// is compiled for that set under the name the other files share. The test
// kernel_symbols checks that such an object defines nothing external but its
// table.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
