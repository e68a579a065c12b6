// ParticleSystem: emission, ageing with stable removal, motion and the one points draw.
#include "render/ParticleSystem.h"

#include <algorithm>

std::unique_ptr<ParticleSystem> gParticles;

void ParticleSystem::emit(const glm::vec3& position, const glm::vec3& velocity, float lifetime) {
  particles.push_back(Particle{position, velocity, time + lifetime});
}

void ParticleSystem::update(float dt) {
  time += dt;
  // Stable compaction against the new clock; erase keeps the capacity.
  const float now = time;
  particles.erase(std::remove_if(particles.begin(), particles.end(),
                                 [now](const Particle& p) { return now >= p.expiry; }),
                  particles.end());
  for (Particle& p : particles) p.position = p.position + p.velocity * dt;
}

void ParticleSystem::draw() {
  vertexBuffer.vertices.clear();
  for (const Particle& p : particles) vertexBuffer.vertices.push_back(p.position);
  vertexBuffer.upload();
  vertexBuffer.drawArrays(GL_POINTS);
}
