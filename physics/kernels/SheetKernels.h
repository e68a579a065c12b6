// SheetKernels: the sheet's per-frame loops in SIMD, one table per instruction set, and the list of those this build has.
#pragma once

#include "physics/MotionHeap.h"
#include "physics/NearestFive.h"
#include "physics/Waves.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <span>

namespace sheet_kernels {

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

// The sheet is kSide x kSide points; rows 0..254 each give 255 segments to
// the right and 256 to the next row, two vertices each.
inline constexpr int kSide = 256;
inline constexpr std::size_t kMeshVertices = 2 * (kSide - 1) * (2 * kSide - 1);

// Every kernel keeps the scalar formulas' operations and their order, lane by
// lane, so each table gives the same bits. `count` is a multiple of 8.
struct Table {
  // positions[i] += wave(rest[i]) * dt, x as p + v dt and y as v dt + p.
  void (*pushRing)(const Ring& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt);
  void (*pushSwell)(const Swell& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt);
  void (*pushRingPair)(const RingPair& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt);
  // pushRingPair with `one`, then with `two`, in one pass over the sheet.
  void (*pushRingPairs)(const RingPair& one, const RingPair& two, const glm::vec2* rest, glm::vec2* positions,
                        std::size_t count, float dt);
  // motions[i].distSq = (y - p.y)^2 + (x - p.x)^2.
  void (*measure)(const glm::vec2* positions, PointMotion* motions, std::size_t count, float x, float y);
  // Relaxes positions towards rest, writes each motion's dx and dy, copies
  // positions into last, and offers every record's distSq to `nearest`.
  void (*relax)(const glm::vec2* rest, glm::vec2* positions, glm::vec2* last, PointMotion* motions, std::size_t count,
                float dt, NearestFive& nearest);
  // The kMeshVertices line vertices of the kSide x kSide sheet, (x, 0, y) each.
  void (*mesh)(const glm::vec2* positions, glm::vec3* vertices);
  // out[i] = (float)std::sin((double)x[i]) by the game's own sine (out may be
  // x); returns how many lanes the C library's sin decided.
  std::size_t (*sines)(const float* x, float* out, std::size_t count);
  // That sine before its rounding to float, for the tests of its error bound.
  void (*sinesInDouble)(const float* x, double* out, std::size_t count);
};

// Each kernel file defines its table; the build defines KANU_KERNEL_<NAME>
// for the files it compiled (physics/kernels/CMakeLists.txt), and only those
// tables exist. Declared here so every definition is checked against them.
const Table& avx2Table();
const Table& sse2Table();
const Table& neonTable();
const Table& portableTable();

// One kernel table this build compiled, and whether this CPU can run it.
struct Path {
  const char* name;
  const Table& (*table)();
  bool (*supported)();
};

// Every path of this build, the preferred first.
std::span<const Path> paths();
// The first supported path, which runs unless a test chose another.
const Path& preferred();
// The table in use.
const Table& active();
// For tests that check every path against the plain formulas; throws
// std::invalid_argument for a path this CPU cannot run.
void use(const Path& path);

}  // namespace sheet_kernels
