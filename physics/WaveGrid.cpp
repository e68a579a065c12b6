// WaveGrid: wave pushes, relaxation, the carry of the four nearest points, and the line mesh.
#include "physics/WaveGrid.h"

#include "physics/kernels/Settle.h"
#include "render/Shader.h"

#include <glm/gtc/type_ptr.hpp>

// The members' declaration order makes the buffer before the arrays are sized,
// and a failed allocation unwinds the buffer with them.
WaveGrid::WaveGrid(float spacing) {
  restPositions.resize(kPoints);
  positions.resize(kPoints);
  lastPositions.resize(kPoints);
  motions.resize(kPoints, PointMotion{0.0f, 0.0f, 0.0f});
  for (int i = 0; i < kPoints; ++i) {
    const int column = i % kSide;
    const int row = i / kSide;
    const glm::vec2 rest(static_cast<float>(column) * spacing, static_cast<float>(row) * spacing);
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

void WaveGrid::applyRingPairs(const Physics::RingPair& first, const Physics::RingPair& second, float dt) {
  sheet_kernels::active().pushRingPairs(first, second, restPositions.data(), positions.data(), kPoints, dt);
}

// Only distSq is written; slot i is re-tied to point i here and in settle.
void WaveGrid::measureDistances(float x, float y) {
  sheet_kernels::active().measure(positions.data(), motions.data(), kPoints, x, y);
}

glm::vec2 WaveGrid::settle(float dt) {
  return sheet_kernels::settle(sheet_kernels::active(), restPositions, positions, lastPositions, motions, dt);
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
