// Player: per-call steering towards the target velocity, the trail particle and the move.
#include "actors/Player.h"

#include "render/ParticleSystem.h"

#include <cmath>

Player::Player(float x, float y) : position(x, y), velocity(0.0f, 0.0f), targetVelocity(0.0f, 0.0f) {}

void Player::update(float dt) {
  const glm::vec2 d = targetVelocity - velocity;
  const float length = static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y)));
  // A fixed 0.1 step per call, not per second; a difference of 0.1 or less is left alone.
  if (length > 0.1f) velocity = velocity + (d * (1.0f / length)) * 0.1f;
  // The trail marks where the player was before this move; it stays put for 1 s.
  gParticles->emit(glm::vec3(position.x, 0.0f, position.y), glm::vec3(0.0f), 1.0f);
  position = position + velocity * dt;
}
