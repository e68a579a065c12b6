// ParticleSystem: emission, ageing with stable removal, motion and the one points draw.
#include "render/ParticleSystem.h"

#include <cmath>

std::unique_ptr<ParticleSystem> gParticles;

void ParticleSystem::emit(const glm::vec3& position, const glm::vec3& velocity, float lifetime) {
  particles.push_back(Particle{position, velocity, time + lifetime});
}

namespace {

// The clock goes back by whole multiples of this many seconds whenever it
// reaches it, and every expiry with it. A clock left to grow loses precision:
// after hours of short frames `time += dt` no longer changes it and nothing
// would expire again. Until it first gets there it is the plain clock to the
// bit. The step back is exact: the remainder is, and so is every multiple of
// 1024 below 2^34 (above that the clock is a multiple itself). After the wrap,
// which particles are alive can differ by a frame from a clock that only
// grows, as that clock rounds every step once it is past 1024 s.
constexpr float kClockPeriod = 1024.0f;

}  // namespace

void ParticleSystem::update(float dt) {
  time += dt;
  // An infinite or NaN frame leaves no clock to compare with: it ends every
  // particle and the clock starts again, rather than keep NaNs forever.
  if (!std::isfinite(time)) {
    time = 0.0f;
    particles.clear();
    return;
  }
  if (time >= kClockPeriod) {
    const float whole = time - std::fmod(time, kClockPeriod);
    time -= whole;
    for (Particle& p : particles) p.expiry -= whole;
  }
  // Stable compaction against the new clock; erase keeps the capacity.
  const float now = time;
  std::erase_if(particles, [now](const Particle& p) { return now >= p.expiry; });
  for (Particle& p : particles) p.position = p.position + p.velocity * dt;
}

void ParticleSystem::draw() {
  vertexBuffer.vertices.clear();
  for (const Particle& p : particles) vertexBuffer.vertices.push_back(p.position);
  vertexBuffer.upload();
  vertexBuffer.drawArrays(GL_POINTS);
}
