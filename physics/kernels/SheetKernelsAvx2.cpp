// SheetKernelsAvx2: the sheet's kernels eight lanes wide, compiled for AVX2 and run only where the CPU has it.
#include "physics/kernels/SheetKernels.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

// Every header with code of its own is included above: only what follows is
// compiled for AVX2, and all of it (the lane type and the body, each in an
// unnamed namespace) has internal linkage, so no AVX2 copy of a function can
// stand in for the baseline one.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "physics/kernels/Avx2Ops.h"
#include "physics/kernels/SheetKernelBody.h"

#pragma GCC pop_options

namespace sheet_kernels {

const Table& avx2Table() { return kTable<Avx2Ops>; }

}  // namespace sheet_kernels
