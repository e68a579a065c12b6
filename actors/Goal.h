// Goal: the capture zone; each test of it throws one spark from its centre.
#pragma once

#include <glm/vec2.hpp>

class Goal {
 public:
  // Throws one spark, then tells whether (x, y) lies strictly inside `radius`.
  // `dt` is not used.
  bool reached(float dt, float x, float y);

  glm::vec2 position;
  float radius;
};
