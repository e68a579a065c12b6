// ParticleSystem: the one store of short-lived points (trail and sparks), and gParticles, its global owner.
#pragma once

#include "render/VertexBuffer.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

struct Particle {
  glm::vec3 position;
  glm::vec3 velocity;
  // Store clock value at or after which the particle is dropped.
  float expiry;
};

class ParticleSystem {
 public:
  ParticleSystem() = default;

  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;
  ~ParticleSystem() = default;

  void emit(const glm::vec3& position, const glm::vec3& velocity, float lifetime);
  // Advances the clock, drops the expired (stably) and moves the rest.
  void update(float dt);
  // Uploads every position and draws them as points with the bound "particle" program.
  void draw();

  // Seconds, kept below 1024: it goes back by whole 1024 s, with every expiry, each time it gets there.
  float time = 0.0f;
  std::vector<Particle> particles;
  VertexBuffer vertexBuffer;
};

// Filled by the Renderer once the GL context exists; released at shutdown.
extern std::unique_ptr<ParticleSystem> gParticles;
