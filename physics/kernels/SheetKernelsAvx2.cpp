// SheetKernelsAvx2: the sheet's kernels eight lanes wide, compiled for AVX2 and run only where the CPU has it.
#include "physics/kernels/KernelIncludes.h"
#include "physics/kernels/SheetKernels.h"

#include <immintrin.h>

// Every header with code of its own is included above, so only the lane type
// and the body are compiled for AVX2 (see KernelIncludes.h). GCC takes the
// target from its pragma; clang ignores that pragma and takes the attribute.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "physics/kernels/Avx2Ops.h"
#include "physics/kernels/SheetKernelBody.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace sheet_kernels {

const Table& avx2Table() { return kTable<Avx2Ops>; }

}  // namespace sheet_kernels
