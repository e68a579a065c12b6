// Player: the steered point; its velocity chases the velocity the mouse asks for.
#pragma once

#include <glm/vec2.hpp>

class Player {
 public:
  Player(float x, float y);

  // Steers by a fixed step per call (not per second), drops a trail particle
  // at the current position, then moves.
  void update(float dt);

  glm::vec2 position;
  glm::vec2 velocity;
  glm::vec2 targetVelocity;
};
