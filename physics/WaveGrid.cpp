// WaveGrid: wave pushes, relaxation, the carry of the four nearest points, and the line mesh.
#include "physics/WaveGrid.h"

#include "render/Shader.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace {

// Rows 0..254 each give 255 segments to the right and 256 to the next row.
constexpr std::size_t kMeshPoints = WaveGrid::kPoints - WaveGrid::kSide;
constexpr std::size_t kMeshVertices = 2 * (WaveGrid::kSide - 1) * (2 * WaveGrid::kSide - 1);

// Return-to-rest rate, per second.
constexpr float kRelaxRate = 0.7f;

glm::vec3 onGround(glm::vec2 p) { return glm::vec3(p.x, 0.0f, p.y); }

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
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const glm::vec2 v = wave(restPositions[i]);
    positions[i].x = positions[i].x + v.x * dt;
    positions[i].y = v.y * dt + positions[i].y;
  }
}

// Only distSq is written; slot i is re-tied to point i here and in settle.
void WaveGrid::measureDistances(float x, float y) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const float ry = y - positions[i].y;
    const float rx = x - positions[i].x;
    motions[i].distSq = ry * ry + rx * rx;
  }
}

glm::vec2 WaveGrid::settle(float dt) {
  // Relaxing and recording touch each point alone, so one pass does both.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    glm::vec2& p = positions[i];
    p.x = p.x - ((p.x - restPositions[i].x) * dt) * kRelaxRate;
    p.y = p.y - ((p.y - restPositions[i].y) * dt) * kRelaxRate;
    motions[i].dx = p.x - lastPositions[i].x;
    motions[i].dy = p.y - lastPositions[i].y;
    lastPositions[i] = p;
  }

  // A heap build and four removals find the four nearest without sorting the sheet.
  motion_heap::build(motions);
  float sumX = 0.0f;
  float sumY = 0.0f;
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
  // clear() keeps the storage; the reserve only allocates on the first frame.
  std::vector<glm::vec3>& vertices = mesh.vertices;
  vertices.clear();
  vertices.reserve(kMeshVertices);
  for (std::size_t i = 0; i < kMeshPoints; ++i) {
    const glm::vec3 here = onGround(positions[i]);
    if (i % kSide != kSide - 1) {
      vertices.push_back(here);
      vertices.push_back(onGround(positions[i + 1]));
    }
    vertices.push_back(here);
    vertices.push_back(onGround(positions[i + kSide]));
  }
}
