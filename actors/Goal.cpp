// Goal: one spark per test, then the strict inside-the-radius check.
#include "actors/Goal.h"

#include "actors/RandomGenerator.h"
#include "render/ParticleSystem.h"

#include <cmath>

bool Goal::reached(float, float x, float y) {
  // Seeded once per run (thread-safe static initialisation), so every run throws the same sparks.
  static RandomGenerator generator = [] {
    RandomGenerator g;
    g.seed(2472457u);
    return g;
  }();
  const float a = generator.uniform(-1.0f, 1.0f);
  const float b = generator.uniform(-1.0f, 1.0f);
  const float c = generator.uniform(-1.0f, 1.0f);
  const float length = static_cast<float>(std::sqrt(static_cast<double>((b * b + a * a) + c * c)));
  const float m = 1.0f / length;
  // Unit speed for `radius` seconds: the sparks stay within the capture ball.
  gParticles->emit(glm::vec3(position.x, 0.0f, position.y), glm::vec3(a * m, b * m, c * m), radius);

  const float dx = x - position.x;
  const float dy = y - position.y;
  const float distance = static_cast<float>(std::sqrt(static_cast<double>(dy * dy + dx * dx)));
  return radius > distance;
}
