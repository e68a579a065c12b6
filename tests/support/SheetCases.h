// The kernel paths by name, the frame times, player positions and bit comparisons shared by the two comparisons of the fast sheet with the reference.
#pragma once

#include "physics/kernels/SheetKernels.h"

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace sheet_kernels {

// For the tests' parameter listings: a path by its name.
inline void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

}  // namespace sheet_kernels

namespace testsupport {

// Every kernel path this build compiled, as the tests' parameters, each named after its path.
inline auto everyPath() { return ::testing::ValuesIn(sheet_kernels::paths().begin(), sheet_kernels::paths().end()); }
inline std::string pathName(const ::testing::TestParamInfo<sheet_kernels::Path>& info) { return info.param.name; }

// A float's bit pattern.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline bool sameBits(glm::vec2 a, glm::vec2 b) { return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y); }

// The first index where two arrays differ in any bit, or -1.
template <class T, class U>
long firstDifference(const std::vector<T>& a, const std::vector<U>& b) {
  static_assert(sizeof(T) == sizeof(U), "arrays of records of one layout");
  if (a.size() != b.size()) return 0;
  if (std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0) return -1;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return static_cast<long>(i);
  return -1;
}

// Mostly a player's frame times, with a frame of 0 and a few long stalls.
inline constexpr float kFrameTimes[] = {1 / 60.0f, 1 / 60.0f, 0.0f,      0.016f,    1 / 60.0f, 0.033f,
                                        1 / 60.0f, 0.25f,     1 / 60.0f, 0.007f,    1 / 60.0f, 1 / 60.0f,
                                        0.02f,     1 / 60.0f, 1.0f,      1 / 60.0f, 0.05f,     1 / 60.0f,
                                        1 / 60.0f, 0.0f,      0.016f,    1 / 60.0f, 0.1f,      1 / 60.0f};

// Lattice points, cell centres, points halfway between two lattice points,
// the diagonal through the first ring centre (the rings push its two sides as
// mirror images, so distances tie there) and places off the sheet; the last
// entry stands for the player carried by the sheet as in play.
inline const glm::vec2 kPlayers[] = {{50, 20}, {45.5f, 47},  {50.25f, 20.25f}, {40.75f, 60.25f}, {60.3f, 60.3f},
                                     {42, 42}, {50.25f, 20}, {-10, 140},       {200, 60},        {64, -3},
                                     {0, 0}};

}  // namespace testsupport
