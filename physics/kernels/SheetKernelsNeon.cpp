// SheetKernelsNeon: the sheet's kernels on AArch64's Advanced SIMD, which every arm64 has.
#include "physics/kernels/KernelIncludes.h"
#include "physics/kernels/SheetKernels.h"

#include "physics/kernels/NeonOps.h"
#include "physics/kernels/SheetKernelBody.h"

namespace sheet_kernels {

const Table& neonTable() { return kTable<NeonOps>; }

}  // namespace sheet_kernels
