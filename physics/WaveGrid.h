// WaveGrid: the 256 x 256 sheet that waves push, that relaxes, carries the player and draws itself as lines.
#pragma once

#include "physics/MotionHeap.h"
#include "physics/Waves.h"
#include "physics/kernels/SheetKernels.h"
#include "render/VertexBuffer.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <vector>

class Shader;

// The level's own wave shapes, which have SIMD kernels: the exact types only,
// since a type derived from one may compute something else in its own call.
template <class Wave>
concept KernelWave =
    std::same_as<std::remove_cvref_t<Wave>, Physics::Ring> || std::same_as<std::remove_cvref_t<Wave>, Physics::Swell> ||
    std::same_as<std::remove_cvref_t<Wave>, Physics::RingPair>;

//  Lattice: point i sits at column i % 256, row i / 256.
//
//     row 1   256 --- 257 --- 258  ...  511
//              |       |       |         |
//     row 0    0 ----- 1 ----- 2   ...  255      rest position (column, row) * spacing
//
class WaveGrid {
 public:
  static constexpr int kSide = sheet_kernels::kSide;
  static constexpr int kPoints = kSide * kSide;
  // The line mesh's vertex count, the kernels' own.
  static constexpr std::size_t kMeshVertices = sheet_kernels::kMeshVertices;

  explicit WaveGrid(float spacing);

  WaveGrid(const WaveGrid&) = delete;
  WaveGrid& operator=(const WaveGrid&) = delete;
  ~WaveGrid() = default;

  // Pushes every point by wave(rest position) * dt. The level's own wave
  // shapes run in SIMD kernels, whether passed plainly or in a WaveFunction;
  // any other callable (a type derived from a wave too) is called point by point.
  void applyWave(WaveFunction wave, float dt);
  template <class Wave>
    requires(!std::same_as<std::remove_cvref_t<Wave>, WaveFunction>)
  void applyWave(const Wave& wave, float dt) {
    if constexpr (KernelWave<Wave>)
      pushInLanes(wave, dt);
    else
      pushEach(wave, dt);
  }
  // applyWave(first, dt), then applyWave(second, dt), in one pass over the sheet.
  void applyRingPairs(const Physics::RingPair& first, const Physics::RingPair& second, float dt);
  // Squared distance from every point's current position to (x, y).
  void measureDistances(float x, float y);
  // Relaxes towards rest and returns the mean motion of the four points nearest
  // to the position last measured.
  glm::vec2 settle(float dt);
  // Draws the segments to the right and upper neighbours with the bound "beam" program.
  void draw(const Shader& shader, const glm::mat4& mvp);
  // Refills mesh.vertices with those segments' end points; draw does this before its upload.
  void buildMesh();

  // Sized once, kPoints each; the kernels rely on that.
  std::vector<glm::vec2> restPositions;
  std::vector<glm::vec2> positions;
  std::vector<glm::vec2> lastPositions;
  std::vector<PointMotion> motions;
  VertexBuffer mesh;

 private:
  template <class Wave>
  void pushEach(const Wave& wave, float dt) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const glm::vec2 v = wave(restPositions[i]);
      positions[i].x = positions[i].x + v.x * dt;
      positions[i].y = v.y * dt + positions[i].y;
    }
  }
  // The level's own wave shapes, in the SIMD kernels.
  void pushInLanes(const Physics::Ring& wave, float dt);
  void pushInLanes(const Physics::Swell& wave, float dt);
  void pushInLanes(const Physics::RingPair& wave, float dt);
};
