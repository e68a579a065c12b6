// Which floats of the sine's fast range the exhaustive test visits (every stride-th bit pattern from +0, and the limit), and which path takes which stride.
#pragma once

#include "tests/support/SineCases.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace testsupport {

class SineSweep {
 public:
  // stride > 0; 1 visits every float.
  explicit constexpr SineSweep(std::uint32_t stride) : stride_(stride) {}

  constexpr std::uint32_t stride() const { return stride_; }

  // The bit patterns i stride that lie in the range, and kLimitBits where the
  // stride steps over it, so that the range's top is always checked.
  constexpr std::uint64_t count() const { return kLimitBits / stride_ + 1 + (kLimitBits % stride_ != 0 ? 1 : 0); }

  // The i-th visited bit pattern, for i < count().
  constexpr std::uint32_t argument(std::uint64_t i) const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(i * stride_, kLimitBits));
  }

  constexpr bool visits(std::uint32_t b) const { return b <= kLimitBits && (b % stride_ == 0 || b == kLimitBits); }

  // Fills x with the arguments first, first + 1, ... as floats, as many as fit
  // or remain, and pads them to a multiple of 8 (the kernels' block) with the
  // last; x.size() is a multiple of 8. Returns how many are new, 0 past the end.
  std::size_t chunk(std::uint64_t first, std::span<float> x) const {
    if (first >= count()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(x.size(), count() - first));
    const std::size_t padded = (n + 7) / 8 * 8;
    for (std::size_t i = 0; i < padded; ++i) x[i] = fromBits(argument(first + std::min(i, n - 1)));
    return n;
  }

 private:
  std::uint32_t stride_;
};

// A stride as the environment gives it: a whole number from 1 to the range's
// top; nothing for anything else.
inline std::optional<std::uint32_t> parseStride(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0 || n > kLimitBits) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// The runnable paths grouped by the stride each takes: the preferred one, which
// a player on this CPU runs, at its own stride, the others at theirs; a sweep
// per stride, the preferred one's first.
struct PathSweep {
  SineSweep sweep;
  std::vector<const sheet_kernels::Path*> paths;
};

inline std::vector<PathSweep> sweepsByStride(std::span<const sheet_kernels::Path* const> runnable,
                                             const sheet_kernels::Path* preferred, std::uint32_t preferredStride,
                                             std::uint32_t otherStride) {
  std::vector<PathSweep> sweeps;
  if (std::find(runnable.begin(), runnable.end(), preferred) != runnable.end())
    sweeps.push_back({SineSweep(preferredStride), {preferred}});
  for (const sheet_kernels::Path* path : runnable) {
    if (path == preferred) continue;
    auto same =
        std::find_if(sweeps.begin(), sweeps.end(), [&](const PathSweep& s) { return s.sweep.stride() == otherStride; });
    if (same == sweeps.end()) same = sweeps.insert(sweeps.end(), {SineSweep(otherStride), {}});
    same->paths.push_back(path);
  }
  return sweeps;
}

}  // namespace testsupport
