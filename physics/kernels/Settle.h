// Settle: one relaxing pass of the sheet through a kernel table, and the carry of the four points nearest the player.
#pragma once

#include "physics/MotionHeap.h"
#include "physics/kernels/SheetKernels.h"

#include <glm/vec2.hpp>

#include <span>

namespace sheet_kernels {

// Relaxes positions towards rest, records each point's motion since `last`
// (then last = positions) and returns the mean motion of the four records
// nearest by distSq, taken in the heap's order. All spans have one size.
glm::vec2 settle(const Table& table, std::span<const glm::vec2> rest, std::span<glm::vec2> positions,
                 std::span<glm::vec2> last, std::span<PointMotion> motions, float dt);

}  // namespace sheet_kernels
