// What the sine tests share: the library's float sine they must match, the fast range as float bit patterns, and the runnable paths.
#pragma once

#include "physics/kernels/SheetKernels.h"
#include "tests/support/SheetCases.h"
#include "tests/support/SineSlowArguments.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport {

// The float every path must give.
inline float librarySine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

constexpr float fromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

// The positive floats of the fast range, +0 to 2^20, are the bit patterns 0 to kLimitBits.
inline constexpr float kLimit = 0x1p20f;
inline constexpr std::uint32_t kLimitBits = bits(kLimit);

// The paths this CPU runs.
inline std::vector<const sheet_kernels::Path*> runnablePaths() {
  std::vector<const sheet_kernels::Path*> out;
  for (const sheet_kernels::Path& path : sheet_kernels::paths())
    if (path.supported()) out.push_back(&path);
  return out;
}

// Whether the path's sine handed x to the library: eight copies of x, one block of either width.
inline bool tookSlowPath(const sheet_kernels::Path& path, float x) {
  alignas(32) float in[8];
  alignas(32) float out[8];
  for (float& v : in) v = x;
  return path.table().sines(in, out, 8) != 0;
}

}  // namespace testsupport
