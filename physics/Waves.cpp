// The two radial wave shapes: a ring pulse and a sinusoid, both pushing along the line from the centre.
#include "physics/Waves.h"

#include <cmath>

namespace Physics {
namespace {

// Distance from the centre and the unit direction away from it. The sum of
// squares stays in float; only the root is taken in double and rounded back.
// The direction uses two divisions, not one reciprocal, so each component
// rounds once.
struct Radial {
  float distance;
  glm::vec2 direction;
};

Radial radial(glm::vec2 center, glm::vec2 p) {
  const float dx = p.x - center.x;
  const float dy = p.y - center.y;
  const float sumSq = dy * dy + dx * dx;
  const float d = static_cast<float>(std::sqrt(static_cast<double>(sumSq)));
  return {d, glm::vec2(dx / d, dy / d)};
}

}  // namespace

template <>
glm::vec2 CircularWave<Single>::operator()(glm::vec2 p) const {
  const Radial r = radial(center, p);
  // The 0.01 goes on before the radius comes off: strength peaks just inside the ring.
  const float gap = (r.distance + 0.01f) - radius;
  float k = 1.0f / std::fabs(gap);
  // On the ring itself the quotient is +inf; the clamp turns it into the band's 2.0.
  k = (k < 2.0f) ? k : 2.0f;
  return glm::vec2(k * r.direction.x, k * r.direction.y);
}

template <>
glm::vec2 CircularWave<Sinus>::operator()(glm::vec2 p) const {
  const Radial r = radial(center, p);
  // The phase is added in float; the sine alone runs in double.
  const float phase = radius + r.distance;
  const float s = static_cast<float>(std::sin(static_cast<double>(phase)));
  return glm::vec2(s * r.direction.x, s * r.direction.y);
}

}  // namespace Physics
