// SheetKernels: the sheet's per-frame loops in SIMD, one table per instruction set, and the choice among them.
#pragma once

#include "physics/MotionHeap.h"
#include "physics/NearestFive.h"
#include "physics/Waves.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>

namespace sheet_kernels {

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

// Every kernel keeps the scalar formulas' operations and their order, lane by
// lane, so each table gives the same bits. `count` is a multiple of 8.
struct Table {
  // positions[i] += wave(rest[i]) * dt, x as p + v dt and y as v dt + p.
  void (*pushRing)(const Ring& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt);
  void (*pushSwell)(const Swell& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt);
  void (*pushRingPair)(const RingPair& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count,
                       float dt);
  // pushRingPair with `one`, then with `two`, in one pass over the sheet.
  void (*pushRingPairs)(const RingPair& one, const RingPair& two, const glm::vec2* rest, glm::vec2* positions,
                        std::size_t count, float dt);
  // motions[i].distSq = (y - p.y)^2 + (x - p.x)^2.
  void (*measure)(const glm::vec2* positions, PointMotion* motions, std::size_t count, float x, float y);
  // Relaxes positions towards rest, writes each motion's dx and dy, copies
  // positions into last, and offers every record's distSq to `nearest`.
  void (*relax)(const glm::vec2* rest, glm::vec2* positions, glm::vec2* last, PointMotion* motions,
                std::size_t count, float dt, NearestFive& nearest);
  // The 260,610 line vertices of a 256 x 256 sheet, (x, 0, y) each.
  void (*mesh)(const glm::vec2* positions, glm::vec3* vertices);
};

enum class Path { Sse2, Avx2 };

// Whether this CPU (and its operating system) can run `path`.
bool supported(Path path);
// The table in use: the widest supported one unless a test chose another.
const Table& active();
// For tests that check every path against the plain formulas; throws
// std::invalid_argument for a path this CPU cannot run.
void use(Path path);

const Table& sse2Table();
const Table& avx2Table();

}  // namespace sheet_kernels
