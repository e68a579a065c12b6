// ParticleSystem: emission, ageing with stable removal, motion and the one points draw.
#include "render/ParticleSystem.h"

#include <algorithm>

std::unique_ptr<ParticleSystem> gParticles;

void ParticleSystem::emit(const glm::vec3& position, const glm::vec3& velocity, float lifetime) {
  particles.push_back(Particle{position, velocity, time + lifetime});
}

namespace {

// The clock goes back by this many seconds whenever it reaches it, and every
// expiry with it. A clock left to grow loses precision: after hours of short
// frames `time += dt` no longer changes it and nothing would expire again.
// With frames and lifetimes under 512 s every value subtracted from lies
// between 512 and 2048 s, where the subtraction is exact: no comparison and
// no remaining lifetime changes by a bit.
constexpr float kClockPeriod = 1024.0f;

}  // namespace

void ParticleSystem::update(float dt) {
  time += dt;
  if (time >= kClockPeriod) {
    time -= kClockPeriod;
    for (Particle& p : particles) p.expiry -= kClockPeriod;
  }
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
