// ReferenceSheet: the sheet's per-frame steps written out plainly, one formula at a time, to check the fast WaveGrid against.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace testsupport::reference {

// One wave of a level's schedule: a ring, a sinusoid, or a pair of rings.
struct Wave {
  enum class Shape { Ring, Swell, RingPair };
  Shape shape;
  glm::vec2 center;
  float radius;
  // The pair's second ring.
  glm::vec2 otherCenter{};
  float otherRadius = 0.0f;
};

// The push of `wave` at `p`, step by step as the waves are defined: what every wave's call must return.
glm::vec2 push(const Wave& wave, glm::vec2 p);

// The waves `level` (0, 1 or 2 for World01..03) applies in a frame that starts at elapsed time e.
std::vector<Wave> levelWaves(int level, float e);

struct Record {
  float dx;
  float dy;
  float distSq;
};

// A 256 x 256 sheet at spacing 0.5, plain loops over plain arrays.
class Sheet {
 public:
  Sheet();

  void applyWave(const Wave& wave, float dt);
  void measureDistances(float x, float y);
  // Relax, record the motion, build the heap, take four: the carry.
  glm::vec2 settle(float dt);
  // The line vertices, (x, 0, y) each, into `vertices` (emptied first).
  void buildMesh(std::vector<glm::vec3>& vertices) const;

  std::vector<glm::vec2> rest;
  std::vector<glm::vec2> positions;
  std::vector<glm::vec2> last;
  std::vector<Record> records;
};

}  // namespace testsupport::reference
