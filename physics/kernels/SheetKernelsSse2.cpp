// SheetKernelsSse2: the sheet's kernels on the SSE2 baseline of every x86-64 and of the 32-bit x86 builds.
#include "physics/kernels/KernelIncludes.h"
#include "physics/kernels/SheetKernels.h"

#include "physics/kernels/SheetKernelBody.h"
#include "physics/kernels/Sse2Ops.h"

namespace sheet_kernels {

const Table& sse2Table() { return kTable<Sse2Ops>; }

}  // namespace sheet_kernels
