// SheetKernelsPortable: the sheet's kernels in plain C++ for any CPU, and checked beside the SIMD ones.
#include "physics/kernels/KernelIncludes.h"
#include "physics/kernels/SheetKernels.h"

#include "physics/kernels/PortableOps.h"
#include "physics/kernels/SheetKernelBody.h"

namespace sheet_kernels {

const Table& portableTable() { return kTable<PortableOps>; }

}  // namespace sheet_kernels
