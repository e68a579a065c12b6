// SheetKernelsSse2: the sheet's kernels on the SSE2 baseline that every x86-64 has.
#include "physics/SheetKernels.h"

#include "physics/Sse2Ops.h"
#include "physics/SheetKernelBody.h"

namespace sheet_kernels {

const Table& sse2Table() { return kTable<Sse2Ops>; }

}  // namespace sheet_kernels
