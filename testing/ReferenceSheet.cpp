// ReferenceSheet: written for clarity, not speed; every float step in the order the sheet's rules give it.
#include "testing/ReferenceSheet.h"

#include <cmath>
#include <cstddef>

namespace testsupport::reference {
namespace {

constexpr int kSide = 256;
constexpr int kPoints = kSide * kSide;

float lengthOf(float dx, float dy) {
  // Sum of squares in float, dy first; root in double, rounded back to float.
  const float sumOfSquares = dy * dy + dx * dx;
  const double root = std::sqrt(static_cast<double>(sumOfSquares));
  return static_cast<float>(root);
}

// The distance d from the centre and the direction (dx / d, dy / d) away from it.
struct AwayFromCentre {
  float d;
  float ux;
  float uy;
};

AwayFromCentre awayFrom(glm::vec2 center, glm::vec2 p) {
  const float dx = p.x - center.x;
  const float dy = p.y - center.y;
  const float d = lengthOf(dx, dy);
  return {d, dx / d, dy / d};
}

glm::vec2 ringPush(glm::vec2 center, float radius, glm::vec2 p) {
  const AwayFromCentre a = awayFrom(center, p);
  const float dPlus = a.d + 0.01f;
  const float g = dPlus - radius;
  float k = 1.0f / std::fabs(g);
  if (!(k < 2.0f)) k = 2.0f;
  return glm::vec2(k * a.ux, k * a.uy);
}

glm::vec2 swellPush(glm::vec2 center, float radius, glm::vec2 p) {
  const AwayFromCentre a = awayFrom(center, p);
  const float phase = radius + a.d;
  const double sine = std::sin(static_cast<double>(phase));
  const float s = static_cast<float>(sine);
  return glm::vec2(s * a.ux, s * a.uy);
}

// The heap over records[0, length): a hole at `from` sinks to the bottom,
// taking the right child unless the right is strictly farther than the left,
// and the lone left child of an even range last; then `value` climbs back
// towards `from` while the parent is strictly farther.
void placeInto(std::vector<Record>& heap, std::size_t from, std::size_t length, Record value) {
  std::size_t hole = from;
  for (;;) {
    const std::size_t left = 2 * hole + 1;
    const std::size_t right = 2 * hole + 2;
    if (right < length) {
      const std::size_t next = heap[right].distSq > heap[left].distSq ? left : right;
      heap[hole] = heap[next];
      hole = next;
    } else if (right == length) {
      heap[hole] = heap[left];
      hole = left;
      break;
    } else {
      break;
    }
  }
  while (hole > from) {
    const std::size_t parent = (hole - 1) / 2;
    if (heap[parent].distSq > value.distSq) {
      heap[hole] = heap[parent];
      hole = parent;
    } else {
      break;
    }
  }
  heap[hole] = value;
}

}  // namespace

glm::vec2 push(const Wave& wave, glm::vec2 p) {
  switch (wave.shape) {
    case Wave::Shape::Ring: return ringPush(wave.center, wave.radius, p);
    case Wave::Shape::Swell: return swellPush(wave.center, wave.radius, p);
    case Wave::Shape::RingPair: {
      const glm::vec2 a = ringPush(wave.center, wave.radius, p);
      const glm::vec2 b = ringPush(wave.otherCenter, wave.otherRadius, p);
      return glm::vec2(a.x + b.x, a.y + b.y);
    }
  }
  return glm::vec2(0.0f, 0.0f);
}

std::vector<Wave> levelWaves(int level, float e) {
  const glm::vec2 first(50.1f, 50.1f);
  const glm::vec2 second(30.1f, 45.1f);
  std::vector<Wave> waves;
  if (level == 0 && e > 1.0f && e < 30.5f) waves.push_back({Wave::Shape::Ring, first, e});
  if (level == 1) waves.push_back({Wave::Shape::Swell, glm::vec2(80.1f, 50.1f), e});
  if (level == 2) {
    const float r1 = e * 1.2f;
    waves.push_back({Wave::Shape::RingPair, first, r1, second, r1});
    if (e > 4.5f) {
      const float r2 = e * 1.4f - 4.5f;
      waves.push_back({Wave::Shape::RingPair, first, r2, second, r2});
    }
  }
  return waves;
}

Sheet::Sheet() : rest(kPoints), positions(kPoints), last(kPoints), records(kPoints, Record{0.0f, 0.0f, 0.0f}) {
  for (int i = 0; i < kPoints; ++i) {
    const int column = i % kSide;
    const int row = i / kSide;
    rest[i] = glm::vec2(static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.5f);
    positions[i] = rest[i];
    last[i] = rest[i];
  }
}

void Sheet::applyWave(const Wave& wave, float dt) {
  for (int i = 0; i < kPoints; ++i) {
    const glm::vec2 v = push(wave, rest[i]);
    positions[i].x = positions[i].x + v.x * dt;
    positions[i].y = v.y * dt + positions[i].y;
  }
}

void Sheet::measureDistances(float x, float y) {
  for (int i = 0; i < kPoints; ++i) {
    const float ry = y - positions[i].y;
    const float rx = x - positions[i].x;
    records[i].distSq = ry * ry + rx * rx;
  }
}

glm::vec2 Sheet::settle(float dt) {
  for (int i = 0; i < kPoints; ++i) {
    const float offsetX = positions[i].x - rest[i].x;
    const float offsetY = positions[i].y - rest[i].y;
    positions[i].x = positions[i].x - (offsetX * dt) * 0.7f;
    positions[i].y = positions[i].y - (offsetY * dt) * 0.7f;
  }
  for (int i = 0; i < kPoints; ++i) {
    records[i].dx = positions[i].x - last[i].x;
    records[i].dy = positions[i].y - last[i].y;
    last[i] = positions[i];
  }

  // Build: every inner slot from the last one back to the root, its record
  // lifted out and placed in from that slot over the whole array.
  const std::size_t count = records.size();
  for (std::size_t slot = count / 2; slot-- > 0;) placeInto(records, slot, count, records[slot]);

  float sumX = 0.0f;
  float sumY = 0.0f;
  std::size_t length = count;
  for (int taken = 0; taken < 4; ++taken) {
    sumX = sumX + records[0].dx;
    sumY = sumY + records[0].dy;
    if (length >= 2) {
      // The root goes to the end of the range; the range's last record is placed in from the root.
      const Record lastOfRange = records[length - 1];
      records[length - 1] = records[0];
      length = length - 1;
      placeInto(records, 0, length, lastOfRange);
    }
  }
  return glm::vec2(sumX * 0.25f, sumY * 0.25f);
}

void Sheet::buildMesh(std::vector<glm::vec3>& vertices) const {
  vertices.clear();
  for (int i = 0; i < kPoints - kSide; ++i) {
    const glm::vec3 here(positions[i].x, 0.0f, positions[i].y);
    if (i % kSide != kSide - 1) {
      vertices.push_back(here);
      vertices.emplace_back(positions[i + 1].x, 0.0f, positions[i + 1].y);
    }
    vertices.push_back(here);
    vertices.emplace_back(positions[i + kSide].x, 0.0f, positions[i + kSide].y);
  }
}

}  // namespace testsupport::reference
