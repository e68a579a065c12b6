// Settle: the relaxing pass, then the four nearest records from the five smallest distances or, failing that, the heap.
#include "physics/kernels/Settle.h"

#include "physics/NearestFive.h"

#include <cstddef>

namespace sheet_kernels {

glm::vec2 settle(const Table& table, std::span<const glm::vec2> rest, std::span<glm::vec2> positions,
                 std::span<glm::vec2> last, std::span<PointMotion> motions, float dt) {
  // Relaxing, recording and looking for the nearest records touch each point
  // alone, so one pass does all three.
  NearestFive nearest;
  table.relax(rest.data(), positions.data(), last.data(), motions.data(), motions.size(), dt, nearest);

  float sumX = 0.0f;
  float sumY = 0.0f;
  if (nearest.decisive()) {
    // Five different nearest distances: the heap would take these four, in this order.
    for (int taken = 0; taken < 4; ++taken) {
      sumX += motions[nearest.slot[taken]].dx;
      sumY += motions[nearest.slot[taken]].dy;
    }
    return glm::vec2(sumX * 0.25f, sumY * 0.25f);
  }

  // A tie (or a NaN) near the player: the heap's sift order decides. A heap
  // build and four removals find the four nearest without sorting the sheet.
  motion_heap::build(motions);
  std::size_t length = motions.size();
  for (int taken = 0; taken < 4; ++taken) {
    sumX += motions[0].dx;
    sumY += motions[0].dy;
    if (length >= 2) motion_heap::pop(motions, length--);
  }
  return glm::vec2(sumX * 0.25f, sumY * 0.25f);
}

}  // namespace sheet_kernels
