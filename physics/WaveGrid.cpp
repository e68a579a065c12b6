// WaveGrid: wave pushes, relaxation, the carry of the four nearest points, and the line mesh.
#include "physics/WaveGrid.h"

#include "physics/SheetKernels.h"
#include "render/Shader.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace {

// Rows 0..254 each give 255 segments to the right and 256 to the next row.
constexpr std::size_t kMeshVertices = 2 * (WaveGrid::kSide - 1) * (2 * WaveGrid::kSide - 1);

}  // namespace

// The members' declaration order makes the buffer before the arrays are sized,
// and a failed allocation unwinds the buffer with them.
WaveGrid::WaveGrid(float spacing) {
  restPositions.resize(kPoints);
  positions.resize(kPoints);
  lastPositions.resize(kPoints);
  motions.resize(kPoints, PointMotion{0.0f, 0.0f, 0.0f});
  for (int i = 0; i < kPoints; ++i) {
    const glm::vec2 rest(static_cast<float>(i % kSide) * spacing, static_cast<float>(i / kSide) * spacing);
    restPositions[i] = rest;
    positions[i] = rest;
    lastPositions[i] = rest;
  }
}

// Sampled at rest, so the field that pushes the sheet ignores where the sheet has gone.
void WaveGrid::applyWave(WaveFunction wave, float dt) {
  using namespace Physics;
  if (const Ring* ring = wave.target<Ring>()) return pushInLanes(*ring, dt);
  if (const Swell* swell = wave.target<Swell>()) return pushInLanes(*swell, dt);
  if (const RingPair* pair = wave.target<RingPair>()) return pushInLanes(*pair, dt);
  // Any other callable, or an empty one, which throws at the first point.
  pushEach(wave, dt);
}

void WaveGrid::pushInLanes(const Physics::Ring& wave, float dt) {
  sheet_kernels::active().pushRing(wave, restPositions.data(), positions.data(), kPoints, dt);
}

void WaveGrid::pushInLanes(const Physics::Swell& wave, float dt) {
  sheet_kernels::active().pushSwell(wave, restPositions.data(), positions.data(), kPoints, dt);
}

void WaveGrid::pushInLanes(const Physics::RingPair& wave, float dt) {
  sheet_kernels::active().pushRingPair(wave, restPositions.data(), positions.data(), kPoints, dt);
}

void WaveGrid::applyWaves(const Physics::RingPair& first, const Physics::RingPair& second, float dt) {
  sheet_kernels::active().pushRingPairs(first, second, restPositions.data(), positions.data(), kPoints, dt);
}

// Only distSq is written; slot i is re-tied to point i here and in settle.
void WaveGrid::measureDistances(float x, float y) {
  sheet_kernels::active().measure(positions.data(), motions.data(), kPoints, x, y);
}

glm::vec2 WaveGrid::settle(float dt) {
  // Relaxing, recording and looking for the nearest records touch each point
  // alone, so one pass does all three.
  NearestFive nearest;
  sheet_kernels::active().relax(restPositions.data(), positions.data(), lastPositions.data(), motions.data(),
                                kPoints, dt, nearest);

  float sumX = 0.0f;
  float sumY = 0.0f;
  if (nearest.decisive()) {
    // Five different nearest distances: the heap would take these four, in this order.
    for (int taken = 0; taken < 4; ++taken) {
      sumX += motions[nearest.slot[taken]].dx;
      sumY += motions[nearest.slot[taken]].dy;
    }
    return glm::vec2(sumX * 0.25f, sumY * 0.25f);
  }

  // A tie (or a NaN) near the player: the heap's sift order decides. A heap
  // build and four removals find the four nearest without sorting the sheet.
  motion_heap::build(motions);
  std::size_t length = motions.size();
  for (int taken = 0; taken < 4; ++taken) {
    sumX += motions[0].dx;
    sumY += motions[0].dy;
    if (length >= 2) motion_heap::pop(motions, length--);
  }
  return glm::vec2(sumX * 0.25f, sumY * 0.25f);
}

// The caller has bound the program and enabled attribute 0; this only feeds them.
void WaveGrid::draw(const Shader& shader, const glm::mat4& mvp) {
  const GLint mvpLocation = glGetUniformLocation(shader.program, "MVP");
  const GLint colorLocation = glGetUniformLocation(shader.program, "uColor");
  const GLint thicknessLocation = glGetUniformLocation(shader.program, "uThickness");
  glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniform4f(colorLocation, 0.0f, 1.0f, 0.0f, 0.5f);
  glUniform1f(thicknessLocation, 0.02f);

  buildMesh();
  mesh.upload();
  mesh.drawArrays(GL_LINES);
}

void WaveGrid::buildMesh() {
  // Sized once (a no-op later); every frame overwrites every vertex in place.
  mesh.vertices.resize(kMeshVertices);
  sheet_kernels::active().mesh(positions.data(), mesh.vertices.data());
}
